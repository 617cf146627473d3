#pragma once
// Numbers read back from the bytes of a file the tests made (a WAV header),
// least significant byte first.
#include <cstddef>
#include <cstdint>
#include <string>

namespace testing_support {

inline std::uint16_t le16(const std::string& s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[at]) | static_cast<std::uint8_t>(s[at + 1]) << 8);
}

inline std::uint32_t le32(const std::string& s, std::size_t at) {
  return static_cast<std::uint32_t>(le16(s, at)) | static_cast<std::uint32_t>(le16(s, at + 2)) << 16;
}

}  // namespace testing_support
