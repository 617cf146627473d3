// Hard inputs, end to end: the binary runs headless over a small show folder
// with one fault built into it, bounded by --until and by a wall-clock kill.
// For every fault the show either goes on (exit 0, the good song after the
// faulty one still announced and played) or ends with the message its code
// gives; it never crashes and never hangs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "format/cmf/cmf_writer.h"
#include "format/gif87a/gif87a.h"
#include "support/fixture_instrument.h"
#include "support/listing_line.h"
#include "support/temp_folder.h"
#include "support/trace_reader.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing_support::events_of;
using testing_support::TempFolder;
using testing_support::TraceEvent;
using namespace std::string_literals;

// --- the pieces of a show ------------------------------------------------

gif87a::Picture small_picture(int w = 16, int h = 12) {
  gif87a::Picture p;
  p.width = w;
  p.height = h;
  p.colour_bits = 2;
  p.palette = {0, 0, 0, 200, 40, 40, 40, 200, 40, 240, 240, 240};
  for (int i = 0; i < w * h; ++i) p.pixels.push_back(static_cast<std::uint8_t>(i % 4));
  return p;
}

Bytes picture_bytes(const gif87a::Picture& p = small_picture()) { return gif87a::encode(p); }

// Offsets inside a GIF87a file with a global colour map and no extension.
constexpr std::size_t kScreenDescriptorEnd = 13;
std::size_t image_descriptor_at(const gif87a::Picture& p) { return kScreenDescriptorEnd + (3u << p.colour_bits); }

void put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// A song of a quarter of a second.
cmf::Song short_song() {
  cmf::Song s;
  s.ticks_per_second = 96;
  s.instruments = {testing_support::fixture_instrument()};
  cmf::MusicBuilder m;
  m.program(0, 0, 0).note_on(0, 0, 69, 100).note_off(24, 0, 69).end(0);
  s.music = m.bytes();
  return s;
}

Bytes song_bytes(const cmf::Song& s = short_song()) { return cmf::encode(s); }

// The header fields the show reads, at their offsets.
constexpr std::size_t kVersionAt = 4, kInstrumentsAt = 6, kMusicAt = 8, kTicksAt = 12, kTitleAt = 14, kComposerAt = 16,
                      kCountAt = 36;

// A listing line of the list file, with its line end.
std::string listing(const std::string& base, const std::string& ext) {
  return testing_support::listing_line(base, ext) + "\r\n";
}

// A minimal good show: the title picture, one listed picture, a faulty
// song line BAD and a good song GOOD after it. A case changes what it needs.
struct Show {
  TempFolder folder;
  std::string gif_txt = listing("PIC", "GIF");
  std::string dir_txt = listing("BAD", "CMF") + listing("GOOD", "CMF");
  bool lists_written = false;  // a case wrote its own list files

  Show() {
    folder.write("PLAY.IMG", picture_bytes());
    folder.write("PIC.GIF", picture_bytes());
    folder.write("GOOD.CMF", song_bytes());
  }
  void write_lists() const {
    if (lists_written) return;
    if (!fs::exists(folder.path() / "GIF.TXT")) folder.write("GIF.TXT", gif_txt);
    if (!fs::exists(folder.path() / "DIR.TXT")) folder.write("DIR.TXT", dir_txt);
  }
};

// --- running it ------------------------------------------------------------

struct Outcome {
  int status = -1;  // -1: killed or crashed
  std::string out;
  std::vector<TraceEvent> trace;
  double wall_seconds = 0;

