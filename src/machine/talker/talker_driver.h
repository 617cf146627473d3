#pragma once

#include <cstdint>
#include <string>

#include "machine/pc/far_address.h"
#include "machine/pc/registers.h"
#include "machine/pc/resident.h"
#include "machine/talker/pronunciations.h"
#include "machine/talker/speech_output.h"
#include "machine/talker/speech_settings.h"

namespace machine {
class Pc;
}

namespace machine::talker {

// The resident speech driver: its data block at offset 0 of its segment,
// a handler on INT 2Fh that reports the block, and an entry point reached
// by a far call with the function in AL. Speaking (function 7) returns once
// the speech has been heard: machine time moves on by its length.
//
// Functions: 0 phonemes of text field 1 into text field 2 (the word at
// 22Ah: 0 espeak's mnemonics, else IPA), AX their length; 2 take the five
// settings of the block; 3 speak the word in text field 1 as text field 2
// spells it; 4 the word at 22Ch is an extra pause between words (10 ms
// units); 5 forget the word in text field 1; 6 as 0 with mnemonics; 7 speak
// text field 1; 8 take settings 2 to 5 and speak text field 2 as phoneme
// mnemonics; 9 the same with text field 2 as text. AX is 0 when done,
// 1 when refused and FFFFh for a function the driver does not have.
class TalkerDriver final : public Resident {
 public:
  static constexpr std::uint16_t kParagraphs = 0x30;
  static constexpr std::uint16_t kEntryOffset = 0x0240;
  static constexpr std::uint16_t kMultiplexOffset = 0x0250;

  TalkerDriver(Pc& pc, std::uint16_t segment);
  ~TalkerDriver() override;
  TalkerDriver(const TalkerDriver&) = delete;
  TalkerDriver& operator=(const TalkerDriver&) = delete;

  FarAddress block() const { return {segment_, 0}; }
  FarAddress entry() const { return {segment_, kEntryOffset}; }
  const SpeechSettings& settings() const { return settings_; }
  const SpeechOutput& output() const { return output_; }

 private:
  void multiplex(Registers& r);
  void call(Registers& r);
  void take_settings(bool with_voice);
  void speak(const std::string& text, bool phoneme_input);
  void put_phonemes(bool ipa, Registers& r);

  std::string read_field(std::uint16_t offset) const;
  void write_field(std::uint16_t offset, const std::string& text);
  std::uint16_t word(std::uint16_t offset) const;

  Pc& pc_;
  std::uint16_t segment_;
  FarAddress previous_multiplex_;
  SpeechSettings settings_;
  int word_gap_ = 0;
  Pronunciations pronunciations_;
  SpeechOutput output_;
};

}  // namespace machine::talker
