// Cost of the screen effects and pictures in one field frame: the screen's
// update (tint, flash, shake and 100 snow particles), the weather drawn at full
// strength, and twenty 160 x 120 pictures updated and drawn with rotation or
// wave. budget_fraction is one frame's time over the 16.7 ms of a frame at 60
// frames per second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/GameFolders.h"
#include "device/PngWriter.h"
#include "world/LGD_Picture.h"
#include "world/LGD_Screen.h"
#include "world/SaveData.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrameSeconds = 1.0 / 60.0;

void ScreenAndPictures(benchmark::State& state, int effect) {
  const fs::path folder =
      fs::temp_directory_path() / ("talmor_effects_bench_" + std::to_string(::getpid()));
  fs::create_directories(folder / "data");
  std::vector<uint8_t> pixels(160 * 120);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(1 + i % 200);
  std::array<uint8_t, 768> palette{};
  for (int i = 0; i < 768; ++i) palette[size_t(i)] = uint8_t(i * 7);
  WritePalettePng((folder / "data" / "Pic.png").string(), 160, 120, pixels.data(), palette);
  SetGameFolder(folder.string());

  TRuxgSaveData game;
  TRuxgScreen& screen = game.Screen();
  screen.SetTint(60, 80, 120, 70, 600);
  screen.SetShake(3, 5, 600);
  screen.SetWeather(TRuxgScreen::kWeatherSnow, 2);
  TRuxgPicture& pictures = game.Picture();
  for (int id = 1; id <= TRuxgPicture::kCount; ++id)
    pictures.Find(id)->Show("Pic", 16 * id, 8 * id, false, 120, 30, true, 100, 90, 110, 80, effect,
                            4);
  TOrlithBoard board;
  for (auto _ : state) {
    screen.Update();
    pictures.Update();
    screen.DrawWeather(board);
    pictures.Draw(board);
    benchmark::DoNotOptimize(board.Pixels());
  }
  state.counters["budget_fraction"] =
      benchmark::Counter(double(state.iterations()) * kFrameSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  fs::remove_all(folder);
}

void BM_EffectsRotatedPictures(benchmark::State& state) {
  ScreenAndPictures(state, TRuxgPictureItem::kEffectRotation);
}
void BM_EffectsWavedPictures(benchmark::State& state) {
  ScreenAndPictures(state, TRuxgPictureItem::kEffectWave);
}

}  // namespace

BENCHMARK(BM_EffectsRotatedPictures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectsWavedPictures)->Unit(benchmark::kMicrosecond);
