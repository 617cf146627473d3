/*
 * Checks a built demo folder, reading it without changing it: the CMF songs, the GIF pictures and
 * the two text listings that name them. demo_songs loads each song and sends its music block
 * through walk, whose totals the song tests compare with the header. look_at decodes a picture
 * with giflib from bytes in memory and keeps the few facts that the picture tests count. The last
 * test takes names out of the listings with song_base and picture_name and compares them with the
 * files. Without DIR.TXT in the folder the tests are skipped.
 */
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path demo_folder = fs::path(TAMBRIX_BUILD_DIR) / "demo";

std::vector<std::uint8_t> bytes_of(const fs::path& file) {
  const std::string text = testing_support::read_file(file);
  return {text.begin(), text.end()};
}

// Low byte first: 60 00 in hex gives 96. at() throws past the end, so a file cut short fails the
// test instead of reading beyond it.
int u16(const std::vector<std::uint8_t>& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }

// An offset of 0 in the header means that there is no such text. Otherwise the text runs up to a
// zero byte, and at() throws if the file ends before one.
std::string text_at(const std::vector<std::uint8_t>& b, int offset) {
  std::string s;
  if (offset == 0) return s;
  for (auto at = static_cast<std::size_t>(offset); b.at(at) != 0; ++at) s.push_back(static_cast<char>(b[at]));
  return s;
}

// What a walk over a CMF music block finds.
struct MusicWalk {
  bool ended = false;  // FF 2F 00 reached
  // Index just past the end event, which equals the file size when nothing follows the music.
  std::size_t end_at = 0;
  std::uint64_t ticks = 0;
  bool rhythm_on = false;
  std::set<int> channels;
  std::set<int> programs;
  // Notes started minus notes released; 0 when they balance.
  int notes_left_on = 0;
};

// Seven bits a byte, highest group first, and a set top bit means that another byte follows: 81 00
// in hex gives 1, then 1 * 128 + 0 = 128. It moves the caller's position past the number.
std::uint32_t read_delta(const std::vector<std::uint8_t>& m, std::size_t& at) {
  std::uint32_t value = 0;
  while (at < m.size()) {
    const std::uint8_t b = m[at++];
    value = (value << 7) | (b & 0x7Fu);
    if ((b & 0x80) == 0) break;
  }
  return value;
}

