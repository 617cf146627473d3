// --opl-log FILE on the binary: every chip register write, one line each,
// at the sample it takes effect.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "convert/cmf/chip_notes.h"
#include "format/cmf/cmf_writer.h"
#include "format/register_log/opl_register_log.h"
#include "machine/pc/clock.h"
#include "support/one_song_show.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"

namespace {

using testing_support::BinaryRun;
using testing_support::events_of;
using testing_support::TempFolder;

// A show of one song: three notes, a quarter of a second apart.
void write_show(const TempFolder& show) {
  cmf::Song song;
  song.ticks_per_second = 96;
  cmf::Operators op;
  op.car_23 = 0x21;
  op.car_63 = 0xF2;
  op.car_83 = 0x44;
  song.instruments = {cmf::make_instrument(op)};
  cmf::MusicBuilder m;
  m.program(0, 0, 0).note_on(0, 0, 60, 100).note_on(24, 0, 64, 100).note_on(24, 0, 67, 100).note_off(24, 0, 60);
  m.note_off(0, 0, 64).note_off(0, 0, 67).end(0);
  song.music = m.bytes();
  testing_support::write_one_song_show(show, cmf::encode(song));
}

TEST(OplLogOption, WritesEveryRegisterWriteWithItsSample) {
  TempFolder show, out;
  write_show(show);
  const auto log_path = out.path() / "opl.log";
  const BinaryRun run =
      testing_support::run_tambrix(show.path(), {"--keys", "0:space", "--opl-log", log_path.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<register_log::OplWrite> writes;
  ASSERT_TRUE(register_log::parse_opl_log(testing_support::read_file(log_path), writes));
  ASSERT_FALSE(writes.empty());
  for (std::size_t i = 1; i < writes.size(); ++i) ASSERT_LE(writes[i - 1].sample, writes[i].sample) << i;

  const auto notes = convert::cmf::chip_notes(writes);
  ASSERT_EQ(notes.size(), 3u);
  const auto plays = events_of(run.trace, "fm");
  double play_t = -1;
  for (const auto& e : plays) {
    if (e["fn"] == "6") play_t = e.t;
  }
  ASSERT_GE(play_t, 0);
  const double quarter = 24.0 / 96.0;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const double at = static_cast<double>(notes[i].on) / machine::kMixRate;
    EXPECT_NEAR(at, play_t + quarter * static_cast<double>(i), 0.002) << i;
    EXPECT_NEAR(static_cast<double>(notes[i].off) / machine::kMixRate, play_t + 3 * quarter, 0.002) << i;
  }
}

TEST(OplLogOption, ALogThatCannotBeWrittenIsReported) {
  TempFolder show, out;
  write_show(show);
  // Not even opened: a bad option, nothing run.
  const BinaryRun missing = testing_support::run_tambrix(
      show.path(), {"--keys", "0:space", "--opl-log", (out.path() / "no" / "such" / "folder.log").string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("cannot write the register log"), std::string::npos) << missing.err;
  EXPECT_TRUE(missing.trace.empty() || events_of(missing.trace, "fm").empty());
  // Opened but cut short (a full disk): the show runs, the end says so with
  // the status of an output that could not be written.
  const BinaryRun full = testing_support::run_tambrix(show.path(), {"--keys", "0:space", "--opl-log", "/dev/full"});
  EXPECT_EQ(full.status, 4);
  EXPECT_NE(full.err.find("could not be written whole"), std::string::npos) << full.err;
}

}  // namespace
