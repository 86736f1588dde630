// What a tile must look like, worked out for the tests straight from the
// tile-set layout rules (independently of the drawing code), and a check that
// compares a drawn 16 x 16 cell with it pixel by pixel.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "device/OrlithSheet.h"

namespace TileRules {

struct TCell {
  int X = 0, Y = 0;
};
using TQuarters = std::array<TCell, 4>;

// The shape table as the layout rules give it: shape, water kind 0 quarters,
// automatic tile quarters (top-left, top-right, bottom-left, bottom-right).
inline constexpr const char* kShapeTable = R"(
| 0 | (0,8) (1,8) (0,9) (1,9) | (2,4) (3,4) (2,5) (3,5) |
| 1 | (0,6) (1,8) (0,9) (1,9) | (4,0) (3,4) (2,5) (3,5) |
| 2 | (0,8) (1,6) (0,9) (1,9) | (2,4) (5,0) (2,5) (3,5) |
| 3 | (0,6) (1,6) (0,9) (1,9) | (4,0) (5,0) (2,5) (3,5) |
| 4 | (0,8) (1,8) (0,9) (1,7) | (2,4) (3,4) (2,5) (5,1) |
| 5 | (0,6) (1,8) (0,9) (1,7) | (4,0) (3,4) (2,5) (5,1) |
| 6 | (0,8) (1,6) (0,9) (1,7) | (2,4) (5,0) (2,5) (5,1) |
| 7 | (0,6) (1,6) (0,9) (1,7) | (4,0) (5,0) (2,5) (5,1) |
| 8 | (0,8) (1,8) (0,7) (1,9) | (2,4) (3,4) (4,1) (3,5) |
| 9 | (0,6) (1,8) (0,7) (1,9) | (4,0) (3,4) (4,1) (3,5) |
| 10 | (0,8) (1,6) (0,7) (1,9) | (2,4) (5,0) (4,1) (3,5) |
| 11 | (0,6) (1,6) (0,7) (1,9) | (4,0) (5,0) (4,1) (3,5) |
| 12 | (0,8) (1,8) (0,7) (1,7) | (2,4) (3,4) (4,1) (5,1) |
| 13 | (0,6) (1,8) (0,7) (1,7) | (4,0) (3,4) (4,1) (5,1) |
| 14 | (0,8) (1,6) (0,7) (1,7) | (2,4) (5,0) (4,1) (5,1) |
| 15 | (0,6) (1,6) (0,7) (1,7) | (4,0) (5,0) (4,1) (5,1) |
| 16 | (0,2) (1,8) (0,3) (1,9) | (0,4) (1,4) (0,5) (1,5) |
| 17 | (0,2) (1,6) (0,3) (1,9) | (0,4) (5,0) (0,5) (1,5) |
| 18 | (0,2) (1,8) (0,3) (1,7) | (0,4) (1,4) (0,5) (5,1) |
| 19 | (0,2) (1,6) (0,3) (1,7) | (0,4) (5,0) (0,5) (5,1) |
| 20 | (0,4) (1,4) (0,9) (1,9) | (2,2) (3,2) (2,3) (3,3) |
| 21 | (0,4) (1,4) (0,9) (1,7) | (2,2) (3,2) (2,3) (5,1) |
| 22 | (0,4) (1,4) (0,7) (1,9) | (2,2) (3,2) (4,1) (3,3) |
| 23 | (0,4) (1,4) (0,7) (1,7) | (2,2) (3,2) (4,1) (5,1) |
| 24 | (0,8) (1,2) (0,9) (1,3) | (4,4) (5,4) (4,5) (5,5) |
| 25 | (0,8) (1,2) (0,7) (1,3) | (4,4) (5,4) (4,1) (5,5) |
| 26 | (0,6) (1,2) (0,9) (1,3) | (4,0) (5,4) (4,5) (5,5) |
| 27 | (0,6) (1,2) (0,7) (1,3) | (4,0) (5,4) (4,1) (5,5) |
| 28 | (0,8) (1,8) (0,5) (1,5) | (2,6) (3,6) (2,7) (3,7) |
| 29 | (0,6) (1,8) (0,5) (1,5) | (4,0) (3,6) (2,7) (3,7) |
| 30 | (0,8) (1,6) (0,5) (1,5) | (2,6) (5,0) (2,7) (3,7) |
| 31 | (0,6) (1,6) (0,5) (1,5) | (4,0) (5,0) (2,7) (3,7) |
| 32 | (0,2) (1,2) (0,3) (1,3) | (0,4) (5,4) (0,5) (5,5) |
| 33 | (0,4) (1,4) (0,5) (1,5) | (2,2) (3,2) (2,7) (3,7) |
| 34 | (0,0) (1,4) (0,3) (1,9) | (0,2) (1,2) (0,3) (1,3) |
| 35 | (0,0) (1,4) (0,3) (1,7) | (0,2) (1,2) (0,3) (5,1) |
| 36 | (0,4) (1,0) (0,9) (1,3) | (4,2) (5,2) (4,3) (5,3) |
| 37 | (0,4) (1,0) (0,7) (1,3) | (4,2) (5,2) (4,1) (5,3) |
| 38 | (0,8) (1,2) (0,5) (1,1) | (4,6) (5,6) (4,7) (5,7) |
| 39 | (0,6) (1,2) (0,5) (1,1) | (4,0) (5,6) (4,7) (5,7) |
| 40 | (0,2) (1,8) (0,1) (1,5) | (0,6) (1,6) (0,7) (1,7) |
| 41 | (0,2) (1,6) (0,1) (1,5) | (0,6) (5,0) (0,7) (1,7) |
| 42 | (0,0) (1,0) (0,3) (1,3) | (0,2) (5,2) (0,3) (5,3) |
| 43 | (0,0) (1,4) (0,1) (1,5) | (0,2) (1,2) (0,7) (1,7) |
| 44 | (0,2) (1,2) (0,1) (1,1) | (0,6) (5,6) (0,7) (5,7) |
| 45 | (0,4) (1,0) (0,5) (1,1) | (4,2) (5,2) (4,7) (5,7) |
| 46 | (0,0) (1,0) (0,1) (1,1) | (0,2) (5,2) (0,7) (5,7) |
| 47 | (0,8) (1,8) (0,9) (1,9) | (2,4) (3,4) (2,5) (3,5) |
| 48 | (0,8) (1,8) (0,9) (1,9) | (2,4) (3,4) (2,5) (3,5) |
| 49 | (0,0) (1,0) (0,1) (1,1) | (0,0) (1,0) (0,1) (1,1) |
)";

