/*
 * Claims a new folder for one test, writes and reads files in it by name, and deletes it with
 * everything inside when the object goes. The constructor settles the path against which the other
 * methods resolve names. The text and vector forms of write both end in the span one.
 */
#include "support/temp_folder.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <span>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

TempFolder::TempFolder(const fs::path& in) {
  static std::atomic<int> counter{0};
  const fs::path base = in.empty() ? fs::temp_directory_path() : in;
  for (;;) {
    fs::path p = base / ("tambrix-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    // False without an error means that a folder of this name is there already, say left by an
    // earlier process with the same id; the loop then tries the next counter value. Only a real
    // error throws.
    if (fs::create_directory(p, ec)) {
      path_ = p;
      return;
    }
    if (ec) throw std::runtime_error("cannot make a temporary folder: " + ec.message());
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

fs::path TempFolder::write(const std::string& name, std::span<const std::uint8_t> bytes) const {
  const fs::path p = path_ / name;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return p;
}

fs::path TempFolder::write(const std::string& name, const std::string& bytes) const {
  return write(name, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

fs::path TempFolder::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  return write(name, std::span<const std::uint8_t>(bytes));
}

std::string TempFolder::read(const std::string& name) const { return read_file(path_ / name); }

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace testing_support
