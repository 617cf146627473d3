/*
 * Drives the recorder from three distances: by hand against a bare Vga, through a headless host
 * that runs a machine, and through the built binary. The names of the frames carry machine time,
 * so comparing the set of names checks both when a picture was written and that no other was.
 * Pictures and samples are then read back and held against screen_image() and a known sound. While
 * a recording runs, a change to the Vga is made under its mutex, and changed() is called after the
 * mutex is let go.
 */
#include "host/record/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "host/headless/headless_host.h"
#include "host/screen/screen_image.h"
#include "machine/machine.h"
#include "machine/pc/pc.h"
#include "support/little_endian.h"
#include "support/png_reader.h"
#include "support/run_binary.h"
#include "support/temp_folder.h"

namespace {

using machine::Ticks;
using testing_support::TempFolder;

// The times in the names are padded with zeros, so the set's alphabetical order is also time order
// and its last element is the newest frame. A folder that does not exist makes the iterator throw.
std::set<std::string> frames_in(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.starts_with("frame-")) names.insert(n);
  }
  return names;
}

using testing_support::le16;
using testing_support::le32;

// A sound whose every sample tells its own number, so that the file shows
// whether anything was lost or repeated.
class CountingSource : public machine::SoundSource {
 public:
  // Adds to the buffer instead of overwriting it, and works from the absolute sample number, so
  // the result is the same however the run is cut into blocks.
  void render(std::int64_t first, std::span<float> out, bool) override {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] += value_of(first + static_cast<std::int64_t>(i));
  }
  // Climbs from 0 to 0.999 and starts again after 1000 samples. Neighbours lie 0.001 apart, about
  // 33 steps of 16-bit sound, so a tolerance of one step still tells them apart.
  static float value_of(std::int64_t n) { return static_cast<float>(n % 1000) / 1000.0f; }
};

// The cell counts along the rows, 80 to a row, so 160 is the start of the third row. Only
// characters are written; the attributes keep their values.
void put_text(machine::Vga& v, int cell, const char* text) {
  {
    std::lock_guard lock(v.mutex);
    for (std::size_t i = 0; text[i] != 0; ++i)
      v.text_chars[static_cast<std::size_t>(cell) + i] = static_cast<std::uint8_t>(text[i]);
  }
  v.changed();
}

TEST(Recorder, FrameNamesCarryTheMachineTimeInSecondsAndMilliseconds) {
  struct Case {
    Ticks t;
    const char* name;
  };
  // The last case is one tick short of a second: the time is rounded to the nearest millisecond,
  // and the carry must reach the seconds.
  const Case cases[] = {{0, "frame-000000.000.png"},
                        {machine::seconds_to_ticks(1.5), "frame-000001.500.png"},
                        {machine::milliseconds(999), "frame-000000.999.png"},
                        {machine::seconds_to_ticks(754.25), "frame-000754.250.png"},
                        {machine::seconds_to_ticks(123456.007), "frame-123456.007.png"},
                        {machine::kTicksPerSecond - 1, "frame-000001.000.png"}};
  for (const Case& c : cases) EXPECT_EQ(host::Recorder::frame_name(c.t), c.name) << c.t;
}

