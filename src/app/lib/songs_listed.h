#pragma once

namespace machine {
class DosDrive;
}

namespace app {

// How many songs the show folder's song list names, by the show's own
// naming rule and read as the show reads it (CR LF, LF or CR end a line;
// Ctrl-Z ends the file): 0 when there is no list.
int songs_listed(const machine::DosDrive& drive);

}  // namespace app
