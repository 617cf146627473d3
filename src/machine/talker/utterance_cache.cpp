#include "machine/talker/utterance_cache.h"

#include <list>
#include <mutex>

#include "machine/pc/clock.h"
#include "machine/talker/espeak_voice.h"
#include "machine/talker/resampler.h"

namespace machine::talker {

namespace {

constexpr std::size_t kKept = 32;

struct Entry {
  std::string text;
  VoiceParameters voice;
  bool phoneme_input;
  Utterance speech;
};

}  // namespace

Utterance utterance_for(std::string_view text, const VoiceParameters& voice, bool phoneme_input) {
  static std::mutex mutex;
  static std::list<Entry> kept;  // most recent first
  {
    std::lock_guard lock(mutex);
    for (auto it = kept.begin(); it != kept.end(); ++it) {
      if (it->text == text && it->voice == voice && it->phoneme_input == phoneme_input) {
        kept.splice(kept.begin(), kept, it);
        return it->speech;
      }
    }
  }
  auto& engine = EspeakVoice::instance();
  const auto raw = engine.synthesize(text, voice, phoneme_input);
  Utterance speech = std::make_shared<const std::vector<float>>(resample(raw, engine.sample_rate(), kMixRate));
  std::lock_guard lock(mutex);
  kept.push_front(Entry{std::string(text), voice, phoneme_input, speech});
  if (kept.size() > kKept) kept.pop_back();
  return speech;
}

}  // namespace machine::talker
