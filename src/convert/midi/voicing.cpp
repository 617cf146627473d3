#include "convert/midi/voicing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "convert/bank/cmf_record.h"

namespace convert::midi {
namespace {

constexpr int kBassDrum = 0;
constexpr int kDriverBendSemitones = 2;
// A drum note this old has had most of its sound: its voice is the first to
// give up.
constexpr double kSpentDrumSeconds = 0.1;

struct Sounding {
  std::uint32_t note = 0;
  std::uint8_t channel = 0;  // CMF
  std::uint8_t key = 0;      // as sent
  std::uint32_t start_tick = 0;
  double start = 0;
  std::size_t event = 0;  // its note-on among the events
  bool drum = false;      // a melodic-mode drum, or a rhythm drum
  bool held = false;      // its key released, the pedal holds it
  bool second = false;    // the record's second voice beside the note
  int attenuation = 0;    // how much quieter than its sound's own level
};

// Channels of the song: in rhythm mode the melodic MIDI channels go to CMF
// channels 0 to 10 (the ones from 11 on are the drums); a song with more
// melodic channels than that shares the least busy ones.
std::array<std::uint8_t, 16> channel_map(const Performance& p, DrumMode drums) {
  std::array<std::uint8_t, 16> map{};
  for (std::uint8_t c = 0; c < 16; ++c) map[c] = c;
  if (drums == DrumMode::melodic) return map;
  std::array<int, 16> notes{};
  for (const PlayedNote& n : p.notes) ++notes[n.channel];
  std::array<int, kFirstRhythmChannel> load{};
  std::vector<std::uint8_t> later;
  for (std::uint8_t c = 0; c < 16; ++c) {
    if (c == kDrumChannel || notes[c] == 0) continue;
    if (c < kFirstRhythmChannel) {
      load[c] += notes[c];
    } else {
      later.push_back(c);
    }
  }
  for (std::uint8_t c : later) {
    // A free CMF channel (9, the drums' MIDI channel, is one), else the least busy.
    std::uint8_t best = 0;
    for (std::uint8_t m = 0; m < kFirstRhythmChannel; ++m) {
      if (load[m] < load[best]) best = m;
    }
    map[c] = best;
    load[best] += notes[c];
  }
  return map;
}

class Voicer {
 public:
  Voicer(const Performance& p, const bank::Bank& bank, const VoicingOptions& options)
      : p_(p), bank_(bank), options_(options), map_(channel_map(p, options.drums)) {
    rhythm_ = options.drums == DrumMode::rhythm;
    capacity_ = rhythm_ ? kRhythmMelodicVoices : kMelodicVoices;
    note_state_.assign(p.notes.size(), std::nullopt);
  }

  Voicing run() {
    if (rhythm_) emit({.tick = 0, .type = CmfEvent::Type::rhythm_on});
    for (const Step& s : p_.steps) {
      now_ = s.time;
      tick_ = tick_of(s.time);
      switch (s.type) {
        case Step::Type::start:
          start(s.index);
          break;
        case Step::Type::key_up:
          key_up(s.index);
          break;
        case Step::Type::stop:
          stop(s.index);
          break;
        case Step::Type::bend:
          bend(s.index);
          break;
      }
    }
    out_.end_tick = tick_of(p_.end);
    return std::move(out_);
  }

