#pragma once

#include <cstdint>
#include <string>

namespace machine::talker {

// The driver's five speech settings, each 0..9 as the block holds them.
struct SpeechSettings {
  std::uint16_t voice = 0;  // 0 male, 1 female, further values other voices
  std::uint16_t tone = 0;   // 0 plain; higher values widen the melody
  std::uint16_t volume = 5;
  std::uint16_t pitch = 5;
  std::uint16_t speed = 5;

  bool operator==(const SpeechSettings&) const = default;
};

// What the voice engine is told for a set of settings.
struct VoiceParameters {
  std::string voice_name;  // an English voice, with a variant
  int rate = 175;          // words a minute
  int pitch = 50;          // 0..100
  int range = 50;          // pitch range, 0..100
  int volume = 100;        // 0..200
  int word_gap = 0;        // extra pause between words, in 10 ms

  bool operator==(const VoiceParameters&) const = default;
};

// Values outside 0..9 count as 9, as the settings are one digit each.
VoiceParameters voice_parameters(const SpeechSettings& settings, int word_gap = 0);

}  // namespace machine::talker
