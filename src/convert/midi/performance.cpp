#include "convert/midi/performance.h"

#include <algorithm>
#include <array>
#include <optional>

namespace convert::midi {
namespace {

constexpr std::uint8_t kBankSelect = 0, kBankSelectLow = 32;
constexpr std::uint8_t kDataEntry = 6, kDataEntryLow = 38;
constexpr std::uint8_t kModulation = 1, kVolume = 7, kExpression = 11, kSustain = 64;
// The modulation wheel and the channel's pressure each deepen a General MIDI
// synthesiser's vibrato (50 cents at the top); from here on it is as deep as
// the chip's vibrato (7 cents), which the notes then have.
constexpr std::uint8_t kVibratoFrom = 16;
constexpr std::uint8_t kNrpnLow = 98, kNrpnHigh = 99, kRpnLow = 100, kRpnHigh = 101;
constexpr std::uint8_t kAllSoundOff = 120, kResetControllers = 121, kAllNotesOff = 123, kLastModeMessage = 127;
constexpr std::uint8_t kNoParameter = 127;

struct ChannelState {
  std::uint8_t program = 0;
  std::uint8_t volume = 100;
  std::uint8_t expression = 127;
  std::uint8_t modulation = 0, pressure = 0;
  bool pedal = false;
  double bend_range = 2.0;  // semitones
  std::uint16_t bend = 8192;
  std::uint8_t rpn_high = kNoParameter, rpn_low = kNoParameter;
  bool nrpn = false;
  // The sounding note of each key, and whether only the pedal holds it.
  std::array<std::optional<std::uint32_t>, 128> sounding{};
  std::array<bool, 128> held{};
};

std::string text_kind(std::uint8_t meta) {
  switch (meta) {
    case 0x02:
      return "copyright";
    case 0x03:
      return "track name";
    case 0x04:
      return "instrument name";
    case 0x05:
      return "lyric";
    case 0x06:
      return "marker";
    case 0x07:
      return "cue point";
    default:
      return "text";
  }
}

std::string meta_kind(std::uint8_t meta) {
  switch (meta) {
    case 0x54:
      return "SMPTE offset";
    case 0x59:
      return "key signature";
    case 0x7F:
      return "sequencer data";
    default:
      return "meta";
  }
}

class Performer {
 public:
  Performer(const TempoMap& tempo, std::uint64_t cut) : tempo_(tempo), cut_(cut) {}

  Performance run(const MidiFile& file) {
    const std::uint64_t end_tick = std::min(last_tick(file), cut_);
    file_ = &file;
    for (const MidiEvent& e : file.events) {
      const bool in_song = e.tick < cut_;
      if (in_song) now_ = tempo_.seconds(e.tick);
      event(e, in_song);
    }
    out_.end = tempo_.seconds(end_tick);
    now_ = out_.end;
    for (std::uint8_t c = 0; c < 16; ++c) {
      for (std::uint8_t k = 0; k < 128; ++k) stop(c, k);
    }
    return std::move(out_);
  }

 private:
  KindCount& kind(const std::string& name) { return out_.kinds[name]; }
  void count(const std::string& name, bool kept) {
    KindCount& k = kind(name);
    ++k.in;
    if (kept) ++k.kept;
  }

  void event(const MidiEvent& e, bool in_song) {
    ChannelState& ch = channels_[e.channel];
    switch (e.kind) {
      case MidiKind::note_on:
        ++kind("note").in;
        if (in_song) start(e.channel, e.a, e.b);
        break;
      case MidiKind::note_off:
        if (in_song) release(e.channel, e.a);
        break;
      case MidiKind::program:
        count("program", in_song);
        if (in_song) ch.program = e.a;
        break;
      case MidiKind::pitch_bend:
        ++kind("bend").in;
        if (in_song) {
          ch.bend = static_cast<std::uint16_t>(e.value);
          bend(e.channel);
        }
        break;
      case MidiKind::controller:
        controller(e.channel, e.a, e.b, in_song);
        break;
      case MidiKind::key_pressure:
        count("key pressure", false);
        break;
      case MidiKind::channel_pressure:
        count("channel pressure", in_song);
        if (in_song) ch.pressure = e.a;
        break;
      case MidiKind::sysex:
        count("sysex", false);
        break;
      case MidiKind::tempo:
        count("tempo", in_song);
        break;
      case MidiKind::time_signature:
        count("time signature", in_song);
        break;
      case MidiKind::text: {
        bool used = false;
        if (e.meta == 0x03 && e.track == 0 && !have_track_name_) {
          have_track_name_ = true;
          out_.track_name = file_->text_of(e);
          used = true;
        } else if (e.meta == 0x02 && !have_copyright_) {
          have_copyright_ = true;
          out_.copyright = file_->text_of(e);
          used = true;
        }
        count(text_kind(e.meta), used);
        break;
      }
      case MidiKind::other_meta:
        count(meta_kind(e.meta), false);
        break;
      case MidiKind::end_of_track:
        break;
    }
  }

