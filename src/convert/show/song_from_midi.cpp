#include "convert/bank/genmidi.h"
#include "convert/midi/midi_to_cmf.h"
#include "convert/show/progress.h"
#include "convert/show/song_maker.h"

namespace convert::show {
namespace {

const bank::BankResult& shared_bank() {
  static const bank::BankResult bank = bank::load_bank_file(bank::default_bank_path());
  return bank;
}

std::string cut_note(const midi::ConvertReport& report) {
  std::string note = std::string(cut_note_start) + Progress::clock_text(*report.cut_seconds);
  if (report.cut_bar) note += " (the end of bar " + std::to_string(*report.cut_bar) + ")";
  return note + " of " + Progress::clock_text(report.midi_seconds) + " to fit the show's 65,532 bytes";
}

void add_note(std::string& notes, const std::string& note) {
  if (!notes.empty()) notes += "; ";
  notes += note;
}

}  // namespace

MadeSong song_from_midi(const std::vector<std::uint8_t>& bytes, const std::string& file_name, const SongTexts& texts) {
  const bank::BankResult& bank = shared_bank();
  if (!bank.bank) throw SongError("the General MIDI bank cannot be read: " + bank.error);

  midi::ConvertOptions options;
  options.fit = true;  // many MIDI files are long loops: the longest song that fits
  options.title = texts.title;
  options.composer = texts.composer;
  const midi::ConvertResult result = midi::convert_midi(bytes, file_name, *bank.bank, options);
  if (!result.ok()) throw SongError(result.error);
  // The converted song is judged as the show judges every song.
  MadeSong song = checked_cmf(result.song->cmf);
  const midi::ConvertReport& report = result.song->report;
  if (report.cut_seconds) add_note(song.note, cut_note(report));
  if (report.thinned_to_fit) add_note(song.note, "pitch bends thinned to fit");
  if (report.notes_dropped_for_voices > 0)
    add_note(song.note, std::to_string(report.notes_dropped_for_voices) +
                            (report.notes_dropped_for_voices == 1 ? " note" : " notes") +
                            " dropped for want of voices");
  return song;
}

}  // namespace convert::show
