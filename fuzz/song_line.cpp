// One whole line of the song list on an arbitrary song file: DIR.TXT names
// FUZZ.CMF, whose bytes are the input, and the song sequence runs over it
// with the real FM driver and a stand-in speech driver, as the show runs it,
// for a bounded stretch of machine time.
//
// One machine serves every input: reset to its power-on state after each
// (a run on a reset machine is the run on a new one), in one show folder
// (in memory where it can be) where only the song changes. The trace is
// watched as it goes, not kept.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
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

struct Rig {
  testing_support::MachineFixture machine{[] {
    testing_support::MachineSpec spec;
    spec.fm_driver = true;
    // The show folder in memory where there is a place for it: the song is
    // written anew for every input.
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) spec.folder_base = "/dev/shm";
    return spec;
  }()};
  bool played = false;   // the FM driver's function 6 was called
  bool refused = false;  // "File too long." was printed

  Rig() {
    machine.folder().write("PIC.GIF", picture());
    machine.folder().write("GIF.TXT", std::string("PIC      GIF       123 01-02-93  10:20a\r\n"));
    machine.folder().write("DIR.TXT", std::string("FUZZ     CMF     12345 01-02-93  10:20a\r\n"));
    machine::Trace& trace = machine.pc().trace();
    trace.keep_in_memory(false);
    trace.watch([this](std::string_view ev, std::span<const machine::Trace::Field> fields) {
      if (ev == "fm") {
        const machine::Trace::Field* fn = machine::Trace::find(fields, "fn");
        played = played || (fn != nullptr && fn->number == 6);
      } else if (ev == "print") {
        const machine::Trace::Field* text = machine::Trace::find(fields, "text");
        refused = refused || (text != nullptr && text->text == "File too long.");
      }
    });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Rig rig;
  testing_support::MachineFixture& m = rig.machine;
  rig.played = rig.refused = false;
  {
    testing_support::FakeTalker talker(m.pc());
    m.folder().write("FUZZ.CMF", std::span(data, size));
    m.pc().set_time_limit(kBound);

    const auto end = m.run([] {
      load_picture_list();
      reserve_song_buffer();
      talk_find_driver();
      run_song_sequence();
    });
    // The line is played, refused or cut off by the bound; nothing else ends it.
    if (end && end->status() != machine::ExitStatus::time_limit) __builtin_trap();

    // The fades and the announcement take well under the bound, so a song
    // that passes the header tests has been started by then.
    if (rig.played != head_accepted(data, size)) __builtin_trap();
    if (size > kSongCapacity && !rig.refused) __builtin_trap();
  }
  // The machine is reset for the next input at the end of this one, not at
  // the start of the next: what a run allocates is then freed inside its own
  // execution, and libFuzzer, which runs an input again whenever it ends
  // with more blocks allocated than freed (to look for a leak), has no cause
  // to.
  m.reset();
  return 0;
}
