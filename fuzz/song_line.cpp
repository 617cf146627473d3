// One whole line of the song list on an arbitrary song file: DIR.TXT names
// FUZZ.CMF, whose bytes are the input, and the song sequence runs over it
// with the real FM driver and a stand-in speech driver, as the show runs it,
// for a bounded stretch of machine time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "format/gif87a/gif87a.h"
#include "machine/pc/pc.h"
#include "program/drivers/speech_link.h"
#include "program/music/song_capacity.h"
#include "program/music/song_image.h"
#include "program/music/song_sequence.h"
#include "program/show/picture_list.h"
#include "support/fake_drivers.h"
#include "support/machine_fixture.h"

namespace {

constexpr machine::Ticks kBound = 5 * machine::kTicksPerSecond;

const std::vector<std::uint8_t>& picture() {
  static const std::vector<std::uint8_t> bytes = [] {
    gif87a::Picture p;
    p.width = 64;
    p.height = 120;
    p.colour_bits = 2;
    p.palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    p.pixels.resize(64 * 120);
    for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = static_cast<std::uint8_t>(i % 4);
    return gif87a::encode(p);
  }();
  return bytes;
}

bool head_accepted(const std::uint8_t* data, std::size_t size) {
  if (size < 6 || size > kSongCapacity || std::memcmp(data, "CTMF", 4) != 0) return false;
  return static_cast<std::int16_t>(data[4] | data[5] << 8) >= 257;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testing_support::MachineSpec spec;
  spec.fm_driver = true;
  testing_support::MachineFixture m(spec);
  testing_support::FakeTalker talker(m.pc());
  m.folder().write("PIC.GIF", picture());
  m.folder().write("GIF.TXT", std::string("PIC      GIF       123 01-02-93  10:20a\r\n"));
  m.folder().write("DIR.TXT", std::string("FUZZ     CMF     12345 01-02-93  10:20a\r\n"));
  m.folder().write("FUZZ.CMF", std::vector<std::uint8_t>(data, data + size));
  m.pc().set_time_limit(kBound);

  const auto end = m.run([] {
    load_picture_list();
    reserve_song_buffer();
    talk_find_driver();
    run_song_sequence();
  });
  // The line is played, refused or cut off by the bound; nothing else ends it.
  if (end && end->status() != machine::ExitStatus::time_limit) __builtin_trap();

  const std::vector<testing_support::TraceEvent> trace = m.trace();
  bool played = false;
  for (const auto& e : trace) played = played || (e.ev == "fm" && e["fn"] == "6");
  // The fades and the announcement take well under the bound, so a song
  // that passes the header tests has been started by then.
  if (played != head_accepted(data, size)) __builtin_trap();
  if (size > kSongCapacity) {
    bool refused = false;
    for (const auto& e : trace) refused = refused || (e.ev == "print" && e["text"] == "File too long.");
    if (!refused) __builtin_trap();
  }
  return 0;
}