// Steps through the events from the start of the music block: a delta time, a status byte that may
// be left out, then data. If the data runs out before the end event, ended stays false.
MusicWalk walk(const std::vector<std::uint8_t>& m, std::size_t at) {
  MusicWalk w;
  // Counts by channel and note number, so the same note on two channels is kept apart.
  std::map<std::pair<int, int>, int> sounding;
  int running = 0;
  while (at < m.size()) {
    w.ticks += read_delta(m, at);
    if (at >= m.size()) break;
    int status = m[at];
    // A byte below 0x80 is already data, so it isn't consumed and the last channel status applies
    // again. After 90 3C 40, the bytes 00 3C 00 are a delta of 0 and another 0x90 event for note
    // 3C, with velocity 0.
    if (status >= 0x80)
      ++at;
    else
      status = running;
    if (status == 0xFF) {
      if (m.at(at) == 0x2F && m.at(at + 1) == 0x00) {
        w.ended = true;
        w.end_at = at + 2;
        break;
      }
      // Passes over the type byte, the length byte and as many bytes as the length says. The jump
      // back comes before running is set, so a meta event doesn't replace the running status.
      at += 2u + m.at(at + 1);
      continue;
    }
    running = status;
    const int channel = status & 0x0F;
    const int kind = status & 0xF0;
    // Program change (C0) and channel pressure (D0) carry one data byte, the others handled here
    // two. Taking one too many would put every later event out of step.
    const int d0 = m.at(at), d1 = (kind == 0xC0 || kind == 0xD0) ? 0 : m.at(at + 1);
    at += (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    w.channels.insert(channel);
    // A note-on with velocity 0 counts as a release, as MIDI has it.
    if (kind == 0x90 && d1 > 0) ++sounding[{channel, d0}];
    if (kind == 0x80 || (kind == 0x90 && d1 == 0)) --sounding[{channel, d0}];
    if (kind == 0xC0) w.programs.insert(d0);
    // Each such controller event overwrites the flag, so the last one in the song decides.
    if (kind == 0xB0 && d0 == 0x67) w.rhythm_on = d1 != 0;
  }
  for (const auto& [note, count] : sounding) w.notes_left_on += count;
  return w;
}

struct DemoSong {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::string title, composer;
  MusicWalk music;
  double seconds = 0;
};

// The header gives the places: title at 14, composer at 16, start of the music at 8, ticks per
// second at 12. So 5760 ticks at 96 a second make 60 seconds. The order of the songs is whatever
// the directory yields, and no test may count on it.
std::vector<DemoSong> demo_songs() {
  std::vector<DemoSong> songs;
  for (const auto& item : fs::directory_iterator(demo_folder)) {
    if (item.path().extension() != ".CMF") continue;
    DemoSong s;
    s.name = item.path().stem().string();
    s.bytes = bytes_of(item.path());
    s.title = text_at(s.bytes, u16(s.bytes, 14));
    s.composer = text_at(s.bytes, u16(s.bytes, 16));
    s.music = walk(s.bytes, static_cast<std::size_t>(u16(s.bytes, 8)));
    s.seconds = static_cast<double>(s.music.ticks) / u16(s.bytes, 12);
    songs.push_back(s);
  }
  return songs;
}

class DemoShow : public testing::Test {
 protected:
  void SetUp() override {
    // DIR.TXT stands for the whole show. A skip in SetUp also keeps the test body from running, so
    // a build without the demo doesn't fail here.
    if (!fs::exists(demo_folder / "DIR.TXT")) GTEST_SKIP() << "the demo show is not built";
  }
};

TEST_F(DemoShow, EverySongIsAWholeCmfFileOfTheRightLength) {
  const std::vector<DemoSong> songs = demo_songs();
  ASSERT_GE(songs.size(), 6u);
  for (const DemoSong& s : songs) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(std::string(s.bytes.begin(), s.bytes.begin() + 4), "CTMF");
    EXPECT_EQ(u16(s.bytes, 4), 0x0101);
    EXPECT_EQ(u16(s.bytes, 12), 96);
    EXPECT_TRUE(s.music.ended);
    // The end event must be the last thing in the file.
    EXPECT_EQ(s.music.end_at, s.bytes.size());
    EXPECT_GE(s.seconds, 40.0);
    EXPECT_LE(s.seconds, 90.0);
    EXPECT_EQ(s.music.notes_left_on, 0);
    EXPECT_GE(s.music.channels.size(), 3u);
    const int count = u16(s.bytes, 36);
    // The instruments lie directly before the music, 16 bytes each: three of them starting at 40
    // put the music at 88. Program numbers count from 0 and so must stay below the count.
    EXPECT_EQ(u16(s.bytes, 8), u16(s.bytes, 6) + 16 * count);
    for (int program : s.music.programs) EXPECT_LT(program, count);
    // One byte for each of the 16 channels starts at 20; a channel that the music uses must be
    // marked 1 there.
    for (int channel : s.music.channels) EXPECT_EQ(s.bytes[20 + static_cast<std::size_t>(channel)], 1) << channel;
    EXPECT_LE(s.bytes.size(), 65532u);
  }
}

