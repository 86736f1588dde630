// Cost of drawing full-screen sheets on the 320 x 240 board: the budget of a
// frame at 60 frames per second is 16.7 ms.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "device/OrlithSheet.h"

namespace {

// A 320 x 240 sheet of varied indices (with index 0 scattered through it)
// and a full palette.
void FillScreenSheet(TOrlithSheet& sheet) {
  sheet.SetSize(TOrlithBoard::kScreenWidth, TOrlithBoard::kScreenHeight);
  uint32_t seed = 12345;
  for (int y = 0; y < sheet.Height(); ++y)
    for (int x = 0; x < sheet.Width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      sheet.ScanLine(y)[x] = static_cast<uint8_t>(seed >> 16);
    }
  for (int i = 0; i < 256; ++i) sheet.SetPaletteEntry(i, i, 255 - i, (i * 7) & 255);
  sheet.UpdateColors();
}

// One frame as a busy screen draws it: a tinted, flashing background sheet
// whose tone changes every frame (a new colour table), then a transparent
// sheet at half opacity over all of it.
void BM_FullScreenToneFlashOpacityFrame(benchmark::State& state) {
  TOrlithBoard board;
  TOrlithSheet background, overlay;
  FillScreenSheet(background);
  FillScreenSheet(overlay);
  overlay.Transparent = true;
  overlay.Opacity = 128;
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    background.ScreenTone.SetTone(60 + frame % 80, 100, 140, 50, false);
    background.OwnTone.SetFlash(31, 31, 0, frame % 32, true);
    board.Draw(0, 0, background.GetRect(), background);
    board.Draw(0, 0, overlay.GetRect(), overlay);
    benchmark::DoNotOptimize(board.Pixels());
  }
}
BENCHMARK(BM_FullScreenToneFlashOpacityFrame)->Unit(benchmark::kMicrosecond);

void BM_DrawFullScreen(benchmark::State& state) {
  TOrlithBoard board;
  TOrlithSheet sheet;
  FillScreenSheet(sheet);
  sheet.Transparent = state.range(0) != 0;
  sheet.Opacity = static_cast<int>(state.range(1));
  for (auto _ : state) {
    board.Draw(0, 0, sheet.GetRect(), sheet);
    benchmark::DoNotOptimize(board.Pixels());
  }
}
BENCHMARK(BM_DrawFullScreen)
    ->ArgNames({"transparent", "opacity"})
    ->Args({0, 255})
    ->Args({1, 255})
    ->Args({1, 128})
    ->Unit(benchmark::kMicrosecond);

void BM_UpdateColors(benchmark::State& state) {
  TOrlithSheet sheet;
  FillScreenSheet(sheet);
  sheet.OwnTone.SetAll(150, 80, 120, 60, 31, 0, 0, 12, false);
  for (auto _ : state) {
    sheet.UpdateColors();
    benchmark::DoNotOptimize(sheet.Colors().data());
  }
}
BENCHMARK(BM_UpdateColors);

void BM_ScaledFullScreen(benchmark::State& state) {
  TOrlithBoard board;
  TOrlithSheet sheet;
  FillScreenSheet(sheet);
  for (auto _ : state) {
    switch (state.range(0)) {
    case 0: board.StretchDraw({-40, -30, 360, 270}, sheet, {0, 0, 320, 240}); break;
    case 1: board.DrawRotated(160, 120, 1.5, 37, 120, 160, sheet.GetRect(), sheet); break;
    default: board.DrawWaved(160, 120, 1.0, 7, 32, 6, 120, 160, sheet.GetRect(), sheet); break;
    }
    benchmark::DoNotOptimize(board.Pixels());
  }
}
BENCHMARK(BM_ScaledFullScreen)
    ->ArgName("stretch0_rotate1_wave2")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
