#pragma once

#include "format/cmf/cmf_writer.h"

// The demo show's own OPL2 voices.
namespace demo::instruments {

cmf::Instrument organ();
cmf::Instrument flute();
cmf::Instrument piano();
cmf::Instrument strings();
cmf::Instrument bass();
cmf::Instrument harpsichord();
cmf::Instrument music_box();
cmf::Instrument brass();

// Rhythm-mode drums. All but the bass drum sound on one operator, which
// takes the modulator half of the record.
cmf::Instrument bass_drum();
cmf::Instrument snare();
cmf::Instrument tom_tom();
cmf::Instrument cymbal();
cmf::Instrument hi_hat();

}  // namespace demo::instruments