  std::vector<std::string> texts(const std::string& ev, const std::string& field) const {
    std::vector<std::string> t;
    for (const auto& e : events_of(trace, ev)) t.push_back(e[field]);
    return t;
  }
  bool spoke(const std::string& text) const {
    for (const auto& s : texts("speak", "text")) {
      if (s == text) return true;
    }
    return false;
  }
  bool printed(const std::string& text) const {
    for (const auto& s : texts("print", "text")) {
      if (s == text) return true;
    }
    return false;
  }
  int songs_played() const {
    int n = 0;
    for (const auto& f : texts("fm", "fn")) n += f == "6" ? 1 : 0;
    return n;
  }
  bool cannot_display() const {
    for (const auto& t : texts("draw_text", "text")) {
      if (t.starts_with("I CAN'T DISPLAY ")) return true;
    }
    return false;
  }
  // What the show printed and spoke, for a failure's message.
  std::string summary() const {
    std::string text;
    for (const auto& e : trace) {
      if (e.ev == "print" || e.ev == "speak") text += e.ev + ": " + e["text"] + "\n";
    }
    return text;
  }
  std::string exit_reason() const {
    const auto exits = events_of(trace, "exit");
    return exits.empty() ? "" : exits.back()["reason"];
  }
};

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The binary, headless, leaving the title screen at once; killed if it is
// still there after a minute of wall time.
Outcome run_show(const Show& show, double until = 60) {
  show.write_lists();
  TempFolder scratch;
  const auto trace = scratch.path() / "trace.jsonl";
  const auto out = scratch.path() / "out.txt";
  const std::string cmd = "timeout -s KILL 60 " + quoted(TAMBRIX_BINARY) + " --headless --keys 0:space --until " +
                          std::to_string(until) + " --trace " + quoted(trace.string()) + " " +
                          quoted(show.folder.path().string()) + " </dev/null >" + quoted(out.string()) + " 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int raw = std::system(cmd.c_str());
  Outcome o;
  o.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  o.status = WIFEXITED(raw) && WEXITSTATUS(raw) != 137 ? WEXITSTATUS(raw) : -1;
  o.out = testing_support::read_file(out);
  o.trace = testing_support::read_trace_file(trace.string());
  return o;
}

// --- the table ---------------------------------------------------------------

// What a row expects.
enum class Expect {
  goes_on,          // exit 0, normal end, the good song announced and played
  goes_on_no_line,  // the same, and no failure line over the picture
  goes_on_line,     // the same, and the picture's failure line drawn
  quiet_end,        // exit 0, normal end, no song played
  ends,             // exit 1 with `message` printed
};

struct Row {
  std::string name;
  std::function<void(Show&)> fault;
  Expect expect;
  std::string message = {};  // printed, for `ends`; for the others, also printed when not empty
  std::string spoken = {};   // spoken as well, when not empty
  int played = 2;            // songs started (the faulty one and GOOD, or GOOD alone)
  std::string announced = "Keh-torra ha Pex-oh-mea,,,, good";  // the good song's announcement
};

void check(const Row& row, const Outcome& o) {
  SCOPED_TRACE(row.name);
  ASSERT_NE(o.status, -1) << "killed or crashed; output:\n" << o.out;
  EXPECT_NE(o.exit_reason(), "time limit") << "the show did not end by itself";
  if (!row.message.empty()) {
    EXPECT_TRUE(o.printed(row.message)) << "printed:\n" << o.out;
  }
  if (!row.spoken.empty()) {
    EXPECT_TRUE(o.spoke(row.spoken));
  }
  if (row.expect == Expect::ends) {
    EXPECT_EQ(o.status, 1);
    return;
  }
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(o.exit_reason(), "normal end");
  if (row.expect == Expect::quiet_end) {
    EXPECT_EQ(o.songs_played(), 0);
    return;
  }
  EXPECT_TRUE(o.spoke(row.announced)) << "the song after the fault was not announced\n" << o.summary();
  EXPECT_EQ(o.songs_played(), row.played) << o.summary();
  if (row.expect == Expect::goes_on_line) {
    EXPECT_TRUE(o.cannot_display());
  }
  if (row.expect == Expect::goes_on_no_line) {
    EXPECT_FALSE(o.cannot_display());
  }
}

// The good song stands in for BAD too, so that both lines play.
void bad_is_good(Show& s) { s.folder.write("BAD.CMF", song_bytes()); }

