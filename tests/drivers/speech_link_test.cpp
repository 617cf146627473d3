// The program's side of the speech link against a counting stand-in: what
// is placed in the buffer, which calls are made and when none are.
#include "program/drivers/speech_link.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "machine/pc/pc.h"
#include "machine/runtime/runtime.h"
#include "support/machine_fixture.h"

namespace {

using machine::FarAddress;
using machine::Registers;

// A stand-in driver whose entry lies in another segment than its block, so
// the buffer rule (entry segment : block offset + 20h) shows. It counts
// multiplex calls and records every entry call with the buffer as it was.
class CountingTalker {
 public:
  static constexpr FarAddress kBlock{0x9300, 0x0010};
  static constexpr FarAddress kEntry{0x9400, 0x0100};
  static constexpr FarAddress kHandler{0x9300, 0x0400};
  static constexpr FarAddress kBuffer{0x9400, 0x0030};

  struct Call {
    std::uint8_t function;
    std::string field1;  // text field 1 by its length byte
    std::uint8_t length_byte;
    std::vector<std::uint16_t> settings;
  };

  explicit CountingTalker(machine::Pc& pc, std::uint16_t answer = 0) : pc_(pc) {
    pc.memory().write16(kBlock.plus(4), kEntry.offset);
    pc.memory().write16(kBlock.plus(6), kEntry.segment);
    pc.place_routine(kHandler, [this, answer](Registers& r) {
      ++multiplex_calls;
      if (r.ax != 0xFBFB) return;
      r.ax = answer;
      r.es = kBlock.segment;
      r.bx = kBlock.offset;
    });
    pc.set_vector(0x2F, kHandler);
    pc.place_routine(kEntry, [this](Registers& r) { calls.push_back(read_call(r.al())); });
  }

  Call read_call(std::uint8_t function) const {
    const auto& m = pc_.memory();
    Call c{function, {}, m.read8(kBuffer), {}};
    for (std::uint32_t i = 0; i < c.length_byte; ++i)
      c.field1.push_back(static_cast<char>(m.read8(kBuffer.plus(1 + i))));
    for (std::uint32_t i = 0; i < 5; ++i) c.settings.push_back(m.read16(kBuffer.plus(0x200 + 2 * i)));
    return c;
  }

  int multiplex_calls = 0;
  std::vector<Call> calls;

