#include "convert/cmf/song_report.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "program/music/song_capacity.h"

namespace convert::cmf {

namespace {

// The highest key the chip can sound: F#8; G8 lies above its top frequency,
// 1,023 x 49,716 / 2^13 Hz.
constexpr int kHighestKey = 114;

const char* const kDrumNames[5] = {"bass drum", "snare", "tom-tom", "cymbal", "hi-hat"};

std::string controller_name(int number) {
  switch (number) {
    case ::cmf::kMarkerController:
      return "marker";
    case ::cmf::kRhythmController:
      return "rhythm mode";
    case ::cmf::kTransposeUpController:
      return "transpose up";
    case ::cmf::kTransposeDownController:
      return "transpose down";
    case ::cmf::kAllSoundOffController:
      return "all sound off";
    case ::cmf::kAllNotesOffController:
      return "all notes off";
    default:
      return "";
  }
}

std::string hex(unsigned v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*x", width, v);
  return buf;
}

std::string fixed(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// "1 note", "2 notes".
std::string count_of(std::size_t n, const std::string& thing, const std::string& things) {
  return std::to_string(n) + " " + (n == 1 ? thing : things);
}

std::string version_text(std::uint16_t v) { return std::to_string(v >> 8) + "." + std::to_string(v & 0xFF); }

std::string when(const ::cmf::Song& song, std::uint64_t tick) {
  const auto s = seconds_at(song, tick);
  return s ? fixed(*s, 2) + " s" : "tick " + std::to_string(tick);
}

}  // namespace

std::string key_name(int key) {
  static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  return std::string(names[key % 12]) + std::to_string(key / 12 - 1);
}

std::optional<double> seconds_at(const ::cmf::Song& song, std::uint64_t tick) {
  if (song.ticks_per_second == 0) return std::nullopt;
  return static_cast<double>(tick) / song.ticks_per_second;
}

SongReport report_song(const ::cmf::Song& song) {
  SongReport r;
  bool rhythm = false;
  for (const ::cmf::MusicEvent& e : song.parsed.events) {
    if (!e.channel_message()) {
      const ::cmf::EventKind k = e.kind();
      (k == ::cmf::EventKind::sysex ? r.sysex : k == ::cmf::EventKind::meta ? r.meta : r.system)++;
      continue;
    }
    EventCounts& c = r.channels[static_cast<std::size_t>(e.channel())];
    switch (e.kind()) {
      case ::cmf::EventKind::note_on:
        ++c.note_on;
        if (rhythm && e.channel() >= ::cmf::kFirstDrumChannel)
          ++r.drum_notes[static_cast<std::size_t>(e.channel() - 11)];
        if (e.data1 > kHighestKey) ++r.notes_above_the_chip;
        break;
      case ::cmf::EventKind::note_off:
        ++c.note_off;
        break;
      case ::cmf::EventKind::note_on_zero:
        ++c.note_on_zero;
        break;
      case ::cmf::EventKind::controller:
        ++c.controller;
        ++r.controllers[e.data1];
        if (e.data1 == ::cmf::kMarkerController) r.markers.push_back(e.data2);
        if (e.data1 == ::cmf::kRhythmController && (e.data2 != 0) != rhythm) {
          rhythm = e.data2 != 0;
          ++r.rhythm_switches;
          if (rhythm && !r.rhythm_on_tick) r.rhythm_on_tick = e.tick;
        }
        break;
      case ::cmf::EventKind::program:
        ++c.program;
        if (e.data1 >= song.instruments.size()) ++r.programs_past_the_table;
        break;
      case ::cmf::EventKind::pitch_bend:
        ++c.pitch_bend;
        break;
      default:
        ++c.pressure;
        break;
    }
  }
  for (const EventCounts& c : r.channels) {
    r.all.note_on += c.note_on;
    r.all.note_off += c.note_off;
    r.all.note_on_zero += c.note_on_zero;
    r.all.controller += c.controller;
    r.all.program += c.program;
    r.all.pitch_bend += c.pitch_bend;
    r.all.pressure += c.pressure;
  }
  r.notes = notes_of(song.parsed);
  for (const Note& n : r.notes.notes) {
    r.notes_struck_while_held += n.struck_while_held ? 1 : 0;
    r.notes_held_to_the_end += n.end == NoteEnd::music_end ? 1 : 0;
  }

  const ::cmf::Layout& at = song.layout;
  auto remark = [&](std::string text) { r.remarks.push_back(std::move(text)); };
  if (song.version < 0x0101) remark("version " + version_text(song.version) + ": the show refuses versions before 1.1");
  if (at.file_bytes > kSongCapacity) {
    remark(std::to_string(at.file_bytes) + " bytes: the show refuses songs above 65,532 bytes");
  }
  if (at.instrument_offset % 2 != 0) remark("the instrument block starts at an odd offset: the show moves it first");
  if (song.ticks_per_second == 0) remark("no clock rate (0 ticks a second): the length in seconds is unknown");
  if (song.instruments.empty()) remark("no instruments: every channel plays the driver's own plain tone");
  for (auto [offset, what] : {std::pair{at.title_offset, "title"}, std::pair{at.composer_offset, "composer"},
                              std::pair{at.remarks_offset, "remarks"}}) {
    if (offset != 0 && offset >= at.file_bytes) {
      remark(std::string("the ") + what + "'s offset lies past the file's end: it reads as empty");
    }
  }
  if (r.programs_past_the_table > 0) {
    remark(
        count_of(static_cast<std::size_t>(r.programs_past_the_table), "program change names", "program changes name") +
        " an instrument past the table: the driver keeps the channel's instrument");
  }
  if (r.notes.offs_without_a_note > 0) {
    remark(count_of(static_cast<std::size_t>(r.notes.offs_without_a_note), "note-off", "note-offs") +
           " for a key that held no note");
  }
  if (r.notes_held_to_the_end > 0) {
    remark(count_of(static_cast<std::size_t>(r.notes_held_to_the_end), "note is", "notes are") +
           " still held when the music ends");
  }
  if (r.notes_above_the_chip > 0) {
    remark(count_of(static_cast<std::size_t>(r.notes_above_the_chip), "note lies", "notes lie") +
           " above F#8, the chip's highest: they sound lower");
  }
  if (r.notes.struck_with_every_voice_held > 0) {
    remark(count_of(static_cast<std::size_t>(r.notes.struck_with_every_voice_held), "note-on finds", "note-ons find") +
           " every melodic voice held: each cuts the oldest note short");
  }
  if (song.parsed.end_offset < at.file_bytes) {
    remark(count_of(at.file_bytes - song.parsed.end_offset, "byte", "bytes") + " after the music's end event");
  }
  return r;
}

std::string format_report(const std::string& name, const ::cmf::Song& song, const SongReport& r) {
  const ::cmf::Layout& at = song.layout;
  std::ostringstream out;
  out << name << ": CMF version " << version_text(song.version) << ", " << at.file_bytes << " bytes\n";
  out << "title: " << (at.title_offset ? "\"" + song.title + "\"" : "none") << "\n";
  out << "composer: " << (at.composer_offset ? "\"" + song.composer + "\"" : "none") << "\n";
  out << "remarks: " << (at.remarks_offset ? "\"" + song.remarks + "\"" : "none") << "\n";
  out << "clock: " << song.ticks_per_second << " ticks a second, " << song.ticks_per_quarter
      << " a quarter note; tempo " << song.tempo << "\n";
  out << "channels in use (header):";
  for (int channel : song.channels_in_use) out << " " << channel;
  out << (song.channels_in_use.empty() ? " none" : "") << "\n";
  const auto length = seconds_at(song, song.parsed.end_tick);
  out << "length: " << (length ? fixed(*length, 2) + " s" : "unknown") << " (" << song.parsed.end_tick << " ticks)\n";
  out << "music: " << song.parsed.events.size() + 1 << " events from offset " << at.music_offset << " to "
      << song.parsed.end_offset << "\n";

  out << "instruments: " << song.instruments.size() << " at offset " << at.instrument_offset << "\n";
  if (!song.instruments.empty()) {
    out << "    #  20h   40h   60h   80h   e0h   c0h  (modulator/carrier)\n";
    for (std::size_t i = 0; i < song.instruments.size(); ++i) {
      const auto& ins = song.instruments[i].bytes;
      char line[96];
      std::snprintf(line, sizeof line, "  %3zu  %02x/%02x %02x/%02x %02x/%02x %02x/%02x %02x/%02x %02x\n", i, ins[0],
                    ins[1], ins[2], ins[3], ins[4], ins[5], ins[6], ins[7], ins[8], ins[9], ins[10]);
      out << line;
    }
  }

  out << "events by channel:\n";
  out << "  channel  note-on  note-off  on-vel-0  control  program  bend  pressure\n";
  auto row = [&](const std::string& label, const EventCounts& c) {
    char line[128];
    std::snprintf(line, sizeof line, "  %-7s  %7d  %8d  %8d  %7d  %7d  %4d  %8d\n", label.c_str(), c.note_on,
                  c.note_off, c.note_on_zero, c.controller, c.program, c.pitch_bend, c.pressure);
    out << line;
  };
  for (std::size_t ch = 0; ch < r.channels.size(); ++ch) {
    if (r.channels[ch].total() > 0) row(std::to_string(ch), r.channels[ch]);
  }
  row("all", r.all);
  out << "other events: " << r.meta << " meta, " << r.sysex << " sysex, " << r.system << " system\n";
  if (!r.controllers.empty()) {
    out << "controllers:";
    const char* sep = " ";
    for (auto [number, count] : r.controllers) {
      const std::string label = controller_name(number);
      out << sep << hex(static_cast<unsigned>(number), 2) << "h" << (label.empty() ? "" : " " + label) << " x" << count;
      sep = ", ";
    }
    out << "\n";
  }
  if (!r.markers.empty()) {
    out << "markers:";
    for (std::uint8_t m : r.markers) out << " " << int{m};
    out << "\n";
  }

  if (r.rhythm_on_tick) {
    out << "rhythm mode: on from " << when(song, *r.rhythm_on_tick) << " ("
        << count_of(static_cast<std::size_t>(r.rhythm_switches), "switch", "switches") << ");";
    for (std::size_t d = 0; d < r.drum_notes.size(); ++d)
      out << (d ? ", " : " ") << kDrumNames[d] << " " << r.drum_notes[d];
    out << "\n";
  } else {
    out << "rhythm mode: not used\n";
  }
  out << "notes: " << r.notes.notes.size() << "; struck again while their key was held: " << r.notes_struck_while_held;
  const auto first_overlap =
      std::find_if(r.notes.notes.begin(), r.notes.notes.end(), [](const Note& n) { return n.struck_while_held; });
  if (first_overlap != r.notes.notes.end()) {
    out << " (first at " << when(song, first_overlap->on_tick) << ", channel " << first_overlap->channel << " key "
        << first_overlap->key << " " << key_name(first_overlap->key) << ")";
  }
  out << "\n";
  out << "longest polyphony: " << r.notes.longest_polyphony << " melodic keys at once";
  if (r.notes.longest_polyphony > 0) out << ", first at " << when(song, r.notes.longest_polyphony_tick);
  out << " (the chip has " << NoteList::kVoices << " melodic voices, " << NoteList::kRhythmVoices
      << " in rhythm mode)\n";
  for (const std::string& remark : r.remarks) out << "remark: " << remark << "\n";
  return out.str();
}

std::string format_chip_check(const std::string& log_name, const ChipCheck& c) {
  std::ostringstream out;
  out << "chip (" << log_name << "): " << count_of(c.key_ons, "key-on", "key-ons") << " for "
      << count_of(c.note_ons, "note-on", "note-ons") << ", " << c.on_time << " at their tick; " << c.let_go_early
      << " let go before the note-off that frees the key, " << c.held_too_long << " held past it, "
      << c.cut_for_a_new_note << " cut for a note that found no voice free\n";
  out << "chip: " << (c.faithful() ? "every note as the song has it" : "not as the song has it");
  if (c.first_fault != SIZE_MAX) out << ", first at note " << c.first_fault + 1;
  out << "\n";
  return out.str();
}

}  // namespace convert::cmf
