#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace machine {
class Pc;
}

namespace machine::svga {

// A file read the way the library reads one: through DOS (INT 21h open,
// read, close), with the name and a transfer buffer in the library's own area
// of conventional memory, so names match and stay inside the drive exactly as
// DOS has them.
class DosFile {
 public:
  static constexpr std::uint16_t kNameBytes = 128;
  static constexpr std::uint16_t kBufferBytes = 1024;
  static constexpr std::uint16_t kAreaParagraphs = (kNameBytes + kBufferBytes) / 16;

  // `area_segment` holds kAreaParagraphs paragraphs: the name, then the buffer.
  DosFile(Pc& pc, std::uint16_t area_segment);
  ~DosFile();
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // Opens for reading; a name too long for DOS is not opened at all.
  bool open(const std::string& name);
  // Fills `out` as far as the file goes; gives the number of bytes read.
  std::size_t read(std::span<std::uint8_t> out);
  void close();

 private:
  Pc& pc_;
  std::uint16_t segment_;
  std::uint16_t handle_ = 0;
  bool open_ = false;
};

// The name of a file as the library opens it: without its trailing blanks.
std::string name_without_trailing_blanks(const std::string& name);

}  // namespace machine::svga
