// Reading a CMF song without playing it: the header, the instruments, the
// music's events, and a clear cause for a file that is no song.
#include "format/cmf/cmf_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "format/cmf/cmf_writer.h"
#include "support/cmf_fixtures.h"

namespace {

using cmf::EventKind;
using Bytes = std::vector<std::uint8_t>;

// The fixture song, its music with running status, a meta event and a
// system-exclusive message.
cmf::Song two_instrument_song() {
  cmf::Song song = testing_support::two_instrument_song();
  song.music = cmf::MusicBuilder()
                   .program(0, 0, 1)
                   .note_on(0, 3, 60, 100)
                   .raw({0x10, 0x40, 0x00})  // running status: 93 40 00, 16 ticks later
                   .note_off(48, 3, 60)
                   .raw({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xF0, 0x02, 0x43, 0xF7})
                   .end(5)
                   .bytes();
  return song;
}

void put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

TEST(CmfReader, ASongReadsBackAsItWasWritten) {
  cmf::Song written = two_instrument_song();
  written.odd_instrument_offset = true;
  const Bytes bytes = cmf::encode(written);
  std::string error;
  const auto song = cmf::read_song(bytes, error);
  ASSERT_TRUE(song) << error;
  EXPECT_EQ(song->version, 0x0101);
  EXPECT_EQ(song->ticks_per_quarter, 24);
  EXPECT_EQ(song->ticks_per_second, 96);
  EXPECT_EQ(song->tempo, 100);
  EXPECT_EQ(song->channels_in_use, (std::vector<int>{0, 3})) << "those the music names";
  EXPECT_EQ(song->title, "Ode_to_Joy");
  EXPECT_EQ(song->composer, "Beethoven");
  EXPECT_EQ(song->remarks, "arranged");
  EXPECT_EQ(song->instruments, written.instruments);
  EXPECT_EQ(song->instruments[0].bytes[15], 16);
  EXPECT_EQ(song->music, written.music);
  EXPECT_EQ(song->odd_instrument_offset, written.odd_instrument_offset);
  EXPECT_EQ(cmf::encode(*song), bytes) << "written again, the same file";

  const cmf::Layout& at = song->layout;
  EXPECT_EQ(at.file_bytes, bytes.size());
  EXPECT_EQ(at.title_offset, cmf::header_size);
  EXPECT_EQ(at.instrument_offset % 2, written.odd_instrument_offset ? 1 : 0);
  EXPECT_EQ(at.music_offset, at.instrument_offset + 2 * cmf::instrument_size);
  const auto& events = song->parsed.events;
  struct Want {
    std::uint64_t tick;
    EventKind kind;
    std::uint8_t status, data1, data2;
  };
  const std::vector<Want> want = {
      {0, EventKind::program, 0xC0, 1, 0},          {0, EventKind::note_on, 0x93, 60, 100},
      {16, EventKind::note_on_zero, 0x93, 0x40, 0}, {64, EventKind::note_off, 0x83, 60, 0},
      {64, EventKind::meta, 0xFF, 0x51, 0},         {64, EventKind::sysex, 0xF0, 0, 0},
  };
  ASSERT_EQ(events.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(events[i].tick, want[i].tick) << i;
    EXPECT_EQ(events[i].kind(), want[i].kind) << i;
    EXPECT_EQ(events[i].status, want[i].status) << i;
    EXPECT_EQ(events[i].data1, want[i].data1) << i;
    EXPECT_EQ(events[i].data2, want[i].data2) << i;
  }
  EXPECT_EQ(events[4].length, 3u);
  EXPECT_EQ(events[0].offset, at.music_offset + 1u) << "offsets are the file's, after the delay";
  EXPECT_EQ(events[2].offset, at.music_offset + 8u) << "running status: the data byte";
  EXPECT_EQ(song->parsed.end_tick, 69u);
  EXPECT_EQ(song->parsed.end_offset, bytes.size());
}

struct BrokenCase {
  const char* name;
  std::function<void(Bytes&)> damage;
  const char* cause;  // part of the error
};

TEST(CmfReader, ABrokenFileGivesItsCause) {
  const Bytes good = cmf::encode(two_instrument_song());
  const std::size_t music = static_cast<std::size_t>(good[8] | good[9] << 8);
  const std::vector<BrokenCase> cases = {
      {"empty", [](Bytes& b) { b.clear(); }, "not a CMF file"},
      {"other signature", [](Bytes& b) { b[3] = 'X'; }, "does not begin with \"CTMF\""},
      {"header cut short", [](Bytes& b) { b.resize(39); }, "cut off inside its header: 39 bytes, 40 needed"},
      {"instrument count too large", [](Bytes& b) { put16(b, 36, 65535); }, "instrument block (65535 records"},
      {"music offset past the end", [](Bytes& b) { put16(b, 8, static_cast<std::uint16_t>(b.size())); },
       "music block's offset"},
      {"no end event", [](Bytes& b) { b.resize(b.size() - 4); }, "no end event (FF 2F 00) before the file's end"},
      {"cut after a delay", [](Bytes& b) { b.resize(b.size() - 3); }, "cut off after a delay"},
      {"cut inside the end event", [](Bytes& b) { b.resize(b.size() - 1); }, "cut off inside a number"},
      {"data byte first", [music](Bytes& b) { b[music + 1] = 0x01; }, "data byte with no status"},
      {"status where data belongs", [music](Bytes& b) { b[music + 2] = 0x90; }, "status byte where a data byte"},
      {"a delay cut off",
       [](Bytes& b) {
         b.resize(b.size() - 4);
         b.push_back(0x81);
       },
       "cut off inside a number"},
      {"a delay of five bytes",
       [](Bytes& b) {
         b.resize(b.size() - 4);
         for (int i = 0; i < 5; ++i) b.push_back(0x81);
       },
       "longer than four bytes"},
      {"meta running past the end",
       [](Bytes& b) {
         b.resize(b.size() - 4);
         b.insert(b.end(), {0x00, 0xFF, 0x01, 0x40, 'a'});
       },
       "run past the file's end"},
  };
  for (const BrokenCase& c : cases) {
    Bytes bytes = good;
    c.damage(bytes);
    std::string error;
    EXPECT_FALSE(cmf::read_song(bytes, error)) << c.name;
    EXPECT_NE(error.find(c.cause), std::string::npos) << c.name << ": " << error;
  }
}

TEST(CmfReader, HeaderTextsEndAtAZeroByteOrTheFile) {
  const Bytes bytes = {'a', 'b', 0, 'c', 'd'};
  EXPECT_EQ(cmf::header_text(bytes, 0), "") << "offset 0 is no text";
  EXPECT_EQ(cmf::header_text(bytes, 1), "b");
  EXPECT_EQ(cmf::header_text(bytes, 3), "cd");
  EXPECT_EQ(cmf::header_text(bytes, 9), "");
}

}  // namespace
