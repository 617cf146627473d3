#pragma once

#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "host/export/av_handles.h"
#include "host/export/chapters.h"
#include "host/export/export_format.h"

namespace files {
class SafeFile;
}

namespace host {

// The container being written: libavformat's muxer over a staged file's
// descriptor (no URL is ever parsed from the user's name), one stream for
// the picture and one for the sound, fed from both encoders' threads.
class Muxer {
 public:
  Muxer() = default;
  ~Muxer();
  Muxer(const Muxer&) = delete;
  Muxer& operator=(const Muxer&) = delete;

  // False, with the reason, when the muxer is not there or cannot be made.
  bool open(const std::string& muxer, files::SafeFile& file, std::string& error);
  // Whether the container wants the encoders' headers apart from the packets.
  bool wants_global_header() const;
  // A stream for an opened encoder; its index.
  int add_stream(const AVCodecContext& encoder);
  // `options`: the muxer's own (ExportFormat::muxer_options).
  bool write_header(std::span<const AvOption> options, std::string& error);

  // Takes a packet of stream `index`, its times in the encoder's time base.
  // False once writing failed (the first failure is kept; see error()).
  bool write(AVPacket& packet, int index, AVRational encoder_time_base);
  // The file's chapters, each to the next one's start and the last to
  // `end` (seconds); those that would start at or after `end` are left
  // out. Before finish(), which writes them with the index.
  void set_chapters(const std::vector<Chapter>& chapters, double end);
  // Writes the container's index and flushes; false, with the reason, when
  // that or anything before it failed.
  bool finish(std::string& error);

  bool failed() const;
  std::string error() const;

 private:
  bool fail_locked(const std::string& why);
  static int write_bytes(void* self, std::uint8_t* bytes, int size);
  static int read_bytes(void* self, std::uint8_t* bytes, int size);
  static std::int64_t seek(void* self, std::int64_t offset, int whence);

  AVFormatContext* format_ = nullptr;
  AVIOContext* io_ = nullptr;
  files::SafeFile* file_ = nullptr;
  int io_errno_ = 0;  // the system's reason for the first failed write
  mutable std::mutex mutex_;
  std::string error_;
  bool header_written_ = false;
};

}  // namespace host
