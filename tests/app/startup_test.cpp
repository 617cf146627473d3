#include <gtest/gtest.h>

#include "support/run_binary.h"
#include "support/temp_folder.h"

namespace {

using testing_support::BinaryRun;
using testing_support::events_of;
using testing_support::run_tambrix;
using testing_support::TempFolder;

struct CheckCase {
  std::vector<std::string> args;
  std::string message;
};

TEST(Startup, EachFailedCheckClearsTheScreenPrintsItsMessageAndExits1) {
  const std::vector<CheckCase> cases = {
      {{"--cpu", "286"}, "THE PROGRAM REQUIRES A 80386 CPU MINIMUM"},
      {{"--cpu", "286", "--no-vga", "--vram", "256"}, "THE PROGRAM REQUIRES A 80386 CPU MINIMUM"},
      {{"--no-vga", "--vram", "256"}, "THE PROGRAM REQUIRES A VGA VIDEO CARD"},
      {{"--vram", "256"}, "THE VIDEO CARD MUST HAVE 512K MIN"},
  };
  for (const auto& c : cases) {
    TempFolder folder;  // empty: GIF.TXT would be missing too
    const BinaryRun run = run_tambrix(folder.path(), c.args);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.out, c.message + "\n");
    const auto prints = events_of(run.trace, "print");
    ASSERT_EQ(prints.size(), 1u) << c.message;
    EXPECT_EQ(prints[0]["text"], c.message);
    EXPECT_TRUE(events_of(run.trace, "open").empty()) << "no file is read before the checks pass";
    EXPECT_EQ(events_of(run.trace, "mode").size(), 1u) << "only the start-up mode";
    const auto exits = events_of(run.trace, "exit");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0]["status"], "1");
  }
}

TEST(Startup, ExactlyTheMinimumPassesTheChecks) {
  TempFolder folder;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--vram", "512", "--cpu", "386"}, std::vector<std::string>{}}) {
    const BinaryRun run = run_tambrix(folder.path(), args);
    const auto opens = events_of(run.trace, "open");
    ASSERT_FALSE(opens.empty());
    EXPECT_EQ(opens[0]["name"], "GIF.TXT");
  }
}

TEST(Startup, MissingPictureListEndsWithFileNotFoundAndTheDisplayUntouched) {
  TempFolder folder;
  const BinaryRun run = run_tambrix(folder.path(), {});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "File not found\n");
  EXPECT_EQ(events_of(run.trace, "mode").size(), 1u);
  const auto opens = events_of(run.trace, "open");
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0]["ok"], "false");
}

TEST(Startup, BadOptionsExit2AndHelpExits0) {
  TempFolder folder;
  EXPECT_EQ(run_tambrix(folder.path(), {"--cpu", "8086x"}).status, 2);
  EXPECT_EQ(run_tambrix(folder.path(), {"--keys", "1:nosuchkey"}).status, 2);
  EXPECT_EQ(run_tambrix(folder.path() / "missing", {}).status, 2);
  const BinaryRun no_such_chip = run_tambrix(folder.path(), {"--opl", "opl9000"});
  EXPECT_EQ(no_such_chip.status, 2);
  EXPECT_NE(no_such_chip.err.find("--opl: bad value \"opl9000\"; choose nuked or woody"), std::string::npos)
      << no_such_chip.err;
  EXPECT_TRUE(no_such_chip.trace.empty()) << "refused before the machine is built";
  const BinaryRun help = run_tambrix(folder.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: tambrix"), std::string::npos);
}

}  // namespace
