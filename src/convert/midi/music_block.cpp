#include "convert/midi/music_block.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "convert/bank/cmf_record.h"
#include "format/cmf/cmf_events.h"

namespace convert::midi {
namespace {

constexpr std::uint8_t kRhythmController = ::cmf::events::kRhythmMode;
constexpr int kChannels = 16;
constexpr std::uint16_t kBendCentre = 8192;
constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

struct Variant {
  SoundId sound;
  int attenuation;
  auto operator<=>(const Variant&) const = default;
};

int quantized(int attenuation, int step) {
  return std::min(bank::kMaxAttenuation, static_cast<int>(std::lround(attenuation / static_cast<double>(step))) * step);
}

// The coarsest spacing of loudness levels needed to keep the table within
// its 128 records: every level a note asks for while that fits, fewer the
// more sounds the song plays.
int level_step(const std::map<SoundId, std::set<int>>& levels) {
  for (int step = 1; step <= bank::kMaxAttenuation; ++step) {
    std::size_t records = 0;
    for (const auto& [sound, wanted] : levels) {
      std::set<int> distinct;
      for (int a : wanted) distinct.insert(quantized(a, step));
      records += distinct.size();
    }
    if (records <= kMaxInstruments) return step;
  }
  return bank::kMaxAttenuation + 1;  // one level per sound
}

cmf::Instrument record_of(const bank::Bank& bank, const Variant& v) {
  const bank::BankInstrument& in = v.sound.source < bank::kMelodicPrograms
                                       ? bank.melodic[v.sound.source]
                                       : bank.percussion[v.sound.source - bank::kMelodicPrograms];
  bank::OplVoice voice = in.voices[v.sound.second_voice ? 1 : 0];
  if (v.sound.vibrato) {
    constexpr std::uint8_t kVibratoBit = 0x40;
    voice.modulator.character |= kVibratoBit;
    voice.carrier.character |= kVibratoBit;
  }
  return v.sound.single_operator ? bank::cmf_single_operator_record(voice, v.attenuation)
                                 : bank::cmf_record(voice, v.attenuation);
}

// The driver's bend that detunes a second voice as its record's fine tuning
// says: 128 is none, 64 steps a semitone.
std::uint16_t fine_tuning_bend(const bank::Bank& bank, const SoundId& sound) {
  const bank::BankInstrument& in = sound.source < bank::kMelodicPrograms
                                       ? bank.melodic[sound.source]
                                       : bank.percussion[sound.source - bank::kMelodicPrograms];
  constexpr int kDriverBendSemitones = 2;
  const double semitones = (in.fine_tune - 128) / 64.0;
  return static_cast<std::uint16_t>(
      std::clamp(std::lround(kBendCentre + semitones / kDriverBendSemitones * kBendCentre), 0L, 16383L));
}

// One channel message of the song, on the CMF channel it goes to.
struct Message {
  std::uint32_t tick = 0;
  std::array<std::uint8_t, 3> bytes{};
  std::uint8_t size = 0;
  bool key_off = false;  // a note-on of velocity 0, or all notes off (`releases` of them)
  bool key_on = false;
  bool barrier = false;  // nothing moves past it (the rhythm mode's switch)
  std::uint16_t releases = 1;
  std::uint8_t channel() const { return bytes[0] & 0x0F; }
  int sounding_change() const { return key_on ? 1 : key_off ? -releases : 0; }
};

// Splits time-ordered messages into ticks: [begin, end) each, a barrier a
// tick of its own.
std::vector<std::pair<std::size_t, std::size_t>> ticks_of(const std::vector<Message>& messages) {
  std::vector<std::pair<std::size_t, std::size_t>> ticks;
  for (std::size_t begin = 0; begin < messages.size();) {
    std::size_t end = begin + 1;
    if (!messages[begin].barrier) {
      while (end < messages.size() && messages[end].tick == messages[begin].tick && !messages[end].barrier) ++end;
    }
    ticks.emplace_back(begin, end);
    begin = end;
  }
  return ticks;
}

// Notes that end together on a channel that then falls silent (a chord's
// release, as often as not) take one all-notes-off of four bytes in place
// of a note-off each. Each channel's messages keep their order within a
// tick, so the notes it ends are exactly the ones its note-offs would.
void merge_releases(std::vector<Message>& messages) {
  std::array<int, kChannels> sounding{};
  std::vector<bool> gone(messages.size(), false);
  bool any = false;
  for (const auto& [begin, end] : ticks_of(messages)) {
    std::array<std::size_t, kChannels> run_start{};
    std::array<std::uint16_t, kChannels> run{};
    const auto close = [&](std::size_t c) {
      if (run[c] >= 2 && sounding[c] == 0) {
        Message& first = messages[run_start[c]];
        first.bytes = {static_cast<std::uint8_t>(0xB0 | c), ::cmf::events::kAllNotesOff, 0};
        first.releases = run[c];
        for (std::size_t i = run_start[c] + 1, left = run[c] - 1u; left > 0; ++i) {
          if (messages[i].channel() == c) {
            gone[i] = true;
            --left;
          }
        }
        any = true;
      }
      run[c] = 0;
    };
    for (std::size_t i = begin; i < end; ++i) {
      const Message& m = messages[i];
      const std::size_t c = m.channel();
      if (m.key_off) {
        if (run[c] == 0) run_start[c] = i;
        ++run[c];
      } else {
        close(c);
      }
      sounding[c] += m.sounding_change();
    }
    for (std::size_t c = 0; c < kChannels; ++c) close(c);
  }
  if (!any) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (!gone[i]) messages[kept++] = messages[i];
  }
  messages.resize(kept);
}

// A note-off a little late costs the ear nothing and often saves a status
// byte: where its channel has a message shortly after, it comes right before
// that one, under its running status. Never by more than this, and only
// where a voice stays free for every note that begins meanwhile, so that no
// more notes sound than the voicing planned.
constexpr double kLatestKeyOffSeconds = 0.015;

void join_key_offs(std::vector<Message>& messages, double ticks_per_second, bool rhythm) {
  const auto reach = static_cast<std::uint32_t>(std::floor(kLatestKeyOffSeconds * ticks_per_second));
  const int capacity = rhythm ? kRhythmMelodicVoices : kMelodicVoices;
  const auto pooled = [&](const Message& m) { return !(rhythm && m.channel() >= kFirstRhythmChannel); };
  // How many notes sound after each message.
  std::vector<int> sounding(messages.size());
  int now = 0;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (pooled(messages[i])) now += messages[i].key_on ? 1 : messages[i].key_off ? -1 : 0;
    sounding[i] = now;
  }
  // Where each message goes: before, as or after the message it is placed by.
  struct Place {
    std::size_t by;
    int slot;  // -1 before it, 0 itself
    std::size_t index;
    auto operator<=>(const Place&) const = default;
  };
  std::vector<Place> places(messages.size());
  std::array<std::size_t, kChannels> next{};
  next.fill(kNever);
  bool any = false;
  for (std::size_t j = messages.size(); j-- > 0;) {
    Message& m = messages[j];
    places[j] = {j, 0, j};
    const std::size_t after = next[m.channel()];
    next[m.channel()] = j;
    if (!m.key_off || after == kNever) continue;
    const Message& a = messages[after];
    const std::size_t to = places[after].by;  // where the next one goes, itself moved or not
    if (a.tick == m.tick || a.barrier || a.tick - m.tick > reach) continue;
    if (pooled(m)) {
      if (*std::max_element(sounding.begin() + static_cast<std::ptrdiff_t>(j),
                            sounding.begin() + static_cast<std::ptrdiff_t>(to)) >= capacity) {
        continue;
      }
      for (std::size_t i = j; i < to; ++i) ++sounding[i];
    }
    places[j] = {to, -1, j};
    m.tick = a.tick;
    any = true;
  }
  if (!any) return;
  std::vector<std::size_t> order(messages.size());
  for (std::size_t j = 0; j < order.size(); ++j) order[j] = j;
  std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return places[x] < places[y]; });
  std::vector<Message> sorted;
  sorted.reserve(messages.size());
  for (std::size_t j : order) sorted.push_back(messages[j]);
  messages = std::move(sorted);
}

