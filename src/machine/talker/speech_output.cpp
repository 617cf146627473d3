#include "machine/talker/speech_output.h"

#include <algorithm>

namespace machine::talker {

void SpeechOutput::queue(Utterance speech) {
  if (!speech || speech->empty()) return;
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(speech));
}

void SpeechOutput::render(std::int64_t, std::span<float> out, bool audible) {
  std::lock_guard lock(mutex_);
  std::size_t pos = 0;
  while (pos < out.size() && !queued_.empty()) {
    const auto& samples = *queued_.front();
    const std::size_t n = std::min(out.size() - pos, samples.size() - played_);
    if (audible) {
      for (std::size_t i = 0; i < n; ++i) out[pos + i] += samples[played_ + i];
    }
    pos += n;
    played_ += n;
    if (played_ == samples.size()) {
      queued_.erase(queued_.begin());
      played_ = 0;
    }
  }
}

std::size_t SpeechOutput::pending() const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& u : queued_) n += u->size();
  return n - played_;
}

}  // namespace machine::talker
