// tambrix-midi2cmf-figures: converts each MIDI file, plays the song alone in
// the show headless (sound recorded, chip register log kept), renders the
// MIDI file with fluidsynth and a General MIDI sound font, and prints one
// table row a song: notes in the file against key-ons on the chip, the
// notes the report says it dropped, timing of the key-ons against the
// notes' MIDI times, the length, chroma similarity, the size.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "convert/bank/genmidi.h"
#include "convert/midi/midi_events.h"
#include "convert/midi/midi_to_cmf.h"
#include "song_measures.h"
#include "wav_chroma.h"

namespace fs = std::filesystem;

namespace {

constexpr double kChipRate = 49'716.0;

struct Setup {
  std::string tambrix;
  std::string soundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
  fs::path title_picture;
  fs::path work;
  convert::midi::DrumMode drums = convert::midi::DrumMode::melodic;
  bool chroma = true;
  unsigned jobs = 4;
  convert::bank::Bank bank;
};

struct Row {
  std::string name;
  std::string error;
  std::size_t midi_notes = 0, key_ons = 0, reported_dropped = 0, second_voices = 0;
  int at_once = 0, melodic_at_once = 0;
  figures::Timing timing;
  double midi_seconds = 0, song_seconds = 0, played_seconds = 0;
  double chroma = 0, chroma_unaligned = 0, chroma_centred = 0;
  std::size_t bytes = 0;
  std::string cut;
};

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

void write(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

Row measure(const Setup& s, const fs::path& midi_path) {
  Row row;
  row.name = midi_path.filename().string();
  std::ifstream in(midi_path, std::ios::binary);
  const std::vector<std::uint8_t> midi{std::istreambuf_iterator<char>(in), {}};
  const auto file = convert::midi::read_midi_file(midi);
  if (!file.file) {
    row.error = file.error;
    return row;
  }
  convert::midi::ConvertOptions options;
  options.fit = true;
  options.drums = s.drums;
  const auto result = convert::midi::convert_midi(midi, row.name, s.bank, options);
  if (!result.ok()) {
    row.error = result.error;
    return row;
  }
  const auto& r = result.song->report;
  row.bytes = r.bytes;
  row.song_seconds = r.seconds;
  row.midi_seconds = r.midi_seconds;
  row.second_voices = r.second_voices;
  row.reported_dropped = r.notes_dropped_for_voices + r.notes_silent + r.notes_unplayable + r.notes_after_cut;
  if (r.cut_seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "bar %u, %.1f s", *r.cut_bar, *r.cut_seconds);
    row.cut = text;
  }

  const figures::MidiNotes notes = figures::midi_notes(*file.file);
  row.midi_notes = notes.starts.size();
  row.at_once = notes.most_at_once;
  row.melodic_at_once = notes.most_melodic_at_once;
  std::vector<double> expected;
  for (double t : notes.starts)
    if (!r.cut_seconds || t < *r.cut_seconds) expected.push_back(t);

  const fs::path work = s.work / midi_path.stem();
  fs::remove_all(work);
  fs::create_directories(work / "show");
  const auto& cmf = result.song->cmf;
  write(work / "show" / "SONG.CMF", std::string(cmf.begin(), cmf.end()));
  write(work / "show" / "GIF.TXT", "");
  write(work / "show" / "DIR.TXT", "SONG     CMF     1 01-01-20  12:00a\r\n");
  fs::copy_file(s.title_picture, work / "show" / "PLAY.IMG");
  const std::string show = quoted(s.tambrix) + " --headless --keys 0:space --record " +
                           quoted((work / "rec").string()) + " --trace " + quoted((work / "trace").string()) +
                           " --opl-log " + quoted((work / "chip.log").string()) + " " +
                           quoted((work / "show").string());
  if (run(show) != 0) {
    row.error = "the show failed: " + show;
    return row;
  }
  const figures::PlayTimes times = figures::read_play_times(work / "trace");
  std::string error;
  const auto log = figures::read_chip_log(work / "chip.log", error);
  if (!log || times.play < 0 || times.fade < 0) {
    row.error = log ? "no play or fade in the trace" : error;
    return row;
  }
  const auto play = static_cast<std::int64_t>(std::llround(times.play * kChipRate));
  const auto fade = static_cast<std::int64_t>(std::llround(times.fade * kChipRate));
  std::vector<double> key_ons;
  for (const std::int64_t k : log->key_ons)
    if (k >= play && k < fade) key_ons.push_back(static_cast<double>(k - play) / kChipRate);
  // The second voices' key-ons are no notes of the file.
  row.key_ons = key_ons.size() - std::min(key_ons.size(), row.second_voices);
  row.timing = figures::match_key_ons(expected, key_ons);
  std::int64_t last = play;
  for (const std::int64_t w : log->writes)
    if (w < fade) last = std::max(last, w);
  row.played_seconds = static_cast<double>(last - play) / kChipRate;

  if (s.chroma) {
    const fs::path fluid = work / "fluid.wav";
    run("fluidsynth -ni -q -r 44100 -g 0.6 -F " + quoted(fluid.string()) + " " + quoted(s.soundfont) + " " +
        quoted(midi_path.string()));
    const auto ours = format::read_wav(work / "rec" / "sound.wav", error);
    const auto theirs = format::read_wav(fluid, error);
    if (!ours || !theirs) {
      row.error = error;
      return row;
    }
    const double length = r.seconds;
    const auto a = figures::chroma_frames(*ours, figures::onset(*ours, static_cast<std::size_t>(play)), length);
    const auto b = figures::chroma_frames(*theirs, figures::onset(*theirs), length);
    row.chroma = figures::mean_similarity(a, b);
    row.chroma_unaligned = figures::mean_similarity(a, b, 37, true);
    row.chroma_centred = figures::mean_similarity(a, b, 0, true);
  }
  fs::remove_all(work / "rec");
  return row;
}

void print(const std::vector<Row>& rows, bool chroma) {
  std::printf(
      "| song | notes | key-ons | kept | reported dropped | exact | most at once (melodic) | key-ons within 2 ms | "
      "worst ms | length error | %ssize | cut |\n",
      chroma ? "chroma | centred (3.7 s off) | " : "");
  std::printf("|---|---|---|---|---|---|---|---|---|---|%s---|---|\n", chroma ? "---|---|" : "");
  std::size_t notes = 0, ons = 0, within = 0, matched = 0, bytes = 0;
  double worst = 0, chroma_sum = 0, centred_sum = 0, worst_length = 0;
  for (const Row& r : rows) {
    if (!r.error.empty()) {
      std::printf("| %s | %s |\n", r.name.c_str(), r.error.c_str());
      continue;
    }
    const double kept =
        r.midi_notes == 0 ? 100 : 100.0 * static_cast<double>(r.key_ons) / static_cast<double>(r.midi_notes);
    const bool exact = r.midi_notes - r.key_ons == r.reported_dropped;
    const double length = r.cut.empty() ? 100 * (r.played_seconds - r.midi_seconds) / r.midi_seconds : 0;
    char chroma_text[96] = "";
    if (chroma) {
      std::snprintf(chroma_text, sizeof chroma_text, "%.3f | %.3f (%.3f) | ", r.chroma, r.chroma_centred,
                    r.chroma_unaligned);
    }
    std::printf("| %s | %zu | %zu | %.1f%% | %zu | %s | %d (%d) | %.1f%% | %.2f | %+.3f%% | %s%zu | %s |\n",
                r.name.c_str(), r.midi_notes, r.key_ons, kept, r.reported_dropped, exact ? "yes" : "NO", r.at_once,
                r.melodic_at_once,
                100.0 * static_cast<double>(r.timing.within_2ms) /
                    static_cast<double>(std::max<std::size_t>(1, r.timing.matched)),
                r.timing.worst_ms, length, chroma_text, r.bytes, r.cut.empty() ? "-" : r.cut.c_str());
    notes += r.midi_notes;
    ons += r.key_ons;
    bytes += r.bytes;
    within += r.timing.within_2ms;
    matched += r.timing.matched;
    worst = std::max(worst, r.timing.worst_ms);
    worst_length = std::max(worst_length, std::abs(length));
    chroma_sum += r.chroma;
    centred_sum += r.chroma_centred;
  }
  std::printf(
      "\nall: %zu notes, %zu key-ons (%.2f%%); %.2f%% of matched key-ons within 2 ms, worst %.2f ms; "
      "length within %.3f%%; %.2f bytes a note played",
      notes, ons, 100.0 * static_cast<double>(ons) / static_cast<double>(std::max<std::size_t>(1, notes)),
      100.0 * static_cast<double>(within) / static_cast<double>(std::max<std::size_t>(1, matched)), worst, worst_length,
      static_cast<double>(bytes) / static_cast<double>(std::max<std::size_t>(1, ons)));
  if (chroma) {
    const auto measured = std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.error.empty(); });
    const double n = static_cast<double>(std::max<std::ptrdiff_t>(1, measured));
    std::printf("; mean chroma similarity %.3f, centred %.3f", chroma_sum / n, centred_sum / n);
  }
  std::printf("\n");
}

