// The cost of one presented pass of each composed screen transition (the whole 320 x 240
// picture recomputed from the old and new screens), against the 16.7 ms of a frame.
#include <benchmark/benchmark.h>

#include "base/GameRandom.h"
#include "base/ScreenTransition.h"

namespace {

TOrlithBoard Picture(uint16_t salt) {
  TOrlithBoard board;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      board.ScanLine(y)[x] = static_cast<uint16_t>((y * 320 + x) * 13 + salt);
  return board;
}

void BM_ComposedPass(benchmark::State& state) {
  const int transition = static_cast<int>(state.range(0));
  const TOrlithBoard oldScreen = Picture(1);
  const TOrlithBoard newScreen = Picture(2);
  TOrlithBoard screen;
  RandomSeed(1);
  int pass = 0;
  for (auto _ : state) {
    if (transition == 0) ScreenTransition::ComposeCrossFade(pass, oldScreen, newScreen, screen);
    else ScreenTransition::Compose(transition, true, pass, oldScreen, newScreen, 160, 120, screen);
    benchmark::DoNotOptimize(screen.Pixels());
    pass = (pass + 1) % ScreenTransition::kPasses;
  }
}
// 0 stands for the cross-fade.
BENCHMARK(BM_ComposedPass)->DenseRange(9, 18)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_RandomBlockOrder(benchmark::State& state) {
  RandomSeed(1);
  for (auto _ : state) benchmark::DoNotOptimize(ScreenTransition::BlockOrder(1));
}
BENCHMARK(BM_RandomBlockOrder)->Unit(benchmark::kMicrosecond);

}  // namespace
