#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "machine/pc/timeline.h"
#include "machine/talker/utterance_cache.h"

namespace machine::talker {

// The driver's line into the machine's mix: queued speech, played from the
// next sample the mixer asks for. The mixer may ask on the sound device's
// thread while the program's thread queues.
class SpeechOutput final : public SoundSource {
 public:
  void queue(Utterance speech);
  void render(std::int64_t first_sample, std::span<float> out, bool audible) override;
  // Samples still to be heard.
  std::size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Utterance> queued_;
  std::size_t played_ = 0;  // of queued_.front()
};

}  // namespace machine::talker
