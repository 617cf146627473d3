// The pitch the chip is told: block = the note's octave, one F-number table
// for the twelve notes of every octave, the frequency close to equal
// temperament at the chip's 49,716 Hz.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "convert/cmf/chip_notes.h"
#include "fmdrv/driver_rig.h"
#include "machine/fmdrv/opl_pitch.h"

using fm_testing::DriverRig;
using fm_testing::MusicBytes;
using machine::fmdrv::opl_frequency;
using machine::fmdrv::opl_pitch_of_note;

namespace {

double cents_off(double note) {
  const double want = 440.0 * std::exp2((note - 69.0) / 12.0);
  return 1200.0 * std::log2(opl_frequency(opl_pitch_of_note(note)) / want);
}

TEST(OplPitch, NotesAcrossTheRangeGetTheirOctaveAsBlock) {
  struct Case {
    double note;
    int block, f_number;
  };
  const std::vector<Case> cases = {
      {0, 0, 172},      // C-1: below C0 stays in block 0
      {11, 0, 326},     // B-1
      {12, 0, 345},     // C0
      {21, 0, 580},     // A0
      {24, 1, 345},     // C1
      {40, 2, 435},     // E2
      {59, 3, 651},     // B3
      {60, 4, 345},     // C4
      {61, 4, 365},     // C#4
      {69, 4, 580},     // A4, 440 Hz
      {71, 4, 651},     // B4
      {72, 5, 345},     // C5
      {107, 7, 651},    // B7
      {108, 7, 690},    // C8: above B7 stays in block 7
      {114, 7, 975},    // F#8, the highest the chip holds
      {115, 7, 1023},   // G8 lies above the chip's top
      {127, 7, 1023},   // G9
      {71.5, 4, 670},   // a quarter tone above B4
      {71.99, 4, 689},  // just below C5: still block 4
  };
  for (const Case& c : cases) {
    const auto p = opl_pitch_of_note(c.note);
    EXPECT_EQ(p.block, c.block) << c.note;
    EXPECT_EQ(p.f_number, c.f_number) << c.note;
  }
}

TEST(OplPitch, EveryOctaveSharesTheTwelveFNumbers) {
  for (int note = 12; note < 108; ++note) {
    const auto p = opl_pitch_of_note(note);
    const auto in_octave_4 = opl_pitch_of_note(60 + note % 12);
    EXPECT_EQ(p.f_number, in_octave_4.f_number) << note;
    EXPECT_EQ(p.block, note / 12 - 1) << note;
  }
}

TEST(OplPitch, FrequencyStaysCloseToEqualTemperament) {
  // Whole F-numbers of an octave's block (345 to 651) are 1.4 to 5 cents
  // apart: the nearest is at most 1.92 cents off for the twelve notes
  // (E, 434.52), and half a step off for any bent pitch.
  for (int note = 12; note <= 114; ++note) EXPECT_LE(std::abs(cents_off(note)), 1.93) << note;
  for (double note = 12; note < 114.8; note += 1.0 / 16) {
    const auto p = opl_pitch_of_note(note);
    EXPECT_LE(std::abs(cents_off(note)), 1200.0 * std::log2(1.0 + 0.5 / p.f_number) + 1e-9) << note;
  }
}

// The last pitch written to voice v, and its key-on bit.
struct Written {
  int f_number = -1, block = -1;
  bool key_on = false;
};
Written written(const std::vector<register_log::OplWrite>& writes, int v) {
  Written w;
  for (const auto& x : writes) {
    if (x.reg == 0xA0 + v) w.f_number = (w.f_number & 0x300) | x.value;
    if (x.reg == 0xB0 + v) {
      w.f_number = (w.f_number & 0xFF) | ((x.value & 3) << 8);
      w.block = (x.value >> 2) & 7;
      w.key_on = (x.value & 0x20) != 0;
    }
  }
  return w;
}

TEST(OplPitchOnTheChip, ABendAcrossAnOctaveMovesToTheNextBlock) {
  struct Case {
    const char* name;
    MusicBytes music;
    int block, f_number;
  };
  // A bend of 12288 is one semitone up (of two), 4096 one down; 68h/69h
  // transpose in 1/128 semitones.
  const std::vector<Case> cases = {
      {"B4", MusicBytes().on(0, 0, 71).end(9), 4, 651},
      {"B4 bent up to C5 while held", MusicBytes().on(0, 0, 71).bend(0, 0, 12288).end(9), 5, 345},
      {"B4 bent up, then back", MusicBytes().on(0, 0, 71).bend(0, 0, 12288).bend(0, 0, 8192).end(9), 4, 651},
      {"C5 bent down to B4", MusicBytes().bend(0, 0, 4096).on(0, 0, 72).end(9), 4, 651},
      {"B4 bent up two semitones", MusicBytes().on(0, 0, 71).bend(0, 0, 16383).end(9), 5, 365},
      {"B4 transposed up 127/128", MusicBytes().control(0, 0, 0x68, 127).on(0, 0, 71).end(9), 4, 689},
      {"C5 transposed down 1/128 while held", MusicBytes().on(0, 0, 72).control(0, 0, 0x69, 1).end(9), 4, 689},
  };
  for (const Case& c : cases) {
    DriverRig rig;
    rig.play(c.music, 12429);
    const Written w = written(rig.opl_writes(), 0);
    EXPECT_EQ(w.block, c.block) << c.name;
    EXPECT_EQ(w.f_number, c.f_number) << c.name;
    EXPECT_TRUE(w.key_on) << c.name << ": still sounding";
  }
}

TEST(OplPitchOnTheChip, TheDriversTranspositionCrossesOctavesToo) {
  DriverRig rig;
  const machine::FarAddress music{rig.song_segment(), DriverRig::kMusicOffset};
  rig.write(music, MusicBytes().on(0, 0, 71).end(9).bytes());
  rig.call(8);
  rig.call(5, 1);  // one semitone up
  rig.call(6, music.offset, 0, music.segment);
  const auto notes = convert::cmf::chip_notes(rig.opl_writes());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].block, 5);
  EXPECT_EQ(notes[0].f_number, 345);
}

}  // namespace