 private:
  std::uint32_t tick_of(double seconds) const {
    const double t = std::round(seconds * options_.ticks_per_second);
    return static_cast<std::uint32_t>(
        std::clamp(t, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
  }

  std::size_t emit(CmfEvent e) {
    out_.events.push_back(e);
    return out_.events.size() - 1;
  }

  // Where a note goes: its CMF channel, the key sent, its sound; none when
  // the bank has no sound for a drum key.
  struct Placement {
    std::uint8_t channel;
    int key;
    SoundId sound;
    bool drum;
    const bank::BankInstrument* record;
    int second_key;  // the second voice's, for a record of two
  };
  std::optional<Placement> place(const PlayedNote& n) {
    if (n.channel == kDrumChannel) {
      const std::optional<DrumSound> sound = drum_sound(bank_, n.key);
      if (!sound) return std::nullopt;
      if (sound->borrowed) ++out_.drums_borrowed;
      const bank::BankInstrument* in = sound->instrument;
      const int note = in->sounding_note(sound->key);
      const auto source = static_cast<std::uint16_t>(bank::kMelodicPrograms + sound->key - bank::kFirstPercussionKey);
      if (!rhythm_) {
        return Placement{kDrumChannel, note, {source, false, false, n.vibrato},
                         true,         in,   in->sounding_note(sound->key, 1)};
      }
      const int drum = rhythm_drum_of_key(sound->key);
      return Placement{
          static_cast<std::uint8_t>(kFirstRhythmChannel + drum), note, {source, drum != kBassDrum}, true, nullptr, 0};
    }
    const bank::BankInstrument& in = bank_.melodic[n.program];
    const std::uint8_t channel = map_[n.channel];
    refresh_shift(channel, n.channel);
    const int note = in.sounding_note(n.key) + shift_[channel];
    return Placement{channel, note, {n.program, false, false, n.vibrato},
                     false,   &in,  in.sounding_note(n.key, 1) + shift_[channel]};
  }

  void start(std::uint32_t index) {
    const PlayedNote& n = p_.notes[index];
    const std::optional<int> attenuation = attenuation_steps(n.velocity, n.volume, n.expression);
    if (!attenuation) {
      ++out_.notes_silent;
      return;
    }
    const std::optional<Placement> at = place(n);
    if (!at) {
      ++out_.notes_unplayable;
      return;
    }
    const auto key = static_cast<std::uint8_t>(std::clamp(at->key, 0, 127));
    // A key that already sounds on the channel (two MIDI notes sent to one
    // key), or a rhythm drum that already sounds: the old note ends first,
    // so that every note-on has its own note-off.
    for (std::size_t i = 0; i < sounding_.size(); ++i) {
      const Sounding& s = sounding_[i];
      const bool same_drum = rhythm_ && at->drum && s.drum && s.channel == at->channel;
      if (same_drum || (!s.second && s.channel == at->channel && s.key == key)) {
        end_note(s.note);
        break;
      }
    }
    const bool pooled = !(rhythm_ && at->drum);
    if (pooled && pooled_count() >= capacity_) free_a_voice(at->drum, key);
    const std::size_t event = emit({.tick = tick_,
                                    .type = CmfEvent::Type::note_on,
                                    .channel = at->channel,
                                    .key = key,
                                    .velocity = n.velocity,
                                    .attenuation = static_cast<std::uint8_t>(*attenuation),
                                    .sound = at->sound});
    sounding_.push_back({index, at->channel, key, tick_, now_, event, at->drum, false, false, *attenuation});
    note_state_[index] = sounding_.back().note;
    // The second voice where a voice is free, at the record's fine tuning.
    if (at->record != nullptr && at->record->two_voices() && pooled_count() < capacity_) {
      const auto second_key = static_cast<std::uint8_t>(std::clamp(at->second_key, 0, 127));
      const std::size_t second = emit({.tick = tick_,
                                       .type = CmfEvent::Type::note_on,
                                       .channel = at->channel,
                                       .key = second_key,
                                       .velocity = n.velocity,
                                       .attenuation = static_cast<std::uint8_t>(*attenuation),
                                       .sound = {at->sound.source, false, true, at->sound.vibrato},
                                       .second = true});
      sounding_.push_back({index, at->channel, second_key, tick_, now_, second, at->drum, false, true, *attenuation});
    }
  }

  // Ends a note and its second voice, if it has one.
  void end_note(std::uint32_t note) {
    for (std::size_t i = sounding_.size(); i-- > 0;) {
      const Sounding& s = sounding_[i];
      if (s.note != note) continue;
      emit({.tick = tick_, .type = CmfEvent::Type::note_off, .channel = s.channel, .key = s.key, .second = s.second});
      sounding_.erase(sounding_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    note_state_[note].reset();
  }

  int pooled_count() const {
    return static_cast<int>(
        std::count_if(sounding_.begin(), sounding_.end(), [&](const Sounding& s) { return !(rhythm_ && s.drum); }));
  }

  // Keeps the melody (highest), the bass (lowest) and the newest notes:
  // a second voice gives its voice first, then a spent drum, then a note the
  // pedal holds, then the quietest inner note (of equals the oldest; one
  // begun in this tick last, so that a note is cut rather than lost).
  void free_a_voice(bool newcomer_drum, std::uint8_t newcomer_key) {
    int highest = -1, lowest = 128;
    if (!newcomer_drum) highest = lowest = newcomer_key;
    for (const Sounding& s : sounding_) {
      if (s.drum || s.second) continue;
      highest = std::max(highest, static_cast<int>(s.key));
      lowest = std::min(lowest, static_cast<int>(s.key));
    }
    std::size_t victim = sounding_.size();
    using Order = std::tuple<int, int, double, std::uint32_t>;  // rank, then loudness, start, note
    Order best{std::numeric_limits<int>::max(), 0, 0.0, 0};
    for (std::size_t i = 0; i < sounding_.size(); ++i) {
      const Sounding& s = sounding_[i];
      if (rhythm_ && s.drum) continue;
      const bool outer = !s.drum && !s.second && (s.key == highest || s.key == lowest);
      int rank = 4;
      if (s.second) {
        rank = -1;
      } else if (s.drum) {
        rank = now_ - s.start >= kSpentDrumSeconds ? 0 : 3;
      } else if (!outer) {
        rank = s.held ? 1 : 2;
      }
      constexpr int kBegunNow = 1000;  // above any attenuation
      const int quietness = rank == 2 ? (s.start_tick == tick_ ? kBegunNow : 0) - s.attenuation : 0;
      const Order order{rank, quietness, s.start, s.note};
      if (victim == sounding_.size() || order < best) {
        victim = i;
        best = order;
      }
    }
    if (victim == sounding_.size()) return;
    const Sounding& s = sounding_[victim];
    if (s.second) {
      // A second voice gives up its place unnoticed: the note sounds on.
      if (s.start_tick == tick_) {
        out_.events[s.event].removed = true;
      } else {
        emit({.tick = tick_, .type = CmfEvent::Type::note_off, .channel = s.channel, .key = s.key, .second = true});
      }
      sounding_.erase(sounding_.begin() + static_cast<std::ptrdiff_t>(victim));
      return;
    }
    if (s.start_tick == tick_) {
      out_.events[s.event].removed = true;
      ++out_.notes_dropped_for_voices;
    } else {
      emit({.tick = tick_, .type = CmfEvent::Type::note_off, .channel = s.channel, .key = s.key});
      ++out_.notes_cut_short;
    }
    forget(victim);
  }

  void forget(std::size_t i) {
    note_state_[sounding_[i].note].reset();
    sounding_.erase(sounding_.begin() + static_cast<std::ptrdiff_t>(i));
  }

  void key_up(std::uint32_t note) {
    if (!note_state_[note]) return;
    for (Sounding& s : sounding_)
      if (s.note == note) s.held = true;
  }

  void stop(std::uint32_t note) {
    if (note_state_[note]) end_note(note);
  }

  bool channel_sounds(std::uint8_t channel) const {
    return std::any_of(sounding_.begin(), sounding_.end(), [&](const Sounding& s) { return s.channel == channel; });
  }

  // The driver bends two semitones either way. A channel bent further plays
  // its new notes from a shifted key, chosen while none sounds, and bends
  // the rest.
  void refresh_shift(std::uint8_t channel, std::uint8_t midi_channel) {
    if (channel_sounds(channel)) return;
    const double s = semitones_[midi_channel];
    const int shift = std::abs(s) <= kDriverBendSemitones ? 0 : static_cast<int>(std::lround(s));
    if (shift == shift_[channel]) return;
    shift_[channel] = shift;
    emit_bend(channel, s - shift);
  }

  void emit_bend(std::uint8_t channel, double residual) {
    if (std::abs(residual) > kDriverBendSemitones + 1e-9) {
      ++out_.bends_clamped;
      residual = std::clamp(residual, -1.0 * kDriverBendSemitones, 1.0 * kDriverBendSemitones);
    }
    const double value = std::round(8192.0 + residual / kDriverBendSemitones * 8192.0);
    emit({.tick = tick_,
          .type = CmfEvent::Type::bend,
          .channel = channel,
          .bend = static_cast<std::uint16_t>(std::clamp(value, 0.0, 16383.0))});
  }

  void bend(std::uint32_t index) {
    const PlayedBend& b = p_.bends[index];
    if (b.channel == kDrumChannel) return;  // drums keep their pitch
    if (!options_.keep_bend.empty() && !options_.keep_bend[index]) return;
    semitones_[b.channel] = b.semitones;
    const std::uint8_t channel = map_[b.channel];
    if (!channel_sounds(channel)) {
      const int shift = std::abs(b.semitones) <= kDriverBendSemitones ? 0 : static_cast<int>(std::lround(b.semitones));
      shift_[channel] = shift;
    }
    emit_bend(channel, b.semitones - shift_[channel]);
  }

  const Performance& p_;
  const bank::Bank& bank_;
  const VoicingOptions& options_;
  std::array<std::uint8_t, 16> map_;
  bool rhythm_ = false;
  int capacity_ = kMelodicVoices;
  double now_ = 0;
  std::uint32_t tick_ = 0;
  std::vector<Sounding> sounding_;
  std::vector<std::optional<std::uint32_t>> note_state_;
  std::array<double, 16> semitones_{};  // by MIDI channel
  std::array<int, 16> shift_{};         // by CMF channel
  Voicing out_;
};

}  // namespace

int rhythm_drum_of_key(int key) {
  constexpr int B = 0, S = 1, T = 2, C = 3, H = 4;
  // General MIDI drum keys 35 to 81, each to the rhythm drum nearest its sound.
  constexpr std::array<int, 47> kDrums = {
      B, B, S, S, S, S, T, H, T, H,  // 35-44: bass drums, side stick, snares, hand clap, toms, closed and pedal hi-hat
      T, H, T, T, C, T, C, C, C, H,  // 45-54: toms, open hi-hat, crash, ride, Chinese cymbal, ride bell, tambourine
      C, T, C, H, C, T, T, T, T, T,  // 55-64: splash, cowbell, crash 2, vibraslap, ride 2, bongos, congas
      T, T, T, T, H, H, T, T, H, H,  // 65-74: timbales, agogos, cabasa, maracas, whistles, guiros
      S, T, T, T, T, C, C,           // 75-81: claves, wood blocks, cuicas, triangles
  };
  if (key < bank::kFirstPercussionKey || key > bank::kLastPercussionKey) return S;
  return kDrums[static_cast<std::size_t>(key - bank::kFirstPercussionKey)];
}

std::optional<DrumSound> drum_sound(const bank::Bank& bank, int key) {
  // The GS set's drums below and above General MIDI's, each as the General
  // MIDI drum nearest its sound: high Q, slap, scratch push and pull,
  // sticks, square click, metronome click and bell; shaker, jingle bell,
  // bell tree, castanets, mute and open surdo.
  constexpr std::array<int, 8> kBelow = {37, 39, 39, 39, 37, 37, 37, 81};  // 27-34
  constexpr std::array<int, 6> kAbove = {70, 54, 81, 75, 35, 36};          // 82-87
  bool borrowed = false;
  if (key >= 27 && key < bank::kFirstPercussionKey) {
    key = kBelow[static_cast<std::size_t>(key - 27)];
    borrowed = true;
  } else if (key > bank::kLastPercussionKey && key <= 87) {
    key = kAbove[static_cast<std::size_t>(key - bank::kLastPercussionKey - 1)];
    borrowed = true;
  }
  const bank::BankInstrument* own = bank.percussion_for_key(key);
  if (own == nullptr) return std::nullopt;
  if (!own->voice().silent()) return DrumSound{key, own, borrowed};
  // The nearest key of the same drum that has a sound, else the nearest of any.
  std::optional<int> best;
  for (int pass = 0; pass < 2 && !best; ++pass) {
    for (int k = bank::kFirstPercussionKey; k <= bank::kLastPercussionKey; ++k) {
      if (bank.percussion_for_key(k)->voice().silent()) continue;
      if (pass == 0 && rhythm_drum_of_key(k) != rhythm_drum_of_key(key)) continue;
      if (!best || std::abs(k - key) < std::abs(*best - key)) best = k;
    }
  }
  if (!best) return std::nullopt;
  return DrumSound{*best, bank.percussion_for_key(*best), true};
}

std::optional<int> attenuation_steps(int velocity, int volume, int expression) {
  if (velocity <= 0 || volume <= 0 || expression <= 0) return std::nullopt;
  const double gain = (velocity / 127.0) * (volume / 127.0) * (expression / 127.0);
  const double decibels = -40.0 * std::log10(gain);
  return std::clamp(static_cast<int>(std::lround(decibels / 0.75)), 0, bank::kMaxAttenuation);
}

Voicing voice_song(const Performance& performance, const bank::Bank& bank, const VoicingOptions& options) {
  return Voicer(performance, bank, options).run();
}

}  // namespace convert::midi
