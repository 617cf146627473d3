// tambrix-midi2cmf as a user runs it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "convert/midi/midi_fixtures.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"

using testing_support::midi_file;
using testing_support::MidiTrack;
using testing_support::run_program;
using testing_support::TempFolder;

namespace {

std::string as_text(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }

std::vector<std::uint8_t> tune() {
  MidiTrack t;
  t.meta(0, 0x03, "Little Tune").meta(0, 0x02, "A. Composer").program(0, 0, 19);
  for (int i = 0; i < 8; ++i) t.note_on(0, 0, 60 + i).note_off(48, 0, 60 + i);
  t.end();
  return midi_file({t});
}

std::vector<std::string> files_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Midi2CmfTool, WritesTheSongBesideTheFileAndSaysWhatItDid) {
  TempFolder folder;
  const auto in = folder.write("tune.mid", as_text(tune()));
  const auto run = run_program(TAMBRIX_MIDI2CMF, {in.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(files_in(folder.path()), (std::vector<std::string>{"tune.CMF", "tune.mid"}));
  const auto cmf = testing_support::read_cmf([&] {
    const std::string s = folder.read("tune.CMF");
    return std::vector<std::uint8_t>(s.begin(), s.end());
  }());
  EXPECT_EQ(cmf.error, "");
  EXPECT_EQ(cmf.title, "Little Tune");
  EXPECT_EQ(cmf.composer, "A. Composer");
  EXPECT_EQ(cmf.notes().size(), 8u);
  // One line, naming the file, its length, its notes and its size.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  EXPECT_EQ(run.out.rfind(in.string() + ": 0:02.0, ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("notes 8 of 8"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("-> " + (folder.path() / "tune.CMF").string()), std::string::npos) << run.out;
}

TEST(Midi2CmfTool, TakesTheOptionsAndAnotherBank) {
  TempFolder folder;
  const auto in = folder.write("tune.mid", as_text(tune()));
  const auto bank = folder.write("mine.op2", as_text(testing_support::genmidi_bytes(testing_support::marked_bank())));
  const auto out = folder.path() / "OUT.CMF";
  const auto run = run_program(TAMBRIX_MIDI2CMF, {"--title", "Other", "--composer", "Me", "--bank", bank.string(),
                                                  "--json", in.string(), out.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string s = folder.read("OUT.CMF");
  const auto cmf = testing_support::read_cmf(std::vector<std::uint8_t>(s.begin(), s.end()));
  EXPECT_EQ(cmf.title, "Other");
  EXPECT_EQ(cmf.composer, "Me");
  ASSERT_FALSE(cmf.instruments.empty());
  EXPECT_EQ(cmf.instruments[0].bytes[0], 19);  // the marked bank's program 19
  EXPECT_EQ(run.out.rfind("{\"file\":", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\"ok\":true"), std::string::npos);
  EXPECT_NE(run.out.find("\"bytes\":" + std::to_string(s.size())), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"note\":{\"in\":8,\"kept\":8}"), std::string::npos) << run.out;
}

TEST(Midi2CmfTool, ABrokenFileGetsOneLineAndLeavesNothingBehind) {
  TempFolder folder;
  std::vector<std::uint8_t> cut = tune();
  cut.resize(cut.size() - 7);
  const auto in = folder.write("broken.mid", as_text(cut));
  const auto run = run_program(TAMBRIX_MIDI2CMF, {in.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind(in.string() + ": cannot convert: truncated", 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(files_in(folder.path()), (std::vector<std::string>{"broken.mid"}));

  const auto json = run_program(TAMBRIX_MIDI2CMF, {"--json", in.string()});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.out.rfind("{\"file\":", 0), 0u) << json.out;
  EXPECT_NE(json.out.find("\"ok\":false,\"error\":\"truncated"), std::string::npos) << json.out;
}

// OUT is written only as a new name or over a regular file: anything else
// is refused before any work, with one line, and left as it was.
TEST(Midi2CmfTool, AnOutThatIsNoRegularFileIsRefusedAndLeftAsItWas) {
  TempFolder folder;
  TempFolder outside;
  const auto in = folder.write("tune.mid", as_text(tune()));
  const auto precious = outside.write("precious.CMF", "keep me");
  std::filesystem::create_directory(folder.path() / "dir.CMF");
  ASSERT_EQ(::mkfifo((folder.path() / "fifo.CMF").c_str(), 0644), 0);
  std::filesystem::create_symlink(precious, folder.path() / "link.CMF");
  struct Case {
    std::filesystem::path out;
    const char* says;
  };
  for (const Case& c : {Case{folder.path() / "dir.CMF", "is a folder"}, Case{folder.path() / "fifo.CMF", "is a FIFO"},
                        Case{folder.path() / "link.CMF", "is a link"}, Case{"/dev/null", "is a device"}}) {
    const auto run = run_program(TAMBRIX_MIDI2CMF, {in.string(), c.out.string()});
    EXPECT_EQ(run.status, 1) << c.out;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  EXPECT_EQ(files_in(folder.path()), (std::vector<std::string>{"dir.CMF", "fifo.CMF", "link.CMF", "tune.mid"}));
  EXPECT_TRUE(std::filesystem::is_fifo(folder.path() / "fifo.CMF"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link.CMF"));
  EXPECT_EQ(testing_support::read_file(precious), "keep me");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

  // A regular file is replaced.
  folder.write("old.CMF", "an older song");
  EXPECT_EQ(run_program(TAMBRIX_MIDI2CMF, {in.string(), (folder.path() / "old.CMF").string()}).status, 0);
  EXPECT_EQ(folder.read("old.CMF").rfind("CTMF", 0), 0u);
}

// IN is read only as a regular file of a MIDI song's size: a FIFO is told
// at once rather than waited on.
TEST(Midi2CmfTool, AnInThatIsNoFileOrTooLargeIsToldAtOnce) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo((folder.path() / "fifo.mid").c_str(), 0644), 0);
  const auto huge = folder.write("huge.mid", as_text(tune()));
  std::filesystem::resize_file(huge, (16u << 20) + 1);
  struct Case {
    std::filesystem::path in;
    const char* says;
  };
  for (const Case& c :
       {Case{folder.path() / "fifo.mid", "fifo.mid: cannot convert: a FIFO, not a file"},
        Case{"/dev/zero", "a device, not a MIDI file"}, Case{folder.path(), "a folder, not a MIDI file"},
        Case{huge, "too large for a MIDI song (16777217 bytes; at most 16 MiB are read)"}}) {
    const auto run = run_program(TAMBRIX_MIDI2CMF, {c.in.string(), (folder.path() / "OUT.CMF").string()});
    EXPECT_EQ(run.status, 1) << c.in;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "OUT.CMF"));
}

TEST(Midi2CmfTool, NamesReachTheTerminalWithTheirControlCharactersWrittenOut) {
  TempFolder folder;
  const auto in = folder.write("\033[31mred\n.mid", as_text(tune()));
  const auto run = run_program(TAMBRIX_MIDI2CMF, {in.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find('\033'), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\\033[31mred\\n.mid: "), std::string::npos) << run.out;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
}

TEST(Midi2CmfTool, BadUsageAndMissingFilesAreTold) {
  TempFolder folder;
  const auto in = folder.write("tune.mid", as_text(tune()));
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{}, 2, "usage"},
      {{"--frobnicate", in.string()}, 2, "unknown option --frobnicate"},
      {{"--max-seconds", "soon", in.string()}, 2, "--max-seconds"},
      {{"--drums", "loud", in.string()}, 2, "--drums"},
      {{(folder.path() / "none.mid").string()}, 1, "none.mid: cannot convert"},
      {{"--bank", (folder.path() / "none.op2").string(), in.string()}, 1, "none.op2"},
      {{in.string(), in.string()}, 1, "overwrite"},
  };
  for (const Case& c : cases) {
    const auto run = run_program(TAMBRIX_MIDI2CMF, c.args);
    EXPECT_EQ(run.status, c.status) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  EXPECT_EQ(files_in(folder.path()), (std::vector<std::string>{"tune.mid"}));
}

}  // namespace
