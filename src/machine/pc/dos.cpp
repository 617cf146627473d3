#include "machine/pc/dos.h"

#include <fcntl.h>

#include <algorithm>
#include <ctime>
#include <system_error>

#include "machine/pc/pc.h"
#include "text/ascii.h"

namespace machine {

Dos::Dos(Pc& pc, std::uint16_t first_free_segment)
    : pc_(pc),
      memory_(first_free_segment, static_cast<std::uint16_t>(std::min(pc.settings().dos_memory_kib, 640) * 64)),
      drive_(pc.settings().folder),
      handles_(kMaxHandles) {}

Dos::~Dos() { close_all(); }

void Dos::close_all() {
  for (OpenFile& f : handles_) {
    if (f.file) std::fclose(f.file);
    f = OpenFile{};
  }
}

std::size_t Dos::open_count() const {
  return static_cast<std::size_t>(
      std::count_if(handles_.begin(), handles_.end(), [](const OpenFile& f) { return f.file != nullptr; }));
}

void Dos::int21(Registers& r) {
  switch (r.ah()) {
    case 0x1A:
      set_dta(r);
      break;
    case 0x25:
      set_vector(r);
      break;
    case 0x2F:
      get_dta(r);
      break;
    case 0x30:
      version(r);
      break;
    case 0x35:
      get_vector(r);
      break;
    case 0x3C:
      create(r);
      break;
    case 0x3D:
      open(r);
      break;
    case 0x3E:
      close(r);
      break;
    case 0x3F:
      read(r);
      break;
    case 0x40:
      write(r);
      break;
    case 0x42:
      seek(r);
      break;
    case 0x48:
      allocate(r);
      break;
    case 0x49:
      free_block(r);
      break;
    case 0x4A:
      resize(r);
      break;
    case 0x4C:
      terminate(r);
      break;
    case 0x4E:
      find_first(r);
      break;
    case 0x4F:
      find_next(r);
      break;
    default:
      r.fail(dos_error::kInvalidFunction);
      break;
  }
}

void Dos::get_vector(Registers& r) {
  const FarAddress v = pc_.vector(r.al());
  r.es = v.segment;
  r.bx = v.offset;
}

void Dos::set_vector(Registers& r) { pc_.set_vector(r.al(), {r.ds, r.dx}); }

void Dos::version(Registers& r) {
  r.ax = 0x0005;  // DOS 5.0
  r.bx = 0;
  r.cx = 0;
}

void Dos::set_dta(Registers& r) { dta_ = {r.ds, r.dx}; }
void Dos::get_dta(Registers& r) {
  r.es = dta_.segment;
  r.bx = dta_.offset;
}

std::optional<std::string> Dos::name_at(const Registers& r) const {
  auto [name, terminated] = pc_.memory().read_zstring({r.ds, r.dx}, kMaxName);
  if (!terminated) return std::nullopt;
  return name;
}

int Dos::free_handle() const {
  for (std::size_t h = 5; h < handles_.size(); ++h) {
    if (!handles_[h].file) return static_cast<int>(h);
  }
  return -1;
}

Dos::OpenFile* Dos::file_of(std::uint16_t handle) {
  if (handle >= handles_.size() || !handles_[handle].file) return nullptr;
  return &handles_[handle];
}

void Dos::open(Registers& r) {
  const auto name = name_at(r);
  auto traced = [&](bool ok) {
    pc_.trace().event("open", {Trace::text("name", name.value_or(std::string())), Trace::flag("ok", ok)});
  };
  const std::uint8_t access = r.al() & 0x07;
  if (access > 2) {
    traced(false);
    return r.fail(dos_error::kInvalidAccessCode);
  }
  if (!name) {
    traced(false);
    return r.fail(dos_error::kPathNotFound);
  }
  const std::uint16_t error = adopt(drive_.open_file(*name, access == 0 ? O_RDONLY : O_RDWR), *name, access != 0, r);
  traced(error == 0);
  if (error != 0) r.fail(error);
}

void Dos::create(Registers& r) {
  const auto name = name_at(r);
  if (!name) return r.fail(dos_error::kPathNotFound);
  const std::uint16_t error = adopt(drive_.open_file(*name, O_RDWR | O_CREAT | O_TRUNC), *name, true, r);
  if (error != 0) r.fail(error);
}

std::uint16_t Dos::adopt(std::variant<UniqueFd, std::uint16_t> opened, const std::string& name, bool writable,
                         Registers& r) {
  if (const auto* err = std::get_if<std::uint16_t>(&opened)) return *err;
  const int h = free_handle();
  if (h < 0) return dos_error::kTooManyOpenFiles;
  UniqueFd& fd = std::get<UniqueFd>(opened);
  std::FILE* f = fdopen(fd.get(), writable ? "r+b" : "rb");
  if (!f) return dos_error::kAccessDenied;
  fd.release();
  handles_[static_cast<std::size_t>(h)] = OpenFile{f, name, writable};
  r.ax = static_cast<std::uint16_t>(h);
  r.succeed();
  return 0;
}

void Dos::close(Registers& r) {
  OpenFile* f = file_of(r.bx);
  if (!f) return r.fail(dos_error::kInvalidHandle);
  std::fclose(f->file);
  *f = OpenFile{};
  r.succeed();
}

void Dos::read(Registers& r) {
  OpenFile* f = file_of(r.bx);
  if (!f) return r.fail(dos_error::kInvalidHandle);
  std::vector<std::uint8_t> buf(r.cx);
  const std::size_t n = std::fread(buf.data(), 1, buf.size(), f->file);
  if (n < buf.size() && std::ferror(f->file)) {
    std::clearerr(f->file);
    return r.fail(dos_error::kAccessDenied);
  }
  std::clearerr(f->file);
  pc_.memory().write_block(FarAddress{r.ds, r.dx}.linear(), std::span(buf.data(), n));
  r.ax = static_cast<std::uint16_t>(n);
  r.succeed();
}

void Dos::write(Registers& r) {
  std::vector<std::uint8_t> buf(r.cx);
  pc_.memory().read_block(FarAddress{r.ds, r.dx}.linear(), buf);
  if (r.bx == 1 || r.bx == 2) {
    pc_.console().write(std::string(buf.begin(), buf.end()));
    r.ax = r.cx;
    return r.succeed();
  }
  OpenFile* f = file_of(r.bx);
  if (!f) return r.fail(dos_error::kInvalidHandle);
  if (!f->writable) return r.fail(dos_error::kAccessDenied);
  const std::size_t n = std::fwrite(buf.data(), 1, buf.size(), f->file);
  std::fflush(f->file);
  r.ax = static_cast<std::uint16_t>(n);
  r.succeed();
}

void Dos::seek(Registers& r) {
  OpenFile* f = file_of(r.bx);
  if (!f) return r.fail(dos_error::kInvalidHandle);
  const auto distance = static_cast<std::int32_t>((std::uint32_t{r.cx} << 16) | r.dx);
  int whence;
  switch (r.al()) {
    case 0:
      whence = SEEK_SET;
      break;
    case 1:
      whence = SEEK_CUR;
      break;
    case 2:
      whence = SEEK_END;
      break;
    default:
      return r.fail(dos_error::kInvalidFunction);
  }
  std::fflush(f->file);
  if (std::fseek(f->file, distance, whence) != 0) return r.fail(dos_error::kInvalidFunction);
  const long pos = std::ftell(f->file);
  if (pos < 0) return r.fail(dos_error::kInvalidFunction);
  const auto p = static_cast<std::uint32_t>(pos);
  r.dx = static_cast<std::uint16_t>(p >> 16);
  r.ax = static_cast<std::uint16_t>(p & 0xFFFF);
  r.succeed();
}

void Dos::allocate(Registers& r) {
  std::uint16_t largest = 0;
  if (auto seg = memory_.allocate(r.bx, &largest)) {
    r.ax = *seg;
    return r.succeed();
  }
  r.bx = largest;
  r.fail(dos_error::kNotEnoughMemory);
}

void Dos::free_block(Registers& r) {
  if (!memory_.free(r.es)) return r.fail(dos_error::kInvalidBlock);
  r.succeed();
}

void Dos::resize(Registers& r) {
  std::uint16_t largest = 0;
  if (memory_.resize(r.es, r.bx, &largest)) return r.succeed();
  r.bx = largest;
  r.fail(dos_error::kNotEnoughMemory);
}

namespace {

bool matches_pattern(const std::string& name, const std::string& pattern) {
  // DOS matching: * ends a part (name or extension), ? matches one character.
  auto split = [](const std::string& s) {
    const auto dot = s.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::pair<std::string, std::string>{s, ""};
    return std::pair<std::string, std::string>{s.substr(0, dot), s.substr(dot + 1)};
  };
  auto part_matches = [](const std::string& n, const std::string& p) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < p.size(); ++k) {
      if (p[k] == '*') return true;
      if (i >= n.size()) {
        if (p[k] != '?') return false;
        continue;
      }
      if (p[k] != '?' && p[k] != n[i]) return false;
      ++i;
    }
    return i == n.size();
  };
  const auto [nb, ne] = split(name);
  const auto [pb, pe] = split(pattern);
  return part_matches(nb, pb) && part_matches(ne, pe);
}

}  // namespace