struct TShapes {
  std::array<TQuarters, 50> Water{}, Auto{};
};

inline const TShapes& Shapes() {
  static const TShapes shapes = [] {
    TShapes parsed;
    std::istringstream lines(kShapeTable);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
      int shape;
      int v[16];
      if (std::sscanf(line.c_str(),
                      "| %d | (%d,%d) (%d,%d) (%d,%d) (%d,%d) | (%d,%d) (%d,%d) (%d,%d) (%d,%d) |",
                      &shape, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9],
                      &v[10], &v[11], &v[12], &v[13], &v[14], &v[15]) != 17)
        continue;
      for (int q = 0; q < 4; ++q) {
        parsed.Water[shape][q] = {v[2 * q], v[2 * q + 1]};
        parsed.Auto[shape][q] = {v[8 + 2 * q], v[8 + 2 * q + 1]};
      }
      ++count;
    }
    if (count != 50) ADD_FAILURE() << "shape table has " << count << " rows";
    return parsed;
  }();
  return shapes;
}

// 16 x 16 tiles at a pixel position, as four quarter cells.
inline TQuarters BlockAt(int pixelX, int pixelY) {
  const int x = pixelX / 8, y = pixelY / 8;
  return {{{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}}};
}

// The tile set's water timing.
struct TWaterTiming {
  int Order = 0;  // 0: frames 0, 1, 2, 1; otherwise 0, 1, 2.
  int Speed = 0;  // 0: a frame lasts 24 frame counts; otherwise 12.
};

