#include "host/now_playing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machine/pc/keyboard.h"
#include "program/show/run_show.h"
#include "support/machine_fixture.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"
#include "support/two_song_show.h"

namespace {

using testing_support::MachineFixture;
using testing_support::run_tambrix;
using testing_support::TempFolder;

constexpr machine::KeyCode kSpace = 0x3920;
constexpr machine::KeyCode kP = 0x1970;
constexpr machine::KeyCode kC = 0x2E63;

TEST(NowPlaying, TheWindowTitleAndTheTerminalFollowATwoSongShowWithPauseAndContinue) {
  testing_support::MachineSpec spec;
  spec.fm_driver = spec.speech_driver = true;
  MachineFixture f(spec);
  testing_support::write_two_song_show(f.folder());
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* terminal = open_memstream(&text, &size);
  ASSERT_NE(terminal, nullptr);
  host::NowPlaying playing(2, terminal);
  std::vector<std::string> titles;
  bool keyed = false;
  machine::Pc& pc = f.pc();
  pc.trace().watch([&](std::string_view ev, std::span<const machine::Trace::Field> fields) {
    playing.see(ev, fields);
    if (titles.empty() || titles.back() != playing.window_title()) titles.push_back(playing.window_title());
    // P and C half a second apart while the first song plays.
    if (ev == "fm" && fields[0].number == 6 && !keyed) {
      keyed = true;
      pc.keyboard().schedule(pc.timeline().now() + machine::milliseconds(500), kP);
      pc.keyboard().schedule(pc.timeline().now() + machine::milliseconds(1000), kC);
    }
  });
  pc.keyboard().schedule(0, kSpace);
  pc.keyboard().deliver_due(0);
  const auto end = f.run([] { run_show(); });
  std::fclose(terminal);
  const std::string lines(text, size);
  std::free(text);

  ASSERT_TRUE(end);
  EXPECT_EQ(end->reason(), "normal end");
  EXPECT_EQ(titles, (std::vector<std::string>{
                        "TAMBRIX",
                        "TAMBRIX - First Song (ONE.CMF)",
                        "TAMBRIX - First Song (ONE.CMF) - paused",
                        "TAMBRIX - First Song (ONE.CMF)",
                        "TAMBRIX",
                        "TAMBRIX - TWO.CMF",
                        "TAMBRIX",
                    }));
  EXPECT_EQ(lines,
            "Playing 1/2: First Song, Somebody (ONE.CMF)\n"
            "Playing 2/2: TWO.CMF\n"
            "End of the show: played 2 of 2 songs.\n");
}

TEST(NowPlaying, TheBinaryTellsTheTerminalUnlessQuiet) {
  TempFolder show;
  testing_support::write_two_song_show(show);
  const auto told = run_tambrix(show.path(), {"--keys", "0:space,5:s"});
  EXPECT_EQ(told.status, 0);
  EXPECT_THAT(told.out, testing::HasSubstr("Playing 1/2: First Song, Somebody (ONE.CMF)\n"));
  EXPECT_THAT(told.out, testing::EndsWith("End of the show (stop key): played 1 of 2 songs.\n"));
  const auto quiet = run_tambrix(show.path(), {"--keys", "0:space,5:s", "--quiet"});
  EXPECT_EQ(quiet.out, "");
}

// On the title screen, before the song list: a show the user stopped gets
// its end line; one that ends by itself has said why in its own words.
TEST(NowPlaying, AShowStoppedOnTheTitleScreenStillSaysItEnded) {
  struct Case {
    std::string reason, line;
  };
  const std::vector<Case> cases = {
      {"window closed", "End of the show (window closed): played 0 of 2 songs.\n"},
      {"signal", "End of the show (signal): played 0 of 2 songs.\n"},
      {"normal end", ""},
  };
  for (const Case& c : cases) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* terminal = open_memstream(&text, &size);
    ASSERT_NE(terminal, nullptr);
    host::NowPlaying playing(2, terminal);
    const std::vector<machine::Trace::Field> fields = {machine::Trace::number("status", 0),
                                                       machine::Trace::text("reason", c.reason)};
    playing.see("exit", fields);
    std::fclose(terminal);
    EXPECT_EQ(std::string(text, size), c.line) << c.reason;
    std::free(text);
  }
}

TEST(NowPlaying, ACodeZeroInAConsoleLineReachesTheTerminalAsABlank) {
  TempFolder show;
  testing_support::write_two_song_show(show);
  show.write("DIR.TXT", "GONE     CMF       100 01-02-93  10:20a\r\n");
  const auto run = run_tambrix(show.path(), {"--keys", "0:space", "--quiet"});
  EXPECT_EQ(run.out, "Open GONE.CMF error.\n");
  // The show's own line keeps its code 0.
  const auto prints = testing_support::events_of(run.trace, "print");
  ASSERT_EQ(prints.size(), 1u);
  EXPECT_EQ(prints[0]["text"], std::string("Open GONE.CMF\0error.", 20));
}

}  // namespace