int usage() {
  std::cerr << "usage: tambrix-midi2cmf-figures --tambrix BIN --title-picture PLAY.IMG --work DIR [--bank FILE]\n"
               "         [--drums melodic|rhythm] [--soundfont SF2] [--no-chroma] [--jobs N] FILE.mid...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Setup s;
  fs::path bank = convert::bank::default_bank_path();
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--tambrix")
      s.tambrix = next();
    else if (a == "--title-picture")
      s.title_picture = next();
    else if (a == "--work")
      s.work = next();
    else if (a == "--bank")
      bank = next();
    else if (a == "--soundfont")
      s.soundfont = next();
    else if (a == "--no-chroma")
      s.chroma = false;
    else if (a == "--jobs")
      s.jobs = static_cast<unsigned>(std::max(1, std::atoi(next().c_str())));
    else if (a == "--drums")
      s.drums = next() == "rhythm" ? convert::midi::DrumMode::rhythm : convert::midi::DrumMode::melodic;
    else if (a.starts_with("--"))
      return usage();
    else
      files.push_back(a);
  }
  if (s.tambrix.empty() || s.title_picture.empty() || s.work.empty() || files.empty()) return usage();
  const auto loaded = convert::bank::load_bank_file(bank);
  if (!loaded.bank) {
    std::cerr << loaded.error << "\n";
    return 1;
  }
  s.bank = *loaded.bank;
  std::sort(files.begin(), files.end());
  std::vector<Row> rows(files.size());
  std::vector<std::future<void>> running;
  std::size_t next_file = 0;
  std::mutex lock;
  for (unsigned j = 0; j < s.jobs; ++j) {
    running.push_back(std::async(std::launch::async, [&] {
      for (;;) {
        std::size_t mine;
        {
          std::lock_guard<std::mutex> hold(lock);
          if (next_file >= files.size()) return;
          mine = next_file++;
        }
        rows[mine] = measure(s, files[mine]);
      }
    }));
  }
  for (auto& r : running) r.get();
  print(rows, s.chroma);
  return 0;
}
