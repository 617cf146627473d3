// The bank's pitch: a GENMIDI record sounds key + its offset an octave above
// the key the driver is sent, folded into 0..95, as the players the bank was
// voiced for sound it; measured on the chip's F-number and block.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "convert/midi/driver_playback.h"
#include "convert/midi/midi_fixtures.h"
#include "machine/fmdrv/opl_pitch.h"

using convert_testing::convert_song;
using testing_support::midi_file;
using testing_support::MidiTrack;

namespace {

// The frequency of every voice's key-on, in the order they come.
class KeyOnPitches : public machine::fmdrv::OplRegisters {
 public:
  void write(std::uint8_t reg, std::uint8_t value) override {
    if (reg >= 0xA0 && reg <= 0xA8) f_low_[reg - 0xA0] = value;
    if (reg < 0xB0 || reg > 0xB8) return;
    const int v = reg - 0xB0;
    const bool on = (value & 0x20) != 0;
    if (on && !on_[static_cast<std::size_t>(v)]) {
      const machine::fmdrv::OplPitch p{
          static_cast<std::uint16_t>(f_low_[static_cast<std::size_t>(v)] | (value & 0x03) << 8),
          static_cast<std::uint8_t>((value >> 2) & 7)};
      hz.push_back(machine::fmdrv::opl_frequency(p));
    }
    on_[static_cast<std::size_t>(v)] = on;
  }
  std::vector<double> hz;

 private:
  std::array<std::uint8_t, 9> f_low_{};
  std::array<bool, 9> on_{};
};

double cents_from_note(double hz, double note) {
  return 1200.0 * std::log2(hz / (440.0 * std::exp2((note - 69) / 12.0)));
}

struct PitchCase {
  const char* name;
  int channel, key;
  int offset;                  // the record's (first voice's) note offset
  int fixed_note;              // a fixed-pitch record's note, or -1
  std::vector<double> sounds;  // the MIDI notes the key-ons sound at
  // A record of two voices: the second's offset and the record's fine tuning.
  int second_offset = 0;
  int fine_tune = 0;  // 0: a record of one voice
};

class MidiPitch : public testing::TestWithParam<PitchCase> {};

TEST_P(MidiPitch, KeyOnsSoundAtTheBanksPitch) {
  const PitchCase& k = GetParam();
  auto bank = testing_support::marked_bank();
  constexpr int kProgram = 12;
  auto& record = k.channel == 9 ? bank.percussion[static_cast<std::size_t>(k.key - convert::bank::kFirstPercussionKey)]
                                : bank.melodic[kProgram];
  record.voices[0].note_offset = static_cast<std::int16_t>(k.offset);
  if (k.fine_tune != 0) {
    record.flags |= convert::bank::BankInstrument::kTwoVoices;
    record.fine_tune = static_cast<std::uint8_t>(k.fine_tune);
    record.voices[1] = record.voices[0];
    record.voices[1].carrier.level = 20;  // a record of its own
    record.voices[1].note_offset = static_cast<std::int16_t>(k.second_offset);
  }
  if (k.fixed_note >= 0) {
    record.flags |= convert::bank::BankInstrument::kFixedPitch;
    record.fixed_note = static_cast<std::uint8_t>(k.fixed_note);
  }
  MidiTrack t;
  t.program(0, k.channel, kProgram).note_on(0, k.channel, k.key, 127).note_off(96, k.channel, k.key).end();
  const auto c = convert_song(midi_file({t}), {}, bank);
  ASSERT_TRUE(c.result.ok()) << c.result.error;
  KeyOnPitches chip;
  ASSERT_TRUE(convert_testing::play_through_driver(c.result.song->cmf, chip));
  ASSERT_EQ(chip.hz.size(), k.sounds.size());
  for (std::size_t i = 0; i < k.sounds.size(); ++i) {
    EXPECT_LT(std::abs(cents_from_note(chip.hz[i], k.sounds[i])), 4.0)
        << chip.hz[i] << " Hz for note " << k.sounds[i] << ", key-on " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Notes, MidiPitch,
    testing::Values(
        // Marimba's offset: it sounds where a General MIDI synthesiser plays it.
        PitchCase{"offset_minus_12_at_midi_pitch", 0, 58, -12, -1, {58}},
        PitchCase{"offset_0_an_octave_up", 0, 60, 0, -1, {72}}, PitchCase{"offset_plus_7", 3, 48, 7, -1, {67}},
        PitchCase{"above_95_folded_down", 0, 100, -12, -1, {88}},
        PitchCase{"far_above_folded_twice", 0, 110, 0, -1, {86}}, PitchCase{"below_0_folded_up", 0, 5, -24, -1, {5}},
        PitchCase{"a_fixed_melodic_note", 0, 40, 0, 50, {62}},
        PitchCase{"a_drum_on_its_fixed_note", 9, 36, 0, 24, {36}},
        PitchCase{"a_drum_with_an_offset", 9, 42, -12, 70, {70}}, PitchCase{"a_high_drum_folded", 9, 42, 0, 90, {90}},
        // The second voice beside the first, with its own offset, folded
        // alike, detuned by the fine tuning (64 steps a semitone).
        PitchCase{"second_voice", 0, 58, -12, -1, {58, 77}, 7, 128},
        PitchCase{"second_voice_folded", 0, 90, 0, -1, {90, 91}, 13, 128},
        PitchCase{"second_voice_detuned", 0, 60, -12, -1, {60, 72.25}, 0, 144},
        PitchCase{"second_voice_of_a_drum", 9, 36, 0, 24, {36, 30.75}, -5, 112}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
