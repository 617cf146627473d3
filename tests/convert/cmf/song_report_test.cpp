// The song report: what a song holds, counted, and the remarks a user needs
// when a song sounds wrong.
#include "convert/cmf/song_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/cmf/cmf_writer.h"

namespace {

using convert::cmf::SongReport;

// The song as read back from its bytes, with the report and the text made from it.
struct Reported {
  cmf::Song song;
  SongReport report;
  std::string text;
};

// Encodes the song and reads it again, so the report works on parsed music as it would from a
// file. A song that cannot be read marks the test as failed and gives an empty result, because
// ASSERT cannot be used in a function that returns a value.
Reported report_of(const cmf::Song& s) {
  std::string error;
  auto song = cmf::read_song(cmf::encode(s), error);
  EXPECT_TRUE(song) << error;
  if (!song) return {};
  Reported r{*song, convert::cmf::report_song(*song), ""};
  r.text = convert::cmf::format_report("SONG.CMF", r.song, r.report);
  return r;
}

// Matches whole lines only. The newline put in front lets the first line match too; a last line
// without its newline does not.
bool has_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// A song with one or more of nearly everything the report counts. The first argument of most calls
// is the delay in ticks: 6 + 6 + 84 = 96 ticks, two seconds at 48 a second. With two instruments,
// only programs 0 and 1 exist.
cmf::Song busy_song() {
  cmf::Song s;
  s.title = "Busy";
  s.ticks_per_second = 48;
  s.instruments = {cmf::Instrument{}, cmf::Instrument{}};
  s.music = cmf::MusicBuilder()
                .program(0, 0, 1)
                .program(0, 1, 5)  // past the table
                .rhythm(0, true)
                .note_on(0, 0, 60, 100)
                .note_on(0, 0, 60, 100)  // struck again while held
                .note_on(0, 11, 36, 100)
                .note_on(0, 15, 42, 100)
                .note_on(0, 15, 42, 0)
                .pitch_bend(6, 1, 0x2000)
                .marker(0, 7)
                .controller(0, 2, 0x68, 64)
                .note_off(6, 0, 60)
                .note_off(0, 0, 60)
                .note_off(0, 11, 36)
                .note_off(0, 4, 70)  // no such note
                .raw({0x00, 0xA0, 0x3C, 0x10, 0x00, 0xD1, 0x20})
                .note_on(0, 3, 120, 100)  // above the chip, held to the end
                .end(84)
                .bytes();
  return s;
}

TEST(SongReport, CountsEventsByKindAndChannel) {
  const Reported r = report_of(busy_song());
  const auto& ch0 = r.report.channels[0];
  EXPECT_EQ(ch0.note_on, 2);
  EXPECT_EQ(ch0.note_off, 2);
  EXPECT_EQ(ch0.program, 1);
  EXPECT_EQ(ch0.controller, 2) << "rhythm mode and the marker go out on channel 0";
  EXPECT_EQ(r.report.channels[15].note_on, 1);
  // A note-on with velocity 0 ends a note and has a count of its own, in neither note_on nor
  // note_off.
  EXPECT_EQ(r.report.channels[15].note_on_zero, 1);
  EXPECT_EQ(r.report.channels[1].pitch_bend, 1);
  // Both kinds of pressure share one count: the raw bytes hold A0h for a key on channel 0 and D1h
  // for the whole of channel 1.
  EXPECT_EQ(r.report.channels[1].pressure, 1);
  EXPECT_EQ(r.report.channels[0].pressure, 1);
  // Two on channel 0 and one each on channels 3, 11 and 15.
  EXPECT_EQ(r.report.all.note_on, 5);
  EXPECT_EQ(r.report.controllers.at(0x66), 1);
  EXPECT_EQ(r.report.controllers.at(0x68), 1);
  EXPECT_EQ(r.report.markers, std::vector<std::uint8_t>{7});
  // Drums are counted from channel 11: index 0 is the bass drum there, index 4 the hi-hat on
  // channel 15.
  EXPECT_EQ(r.report.drum_notes[0], 1);
  EXPECT_EQ(r.report.drum_notes[4], 1);
  EXPECT_EQ(r.report.notes_struck_while_held, 1);
  // The spaces count as well, so a changed column width fails here.
  EXPECT_TRUE(has_line(r.text, "  0              2         2         0        2        1     0         1")) << r.text;
  EXPECT_TRUE(has_line(r.text, "  all            5         4         1        3        2     1         2")) << r.text;
}

TEST(SongReport, LengthRhythmOverlapsAndPolyphony) {
  const Reported r = report_of(busy_song());
  EXPECT_TRUE(has_line(r.text, "length: 2.00 s (96 ticks)")) << r.text;
  EXPECT_TRUE(has_line(r.text,
                       "rhythm mode: on from 0.00 s (1 switch); bass drum 1, snare 0, tom-tom 0, cymbal 0, "
                       "hi-hat 1"))
      << r.text;
  EXPECT_TRUE(has_line(r.text,
                       "notes: 5; struck again while their key was held: 1 (first at 0.00 s, channel 0 key "
                       "60 C4)"))
      << r.text;
  // Key 60 held twice is one key, and the drums are not melodic. Key 120 starts at tick 12, after
  // both offs of key 60, so the two do not overlap.
  EXPECT_NE(r.text.find("longest polyphony: 1 melodic keys at once"), std::string::npos) << r.text;
  EXPECT_TRUE(has_line(r.text, "title: \"Busy\"")) << r.text;
  EXPECT_TRUE(has_line(r.text, "composer: none")) << r.text;
}

TEST(SongReport, RemarksNameWhatAPlayerTripsOver) {
  // Each remark has one cause in the song: program 5, the off for key 70, and key 120 for the last
  // two. It is never let go, and it lies above F#8, which is key 114.
  const Reported busy = report_of(busy_song());
  for (const std::string remark : {
           "remark: 1 program change names an instrument past the table: the driver keeps the channel's instrument",
           "remark: 1 note-off for a key that held no note",
           "remark: 1 note is still held when the music ends",
           "remark: 1 note lies above F#8, the chip's highest: they sound lower",
       }) {
    EXPECT_TRUE(has_line(busy.text, remark)) << remark << "\n" << busy.text;
  }

  cmf::Song odd;
  odd.version = 0x0100;
  odd.ticks_per_second = 0;
  odd.odd_instrument_offset = true;
  odd.instruments = {};
  cmf::MusicBuilder m;
  // Ten notes in one tick on ten channels, outside rhythm mode, against nine melodic voices: only
  // the tenth finds them all held.
  for (int k = 0; k < 10; ++k) m.note_on(0, k, 50 + k, 100);
  odd.music = m.end(1).bytes();
  const Reported r = report_of(odd);
  for (const std::string remark : {
           "remark: version 1.0: the show refuses versions before 1.1",
           "remark: the instrument block starts at an odd offset: the show moves it first",
           "remark: no clock rate (0 ticks a second): the length in seconds is unknown",
           "remark: no instruments: every channel plays the driver's own plain tone",
           "remark: 1 note-on finds every melodic voice held: each cuts the oldest note short",
       }) {
    EXPECT_TRUE(has_line(r.text, remark)) << remark << "\n" << r.text;
  }
  // With a clock of 0 the ticks cannot be turned into seconds, so the length must be given without
  // dividing.
  EXPECT_TRUE(has_line(r.text, "length: unknown (1 ticks)")) << r.text;
  cmf::Song plain;
  plain.instruments = {cmf::Instrument{}};
  plain.music = cmf::MusicBuilder().note_on(0, 0, 60, 100).note_off(9, 0, 60).end(0).bytes();
  // A plain song must draw no remark, or users would be warned about songs that are in order.
  EXPECT_TRUE(report_of(plain).report.remarks.empty()) << report_of(plain).text;
}

// The octave is the key divided by 12, less one: 127 / 12 is 10 with 7 left over, so G9, and key 0
// falls in octave -1.
TEST(SongReport, KeyNamesCountOctavesFromC4At60) {
  EXPECT_EQ(convert::cmf::key_name(60), "C4");
  EXPECT_EQ(convert::cmf::key_name(69), "A4");
  EXPECT_EQ(convert::cmf::key_name(0), "C-1");
  EXPECT_EQ(convert::cmf::key_name(127), "G9");
}

}  // namespace
