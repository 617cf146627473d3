#pragma once

// The converter run over MIDI bytes with the CMF read back.

#include <cstdint>
#include <vector>

#include "convert/bank/genmidi.h"
#include "convert/midi/midi_to_cmf.h"
#include "support/cmf_reader.h"
#include "support/genmidi_bank.h"
#include "support/midi_file_builder.h"

namespace convert_testing {

struct Conversion {
  convert::midi::ConvertResult result;
  testing_support::CmfFile cmf;
  const convert::midi::ConvertReport& report() const { return result.song->report; }
};

Conversion convert_song(const std::vector<std::uint8_t>& midi, const convert::midi::ConvertOptions& options = {},
                        const convert::bank::Bank& bank = testing_support::marked_bank());

// Ticks of the song's clock for a time in seconds (480 ticks a second, as
// the driver's timer really runs them).
double song_ticks(double seconds);

}  // namespace convert_testing
