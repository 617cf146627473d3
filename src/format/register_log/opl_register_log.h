#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace register_log {

// One register write as it reached the chip: `sample` is the index, counted
// from 0 at boot, of the first chip output sample rendered after it.
struct OplWrite {
  std::int64_t sample = 0;
  std::uint8_t reg = 0;
  std::uint8_t value = 0;
  bool operator==(const OplWrite&) const = default;
};

// Where every register write that the FM driver gives the chip is reported.
class OplRegisterLog {
 public:
  virtual ~OplRegisterLog() = default;
  virtual void record(const OplWrite& write) = 0;
};

// "SAMPLE REG VALUE": the sample in decimal, the register and its value in
// lower-case hex without a prefix, e.g. "1048576 b3 2a".
std::string opl_log_line(const OplWrite& write);
// The writes of a log's text, read as leniently as other tools write it
// (hex zero-padded or in capitals, any blanks, CR LF); false when a line is
// not three such fields.
bool parse_opl_log(const std::string& text, std::vector<OplWrite>& out);

// The log as a text file, one write a line.
class OplLogFile final : public OplRegisterLog {
 public:
  OplLogFile() = default;
  ~OplLogFile() override;
  OplLogFile(const OplLogFile&) = delete;
  OplLogFile& operator=(const OplLogFile&) = delete;

  bool open(const std::string& path);
  void record(const OplWrite& write) override;
  // Flushes and closes the file; false when any line could not be written.
  bool close();

 private:
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

// The log kept in memory, for tests.
class OplLogMemory final : public OplRegisterLog {
 public:
  void record(const OplWrite& write) override { writes.push_back(write); }
  std::vector<OplWrite> writes;
};

}  // namespace register_log
