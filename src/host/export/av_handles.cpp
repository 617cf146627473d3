/*
 * Turns an FFmpeg error code into text through a zeroed local buffer.
 */
#include "host/export/av_handles.h"

namespace host::av {

std::string error_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace host::av