class MusicWriter {
 public:
  explicit MusicWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void event(std::uint32_t tick, std::span<const std::uint8_t> bytes) {
    const std::vector<std::uint8_t> delta = cmf::variable_length(tick - last_tick_);
    out_.insert(out_.end(), delta.begin(), delta.end());
    last_tick_ = tick;
    const std::uint8_t status = bytes[0];
    if (status != running_ || status >= 0xF0) out_.push_back(status);
    running_ = status < 0xF0 ? status : 0;
    out_.insert(out_.end(), bytes.begin() + 1, bytes.end());
  }
  std::uint8_t running() const { return running_; }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint32_t last_tick_ = 0;
  std::uint8_t running_ = 0;
};

// Writes the song's messages tick by tick, each tick's in an order that
// keeps running status wherever it can: each channel's own messages in their
// order, and a note-on before a note-off of the same tick that came before
// it only where voices are free for every note-on of the tick still to come,
// so that no more notes sound than the voicing planned; among what may come next, first what needs no status
// byte, then the channel with the most to say.
class TickWriter {
 public:
  TickWriter(MusicWriter& writer, bool rhythm) : writer_(writer), rhythm_(rhythm) {}

  void write(const std::vector<Message>& messages) {
    const std::vector<std::pair<std::size_t, std::size_t>> ticks = ticks_of(messages);
    for (std::size_t t = 0; t < ticks.size(); ++t) {
      std::array<bool, 256> next{};  // the statuses the next tick begins with at best
      if (t + 1 < ticks.size()) {
        for (std::size_t i = ticks[t + 1].first; i < ticks[t + 1].second; ++i) next[messages[i].bytes[0]] = true;
      }
      tick(std::span<const Message>(messages.data() + ticks[t].first, ticks[t].second - ticks[t].first), next);
    }
  }

