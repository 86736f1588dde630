// Ground textures for tiles: each is a pure function of the pixel position, repeating every
// 16 pixels, so pieces of automatic tiles join without seams wherever the player puts them.
#pragma once

#include <functional>

#include "Picture.h"

namespace art {

using TMaterial = std::function<uint8_t(int x, int y)>;

// Masks both coordinates to 0..15, so the material repeats every 16 pixels. The hash tests run in
// order, so a hash divisible by both 23 and 11 (such as 253) gives Green1. Every other pixel
// splits between Green2 and Green3 at a noise value of 0.56.
inline TMaterial Grass(uint32_t seed = 1) {
  return [seed](int x, int y) -> uint8_t {
    const int u = x & 15, v = y & 15;
    const double n = Fractal(u / 4.0, v / 4.0, 4, seed);
    const uint32_t h = Hash(u, v, seed + 9);
    if (h % 23 == 0) return Green1;
    if (h % 11 == 0) return Green4;
    return n > 0.56 ? Green2 : Green3;
  };
}

inline TMaterial DarkGrass(uint32_t seed = 2) {
  return [seed](int x, int y) -> uint8_t {
    const int u = x & 15, v = y & 15;
    // Little tufts: a light tip above a dark root, on a staggered grid.
    const int tu = (u + (v / 4 % 2) * 2) % 4, tv = v % 4;
    // The offset shifts tufts by 2 pixels on every other 4-row band. For u = 3, v = 5, v / 4 is 1,
    // so tu = (3 + 2) % 4 = 1 and tv = 1, a Green2 tip; its Green4 root is at v = 6.
    if (tu == 1 && tv == 1) return Green2;
    if (tu == 1 && tv == 2) return Green4;
    return Fractal(u / 4.0, v / 4.0, 4, seed) > 0.5 ? Green3 : Green4;
  };
}

// Rare specks come first, Brown3 for multiples of 29 and then Sand2 for multiples of 17. The rest
// follows the noise at a 0.52 threshold.
inline TMaterial Dirt(uint32_t seed = 3) {
  return [seed](int x, int y) -> uint8_t {
    const int u = x & 15, v = y & 15;
    const uint32_t h = Hash(u, v, seed);
    if (h % 29 == 0) return Brown3;
    if (h % 17 == 0) return Sand2;
    return Fractal(u / 4.0, v / 4.0, 4, seed) > 0.52 ? Tan1 : Brown1;
  };
}

// Uses only the per-pixel hash and no noise, so the grain has no larger patches.
inline TMaterial Sand(uint32_t seed = 4) {
  return [seed](int x, int y) -> uint8_t {
    const int u = x & 15, v = y & 15;
    const uint32_t h = Hash(u, v, seed);
    if (h % 19 == 0) return Sand3;
    if (h % 13 == 0) return Sand1;
    return Sand2;
  };
}

// Square paving stones, 8 x 8, with a light top-left and dark bottom-right rim.
inline TMaterial Paving(uint8_t light, uint8_t mid, uint8_t dark, uint32_t seed = 5) {
  return [=](int x, int y) -> uint8_t {
    const int u = x & 7, v = y & 7;
    // row is 1 in the lower 8 pixels of each 16, which shifts the stones there by 4. At x = 4, y =
    // 8, su = (4 + 4) & 7 = 0, which is a light rim column.
    const int row = (y & 15) / 8;
    const int su = ((x & 15) + row * 4) & 7;  // Staggered rows.
    (void)u;
    // Dark is tested before light, so where a bottom or right rim meets a top or left rim the
    // pixel is dark.
    if (v == 7 || su == 7) return dark;
    if (v == 0 || su == 0) return light;
    return Hash(x & 15, y & 15, seed) % 9 == 0 ? light : mid;
  };
}

inline TMaterial Planks(uint8_t light, uint8_t mid, uint8_t dark) {
  return [=](int x, int y) -> uint8_t {
    const int v = y & 3, u = x & 15;
    // Boards are 4 rows tall, four per tile. The end column (board * 5 + 3) % 16 gives 3, 8, 13
    // and 2 for boards 0 to 3.
    const int board = (y & 15) / 4;
    if (v == 3) return dark;
    if (u == (board * 5 + 3) % 16 && v != 3) return dark;  // Board ends, staggered.
    if (v == 0) return light;
    return Hash(u, y & 15, 11) % 7 == 0 ? light : mid;
  };
}

inline TMaterial Rock(uint8_t light, uint8_t mid, uint8_t dark, uint8_t deep, uint32_t seed = 6) {
  return [=](int x, int y) -> uint8_t {
    const int u = x & 15, v = y & 15;
    const double n = Fractal(u / 4.0, v / 4.0, 4, seed, 2);
    // Samples the noise one row lower, wrapping row 15 to row 0, so the comparison stays inside
    // the 16-pixel repeat and tile edges match.
    const double below = Fractal(u / 4.0, ((v + 1) & 15) / 4.0, 4, seed, 2);
    if (n - below > 0.06) return light;  // Lit ridge facing up.
    if (below - n > 0.06) return deep;   // Crack in shadow.
    return n > 0.5 ? mid : dark;
  };
}

inline TMaterial Bricks(uint8_t light, uint8_t mid, uint8_t mortar) {
  return [=](int x, int y) -> uint8_t {
    const int v = y & 15, course = v / 4;
    // Courses are 4 rows tall and bricks 8 pixels wide, with odd courses shifted by 4. Mortar is
    // tested before the light edge.
    const int u = ((x & 15) + (course % 2) * 4) & 7;
    if ((v & 3) == 3 || u == 7) return mortar;
    if ((v & 3) == 0 || u == 0) return light;
    return mid;
  };
}

inline TMaterial Shingles(uint8_t light, uint8_t mid, uint8_t dark) {
  return [=](int x, int y) -> uint8_t {
    const int v = y & 15, row = v / 4;
    // Shingles are 4 pixels wide, with odd rows shifted by 2.
    const int u = ((x & 15) + (row % 2) * 2) & 3;
    if ((v & 3) == 3) return dark;
    if (u == 3) return dark;
    if ((v & 3) == 0) return light;
    return mid;
  };
}

inline TMaterial Solid(uint8_t c) {
  return [c](int, int) -> uint8_t { return c; };
}

// The material receives tile-local coordinates, not px + x, so its pattern starts at the tile's
// corner. Sizes above 16 repeat it.
inline void FillTile(TPicture& pic, int px, int py, const TMaterial& m, int w = 16, int h = 16) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pic.Set(px + x, py + y, m(x, y));
}

}  // namespace art
