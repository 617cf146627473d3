#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/cmf/cmf_notes.h"
#include "format/cmf/cmf_reader.h"
#include "format/register_log/opl_register_log.h"

namespace convert::cmf {

// A note as the chip was told it, read back from its register writes
// (tambrix --opl-log): a melodic voice keyed on through B0h+v bit 5, or in
// rhythm mode a drum keyed through BDh.
struct ChipNote {
  static constexpr int kFirstDrum = 9;  // 9 + drum: bass drum, snare, tom-tom, cymbal, hi-hat

  int voice = 0;
  std::int64_t on = 0;    // the sample of the key-on
  std::int64_t off = -1;  // the sample of the key-off; -1: still keyed at the log's end
  std::uint16_t f_number = 0;
  std::uint8_t block = 0;
  bool drum() const { return voice >= kFirstDrum; }
};

// Every key-on of the log, in the order the chip got them.
std::vector<ChipNote> chip_notes(const std::vector<register_log::OplWrite>& writes);

// A song's notes against the chip's key-ons, the n-th note-on of the music
// against the n-th key-on of the log.
struct ChipCheck {
  std::size_t note_ons = 0;
  std::size_t key_ons = 0;
  std::size_t on_time = 0;             // key-ons at their note-on's tick
  std::size_t let_go_early = 0;        // keys let go before the note-off that frees them: lost notes
  std::size_t held_too_long = 0;       // keys still keyed after it
  std::size_t cut_for_a_new_note = 0;  // voices taken by another note while held: no voice was free
  std::size_t first_fault = SIZE_MAX;  // the first note that was not on time, lost or held too long

  bool faithful() const {
    return key_ons == note_ons && on_time == note_ons && let_go_early == 0 && held_too_long == 0;
  }
};

// The chip's timing is the driver's timer at the song's clock, from the
// first key-on; a key-on counts as on time within two samples.
ChipCheck check_chip(const ::cmf::Song& song, const NoteList& notes, const std::vector<ChipNote>& chip);

}  // namespace convert::cmf