void Dos::find_first(Registers& r) {
  const auto name = name_at(r);
  if (!name) return r.fail(dos_error::kPathNotFound);
  std::string dir_part, pattern = *name;
  const auto sep = pattern.find_last_of("\\/");
  if (sep != std::string::npos) {
    dir_part = pattern.substr(0, sep);
    pattern = pattern.substr(sep + 1);
  }
  find_matches_.clear();
  find_next_index_ = 0;
  auto listed = drive_.entries(dir_part);
  if (std::holds_alternative<std::uint16_t>(listed)) return r.fail(dos_error::kPathNotFound);
  const std::string wanted = text::ascii_upper(pattern);
  const bool want_dirs = (r.cx & 0x10) != 0;
  for (DosDrive::Entry& entry : std::get<std::vector<DosDrive::Entry>>(listed)) {
    if (entry.directory && !want_dirs) continue;
    if (matches_pattern(text::ascii_upper(entry.name), wanted)) find_matches_.push_back(std::move(entry));
  }
  std::sort(find_matches_.begin(), find_matches_.end(),
            [](const DosDrive::Entry& a, const DosDrive::Entry& b) { return a.name < b.name; });
  if (find_matches_.empty()) return r.fail(dos_error::kFileNotFound);
  find_next(r);
}

void Dos::find_next(Registers& r) {
  if (find_next_index_ >= find_matches_.size()) return r.fail(dos_error::kNoMoreFiles);
  const DosDrive::Entry& entry = find_matches_[find_next_index_++];
  Memory& m = pc_.memory();
  m.write8(dta_.plus(0x15), entry.directory ? 0x10 : 0x20);
  m.write16(dta_.plus(0x16), 0);
  m.write16(dta_.plus(0x18), static_cast<std::uint16_t>(((2026 - 1980) << 9) | (1 << 5) | 1));
  const auto size32 = static_cast<std::uint32_t>(std::min<std::uint64_t>(entry.size, 0xFFFFFFFFu));
  m.write16(dta_.plus(0x1A), static_cast<std::uint16_t>(size32 & 0xFFFF));
  m.write16(dta_.plus(0x1C), static_cast<std::uint16_t>(size32 >> 16));
  const std::string shown = text::ascii_upper(entry.name).substr(0, 12);
  for (std::size_t i = 0; i < 13; ++i) {
    m.write8(dta_.plus(static_cast<std::uint32_t>(0x1E + i)),
             i < shown.size() ? static_cast<std::uint8_t>(shown[i]) : 0);
  }
  r.ax = 0;
  r.succeed();
}

void Dos::terminate(Registers& r) {
  close_all();
  pc_.end_from_dos(r.al());
}

}  // namespace machine
