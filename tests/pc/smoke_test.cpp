#include <gtest/gtest.h>

#include "support/machine_fixture.h"

TEST(Machine, BootsWithTheTextMode) {
  testing_support::MachineFixture m;
  EXPECT_EQ(m.pc().vga().mode, 3);
}