TEST_F(DemoShow, SongsShowEveryHeaderFeature) {
  const std::vector<DemoSong> songs = demo_songs();
  // Each count adds up true conditions as 1, so the demands below are on the set of songs, not on
  // any single one.
  int rhythm = 0, odd = 0, untitled = 0, underscored = 0, with_composer = 0;
  for (const DemoSong& s : songs) {
    if (s.music.rhythm_on) {
      ++rhythm;
      for (int drum = 11; drum <= 15; ++drum) EXPECT_TRUE(s.music.channels.count(drum)) << s.name << " " << drum;
    }
    odd += u16(s.bytes, 6) % 2;
    untitled += u16(s.bytes, 14) == 0;
    underscored += s.title.find('_') != std::string::npos;
    with_composer += !s.composer.empty();
    // rfind with position 0 finds a match at the very start alone. A name beginning with CMF would
    // make song_base give up on its line.
    EXPECT_NE(s.name.rfind("CMF", 0), 0u) << s.name;
  }
  EXPECT_GE(rhythm, 1);
  EXPECT_GE(odd, 1);
  EXPECT_GE(untitled, 1);
  EXPECT_GE(underscored, 1);
  // More than half of the songs need a composer: at least 4 out of 6.
  EXPECT_GT(with_composer * 2, static_cast<int>(songs.size()));
}

struct MemoryReader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at = 0;
};

// giflib's read callback. It hands out what is left, up to the length asked for, and a short count
// tells giflib that the data has ended. The position can't pass the size, so the subtraction
// doesn't wrap.
int read_memory(GifFileType* gif, GifByteType* into, int length) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  const std::size_t n = std::min(reader->bytes->size() - reader->at, static_cast<std::size_t>(length));
  std::copy_n(reader->bytes->begin() + static_cast<std::ptrdiff_t>(reader->at), n, into);
  reader->at += n;
  return static_cast<int>(n);
}

struct DemoPicture {
  std::string name;
  int width = 0, height = 0, colours = 0;
  bool six_bit = true;
  // Stays -1 when the picture is too small to have a pixel at (50, 100).
  int text_colour = -1;
  std::vector<std::uint8_t> border;
};

// Returns a value, so it uses EXPECT and ADD_FAILURE: gtest's ASSERT macros need a void function.
// When decoding fails, the failure is recorded and the partly filled record goes back.
DemoPicture look_at(const fs::path& file) {
  const std::vector<std::uint8_t> bytes = bytes_of(file);
  DemoPicture p;
  p.name = file.filename().string();
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF87a") << p.name;
  MemoryReader reader{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, read_memory, &error);
  // The order matters: DGifSlurp may run once the open has succeeded, and ImageCount means
  // something after the slurp.
  if (gif == nullptr || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
    ADD_FAILURE() << p.name << " does not decode";
    if (gif != nullptr) DGifCloseFile(gif, &error);
    return p;
  }
  const SavedImage& image = gif->SavedImages[0];
  EXPECT_FALSE(image.ImageDesc.Interlace) << p.name;
  // With no colour map of its own, the image takes its colours from the global map, which is the
  // one examined below.
  EXPECT_EQ(image.ImageDesc.ColorMap, nullptr) << p.name;
  EXPECT_NE(gif->SColorMap, nullptr) << p.name;
  EXPECT_EQ(image.ImageDesc.Left, 0);
  EXPECT_EQ(image.ImageDesc.Top, 0);
  p.width = image.ImageDesc.Width;
  p.height = image.ImageDesc.Height;
  if (gif->SColorMap != nullptr) {
    p.colours = gif->SColorMap->ColorCount;
    for (int i = 0; i < p.colours; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      if (c.Red > 63 || c.Green > 63 || c.Blue > 63) p.six_bit = false;
    }
  }
  const auto at = [&](int x, int y) { return image.RasterBits[y * p.width + x]; };
  if (p.width > 50 && p.height > 100) p.text_colour = at(50, 100);
  // Top and bottom rows, then left and right columns. Corners go in twice, which does no harm
  // where the test asks whether a colour occurs at all.
  for (int x = 0; x < p.width; ++x) p.border.insert(p.border.end(), {at(x, 0), at(x, p.height - 1)});
  for (int y = 0; y < p.height; ++y) p.border.insert(p.border.end(), {at(0, y), at(p.width - 1, y)});
  // The pixels and the colour map belong to gif, so everything needed from them must be copied out
  // before this.
  DGifCloseFile(gif, &error);
  return p;
}

