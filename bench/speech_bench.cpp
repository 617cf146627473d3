// The speech driver's voice in multiples of real time, and the time from
// process start to a visible title screen (the greeting left out: the run
// has no speech driver, so it ends with the driver message).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "busy_picture.h"
#include "machine/pc/clock.h"
#include "machine/talker/espeak_voice.h"
#include "machine/talker/resampler.h"
#include "machine/talker/speech_settings.h"

extern char** environ;

namespace {

using machine::talker::EspeakVoice;

const char* const kAnnouncements[] = {
    "Keh-torra ha Pex-oh-mea,,,, the night on the bare mountain",
    "apto;; toan;;;modest mussorgsky",
    "Tambrix;; apto;; toan;; Orlen Varrowby;;;",
    "necronom can not be played because it is not a CMF music file",
};

machine::talker::VoiceParameters start_voice() { return machine::talker::voice_parameters({0, 0, 5, 5, 5}); }

// espeak-ng's synthesis alone; counters give seconds of speech per second.
void BM_SynthesisRealTimeMultiple(benchmark::State& state) {
  auto& voice = EspeakVoice::instance();
  if (!voice.available()) {
    state.SkipWithError("espeak-ng did not start");
    return;
  }
  const double rate = voice.sample_rate();
  double spoken = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto samples = voice.synthesize(kAnnouncements[i++ % std::size(kAnnouncements)], start_voice(), false);
    spoken += static_cast<double>(samples.size()) / rate;
  }
  state.counters["x_real_time"] = benchmark::Counter(spoken, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SynthesisRealTimeMultiple)->Unit(benchmark::kMillisecond);

// Synthesis with the rate conversion to the mix, as function 7 does it on
// a first hearing (repeats come from the driver's cache).
void BM_SynthesisAndResampleRealTimeMultiple(benchmark::State& state) {
  auto& voice = EspeakVoice::instance();
  if (!voice.available()) {
    state.SkipWithError("espeak-ng did not start");
    return;
  }
  double spoken = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    const auto raw = voice.synthesize(kAnnouncements[i++ % std::size(kAnnouncements)], start_voice(), false);
    const auto mixed = machine::talker::resample(raw, voice.sample_rate(), machine::kMixRate);
    benchmark::DoNotOptimize(mixed.data());
    spoken += static_cast<double>(mixed.size()) / machine::kMixRate;
  }
  state.counters["x_real_time"] = benchmark::Counter(spoken, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SynthesisAndResampleRealTimeMultiple)->Unit(benchmark::kMillisecond);

void write_title_picture(const std::filesystem::path& file) { gif87a::write_file(file, busy_picture(400, 300)); }

// The show binary beside this benchmark in the build tree.
std::filesystem::path show_binary() {
  const auto self = std::filesystem::read_symlink("/proc/self/exe");
  return self.parent_path().parent_path() / "src" / "app" / "tambrix";
}

// Wall time of a headless run from exec to its end on the speech driver
// message, just after the title screen has turned on.
void BM_ProcessStartToTitleScreen(benchmark::State& state) {
  const auto binary = show_binary();
  if (!std::filesystem::exists(binary)) {
    state.SkipWithError("the tambrix binary is not built");
    return;
  }
  const auto folder = std::filesystem::temp_directory_path() / ("speech_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "GIF.TXT") << " Volume in drive C has no label\r\n";
  std::ofstream(folder / "DIR.TXT") << "";
  write_title_picture(folder / "PLAY.IMG");

  const std::string bin = binary.string(), dir = folder.string();
  std::vector<char*> argv = {const_cast<char*>(bin.c_str()), const_cast<char*>("--headless"),
                             const_cast<char*>("--no-speech-driver"), const_cast<char*>(dir.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start the binary");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) {
      state.SkipWithError("the run did not end on the driver message");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  std::filesystem::remove_all(folder);
  state.counters["goal_ms"] = 150;
}
BENCHMARK(BM_ProcessStartToTitleScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