 private:
  bool pooled(const Message& m) const { return !(rhythm_ && m.channel() >= kFirstRhythmChannel); }

  // Channels that the next tick has too go last, so that it can begin under
  // the status this one ends with.
  void tick(std::span<const Message> tick, const std::array<bool, 256>& next) {
    for (auto& q : queues_) q.clear();
    heads_.fill(0);
    offs_.clear();
    emitted_.assign(tick.size(), false);
    int pending_ons = 0;
    for (std::size_t i = 0; i < tick.size(); ++i) {
      queues_[tick[i].channel()].push_back(i);
      if (tick[i].key_off && pooled(tick[i])) offs_.push_back(i);
      if (tick[i].key_on && pooled(tick[i])) ++pending_ons;
    }
    const int capacity = rhythm_ ? kRhythmMelodicVoices : kMelodicVoices;
    std::size_t next_off = 0;  // into offs_: the first not yet written
    for (std::size_t left = tick.size(); left > 0; --left) {
      while (next_off < offs_.size() && emitted_[offs_[next_off]]) ++next_off;
      const std::size_t first_off = next_off < offs_.size() ? offs_[next_off] : kNever;
      std::size_t chosen = kNever, earliest = kNever;
      std::pair<bool, std::size_t> best{};
      for (std::size_t c = 0; c < kChannels; ++c) {
        const auto& q = queues_[c];
        if (heads_[c] == q.size()) continue;
        const std::size_t i = q[heads_[c]];
        earliest = std::min(earliest, i);
        const Message& m = tick[i];
        if (m.key_on && pooled(m) && first_off < i && sounding_ + pending_ons > capacity) continue;
        if (m.bytes[0] == writer_.running()) {
          chosen = i;
          break;
        }
        const std::pair<bool, std::size_t> rank{!next[tick[q.back()].bytes[0]], q.size() - heads_[c]};
        if (chosen == kNever || rank > best) {
          chosen = i;
          best = rank;
        }
      }
      if (chosen == kNever) chosen = earliest;  // cannot happen: the voicing leaves room
      const Message& m = tick[chosen];
      writer_.event(m.tick, std::span<const std::uint8_t>(m.bytes.data(), m.size));
      ++heads_[m.channel()];
      emitted_[chosen] = true;
      if (pooled(m)) sounding_ += m.sounding_change();
      if (pooled(m) && m.key_on) --pending_ons;
    }
  }

  MusicWriter& writer_;
  bool rhythm_;
  int sounding_ = 0;
  // Each tick's messages by channel, how many of each are written, its
  // note-offs in order, and which are written.
  std::array<std::vector<std::size_t>, kChannels> queues_;
  std::array<std::size_t, kChannels> heads_{};
  std::vector<std::size_t> offs_;
  std::vector<bool> emitted_;
};