  void controller(std::uint8_t c, std::uint8_t number, std::uint8_t value, bool in_song) {
    ChannelState& ch = channels_[c];
    switch (number) {
      case kModulation:
        count("modulation", in_song);
        if (in_song) ch.modulation = value;
        return;
      case kVolume:
        count("volume", in_song);
        if (in_song) ch.volume = value;
        return;
      case kExpression:
        count("expression", in_song);
        if (in_song) ch.expression = value;
        return;
      case kSustain:
        count("sustain", in_song);
        if (in_song) pedal(c, value >= 64);
        return;
      case kRpnHigh:
      case kRpnLow:
        count("parameter select", in_song);
        if (in_song) {
          (number == kRpnHigh ? ch.rpn_high : ch.rpn_low) = value;
          ch.nrpn = false;
        }
        return;
      case kNrpnHigh:
      case kNrpnLow:
        count("parameter select", in_song);
        if (in_song) ch.nrpn = true;
        return;
      case kDataEntry:
      case kDataEntryLow: {
        const bool range = !ch.nrpn && ch.rpn_high == 0 && ch.rpn_low == 0;
        count(range ? "bend range" : "controller", range && in_song);
        if (range && in_song) {
          const double semitones = number == kDataEntry ? value : static_cast<int>(ch.bend_range);
          const double cents = number == kDataEntry ? 0 : value;
          ch.bend_range = semitones + cents / 100.0;
        }
        return;
      }
      case kResetControllers:
        count("channel mode", in_song);
        if (in_song) {
          ch.expression = 127;
          ch.modulation = ch.pressure = 0;
          ch.rpn_high = ch.rpn_low = kNoParameter;
          ch.nrpn = false;
          pedal(c, false);
          if (ch.bend != 8192) {
            ch.bend = 8192;
            bend(c);
          }
        }
        return;
      default:
        break;
    }
    if (number == kAllSoundOff || (number >= kAllNotesOff && number <= kLastModeMessage)) {
      count("channel mode", in_song);
      if (in_song) {
        for (std::uint8_t k = 0; k < 128; ++k) stop(c, k);
      }
      return;
    }
    count(number == kBankSelect || number == kBankSelectLow ? "bank select" : "controller", false);
  }

  void start(std::uint8_t c, std::uint8_t key, std::uint8_t velocity) {
    ChannelState& ch = channels_[c];
    stop(c, key);  // the key struck again: its old note ends
    const auto index = static_cast<std::uint32_t>(out_.notes.size());
    const bool vibrato = std::max(ch.modulation, ch.pressure) >= kVibratoFrom;
    out_.notes.push_back({now_, c, key, velocity, ch.volume, ch.expression, ch.program, vibrato});
    out_.steps.push_back({now_, Step::Type::start, index});
    ch.sounding[key] = index;
    ch.held[key] = false;
  }

  void release(std::uint8_t c, std::uint8_t key) {
    ChannelState& ch = channels_[c];
    if (!ch.sounding[key] || ch.held[key]) return;
    if (ch.pedal) {
      ch.held[key] = true;
      out_.steps.push_back({now_, Step::Type::key_up, *ch.sounding[key]});
    } else {
      stop(c, key);
    }
  }

  void stop(std::uint8_t c, std::uint8_t key) {
    ChannelState& ch = channels_[c];
    if (!ch.sounding[key]) return;
    out_.steps.push_back({now_, Step::Type::stop, *ch.sounding[key]});
    ch.sounding[key].reset();
    ch.held[key] = false;
  }

  void pedal(std::uint8_t c, bool down) {
    ChannelState& ch = channels_[c];
    ch.pedal = down;
    if (down) return;
    for (std::uint8_t k = 0; k < 128; ++k) {
      if (ch.held[k]) stop(c, k);
    }
  }

  void bend(std::uint8_t c) {
    const ChannelState& ch = channels_[c];
    const double semitones = (static_cast<double>(ch.bend) - 8192.0) / 8192.0 * ch.bend_range;
    const auto index = static_cast<std::uint32_t>(out_.bends.size());
    out_.bends.push_back({now_, c, semitones});
    out_.steps.push_back({now_, Step::Type::bend, index});
  }

  const TempoMap& tempo_;
  const MidiFile* file_ = nullptr;  // the one being performed, for its texts
  std::uint64_t cut_;
  double now_ = 0;
  std::array<ChannelState, 16> channels_{};
  bool have_track_name_ = false, have_copyright_ = false;
  Performance out_;
};

}  // namespace

std::uint64_t last_tick(const MidiFile& file) { return file.events.empty() ? 0 : file.events.back().tick; }

Performance perform(const MidiFile& file, const TempoMap& tempo, std::uint64_t cut_tick) {
  return Performer(tempo, cut_tick).run(file);
}

}  // namespace convert::midi
