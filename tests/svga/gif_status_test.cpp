// The GIF statuses of the library and what each leaves in the caller's
// palette.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "gif_fixtures.h"
#include "support/machine_fixture.h"

namespace {

using svga_test::patterned_picture;
using Bytes = std::vector<std::uint8_t>;

// Cannot be mistaken for a colour of the test map: with 16 colours its bytes are 0 to 15, 240 to
// 255 and 0 to 7, and this is 165.
constexpr std::uint8_t kUntouched = 0xA5;

// Tells how far reading got. The map is copied before the image is looked at, so a file can be
// refused and still leave its colours behind.
enum class PaletteAfter { untouched, colour_map };

// One file and what gif_info must make of it. The file is a function, so its bytes are built when
// the test runs.
struct StatusCase {
  const char* label;
  std::function<Bytes()> file;  // nothing written when it gives no bytes
  int status;
  PaletteAfter palette;
};

// The file most cases start from: 13 header bytes, a map of 16 * 3 = 48 bytes, and the image
// descriptor at 61. The lengths and offsets in the table below rest on these numbers.
Bytes plain_file() { return gif87a::encode(patterned_picture(20, 10, 4)); }

// Works on its own copy. The length must not exceed the file's, or resize would add zeros instead
// of cutting.
Bytes cut(Bytes b, std::size_t length) {
  b.resize(length);
  return b;
}

// GoogleTest finds this by its name and argument type, and shows the label in place of the raw
// bytes of the case.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.label; }

class GifStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(GifStatusTest, StatusAndPaletteAfterwards) {
  const StatusCase& c = GetParam();
  testing_support::MachineFixture m;
  const Bytes bytes = c.file();
  // With no bytes the file is never created, which makes the "missing" case.
  if (!bytes.empty()) m.folder().write("PIC.GIF", bytes);
  std::array<std::uint8_t, 768> palette;
  palette.fill(kUntouched);
  int width = -7, height = -7, colours = -7;
  EXPECT_EQ(m.svga().gif_info("PIC.GIF", width, height, colours, palette), c.status);

  const gif87a::Picture expected = patterned_picture(20, 10, 4);
  if (c.palette == PaletteAfter::colour_map) {
    for (std::size_t i = 0; i < 48; ++i) ASSERT_EQ(palette[i], expected.palette[i]) << "byte " << i;
  } else {
    for (std::size_t i = 0; i < 48; ++i) ASSERT_EQ(palette[i], kUntouched) << "byte " << i;
  }
  // Bytes beyond the map are the caller's.
  for (std::size_t i = 48; i < 768; ++i) ASSERT_EQ(palette[i], kUntouched) << "byte " << i;