// Where the notes go. A channel that bends keeps its notes on its own CMF
// channel, which its bends move; every other note (the drums, the channels
// that never bend) goes to the shared channels, each holding one record at
// a time: to one that holds its record already, else to the one whose
// record is needed again the latest (the fewest program changes there can
// be), never to one that sounds its key.
class ChannelPlan {
 public:
  ChannelPlan(const Voicing& voicing, const std::vector<int>& entries, bool rhythm) : entries_(entries) {
    std::array<bool, kChannels> bends{};
    for (const CmfEvent& e : voicing.events) {
      if (e.type == CmfEvent::Type::bend && e.bend != kBendCentre) bends[e.channel] = true;
    }
    const int last_shared = rhythm ? kFirstRhythmChannel - 1 : kChannels - 1;
    for (int c = 0; c < kChannels; ++c) {
      own_[static_cast<std::size_t>(c)] = bends[static_cast<std::size_t>(c)] || c > last_shared;
      if (!own_[static_cast<std::size_t>(c)]) shared_.push_back(static_cast<std::uint8_t>(c));
    }
    // The next note-on that asks for the same record, for every note-on.
    next_use_.assign(entries.size(), kNever);
    next_of_entry_.fill(kNever);  // until its first: never, then where it comes next
    for (std::size_t i = entries.size(); i-- > 0;) {
      if (entries[i] < 0) continue;
      auto& later = next_of_entry_[static_cast<std::size_t>(entries[i])];
      next_use_[i] = later;
      later = i;
    }
  }

  bool own_channel(std::uint8_t c) const { return own_[c] || shared_.empty(); }

  // The CMF channel for the note-on at `event` (of record `entry`, key `key`).
  // A channel whose bend differs from the record's (a second voice's fine
  // tuning) takes it only while nothing sounds there.
  std::uint8_t channel_for(std::size_t event, std::uint8_t logical, std::uint8_t key,
                           const std::array<int, kChannels>& program, const std::array<std::uint16_t, kChannels>& bend,
                           std::uint16_t wanted_bend,
                           const std::array<std::array<std::uint8_t, 128>, kChannels>& sounding,
                           const std::array<int, kChannels>& busy) {
    const int entry = entries_[event];
    next_of_entry_[static_cast<std::size_t>(entry)] = next_use_[event];
    if (own_channel(logical)) return logical;
    std::optional<std::uint8_t> holding, latest;
    std::size_t latest_use = 0;
    std::array<int, kMaxInstruments> copies{};  // a record on more than one channel is needed on one
    for (const std::uint8_t c : shared_) ++copies[static_cast<std::size_t>(program[c])];
    for (const std::uint8_t c : shared_) {
      if (sounding[c][key] != 0) continue;
      if (bend[c] != wanted_bend && busy[c] != 0) continue;
      if (program[c] == entry && bend[c] == wanted_bend) {
        holding = c;
        break;
      }
      const auto held = static_cast<std::size_t>(program[c]);
      const std::size_t use = copies[held] > 1 ? kNever : next_of_entry_[held];
      if (!latest || use > latest_use) {
        latest = c;
        latest_use = use;
      }
    }
    if (holding) return *holding;
    if (latest) return *latest;
    return shared_.front();  // the key sounds on every shared channel: it strikes again
  }

 private:
  const std::vector<int>& entries_;
  std::array<bool, kChannels> own_{};
  std::vector<std::uint8_t> shared_;
  std::vector<std::size_t> next_use_;
  std::array<std::size_t, kMaxInstruments> next_of_entry_{};
};

}  // namespace

