#include "machine/talker/talker_driver.h"

#include <algorithm>

#include "machine/pc/pc.h"
#include "machine/talker/espeak_voice.h"
#include "machine/talker/talker.h"
#include "machine/talker/talker_block.h"

namespace machine::talker {

namespace {
constexpr std::uint16_t kDone = 0;
constexpr std::uint16_t kRefused = 1;
constexpr std::uint16_t kNoSuchFunction = 0xFFFF;
constexpr std::uint8_t kMultiplexVector = 0x2F;

// The machine time that n samples of the mix take, rounded up so that all
// of them have been heard when it has passed.
Ticks duration_of(std::size_t samples) {
  const auto n = static_cast<Ticks>(samples);
  return (n * kTicksPerSecond + kMixRate - 1) / kMixRate;
}

// Anyone who calls in after the driver has gone finds the next handler.
void pass_on(Pc& pc, FarAddress previous, Registers& r) {
  if (pc.has_routine(previous)) pc.far_call(previous, r);
}
}  // namespace

TalkerDriver::TalkerDriver(Pc& pc, std::uint16_t segment)
    : pc_(pc), segment_(segment), previous_multiplex_(pc.vector(kMultiplexVector)) {
  auto& memory = pc_.memory();
  memory.fill(block().linear(), block::kSize, 0);
  memory.write16(block().plus(block::kEntryOffset), entry().offset);
  memory.write16(block().plus(block::kEntrySegment), entry().segment);
  const std::uint16_t start[5] = {settings_.voice, settings_.tone, settings_.volume, settings_.pitch, settings_.speed};
  for (std::uint16_t i = 0; i < 5; ++i) memory.write16(block().plus(block::kSettings + 2u * i), start[i]);

  pc_.place_routine(entry(), [this](Registers& r) { call(r); });
  const FarAddress handler{segment_, kMultiplexOffset};
  pc_.place_routine(handler, [this](Registers& r) { multiplex(r); });
  pc_.set_vector(kMultiplexVector, handler);
  pc_.timeline().add_source(&output_);
}

TalkerDriver::~TalkerDriver() {
  pc_.timeline().remove_source(&output_);
  Pc& pc = pc_;
  const FarAddress previous = previous_multiplex_;
  pc_.place_routine({segment_, kMultiplexOffset}, [&pc, previous](Registers& r) { pass_on(pc, previous, r); });
  pc_.place_routine(entry(), [](Registers& r) { r.ax = kNoSuchFunction; });
}

void TalkerDriver::multiplex(Registers& r) {
  switch (r.ax) {
    case kInstalledCheck:
      r.ax = 0;
      r.es = block().segment;
      r.bx = block().offset;
      break;
    case kBusyCheck:
      r.ax = 0;  // speaking is over whenever function 7 has returned
      break;
    default:
      pass_on(pc_, previous_multiplex_, r);
      break;
  }
}

void TalkerDriver::call(Registers& r) {
  switch (r.al()) {
    case 0:
      put_phonemes(word(block::kPhonemeMode) != 0, r);
      break;
    case 2:
      take_settings(true);
      r.ax = kDone;
      break;
    case 3:
      r.ax = pronunciations_.add(read_field(block::kTextField1), read_field(block::kTextField2)) ? kDone : kRefused;
      break;
    case 4:
      word_gap_ = std::min<int>(word(block::kWordGap), 100);
      r.ax = kDone;
      break;
    case 5:
      r.ax = pronunciations_.remove(read_field(block::kTextField1)) ? kDone : kRefused;
      break;
    case 6:
      put_phonemes(false, r);
      break;
    case 7: {
      const std::string text = read_field(block::kTextField1);
      pc_.trace().event("speak", {Trace::text("text", text)});
      speak(pronunciations_.apply(text), false);
      r.ax = kDone;
      break;
    }
    case 8:
    case 9:
      take_settings(false);
      speak(read_field(block::kTextField2), r.al() == 8);
      r.ax = kDone;
      break;
    default:
      r.ax = kNoSuchFunction;
      break;
  }
}

void TalkerDriver::take_settings(bool with_voice) {
  if (with_voice) settings_.voice = word(block::kSettings);
  settings_.tone = word(block::kSettings + 2);
  settings_.volume = word(block::kSettings + 4);
  settings_.pitch = word(block::kSettings + 6);
  settings_.speed = word(block::kSettings + 8);
}

void TalkerDriver::speak(const std::string& text, bool phoneme_input) {
  if (text.empty()) return;
  Utterance speech = utterance_for(text, voice_parameters(settings_, word_gap_), phoneme_input);
  const std::size_t length = speech ? speech->size() : 0;
  output_.queue(std::move(speech));
  pc_.let_time_pass(duration_of(length));
}

void TalkerDriver::put_phonemes(bool ipa, Registers& r) {
  std::string out =
      EspeakVoice::instance().phonemes(read_field(block::kTextField1), voice_parameters(settings_, word_gap_), ipa);
  if (out.size() > block::kFieldCapacity) out.resize(block::kFieldCapacity);
  write_field(block::kTextField2, out);
  r.ax = static_cast<std::uint16_t>(out.size());
}

std::string TalkerDriver::read_field(std::uint16_t offset) const {
  const FarAddress field = block().plus(offset);
  const std::uint8_t n = pc_.memory().read8(field);
  std::string text(n, '\0');
  for (std::uint16_t i = 0; i < n; ++i) text[i] = static_cast<char>(pc_.memory().read8(field.plus(1u + i)));
  return text;
}

void TalkerDriver::write_field(std::uint16_t offset, const std::string& text) {
  const FarAddress field = block().plus(offset);
  const auto n = static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), block::kFieldCapacity));
  pc_.memory().write8(field, n);
  for (std::uint16_t i = 0; i < n; ++i) pc_.memory().write8(field.plus(1u + i), static_cast<std::uint8_t>(text[i]));
}

std::uint16_t TalkerDriver::word(std::uint16_t offset) const { return pc_.memory().read16(block().plus(offset)); }

std::unique_ptr<Resident> install_talker(Pc& pc) {
  const auto segment = pc.dos().memory().allocate(TalkerDriver::kParagraphs);
  if (!segment) return nullptr;
  return std::make_unique<TalkerDriver>(pc, *segment);
}

}  // namespace machine::talker
