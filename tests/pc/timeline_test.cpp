// The machine's clock when the sound renders in steps (a sound device's
// buffer): the program's waits still end at their own targets, and a
// program that fell behind catches up to within one step.
#include "machine/pc/timeline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using machine::Ticks;

// A sound device in the program's thread: each wait that finds the
// rendering short of its target renders the next whole step, as a device's
// callback does, however far that overshoots.
class SteppingPacer : public machine::Pacer {
 public:
  explicit SteppingPacer(Ticks step) : step_(step) {}
  void wait_until(machine::Timeline& timeline, Ticks target) override {
    while (timeline.rendered_until() < target) timeline.advance_to(timeline.rendered_until() + step_);
  }

 private:
  Ticks step_;
};

constexpr Ticks kStep = machine::milliseconds(41);
constexpr Ticks kRetrace = machine::kTicksPerSecond / 60;

TEST(Timeline, WaitsKeepTheirLengthsWhileTheSoundRendersInSteps) {
  machine::Timeline timeline;
  SteppingPacer pacer(kStep);
  timeline.set_pacer(&pacer);
  timeline.set_program_lag(kStep);
  std::vector<Ticks> ends;
  for (int i = 0; i < 20; ++i) {
    timeline.let_pass(kRetrace);
    ends.push_back(timeline.now());
    EXPECT_GE(timeline.rendered_until(), timeline.now());
    EXPECT_LT(timeline.rendered_until() - timeline.now(), kStep);
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ends[static_cast<std::size_t>(i)], (i + 1) * kRetrace) << i;
}

TEST(Timeline, WithoutALagTheProgramIsWhereTheRenderingIs) {
  machine::Timeline timeline;
  SteppingPacer pacer(kStep);
  timeline.set_pacer(&pacer);
  timeline.let_pass(kRetrace);
  EXPECT_EQ(timeline.now(), kStep);
  timeline.let_pass(kRetrace);
  EXPECT_EQ(timeline.now(), 2 * kStep);
}

// Rendering that ran on while the program was busy (a sound device does
// not wait for it): the next wait ends no further than one step behind.
TEST(Timeline, AProgramLeftBehindCatchesUpToWithinOneStep) {
  machine::Timeline timeline;
  timeline.set_program_lag(kStep);
  timeline.advance_to(machine::milliseconds(500));
  EXPECT_EQ(timeline.now(), 0);
  timeline.let_pass(kRetrace);
  EXPECT_EQ(timeline.now(), machine::milliseconds(500) - kStep);
  timeline.let_pass(kRetrace);
  EXPECT_EQ(timeline.now(), machine::milliseconds(500) - kStep + kRetrace);
}

}  // namespace
