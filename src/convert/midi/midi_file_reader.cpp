// The events of a MIDI file through portsmf's event reader, after the
// framing check has made sure that every byte it will read is well placed.
#include <algorithm>
#include <cstdlib>
#include <cstring>
// portsmf's reader header uses size_t without including its header.
#include <mfmidi.h>

#include <cstddef>

#include "convert/midi/midi_events.h"
#include "convert/midi/smf_framing.h"

namespace convert::midi {
namespace {

// The library's reader has no virtual destructor; this one is never deleted
// through it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class EventReader final : public Midifile_reader {
 public:
  EventReader(std::span<const std::uint8_t> bytes, MidiFile& out) : bytes_(bytes), out_(out) {}
  ~EventReader() { finalize(); }
  EventReader(const EventReader&) = delete;
  EventReader& operator=(const EventReader&) = delete;

  std::string read() {
    midifile();
    if (!error_.empty()) return error_;
    if (midifile_error != 0) return "damaged: the MIDI reader stopped";
    return {};
  }

 protected:
  void* Mf_malloc(std::size_t size) override { return std::malloc(size); }
  void Mf_free(void* obj, std::size_t) override { std::free(obj); }
  int Mf_getc() override { return at_ < bytes_.size() ? bytes_[at_++] : EOF; }
  void Mf_error(char* message) override {
    // The reader's words name the fault but not its place: the byte it had
    // just read when it stopped.
    if (error_.empty())
      error_ =
          std::string("damaged: ") + message + " (at byte " + std::to_string(at_ > 0 ? at_ - 1 : 0) + " of the file)";
  }
  void Mf_header(int format, int tracks, int division) override {
    out_.format = format;
    out_.tracks = tracks;
    if ((division & 0x8000) != 0) {
      out_.smpte_frames = -static_cast<std::int8_t>((division >> 8) & 0xFF);
      out_.ticks_per_frame = division & 0xFF;
    } else {
      out_.ticks_per_quarter = division;
    }
  }
  void Mf_starttrack() override { ++track_; }
  void Mf_endtrack() override {}
  void Mf_eot() override { add(MidiKind::end_of_track); }

  void Mf_on(int channel, int key, int velocity) override {
    channel_event(velocity == 0 ? MidiKind::note_off : MidiKind::note_on, channel, key, velocity);
  }
  void Mf_off(int channel, int key, int velocity) override {
    channel_event(MidiKind::note_off, channel, key, velocity);
  }
  void Mf_pressure(int channel, int key, int pressure) override {
    channel_event(MidiKind::key_pressure, channel, key, pressure);
  }
  void Mf_controller(int channel, int number, int value) override {
    channel_event(MidiKind::controller, channel, number, value);
  }
  void Mf_pitchbend(int channel, int low, int high) override {
    MidiEvent& e = channel_event(MidiKind::pitch_bend, channel, low, high);
    e.value = static_cast<std::uint32_t>((high & 0x7F) << 7 | (low & 0x7F));
  }
  void Mf_program(int channel, int program) override { channel_event(MidiKind::program, channel, program, 0); }
  void Mf_chanpressure(int channel, int pressure) override {
    channel_event(MidiKind::channel_pressure, channel, pressure, 0);
  }
  void Mf_sysex(int, unsigned char*) override { add(MidiKind::sysex); }
  void Mf_arbitrary(int, unsigned char*) override { add(MidiKind::sysex); }
  void Mf_tempo(int microseconds) override { add(MidiKind::tempo).value = static_cast<std::uint32_t>(microseconds); }
  void Mf_timesig(int numerator, int denominator, int, int) override {
    MidiEvent& e = add(MidiKind::time_signature);
    e.a = static_cast<std::uint8_t>(numerator);
    e.b = static_cast<std::uint8_t>(denominator);
  }
  void Mf_text(int type, int length, unsigned char* text) override {
    MidiEvent& e = add(MidiKind::text);
    e.meta = static_cast<std::uint8_t>(type);
    e.value = static_cast<std::uint32_t>(out_.texts.size());
    std::string& bytes = out_.texts.emplace_back();
    if (length > 0 && text != nullptr)
      bytes.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
  }
  void Mf_metamisc(int type, int, unsigned char*) override {
    add(MidiKind::other_meta).meta = static_cast<std::uint8_t>(type);
  }
  void Mf_seqnum(int) override { add(MidiKind::other_meta).meta = 0x00; }
  void Mf_chanprefix(int) override { add(MidiKind::other_meta).meta = 0x20; }
  void Mf_portprefix(int) override { add(MidiKind::other_meta).meta = 0x21; }
  void Mf_smpte(int, int, int, int, int) override { add(MidiKind::other_meta).meta = 0x54; }
  void Mf_keysig(int, int) override { add(MidiKind::other_meta).meta = 0x59; }
  void Mf_sqspecific(int, unsigned char*) override { add(MidiKind::other_meta).meta = 0x7F; }

 private:
  MidiEvent& add(MidiKind kind) {
    MidiEvent& e = out_.events.emplace_back();
    e.order = static_cast<std::uint32_t>(out_.events.size() - 1);
    e.tick = static_cast<std::uint64_t>(std::max(0L, Mf_currtime));
    e.track = static_cast<std::uint16_t>(track_ - 1);
    e.kind = kind;
    return e;
  }
  MidiEvent& channel_event(MidiKind kind, int channel, int a, int b) {
    MidiEvent& e = add(kind);
    e.channel = static_cast<std::uint8_t>(channel & 0x0F);
    e.a = static_cast<std::uint8_t>(a & 0x7F);
    e.b = static_cast<std::uint8_t>(b & 0x7F);
    return e;
  }

  std::span<const std::uint8_t> bytes_;
  MidiFile& out_;
  std::size_t at_ = 0;
  int track_ = 0;
  std::string error_;
};
#pragma GCC diagnostic pop

}  // namespace

MidiReadResult read_midi_file(std::span<const std::uint8_t> bytes) {
  const SmfFraming framing = check_smf_framing(bytes);
  if (!framing.clean) return {std::nullopt, framing.error};
  MidiFile file;
  // Room for every event at once, not a vector doubling into twice what it
  // needs (a track's end that the file leaves out comes on top).
  file.events.reserve(framing.events + static_cast<std::size_t>(framing.tracks));
  std::string error = EventReader(*framing.clean, file).read();
  if (!error.empty()) return {std::nullopt, std::move(error)};
  // Each track's events come in time order; merging keeps that order and
  // puts earlier tracks first among events at the same tick. Sorted in
  // place, on their place in the file where the rest is equal, since a
  // stable sort's buffer would take half as much again as the events.
  const auto before = [](const MidiEvent& x, const MidiEvent& y) {
    return x.tick != y.tick ? x.tick < y.tick : x.track != y.track ? x.track < y.track : x.order < y.order;
  };
  if (!std::is_sorted(file.events.begin(), file.events.end(), before))
    std::sort(file.events.begin(), file.events.end(), before);
  return {std::move(file), {}};
}

}  // namespace convert::midi
