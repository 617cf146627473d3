#include <benchmark/benchmark.h>

#include "host/screen/screen_image.h"
#include "machine/pc/vga.h"

namespace {

void BM_ScreenImageGraphics(benchmark::State& state) {
  machine::Vga v;
  v.graphics = true;
  v.set_default_dac();
  for (std::size_t i = 0; i < v.frame.size(); ++i) v.frame[i] = static_cast<std::uint8_t>(i * 7);
  host::RgbImage img;
  for (auto _ : state) {
    host::render_screen(v, img);
    benchmark::DoNotOptimize(img.rgb.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScreenImageGraphics);

void BM_ScreenImageText(benchmark::State& state) {
  machine::Vga v;
  v.reset_text_screen();
  v.set_default_dac();
  for (std::size_t i = 0; i < v.text_chars.size(); ++i) v.text_chars[i] = static_cast<std::uint8_t>(i);
  host::RgbImage img;
  for (auto _ : state) {
    host::render_screen(v, img);
    benchmark::DoNotOptimize(img.rgb.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScreenImageText);

}  // namespace

BENCHMARK_MAIN();
