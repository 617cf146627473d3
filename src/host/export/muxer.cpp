/*
 * Writes encoded packets into a container through libavformat, whose reads, writes and seeks come
 * back to the static callbacks on the staged file's descriptor. The calls go open, add_stream for
 * each encoder, write_header, write, set_chapters, finish. The steps up to the header use format_
 * without the lock, so they belong before the encoders' threads write. From then on mutex_ guards
 * the container and error_, and the first failure makes each later write return false.
 */
#include "host/export/muxer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/safe_file.h"

namespace host {

namespace {

constexpr int kIoBufferBytes = 256 * 1024;

}  // namespace

Muxer::~Muxer() {
  if (format_ != nullptr) avformat_free_context(format_);
  if (io_ != nullptr) {
    // Freed through io_, since libavformat may have put another buffer in place of the one open()
    // allocated; avio_context_free leaves the buffer to its owner.
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
}

// libavformat expects the whole buffer to be taken or an error. If the system accepts 100000 of
// 262144 bytes, the loop goes on with the other 162144.
int Muxer::write_bytes(void* self, std::uint8_t* bytes, int size) {
  auto* m = static_cast<Muxer*>(self);
  int done = 0;
  while (done < size) {
    const ssize_t n = ::write(m->file_->fd(), bytes + done, static_cast<std::size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that takes nothing sets no errno; it counts as a full disk, which also keeps the
      // loop from spinning.
      m->io_errno_ = n == 0 ? ENOSPC : errno;
      return AVERROR(m->io_errno_);
    }
    done += static_cast<int>(n);
  }
  return size;
}

int Muxer::read_bytes(void* self, std::uint8_t* bytes, int size) {
  auto* m = static_cast<Muxer*>(self);
  for (;;) {
    const ssize_t n = ::read(m->file_->fd(), bytes, static_cast<std::size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return AVERROR(errno);
    // The end of the file has its own code here, as libavformat does not take 0 for it.
    return n == 0 ? AVERROR_EOF : static_cast<int>(n);
  }
}

std::int64_t Muxer::seek(void* self, std::int64_t offset, int whence) {
  auto* m = static_cast<Muxer*>(self);
  const int fd = m->file_->fd();
  // This asks for the file's size, not for a move: the position is put back so that the next write
  // lands where it would have.
  if ((whence & AVSEEK_SIZE) != 0) {
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    const off_t end = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, here, SEEK_SET);
    return end < 0 ? AVERROR(errno) : end;
  }
  // AVSEEK_FORCE is libavformat's own flag and means nothing to lseek.
  const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : at;
}

// Keeps a pointer to `file`, which must stay alive for as long as the container is written.
bool Muxer::open(const std::string& muxer, files::SafeFile& file, std::string& error) {
  file_ = &file;
  const AVOutputFormat* format = av_guess_format(muxer.c_str(), nullptr, nullptr);
  if (format == nullptr || avformat_alloc_output_context2(&format_, format, nullptr, nullptr) < 0) {
    error = "cannot make a " + muxer + " container";
    return false;
  }
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
  io_ =
      buffer != nullptr ? avio_alloc_context(buffer, kIoBufferBytes, 1, this, read_bytes, write_bytes, seek) : nullptr;
  if (io_ == nullptr) {
    // Reached with or without a buffer; av_free takes null.
    av_free(buffer);
    error = "out of memory";
    return false;
  }
  io_->seekable = AVIO_SEEKABLE_NORMAL;
  format_->pb = io_;
  // Tells libavformat that pb belongs to the caller, so it does not close it.
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  // A second pass of the MP4 muxer (its index moved to the front) reads the
  // file back by this name, and only as a file.
  format_->url = av_strdup(("file:" + file.temporary_path().string()).c_str());
  return format_->url != nullptr;
}

bool Muxer::wants_global_header() const { return (format_->oformat->flags & AVFMT_GLOBALHEADER) != 0; }

int Muxer::add_stream(const AVCodecContext& encoder) {
  AVStream* stream = avformat_new_stream(format_, nullptr);
  if (stream == nullptr) return -1;
  avcodec_parameters_from_context(stream->codecpar, &encoder);
  // Only a wish: avformat_write_header may choose another time base, which is why write() rescales
  // each packet.
  stream->time_base = encoder.time_base;
  if (encoder.codec_type == AVMEDIA_TYPE_VIDEO) stream->avg_frame_rate = encoder.framerate;
  return stream->index;
}

bool Muxer::write_header(std::span<const AvOption> muxer_options, std::string& error) {
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  for (const AvOption& o : muxer_options) av_dict_set(&options, o.name, o.value, 0);
  const int r = avformat_write_header(format_, &options);
  av_dict_free(&options);
  if (r < 0) {
    std::lock_guard lock(mutex_);
    fail_locked("cannot start the file: " + av::error_text(r));
    error = error_;
    return false;
  }
  header_written_ = true;
  return true;
}

// The caller holds mutex_. Returns false so that a caller can return the result directly.
bool Muxer::fail_locked(const std::string& why) {
  if (error_.empty()) error_ = why;
  return false;
}

bool Muxer::write(AVPacket& packet, int index, AVRational encoder_time_base) {
  std::lock_guard lock(mutex_);
  if (!error_.empty()) return false;
  AVStream* stream = format_->streams[index];
  packet.stream_index = index;
  // With an encoder base of 1/1000 and a stream base of 1/16000, a time of 500 becomes 8000: half
  // a second in both.
  av_packet_rescale_ts(&packet, encoder_time_base, stream->time_base);
  const int r = av_interleaved_write_frame(format_, &packet);
  // Packets are held back for interleaving and bytes are buffered, so a failure may belong to
  // earlier data and show only in io_->error.
  if (r < 0 || io_->error < 0) {
    const int code = r < 0 ? r : io_->error;
    return fail_locked("cannot write " + file_->temporary_path().string() + ": " +
                       (io_errno_ != 0 ? std::strerror(io_errno_) : av::error_text(code)));
  }
  return true;
}

void Muxer::set_chapters(const std::vector<Chapter>& chapters, double end) {
  std::lock_guard lock(mutex_);
  constexpr AVRational kMilliseconds{1, 1000};
  const auto ms = [](double seconds) { return static_cast<std::int64_t>(seconds * 1000 + 0.5); };
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    const std::int64_t start = ms(chapters[i].start);
    const std::int64_t stop = i + 1 < chapters.size() ? ms(chapters[i + 1].start) : ms(end);
    // For starts of 0, 61.5 and 61.5 s and an end of 200 s, the second chapter would be empty and
    // is dropped, leaving 0 to 61500 and 61500 to 200000 ms.
    if (start >= ms(end) || stop <= start) continue;
    void* grown = av_realloc_array(format_->chapters, format_->nb_chapters + 1u, sizeof(AVChapter*));
    auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    // Taken over even when the chapter's allocation failed, because the old array may already be
    // gone.
    if (grown != nullptr) format_->chapters = static_cast<AVChapter**>(grown);
    if (grown == nullptr || chapter == nullptr) {
      av_free(chapter);
      return;  // a video without all its chapters is still the video
    }
    chapter->id = static_cast<std::int64_t>(format_->nb_chapters) + 1;
    chapter->time_base = kMilliseconds;
    chapter->start = start;
    chapter->end = stop;
    av_dict_set(&chapter->metadata, "title", chapters[i].title.c_str(), 0);
    // From here format_ owns the chapter and frees it with the rest.
    format_->chapters[format_->nb_chapters++] = chapter;
  }
}

bool Muxer::finish(std::string& error) {
  std::lock_guard lock(mutex_);
  // A trailer is valid only after a header.
  if (error_.empty() && header_written_) {
    const int r = av_write_trailer(format_);
    // Pushes the last buffered bytes through write_bytes before the error is checked.
    avio_flush(io_);
    if (r < 0 || io_->error < 0) {
      fail_locked("cannot write " + file_->temporary_path().string() + ": " +
                  (io_errno_ != 0 ? std::strerror(io_errno_) : av::error_text(r < 0 ? r : io_->error)));
    }
  }
  error = error_;
  return error_.empty();
}

bool Muxer::failed() const {
  std::lock_guard lock(mutex_);
  return !error_.empty();
}

std::string Muxer::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

}  // namespace host
