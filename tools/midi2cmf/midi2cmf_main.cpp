// tambrix-midi2cmf [options] IN.mid [OUT.CMF]: a Standard MIDI File to a CMF
// song for the show.
#include <iostream>
#include <string>
#include <vector>

#include "convert/midi/midi2cmf_command.h"

int main(int argc, char** argv) {
  return convert::midi::run_midi2cmf(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
