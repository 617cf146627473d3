#include "song_measures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

#include "convert/cmf/chip_notes.h"
#include "convert/midi/tempo_map.h"
#include "format/register_log/opl_log_reader.h"

namespace figures {

MidiNotes midi_notes(const convert::midi::MidiFile& file) {
  using convert::midi::MidiKind;
  const convert::midi::TempoMap tempo(file);
  MidiNotes out;
  std::map<std::pair<int, int>, int> sounding;
  int all = 0, melodic = 0;
  for (const auto& e : file.events) {
    const bool on = e.kind == MidiKind::note_on;
    const bool off = e.kind == MidiKind::note_off;
    if (!on && !off) continue;
    int& count = sounding[{e.channel, e.a}];
    const int before = count > 0 ? 1 : 0;
    if (on) {
      out.starts.push_back(tempo.seconds(e.tick));
      ++count;
    } else if (count > 0) {
      --count;
    }
    const int delta = (count > 0 ? 1 : 0) - before;
    all += delta;
    if (e.channel != 9) melodic += delta;
    out.most_at_once = std::max(out.most_at_once, all);
    out.most_melodic_at_once = std::max(out.most_melodic_at_once, melodic);
  }
  std::sort(out.starts.begin(), out.starts.end());
  out.length = file.events.empty() ? 0 : tempo.seconds(file.events.back().tick);
  return out;
}

std::optional<ChipLog> read_chip_log(const std::filesystem::path& path, std::string& error) {
  const auto writes = register_log::read_opl_log_file(path, error);
  if (!writes) return std::nullopt;
  ChipLog log;
  for (const auto& w : *writes) log.writes.push_back(w.sample);
  for (const auto& note : convert::cmf::chip_notes(*writes)) log.key_ons.push_back(note.on);
  std::sort(log.key_ons.begin(), log.key_ons.end());
  return log;
}

PlayTimes read_play_times(const std::filesystem::path& trace) {
  std::ifstream in(trace);
  PlayTimes t;
  std::string line;
  auto time_of = [](const std::string& l) {
    const std::size_t at = l.find("\"t\":");
    return at == std::string::npos ? -1.0 : std::stod(l.substr(at + 4));
  };
  while (std::getline(in, line)) {
    if (t.play < 0 && line.find("\"ev\":\"fm\",\"fn\":6") != std::string::npos) t.play = time_of(line);
    if (t.play >= 0 && t.fade < 0 && line.find("\"ev\":\"palette\"") != std::string::npos) t.fade = time_of(line);
  }
  return t;
}

Timing match_key_ons(const std::vector<double>& midi, const std::vector<double>& key_ons) {
  constexpr double kWindow = 0.050;
  Timing t;
  std::vector<bool> taken(midi.size(), false);
  double sum = 0;
  for (const double k : key_ons) {
    auto it = std::lower_bound(midi.begin(), midi.end(), k - kWindow);
    std::optional<std::size_t> best;
    for (; it != midi.end() && *it <= k + kWindow; ++it) {
      const auto i = static_cast<std::size_t>(it - midi.begin());
      if (taken[i]) continue;
      if (!best || std::abs(*it - k) < std::abs(midi[*best] - k)) best = i;
    }
    if (!best) continue;
    taken[*best] = true;
    const double ms = std::abs(midi[*best] - k) * 1000;
    ++t.matched;
    if (ms <= 2.0) ++t.within_2ms;
    t.worst_ms = std::max(t.worst_ms, ms);
    sum += ms;
  }
  t.mean_ms = t.matched == 0 ? 0 : sum / static_cast<double>(t.matched);
  return t;
}

}  // namespace figures
