#include <algorithm>

#include "machine/pc/dos.h"

namespace machine {

DosMemory::DosMemory(std::uint16_t first_segment, std::uint16_t end_segment)
    : first_(first_segment), end_(std::max(first_segment, end_segment)) {}

std::uint16_t DosMemory::largest_free() const {
  std::uint32_t largest = 0;
  std::uint32_t at = first_;
  for (const Block& b : blocks_) {
    largest = std::max(largest, b.segment - at);
    at = b.segment + b.paragraphs;
  }
  largest = std::max(largest, end_ - at);
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(largest, 0xFFFF));
}

std::optional<std::uint16_t> DosMemory::allocate(std::uint16_t paragraphs, std::uint16_t* largest) {
  // First fit, as DOS does by default.
  std::uint32_t at = first_;
  for (auto it = blocks_.begin();; ++it) {
    const std::uint32_t limit = it == blocks_.end() ? end_ : it->segment;
    if (limit - at >= paragraphs && paragraphs > 0) {
      blocks_.insert(it, Block{static_cast<std::uint16_t>(at), paragraphs});
      return static_cast<std::uint16_t>(at);
    }
    if (it == blocks_.end()) break;
    at = it->segment + it->paragraphs;
  }
  if (largest) *largest = largest_free();
  return std::nullopt;
}

bool DosMemory::free(std::uint16_t segment) {
  auto it = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.segment == segment; });
  if (it == blocks_.end()) return false;
  blocks_.erase(it);
  return true;
}

bool DosMemory::resize(std::uint16_t segment, std::uint16_t paragraphs, std::uint16_t* largest) {
  auto it = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.segment == segment; });
  if (it == blocks_.end()) return false;
  const std::uint32_t limit = std::next(it) == blocks_.end() ? end_ : std::next(it)->segment;
  if (segment + std::uint32_t{paragraphs} > limit) {
    if (largest) *largest = static_cast<std::uint16_t>(limit - segment);
    return false;
  }
  it->paragraphs = paragraphs;
  return true;
}

}  // namespace machine
