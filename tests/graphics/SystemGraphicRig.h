// A system graphic with a made-up picture whose every region is told apart by its
// indices, for the graphics and window tests.
#pragma once

#include "graphics/GR_System.h"

namespace rig {

constexpr uint8_t kShadow = 9;
constexpr uint8_t kBackgroundIndex = 7;
constexpr uint8_t kUpArrow = 71, kDownArrow = 72, kColon = 90;
inline uint8_t DigitIndex(int digit) { return static_cast<uint8_t>(80 + digit); }

// Index of swatch pixel (j, i) of text colour c: seven indices per colour, varying from
// pixel to pixel, and no index shared by two colours.
inline uint8_t SwatchIndex(int color, int j, int i) {
  return static_cast<uint8_t>(100 + color * 7 + (i * 12 + j) % 7);
}
// The text colour of a swatch index, or -1.
inline int SwatchColour(uint8_t index) {
  return index >= 100 && index < 240 ? (index - 100) / 7 : -1;
}

// The piece of the 9-slice at (x, y) in the 32 x 32 cell starting at cellLeft:
// 16 distinct indices, by its 8 x 8 piece.
inline uint8_t PieceIndex(int cellLeft, int x, int y) {
  return static_cast<uint8_t>(20 + (cellLeft - 32) / 32 * 16 + (x - cellLeft) / 8 + (y / 8) * 4);
}

inline void Paint(TRuxSystemGraphic& graphic, uint8_t shadow = kShadow) {
  TOrlithSheet& g = graphic.Graphic;
  g.SetSize(TRuxSystemGraphic::kWidth, TRuxSystemGraphic::kHeight);
  for (int i = 1; i < 256; ++i) g.SetPaletteEntry(i, i, 255 - i, (i * 37) & 255);
  g.SetPaletteEntry(kBackgroundIndex, 10, 20, 30);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      g.ScanLine(y)[x] = static_cast<uint8_t>(1 + (x % 4) + 4 * (y / 16));
  // Frame and two cursor frames; the frame's centre stays 0 so the background shows.
  for (int cell : {32, 64, 96})
    for (int y = 0; y < 32; ++y)
      for (int x = cell; x < cell + 32; ++x) g.ScanLine(y)[x] = PieceIndex(cell, x, y);
  // The arrows inside the frame cell; their first column is transparent.
  for (int y = 8; y < 24; ++y)
    for (int x = 40; x < 56; ++x) g.ScanLine(y)[x] = x == 40 ? 0 : y < 16 ? kUpArrow : kDownArrow;
  g.ScanLine(32)[0] = kBackgroundIndex;
  g.ScanLine(32)[16] = shadow;
  for (int digit = 0; digit < 10; ++digit)
    for (int y = 32; y < 48; ++y)
      for (int x = 0; x < 8; ++x) g.ScanLine(y)[32 + 8 * digit + x] = DigitIndex(digit);
  for (int y = 32; y < 48; ++y)
    for (int x = 112; x < 120; ++x) g.ScanLine(y)[x] = kColon;
  for (int color = 0; color < TRuxSystemGraphic::kColorCount; ++color)
    for (int i = 0; i < 12; ++i)
      for (int j = 0; j < 12; ++j)
        g.ScanLine(48 + 16 * (color / 10) + 4 + i)[16 * (color % 10) + 2 + j] =
            SwatchIndex(color, j, i);
  g.UpdateColors();
  g.Transparent = true;
}

// A window-like sheet with the system graphic's palette.
inline void MakeTarget(TOrlithSheet& sheet, const TRuxSystemGraphic& graphic, int width,
                       int height) {
  sheet.SetSize(width, height);
  sheet.Palette = graphic.Graphic.Palette;
  sheet.UpdateColors();
}

}  // namespace rig
