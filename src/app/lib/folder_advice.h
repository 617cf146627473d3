#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "machine/pc/machine_end.h"
#include "machine/pc/trace.h"

namespace machine {
class DosDrive;
}

namespace app {

// What to do next when the show folder lacks what the show reads first: the
// picture list, the song list, the title picture. Follows the show's opens;
// once the run is over, names what was missing after the show's own line.
class FolderAdvice {
 public:
  void see(std::string_view ev, std::span<const machine::Trace::Field> fields);
  // "tambrix: SHOW has no GIF.TXT; write the lists with: tambrix-lists SHOW"
  void advise(const std::string& folder, const machine::DosDrive& drive, machine::ExitStatus status,
              std::FILE* out) const;

 private:
  bool picture_list_failed_ = false;
  bool song_list_failed_ = false;
  bool title_picture_failed_ = false;
};

}  // namespace app
