// tambrix-cmf-info as a user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "format/cmf/cmf_writer.h"
#include "format/register_log/opl_register_log.h"
#include "support/one_song_show.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// The path comes from the build folder, so the tool has to be built before these tests run.
const fs::path kTool = fs::path(TAMBRIX_BUILD_DIR) / "tools" / "cmf-info" / "tambrix-cmf-info";

// A status of -1 stands for a run that did not exit by itself, such as one ended by a signal.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Runs the tool through the shell, with both streams sent to files in a scratch folder that lasts
// until they have been read. Arguments are put in single quotes, so spaces and control characters
// pass unchanged, but an argument must not contain a single quote itself.
ToolRun run_tool(const std::vector<std::string>& args) {
  TempFolder scratch;
  std::string cmd = "'" + kTool.string() + "'";
  for (const auto& a : args) cmd += " '" + a + "'";
  cmd += " >'" + (scratch.path() / "out").string() + "' 2>'" + (scratch.path() / "err").string() + "'";
  // std::system gives a wait status, not the exit code, hence the macros below.
  const int raw = std::system(cmd.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testing_support::read_file(scratch.path() / "out"),
          testing_support::read_file(scratch.path() / "err")};
}

// One note of 96 ticks at the song's default clock, which the report shows as 1.00 s.
std::vector<std::uint8_t> good_song() {
  cmf::Song s;
  s.instruments = {cmf::Instrument{}};
  s.music = cmf::MusicBuilder().note_on(0, 0, 60, 100).note_off(96, 0, 60).end(0).bytes();
  return cmf::encode(s);
}

