// Writes the seed corpora of the fuzz targets, made with our own fixture
// writers: fuzz_seeds DIR writes DIR/gif/, DIR/fm_sequencer/, DIR/song_line/,
// DIR/cmf_info/, DIR/midi2cmf/, DIR/list_lines/.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "format/cmf/cmf_writer.h"
#include "format/gif87a/gif87a.h"
#include "support/fixture_instrument.h"
#include "support/midi_file_builder.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

void write(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

gif87a::Picture picture(int w, int h, int bits) {
  gif87a::Picture p;
  p.width = w;
  p.height = h;
  p.colour_bits = bits;
  for (int i = 0; i < (1 << bits); ++i) {
    p.palette.push_back(static_cast<std::uint8_t>(i * 37));
    p.palette.push_back(static_cast<std::uint8_t>(255 - i * 11));
    p.palette.push_back(static_cast<std::uint8_t>(i * 5));
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p.pixels.push_back(static_cast<std::uint8_t>((x + 3 * y) % (1 << bits)));
  }
  return p;
}

Bytes with_origin(std::uint8_t origin, const Bytes& gif) {
  Bytes out{origin};
  out.insert(out.end(), gif.begin(), gif.end());
  return out;
}

void gif_seeds(const fs::path& dir) {
  const Bytes small = gif87a::encode(picture(8, 8, 2));
  write(dir, "small", with_origin(0, small));
  write(dir, "six_colour_bits", with_origin(1, gif87a::encode(picture(33, 7, 6))));
  write(dir, "wide_off_screen", with_origin(3, gif87a::encode(picture(40, 3, 8))));
  auto interlaced = picture(4, 9, 1);
  interlaced.interlaced = true;
  write(dir, "interlaced", with_origin(0, gif87a::encode(interlaced)));
  auto local = picture(5, 5, 3);
  local.local_map = true;
  write(dir, "local_map", with_origin(0, gif87a::encode(local)));
  write(dir, "gif89a", with_origin(0, gif87a::with_version(small, "GIF89a")));
  write(dir, "cut_short", with_origin(2, Bytes(small.begin(), small.begin() + static_cast<long>(small.size() / 2))));
  write(dir, "full_screen", with_origin(0, gif87a::encode(picture(640, 480, 8))));
}

// The fm_sequencer input: flags, divisor, instrument count, records, music.
Bytes driver_input(std::uint8_t flags, std::uint16_t divisor, const std::vector<cmf::Instrument>& instruments,
                   const Bytes& music) {
  const auto count = static_cast<std::uint16_t>(instruments.size());
  Bytes out{flags,
            static_cast<std::uint8_t>(divisor & 0xFF),
            static_cast<std::uint8_t>(divisor >> 8),
            static_cast<std::uint8_t>(count & 0xFF),
            static_cast<std::uint8_t>(count >> 8),
            static_cast<std::uint8_t>(instruments.size())};
  for (const auto& i : instruments) out.insert(out.end(), i.bytes.begin(), i.bytes.end());
  out.insert(out.end(), music.begin(), music.end());
  return out;
}

Bytes tune() {
  cmf::MusicBuilder m;
  m.program(0, 0, 0).note_on(0, 0, 60, 100).note_on(0, 1, 64, 90).note_off(24, 0, 60).note_on(0, 0, 67, 100);
  m.pitch_bend(6, 0, 0x2400).note_off(18, 0, 67).note_off(0, 1, 64).end(4);
  return m.bytes();
}

Bytes drums() {
  cmf::MusicBuilder m;
  m.rhythm(0, true).note_on(0, 11, 36, 120).note_on(0, 12, 38, 100).note_on(6, 15, 42, 90);
  m.note_off(6, 11, 36).note_off(0, 12, 38).note_off(0, 15, 42).rhythm(0, false).end(0);
  return m.bytes();
}

Bytes controls() {
  cmf::MusicBuilder m;
  m.marker(0, 7).controller(0, 2, 0x68, 64).note_on(1, 2, 50, 80).controller(2, 2, 0x69, 32);
  m.raw({0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7});  // a system-exclusive message
  m.raw({0x00, 0xFF, 0x01, 0x02, 'h', 'i'});    // a text meta event
  m.raw({0x05, 0x30, 0x00});                    // running status
  m.marker(0, 0).end(3);
  return m.bytes();
}

// Music of about `bytes` bytes, as a real song's: notes on all channels,
// chords, bends, program changes and running status, a marker now and then.
Bytes long_music(std::size_t bytes) {
  cmf::MusicBuilder m;
  m.program(0, 0, 0);
  for (int i = 0; m.bytes().size() + 16 < bytes; ++i) {
    const int channel = i % 9;
    const int key = 36 + (i * 7) % 48;
    m.note_on(i % 3 == 0 ? 12 : 0, channel, key, 40 + (i * 13) % 80);
    if (i % 17 == 0) m.pitch_bend(2, channel, 0x2000 + (i % 5) * 0x200);
    if (i % 29 == 0) m.program(0, channel, i % 16);
    if (i % 101 == 0) m.marker(0, static_cast<std::uint8_t>(i % 100));
    m.note_off(6, channel, key);
  }
  m.end(0);
  return m.bytes();
}

void driver_seeds(const fs::path& dir) {
  const cmf::Instrument organ = testing_support::fixture_instrument();
  write(dir, "tune", driver_input(0, 12429, {organ}, tune()));
  write(dir, "tune_heard", driver_input(4 | 8 | 16 | 32 | 64, 1200, {organ}, tune()));
  write(dir, "drums_heard", driver_input(4 | 8 | 16 | 32 | 64 | 2, 1000, {organ, organ}, drums()));
  // Of a real song's size: 16 instruments and a music block that fills the
  // rest of the driver's 64 KiB.
  const std::vector<cmf::Instrument> sixteen(16, organ);
  write(dir, "long_song", driver_input(0, 2486, sixteen, long_music(65'536 - 16 * 16 - 64)));
  write(dir, "long_song_heard", driver_input(4 | 8 | 16 | 32 | 64, 2486, sixteen, long_music(30'000)));
  write(dir, "tune_paused", driver_input(1, 12429, {organ, organ}, tune()));
  write(dir, "drums_at_segment_end", driver_input(2, 2000, {organ}, drums()));
  write(dir, "controls", driver_input(0, 600, {}, controls()));
  write(dir, "no_end_event", driver_input(0, 1, {organ}, {0x00, 0xC0, 0x00, 0x00, 0x90, 0x40, 0x40, 0x10}));
}

cmf::Song song(const Bytes& music) {
  cmf::Song s;
  s.instruments = {testing_support::fixture_instrument()};
  s.music = music;
  s.ticks_per_second = 240;
  return s;
}

void song_seeds(const fs::path& dir) {
  auto plain = song(tune());
  write(dir, "plain", cmf::encode(plain));
  auto titled = song(tune());
  titled.title = "A_Song";
  titled.composer = "Somebody";
  titled.odd_instrument_offset = true;
  write(dir, "titled_odd", cmf::encode(titled));
  auto old = song(drums());
  old.version = 0x0100;
  write(dir, "old_version", cmf::encode(old));
  auto slow = song(controls());
  slow.ticks_per_second = 0;
  write(dir, "clock_zero", cmf::encode(slow));
  const Bytes head = cmf::encode(plain);
  write(dir, "header_alone", Bytes(head.begin(), head.begin() + static_cast<long>(cmf::header_size)));
  // Real sizes: a long song, one of exactly the most the show takes, and
  // one byte more.
  auto long_song = song(long_music(40'000));
  long_song.instruments.assign(16, testing_support::fixture_instrument());
  long_song.title = "Long";
  write(dir, "long", cmf::encode(long_song));
  Bytes largest = cmf::encode(song(long_music(65'532 - 200)));
  largest.resize(65'532, 0);
  write(dir, "largest", largest);
  largest.push_back(0);
  write(dir, "one_byte_too_long", largest);
}

// Whole songs for the song report: the show's songs, and one of every kind
// of event.
void report_seeds(const fs::path& dir) {
  song_seeds(dir);
  auto busy = song(drums());
  busy.title = "Drums";
  write(dir, "drums", cmf::encode(busy));
  auto controlled = song(controls());
  const cmf::Instrument organ = testing_support::fixture_instrument();
  controlled.instruments = {organ, organ, organ};
  write(dir, "controls", cmf::encode(controlled));
}

// MIDI files after the byte of options the target reads first.
void midi_seeds(const fs::path& dir) {
  using testing_support::MidiTrack;
  auto with_options = [](std::uint8_t options, const Bytes& midi) {
    Bytes out{options};
    out.insert(out.end(), midi.begin(), midi.end());
    return out;
  };
  MidiTrack meta, tune, drums;
  meta.meta(0, 0x03, "Seed").meta(0, 0x02, "Us").tempo(0, 400'000).time_signature(0, 3, 2).end();
  tune.running_status().program(0, 0, 5).controller(0, 0, 7, 100).bend_range(0, 0, 12);
  for (int i = 0; i < 24; ++i) {
    tune.note_on(12, 0, 48 + i % 19, 30 + i * 4).bend(6, 0, 8192 + (i % 5) * 900).note_on(12, 0, 48 + i % 19, 0);
  }
  tune.controller(0, 0, 64, 127).note_on(0, 0, 60).note_off(10, 0, 60).controller(40, 0, 64, 0).end();
  for (int i = 0; i < 16; ++i) drums.note_on(24, 9, 35 + i * 3 % 47).note_off(12, 9, 35 + i * 3 % 47);
  drums.sysex(0, {0x7E, 0x7F, 9, 1, 0xF7}).end();
  const Bytes song = testing_support::midi_file({meta, tune, drums});
  write(dir, "melodic", with_options(0, song));
  write(dir, "rhythm_fit", with_options(3, song));
  write(dir, "max_seconds", with_options(4 | (2 << 3), song));
  write(dir, "format_0", with_options(0, testing_support::midi_file({tune})));
  write(dir, "cut_short", with_options(0, Bytes(song.begin(), song.begin() + static_cast<long>(song.size() / 2))));
  // A song of real size: some 6,000 notes on eight channels.
  MidiTrack many;
  many.tempo(0, 500'000);
  for (int i = 0; i < 6000; ++i) {
    const int channel = i % 8;
    many.note_on(i % 4 == 0 ? 60 : 0, channel, 40 + (i * 5) % 50, 50 + i % 70).note_off(30, channel, 40 + (i * 5) % 50);
  }
  many.end();
  write(dir, "many_notes", with_options(0, testing_support::midi_file({many})));
}

// Whole lists: a picture list of 120 lines (the show keeps 99) and a song
// list of 2,000, in the saved DOS listing's shape.
void list_seeds(const fs::path& dir) {
  std::string pictures = " Volume in drive C is SHOW\r\n Directory of C:\\SHOW\r\n\r\n";
  for (int i = 0; i < 120; ++i)
    pictures += "PIC" + std::to_string(i) +
                std::string(i < 10    ? 5
                            : i < 100 ? 4
                                      : 3,
                            ' ') +
                " GIF     12345 01-02-93  10:20a\r\n";
  pictures += "      120 file(s)    1481400 bytes\r\n";
  write(dir, "long_picture_list", Bytes(pictures.begin(), pictures.end()));
  std::string songs;
  for (int i = 0; i < 2000; ++i) songs += "S" + std::to_string(i) + "       CMF      4567 01-02-93  10:20a\r\n";
  write(dir, "long_song_list", Bytes(songs.begin(), songs.end()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
    return 2;
  }
  const fs::path root = argv[1];
  gif_seeds(root / "gif");
  driver_seeds(root / "fm_sequencer");
  song_seeds(root / "song_line");
  report_seeds(root / "cmf_info");
  midi_seeds(root / "midi2cmf");
  list_seeds(root / "list_lines");
  return 0;
}