// The cells a tile number draws at a frame count, in absolute sheet cells;
// nullopt for numbers that draw nothing. Blank tiles still give their block:
// a block of index 0 on a transparent sheet draws nothing either.
inline std::optional<TQuarters> ExpectedQuarters(int number, int frameCount, TWaterTiming timing) {
  if (number < 0) return std::nullopt;
  if (number < 3000) {
    const int kind = number / 1000, shape = number % 50, mask = (number % 1000) / 50;
    TQuarters q = Shapes().Water[shape];
    for (TCell& c : q) {
      if (kind == 1 && c.Y < 8) c.X += 6;
      if (kind == 2 && c.Y == 8) c.Y = 14;
      else if (kind == 2 && c.Y == 9) c.Y = 15;
    }
    if (kind == 2 && shape == 49) q = {{{0, 12}, {1, 12}, {0, 13}, {1, 13}}};
    const TQuarters deep = kind == 2 ? TQuarters{{{0, 12}, {1, 12}, {0, 13}, {1, 13}}}
                                     : TQuarters{{{0, 10}, {1, 10}, {0, 11}, {1, 11}}};
    for (int bit = 0; bit < 4; ++bit)
      if (mask & (1 << bit)) q[bit] = deep[bit];
    const int frame = (frameCount / (timing.Speed ? 12 : 24)) % (timing.Order == 0 ? 4 : 3);
    const int step = 2 * (frame == 3 ? 1 : frame);
    for (TCell& c : q) c.X += step;
    return q;
  }
  if (number < 4000) {
    const int a = (number - 3000) / 50;
    if (a > 2) return std::nullopt;
    // Animated tiles stand in pixel columns 48..95, four 16-pixel frames high.
    return BlockAt(48 + 16 * a, 64 + 16 * ((frameCount / 6) % 4));
  }
  if (number < 5000) {
    const int a = (number - 4000) / 50;
    if (a > 11) return std::nullopt;
    // Blocks of 48 x 64 pixels: the first four in the lower left quarter of
    // the picture, two by two; the other eight in columns 96..191, two wide.
    const int left = a < 4 ? 48 * (a % 2) : 96 + 48 * ((a - 4) % 2);
    const int top = a < 4 ? 128 + 64 * (a / 2) : 64 * ((a - 4) / 2);
    TQuarters q = Shapes().Auto[number % 50];
    for (TCell& c : q) c = {left / 8 + c.X, top / 8 + c.Y};
    return q;
  }
  if (number < 10000) {
    const int i = number - 5000;
    if (i > 143) return std::nullopt;
    // Six tiles a row: 0..95 in pixel columns 192..287, 96..143 in the upper
    // half of columns 288..383.
    if (i < 96) return BlockAt(192 + 16 * (i % 6), 16 * (i / 6));
    return BlockAt(288 + 16 * ((i - 96) % 6), 16 * ((i - 96) / 6));
  }
  if (number < 20000) {
    const int i = std::min(number - 10000, 143);
    // 0..47 in the lower half of columns 288..383, 48..143 in columns 384..479.
    if (i < 48) return BlockAt(288 + 16 * (i % 6), 128 + 16 * (i / 6));
    return BlockAt(384 + 16 * ((i - 48) % 6), 16 * ((i - 48) / 6));
  }
  return std::nullopt;
}

// The board colour a stack of layers gives at each pixel of a 16 x 16 cell:
// the background, then each layer's sheet pixel unless it is index 0 on a
// transparent sheet.
inline std::array<uint16_t, 256> ExpectedCellColours(
    const TOrlithSheet& sheet, uint16_t background,
    const std::vector<std::optional<TQuarters>>& layers) {
  std::array<uint16_t, 256> colours;
  colours.fill(background);
  for (const std::optional<TQuarters>& layer : layers) {
    if (!layer) continue;
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i) {
        const TCell cell = (*layer)[(j / 8) * 2 + i / 8];
        const uint8_t index = sheet.ScanLine(cell.Y * 8 + j % 8)[cell.X * 8 + i % 8];
        if (sheet.Transparent && index == 0) continue;
        colours[j * 16 + i] = sheet.Colors()[index];
      }
  }
  return colours;
}

// Checks the cell at (x, y) of the board; returns the number of wrong pixels
// (the first one is reported).
inline int CompareCell(const TOrlithBoard& board, int x, int y,
                       const std::array<uint16_t, 256>& expected, const std::string& what) {
  int wrong = 0;
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 16; ++i) {
      if (board.Pixel(x + i, y + j) == expected[j * 16 + i]) continue;
      if (wrong++ == 0)
        ADD_FAILURE() << what << ": pixel (" << i << ", " << j << ") is "
                      << board.Pixel(x + i, y + j) << ", expected " << expected[j * 16 + i];
    }
  return wrong;
}

}  // namespace TileRules
