#include "convert/midi/music_block.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "convert/bank/cmf_record.h"
#include "format/cmf/cmf_events.h"

namespace convert::midi {
namespace {

constexpr std::uint8_t kRhythmController = ::cmf::events::kRhythmMode;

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
  return v.sound.single_operator ? bank::cmf_single_operator_record(in.voice(), v.attenuation)
                                 : bank::cmf_record(in.voice(), v.attenuation);
}

class MusicWriter {
 public:
  explicit MusicWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void event(std::uint32_t tick, std::initializer_list<std::uint8_t> bytes) {
    const std::vector<std::uint8_t> delta = cmf::variable_length(tick - last_tick_);
    out_.insert(out_.end(), delta.begin(), delta.end());
    last_tick_ = tick;
    auto it = bytes.begin();
    const std::uint8_t status = *it;
    if (status != running_ || status >= 0xF0) out_.push_back(status);
    running_ = status < 0xF0 ? status : 0;
    out_.insert(out_.end(), it + 1, bytes.end());
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint32_t last_tick_ = 0;
  std::uint8_t running_ = 0;
};

}  // namespace

CmfMusic encode_music(const Voicing& voicing, const bank::Bank& bank) {
  CmfMusic song;
  std::map<SoundId, std::set<int>> levels;
  for (const CmfEvent& e : voicing.events) {
    if (e.type == CmfEvent::Type::note_on && !e.removed) levels[e.sound].insert(e.attenuation);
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

  MusicWriter writer(song.music);
  std::array<int, 16> program{};  // the driver starts every channel on entry 0
  std::array<std::uint16_t, 16> bend{};
  bend.fill(8192);
  for (const CmfEvent& e : voicing.events) {
    if (e.removed) continue;
    const std::uint8_t c = e.channel;
    switch (e.type) {
      case CmfEvent::Type::rhythm_on:
        writer.event(e.tick, {0xB0, kRhythmController, 1});
        break;
      case CmfEvent::Type::note_on: {
        const std::uint8_t entry = entry_of(e);
        if (program[c] != entry) {
          writer.event(e.tick, {static_cast<std::uint8_t>(0xC0 | c), entry});
          program[c] = entry;
        }
        writer.event(e.tick, {static_cast<std::uint8_t>(0x90 | c), e.key, std::max<std::uint8_t>(e.velocity, 1)});
        ++song.notes;
        song.channels.insert(c);
        break;
      }
      case CmfEvent::Type::note_off:
        writer.event(e.tick, {static_cast<std::uint8_t>(0x90 | c), e.key, 0});
        break;
      case CmfEvent::Type::bend:
        if (bend[c] == e.bend) break;
        bend[c] = e.bend;
        writer.event(e.tick, {static_cast<std::uint8_t>(0xE0 | c), static_cast<std::uint8_t>(e.bend & 0x7F),
                              static_cast<std::uint8_t>(e.bend >> 7)});
        ++song.bends;
        song.channels.insert(c);
        break;
    }
  }
  writer.event(voicing.end_tick, {0xFF, 0x2F, 0x00});
  return song;
}

}  // namespace convert::midi
