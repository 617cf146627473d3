// One Machine from its settings: the drivers they load, the program's
// runtime and library bound to a thread, and what a host of its own reads.
#include "machine/machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/run_machine.h"
#include "machine/pc/pc.h"
#include "machine/runtime/runtime.h"
#include "machine/svga/library.h"
#include "support/temp_folder.h"

namespace {

using testing_support::TempFolder;

machine::Settings settings_for(const TempFolder& folder, bool fm_driver, bool speech_driver) {
  machine::Settings s;
  s.folder = folder.path();
  s.fm_driver = fm_driver;
  s.speech_driver = speech_driver;
  return s;
}

// Only the segment of the interrupt vector is used; the signature is read at the fixed offset
// 0103h in it. The limit of 6 leaves room for the five letters and the zero that ends them.
bool fm_driver_signed(machine::Pc& pc, std::uint8_t vector) {
  const auto [text, found] = pc.memory().read_zstring({pc.vector(vector).segment, 0x0103}, 6);
  return found && text == "FMDRV";
}

// AX goes in nonzero, so a zero coming back can only be an answer. Where no driver takes the call,
// AX must not come back as zero.
bool speech_driver_answers(machine::Pc& pc) {
  machine::Registers r;
  r.ax = 0xFBFB;
  pc.interrupt(0x2F, r);
  return r.ax == 0;
}

TEST(Machine, LoadsTheResidentDriversItsSettingsAskFor) {
  struct Case {
    bool fm, speech;
  };
  TempFolder folder;
  // The four pairs also check that a driver not asked for is absent, and that neither driver
  // depends on the other being loaded.
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    machine::Settings s = settings_for(folder, c.fm, c.speech);
    // The signature is looked for at this same vector below, so the test also proves that the
    // driver goes where the settings put it.
    s.fm_driver_vector = 0x85;
    machine::Machine m(s);
    EXPECT_EQ(fm_driver_signed(m.pc(), 0x85), c.fm) << c.fm << c.speech;
    EXPECT_EQ(speech_driver_answers(m.pc()), c.speech) << c.fm << c.speech;
    // These two checks compare addresses, not contents: the processor the machine hands out is the
    // Cpu part of its own Pc, and the runtime works on that same object.
    EXPECT_EQ(&m.cpu(), static_cast<machine::Cpu*>(&m.pc()));
    EXPECT_EQ(&m.runtime().cpu(), &m.cpu()) << "the program's runtime stands on this machine's processor";
  }
}

TEST(Machine, NoRoomForTheProgramBesideTheDriversIsAMachineFault) {
  TempFolder folder;
  machine::Settings s = settings_for(folder, true, true);
  // With both drivers asked for, 64 KiB does not leave enough for the program. The constructor
  // itself throws, so a host learns this before it has a machine to run.
  s.dos_memory_kib = 64;
  EXPECT_THROW(machine::Machine m(s), machine::runtime::ProgramTooBig);
}

TEST(Machine, AnOplEmulatorItDoesNotHaveIsAMachineFault) {
  TempFolder folder;
  machine::Settings s = settings_for(folder, true, false);
  // An unknown emulator name must fail in the constructor and not fall back to another emulator in
  // silence.
  s.opl = "opl9000";
  EXPECT_THROW(machine::Machine m(s), machine::MachineFault);
}

TEST(Machine, TheScopeBindsTheProgramsRuntimeAndLibraryToTheThread) {
  TempFolder folder;
  machine::Machine a(settings_for(folder, false, false));
  machine::Machine b(settings_for(folder, false, false));
  // Two machines exist by now, yet neither is current: constructing a machine binds nothing, only
  // a Scope does.
  EXPECT_THROW(machine::runtime::Runtime::current(), machine::MachineFault);
  EXPECT_THROW(machine::svga::Library::current(), machine::MachineFault);
  {
    const machine::Machine::Scope outer(a);
    EXPECT_EQ(&machine::Machine::current(), &a);
    EXPECT_EQ(&machine::runtime::Runtime::current(), &a.runtime());
    EXPECT_EQ(&machine::svga::Library::current(), &a.library());
    {
      // Scopes nest: the inner one replaces the binding of the outer one, and its end brings that
      // binding back instead of leaving the thread with none.
      const machine::Machine::Scope inner(b);
      EXPECT_EQ(&machine::runtime::Runtime::current(), &b.runtime());
      EXPECT_EQ(&machine::svga::Library::current(), &b.library());
    }
    EXPECT_EQ(&machine::Machine::current(), &a) << "the outer binding is back";
  }
  // With the last scope gone, asking for the current machine throws again instead of returning the
  // machine that was bound before.
  EXPECT_THROW(machine::Machine::current(), machine::MachineFault);
}

