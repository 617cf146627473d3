// Freedoom's music, taken out of freedoom2.wad by the build: every song
// converts, fits the show, and plays to its end in the show headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "convert/bank/genmidi.h"
#include "convert/midi/midi_to_cmf.h"
#include "program/music/song_capacity.h"
#include "support/cmf_reader.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"
#include "support/trace_reader.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> corpus() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(TAMBRIX_MIDI_CORPUS_DIR, ec)) {
    if (e.path().extension() == ".mid") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::uint8_t> bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MidiCorpus, EveryFreedoomSongConvertsFitsAndPlaysToItsEnd) {
  const auto files = corpus();
  if (files.empty()) GTEST_SKIP() << "no corpus in " << TAMBRIX_MIDI_CORPUS_DIR;
  EXPECT_EQ(files.size(), 35u);
  const auto bank = convert::bank::load_bank_file(convert::bank::default_bank_path());
  ASSERT_TRUE(bank.bank.has_value()) << bank.error;

  testing_support::TempFolder show;
  std::string list;
  std::vector<double> lengths;
  for (const fs::path& f : files) {
    const auto midi = bytes_of(f);
    convert::midi::ConvertOptions options;
    options.fit = true;
    const auto r = convert::midi::convert_midi(midi, f.filename().string(), *bank.bank, options);
    ASSERT_TRUE(r.ok()) << f << ": " << r.error;
    const auto& song = *r.song;
    EXPECT_LE(song.cmf.size(), kSongCapacity) << f;
    const auto cmf = testing_support::read_cmf(song.cmf);
    EXPECT_EQ(cmf.error, "") << f;
    EXPECT_FALSE(cmf.unpaired().has_value()) << f << ": a note-on without its note-off, or the reverse";
    EXPECT_EQ(cmf.struck_with_every_voice_held, 0) << f << ": the driver would have to take a sounding voice";
    EXPECT_GE(song.report.kinds.at("note").kept, song.report.kinds.at("note").in * 8 / 10) << f;
    if (!song.report.cut_seconds) {
      EXPECT_NEAR(song.report.seconds, song.report.midi_seconds, 0.002) << f;
    }
    // D_RUNNIN.mid as RUNNIN.CMF: the show names songs by 8.3 base names.
    const std::string base = f.stem().string().substr(2);
    show.write(base + ".CMF", std::string(song.cmf.begin(), song.cmf.end()));
    list += base + std::string(9 - std::min<std::size_t>(8, base.size()), ' ') + "CMF     1 01-01-20  12:00a\r\n";
    lengths.push_back(song.report.seconds);
  }
  fs::copy_file(fs::path(TAMBRIX_BUILD_DIR) / "demo" / "PLAY.IMG", show.path() / "PLAY.IMG");
  show.write("GIF.TXT", "");
  show.write("DIR.TXT", list);

  const auto run = testing_support::run_tambrix(show.path(), {"--keys", "0:space"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Each song: played (function 6), never stopped (7), ended when its music
  // did (the program's next call comes after the song's length).
  std::vector<double> played;
  double started = -1;
  for (const auto& e : testing_support::events_of(run.trace, "fm")) {
    if (e["fn"] == "7") ADD_FAILURE() << "a song was stopped at " << e.t;
    if (e["fn"] == "6") started = e.t;
    if (e["fn"] == "1" && started >= 0) {
      played.push_back(e.t - started);
      started = -1;
    }
  }
  ASSERT_EQ(played.size(), lengths.size());
  for (std::size_t i = 0; i < played.size(); ++i) {
    EXPECT_GE(played[i], lengths[i]) << files[i];
    EXPECT_LT(played[i], lengths[i] + 5) << files[i];
  }
}

}  // namespace
