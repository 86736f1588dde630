// Cost of drawing the map's tiles for one frame: the 22 x 17 cells around a
// 20 x 15 view, both layers, animated water and tiles, the bottom and the top
// pass. budget_fraction is the time of one frame's drawing over the 16.7 ms
// budget of a frame at 60 frames per second.
#include <benchmark/benchmark.h>
#include "BenchPaths.h"

#include <cstdint>
#include <vector>

#include "base/GameFolders.h"
#include "data/LD_ChipSet.h"
#include "device/OrlithSheet.h"
#include "graphics/GR_ChipSet.h"
#include "graphics/GR_ChipSetView.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kMapWidth = 64, kMapHeight = 48;

struct TBenchMap {
  std::vector<int> lower, upper;
  int Lower(int x, int y) const {
    return x < 0 || y < 0 || x >= kMapWidth || y >= kMapHeight ? -1 : lower[y * kMapWidth + x];
  }
  int Upper(int x, int y) const {
    return x < 0 || y < 0 || x >= kMapWidth || y >= kMapHeight ? -1 : upper[y * kMapWidth + x];
  }
};

// kind 0: every lower cell is water with a deep corner (four quarters, animated);
// kind 1: a mix of water, animated, automatic and ordinary tiles.
TBenchMap MakeMap(int kind) {
  TBenchMap map;
  uint32_t seed = 2024;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % n);
  };
  for (int i = 0; i < kMapWidth * kMapHeight; ++i) {
    int lower;
    if (kind == 0) {
      lower = 1000 * next(3) + 50 * (1 + next(15)) + next(47);
    } else {
      switch (next(4)) {
      case 0: lower = 1000 * next(3) + 50 * next(16) + next(50); break;
      case 1: lower = 3000 + next(150); break;
      case 2: lower = 4000 + next(600); break;
      default: lower = 5000 + next(144); break;
      }
    }
    map.lower.push_back(lower);
    // Two cells in five carry an upper tile; the rest the blank upper tile 0.
    map.upper.push_back(next(5) < 2 ? 10001 + next(143) : 10000);
  }
  return map;
}

void BM_DrawMapView(benchmark::State& state) {
  SetGameFolder(std::string(TALMOR_SOURCE_DIR) + "/tests/fixtures/tiles");
  TRuxChipSetItem chipSet(1);
  chipSet.FileName = "ChipTest";
  // Some tiles are drawn over the characters.
  for (int i = 18; i < TRuxChipSetItem::kLowerCount; i += 7) chipSet.LowerPassageTable[i] |= 16;
  for (int i = 1; i < TRuxChipSetItem::kUpperCount; i += 3) chipSet.UpperPassageTable[i] |= 16;
  TRuxChipSetGraphic graphic;
  graphic.SetChipSet(&chipSet);
  graphic.SetTransparent(true);
  const TBenchMap map = MakeMap(static_cast<int>(state.range(0)));
  TOrlithBoard board;
  TRuxMapCells cells;
  int frameCount = 0, scroll = 0;
  for (auto _ : state) {
    ++frameCount;
    scroll = (scroll + 16) % (20 * 256);  // One pixel a frame, crossing cells.
    board.Clear();
    cells.Collect(
        TRuxMapOrigin::FromScroll(scroll, scroll / 2, 0, 0), &chipSet,
        [&map](int x, int y) { return map.Lower(x, y); },
        [&map](int x, int y) { return map.Upper(x, y); });
    DrawBottomPass(board, graphic, cells, frameCount, TRuxCoveredRows::None, nullptr);
    DrawTopPass(board, graphic, cells, frameCount);
    benchmark::DoNotOptimize(board.Pixels());
  }
  state.counters["budget_fraction"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrameSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawMapView)->ArgName("mixed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
