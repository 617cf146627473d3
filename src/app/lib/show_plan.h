#pragma once

#include <string>
#include <vector>

#include "host/export/export_progress.h"

namespace machine {
class DosDrive;
}

namespace app {

// The song files that the show folder's song list names, in its order
// ("CANON.CMF"), by the show's own rule for a line and read as the show
// reads the list (CR LF, LF or CR end a line; Ctrl-Z ends the file). No
// songs when there is no list.
std::vector<std::string> listed_song_files(const machine::DosDrive& drive);

// The same songs, each with its length where its file can be read as a
// song; for the export's progress.
std::vector<host::PlannedSong> plan_songs(const machine::DosDrive& drive);

}  // namespace app
