// What the formats' rows ask of FFmpeg, apart from their table: a binary
// that reads only the table (the show's options) then loads none of
// FFmpeg's libraries.
#include <string>

extern "C" {
#include <libavutil/opt.h>
}

#include "host/export/av_handles.h"
#include "host/export/export_format.h"

namespace host {

void set_av_options(void* settings, std::span<const AvOption> options) {
  for (const AvOption& o : options) av_opt_set(settings, o.name, o.value, 0);
}

bool format_available(const ExportFormat& format, std::string& error) {
  if (av_guess_format(format.muxer, nullptr, nullptr) == nullptr) {
    error =
        std::string("this system's FFmpeg cannot write ") + format.extension + " files (no " + format.muxer + " muxer)";
    return false;
  }
  for (const char* name : {format.video->encoder, format.audio->encoder}) {
    if (avcodec_find_encoder_by_name(name) == nullptr) {
      error =
          std::string("this system's FFmpeg has no ") + name + " encoder, which a " + format.extension + " file needs";
      return false;
    }
  }
  return true;
}

}  // namespace host
