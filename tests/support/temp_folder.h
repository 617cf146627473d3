#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  // In `base` instead, when given (say a folder in memory).
  explicit TempFolder(const std::filesystem::path& base = {});
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The bytes as they are, without a copy on the way.
  std::filesystem::path write(const std::string& name, std::span<const std::uint8_t> bytes) const;
  std::filesystem::path write(const std::string& name, const std::string& bytes) const;
  std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& p);

}  // namespace testing_support
