#pragma once

// A bank voice as a CMF instrument record, made quieter for the loudness a
// note is to have: the driver has no volume of its own, so loudness lives in
// the record's output levels.

#include "convert/bank/genmidi.h"
#include "format/cmf/cmf_writer.h"

namespace convert::bank {

// The loudest attenuation a level can take (63 x 0.75 dB).
inline constexpr int kMaxAttenuation = 63;

// The voice `attenuation` steps of 0.75 dB quieter: added to the carrier's
// level, and to the modulator's as well when the two operators add (then
// both are heard).
cmf::Instrument cmf_record(const OplVoice& voice, int attenuation);

// A rhythm-mode drum that sounds on one operator (snare, tom-tom, cymbal,
// hi-hat): the driver loads such a drum from the record's modulator half,
// so the voice's sounding operator, its carrier, goes there.
cmf::Instrument cmf_single_operator_record(const OplVoice& voice, int attenuation);

}  // namespace convert::bank
