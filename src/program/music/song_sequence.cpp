#include "program/music/song_sequence.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "machine/pc/far_address.h"
#include "machine/pc/memory.h"
#include "machine/runtime/runtime.h"
#include "program/drivers/far_memory.h"
#include "program/drivers/fm_link.h"
#include "program/drivers/speech_link.h"
#include "program/gfx/kit.h"
#include "program/music/playback.h"
#include "program/music/song_image.h"
#include "program/music/song_loader.h"
#include "program/picture/presenter.h"

namespace {

int g_song_list = 0;  // the runtime's file number of DIR.TXT while it is open

std::string lower_case(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The colour of the box behind the song texts, from the colour of the text.
std::int16_t box_colour_for(std::int16_t text_colour) {
  return text_colour > 15 ? static_cast<std::int16_t>(text_colour - 15) : std::int16_t{15};
}

void announce_and_play(const std::string& base_name) {
  SongImage& image = song_buffer();
  std::string file_name = base_name + ".CMF";
  std::uint16_t segment = image.segment;
  std::uint16_t offset = 0;
  if (load_song_file(file_name, segment, offset) == 0) return;

  const CmfHeader header = read_cmf_header(image);
  if (std::memcmp(header.signature, "CTMF", 4) != 0) {
    talk_say_string(lower_case(base_name) + " can not be played because it is not a CMF music file");
    return;
  }
  if (static_cast<std::int16_t>(header.version) < 257) {
    talk_say_string(lower_case(base_name) + " can not be played, it's the old format CMF file");
    return;
  }

  // The texts are taken before the realignment can move the file's bytes.
  const std::string title = header.title_offset != 0 ? read_header_text(header.title_offset) : base_name;
  const std::string composer =
      header.composer_offset != 0 ? " apto tome " + read_header_text(header.composer_offset) : std::string();

  show_next_picture();
  reveal_picture();

  const std::int16_t text_colour = kit_get_pixel(50, 100);
  const std::int16_t box_colour = box_colour_for(text_colour);
  kit_draw_text(kKitPlainWrite, text_colour, box_colour, "Kai Twpa =a /e\\w<e to... " + title, 50, 100);
  if (!composer.empty()) kit_draw_text(kKitPlainWrite, text_colour, box_colour, composer, 70, 116);

  if ((header.instrument_offset & 1) != 0) {
    talk_say_string("One moment");
    realign_song_image();
  }
  talk_say_string("Keh-torra ha Pex-oh-mea,,,, " + lower_case(title));
  // " apto tome " less its first ten characters leaves a blank and the name.
  const std::string spoken_composer = composer.substr(std::min<std::size_t>(10, composer.size()));
  if (!spoken_composer.empty()) talk_say_string("apto;; toan;;;" + spoken_composer);

  play_song(image);
  hide_picture();
}

void handle_line(const std::string& line) {
  if (fm_find_driver() == 0) {
    rt::current().print_line("SBFMDRV is not installed.");
    talk_say_string("the SBFMDRV driver is not installed");
    rt::current().end_program(machine::ExitStatus::fatal, "FM driver missing");
  }
  if (const auto base_name = song_name_from_line(line)) announce_and_play(*base_name);
  fm_reregister_status();
}

}  // namespace

void reset_song_sequence() { g_song_list = 0; }

void close_song_list() {
  if (g_song_list == 0) return;
  rt::current().close(g_song_list);
  g_song_list = 0;
}

std::optional<std::string> song_name_from_line(const std::string& line) {
  const std::size_t cmf = line.find("CMF");
  if (cmf == std::string::npos || cmf == 0) return std::nullopt;
  const std::string head = line.substr(0, cmf);
  const std::size_t blank = head.find(' ');
  // Without a blank before "CMF" the line has no base name to give; such a
  // line is passed over, as the picture list passes over its like.
  if (blank == std::string::npos) return std::nullopt;
  return head.substr(0, blank);
}

std::string read_header_text(std::int32_t offset) {
  const SongImage& image = song_buffer();
  std::string text;
  for (std::int32_t k = offset; k >= 0 && k < image.file_length; ++k) {
    const std::uint16_t byte = far_peek_byte(image.segment, k);
    if (byte == 0) break;
    text.push_back(byte == 0x5F ? ' ' : static_cast<char>(byte));
  }
  return text;
}

void realign_song_image() {
  const SongImage& image = song_buffer();
  const std::int32_t instrument_offset = read_cmf_header(image).instrument_offset;
  const std::int32_t length = image.file_length;
  // Nothing moves below offset 0: with an instrument block at offset 1 the
  // move starts with the byte at offset 1.
  const std::int32_t first = std::max(instrument_offset - 2, 1);
  if (first >= length) return;
  // Each byte one place down, from the lowest up: one block move (the song
  // lies within its segment, so no offset wraps).
  machine::Memory& memory = rt::current().cpu().memory();
  const std::uint32_t start = machine::FarAddress{image.segment, 0}.linear() + static_cast<std::uint32_t>(first);
  std::vector<std::uint8_t> moved(static_cast<std::size_t>(length - first));
  memory.read_block(start, moved);
  memory.write_block(start - 1, moved);
}

void run_song_sequence() {
  auto& rt = rt::current();
  g_song_list = rt.open_input("DIR.TXT");
  while (!rt.eof(g_song_list)) handle_line(rt.line_input(g_song_list));
}
