#include "convert/midi/midi_to_cmf.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "convert/midi/bend_thinning.h"
#include "convert/midi/midi_events.h"
#include "convert/midi/music_block.h"
#include "convert/midi/performance.h"
#include "convert/midi/printable_text.h"
#include "convert/midi/tempo_map.h"
#include "convert/midi/voicing.h"
#include "format/cmf/cmf_writer.h"
#include "program/music/song_capacity.h"

namespace convert::midi {
namespace {

// The song's clock: rounding every event's absolute time to it moves none by
// more than half a tick, about 1 ms.
constexpr std::uint16_t kTicksPerSecond = 480;
constexpr double kTimerHz = 1'193'180.0;

// The show draws the title after 25 characters of its own at x 50 and the
// composer after 11 at x 70, 8 pixels a character: these keep both lines
// on the 640-pixel screen, and under the 64 characters it speaks.
constexpr std::size_t kTitleLimit = 48;
constexpr std::size_t kComposerLimit = 60;
constexpr std::size_t kRemarksLimit = 63;

// From the ear's limit to ever coarser, tried in turn while a song is too
// large for the show.
constexpr BendThinning kThinnings[] = {{5, 0.010}, {10, 0.020}, {25, 0.040}, {50, 0.080}, {100, 0.160}};
constexpr std::size_t kThinningCount = std::size(kThinnings);

// Files of more MIDI events than this are converted in growing parts first
// (a Freedoom song has some 4,000 to 16,000; a song that fits
// the show, at most some 50,000 that sound).
constexpr std::size_t kFirstPartEvents = std::size_t{1} << 16;

// A day: longer, and the song's delta times would outgrow the four bytes
// the driver reads.
constexpr int kMaxSongSeconds = 24 * 3600;

// The rate the driver's timer really runs at for the song's ticks a second:
// the show divides the timer's clock by the nearest whole divisor.
double timer_rate(std::uint16_t ticks_per_second) { return kTimerHz / std::round(kTimerHz / ticks_per_second); }

std::string seconds_text(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", s);
  return text;
}

// Gives a list's memory back, not only its elements.
template <class T>
void release(std::vector<T>& list) {
  std::vector<T>().swap(list);
}

struct Attempt {
  std::vector<std::uint8_t> cmf;
  Performance performance;
  Voicing voicing;
  CmfMusic music;
  std::size_t notes_performed = 0;
  bool fits() const { return cmf.size() <= kSongCapacity; }
};

class Converter {
 public:
  Converter(const MidiFile& file, const bank::Bank& bank, const ConvertOptions& options, std::string_view file_name)
      : file_(file), tempo_(file), bank_(bank), options_(options), rate_(timer_rate(kTicksPerSecond)) {
    const std::filesystem::path name{std::string(file_name)};
    file_name_ = name.filename().string();
    stem_ = name.stem().string();
  }

  ConvertResult run() {
    const std::uint64_t end = last_tick(file_);
    if (tempo_.seconds(end) > kMaxSongSeconds) {
      return failure("too long: " + seconds_text(tempo_.seconds(end) / 3600) + " hours; a song lasts at most " +
                     std::to_string(kMaxSongSeconds / 3600));
    }
    const std::uint64_t bars = tempo_.bar_count(end);
    std::uint64_t cut = UINT64_MAX;
    std::optional<std::uint64_t> cut_bar;
    if (options_.max_seconds && tempo_.seconds(end) > *options_.max_seconds) {
      // The last bar line at or before the time (bar lines lie in time order).
      std::uint64_t low = 1, high = bars;
      while (low < high) {
        const std::uint64_t mid = low + (high - low) / 2;
        if (tempo_.seconds(tempo_.bar_tick(mid)) <= *options_.max_seconds) {
          low = mid + 1;
        } else {
          high = mid;
        }
      }
      if (low <= 1) {
        const double first_bar = bars > 1 ? tempo_.seconds(tempo_.bar_tick(1)) : tempo_.seconds(end);
        return failure("--max-seconds " + seconds_text(*options_.max_seconds) + " is shorter than the first bar (" +
                       seconds_text(first_bar) + " s)");
      }
      cut_bar = low - 1;
      cut = tempo_.bar_tick(*cut_bar);
    }

    // A long file is tried in parts that double until one no longer fits,
    // so that no stage of the conversion ever holds much more of it than
    // the show can take: the whole song then does not fit either.
    const std::uint64_t last_bar = cut_bar ? *cut_bar : bars;
    std::optional<std::uint64_t> over_bar;
    Attempt attempt;
    for (std::size_t events = kFirstPartEvents; events < file_.events.size(); events *= 2) {
      const std::uint64_t bar = tempo_.bar_count(file_.events[events].tick);
      if (bar >= last_bar) break;
      attempt = build_fitting(tempo_.bar_tick(bar));
      if (!attempt.fits()) {
        over_bar = bar;
        break;
      }
    }

    std::size_t level = 0;
    if (!over_bar) {
      attempt = build(cut, level);
      while (!attempt.fits() && level + 1 < kThinningCount) {
        attempt = {};
        attempt = build(cut, ++level);
      }
    }
    if (!attempt.fits()) {
      if (!options_.fit) {
        const std::string part =
            over_bar ? "its first " + seconds_text(tempo_.seconds(tempo_.bar_tick(*over_bar))) + " s alone take " : "";
        return failure("too large: " + part + std::to_string(attempt.cmf.size()) +
                       " bytes with its bends thinned, over the show's limit of " + std::to_string(kSongCapacity) +
                       "; --max-seconds or --fit cuts it");
      }
      attempt = {};
      // The longest song that fits: the last bar line that still gives one.
      std::uint64_t low = 1, high = over_bar ? *over_bar : last_bar;
      std::optional<std::uint64_t> best;
      while (low < high) {
        const std::uint64_t mid = low + (high - low) / 2;
        if (build(tempo_.bar_tick(mid), kThinningCount - 1).fits()) {
          best = mid;
          low = mid + 1;
        } else {
          high = mid;
        }
      }
      if (!best) return failure("too large: not even its first bar fits the show's limit");
      cut = tempo_.bar_tick(*best);
      cut_bar = *best;
      for (level = 0; level < kThinningCount; ++level) {
        attempt = {};
        attempt = build(cut, level);
        if (attempt.fits()) break;
      }
    }
    return success(std::move(attempt), level, cut == UINT64_MAX ? std::nullopt : cut_bar, cut);
  }

