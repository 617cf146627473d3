#include "convert/cmf/chip_notes.h"

#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace convert::cmf {

namespace {

// BDh key bits by drum, and the voice whose pitch each drum takes.
constexpr std::array<std::uint8_t, 5> kDrumBits = {0x10, 0x08, 0x04, 0x02, 0x01};
constexpr std::array<int, 5> kDrumPitchVoice = {6, 7, 8, 8, 7};

}  // namespace

std::vector<ChipNote> chip_notes(const std::vector<register_log::OplWrite>& writes) {
  std::array<std::uint8_t, 256> regs{};
  std::array<std::optional<std::size_t>, 14> sounding{};  // index into notes by voice
  std::vector<ChipNote> notes;
  auto key_on = [&](int voice, int pitch_voice, std::int64_t at) {
    ChipNote n;
    n.voice = voice;
    n.on = at;
    n.f_number = static_cast<std::uint16_t>(regs[static_cast<std::size_t>(0xA0 + pitch_voice)] |
                                            ((regs[static_cast<std::size_t>(0xB0 + pitch_voice)] & 3) << 8));
    n.block = static_cast<std::uint8_t>((regs[static_cast<std::size_t>(0xB0 + pitch_voice)] >> 2) & 7);
    sounding[static_cast<std::size_t>(voice)] = notes.size();
    notes.push_back(n);
  };
  auto key_off = [&](int voice, std::int64_t at) {
    auto& s = sounding[static_cast<std::size_t>(voice)];
    if (s) notes[*s].off = at;
    s.reset();
  };
  for (const auto& w : writes) {
    const std::uint8_t before = regs[w.reg];
    regs[w.reg] = w.value;
    if (w.reg >= 0xB0 && w.reg <= 0xB8) {
      const int v = w.reg - 0xB0;
      const bool was = (before & 0x20) != 0, now = (w.value & 0x20) != 0;
      if (was && !now) key_off(v, w.sample);
      if (!was && now) key_on(v, v, w.sample);
    } else if (w.reg == 0xBD) {
      for (std::size_t d = 0; d < kDrumBits.size(); ++d) {
        const bool was = (before & 0x20) != 0 && (before & kDrumBits[d]) != 0;
        const bool now = (w.value & 0x20) != 0 && (w.value & kDrumBits[d]) != 0;
        const int voice = ChipNote::kFirstDrum + static_cast<int>(d);
        if (was && !now) key_off(voice, w.sample);
        if (!was && now) key_on(voice, kDrumPitchVoice[d], w.sample);
      }
    }
  }
  return notes;
}

namespace {

// Where each chip note's voice is let go: across strikes of the same key on
// the same voice in the same sample (a key struck again while it sounds), to
// its final release. Chip note i is the music's note i.
std::vector<std::int64_t> released_at(const std::vector<ChipNote>& chip, const std::vector<Note>& music,
                                      std::size_t n) {
  std::vector<std::int64_t> end(n);
  std::map<int, std::size_t> later;  // by voice: the next note on it
  for (std::size_t i = n; i-- > 0;) {
    end[i] = chip[i].off;
    const auto next = later.find(chip[i].voice);
    if (next != later.end()) {
      const std::size_t j = next->second;
      const bool struck_again =
          music[j].channel == music[i].channel && music[j].key == music[i].key && music[j].struck_while_held;
      if (chip[j].on == chip[i].off && (struck_again || chip[i].drum())) end[i] = end[j];
    }
    later[chip[i].voice] = i;
  }
  return end;
}

// Whether a note that found no voice free took chip note i's voice in the
// sample it was let go.
bool taken_by_another(const std::vector<ChipNote>& chip, const std::vector<Note>& music, std::size_t i,
                      std::int64_t at) {
  for (std::size_t j = i + 1; j < chip.size() && j < music.size() && chip[j].on <= at; ++j) {
    if (chip[j].voice == chip[i].voice && chip[j].on == at && music[j].found_every_voice_held) return true;
  }
  return false;
}

}  // namespace

ChipCheck check_chip(const ::cmf::Song& song, const NoteList& notes, const std::vector<ChipNote>& chip) {
  ChipCheck c;
  c.note_ons = notes.notes.size();
  c.key_ons = chip.size();
  const std::size_t n = std::min(c.note_ons, c.key_ons);
  if (n == 0) return c;
  // The timer's divisor as the show sets it, and the chip's samples a tick.
  constexpr double kChipRate = 49'716.0;
  const double samples_a_tick = ::cmf::timer_divisor(song.ticks_per_second) * kChipRate / ::cmf::kTimerInputHz;
  const double origin = static_cast<double>(chip[0].on) - static_cast<double>(notes.notes[0].on_tick) * samples_a_tick;
  const auto sample_of = [&](std::uint64_t tick) { return origin + static_cast<double>(tick) * samples_a_tick; };
  constexpr double kSlack = 2.0;

  const auto released = released_at(chip, notes.notes, n);
  for (std::size_t i = 0; i < n; ++i) {
    const Note& note = notes.notes[i];
    bool fault = false;
    if (std::abs(static_cast<double>(chip[i].on) - sample_of(note.on_tick)) <= kSlack) {
      ++c.on_time;
    } else {
      fault = true;
    }
    const double free_at = sample_of(note.key_free_tick);
    const double let_go = released[i] < 0 ? free_at : static_cast<double>(released[i]);
    if (let_go < free_at - kSlack) {
      if (!chip[i].drum() && taken_by_another(chip, notes.notes, i, released[i])) {
        ++c.cut_for_a_new_note;
      } else {
        ++c.let_go_early;
        fault = true;
      }
    } else if (let_go > free_at + kSlack && !chip[i].drum()) {
      // A drum sounds on while any key of its channel is held.
      ++c.held_too_long;
      fault = true;
    }
    if (fault && c.first_fault == SIZE_MAX) c.first_fault = i;
  }
  return c;
}

}  // namespace convert::cmf
