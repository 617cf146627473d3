// The whole demo show exported to MP4 at the default settings, its FM chip
// rendered on the machine's own thread (--jobs 1) and on one thread a core
// (the default): each repetition runs both, one after the other, so that
// both meet the same machine load. The counters give each one's time and
// speed as a multiple of real time, and how much faster the threads make it.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/export/export_host.h"
#include "host/host.h"
#include "machine/fmdrv/fm_score.h"
#include "machine/machine.h"
#include "machine/pc/pc.h"
#include "program/show/run_show.h"

namespace {

namespace fs = std::filesystem;
const fs::path kDemo = fs::path(TAMBRIX_BUILD_DIR) / "demo";
constexpr double kTitleSeconds = 4;

machine::Settings demo_settings() {
  machine::Settings s;
  s.folder = kDemo;
  return s;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// The export as tambrix-export runs it, with the chip on `threads` threads
// of its own (1: on the machine's thread).
double run_export(const fs::path& file, int threads, double& show_seconds, std::string& error) {
  const auto start = std::chrono::steady_clock::now();
  machine::fmdrv::FmScore score;
  machine::Machine m(demo_settings(), nullptr, threads > 1 ? &score : nullptr);
  host::ExportOptions o;
  o.file = file;
  o.quiet = true;
  o.title_seconds = kTitleSeconds;
  o.chip = {threads > 1 ? &score : nullptr, threads, ""};
  auto exporter = host::make_export_host(o, error);
  if (!exporter) return -1;
  exporter->run(m, run_show);
  show_seconds = machine::ticks_to_seconds(m.pc().timeline().now());
  return seconds_since(start);
}

void BM_DemoExportOnEveryCore(benchmark::State& state) {
  if (!fs::exists(kDemo / "DIR.TXT")) {
    state.SkipWithError("the demo show is not built");
    return;
  }
  const fs::path file = fs::temp_directory_path() / ("tambrix-bench-" + std::to_string(::getpid()) + ".mp4");
  const int threads = cores();
  for (auto _ : state) {
    double show = 0;
    std::string error;
    const double serial = run_export(file, 1, show, error);
    const double parallel = serial < 0 ? -1 : run_export(file, threads, show, error);
    if (parallel < 0) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(parallel);
    state.counters["threads"] = threads;
    state.counters["jobs1_s"] = serial;
    state.counters["jobsN_s"] = parallel;
    state.counters["jobs1_times_real_time"] = show / serial;
    state.counters["jobsN_times_real_time"] = show / parallel;
    state.counters["speedup"] = serial / parallel;
    state.counters["show_s"] = show;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
  }
  std::error_code ec;
  fs::remove(file, ec);
}
BENCHMARK(BM_DemoExportOnEveryCore)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