// A host of its own, as the video export is: it owns machine time, looks at
// the screen each time the program waits and takes the mixed sound.
class LookingPacer : public machine::Pacer {
 public:
  explicit LookingPacer(machine::Pc& pc) : pc_(pc) {}

  // What one wait saw. The values are copies, so drawing done later does not change a look already
  // taken.
  struct Look {
    machine::Ticks at;
    bool graphics;
    std::string first_text_row;
    std::uint8_t top_left_pixel;
  };

  // The look comes before time moves, so its time is the start of the wait and not the target: a
  // wait from 0 to 500 ms is recorded at 0.
  void wait_until(machine::Timeline& timeline, machine::Ticks target) override {
    const machine::Vga& v = pc_.vga();
    {
      // The lock covers the reading of the screen only. Its block ends before advance_to is
      // called, so time never advances with the mutex held here.
      std::lock_guard lock(v.mutex);
      looks.push_back({timeline.now(), v.graphics,
                       std::string(v.text_chars.begin(), v.text_chars.begin() + machine::Vga::kTextColumns),
                       v.frame[0]});
    }
    // The pacer has to move the timeline itself; without this call the wait would return with
    // machine time still short of its target.
    timeline.advance_to(target);
  }

  std::vector<Look> looks;

 private:
  // Not owned: the Pc has to outlive the pacer.
  machine::Pc& pc_;
};

class Collected : public machine::SoundSink {
 public:
  void write(std::span<const float> mono) override { samples.insert(samples.end(), mono.begin(), mono.end()); }
  std::vector<float> samples;
};

class SteadyTone : public machine::SoundSource {
 public:
  void render(std::int64_t, std::span<float> out, bool) override {
    // A source adds to what is in the buffer, so that several can be mixed. The test's exact 0.25
    // at the end thus also shows that the buffer came in as silence.
    for (float& s : out) s += 0.25f;
  }
};

TEST(Machine, AHostOfItsOwnRunsTheProgramAndReadsScreenAndSoundAtMachineTimes) {
  TempFolder folder;
  machine::Machine m(settings_for(folder, false, false));
  LookingPacer pacer(m.pc());
  Collected sound;
  SteadyTone tone;
  m.pc().timeline().set_pacer(&pacer);
  m.pc().timeline().set_sink(&sound);
  m.pc().timeline().add_source(&tone);
  m.pc().console().set_echo(false);

  // The lambda is the program. Each of its two waits reaches the pacer, which sees the text screen
  // at the first and the graphics screen at the second.
  const machine::ExitStatus status = host::run_until_end(m, [] {
    // The program's side: its runtime and library reach the bound machine.
    machine::runtime::Runtime::current().print_line("HELLO");
    machine::Machine::current().pc().let_time_pass(machine::milliseconds(500));
    auto& library = machine::svga::Library::current();
    library.enter_640x480();
    // The box reaches from corner to corner of the 640 by 480 screen, so the top left pixel must
    // show its colour, 9.
    library.draw_box(1, 9, 0, 0, 639, 479);
    machine::Machine::current().pc().let_time_pass(machine::milliseconds(500));
  });
  // Pacer, sink and tone are declared after the machine and so are destroyed before it; they are
  // unhooked here so that the timeline keeps no pointer to them.
  m.pc().timeline().remove_source(&tone);
  m.pc().timeline().set_sink(nullptr);
  m.pc().timeline().set_pacer(nullptr);

  EXPECT_EQ(status, machine::ExitStatus::normal) << "a program that returns ends as DOS would end it";
  ASSERT_GE(pacer.looks.size(), 2u);
  const auto& first = pacer.looks.front();
  EXPECT_EQ(first.at, 0);
  EXPECT_FALSE(first.graphics);
  EXPECT_EQ(first.first_text_row.substr(0, 5), "HELLO");
  const auto& last = pacer.looks.back();
  // The last look belongs to the second wait and is taken as that wait begins, hence 500 ms
  // although the program ends at 1000 ms.
  EXPECT_EQ(last.at, machine::milliseconds(500));
  EXPECT_TRUE(last.graphics);
  EXPECT_EQ(last.top_left_pixel, 9);
  EXPECT_EQ(m.pc().timeline().now(), machine::milliseconds(1000));
  ASSERT_EQ(sound.samples.size(), static_cast<std::size_t>(machine::sample_at_tick(machine::milliseconds(1000))));
  // 0.25 is exact in binary, so plain equality will do. ASSERT stops at the first wrong sample
  // instead of reporting thousands.
  for (const float s : sound.samples) ASSERT_EQ(s, 0.25f);
}

}  // namespace
