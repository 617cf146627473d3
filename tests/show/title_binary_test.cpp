// The title step of the show binary as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>

#include "format/gif87a/gif87a.h"
#include "program/show/title_lines.h"
#include "show/title_fixture.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"

namespace {

using testing_support::BinaryRun;
using testing_support::run_tambrix;

void write_show(const testing_support::TempFolder& folder) {
  folder.write("GIF.TXT", std::string(" Volume in drive C has no label\r\n"));
  folder.write("DIR.TXT", std::string());
  folder.write("PLAY.IMG", gif87a::encode(title_testing::title_picture()));
}

std::size_t index_of(const BinaryRun& run, const std::string& ev, std::size_t from = 0) {
  for (std::size_t i = from; i < run.trace.size(); ++i) {
    if (run.trace[i].ev == ev) return i;
  }
  return run.trace.size();
}

TEST(TitleBinaryTest, WithoutTheSpeechDriverTheMessageFollowsTheFinishedScreen) {
  testing_support::TempFolder folder;
  write_show(folder);
  const BinaryRun run = run_tambrix(folder.path(), {"--no-speech-driver", "--keys", "0:space"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("SBTALKER is not installed."), std::string::npos);
  const std::size_t on = index_of(run, "screen");
  const std::size_t shown = index_of(run, "screen", on + 1);
  const std::size_t printed = index_of(run, "print");
  ASSERT_LT(printed, run.trace.size());
  EXPECT_LT(shown, printed) << "the screen is on before the message";
  EXPECT_EQ(index_of(run, "speak"), run.trace.size());
  EXPECT_EQ(index_of(run, "key"), run.trace.size()) << "no key is awaited";
}

TEST(TitleBinaryTest, TheGreetingIsSpokenThenAnyKeyStartsTheSongList) {
  testing_support::TempFolder folder;
  write_show(folder);
  const BinaryRun run = run_tambrix(folder.path(), {"--keys", "0:esc"});
  EXPECT_EQ(run.status, 0) << "Esc at the title screen does not end the show by itself";
  const std::size_t spoken = index_of(run, "speak");
  ASSERT_LT(spoken, run.trace.size());
  EXPECT_EQ(run.trace[spoken]["text"], greeting_text());
  const std::size_t key = index_of(run, "key");
  ASSERT_LT(key, run.trace.size());
  EXPECT_LT(spoken, key);
  EXPECT_GT(run.trace[key].t, 1.0) << "the key typed early is read after the greeting";
}

}  // namespace
