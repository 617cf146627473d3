#include "support/cmf_reader.h"

#include <map>

#include "convert/cmf/cmf_notes.h"
#include "format/cmf/cmf_reader.h"

namespace testing_support {

CmfFile read_cmf(const std::vector<std::uint8_t>& bytes) {
  CmfFile f;
  const std::optional<cmf::Song> song = cmf::read_song(bytes, f.error);
  if (!song) return f;
  static_cast<cmf::Song&>(f) = *song;
  f.ended = true;  // the reader reads music only up to its end event
  f.end_tick = static_cast<std::uint32_t>(song->parsed.end_tick);
  std::array<int, 16> program{};
  std::vector<int> programs_of_note_ons;
  for (const cmf::MusicEvent& e : song->parsed.events) {
    if (!e.channel_message()) continue;
    f.events.push_back({static_cast<std::uint32_t>(e.tick), e.status, e.data1, e.data2});
    if (bytes[e.offset] < 0x80) ++f.running_status_bytes;
    if (e.kind() == cmf::EventKind::program) program[static_cast<std::size_t>(e.channel())] = e.data1;
    if (e.kind() == cmf::EventKind::note_on)
      programs_of_note_ons.push_back(program[static_cast<std::size_t>(e.channel())]);
  }
  const convert::cmf::NoteList list = convert::cmf::notes_of(song->parsed);
  for (std::size_t i = 0; i < list.notes.size(); ++i) {
    const convert::cmf::Note& n = list.notes[i];
    f.notes_in_order.push_back({static_cast<std::uint8_t>(n.channel), static_cast<std::uint8_t>(n.key),
                                static_cast<std::uint32_t>(n.on_tick), static_cast<std::uint32_t>(n.off_tick),
                                i < programs_of_note_ons.size() ? programs_of_note_ons[i] : 0});
    if (n.struck_while_held) f.unpaired_note_event = true;
  }
  if (list.offs_without_a_note > 0) f.unpaired_note_event = true;
  f.struck_with_every_voice_held = list.struck_with_every_voice_held;
  return f;
}

std::vector<CmfFile::Event> CmfFile::of_kind(std::uint8_t high_nibble) const {
  std::vector<Event> out;
  for (const Event& e : events)
    if ((e.status >> 4) == high_nibble) out.push_back(e);
  return out;
}

std::optional<CmfFile::Event> CmfFile::unpaired() const {
  if (!unpaired_note_event) return std::nullopt;
  std::map<std::pair<int, int>, bool> sounding;
  for (const Event& e : events) {
    const int kind = e.status >> 4;
    const bool on = kind == 0x9 && e.b > 0;
    const bool off = kind == 0x8 || (kind == 0x9 && e.b == 0);
    if (!on && !off) continue;
    bool& now = sounding[{e.status & 0x0F, e.a}];
    if (now == on) return e;
    now = on;
  }
  return Event{};
}

}  // namespace testing_support
