#include "machine/svga/dos_file.h"

#include <algorithm>

#include "machine/pc/pc.h"

namespace machine::svga {

DosFile::DosFile(Pc& pc, std::uint16_t area_segment) : pc_(pc), segment_(area_segment) {}

DosFile::~DosFile() { close(); }

bool DosFile::open(const std::string& name) {
  close();
  if (segment_ == 0 || name.size() >= kNameBytes) return false;
  pc_.memory().write_string({segment_, 0}, name);
  pc_.memory().write8({segment_, static_cast<std::uint16_t>(name.size())}, 0);
  Registers r;
  r.ax = 0x3D00;  // open, read only
  r.ds = segment_;
  r.dx = 0;
  pc_.interrupt(0x21, r);
  if (r.carry()) return false;
  handle_ = r.ax;
  open_ = true;
  return true;
}

std::size_t DosFile::read(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (open_ && done < out.size()) {
    const auto chunk = static_cast<std::uint16_t>(std::min<std::size_t>(kBufferBytes, out.size() - done));
    Registers r;
    r.ax = 0x3F00;
    r.bx = handle_;
    r.cx = chunk;
    r.ds = segment_;
    r.dx = kNameBytes;
    pc_.interrupt(0x21, r);
    if (r.carry() || r.ax == 0) break;
    const std::uint16_t got = std::min(r.ax, chunk);
    pc_.memory().read_block(FarAddress{segment_, kNameBytes}.linear(), out.subspan(done, got));
    done += got;
    if (got < chunk) break;
  }
  return done;
}

void DosFile::close() {
  if (!open_) return;
  Registers r;
  r.ax = 0x3E00;
  r.bx = handle_;
  pc_.interrupt(0x21, r);
  open_ = false;
}

std::string name_without_trailing_blanks(const std::string& name) {
  const auto end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

}  // namespace machine::svga
