#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace convert::midi {

// tambrix-midi2cmf [options] IN.mid [OUT.CMF]: turns a Standard MIDI File
// into a CMF song for the show and says in one line what it had to change
// (on `out`, or on `err` when it failed). `args` are the words after the
// command's name; gives the command's exit status: 0 converted, 1 not, 2 bad
// usage.
int run_midi2cmf(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace convert::midi