CmfMusic encode_music(const Voicing& voicing, const bank::Bank& bank, double ticks_per_second) {
  CmfMusic song;
  std::map<SoundId, std::set<int>> levels;
  bool rhythm = false;
  for (const CmfEvent& e : voicing.events) {
    if (e.type == CmfEvent::Type::note_on && !e.removed) levels[e.sound].insert(e.attenuation);
    if (e.type == CmfEvent::Type::rhythm_on) rhythm = true;
  }
  const int step = level_step(levels);
  song.level_step = step;

  // Table entries in the order the music first asks for them; past 128 (a
  // song of more sounds than that) a note takes the first entry.
  std::map<Variant, std::uint8_t> table;
  auto entry_of = [&](const CmfEvent& e) -> std::uint8_t {
    const Variant v{e.sound, step > bank::kMaxAttenuation ? 0 : quantized(e.attenuation, step)};
    const auto it = table.find(v);
    if (it != table.end()) return it->second;
    if (song.instruments.size() >= kMaxInstruments) return 0;
    const auto index = static_cast<std::uint8_t>(song.instruments.size());
    song.instruments.push_back(record_of(bank, v));
    table.emplace(v, index);
    return index;
  };
  std::vector<int> entries(voicing.events.size(), -1);
  for (std::size_t i = 0; i < voicing.events.size(); ++i) {
    const CmfEvent& e = voicing.events[i];
    if (e.type == CmfEvent::Type::note_on && !e.removed) entries[i] = entry_of(e);
  }

  ChannelPlan plan(voicing, entries, rhythm);
  std::vector<Message> messages;
  auto message = [&](std::uint32_t tick, std::initializer_list<std::uint8_t> bytes) -> Message& {
    Message m;
    m.tick = tick;
    std::copy(bytes.begin(), bytes.end(), m.bytes.begin());
    m.size = static_cast<std::uint8_t>(bytes.size());
    messages.push_back(m);
    return messages.back();
  };
  std::array<int, kChannels> program{};  // the driver starts every channel on entry 0
  std::array<std::uint16_t, kChannels> bend{};
  bend.fill(kBendCentre);
  std::array<std::array<std::uint8_t, 128>, kChannels> sounding{};
  // Where each logical channel's sounding keys went.
  std::array<std::array<std::array<std::uint8_t, 128>, kChannels>, 2> placed{};  // first and second voices
  std::array<int, kChannels> busy{};                                             // notes sounding, by channel
  for (std::size_t i = 0; i < voicing.events.size(); ++i) {
    const CmfEvent& e = voicing.events[i];
    if (e.removed) continue;
    switch (e.type) {
      case CmfEvent::Type::rhythm_on:
        message(e.tick, {0xB0, kRhythmController, 1}).barrier = true;
        break;
      case CmfEvent::Type::note_on: {
        if (e.second && plan.own_channel(e.channel)) break;  // a channel that bends plays the first voice alone
        const std::uint16_t wanted = e.second ? fine_tuning_bend(bank, e.sound) : kBendCentre;
        const std::uint8_t c = plan.channel_for(i, e.channel, e.key, program, bend, wanted, sounding, busy);
        if (!plan.own_channel(e.channel) && bend[c] != wanted) {
          bend[c] = wanted;
          message(e.tick, {static_cast<std::uint8_t>(0xE0 | c), static_cast<std::uint8_t>(wanted & 0x7F),
                           static_cast<std::uint8_t>(wanted >> 7)});
        }
        if (program[c] != entries[i]) {
          message(e.tick, {static_cast<std::uint8_t>(0xC0 | c), static_cast<std::uint8_t>(entries[i])});
          program[c] = entries[i];
        }
        message(e.tick, {static_cast<std::uint8_t>(0x90 | c), e.key, std::max<std::uint8_t>(e.velocity, 1)}).key_on =
            true;
        placed[e.second ? 1 : 0][e.channel][e.key] = c;
        if (sounding[c][e.key] < 255) ++sounding[c][e.key];
        ++busy[c];
        ++(e.second ? song.second_voices : song.notes);
        song.channels.insert(c);
        break;
      }
      case CmfEvent::Type::note_off: {
        if (e.second && plan.own_channel(e.channel)) break;
        const std::uint8_t c = plan.own_channel(e.channel) ? e.channel : placed[e.second ? 1 : 0][e.channel][e.key];
        if (sounding[c][e.key] > 0) --sounding[c][e.key];
        if (busy[c] > 0) --busy[c];
        message(e.tick, {static_cast<std::uint8_t>(0x90 | c), e.key, 0}).key_off = true;
        break;
      }
      case CmfEvent::Type::bend: {
        const std::uint8_t c = e.channel;
        if (!plan.own_channel(c) || bend[c] == e.bend) break;
        bend[c] = e.bend;
        message(e.tick, {static_cast<std::uint8_t>(0xE0 | c), static_cast<std::uint8_t>(e.bend & 0x7F),
                         static_cast<std::uint8_t>(e.bend >> 7)});
        ++song.bends;
        song.channels.insert(c);
        break;
      }
    }
  }
  join_key_offs(messages, ticks_per_second, rhythm);
  merge_releases(messages);
  MusicWriter writer(song.music);
  TickWriter(writer, rhythm).write(messages);
  const std::array<std::uint8_t, 3> end = {0xFF, 0x2F, 0x00};
  writer.event(voicing.end_tick, end);
  return song;
}

}  // namespace convert::midi