 private:
  machine::Pc& pc_;
};

class SpeechLinkTest : public ::testing::Test {
 protected:
  testing_support::MachineFixture m;
};

TEST_F(SpeechLinkTest, DiscoverySetsTheStartSettingsOnceThroughTheEntrysSegment) {
  CountingTalker talker(m.pc());
  std::uint16_t first = 0, second = 0;
  m.run([&] {
    first = talk_find_driver();
    second = talk_find_driver();
  });
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(talker.multiplex_calls, 1) << "the second discovery issues no interrupt";
  ASSERT_EQ(talker.calls.size(), 1u) << "and makes no second settings call";
  EXPECT_EQ(talker.calls[0].function, 2);
  EXPECT_EQ(talker.calls[0].settings, (std::vector<std::uint16_t>{0, 0, 5, 5, 5}));
  EXPECT_EQ(talker_state().entry, CountingTalker::kEntry);
  EXPECT_EQ(talker_state().buffer, CountingTalker::kBuffer);
}

TEST_F(SpeechLinkTest, MultiplexVectorAtSegmentZeroMeansNoDriverWithoutAnInterrupt) {
  int reached = 0;
  const FarAddress low{0x0000, 0x0600};
  m.pc().place_routine(low, [&](Registers&) { ++reached; });
  m.pc().set_vector(0x2F, low);
  std::uint16_t found = 9;
  m.run([&] {
    found = talk_find_driver();
    talk_say_string("nobody hears this");
  });
  EXPECT_EQ(found, 0);
  EXPECT_EQ(reached, 0);
  EXPECT_EQ(talker_state().entry.segment, 0);
}

TEST_F(SpeechLinkTest, NoAnswerZeroLeavesTheStateEmptyAndSpeakingSilent) {
  CountingTalker talker(m.pc(), /*answer=*/0x00FF);
  std::uint16_t found = 9;
  m.run([&] {
    found = talk_find_driver();
    talk_say_string("nobody hears this");
    talk_say(rt::current().static_area(4, "empty text"));
  });
  EXPECT_EQ(found, 0);
  EXPECT_TRUE(talker.calls.empty());
  EXPECT_EQ(talker.multiplex_calls, 1);
  EXPECT_EQ(talker_state().entry.segment, 0);
}

TEST_F(SpeechLinkTest, ADiscoveryAfterAFailureTriesAgain) {
  std::uint16_t before = 9, after = 9;
  m.run([&] { before = talk_find_driver(); });  // only DOS's own multiplex handler
  CountingTalker talker(m.pc());
  m.run([&] { after = talk_find_driver(); });
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(talker.calls.size(), 1u);
}

TEST_F(SpeechLinkTest, WithoutADriverNoSpeakingCallReachesAnything) {
  // A driver is there but was never found: speaking must not look for it.
  CountingTalker talker(m.pc());
  m.run([] { talk_say_string("hello"); });
  EXPECT_EQ(talker.multiplex_calls, 0);
  EXPECT_TRUE(talker.calls.empty());
}

struct SayCase {
  const char* name;
  std::string text;
  std::string spoken;
};

void PrintTo(const SayCase& c, std::ostream* os) { *os << c.name; }

class SayStringTest : public SpeechLinkTest, public ::testing::WithParamInterface<SayCase> {};

TEST_P(SayStringTest, OneSpeakCallWithTheCountedText) {
  CountingTalker talker(m.pc());
  m.run([] {
    talk_find_driver();
    talk_say_string(GetParam().text);
  });
  ASSERT_EQ(talker.calls.size(), 2u);
  const auto& call = talker.calls[1];
  EXPECT_EQ(call.function, 7);
  EXPECT_EQ(call.length_byte, GetParam().spoken.size());
  EXPECT_EQ(call.field1, GetParam().spoken);
}

INSTANTIATE_TEST_SUITE_P(Texts, SayStringTest,
                         ::testing::Values(SayCase{"plain", "One moment", "One moment"}, SayCase{"empty", "", ""},
                                           SayCase{"long", std::string(300, 'a'), std::string(255, 'a')},
                                           SayCase{"exactly255", std::string(254, 'b') + "c",
                                                   std::string(254, 'b') + "c"},
                                           SayCase{"zero_tenth", std::string("abcdefghi\0jklm", 14), "abcdefghi"},
                                           SayCase{"high_bytes", "\x80\xFF;; ,", "\x80\xFF;; ,"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SpeechLinkTest, PutTextStopsAt255AndLeavesTheNextByteAlone) {
  const FarAddress field{0x9500, 0x0000};
  const FarAddress source{0x9600, 0x0000};
  m.pc().memory().write_string(source, std::string(400, 'x'));  // no zero byte in reach
  m.pc().memory().write8(field.plus(256), 0xAB);
  m.run([&] { talk_put_text(source, field); });
  EXPECT_EQ(m.pc().memory().read8(field), 255);
  EXPECT_EQ(m.pc().memory().read8(field.plus(255)), 'x');
  EXPECT_EQ(m.pc().memory().read8(field.plus(256)), 0xAB);
}

TEST_F(SpeechLinkTest, GetTextCopiesTheCountedCharactersAndAZero) {
  const FarAddress field{0x9500, 0x0000};
  const FarAddress out{0x9600, 0x0000};
  auto& mem = m.pc().memory();
  mem.write8(field, 3);
  mem.write_string(field.plus(1), "abcdef");
  mem.write_string(out, "zzzzzz");
  m.run([&] { talk_get_text(field, out); });
  const auto [text, terminated] = mem.read_zstring(out, 10);
  EXPECT_EQ(text, "abc");
  EXPECT_TRUE(terminated);
  EXPECT_EQ(mem.read8(out.plus(4)), 'z');
}

}  // namespace