 private:
  ConvertResult failure(std::string cause) const { return {std::nullopt, std::move(cause)}; }

  // The song cut at `cut`, with its bends thinned no further than it needs
  // to fit (the coarsest thinning when it fits with none).
  Attempt build_fitting(std::uint64_t cut) {
    Attempt a = build(cut, 0);
    for (std::size_t level = 1; !a.fits() && level < kThinningCount; ++level) {
      a = {};
      a = build(cut, level);
    }
    return a;
  }

  Attempt build(std::uint64_t cut, std::size_t level) {
    Attempt a;
    a.performance = perform(file_, tempo_, cut);
    VoicingOptions voicing;
    voicing.drums = options_.drums;
    voicing.ticks_per_second = rate_;
    voicing.keep_bend = thin_bends(a.performance, kThinnings[level]);
    a.voicing = voice_song(a.performance, bank_, voicing);
    // Each stage's lists of the song go once the next stage has them.
    a.notes_performed = a.performance.notes.size();
    release(a.performance.notes);
    release(a.performance.bends);
    release(a.performance.steps);
    a.music = encode_music(a.voicing, bank_, rate_);
    release(a.voicing.events);

    cmf::Song song;
    song.ticks_per_second = kTicksPerSecond;
    const double quarter = tempo_.first_tempo() / 1e6;
    song.ticks_per_quarter = static_cast<std::uint16_t>(std::clamp(std::lround(kTicksPerSecond * quarter), 1L, 65535L));
    song.tempo = static_cast<std::uint16_t>(std::clamp(std::lround(60.0 / quarter), 1L, 65535L));
    texts(a.performance);
    song.title = title_;
    song.composer = composer_;
    song.remarks = remarks_;
    song.instruments = a.music.instruments;
    song.music = std::move(a.music.music);
    song.channels_in_use.assign(a.music.channels.begin(), a.music.channels.end());
    if (song.channels_in_use.empty()) song.channels_in_use.push_back(0);
    a.cmf = cmf::encode(song);
    return a;
  }

  void texts(const Performance& p) {
    title_ = printable_text(options_.title ? *options_.title : p.track_name, kTitleLimit);
    if (title_.empty() && !options_.title) title_ = printable_text(stem_, kTitleLimit);
    composer_ = printable_text(options_.composer ? *options_.composer : p.copyright, kComposerLimit);
    remarks_ = printable_text("converted from " + file_name_, kRemarksLimit);
  }

  ConvertResult success(Attempt a, std::size_t level, std::optional<std::uint64_t> cut_bar, std::uint64_t cut) const {
    Converted out;
    ConvertReport& r = out.report;
    r.midi_seconds = tempo_.seconds(last_tick(file_));
    r.seconds = a.voicing.end_tick / rate_;
    r.bytes = a.cmf.size();
    r.ticks_per_second = kTicksPerSecond;
    r.instruments = static_cast<std::uint16_t>(a.music.instruments.size());
    r.kinds = a.performance.kinds;
    if (auto it = r.kinds.find("note"); it != r.kinds.end()) it->second.kept = a.music.notes;
    if (auto it = r.kinds.find("bend"); it != r.kinds.end()) it->second.kept = std::min(a.music.bends, it->second.in);
    r.notes_dropped_for_voices = a.voicing.notes_dropped_for_voices;
    r.notes_cut_short = a.voicing.notes_cut_short;
    r.notes_silent = a.voicing.notes_silent;
    r.notes_unplayable = a.voicing.notes_unplayable;
    r.drums_borrowed = a.voicing.drums_borrowed;
    r.bends_clamped = a.voicing.bends_clamped;
    r.second_voices = a.music.second_voices;
    const std::uint32_t notes_in = r.kinds.count("note") ? r.kinds.at("note").in : 0;
    r.notes_after_cut = notes_in - static_cast<std::uint32_t>(a.notes_performed);
    r.thinned_to_fit = level > 0;
    if (cut_bar) {
      r.cut_seconds = tempo_.seconds(cut);
      r.cut_bar = static_cast<std::uint32_t>(*cut_bar);
    }
    out.cmf = std::move(a.cmf);
    out.title = title_;
    out.composer = composer_;
    out.remarks = remarks_;
    return {std::move(out), {}};
  }

  const MidiFile& file_;
  TempoMap tempo_;
  const bank::Bank& bank_;
  const ConvertOptions& options_;
  double rate_;
  std::string file_name_, stem_;
  std::string title_, composer_, remarks_;
};

}  // namespace

ConvertResult convert_midi(std::span<const std::uint8_t> midi, std::string_view file_name, const bank::Bank& bank,
                           const ConvertOptions& options) {
  MidiReadResult read = read_midi_file(midi);
  if (!read.file) return {std::nullopt, read.error};
  if (options.max_seconds && !(*options.max_seconds > 0)) return {std::nullopt, "--max-seconds must be above 0"};
  return Converter(*read.file, bank, options, file_name).run();
}

}  // namespace convert::midi
