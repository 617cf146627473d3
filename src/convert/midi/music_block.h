#pragma once

// The voiced song as CMF: its instrument table (each bank sound at the
// loudness levels its notes need, at most 128 records) and its music block
// (the notes on the CMF channels that hold their records, a program change
// only where none does, delta times, running status kept by the order of
// each tick's messages, the notes that end together on a channel that then
// falls silent released by one all-notes-off, the end event).

#include <cstdint>
#include <set>
#include <vector>

#include "convert/bank/genmidi.h"
#include "convert/midi/voicing.h"
#include "format/cmf/cmf_writer.h"

namespace convert::midi {

inline constexpr std::size_t kMaxInstruments = 128;

struct CmfMusic {
  std::vector<std::uint8_t> music;
  std::vector<cmf::Instrument> instruments;
  std::set<int> channels;  // those the music uses
  std::uint32_t notes = 0;
  std::uint32_t second_voices = 0;
  std::uint32_t bends = 0;
  int level_step = 1;  // the loudness levels' spacing, in 0.75 dB steps
};

// `ticks_per_second`: the song's clock, as the driver's timer really runs it.
CmfMusic encode_music(const Voicing& voicing, const bank::Bank& bank, double ticks_per_second);

}  // namespace convert::midi
