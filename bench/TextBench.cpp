// Cost of drawing text into window sheets: a window's texts are drawn once when it is
// refreshed, not every frame, so this is the cost of refreshing one window.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "graphics/GR_System.h"

namespace {

void SetUp(TRuxSystemGraphic& graphic, TOrlithSheet& sheet, int width, int height) {
  for (int y = 0; y < TRuxSystemGraphic::kHeight; ++y)
    for (int x = 0; x < TRuxSystemGraphic::kWidth; ++x)
      graphic.Graphic.ScanLine(y)[x] = static_cast<uint8_t>(1 + (x + y) % 200);
  sheet.SetSize(width, height);
}

// Four lines of a message window (320 x 80): Shift-JIS kana and kanji mixed with ASCII,
// an extra-font glyph and thin spaces, as a game's message would hold.
const std::vector<std::string>& MessageLines() {
  static const std::vector<std::string> lines = {
      "\x82\xa8\x82\xa9\x82\xa6\x82\xe8\x82\xc8\x82\xb3\x82\xa2\x81\x41\x97\x45\x8e\xd2\x82\xe6\x81"
      "\x42 $A HP 120/120",
      "Welcome to the village of Talmor.\x01The inn is open.",
      "\x8d\xa1\x93\xfa\x82\xcd\x82\xa2\x82\xa2\x93\x56\x8b\x43\x82\xbe\x82\xc8\x81\x42 Gold: 1234",
      "$B$C$D The shop sells potions and ethers.",
  };
  return lines;
}

void BM_MessageWindowText(benchmark::State& state) {
  TRuxSystemGraphic graphic;
  TOrlithSheet sheet;
  SetUp(graphic, sheet, 320, 80);
  for (auto _ : state) {
    int y = 0;
    for (const std::string& line : MessageLines()) {
      graphic.DrawText(sheet, 8, y, 0, line);
      y += 16;
    }
    benchmark::DoNotOptimize(sheet.Pixels());
  }
  int64_t bytes = 0;
  for (const std::string& line : MessageLines()) bytes += static_cast<int64_t>(line.size());
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_MessageWindowText);

// A full-screen two-column item list: 26 rows of name and count, 52 texts.
void BM_ItemListWindowText(benchmark::State& state) {
  TRuxSystemGraphic graphic;
  TOrlithSheet sheet;
  SetUp(graphic, sheet, 320, 240 + 16);
  for (auto _ : state) {
    for (int index = 0; index < 52; ++index) {
      const int x = 8 + (index % 2) * 160, y = 8 + (index / 2) * 16 % 224;
      graphic.DrawText(sheet, x, y, index % 4 == 0 ? 3 : 0, "Potion of healing");
      graphic.DrawText(sheet, x + 120, y, 0, ": 12");
    }
    benchmark::DoNotOptimize(sheet.Pixels());
  }
}
BENCHMARK(BM_ItemListWindowText);

// The first use of characters: each glyph rendered through FreeType once, then kept.
void BM_FirstUseOfGlyphs(benchmark::State& state) {
  TOrlithSheet sheet;
  sheet.SetSize(320, 32);
  std::string text;
  for (int trail = 0x9F; trail <= 0xF1; ++trail) {  // 83 hiragana.
    text += '\x82';
    text += static_cast<char>(trail);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto graphic = std::make_unique<TRuxSystemGraphic>();
    state.ResumeTiming();
    graphic->DrawText(sheet, 0, 0, 0, text);
    benchmark::DoNotOptimize(sheet.Pixels());
    state.PauseTiming();
    graphic.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 83);
}
BENCHMARK(BM_FirstUseOfGlyphs)->Iterations(20);

}  // namespace