Bytes cut(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

std::vector<Row> picture_rows() {
  const gif87a::Picture p = small_picture();
  const Bytes good = picture_bytes(p);
  const std::size_t descriptor = image_descriptor_at(p);
  std::vector<Row> rows;
  // Cut off at several points of its length: in the signature, the screen
  // descriptor, the colour map, the image descriptor and the image data.
  for (std::size_t n :
       {std::size_t{0}, std::size_t{3}, std::size_t{6}, std::size_t{11}, std::size_t{13}, std::size_t{20}, descriptor,
        descriptor + 5, descriptor + 12, good.size() - 6, good.size() - 1}) {
    rows.push_back({"picture cut off after " + std::to_string(n) + " of " + std::to_string(good.size()) + " bytes",
                    [=](Show& s) {
                      bad_is_good(s);
                      s.folder.write("PIC.GIF", cut(good, n));
                    },
                    n == good.size() - 1 ? Expect::goes_on_no_line : Expect::goes_on_line});
  }
  rows.push_back({"GIF89a picture",
                  [=](Show& s) {
                    bad_is_good(s);
                    s.folder.write("PIC.GIF", gif87a::with_version(good, "GIF89a"));
                  },
                  Expect::goes_on_line});
  rows.push_back({"interlaced picture",
                  [=](Show& s) {
                    bad_is_good(s);
                    auto q = p;
                    q.interlaced = true;
                    s.folder.write("PIC.GIF", picture_bytes(q));
                  },
                  Expect::goes_on_line});
  rows.push_back({"picture with a local colour map",
                  [=](Show& s) {
                    bad_is_good(s);
                    auto q = p;
                    q.local_map = true;
                    s.folder.write("PIC.GIF", picture_bytes(q));
                  },
                  Expect::goes_on_line});
  rows.push_back({"picture declaring 65535 x 65535",
                  [=](Show& s) {
                    bad_is_good(s);
                    Bytes b = good;
                    put16(b, 6, 0xFFFF);
                    put16(b, 8, 0xFFFF);
                    put16(b, descriptor + 5, 0xFFFF);
                    put16(b, descriptor + 7, 0xFFFF);
                    s.folder.write("PIC.GIF", b);
                  },
                  Expect::goes_on_line});
  rows.push_back({"picture of zero width",
                  [=](Show& s) {
                    bad_is_good(s);
                    Bytes b = good;
                    put16(b, 6, 0);
                    put16(b, descriptor + 5, 0);
                    s.folder.write("PIC.GIF", b);
                  },
                  Expect::goes_on_line});
  rows.push_back({"picture whose colour map is cut short",
                  [=](Show& s) {
                    bad_is_good(s);
                    s.folder.write("PIC.GIF", cut(good, kScreenDescriptorEnd + 5));
                  },
                  Expect::goes_on_line});
  rows.push_back({"picture with bytes after its end",
                  [=](Show& s) {
                    bad_is_good(s);
                    Bytes b = good;
                    for (int i = 0; i < 3000; ++i) b.push_back(static_cast<std::uint8_t>(i * 7));
                    s.folder.write("PIC.GIF", b);
                  },
                  Expect::goes_on_no_line});
  rows.push_back({"title picture missing and listed picture missing",
                  [](Show& s) {
                    bad_is_good(s);
                    fs::remove(s.folder.path() / "PLAY.IMG");
                    fs::remove(s.folder.path() / "PIC.GIF");
                  },
                  Expect::goes_on_line});
  return rows;
}

std::vector<Row> song_rows() {
  const Bytes good = song_bytes();
  auto with = [good](std::function<void(Bytes&)> change) {
    return [good, change](Show& s) {
      Bytes b = good;
      change(b);
      s.folder.write("BAD.CMF", b);
    };
  };
  const std::string not_cmf = "bad can not be played because it is not a CMF music file";
  const std::string old_format = "bad can not be played, it's the old format CMF file";
  std::vector<Row> rows;
  rows.push_back({"empty song", with([](Bytes& b) { b.clear(); }), Expect::goes_on, "", not_cmf, 1});
  rows.push_back({"song of 4 bytes", with([](Bytes& b) { b.resize(4); }), Expect::goes_on, "", old_format, 1});
  rows.push_back({"song that is a header alone", with([](Bytes& b) { b.resize(cmf::header_size); }), Expect::goes_on});
  rows.push_back({"song with every offset past its end", with([](Bytes& b) {
                    for (std::size_t at : {kInstrumentsAt, kMusicAt, kTitleAt, kComposerAt}) put16(b, at, 0xFFF0);
                  }),
                  Expect::goes_on});
  rows.push_back({"song with offsets just past its end", with([](Bytes& b) {
                    const auto end = static_cast<std::uint16_t>(b.size());
                    for (std::size_t at : {kInstrumentsAt, kMusicAt, kTitleAt, kComposerAt}) put16(b, at, end);
                  }),
                  Expect::goes_on});
  rows.push_back(
      {"song with instrument_count 65535", with([](Bytes& b) { put16(b, kCountAt, 0xFFFF); }), Expect::goes_on});
  rows.push_back({"song with ticks_per_second 0", with([](Bytes& b) { put16(b, kTicksAt, 0); }), Expect::goes_on});
  for (const std::uint16_t odd : {std::uint16_t{1}, std::uint16_t{3}}) {
    rows.push_back({"song with instrument and music offsets " + std::to_string(odd), with([odd](Bytes& b) {
                      put16(b, kInstrumentsAt, odd);
                      put16(b, kMusicAt, odd);
                    }),
                    Expect::goes_on, "", "One moment"});
  }
  rows.push_back({"song whose music has no end event",
                  [](Show& s) {
                    auto song = short_song();
                    cmf::MusicBuilder m;
                    m.program(0, 0, 0).note_on(0, 0, 60, 100).note_off(12, 0, 60);
                    song.music = m.bytes();
                    s.folder.write("BAD.CMF", song_bytes(song));
                  },
                  Expect::goes_on});
  rows.push_back({"song whose music is nothing but running-status data",
                  [](Show& s) {
                    auto song = short_song();
                    song.music.clear();
                    for (int i = 0; i < 600; ++i)
                      song.music.push_back(static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 0x40));
                    s.folder.write("BAD.CMF", song_bytes(song));
                  },
                  Expect::goes_on});
  rows.push_back({"song whose music is nothing but status bytes",
                  [](Show& s) {
                    auto song = short_song();
                    song.music.assign(600, 0x90);
                    s.folder.write("BAD.CMF", song_bytes(song));
                  },
                  Expect::goes_on});
  rows.push_back({"song of 65,532 bytes", with([](Bytes& b) { b.resize(65'532, 0); }), Expect::goes_on});
  rows.push_back(
      {"song of 65,533 bytes", with([](Bytes& b) { b.resize(65'533, 0); }), Expect::goes_on, "File too long.", "", 1});
  rows.push_back({"song with version 0100h", with([](Bytes& b) { put16(b, kVersionAt, 0x0100); }), Expect::goes_on, "",
                  old_format, 1});
  return rows;
}

std::string garbage(std::size_t n, std::uint32_t seed) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1'103'515'245u + 12'345u;
    s.push_back(static_cast<char>(seed >> 24));
  }
  return s;
}

std::vector<Row> list_rows() {
  std::vector<Row> rows;
  rows.push_back({"song list of binary garbage before the good line",
                  [](Show& s) {
                    // Ctrl-Z would end the list where it stands (a row of its own).
                    std::string g = garbage(5000, 7);
                    std::erase(g, '\x1A');
                    s.dir_txt = g + "\r\n" + listing("GOOD", "CMF");
                  },
                  Expect::goes_on, "", "", 1});
  rows.push_back({"picture list of binary garbage",
                  [](Show& s) {
                    bad_is_good(s);
                    s.gif_txt = garbage(5000, 11);
                  },
                  Expect::goes_on});
  rows.push_back({"song list with a line of 10 MB",
                  [](Show& s) {
                    bad_is_good(s);
                    s.dir_txt = std::string(10'000'000, 'x') + "\r\n" + s.dir_txt;
                  },
                  Expect::goes_on});
  rows.push_back({"picture list with a line of 10 MB",
                  [](Show& s) {
                    bad_is_good(s);
                    s.gif_txt = std::string(10'000'000, 'G') + "\r\n" + s.gif_txt;
                  },
                  Expect::goes_on_no_line});
  // A line keeps its first 32,767 characters: the rules read only its start.
  rows.push_back({"song list line of 100,000 characters after its name",
                  [](Show& s) {
                    bad_is_good(s);
                    s.dir_txt = "BAD      CMF" + std::string(100'000, ' ') + "x\r\n" + listing("GOOD", "CMF");
                  },
                  Expect::goes_on});
  rows.push_back({"song list line whose first word runs past 32,767 characters",
                  [](Show& s) { s.dir_txt = std::string(40'000, 'A') + " CMF\r\n" + listing("GOOD", "CMF"); },
                  Expect::goes_on, "", "", 1});
  rows.push_back({"lists without any line end",
                  [](Show& s) {
                    s.gif_txt = "PIC      GIF";
                    s.dir_txt = "GOOD     CMF";
                  },
                  Expect::goes_on_no_line, "", "", 1});
  rows.push_back({"lists with CR alone between lines",
                  [](Show& s) {
                    bad_is_good(s);
                    s.gif_txt = "\rPIC      GIF\r";
                    s.dir_txt = "BAD      CMF\rGOOD     CMF\r";
                  },
                  Expect::goes_on_no_line});
  rows.push_back({"lists with NUL bytes",
                  [](Show& s) {
                    bad_is_good(s);
                    s.gif_txt = "\0\0PIC\0  GIF\r\n"s + s.gif_txt;
                    s.dir_txt = "B\0D      CMF\r\n\0\0\0\r\n"s + s.dir_txt;
                  },
                  Expect::goes_on, "", "", 2});
  rows.push_back({"lists of 10,000 lines",
                  [](Show& s) {
                    bad_is_good(s);
                    std::string pictures, songs;
                    for (int i = 0; i < 10'000; ++i) {
                      pictures += listing("PIC", "GIF");
                      songs += "        " + std::to_string(i) + " file(s)      2048 bytes\r\n";
                    }
                    s.gif_txt = pictures;
                    s.dir_txt = songs + s.dir_txt;
                  },
                  Expect::goes_on_no_line});
  rows.push_back({"empty lists",
                  [](Show& s) {
                    s.gif_txt.clear();
                    s.dir_txt.clear();
                  },
                  Expect::quiet_end});
  rows.push_back({"song list ended by Ctrl-Z before its last line",
                  [](Show& s) {
                    bad_is_good(s);
                    s.dir_txt = listing("BAD", "CMF") + "\x1A" + listing("GOOD", "CMF");
                  },
                  Expect::goes_on, "", "", 1, "Keh-torra ha Pex-oh-mea,,,, bad"});
  return rows;
}

std::vector<Row> folder_rows() {
  std::vector<Row> rows;
  rows.push_back({"picture list that is a folder", [](Show& s) { fs::create_directory(s.folder.path() / "GIF.TXT"); },
                  Expect::ends, "Path/File access error"});
  rows.push_back({"song list that is a folder", [](Show& s) { fs::create_directory(s.folder.path() / "DIR.TXT"); },
                  Expect::ends, "Path/File access error"});
  rows.push_back({"song that is a folder", [](Show& s) { fs::create_directory(s.folder.path() / "BAD.CMF"); },
                  Expect::goes_on, "Open BAD.CMF\0error."s, "", 1});
  rows.push_back({"listed picture that is a folder",
                  [](Show& s) {
                    bad_is_good(s);
                    fs::remove(s.folder.path() / "PIC.GIF");
                    fs::create_directory(s.folder.path() / "PIC.GIF");
                  },
                  Expect::goes_on_line});
  rows.push_back(
      {"song named with .. out of the folder",
       [](Show& s) { s.dir_txt = listing("..\\GOOD", "CMF") + listing("../GOOD", "CMF") + listing("GOOD", "CMF"); },
       Expect::goes_on, "Open ..\\GOOD.CMF\0error."s, "", 1});
  rows.push_back(
      {"song named with / and \\ from the root",
       [](Show& s) { s.dir_txt = listing("/GOOD", "CMF") + listing("\\GOOD", "CMF") + listing("GOOD", "CMF"); },
       Expect::goes_on, "Open /GOOD.CMF\0error."s, "", 1});
  rows.push_back({"song named through a folder of the show and back with ..",
                  [](Show& s) {
                    fs::create_directory(s.folder.path() / "SUB");
                    s.dir_txt = listing("SUB\\..\\GOOD", "CMF");
                  },
                  Expect::goes_on, "", "", 1, "Keh-torra ha Pex-oh-mea,,,, sub\\..\\good"});
  rows.push_back({"picture named out of the folder",
                  [](Show& s) {
                    bad_is_good(s);
                    s.gif_txt = "../PIC   GIF\r\n";
                  },
                  Expect::goes_on_line});
  rows.push_back({"names in another case than the files'",
                  [](Show& s) {
                    fs::rename(s.folder.path() / "GOOD.CMF", s.folder.path() / "good.cmf");
                    fs::rename(s.folder.path() / "PIC.GIF", s.folder.path() / "Pic.Gif");
                    fs::rename(s.folder.path() / "PLAY.IMG", s.folder.path() / "play.img");
                    s.folder.write("gif.txt", s.gif_txt);
                    s.folder.write("Dir.Txt", listing("GOOD", "CMF"));
                    s.lists_written = true;
                  },
                  Expect::goes_on_no_line, "", "", 1});
  return rows;
}

// What is no regular file is a missing file to DOS, and the show goes on (or
// ends) as it does for a missing one: a FIFO used to hang the open for ever,
// a device as a list to be read without end.
std::vector<Row> special_file_rows() {
  auto fifo = [](const std::string& name) {
    return [name](Show& s) {
      bad_is_good(s);
      fs::remove(s.folder.path() / name);
      ASSERT_EQ(mkfifo((s.folder.path() / name).c_str(), 0644), 0);
    };
  };
  std::vector<Row> rows;
  rows.push_back({"song that is a FIFO", fifo("BAD.CMF"), Expect::goes_on, "Open BAD.CMF\0error."s, "", 1});
  rows.push_back({"listed picture that is a FIFO", fifo("PIC.GIF"), Expect::goes_on_line});
  rows.push_back({"title picture that is a FIFO", fifo("PLAY.IMG"), Expect::goes_on_no_line});
  rows.push_back({"song list that is a FIFO", fifo("DIR.TXT"), Expect::ends, "File not found"});
  rows.push_back({"picture list that is a FIFO", fifo("GIF.TXT"), Expect::ends, "File not found"});
  // A device node (here the one /dev/zero is) needs the right to make one.
  TempFolder probe;
  if (mknod((probe.path() / "ZERO").c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0) {
    rows.push_back(
        {"song list that is a character device like /dev/zero",
         [](Show& s) { ASSERT_EQ(mknod((s.folder.path() / "DIR.TXT").c_str(), S_IFCHR | 0644, makedev(1, 5)), 0); },
         Expect::ends, "File not found"});
  }
  return rows;
}

void run_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    Show show;
    row.fault(show);
    const Outcome o = run_show(show);
    check(row, o);
    ::testing::Test::RecordProperty(row.name, std::to_string(o.wall_seconds));
  }
}

TEST(FaultTable, Pictures) { run_rows(picture_rows()); }
TEST(FaultTable, Songs) { run_rows(song_rows()); }
TEST(FaultTable, Lists) { run_rows(list_rows()); }
TEST(FaultTable, Folder) { run_rows(folder_rows()); }
TEST(FaultTable, SpecialFiles) { run_rows(special_file_rows()); }

}  // namespace
