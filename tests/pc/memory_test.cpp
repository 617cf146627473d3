#include "machine/pc/memory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A block copied whole below the top, and one that runs past it, wrapping
// to address 0 a byte at a time: both land where the addresses say.
TEST(Memory, BlocksLandWhereTheirAddressesSayAndWrapAtTheTop) {
  auto memory = std::make_unique<machine::Memory>();
  const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6};
  memory->write_block(0x1000, bytes);
  memory->write_block(machine::Memory::kSize - 2, bytes);
  memory->fill(0x2000, 3, 0xAA);
  memory->fill(machine::Memory::kSize - 1, 2, 0xBB);
  std::vector<std::uint8_t> out(6);
  memory->read_block(0x1000, out);
  EXPECT_EQ(out, bytes);
  memory->read_block(machine::Memory::kSize - 2, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 0xBB, 0xBB, 4, 5, 6}));
  EXPECT_EQ(memory->read_linear(0), 0xBB);
  EXPECT_EQ(memory->read_linear(1), 4);
  EXPECT_EQ(memory->read_linear(0x2002), 0xAA);
  EXPECT_EQ(memory->read_linear(0x2003), 0);
  memory->read_block(machine::Memory::kSize + 0x1000, out);
  EXPECT_EQ(out, bytes) << "a linear address past the top is taken modulo the size";
}

}  // namespace
