/*
 * Turns failed opens seen in the trace into advice for whoever ran the show. While the show runs,
 * see() takes trace events and latches a flag for each of three files whose open failed. After the
 * run, advise() reads those flags and tries the drive again, so it names a file only if it is
 * still absent.
 */
#include "app/lib/folder_advice.h"

#include <fcntl.h>

#include <variant>

#include "machine/pc/dos.h"

namespace app {

namespace {

// Any other open error counts as present, so advice to create the file is given only where it is
// not there.
bool missing(const machine::DosDrive& drive, const char* name) {
  const auto opened = drive.open_file(name, O_RDONLY);
  const auto* error = std::get_if<std::uint16_t>(&opened);
  return error != nullptr && *error == machine::dos_error::kFileNotFound;
}

}  // namespace

void FolderAdvice::see(std::string_view ev, std::span<const machine::Trace::Field> fields) {
  if (ev != "open") return;
  const auto* ok = machine::Trace::find(fields, "ok");
  if (ok == nullptr || ok->boolean) return;
  const auto* found = machine::Trace::find(fields, "name");
  const std::string name = found != nullptr ? found->text : std::string();
  if (name == "GIF.TXT") picture_list_failed_ = true;
  if (name == "DIR.TXT") song_list_failed_ = true;
  if (name == "PLAY.IMG") title_picture_failed_ = true;
}

void FolderAdvice::advise(const std::string& folder, const machine::DosDrive& drive, machine::ExitStatus status,
                          std::FILE* out) const {
  const bool failed = status == machine::ExitStatus::fatal;
  for (const auto& [list, failed_to_open] :
       {std::pair{"GIF.TXT", picture_list_failed_}, std::pair{"DIR.TXT", song_list_failed_}}) {
    if (failed && failed_to_open && missing(drive, list)) {
      std::fprintf(out, "tambrix: %s has no %s; write the lists with: tambrix-lists %s\n", folder.c_str(), list,
                   folder.c_str());
    }
  }
  // Unlike the lists, this does not depend on the exit status.
  if (title_picture_failed_ && missing(drive, "PLAY.IMG")) {
    std::fprintf(out,
                 "tambrix: %s has no PLAY.IMG, so the title screen had no picture; copy a GIF87a picture there "
                 "under that name\n",
                 folder.c_str());
  }
}

}  // namespace app
