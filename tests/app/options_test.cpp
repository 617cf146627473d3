#include "app/lib/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OptionCase {
  std::vector<std::string> args;
  bool accepted;
};

TEST(Options, CpuTakesWhatTheUsageSays) {
  const std::vector<OptionCase> cases = {
      {{"--cpu", "286"}, true}, {{"--cpu", "386"}, true},   {{"--cpu", "486"}, true},
      {{"--cpu", "86"}, false}, {{"--cpu", "186"}, false},  {{"--cpu", "586"}, false},
      {{"--cpu", ""}, false},   {{"--cpu", "0386"}, false}, {{"--cpu", "8086x"}, false},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto o = app::parse_options(c.args, error);
    EXPECT_EQ(o.has_value(), c.accepted) << c.args[1] << ": " << error;
    if (o) {
      EXPECT_EQ(o->settings.processor_class, std::stoi(c.args[1]));
    }
  }
}

// Machine times are plain decimal seconds, for --until and for --keys alike.
TEST(Options, TimesArePlainDecimalSeconds) {
  struct TimeCase {
    std::string text;
    bool accepted;
    double seconds = 0;
  };
  const std::vector<TimeCase> cases = {
      {"90", true, 90},
      {"12.5", true, 12.5},
      {".5", true, 0.5},
      {"0", true, 0},
      {"7.", true, 7},
      {"0x10", false},
      {"inf", false},
      {"infinity", false},
      {"nan", false},
      {"1e3", false},
      {"-1", false},
      {"+1", false},
      {"", false},
      {".", false},
      {"1.2.3", false},
      {" 1", false},
      {"1 ", false},
      {"1,5", false},
      {std::string(400, '9'), false},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto until = app::parse_options({"--until", c.text}, error);
    EXPECT_EQ(until.has_value(), c.accepted) << "--until " << c.text << ": " << error;
    if (until) {
      EXPECT_DOUBLE_EQ(*until->until_seconds, c.seconds) << c.text;
    }
    const auto keys = app::parse_keys(c.text + ":space", error);
    EXPECT_EQ(keys.has_value(), c.accepted) << "--keys " << c.text << ":space";
    if (keys) {
      EXPECT_DOUBLE_EQ(keys->at(0).seconds, c.seconds) << c.text;
    }
  }
}

// A value out of its range is told with the option and the range.
TEST(Options, ABadValueIsToldWithItsOptionAndRange) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  for (const Case& c :
       {Case{{"--scale", "99"}, "--scale: bad value \"99\"; give a whole number from 1 to 16"},
        Case{{"--vram", "x"}, "--vram: bad value \"x\"; give a whole number from 0 to 32767"},
        Case{{"--dos-memory", "1000"}, "--dos-memory: bad value \"1000\"; give a whole number from 64 to 640"},
        Case{{"--jobs", "257", "--record", "R"}, "--jobs: bad value \"257\"; give a whole number from 1 to 256"},
        Case{{"--until", "1e3"}, "--until: bad value \"1e3\"; give seconds from 0 to 1000000000, e.g. 90 or 12.5"},
        Case{{"--opl", "opl9000"}, "--opl: bad value \"opl9000\"; choose nuked or woody"},
        Case{{"--keys", "1"}, "--keys: bad key \"1\": expected TIME:KEY"},
        Case{{"--export", ""}, "--export: an empty FILE names nothing"},
        Case{{"--export", "a.mp4", "--fps", "25.5"},
             "--fps: bad value \"25.5\"; give 1 to 240, or 23.976, 29.97 or 59.94"},
        Case{{"--export", "a.mp4", "--scale", "5"}, "--scale: at most 4 with --export"},
        Case{{"--fps", "30"}, "--fps goes with --export"},
        Case{{"--jobs", "2"}, "--jobs goes with --export or --record"},
        Case{{"A", "B"}, "only one FOLDER may be given"}, Case{{"--scale"}, "--scale needs a value"}}) {
    std::string error;
    EXPECT_FALSE(app::parse_options(c.args, error));
    EXPECT_EQ(error, c.says);
  }
}

}  // namespace
