// MIDI songs in a show: converted with the default bank, cut to fit the
// show's limit, their texts taken from the file.
#include <gtest/gtest.h>

#include <cmath>

#include "convert/show/show_songs.h"
#include "convert/show/song_maker.h"
#include "program/music/song_capacity.h"

namespace {

using convert::show::MadeSong;
using convert_testing::midi_loop;

TEST(MidiSongs, ALongSongIsCutAtABarLineToTheLongestThatFitsAndTheNoteSaysSo) {
  const MadeSong song = convert::show::song_from_midi(midi_loop(1200), "long loop.mid");
  EXPECT_LE(song.cmf.size(), kSongCapacity);
  EXPECT_GT(song.cmf.size(), kSongCapacity - 1000);
  EXPECT_NE(song.note.find("cut at "), std::string::npos) << song.note;
  EXPECT_NE(song.note.find("(the end of bar "), std::string::npos) << song.note;
  EXPECT_NE(song.note.find(" of 40:00 "), std::string::npos) << song.note;
  EXPECT_LT(song.seconds, 40 * 60);
  EXPECT_GT(song.seconds, 5 * 60);
  EXPECT_NEAR(song.seconds / 2, std::round(song.seconds / 2), 0.01);  // a bar is 2 s
}

TEST(MidiSongs, AShortSongKeepsItsLengthAndItsTitle) {
  struct Case {
    const char* track_name;
    const char* file_name;
    const char* title;
  };
  const Case cases[] = {
      {"", "Short Tune.mid", "Short Tune"},
      {"Named In The File", "tune.mid", "Named In The File"},
  };
  for (const Case& c : cases) {
    const MadeSong song = convert::show::song_from_midi(midi_loop(30, c.track_name), c.file_name);
    EXPECT_TRUE(song.note.empty()) << song.note;
    EXPECT_NEAR(song.seconds, 60.0, 0.01);
    EXPECT_EQ(song.title, c.title);
  }
}

TEST(MidiSongs, ABrokenFileSaysWhy) {
  const std::string broken = "MThd broken";
  try {
    (void)convert::show::song_from_midi({broken.begin(), broken.end()}, "broken.mid");
    ADD_FAILURE() << "made a song of a broken MIDI file";
  } catch (const convert::show::SongError& error) {
    EXPECT_EQ(std::string(error.what()).rfind("truncated: ", 0), 0u) << error.what();
  }
}

}  // namespace
