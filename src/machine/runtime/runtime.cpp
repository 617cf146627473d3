#include "machine/runtime/runtime.h"

#include <algorithm>
#include <array>
#include <span>

#include "machine/pc/dos.h"
#include "machine/pc/pc.h"

namespace machine::runtime {

namespace {
constexpr std::uint16_t kNameArea = 256;
}  // namespace

const char* runtime_error_text(RuntimeError e) {
  switch (e) {
    case RuntimeError::out_of_memory:
      return "Out of memory";
    case RuntimeError::bad_file_number:
      return "Bad file name or number";
    case RuntimeError::file_not_found:
      return "File not found";
    case RuntimeError::device_io_error:
      return "Device I/O error";
    case RuntimeError::input_past_end:
      return "Input past end of file";
    case RuntimeError::too_many_files:
      return "Too many files";
    case RuntimeError::path_access_error:
      return "Path/File access error";
    case RuntimeError::path_not_found:
      return "Path not found";
  }
  return "Device I/O error";
}

Runtime::Runtime(Pc& pc) : pc_(pc), files_(kMaxFiles + 1) {
  // Loading the program: DOS gives it its data segment first of all.
  Registers r;
  r.ax = 0x4800;
  r.bx = kDataParagraphs;
  pc_.interrupt(0x21, r);
  if (r.carry()) throw ProgramTooBig("no conventional memory for the program itself");
  data_segment_ = r.ax;
  pc_.memory().fill(FarAddress{data_segment_, 0}.linear(), 0x10000, 0);
  name_area_ = static_area(kNameArea);
}

Runtime::~Runtime() = default;

Cpu& Runtime::cpu() { return pc_; }

FarAddress Runtime::static_area(std::uint16_t bytes) {
  if (std::uint32_t{data_used_} + bytes > 0xFFFF) throw MachineFault("program data segment full");
  const FarAddress at{data_segment_, data_used_};
  data_used_ = static_cast<std::uint16_t>(data_used_ + bytes);
  return at;
}

FarAddress Runtime::static_area(std::uint16_t bytes, std::string_view name) {
  auto it = named_areas_.find(name);
  if (it != named_areas_.end()) return it->second;
  const FarAddress at = static_area(bytes);
  named_areas_.emplace(name, at);
  return at;
}

void Runtime::print_line(std::string_view text) { pc_.console().write_line(text); }

void Runtime::clear_screen() { pc_.console().clear(); }

void Runtime::locate(int row, int col) {
  Registers r;
  r.ax = 0x0200;
  r.dx = static_cast<std::uint16_t>(((row - 1) << 8) | (col - 1));
  pc_.interrupt(0x10, r);
}

void Runtime::hide_cursor() {
  Registers r;
  r.ax = 0x0100;
  r.cx = 0x2000;
  pc_.interrupt(0x10, r);
}

std::string Runtime::inkey() {
  Registers r;
  r.ax = 0x0100;
  pc_.interrupt(0x16, r);
  if (r.zero()) return {};
  r.ax = 0x0000;
  pc_.interrupt(0x16, r);
  const auto ascii = static_cast<char>(r.al());
  if (r.al() == 0 || r.al() == 0xE0) return std::string{'\0', static_cast<char>(r.ah())};
  return std::string(1, ascii);
}

Runtime::TextFile& Runtime::file(int number) {
  if (number < 1 || number > kMaxFiles || !files_[static_cast<std::size_t>(number)].open)
    fail(RuntimeError::bad_file_number);
  return files_[static_cast<std::size_t>(number)];
}

void Runtime::fail_dos(std::uint16_t code) {
  switch (code) {
    case dos_error::kFileNotFound:
      fail(RuntimeError::file_not_found);
    case dos_error::kPathNotFound:
      fail(RuntimeError::path_not_found);
    case dos_error::kTooManyOpenFiles:
      fail(RuntimeError::too_many_files);
    case dos_error::kAccessDenied:
      fail(RuntimeError::path_access_error);
    default:
      fail(RuntimeError::device_io_error);
  }
}

int Runtime::open_input(const std::string& name) {
  int number = 1;
  while (number <= kMaxFiles && files_[static_cast<std::size_t>(number)].open) ++number;
  if (number > kMaxFiles) fail(RuntimeError::too_many_files);
  // DOS reads the name from the program's memory, ended by a zero byte.
  std::string z = name.substr(0, kNameArea - 1);
  z.push_back('\0');
  pc_.memory().write_string(name_area_, z);
  Registers r;
  r.ax = 0x3D00;
  r.ds = name_area_.segment;
  r.dx = name_area_.offset;
  pc_.interrupt(0x21, r);
  if (r.carry()) fail_dos(r.ax);
  TextFile& f = files_[static_cast<std::size_t>(number)];
  if (f.buffer.segment == 0) f.buffer = static_area(kBufferSize);
  f.handle = r.ax;
  f.filled = 0;
  f.pos = 0;
  f.at_end = false;
  f.open = true;
  return number;
}

bool Runtime::fill(TextFile& f) {
  if (f.pos < f.filled) return true;
  if (f.at_end) return false;
  Registers r;
  r.ax = 0x3F00;
  r.bx = f.handle;
  r.cx = kBufferSize;
  r.ds = f.buffer.segment;
  r.dx = f.buffer.offset;
  pc_.interrupt(0x21, r);
  if (r.carry()) fail_dos(r.ax);
  f.filled = r.ax;
  f.pos = 0;
  if (f.filled == 0) {
    f.at_end = true;
    return false;
  }
  return true;
}

bool Runtime::eof(int number) {
  TextFile& f = file(number);
  if (!fill(f)) return true;
  // Ctrl-Z ends a DOS text file wherever it stands.
  if (pc_.memory().read8(f.buffer.plus(f.pos)) == 0x1A) {
    f.at_end = true;
    f.pos = f.filled;
    return true;
  }
  return false;
}

std::string Runtime::line_input(int number) {
  TextFile& f = file(number);
  if (eof(number)) fail(RuntimeError::input_past_end);
  std::string line;
  std::array<std::uint8_t, kBufferSize> chunk{};
  while (fill(f)) {
    // The rest of the buffer at once: a line end, Ctrl-Z, or more of the line.
    const std::size_t waiting = static_cast<std::size_t>(f.filled - f.pos);
    pc_.memory().read_block(f.buffer.plus(f.pos).linear(), std::span(chunk.data(), waiting));
    std::size_t n = 0;
    while (n < waiting && chunk[n] != '\n' && chunk[n] != '\r' && chunk[n] != 0x1A) ++n;
    // What the string cannot hold is read all the same, and dropped.
    const std::size_t kept = std::min(n, kMaxLineLength - line.size());
    line.append(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(kept));
    f.pos = static_cast<std::uint16_t>(f.pos + n);
    if (n == waiting) continue;
    const std::uint8_t end = chunk[n];
    if (end == 0x1A) break;
    ++f.pos;
    if (end == '\r' && fill(f) && pc_.memory().read8(f.buffer.plus(f.pos)) == '\n') ++f.pos;
    break;
  }
  return line;
}

void Runtime::close(int number) {
  TextFile& f = file(number);
  Registers r;
  r.ax = 0x3E00;
  r.bx = f.handle;
  pc_.interrupt(0x21, r);
  f.open = false;
}

void Runtime::close_all() {
  for (int n = 1; n <= kMaxFiles; ++n) {
    if (files_[static_cast<std::size_t>(n)].open) close(n);
  }
}

FarAddress Runtime::reserve_block(std::uint32_t bytes) {
  Registers r;
  r.ax = 0x4800;
  r.bx = static_cast<std::uint16_t>(std::min<std::uint32_t>((bytes + 15) / 16, 0xFFFF));
  pc_.interrupt(0x21, r);
  if (r.carry()) fail(RuntimeError::out_of_memory);
  return {r.ax, 0};
}

void Runtime::fail(RuntimeError e) {
  print_line(runtime_error_text(e));
  end_program(ExitStatus::fatal, runtime_error_text(e));
}

void Runtime::end_program(ExitStatus kind, const std::string& reason) {
  close_all();
  pc_.set_end_kind(kind, reason);
  Registers r;
  r.ax = 0x4C00;
  pc_.interrupt(0x21, r);
  // DOS terminate never returns; should the vector have been taken over, the
  // machine ends all the same.
  pc_.end(kind, reason);
}

}  // namespace machine::runtime
