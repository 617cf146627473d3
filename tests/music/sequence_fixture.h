#pragma once

#include <memory>
#include <string>
#include <vector>

#include "format/cmf/cmf_writer.h"
#include "support/fake_drivers.h"
#include "support/machine_fixture.h"
#include "support/recording_fm_driver.h"

namespace sequence_testing {

// A machine with stand-in FM and speech drivers, a song buffer, and a
// folder to put songs and lists in: the song sequence runs as in the show.
class SequenceFixture {
 public:
  explicit SequenceFixture(bool fm_driver = true);

  testing_support::MachineFixture& machine() { return m_; }
  testing_support::TempFolder& folder() { return m_.folder(); }
  testing_support::RecordingFmDriver* fm() { return fm_.get(); }
  testing_support::FakeTalker& talker() { return *talker_; }

  // Runs the sequence over DIR.TXT; gives the end when the program ended.
  std::optional<machine::MachineEnd> run_sequence();

 private:
  testing_support::MachineFixture m_;
  std::unique_ptr<testing_support::RecordingFmDriver> fm_;
  std::unique_ptr<testing_support::FakeTalker> talker_;
};

// A small playable song.
cmf::Song simple_song(const std::string& title, const std::string& composer);

}  // namespace sequence_testing
