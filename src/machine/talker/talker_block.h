#pragma once

#include <cstdint>

namespace machine::talker {

// The driver's data block, at offset 0 of its segment, as INT 2Fh AX = FBFBh
// reports it in ES:BX. Text fields are a length byte and up to 255
// characters, with no terminating zero.
namespace block {
inline constexpr std::uint16_t kEntryOffset = 0x04;
inline constexpr std::uint16_t kEntrySegment = 0x06;
inline constexpr std::uint16_t kTextField1 = 0x20;
inline constexpr std::uint16_t kTextField2 = 0x120;
inline constexpr std::uint16_t kSettings = 0x220;  // five words
inline constexpr std::uint16_t kPhonemeMode = 0x22A;
inline constexpr std::uint16_t kWordGap = 0x22C;
inline constexpr std::uint16_t kSize = 0x22E;
inline constexpr std::uint16_t kFieldCapacity = 255;
}  // namespace block

// The multiplex numbers the driver answers.
inline constexpr std::uint16_t kInstalledCheck = 0xFBFB;
inline constexpr std::uint16_t kBusyCheck = 0xFBFF;

}  // namespace machine::talker
