// The whole show on the binary, headless, over the demo show that the build
// makes: the trace tells what the machine saw.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/run_binary.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BinaryRun;
using testing_support::events_of;
using testing_support::TraceEvent;

const fs::path kDemo = fs::path(TAMBRIX_BUILD_DIR) / "demo";

// The song files that DIR.TXT lists, in its order.
std::vector<std::string> listed_songs() {
  std::vector<std::string> songs;
  std::ifstream in(kDemo / "DIR.TXT");
  for (std::string line; std::getline(in, line);) {
    if (line.size() > 12 && line.compare(9, 3, "CMF") == 0) songs.push_back(line.substr(0, line.find(' ')) + ".CMF");
  }
  return songs;
}

std::vector<double> times_of(const std::vector<TraceEvent>& trace, const std::string& ev, const std::string& key,
                             const std::string& value) {
  std::vector<double> t;
  for (const auto& e : trace) {
    if (e.ev == ev && e[key] == value) t.push_back(e.t);
  }
  return t;
}

class DemoShow : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kDemo / "DIR.TXT")) GTEST_SKIP() << "the demo show is not built";
  }
  // The run with nobody touching a key after the title screen, made once.
  static const BinaryRun& untouched() {
    static const BinaryRun run = testing_support::run_tambrix(kDemo, {"--keys", "0:space"});
    return run;
  }
  static std::vector<double> play_times(const BinaryRun& run) { return times_of(run.trace, "fm", "fn", "6"); }
};

TEST_F(DemoShow, RunsToItsEndWithEverySongAnnouncedPlayedAndFaded) {
  const BinaryRun& run = untouched();
  EXPECT_EQ(run.status, 0) << run.err;
  const auto songs = listed_songs();
  ASSERT_GE(songs.size(), 6u);
  for (const auto& song : songs) EXPECT_EQ(times_of(run.trace, "open", "name", song).size(), 1u) << song;
  EXPECT_EQ(play_times(run).size(), songs.size());
  const auto speaks = events_of(run.trace, "speak");
  std::size_t titles = 0;
  for (const auto& s : speaks) titles += s["text"].rfind("Keh-torra ha Pex-oh-mea,,,, ", 0) == 0;
  EXPECT_EQ(titles, songs.size());
  // The title screen's colours, then per song its colours, fade in and fade out.
  EXPECT_EQ(events_of(run.trace, "palette").size(), 1 + songs.size() * (1 + 34 + 32));
  // The end: the saved text mode set back, then the normal end.
  const auto modes = events_of(run.trace, "mode");
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.back()["mode"], "3");
  const auto exits = events_of(run.trace, "exit");
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0]["reason"], "normal end");
  EXPECT_EQ(exits[0]["status"], "0");
  EXPECT_GE(exits[0].t, modes.back().t);
}

TEST_F(DemoShow, SpaceSkipsTheSong) {
  const auto base = play_times(untouched());
  ASSERT_GE(base.size(), 2u);
  const double skip_at = base[0] + 5;
  const BinaryRun run =
      testing_support::run_tambrix(kDemo, {"--keys", "0:space," + std::to_string(skip_at) + ":space"});
  EXPECT_EQ(run.status, 0);
  const auto plays = play_times(run);
  ASSERT_EQ(plays.size(), base.size());
  const auto stops = times_of(run.trace, "fm", "fn", "7");
  ASSERT_FALSE(stops.empty());
  EXPECT_NEAR(stops[0], skip_at, 0.01);
  // The next song follows after the fade out, its picture and its words.
  EXPECT_LT(plays[1], base[1] - 20);
}

TEST_F(DemoShow, PauseThenContinueHoldsTheSong) {
  const auto base = play_times(untouched());
  ASSERT_GE(base.size(), 2u);
  const double p = base[0] + 5, c = base[0] + 17;
  const BinaryRun run =
      testing_support::run_tambrix(kDemo, {"--keys", "0:space," + std::to_string(p) + ":p," + std::to_string(c) + ":c",
                                           "--until", std::to_string(base[1] + 30)});
  EXPECT_EQ(times_of(run.trace, "fm", "fn", "9").size(), 1u);
  EXPECT_EQ(times_of(run.trace, "fm", "fn", "10").size(), 1u);
  const auto plays = play_times(run);
  ASSERT_GE(plays.size(), 2u);
  EXPECT_NEAR(plays[1] - base[1], c - p, 0.05) << "the second song starts as much later as the pause lasted";
}

TEST_F(DemoShow, EscInTheSecondSongEndsAtOnceWithTheModeRestored) {
  const auto base = play_times(untouched());
  ASSERT_GE(base.size(), 3u);
  const double esc = base[1] + 3;
  const BinaryRun run = testing_support::run_tambrix(kDemo, {"--keys", "0:space," + std::to_string(esc) + ":esc"});
  EXPECT_EQ(run.status, 0);
  const auto exits = events_of(run.trace, "exit");
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0]["reason"], "stop key");
  EXPECT_NEAR(exits[0].t, esc, 0.01);
  const auto modes = events_of(run.trace, "mode");
  EXPECT_EQ(modes.back()["mode"], "3");
  // Nothing after the second song: no third song opened, no fade, no words.
  const auto songs = listed_songs();
  EXPECT_TRUE(times_of(run.trace, "open", "name", songs[2]).empty());
  for (const auto& e : run.trace) {
    if (e.ev == "palette" || e.ev == "speak" || e.ev == "draw_text") {
      EXPECT_LT(e.t, esc) << e.ev;
    }
  }
}

TEST_F(DemoShow, StopKeysDuringTheTitleScreenOnlyLeaveIt) {
  // Esc at the title screen starts the songs like any other key.
  const BinaryRun run = testing_support::run_tambrix(kDemo, {"--keys", "0:esc", "--until", "30"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(play_times(run).size(), 1u);
}

}  // namespace

namespace {

TEST(HeadlessShow, WaitingForAKeyNoScriptWillTypeEndsAfterAnIdleHour) {
  if (!fs::exists(kDemo / "DIR.TXT")) GTEST_SKIP() << "the demo show is not built";
  const BinaryRun at_title = testing_support::run_tambrix(kDemo, {});
  EXPECT_EQ(at_title.status, 3);
  EXPECT_NE(at_title.err.find("no key"), std::string::npos) << at_title.err;
  const auto exits = events_of(at_title.trace, "exit");
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_NEAR(exits[0].t, 3600 + 3, 5) << "an hour after the greeting";
  // A song paused for good ends the same way; a playing one never counts as idle.
  const BinaryRun paused = testing_support::run_tambrix(kDemo, {"--keys", "0:space,10:p"});
  EXPECT_EQ(paused.status, 3);
  EXPECT_TRUE(events_of(paused.trace, "fm").size() > 0);
}

}  // namespace
