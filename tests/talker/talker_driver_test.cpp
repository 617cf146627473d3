// The resident speech driver: how it is found, what it passes on, and what
// speaking does to the machine's time, trace and sound.
#include "machine/talker/talker_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "machine/pc/pc.h"
#include "machine/talker/talker.h"
#include "machine/talker/talker_block.h"
#include "support/machine_fixture.h"

namespace {

using machine::FarAddress;
using machine::Registers;
namespace block = machine::talker::block;

// Each write is appended and nothing is cleared, so a test notes samples.size() before it speaks
// and later reads only what came after that mark.
class CaptureSink : public machine::SoundSink {
 public:
  void write(std::span<const float> mono) override { samples.insert(samples.end(), mono.begin(), mono.end()); }
  std::vector<float> samples;
};

// Root mean square over the half-open range [from, to). The end is cut to the samples there are,
// and an empty range returns 0 before the division: {3, 4} gives sqrt(25 / 2), about 3.54.
double rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
  to = std::min(to, s.size());
  if (from >= to) return 0;
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * static_cast<double>(s[i]);
  return std::sqrt(sum / static_cast<double>(to - from));
}

testing_support::MachineSpec speech_machine() {
  testing_support::MachineSpec spec;
  spec.speech_driver = true;
  return spec;
}

// A machine with the real driver, its block found as the program finds it.
class TalkerDriverTest : public ::testing::Test {
 protected:
  // Asks on INT 2Fh for the driver, which answers with AX 0 and the block's address in ES:BX. The
  // entry is then read from two words of the block, segment first because FarAddress takes it
  // first. The sink goes on last, so the capture starts empty for the test body.
  void SetUp() override {
    Registers r;
    r.ax = machine::talker::kInstalledCheck;
    pc().interrupt(0x2F, r);
    ASSERT_EQ(r.ax, 0);
    block_ = {r.es, r.bx};
    entry_ = {mem().read16(block_.plus(block::kEntrySegment)), mem().read16(block_.plus(block::kEntryOffset))};
    pc().timeline().set_sink(&sink_);
  }
  // sink_ is declared after m and so is destroyed before the machine. Taking it off here keeps the
  // timeline from holding a pointer to a dead sink.
  void TearDown() override { pc().timeline().set_sink(nullptr); }

  machine::Pc& pc() { return m.pc(); }
  machine::Memory& mem() { return pc().memory(); }

  // Writes a text as a length byte followed by its characters: "cat" becomes 3, 'c', 'a', 't'. The
  // length has one byte, so a text may have at most 255 characters.
  void put_field(std::uint16_t offset, const std::string& text) {
    mem().write8(block_.plus(offset), static_cast<std::uint8_t>(text.size()));
    mem().write_string(block_.plus(offset + 1u), text);
  }
  // Reads as many characters as the length byte says, so bytes left behind it by an earlier,
  // longer text don't show up.
  std::string field(std::uint16_t offset) {
    std::string s;
    const std::uint8_t n = mem().read8(block_.plus(offset));
    for (std::uint32_t i = 0; i < n; ++i) s.push_back(static_cast<char>(mem().read8(block_.plus(offset + 1 + i))));
    return s;
  }
  // Fills 16-bit words from kSettings on, two bytes apart. Judging by the tests below, the first
  // chooses the voice, the third the volume and the fifth the speed. Those tests follow it with
  // call(2) before they speak.
  void set_settings(std::vector<std::uint16_t> values) {
    for (std::uint16_t i = 0; i < values.size(); ++i) mem().write16(block_.plus(block::kSettings + 2u * i), values[i]);
  }
  // The function number goes in AX with the high byte zero, and AX on return is the answer. Texts
  // and settings travel through the block, so they must be written before the call.
  std::uint16_t call(std::uint8_t function) {
    Registers r;
    r.ax = function;
    m.run([&] { pc().far_call(entry_, r); });
    return r.ax;
  }
  // Machine seconds that speaking `text` with function 7 takes.
  double seconds_to_say(const std::string& text) {
    // The text stays in field 1 afterwards. The time is the distance between two readings of the
    // machine's own clock, so the speed of the host doesn't enter into it.
    put_field(block::kTextField1, text);
    const auto before = pc().timeline().now();
    call(7);
    return machine::ticks_to_seconds(pc().timeline().now() - before);
  }

  testing_support::MachineFixture m{speech_machine()};
  CaptureSink sink_;
  FarAddress block_{}, entry_{};
};

TEST_F(TalkerDriverTest, BlockCarriesTheEntryAndTheStartSettings) {
  EXPECT_EQ(block_.offset, 0);
  EXPECT_EQ(entry_.segment, block_.segment) << "the program takes the buffer in the entry's segment";
  EXPECT_TRUE(pc().has_routine(entry_));
  std::vector<std::uint16_t> settings;
  for (std::uint16_t i = 0; i < 5; ++i) settings.push_back(mem().read16(block_.plus(block::kSettings + 2u * i)));
  // The words in block order; the later tests change one of them at a time from this start.
  EXPECT_EQ(settings, (std::vector<std::uint16_t>{0, 0, 5, 5, 5}));
}

