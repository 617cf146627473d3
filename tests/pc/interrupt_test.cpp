#include <gtest/gtest.h>

#include <string>

#include "machine/pc/keyboard.h"
#include "machine/pc/pc.h"
#include "support/machine_fixture.h"

namespace {

constexpr std::uint8_t kVector = 0x60;
const machine::FarAddress kFirst{0x9000, 0x0010};
const machine::FarAddress kSecond{0x9000, 0x0020};

std::string through(machine::Pc& pc) {
  machine::Registers r;
  pc.interrupt(kVector, r);
  return r.ax == 1 ? "first" : r.ax == 2 ? "second" : r.ax == 3 ? "replaced" : "none";
}

}  // namespace

// An interrupt goes where its vector points at the moment it is raised:
// after the vector moves, after a new routine is placed where it points, and
// after a reset, whatever the interrupts before it found.
TEST(Interrupt, GoesWhereTheVectorPointsNow) {
  testing_support::MachineFixture m;
  machine::Pc& pc = m.pc();
  pc.place_routine(kFirst, [](machine::Registers& r) { r.ax = 1; });
  pc.place_routine(kSecond, [](machine::Registers& r) { r.ax = 2; });

  pc.set_vector(kVector, kFirst);
  EXPECT_EQ(through(pc), "first");
  EXPECT_EQ(through(pc), "first");
  pc.set_vector(kVector, kSecond);
  EXPECT_EQ(through(pc), "second");
  pc.set_vector(kVector, kFirst);
  EXPECT_EQ(through(pc), "first");
  pc.place_routine(kFirst, [](machine::Registers& r) { r.ax = 3; });
  EXPECT_EQ(through(pc), "replaced");

  // A vector set to code that is not there: the interrupt does nothing.
  pc.set_vector(kVector, machine::FarAddress{0x9000, 0x0030});
  EXPECT_EQ(through(pc), "none");

  pc.set_vector(kVector, kFirst);
  EXPECT_EQ(through(pc), "replaced");
  pc.reset();
  // The reset machine's vector points at the BIOS's IRET, and the routines
  // placed before the reset are gone with it.
  EXPECT_EQ(through(pc), "none");
  pc.set_vector(kVector, kFirst);
  EXPECT_EQ(through(pc), "none");
}

// The keyboard's buffer and its script as the BIOS sees them at every look:
// a key typed is there at the next look, a scheduled key not before its
// time and at it, and nothing after it has been taken or cleared.
TEST(Interrupt, KeyboardLooksSeeTypedAndScheduledKeys) {
  machine::Keyboard k;
  EXPECT_FALSE(k.peek());
  k.deliver_due(1'000);
  EXPECT_FALSE(k.peek());

  ASSERT_TRUE(k.type(0x3920));
  EXPECT_EQ(k.peek(), 0x3920);
  EXPECT_EQ(k.take(), 0x3920);
  EXPECT_FALSE(k.peek());

  k.schedule(5'000, 0x011B);
  k.schedule(2'000, 0x1C0D);
  k.deliver_due(1'999);
  EXPECT_FALSE(k.peek());
  k.deliver_due(2'000);
  EXPECT_EQ(k.take(), 0x1C0D);
  k.deliver_due(4'999);
  EXPECT_FALSE(k.peek());
  k.deliver_due(6'000);
  EXPECT_EQ(k.peek(), 0x011B);
  EXPECT_FALSE(k.has_scheduled());

  k.schedule(7'000, 0x3920);
  k.clear();
  k.deliver_due(8'000);
  EXPECT_FALSE(k.peek());
  EXPECT_EQ(k.waiting(), 0u);
}

// A full buffer holds a due key back until there is room, as a person would
// wait rather than type into it.
TEST(Interrupt, ADueKeyWaitsForRoomInTheBuffer) {
  machine::Keyboard k;
  for (std::size_t i = 0; i < machine::Keyboard::kCapacity; ++i) ASSERT_TRUE(k.type(0x3920));
  k.schedule(100, 0x011B);
  k.deliver_due(200);
  EXPECT_EQ(k.waiting(), machine::Keyboard::kCapacity);
  EXPECT_TRUE(k.has_scheduled());
  for (std::size_t i = 0; i < machine::Keyboard::kCapacity; ++i) k.take();
  k.deliver_due(201);
  EXPECT_EQ(k.take(), 0x011B);
}
