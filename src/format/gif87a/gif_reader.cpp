/*
 * Reads a GIF87a picture in two stages over one forward-only stream. open takes the header and
 * global colour map into head_ and checks them, then starts giflib, whose input callback replays
 * head_ before it reads on from the stream. The walk stops at the image descriptor, after which
 * decode_rows can pull pixels. Each stage records what it learnt as it goes, so colours, map and
 * size can be asked for even after a later check fails.
 */
#include "format/gif87a/gif_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace gif87a {

namespace {
constexpr std::size_t kHeaderBytes = 13;  // signature, version, screen descriptor
constexpr std::uint8_t kGlobalMapFlag = 0x80;
}  // namespace

GifReader::GifReader(ReadBytes read) : read_(std::move(read)) {}

GifReader::~GifReader() {
  if (gif_) DGifCloseFile(gif_, nullptr);
}

ReadResult GifReader::open() {
  using enum ReadResult;
  head_.assign(kHeaderBytes, 0);
  const std::size_t got = read_(head_);
  // The buffer was filled with zeros, so a short read cannot match by leftover bytes. A right
  // signature with fewer than 13 bytes counts as broken, not as another format.
  if (got < 6 || std::memcmp(head_.data(), "GIF87a", 6) != 0) return not_gif87a;
  if (got < kHeaderBytes) return broken;
  // The low three bits give the map size: 0 means 2 colours, 7 means 256. It is set before the map
  // flag is tested, so the count is known even when there is no global map.
  colours_ = 2 << (head_[10] & 7);
  if ((head_[10] & kGlobalMapFlag) == 0) return no_global_map;
  if (head_[12] != 0) return broken;
  const std::size_t map_bytes = static_cast<std::size_t>(3 * colours_);
  head_.resize(kHeaderBytes + map_bytes);
  if (read_(std::span(head_).subspan(kHeaderBytes)) < map_bytes) return broken;
  // Set only after a full read, so that colour_map never shows a partly filled map.
  map_read_ = true;
  return walk_to_image();
}

ReadResult GifReader::walk_to_image() {
  using enum ReadResult;
  int error = 0;
  // The reader passes itself as user data for feed to cast back, so its address must not change
  // while giflib holds it. head_ must be complete by now, because giflib begins again at the
  // signature.
  gif_ = DGifOpen(this, &GifReader::feed, &error);
  if (!gif_) return broken;
  // GIF87a lets a decoder pass over extension blocks; anything else before
  // the image descriptor is a fault.
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif_, &type) == GIF_ERROR) return broken;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return broken;
      // The sub-blocks must be used up to the null block before the next record type can be read.
      while (block) {
        if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return broken;
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return broken;
    if (DGifGetImageDesc(gif_) == GIF_ERROR) return broken;
    // Set before the two refusals below, so width and height are available for those pictures too.
    described_ = true;
    if (gif_->Image.Interlace) return interlaced;
    if (gif_->Image.ColorMap) return local_map;
    return good;
  }
}

// The span points into head_, so it must not outlive the reader.
std::span<const std::uint8_t> GifReader::colour_map() const {
  if (!map_read_) return {};
  return std::span(head_).subspan(kHeaderBytes);
}

int GifReader::width() const { return has_size() ? gif_->Image.Width : 0; }
int GifReader::height() const { return has_size() ? gif_->Image.Height : 0; }

// Call it once per picture: the decoder only moves forward, while y starts at 0 on each call.
// Asking for more rows than the image has gives them all and good; zero or fewer gives none. The
// row buffer is reused, so the callback must copy what it wants to keep, and rows handed over
// before a failure are not taken back.
ReadResult GifReader::decode_rows(int wanted, const std::function<void(int, std::span<const std::uint8_t>)>& row) {
  using enum ReadResult;
  if (!has_size()) return broken;
  const int rows = std::min(wanted, gif_->Image.Height);
  std::vector<GifPixelType> line(static_cast<std::size_t>(gif_->Image.Width));
  for (int y = 0; y < rows; ++y) {
    if (DGifGetLine(gif_, line.data(), gif_->Image.Width) == GIF_ERROR) return broken;
    row(y, line);
  }
  return good;
}

// With 5 bytes of head_ left and 20 wanted, 5 are replayed and 15 come from the stream. Once head_
// is used up, everything comes from the stream, and a short count tells giflib that the data has
// ended.
int GifReader::feed(GifFileType* gif, GifByteType* out, int length) {
  auto* self = static_cast<GifReader*>(gif->UserData);
  if (length <= 0) return 0;
  const auto wanted = static_cast<std::size_t>(length);
  const std::size_t from_head = std::min(wanted, self->head_.size() - self->replayed_);
  std::copy_n(self->head_.begin() + static_cast<std::ptrdiff_t>(self->replayed_), from_head, out);
  self->replayed_ += from_head;
  const std::size_t from_file = self->read_(std::span(out + from_head, wanted - from_head));
  return static_cast<int>(from_head + from_file);
}

}  // namespace gif87a
