// The whole demo show exported to MP4 at the default settings, beside its
// floor: the same machine run headless with its mix rendered and dropped,
// which is what the chip itself costs. Each repetition runs the floor, then
// the export, so that both meet the same machine load; the counters give
// the export's time as a multiple of the floor's, its speed as a multiple
// of real time and the file's size.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include "host/export/export_host.h"
#include "host/export/title_key.h"
#include "host/host.h"
#include "host/idle_end.h"
#include "machine/machine.h"
#include "machine/pc/pc.h"
#include "program/show/run_show.h"

namespace {

namespace fs = std::filesystem;
const fs::path kDemo = fs::path(TAMBRIX_BUILD_DIR) / "demo";
constexpr double kTitleSeconds = 4;

class DropSound : public machine::SoundSink {
 public:
  void write(std::span<const float>) override {}
};

machine::Settings demo_settings() {
  machine::Settings s;
  s.folder = kDemo;
  return s;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The show as the export runs it (the title screen left 4 s after the
// greeting), its mix rendered and dropped.
double run_floor(double& show_seconds) {
  const auto start = std::chrono::steady_clock::now();
  machine::Machine m(demo_settings());
  DropSound drop;
  m.pc().timeline().set_sink(&drop);
  host::end_when_no_key_can_come(m.pc());
  host::leave_title_after(m.pc(), machine::seconds_to_ticks(kTitleSeconds));
  host::run_until_end(m, run_show);
  m.pc().timeline().set_sink(nullptr);
  show_seconds = machine::ticks_to_seconds(m.pc().timeline().now());
  return seconds_since(start);
}

double run_export(const fs::path& file, std::string& error) {
  const auto start = std::chrono::steady_clock::now();
  machine::Machine m(demo_settings());
  host::ExportOptions o;
  o.file = file;
  o.quiet = true;
  o.title_seconds = kTitleSeconds;
  auto exporter = host::make_export_host(o, error);
  if (!exporter) return -1;
  exporter->run(m, run_show);
  return seconds_since(start);
}

void BM_DemoExportAgainstItsFloor(benchmark::State& state) {
  if (!fs::exists(kDemo / "DIR.TXT")) {
    state.SkipWithError("the demo show is not built");
    return;
  }
  const fs::path file = fs::temp_directory_path() / ("tambrix-bench-" + std::to_string(::getpid()) + ".mp4");
  for (auto _ : state) {
    double show = 0;
    const double floor = run_floor(show);
    std::string error;
    const double exported = run_export(file, error);
    if (exported < 0) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(exported);
    state.counters["floor_s"] = floor;
    state.counters["export_s"] = exported;
    state.counters["export_over_floor"] = exported / floor;
    state.counters["times_real_time"] = show / exported;
    state.counters["show_s"] = show;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
  }
  std::error_code ec;
  fs::remove(file, ec);
}
BENCHMARK(BM_DemoExportAgainstItsFloor)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
