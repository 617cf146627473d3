#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "machine/pc/far_address.h"
#include "machine/pc/registers.h"

namespace machine {

class Pc;

// DOS error codes as INT 21h gives them in AX with carry set.
namespace dos_error {
inline constexpr std::uint16_t kInvalidFunction = 1;
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kInvalidHandle = 6;
inline constexpr std::uint16_t kMemoryBlocksDestroyed = 7;
inline constexpr std::uint16_t kNotEnoughMemory = 8;
inline constexpr std::uint16_t kInvalidBlock = 9;
inline constexpr std::uint16_t kInvalidAccessCode = 12;
inline constexpr std::uint16_t kNoMoreFiles = 18;
}  // namespace dos_error

// Conventional memory as DOS hands it out in paragraphs.
class DosMemory {
 public:
  DosMemory(std::uint16_t first_segment, std::uint16_t end_segment);
  // The segment of a new block, or nothing (with the largest free block).
  std::optional<std::uint16_t> allocate(std::uint16_t paragraphs, std::uint16_t* largest = nullptr);
  bool free(std::uint16_t segment);
  bool resize(std::uint16_t segment, std::uint16_t paragraphs, std::uint16_t* largest = nullptr);
  std::uint16_t largest_free() const;

 private:
  struct Block {
    std::uint16_t segment;
    std::uint32_t paragraphs;
  };
  std::uint16_t first_;
  std::uint16_t end_;
  std::vector<Block> blocks_;  // sorted by segment
};

// The drive that the machine mounts: one host folder, as drive C:. Names
// match case-insensitively, and no name reaches outside the folder.
class DosDrive {
 public:
  explicit DosDrive(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }

  struct Resolved {
    std::filesystem::path host;  // the host path, inside the folder
    bool exists = false;
    bool is_directory = false;
  };
  // The host path of a DOS name, or the DOS error that a missing path gives.
  // For a name whose last part does not exist, the path it would have.
  std::variant<Resolved, std::uint16_t> resolve(const std::string& dos_name) const;

 private:
  std::filesystem::path root_;
};

// INT 21h over the mounted drive: file handles, memory, vectors, terminate.
class Dos {
 public:
  static constexpr std::size_t kMaxHandles = 20;  // FILES= as a PSP gives
  static constexpr std::size_t kMaxName = 128;    // DOS path limit with its zero

  Dos(Pc& pc, std::uint16_t first_free_segment);
  ~Dos();

  void int21(Registers& r);
  DosMemory& memory() { return memory_; }
  DosDrive& drive() { return drive_; }
  // Closes every file the program left open (terminate, the machine's end).
  void close_all();
  std::size_t open_count() const;

 private:
  struct OpenFile {
    std::FILE* file = nullptr;
    std::string name;
    bool writable = false;
  };
  void get_vector(Registers& r);
  void set_vector(Registers& r);
  void create(Registers& r);
  void open(Registers& r);
  void close(Registers& r);
  void read(Registers& r);
  void write(Registers& r);
  void seek(Registers& r);
  void allocate(Registers& r);
  void free_block(Registers& r);
  void resize(Registers& r);
  void find_first(Registers& r);
  void find_next(Registers& r);
  void terminate(Registers& r);
  void version(Registers& r);
  void set_dta(Registers& r);
  void get_dta(Registers& r);

  std::optional<std::string> name_at(const Registers& r) const;
  OpenFile* file_of(std::uint16_t handle);
  int free_handle() const;

  Pc& pc_;
  DosMemory memory_;
  DosDrive drive_;
  std::vector<OpenFile> handles_;
  FarAddress dta_{0, 0x80};
  std::filesystem::path find_dir_;
  std::vector<std::string> find_matches_;
  std::size_t find_next_index_ = 0;
};

}  // namespace machine