TEST(CmfInfoTool, ReportsASong) {
  TempFolder folder;
  const auto song = folder.write("SONG.CMF", good_song());
  const ToolRun run = run_tool({song.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // rfind with position 0 looks only at the start of the text. The report names the file without
  // its folder.
  EXPECT_EQ(run.out.rfind("SONG.CMF: CMF version 1.1, ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\nlength: 1.00 s (96 ticks)\n"), std::string::npos) << run.out;
}

TEST(CmfInfoTool, ABrokenFileIsOneLineNamingItAndItsCause) {
  TempFolder folder;
  auto cut = good_song();
  // Takes off the end event and the zero delta time before it: 00 FF 2F 00.
  cut.resize(cut.size() - 4);
  const auto good = folder.write("GOOD.CMF", good_song());
  const std::vector<std::pair<fs::path, std::string>> cases = {
      {folder.write("TEXT.CMF", std::string("hello")), "not a CMF file: it does not begin with \"CTMF\""},
      {folder.write("CUT.CMF", cut), "the music has no end event (FF 2F 00) before the file's end"},
      {folder.path() / "MISSING.CMF", "no such file"},
      {folder.path(), "not a file"},
  };
  for (const auto& [path, cause] : cases) {
    const ToolRun run = run_tool({path.string()});
    EXPECT_EQ(run.status, 1) << path;
    // The whole of stderr is compared, so a second line or a missing path fails the test.
    EXPECT_EQ(run.err, "tambrix-cmf-info: " + path.string() + ": " + cause + "\n");
    EXPECT_EQ(run.out, "");
  }
  // Among good songs, a broken one is named and the others are reported.
  const ToolRun mixed = run_tool({good.string(), cases[0].first.string(), good.string()});
  // One broken file sets the status for the whole run, even though both good songs are reported.
  EXPECT_EQ(mixed.status, 1);
  EXPECT_EQ(mixed.err, "tambrix-cmf-info: " + cases[0].first.string() + ": " + cases[0].second + "\n");
  EXPECT_EQ(mixed.out.find("GOOD.CMF: CMF version"), 0u);
  // The blank line stands between the two reports; finding it shows that the tool went on after
  // the broken file.
  EXPECT_NE(mixed.out.find("\n\nGOOD.CMF: CMF version"), std::string::npos);
}

TEST(CmfInfoTool, NoSongIsAUsageError) {
  const ToolRun run = run_tool({});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("usage: tambrix-cmf-info [--chip-log LOG] SONG.CMF..."), std::string::npos);
  EXPECT_EQ(run_tool({"--help"}).status, 0);
  // Neither song exists, yet the status is 2 and not 1: the arguments are judged before a file's
  // absence counts.
  EXPECT_EQ(run_tool({"--chip-log", "LOG", "A.CMF", "B.CMF"}).status, 2) << "one log, one song";
}

// A song struck again on a held key, played alone by the show: the chip's
// log checks out; with one key-off moved earlier, a note is lost.
TEST(CmfInfoTool, ChecksASongAgainstTheChipsLog) {
  // The log goes to a folder of its own, apart from the show that is being played.
  TempFolder show, out;
  cmf::Song s;
  s.instruments = {cmf::Instrument{}};
  // Key 60 is struck at tick 0 and again at tick 12, where the first note's off follows at once,
  // beside a new note on channel 1. Everything ends at tick 24, so three key-ons are expected.
  s.music = cmf::MusicBuilder()
                .note_on(0, 0, 60, 100)
                .note_on(12, 0, 60, 100)
                .note_off(0, 0, 60)
                .note_on(0, 1, 67, 100)
                .note_off(12, 0, 60)
                .note_off(0, 1, 67)
                .end(0)
                .bytes();
  testing_support::write_one_song_show(show, cmf::encode(s));
  const fs::path log = out.path() / "opl.log";
  const std::string cmd = std::string("'") + TAMBRIX_BINARY + "' --headless --keys 0:space --opl-log '" + log.string() +
                          "' '" + show.path().string() + "' >/dev/null 2>&1";
  // The rest of the test reads the log, so a failed run of the program must stop it here.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string song = (show.path() / "SONG.CMF").string();

  const ToolRun good = run_tool({"--chip-log", log.string(), song});
  EXPECT_EQ(good.status, 0) << good.out << good.err;
  EXPECT_NE(good.out.find("\nchip (opl.log): 3 key-ons for 3 note-ons, 3 at their tick; 0 let go before the note-off "
                          "that frees the key, 0 held past it, 0 cut for a note that found no voice free\n"
                          "chip: every note as the song has it\n"),
            std::string::npos)
      << good.out;

  // The first key-off of voice 0 written at once after its key-on: the note
  // lost as the driver once lost it.
  std::vector<register_log::OplWrite> writes;
  ASSERT_TRUE(register_log::parse_opl_log(testing_support::read_file(log), writes));
  std::string doctored;
  bool keyed = false, moved = false;
  // Copies every write and slips one in after the first key-on of voice 0: the same register and
  // sample with bit 20h cleared, so 32h would be followed by 12h. The note then lasts no time at
  // all. The real key-off is still copied later.
  for (const auto& w : writes) {
    doctored += register_log::opl_log_line(w) + "\n";
    if (w.reg == 0xB0 && (w.value & 0x20) != 0 && !keyed) {
      keyed = true;
      doctored += register_log::opl_log_line({w.sample, 0xB0, static_cast<std::uint8_t>(w.value & ~0x20)}) + "\n";
      moved = true;
    }
  }
  // Without a key-on of voice 0 the log would be unchanged, and the check below would say nothing
  // about a lost note.
  ASSERT_TRUE(moved);
  const auto bad_log = out.write("bad.log", doctored);
  const ToolRun bad = run_tool({"--chip-log", bad_log.string(), song});
  // Status 3 means that the log was read but does not agree with the song; a log that cannot be
  // read gives 1, as below.
  EXPECT_EQ(bad.status, 3) << bad.out;
  EXPECT_NE(bad.out.find("chip: not as the song has it, first at note 1\n"), std::string::npos) << bad.out;

  const ToolRun garbage = run_tool({"--chip-log", out.write("junk.log", std::string("hello\n")).string(), song});
  EXPECT_EQ(garbage.status, 1);
  EXPECT_NE(garbage.err.find("not a register log"), std::string::npos) << garbage.err;
}

// A log is read from a regular file or a pipe, a line at most 64
// characters: /dev/zero used to be read without end (4.2 GB in 10 s).
TEST(CmfInfoTool, AChipLogIsReadOnlyAsLinesOfALogFromAFileOrAPipe) {
  TempFolder out;
  const std::string song = out.write("A.CMF", good_song()).string();
  // Two good lines come first, so the error must count lines to name the third, which is one
  // character over the limit.
  const fs::path long_line = out.write("long.log", "0 20 01\n1 20 02\n" + std::string(65, '7') + "\n");
  struct Case {
    std::string log;
    std::string says;
  };
  // The song is good in each case, so the failure can only come from the log.
  for (const Case& c : {Case{"/dev/zero", "/dev/zero: a device, not a register log"},
                        Case{out.path().string(), ": a folder, not a register log"},
                        Case{long_line.string(), "long.log: line 3 is longer than 64 characters"}}) {
    const ToolRun run = run_tool({"--chip-log", c.log, song});
    EXPECT_EQ(run.status, 1) << c.log;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  // A pipe is a log as good as a file: an empty one, which no note reached.
  const std::string piped = "printf '' | '" + kTool.string() + "' --chip-log /dev/stdin '" + song + "' >/dev/null 2>&1";
  // run_tool quotes each argument and cannot set up a pipe, so the shell is called directly. A
  // pipeline's status is that of its last command, here the tool, and a song with one note against
  // no key-ons gives 3.
  const int raw = std::system(piped.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 3);
}

TEST(CmfInfoTool, NamesReachTheTerminalWithTheirControlCharactersWrittenOut) {
  TempFolder out;
  // Four bytes that begin like a song but hold none, so this name goes to stderr, while the good
  // song's name goes to stdout. Both ways to the terminal are tried.
  const std::string bad = out.write("\033[2Jbad\n.CMF", std::string("CTMF")).string();
  const std::string good = out.write("\033[31mgood.CMF", good_song()).string();
  const ToolRun run = run_tool({bad, good});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ((run.out + run.err).find('\033'), std::string::npos) << run.out << run.err;
  // The doubled backslash means the tool prints a backslash and the digits 033 as plain text. The
  // newline is written out too, which keeps the error on one line.
  EXPECT_NE(run.err.find("\\033[2Jbad\\n.CMF: "), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("\\033[31mgood.CMF"), std::string::npos) << run.out;
}

}  // namespace
