// The greeting, the missing speech driver and the wait for a key.
#include <cmath>

#include "machine/pc/keyboard.h"
#include "program/music/song_image.h"
#include "program/show/show_state.h"
#include "program/show/title_lines.h"
#include "program/show/title_screen.h"
#include "show/title_fixture.h"
#include "support/fake_drivers.h"

namespace {

using title_testing::TitleFixture;

class CaptureSink : public machine::SoundSink {
 public:
  void write(std::span<const float> mono) override { samples.insert(samples.end(), mono.begin(), mono.end()); }
  std::vector<float> samples;
};

class GreetingTest : public TitleFixture {};

TEST_F(GreetingTest, TheGreetingIsSpokenUnchangedAndHeard) {
  CaptureSink sink;
  m.pc().timeline().set_sink(&sink);
  machine::Ticks before = 0, after = 0;
  const auto end = m.run([&] {
    show_title_screen();
    before = m.pc().timeline().now();
    speak_greeting();
    after = m.pc().timeline().now();
  });
  m.pc().timeline().set_sink(nullptr);
  EXPECT_FALSE(end.has_value());

  const auto spoken = m.trace("speak");
  ASSERT_EQ(spoken.size(), 1u);
  EXPECT_EQ(spoken[0]["text"], greeting_text());
  EXPECT_EQ(greeting_text().rfind("Tambrix;; apto;; toan;; ", 0), 0u);
  EXPECT_EQ(greeting_text().substr(greeting_text().size() - 3), ";;;");

  const double seconds = machine::ticks_to_seconds(after - before);
  EXPECT_GT(seconds, 1.0) << "the call returns once the greeting has been heard";
  const auto from = static_cast<std::size_t>(machine::sample_at_tick(before));
  ASSERT_GE(sink.samples.size(), from);
  double sum = 0;
  for (std::size_t i = from; i < sink.samples.size(); ++i)
    sum += static_cast<double>(sink.samples[i]) * static_cast<double>(sink.samples[i]);
  EXPECT_GT(std::sqrt(sum / static_cast<double>(sink.samples.size() - from)), 0.01);
}

TEST_F(GreetingTest, AStandInDriverGetsTheStartSettingsThenTheGreeting) {
  testing_support::FakeTalker fake(m.pc());
  m.run([] { speak_greeting(); });
  EXPECT_EQ(fake.functions(), (std::vector<std::uint8_t>{2, 7}));
  EXPECT_EQ(fake.spoken(), std::vector<std::string>{greeting_text()});
}

class NoSpeechDriverTest : public TitleFixture {
 protected:
  NoSpeechDriverTest() : TitleFixture(false) {}
};

TEST_F(NoSpeechDriverTest, TitleScreenThenTheMessageAndTheEnd) {
  write_title_picture(title_testing::title_picture());
  m.pc().keyboard().type(0x3920);  // waiting, but never read
  std::vector<std::uint8_t> title;
  const auto end = m.run([&] {
    show_title_screen();
    title = frame();
    speak_greeting();
    wait_for_any_key();
    ADD_FAILURE() << "the program goes on";
  });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status(), machine::ExitStatus::fatal);
  EXPECT_NE(song_buffer().segment, 0);
  EXPECT_TRUE(m.trace("speak").empty());
  EXPECT_TRUE(m.trace("key").empty());
  EXPECT_EQ(m.pc().keyboard().waiting(), 1u);

  const auto printed = m.trace("print");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0]["text"], "SBTALKER is not installed.");
  EXPECT_FALSE(m.pc().vga().cursor_visible);
  EXPECT_TRUE(m.pc().vga().graphics) << "the title screen's mode stays";

  // The message is drawn at text row 20, column 10 over the title screen and
  // nowhere else.
  const auto now = frame();
  int min_x = 640, max_x = -1, min_y = 480, max_y = -1;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const auto i = static_cast<std::size_t>(y * 640 + x);
      if (now[i] == title[i]) continue;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
  ASSERT_GE(max_x, 0) << "the message shows";
  EXPECT_GE(min_x, 9 * 8);
  EXPECT_LT(max_x, (9 + 26) * 8);
  EXPECT_GE(min_y, 19 * 16);
  EXPECT_LT(max_y, 20 * 16);
}

struct KeyCase {
  const char* name;
  machine::KeyCode key;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class AnyKeyTest : public TitleFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(AnyKeyTest, EndsTheWaitAndIsDroppedWhole) {
  m.pc().keyboard().schedule(machine::seconds_to_ticks(2.0), GetParam().key);
  const auto end = m.run([] { wait_for_any_key(); });
  EXPECT_FALSE(end.has_value());
  EXPECT_GE(m.pc().timeline().now(), machine::seconds_to_ticks(2.0));
  EXPECT_LT(m.pc().timeline().now(), machine::seconds_to_ticks(2.01));
  EXPECT_EQ(m.pc().keyboard().waiting(), 0u);
  EXPECT_EQ(m.trace("key").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Keys, AnyKeyTest,
                         ::testing::Values(KeyCase{"esc", 0x011B}, KeyCase{"space", 0x3920}, KeyCase{"letter", 0x1E61},
                                           KeyCase{"capital", 0x1F53}, KeyCase{"f1", 0x3B00}, KeyCase{"up", 0x48E0},
                                           KeyCase{"f12", 0x8600}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(GreetingTest, AKeyTypedEarlierEndsTheWaitAtOnceAndOnlyItIsTaken) {
  m.pc().keyboard().type(0x011B);
  m.pc().keyboard().type(0x1E61);
  const auto before = m.pc().timeline().now();
  m.run([] { wait_for_any_key(); });
  EXPECT_EQ(m.pc().timeline().now(), before);
  EXPECT_EQ(m.pc().keyboard().waiting(), 1u) << "one keystroke is read";
}

TEST_F(GreetingTest, TheWholeTitleStepLeavesTheListUntouched) {
  write_title_picture(title_testing::title_picture());
  ShowState* state = nullptr;
  m.pc().keyboard().schedule(machine::seconds_to_ticks(20.0), 0x011B);
  const auto end = m.run([&] {
    show_state().pictures.picture_count = 3;
    show_title_screen();
    speak_greeting();
    wait_for_any_key();
    state = &show_state();
  });
  EXPECT_FALSE(end.has_value());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->pictures.picture_cursor, 1);
  EXPECT_EQ(state->pictures.picture_count, 3);
  EXPECT_EQ(m.trace("gif").size(), 1u);
}

}  // namespace
