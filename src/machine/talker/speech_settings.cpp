#include "machine/talker/speech_settings.h"

#include <algorithm>
#include <array>

namespace machine::talker {

namespace {

int digit(std::uint16_t v) { return std::min<int>(v, 9); }

// Voice 0 is espeak's plain English voice; the others are its variants.
constexpr std::array<const char*, 10> kVoices = {"en",    "en+f3", "en+m3", "en+f2", "en+m7",
                                                 "en+f4", "en+m2", "en+f5", "en+m5", "en+f1"};

}  // namespace

VoiceParameters voice_parameters(const SpeechSettings& s, int word_gap) {
  VoiceParameters p;
  p.voice_name = kVoices[static_cast<std::size_t>(digit(s.voice))];
  p.rate = 80 + 19 * digit(s.speed);  // 5 gives espeak's usual 175
  p.pitch = 10 * digit(s.pitch);      // 5 gives the middle, 50
  p.range = 50 + 5 * digit(s.tone);
  p.volume = 20 * digit(s.volume);  // 5 gives full level, 100
  p.word_gap = std::clamp(word_gap, 0, 100);
  return p;
}

}  // namespace machine::talker
