#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "fmdrv/driver_rig.h"

using fm_testing::DriverRig;
using fm_testing::MusicBytes;

namespace {

// The window host's shape: a sound thread renders while the program calls
// the driver and polls the status byte.
TEST(FmDriverThreads, SoundThreadAndProgramCallsMeetSafely) {
  DriverRig rig;
  MusicBytes music;
  for (int i = 0; i < 200; ++i) music.on(1, i % 16, 40 + i % 50).control(0, 0, 0x66, 1 + i % 200);
  music.end(1);
  std::atomic<bool> done{false};
  std::thread sound([&] {
    std::vector<float> block(256);
    while (!done.load()) rig.pc().timeline().render_next(block);
  });
  for (int round = 0; round < 200; ++round) {
    rig.play(music, 1193);
    rig.call(9);
    rig.call(10);
    auto byte = rig.pc().memory().atomic_byte(rig.status_address());
    std::uint8_t seen = byte.load();
    while (seen != 0 && !byte.compare_exchange_weak(seen, 0xFF)) {
    }
    rig.call(7);
    EXPECT_EQ(rig.status(), 0);
  }
  done = true;
  sound.join();
}

}  // namespace
