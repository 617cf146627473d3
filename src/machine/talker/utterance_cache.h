#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "machine/talker/speech_settings.h"

namespace machine::talker {

// Speech ready for the mix: the voice's samples at the machine's mix rate.
using Utterance = std::shared_ptr<const std::vector<float>>;

// Synthesises a text at the mix rate. A show speaks the same few texts on
// every run (the greeting, "One moment"), so the last utterances are kept
// for the whole process and a repeat costs nothing.
Utterance utterance_for(std::string_view text, const VoiceParameters& voice, bool phoneme_input);

}  // namespace machine::talker