TEST(Recorder, WritesAFrameOnlyWhenThePictureReallyChanges) {
  TempFolder tmp;
  const auto dir = tmp.path() / "made" / "by" / "recorder";  // missing folders are made
  machine::Vga v;
  v.reset_text_screen();
  v.set_default_dac();
  host::Recorder rec(dir);
  ASSERT_TRUE(rec.ok()) << rec.error();

  rec.check(v, 0);  // the first look always writes
  put_text(v, 0, "HELLO");
  rec.check(v, machine::milliseconds(100));
  v.changed();  // a bump without a visible change
  rec.check(v, machine::milliseconds(200));
  rec.check(v, machine::milliseconds(250));  // no bump at all
  {
    std::lock_guard lock(v.mutex);
    // Each colour has three bytes, so this is the red part of colour 7.
    v.dac[7 * 3] = 0;  // the text's colour
  }
  v.changed();
  rec.check(v, machine::milliseconds(300));
  {
    std::lock_guard lock(v.mutex);
    v.dac[200 * 3] = 63;  // a colour nothing on the screen uses
  }
  v.changed();
  rec.check(v, machine::milliseconds(400));
  {
    std::lock_guard lock(v.mutex);
    // Turning refresh off blackens the picture without touching text or colours, which counts as a
    // visible change.
    v.refresh_on = false;
  }
  v.changed();
  rec.check(v, machine::milliseconds(500));
  {
    std::lock_guard lock(v.mutex);
    v.refresh_on = true;
  }
  v.changed();
  // No check() follows the return of the picture, so the frame at 600 ms can come only from the
  // last look that finish() takes.
  rec.finish(v, machine::milliseconds(600));

  EXPECT_EQ(frames_in(dir),
            (std::set<std::string>{"frame-000000.000.png", "frame-000000.100.png", "frame-000000.300.png",
                                   "frame-000000.500.png", "frame-000000.600.png"}));
  // Eight looks give five frames: those at 200, 250 and 400 ms found the same picture as before.
  EXPECT_EQ(rec.frames_written(), 5);
  // Each file holds what the screen showed then.
  const auto hello = host_tests::read_rgb_png(dir / "frame-000000.100.png");
  ASSERT_TRUE(hello);
  // Puts the Vga back to what it showed at 100 ms. Colour 200 keeps its later value, which does no
  // harm because no cell uses it.
  v.dac[7 * 3] = 42;
  v.text_chars.fill(' ');
  put_text(v, 0, "HELLO");
  EXPECT_EQ(*hello, host::screen_image(v));
  const auto dark = host_tests::read_rgb_png(dir / "frame-000000.500.png");
  ASSERT_TRUE(dark);
  EXPECT_TRUE(std::all_of(dark->rgb.begin(), dark->rgb.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(Recorder, HeadlessRunRecordsFramesAtTheirMachineTimesAndTheWholeMix) {
  TempFolder tmp;
  machine::Settings settings;
  settings.folder = tmp.path();
  // With both drivers off, the recorded mix can be compared with the counting source alone.
  settings.fm_driver = settings.speech_driver = false;
  machine::Machine m(settings);
  machine::Pc& pc = m.pc();
  CountingSource source;
  pc.timeline().add_source(&source);
  host::HostOptions options;
  options.record_dir = tmp.path() / "rec";
  auto host = host::make_headless_host(options);
  // The waits add up to 1.5, 1.75, 2.0 and 3.25 s. At 1.75 s there is only a bump without a new
  // picture, so no frame carries that time.
  const auto status = host->run(m, [&] {
    pc.let_time_pass(machine::seconds_to_ticks(1.5));
    put_text(pc.vga(), 80, "one");
    pc.let_time_pass(machine::milliseconds(250));
    pc.vga().changed();
    pc.let_time_pass(machine::milliseconds(250));
    put_text(pc.vga(), 160, "two");
    pc.let_time_pass(machine::seconds_to_ticks(1.25));
    put_text(pc.vga(), 240, "three");  // seen only by the last look
    pc.end(machine::ExitStatus::normal, "done");
  });
  // The source was declared after the machine and is destroyed before it, so it has to leave the
  // timeline here.
  pc.timeline().remove_source(&source);
  EXPECT_EQ(status, machine::ExitStatus::normal);
  EXPECT_EQ(frames_in(*options.record_dir), (std::set<std::string>{"frame-000000.000.png", "frame-000001.500.png",
                                                                   "frame-000002.000.png", "frame-000003.250.png"}));

  const std::string wav = testing_support::read_file(*options.record_dir / "sound.wav");
  // At 49,716 samples a second, 3.25 s is about 161,577 samples of two bytes each, behind a header
  // of 44 bytes.
  const std::int64_t samples = machine::sample_at_tick(machine::seconds_to_ticks(3.25));
  ASSERT_EQ(wav.size(), 44u + static_cast<std::size_t>(samples) * 2);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(wav, 4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(wav, 16), 16u);
  EXPECT_EQ(le16(wav, 20), 1u);  // PCM
  EXPECT_EQ(le16(wav, 22), 1u);  // mono
  EXPECT_EQ(le32(wav, 24), 49'716u);
  EXPECT_EQ(le32(wav, 28), 49'716u * 2);
  EXPECT_EQ(le16(wav, 32), 2u);
  EXPECT_EQ(le16(wav, 34), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(le32(wav, 40), static_cast<std::uint32_t>(samples * 2));
  // Looks at both ends, at two neighbours around 512, and at the last sample before the first wait
  // ends (1.5 s is 74,574 samples). Sample 74,573 has the value 0.573, or about 18,775 in the
  // file.
  for (const std::int64_t n :
       {std::int64_t{0}, std::int64_t{1}, std::int64_t{511}, std::int64_t{512}, std::int64_t{74'573}, samples - 1}) {
    const auto pcm = static_cast<std::int16_t>(le16(wav, 44 + static_cast<std::size_t>(n) * 2));
    EXPECT_NEAR(pcm, CountingSource::value_of(n) * 32767.0f, 1.0) << "sample " << n;
  }
}

TEST(Recorder, AFolderThatCannotBeMadeIsReported) {
  TempFolder tmp;
  tmp.write("plain-file", std::string("x"));
  // The path leads through a plain file, so the folder cannot be created; the constructor has to
  // keep the failure for ok() and error().
  host::Recorder rec(tmp.path() / "plain-file" / "rec");
  EXPECT_FALSE(rec.ok());
  EXPECT_FALSE(rec.error().empty());
}

TEST(Recorder, TheBinaryRecordsTheFileNotFoundScreenOfAnEmptyFolder) {
  TempFolder show;
  TempFolder out;
  const auto dir = out.path() / "rec";
  const auto run = testing_support::run_tambrix(show.path(), {"--record", dir.string()});
  EXPECT_EQ(run.status, 1);
  const auto frames = frames_in(dir);
  // Taking the last element of an empty set would be undefined, so this has to stop the test.
  ASSERT_FALSE(frames.empty());
  const auto last = host_tests::read_rgb_png(dir / *frames.rbegin());
  ASSERT_TRUE(last);

  machine::Vga expected;
  expected.reset_text_screen();
  expected.set_default_dac();
  // Copies the 14 characters without the terminating zero, which would otherwise land in the next
  // cell.
  std::memcpy(expected.text_chars.data(), "File not found", 14);
  EXPECT_EQ(*last, host::screen_image(expected));
  const std::string wav = testing_support::read_file(dir / "sound.wav");
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(le32(wav, 40), wav.size() - 44);
}

}  // namespace
