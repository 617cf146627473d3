// A machine reset to its power-on state runs as a new one: the same trace
// and the same sound, whatever the run before it left behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "machine/pc/machine_end.h"
#include "machine/pc/pc.h"
#include "program/show/run_show.h"
#include "support/temp_folder.h"
#include "support/two_song_show.h"

namespace {

using testing_support::TempFolder;

class Collected : public machine::SoundSink {
 public:
  void write(std::span<const float> mono) override { samples.insert(samples.end(), mono.begin(), mono.end()); }
  std::vector<float> samples;
};

struct ShowRun {
  machine::ExitStatus status;
  std::vector<std::string> trace;
  std::vector<float> sound;
};

// The show from its title screen (left with Space at once) to its end.
ShowRun run_show_on(machine::Machine& m, Collected& sound) {
  sound.samples.clear();
  m.pc().keyboard().schedule(0, *machine::Keyboard::from_name("space"));
  reset_program_state();
  machine::ExitStatus status = machine::ExitStatus::normal;
  {
    const machine::Machine::Scope bound(m);
    try {
      run_show();
    } catch (const machine::MachineEnd& end) {
      status = end.status();
    }
  }
  return {status, m.pc().trace().lines(), sound.samples};
}

machine::Settings settings_for(const TempFolder& show) {
  machine::Settings s;
  s.folder = show.path();
  return s;
}

std::vector<std::uint8_t> memory_of(machine::Pc& pc) {
  std::vector<std::uint8_t> bytes(machine::Memory::kSize);
  pc.memory().read_block(0, bytes);
  return bytes;
}

machine::Machine& quiet(machine::Machine& m, Collected& sound) {
  m.pc().trace().keep_in_memory(true);
  m.pc().console().set_echo(false);
  m.pc().timeline().set_sink(&sound);
  return m;
}

TEST(MachineReset, ARunOnAResetMachineIsTheRunOnANewOne) {
  TempFolder show;
  testing_support::write_two_song_show(show);

  Collected new_sound;
  machine::Machine fresh(settings_for(show));
  const std::vector<std::uint8_t> power_on_memory = memory_of(fresh.pc());
  const ShowRun expected = run_show_on(quiet(fresh, new_sound), new_sound);
  ASSERT_EQ(expected.status, machine::ExitStatus::normal);
  ASSERT_GT(expected.trace.size(), 20u);

  // Runs that leave everything behind: one cut off in the middle of its
  // first song (the music playing, the song list open, a graphics mode, a
  // key scheduled for later, a time limit), one stopped by the host, one
  // that ran whole.
  struct Before {
    const char* what;
    machine::Ticks limit;
    bool stop;
  };
  for (const Before before : {Before{"cut off mid-song", machine::milliseconds(4500), false},
                              Before{"stopped by the host", -1, true}, Before{"ran whole", -1, false}}) {
    Collected sound;
    machine::Machine m(settings_for(show));
    quiet(m, sound);
    m.pc().keyboard().schedule(machine::milliseconds(60'000), *machine::Keyboard::from_name("esc"));
    if (before.limit >= 0) m.pc().set_time_limit(before.limit);
    if (before.stop) m.pc().request_stop(machine::ExitStatus::normal, "signal");
    run_show_on(m, sound);

    m.reset();
    // Even what the show never reads is as a new machine has it.
    EXPECT_TRUE(memory_of(m.pc()) == power_on_memory) << before.what;
    const ShowRun again = run_show_on(m, sound);
    EXPECT_EQ(again.status, expected.status) << before.what;
    EXPECT_EQ(again.trace, expected.trace) << before.what;
    EXPECT_EQ(again.sound, expected.sound) << before.what;
  }
}

}  // namespace