TEST_F(DemoShow, PicturesAreGif87aForTheShow) {
  int full = 0, smaller = 0, sixteen = 0, six_bit = 0, eight_bit = 0, high_text = 0, low_text = 0;
  for (const auto& item : fs::directory_iterator(demo_folder)) {
    if (item.path().extension() != ".GIF") continue;
    const DemoPicture p = look_at(item.path());
    full += p.width == 640 && p.height == 480 && p.colours == 256;
    smaller += p.width < 640 && p.height < 480;
    sixteen += p.colours == 16;
    six_bit += p.six_bit;
    eight_bit += !p.six_bit;
    // Splits the pictures by whether the pixel at (50, 100) has an index above 15. The -1 of a
    // small picture falls in neither group.
    high_text += p.text_colour > 15;
    low_text += p.text_colour >= 0 && p.text_colour <= 15;
  }
  EXPECT_GE(full, 6);
  EXPECT_GE(smaller, 1);
  EXPECT_GE(sixteen, 1);
  EXPECT_GE(six_bit, 1);
  EXPECT_GT(eight_bit, six_bit);
  EXPECT_GE(high_text, 1);
  EXPECT_GE(low_text, 1);
}

TEST_F(DemoShow, TitlePictureLeavesRoomForTheTitleScreen) {
  const DemoPicture p = look_at(demo_folder / "PLAY.IMG");
  // Drawn at (10, 10): texts start at x 200, the fill at (250, 50).
  EXPECT_LE(10 + p.width, 200);
  // Together with the line above this allows at most 190 by 159 pixels.
  EXPECT_LT(10 + p.height, 170);
  // The edge must hold colour 0 and some other colour as well.
  EXPECT_NE(std::count(p.border.begin(), p.border.end(), 0), 0);
  EXPECT_NE(std::count_if(p.border.begin(), p.border.end(), [](int c) { return c != 0; }), 0);
}

// Every line must end in CR LF. A last piece without it fails the test and is left out of the
// result.
std::vector<std::string> lines_of(const fs::path& file) {
  const std::string text = testing_support::read_file(file);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << file << " has a line without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The two list rules as the show applies them to a line.
std::string song_base(const std::string& line) {
  // Takes what stands before the first CMF, up to the first blank: "ODE      CMF" gives "ODE". A
  // line with no CMF, or with it at the very start, gives no name.
  const std::size_t p = line.find("CMF");
  if (p == std::string::npos || p == 0) return "";
  const std::string head = line.substr(0, p);
  return head.substr(0, head.find(' '));
}

std::string picture_name(const std::string& line) {
  // Works on exactly 80 columns, cut or filled with blanks. Both searches start at the second
  // column, so a GIF in the first doesn't count: "SKY      GIF" gives "SKY.GIF".
  std::string padded = line.substr(0, 80);
  padded.resize(80, ' ');
  if (padded.find("GIF", 1) == std::string::npos) return "";
  const std::size_t blank = padded.find(' ', 1);
  if (blank == std::string::npos) return "";
  return padded.substr(0, blank) + ".GIF";
}

TEST_F(DemoShow, ListsNameEveryFileAndNothingElse) {
  std::set<std::string> songs, pictures;
  for (const std::string& line : lines_of(demo_folder / "DIR.TXT"))
    if (const std::string base = song_base(line); !base.empty()) songs.insert(base + ".CMF");
  for (const std::string& line : lines_of(demo_folder / "GIF.TXT"))
    if (const std::string name = picture_name(line); !name.empty()) pictures.insert(name);
  std::set<std::string> song_files, picture_files;
  for (const auto& item : fs::directory_iterator(demo_folder)) {
    const std::string name = item.path().filename().string();
    if (item.path().extension() == ".CMF") song_files.insert(name);
    if (item.path().extension() == ".GIF") picture_files.insert(name);
  }
  // Equality of the sets works both ways: a listed name without a file fails, and so does a file
  // that isn't listed.
  EXPECT_EQ(songs, song_files);
  EXPECT_EQ(pictures, picture_files);
  EXPECT_TRUE(fs::exists(demo_folder / "PLAY.IMG"));
}

}  // namespace