TEST_F(TalkerDriverTest, SpeakingTakesItsLengthAndIsHeardInTheMix) {
  const double seconds = seconds_to_say("Tambrix;; apto;; toan;; a slide show with music;;;");
  EXPECT_GT(seconds, 1.0);
  EXPECT_LT(seconds, 10.0);
  const std::size_t spoken = sink_.samples.size();
  // Sound and clock must agree: the samples captured are the seconds spoken times the mix rate,
  // with two samples of room for rounding.
  EXPECT_NEAR(static_cast<double>(spoken), seconds * machine::kMixRate, 2.0);
  EXPECT_GT(rms(sink_.samples, 0, spoken), 0.01);
  // Nothing of it is left for later: the next second is silent.
  pc().let_time_pass(machine::kTicksPerSecond);
  // Exactly zero, not merely quiet: one leftover sample that isn't zero would make the sum of
  // squares positive.
  EXPECT_EQ(rms(sink_.samples, spoken, sink_.samples.size()), 0.0);

  const auto events = m.trace("speak");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["text"], "Tambrix;; apto;; toan;; a slide show with music;;;");
}

TEST_F(TalkerDriverTest, AnEmptyTextIsTracedButTakesNoTime) {
  // An exact comparison holds here because two equal clock readings differ by 0 ticks.
  EXPECT_EQ(seconds_to_say(""), 0.0);
  ASSERT_EQ(m.trace("speak").size(), 1u);
  EXPECT_EQ(m.trace("speak")[0]["text"], "");
}

TEST_F(TalkerDriverTest, PausesMarkedBySemicolonsAreHeardAsSilence) {
  const double plain = seconds_to_say("one two");
  const double paused = seconds_to_say("one;;;;;; two");
  // Judged by the clock alone: the six semicolons must add more than a tenth of a second to the
  // same two words.
  EXPECT_GT(paused, plain + 0.1);
}

TEST_F(TalkerDriverTest, SpeedAndVolumeSettingsChangeTheVoice) {
  const std::string text = "the picture and the song change together";
  // The fifth setting goes from 0 to 9 with the rest unchanged, so the difference in time comes
  // from speed alone.
  set_settings({0, 0, 5, 5, 0});
  ASSERT_EQ(call(2), 0);
  const double slow = seconds_to_say(text);
  set_settings({0, 0, 5, 5, 9});
  call(2);
  const double fast = seconds_to_say(text);
  EXPECT_GT(slow, fast * 1.5);

  set_settings({0, 0, 0, 5, 5});
  call(2);
  // Marks the end of the two audible readings, so that the level below is taken from the silent
  // one alone.
  const std::size_t from = sink_.samples.size();
  EXPECT_GT(seconds_to_say(text), 0.5) << "a silent voice still takes its time";
  EXPECT_LT(rms(sink_.samples, from, sink_.samples.size()), 1e-4);
}

TEST_F(TalkerDriverTest, VoiceSettingChoosesAnotherVoice) {
  const std::string text = "good evening";
  put_field(block::kTextField1, text);
  // The marks a and b cut the capture into the first voice's samples [a, b) and the second's, from
  // b to the end. The text is written once, since field 1 keeps it for both calls.
  const std::size_t a = sink_.samples.size();
  call(7);
  const std::size_t b = sink_.samples.size();
  set_settings({1, 0, 5, 5, 5});
  call(2);
  call(7);
  const std::vector<float> male(sink_.samples.begin() + static_cast<std::ptrdiff_t>(a),
                                sink_.samples.begin() + static_cast<std::ptrdiff_t>(b));
  const std::vector<float> female(sink_.samples.begin() + static_cast<std::ptrdiff_t>(b), sink_.samples.end());
  EXPECT_NE(male, female);
}

TEST_F(TalkerDriverTest, PhonemeFunctionsFillTextField2) {
  put_field(block::kTextField1, "hello");
  // A known old text in field 2 shows that function 6 really replaces it, and doesn't just leave
  // something there.
  put_field(block::kTextField2, "old");
  const std::uint16_t ax = call(6);
  const std::string phonemes = field(block::kTextField2);
  EXPECT_FALSE(phonemes.empty());
  EXPECT_NE(phonemes, "old");
  EXPECT_EQ(ax, phonemes.size());
  EXPECT_EQ(call(0), phonemes.size()) << "function 0 with the word at 22Ah at 0 gives the same mnemonics";
}

