// Real songs made elsewhere, played by the driver as the show plays them:
// every note-on the file holds reaches the chip as a key-on, at its tick,
// and its key stays keyed until the note-off that frees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "convert/cmf/chip_notes.h"
#include "convert/cmf/cmf_notes.h"
#include "convert/cmf/song_file.h"
#include "fmdrv/driver_rig.h"
#include "format/cmf/cmf_reader.h"
#include "machine/fmdrv/opl_pitch.h"
#include "program/music/playback.h"
#include "support/corpus.h"

namespace {

namespace fs = std::filesystem;

class CorpusSong : public ::testing::TestWithParam<const char*> {};

TEST_P(CorpusSong, EveryNoteOnReachesTheChipAndLastsUntilItsOff) {
  const fs::path path = testing_support::corpus_dir() / GetParam();
  if (!fs::exists(path)) GTEST_SKIP() << path << " is not here";
  std::string error;
  const auto bytes = convert::cmf::read_song_bytes(path, error);
  ASSERT_TRUE(bytes) << error;
  const auto song = cmf::read_song(*bytes, error);
  ASSERT_TRUE(song) << error;
  const convert::cmf::NoteList file = convert::cmf::notes_of(song->parsed);

  // Loaded and started as the show does it.
  fm_testing::DriverRig rig;
  rig.write({rig.song_segment(), 0}, *bytes);
  const auto divisor = static_cast<std::uint16_t>(clock_divisor_for(song->ticks_per_second));
  rig.call(8);
  rig.call(4, divisor);
  rig.call(2, song->layout.instrument_offset, static_cast<std::uint16_t>(song->instruments.size()), rig.song_segment());
  rig.call(6, song->layout.music_offset, 0, rig.song_segment());
  const machine::Ticks length = static_cast<machine::Ticks>(song->parsed.end_tick + 10) * divisor;
  ASSERT_GE(rig.ticks_until_silent_status(length, 100'000), 0) << "the song ends";

  const auto chip = convert::cmf::chip_notes(rig.opl_writes());
  const auto check = convert::cmf::check_chip(*song, file, chip);
  EXPECT_EQ(check.key_ons, check.note_ons);
  EXPECT_EQ(check.on_time, check.note_ons);
  EXPECT_EQ(check.let_go_early, 0u) << "lost notes, the first: " << check.first_fault;
  EXPECT_EQ(check.held_too_long, 0u) << "the first: " << check.first_fault;
  EXPECT_EQ(check.cut_for_a_new_note, 0u) << "the songs never hold more keys than the chip has voices";

  // The pitch of every melodic note on a channel that neither bends nor
  // transposes: its octave as the block, the F-number of its note name.
  std::array<bool, 16> retuned{};
  for (const auto& e : song->parsed.events) {
    const bool transposes = e.kind() == cmf::EventKind::controller &&
                            (e.data1 == cmf::kTransposeUpController || e.data1 == cmf::kTransposeDownController);
    if (e.kind() == cmf::EventKind::pitch_bend || transposes) retuned[static_cast<std::size_t>(e.channel())] = true;
  }
  std::size_t pitched = 0;
  for (std::size_t i = 0; i < std::min(chip.size(), file.notes.size()); ++i) {
    const auto& n = file.notes[i];
    if (n.drum || retuned[static_cast<std::size_t>(n.channel)]) continue;
    const auto want = machine::fmdrv::opl_pitch_of_note(n.key);
    EXPECT_EQ(chip[i].block, std::clamp(n.key / 12 - 1, 0, 7)) << "note " << i;
    EXPECT_EQ(chip[i].f_number, want.f_number) << "note " << i;
    ++pitched;
  }
  EXPECT_GT(pitched, 100u) << "notes whose pitch was checked";
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusSong, ::testing::Values("michaeld.cmf", "2.CMF"),
                         [](const auto& p) { return std::string(p.param[0] == 'm' ? "michaeld" : "song2"); });

}  // namespace
