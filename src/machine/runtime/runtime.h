#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "machine/pc/cpu.h"
#include "machine/pc/far_address.h"
#include "machine/pc/machine_end.h"

namespace machine {
class Pc;
}

namespace machine::runtime {

// The run-time errors that end a program, with the texts the language's
// runtime prints for them.
enum class RuntimeError {
  out_of_memory,      // 7
  bad_file_number,    // 52
  file_not_found,     // 53
  device_io_error,    // 57
  input_past_end,     // 62
  too_many_files,     // 67
  path_access_error,  // 75
  path_not_found,     // 76
};
const char* runtime_error_text(RuntimeError e);

// The program cannot be loaded: DOS has no room left for its data segment.
class ProgramTooBig : public MachineFault {
 public:
  using MachineFault::MachineFault;
};

// The language runtime that the program was compiled against: its console
// lines, text files read line by line, memory blocks and the program's end.
// It stands on DOS and the BIOS alone, as the real one did. One Runtime is
// one loaded program; its data segment lies in machine memory.
class Runtime {
 public:
  static constexpr std::uint16_t kDataParagraphs = 0x1000;  // the program's 64 KiB data segment

  explicit Runtime(Pc& pc);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime of the program that runs on this thread: that of the
  // machine bound to the thread (machine::Machine::Scope).
  static Runtime& current();

  // The processor the program runs on: its interrupts, far calls, flags
  // and memory.
  Cpu& cpu();
  // Static program data that must lie in machine memory (a status byte that
  // a driver writes, a text a driver reads): bump-allocated, never freed.
  FarAddress static_area(std::uint16_t bytes);
  // The same, named: every call with one name gives the one area.
  FarAddress static_area(std::uint16_t bytes, std::string_view name);

  // Console: one line of text and a line end at the cursor.
  void print_line(std::string_view text);
  void clear_screen();
  // Rows and columns count from 1.
  void locate(int row, int col);
  void hide_cursor();
  // A keystroke without waiting: empty, one character, or a character of
  // code 0 followed by the scan code of an extended key.
  std::string inkey();

  // Sequential text files (file numbers from 1).
  int open_input(const std::string& name);
  bool eof(int file);
  // The longest text the language's strings hold.
  static constexpr std::size_t kMaxLineLength = 32'767;
  // The next line without its line end: CR LF, LF or CR alone end a line;
  // Ctrl-Z ends the file. Of a longer line the first kMaxLineLength
  // characters are kept; the rest is read to the line's end and dropped.
  std::string line_input(int file);
  void close(int file);
  void close_all();

  // Reserves a block of memory at a paragraph boundary; "Out of memory"
  // ends the program when DOS has no room.
  FarAddress reserve_block(std::uint32_t bytes);

  [[noreturn]] void fail(RuntimeError e);
  // Ends the program with DOS exit code 0; `kind` tells the machine whether
  // this end is a failure of the show or its normal end.
  [[noreturn]] void end_program(ExitStatus kind, const std::string& reason);

 private:
  struct TextFile {
    std::uint16_t handle = 0;
    FarAddress buffer{};
    std::uint16_t filled = 0;
    std::uint16_t pos = 0;
    bool at_end = false;
    bool open = false;
  };
  static constexpr std::uint16_t kBufferSize = 512;
  static constexpr int kMaxFiles = 15;

  TextFile& file(int number);
  // Makes sure a byte is waiting; false at the end of the file.
  bool fill(TextFile& f);
  [[noreturn]] void fail_dos(std::uint16_t dos_error);

  Pc& pc_;
  std::uint16_t data_segment_ = 0;
  std::uint16_t data_used_ = 0;
  FarAddress name_area_{};
  std::vector<TextFile> files_;
  std::map<std::string, FarAddress, std::less<>> named_areas_;
};

}  // namespace machine::runtime

// The runtime's statements, as the program writes them.
namespace rt {
using machine::runtime::Runtime;
inline Runtime& current() { return Runtime::current(); }
}  // namespace rt