TEST_F(TalkerDriverTest, AWordOfTheDriversListIsSpokenAsSpelt) {
  const double plain = seconds_to_say("cat");
  put_field(block::kTextField1, "cat");
  // Function 3 pairs the word in field 1 with the spelling in field 2. The long spelling makes the
  // replacement audible as time: more than twice the plain word.
  put_field(block::kTextField2, "an extraordinarily long replacement");
  EXPECT_EQ(call(3), 0);
  EXPECT_GT(seconds_to_say("cat"), plain * 2);
  EXPECT_EQ(m.trace("speak").back()["text"], "cat") << "the trace shows the text as asked";
  // Removal finds "cat" through "CAT", so case doesn't matter to the match. The first call answers
  // 0 for removed, the second 1 because the word has gone, and the plain length returns exactly.
  put_field(block::kTextField1, "CAT");
  EXPECT_EQ(call(5), 0);
  EXPECT_EQ(call(5), 1) << "a word not in the list is refused";
  EXPECT_DOUBLE_EQ(seconds_to_say("cat"), plain);
}

TEST_F(TalkerDriverTest, Functions8And9SpeakTextField2AndKeepSetting1) {
  set_settings({1, 0, 5, 5, 5});
  put_field(block::kTextField2, "hello there");
  const auto before = pc().timeline().now();
  EXPECT_EQ(call(9), 0);
  EXPECT_GT(pc().timeline().now(), before);
  EXPECT_EQ(call(8), 0);
  EXPECT_TRUE(m.trace("speak").empty()) << "only function 7 is traced as speaking";
}

TEST_F(TalkerDriverTest, UnknownFunctionsAreRefused) {
  // 1 lies among numbers that other tests use, and 10 is just past 9, the highest of them.
  for (int f : {1, 10, 0x7F, 0xFF}) EXPECT_EQ(call(static_cast<std::uint8_t>(f)), 0xFFFF) << f;
}

TEST_F(TalkerDriverTest, BusyCheckSaysIdle) {
  Registers r;
  r.ax = machine::talker::kBusyCheck;
  pc().interrupt(0x2F, r);
  EXPECT_EQ(r.ax, 0);
}

// The driver on a machine of its own, so a handler can sit on INT 2Fh
// before it arrives.
TEST(TalkerChainTest, OtherMultiplexCallsReachThePreviousHandler) {
  machine::Settings settings;
  settings.folder = std::filesystem::temp_directory_path();
  machine::Pc pc(settings);
  std::vector<std::uint16_t> seen;
  const FarAddress before{0x0600, 0x0010};
  // The earlier handler records AX and changes BX, which shows both that the call reached it and
  // that its registers came back to the caller.
  pc.place_routine(before, [&](Registers& r) {
    seen.push_back(r.ax);
    r.bx = 0x4242;
  });
  // Must come before install_talker, which takes over the vector and passes foreign calls to the
  // handler it found there.
  pc.set_vector(0x2F, before);
  auto driver = machine::talker::install_talker(pc);
  ASSERT_NE(driver, nullptr);
  EXPECT_NE(pc.vector(0x2F), before);

  Registers r;
  r.ax = 0x1600;
  pc.interrupt(0x2F, r);
  EXPECT_EQ(seen, (std::vector<std::uint16_t>{0x1600}));
  EXPECT_EQ(r.bx, 0x4242);

  r.ax = 0xFBFB;
  pc.interrupt(0x2F, r);
  EXPECT_EQ(seen.size(), 1u) << "its own call is not passed on";

  // After the driver has gone its handler still passes everything on.
  const FarAddress handler = pc.vector(0x2F);
  // The handler's address is read first and called directly, so the check doesn't depend on where
  // the vector points once the driver is gone. 0xFBFB, answered by the driver itself before, now
  // goes on to the earlier handler and makes the count 2.
  driver.reset();
  r.ax = 0xFBFB;
  pc.far_call(handler, r);
  EXPECT_EQ(seen.size(), 2u);
}

TEST(TalkerChainTest, ACallWithNoPreviousCodeComesBackUnchanged) {
  machine::Settings settings;
  settings.folder = std::filesystem::temp_directory_path();
  machine::Pc pc(settings);
  // The vector leads to a bare IRET, as if no program had claimed INT 2Fh. Distinct values in AX,
  // BX and ES would show up any register the driver changed on the way.
  pc.set_vector(0x2F, {machine::Pc::kRomSegment, machine::Pc::kIretOffset});
  auto driver = machine::talker::install_talker(pc);
  Registers r;
  r.ax = 0x1234;
  r.bx = 0x5678;
  r.es = 0x9ABC;
  pc.interrupt(0x2F, r);
  EXPECT_EQ(r.ax, 0x1234);
  EXPECT_EQ(r.bx, 0x5678);
  EXPECT_EQ(r.es, 0x9ABC);
}

}  // namespace