  // Exactly one event for each call, whatever the status, even when there was no file to open.
  const auto gif_events = m.trace("gif");
  ASSERT_EQ(gif_events.size(), 1u);
  EXPECT_EQ(gif_events[0]["name"], "PIC.GIF");
  EXPECT_EQ(gif_events[0]["status"], std::to_string(c.status));
}

// Status 1 is success, 0 a file that cannot be opened, -1 a wrong signature, -2 interlacing, -3 a
// missing global map or a local one, and -4 a file that is otherwise malformed or cut short. The
// last column shows whether the refusal comes before or after the map is copied.
const StatusCase kCases[] = {
    {"good", plain_file, 1, PaletteAfter::colour_map},
    {"missing", [] { return Bytes{}; }, 0, PaletteAfter::untouched},
    {"gif89a", [] { return gif87a::with_version(plain_file(), "GIF89a"); }, -1, PaletteAfter::untouched},
    {"not_a_gif", [] { return Bytes{'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}; }, -1, PaletteAfter::untouched},
    {"shorter_than_signature",
     [] {
       // Too short for a signature counts as a wrong signature, -1. Once the signature is whole,
       // as in the 11-byte case further down, a short header gives -4.
       return Bytes{'G', 'I', 'F'};
     },
     -1, PaletteAfter::untouched},
    {"interlaced",
     [] {
       auto p = patterned_picture(20, 10, 4);
       p.interlaced = true;
       return gif87a::encode(p);
     },
     -2, PaletteAfter::colour_map},
    {"no_global_map",
     [] {
       auto p = patterned_picture(20, 10, 4);
       p.local_map = true;
       return gif87a::encode(p);
     },
     -3, PaletteAfter::untouched},
    {"local_map_as_well", [] { return svga_test::with_local_map(plain_file()); }, -3, PaletteAfter::colour_map},
    {"thirteenth_byte_not_zero",
     [] {
       Bytes b = plain_file();
       // This is the last header byte before the map, and it is refused before any colour is
       // copied.
       b[12] = 1;
       return b;
     },
     -4, PaletteAfter::untouched},
    {"header_cut_short", [] { return cut(plain_file(), 11); }, -4, PaletteAfter::untouched},
    {"colour_map_cut_short", [] { return cut(plain_file(), 13 + 20); }, -4, PaletteAfter::untouched},
    {"trailer_instead_of_image",
     [] {
       // 61 bytes end exactly behind the map, so the colours are delivered although no image
       // follows.
       Bytes b = cut(plain_file(), 13 + 48);
       b.push_back(';');
       return b;
     },
     -4, PaletteAfter::colour_map},
    {"nothing_after_map", [] { return cut(plain_file(), 13 + 48); }, -4, PaletteAfter::colour_map},
    {"stray_byte_instead_of_image",
     [] {
       Bytes b = plain_file();
       b[svga_test::image_descriptor_at(b)] = 0x42;
       return b;
     },
     -4, PaletteAfter::colour_map},
};

// The labels become test names, so they must be unique and use just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Files, GifStatusTest, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.label); });

TEST(GifInfo, GivesColoursAndTheImageSize) {
  testing_support::MachineFixture m;
  // Width and height differ, so swapped results would show. 5 bits give 1 << 5 = 32 colours.
  auto p = patterned_picture(37, 23, 5);
  m.folder().write("PIC.GIF", gif87a::encode(p));
  std::array<std::uint8_t, 768> palette{};
  int width = 0, height = 0, colours = 0;
  ASSERT_EQ(m.svga().gif_info("PIC.GIF", width, height, colours, palette), 1);
  EXPECT_EQ(width, 37);
  EXPECT_EQ(height, 23);
  EXPECT_EQ(colours, 32);
}

TEST(GifInfo, ExtensionBlocksBeforeTheImageArePassedOver) {
  testing_support::MachineFixture m;
  Bytes b = plain_file();
  // An extension is 0x21, a label (0xFE for a comment), data blocks that each start with their
  // length, and a closing 0. It goes in just ahead of the image's ','.
  const Bytes comment{0x21, 0xFE, 3, 'a', 'b', 'c', 0};
  b.insert(b.begin() + static_cast<std::ptrdiff_t>(svga_test::image_descriptor_at(b)), comment.begin(), comment.end());
  m.folder().write("PIC.GIF", b);
  std::array<std::uint8_t, 768> palette{};
  int width = 0, height = 0, colours = 0;
  EXPECT_EQ(m.svga().gif_info("PIC.GIF", width, height, colours, palette), 1);
  EXPECT_EQ(m.svga().gif_draw(1, 0, 0, "PIC.GIF"), 1);
}

TEST(GifInfo, NameIsOpenedWithoutTrailingBlanksAndMatchesAnyCase) {
  testing_support::MachineFixture m;
  m.folder().write("PIC.GIF", plain_file());
  std::array<std::uint8_t, 768> palette{};
  int width = 0, height = 0, colours = 0;
  // Makes a blank-padded field of 64 characters. The trace must show the trimmed name in the
  // caller's own case, although the file on disk is in capitals.
  const std::string field = "pic.gif" + std::string(57, ' ');
  EXPECT_EQ(m.svga().gif_info(field, width, height, colours, palette), 1);
  EXPECT_EQ(m.svga().gif_draw(1, 0, 0, field), 1);
  const auto opens = m.trace("open");
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[0]["name"], "pic.gif");
  EXPECT_EQ(m.pc().dos().open_count(), 0u) << "every file is closed again";
}

TEST(GifInfo, NamesStayInsideTheShowFolder) {
  testing_support::MachineFixture m;
  m.folder().write("PIC.GIF", plain_file());
  std::array<std::uint8_t, 768> palette{};
  int width = 0, height = 0, colours = 0;
  // This path goes up and back down into the same folder, so the file does exist there. The
  // refusal must come from the form of the name.
  const std::string outside = "..\\" + m.folder().path().filename().string() + "\\PIC.GIF";
  EXPECT_EQ(m.svga().gif_info(outside, width, height, colours, palette), 0);
  EXPECT_EQ(m.svga().gif_info(std::string(200, 'A'), width, height, colours, palette), 0);
  EXPECT_EQ(m.svga().gif_info(std::string(64, ' '), width, height, colours, palette), 0);
}

TEST(GifDraw, RefusesWhatGifInfoRefuses) {
  testing_support::MachineFixture m;
  m.folder().write("A.GIF", gif87a::with_version(plain_file(), "GIF89a"));
  m.folder().write("B.GIF", svga_test::with_local_map(plain_file()));
  m.svga().enter_640x480();
  EXPECT_EQ(m.svga().gif_draw(1, 0, 0, "A.GIF"), -1);
  EXPECT_EQ(m.svga().gif_draw(1, 0, 0, "B.GIF"), -3);
  EXPECT_EQ(m.svga().gif_draw(1, 0, 0, "NONE.GIF"), 0);
  // The local-map file is refused after its colours are read but before a pixel is drawn. Its top
  // row would be 7x modulo 16, so most of these pixels would not be 0.
  for (int x = 0; x < 20; ++x) EXPECT_EQ(m.svga().get_pixel(x, 0), 0);
  EXPECT_EQ(m.pc().dos().open_count(), 0u);
}

}  // namespace
