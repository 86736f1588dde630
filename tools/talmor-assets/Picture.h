// An 8-bit palette picture being drawn, the demo's shared palette, and the drawing helpers
// every piece of artwork uses. Header-only so the tests can draw the same pictures.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace art {

inline constexpr double kPi = 3.14159265358979323846;

struct TRgb {
  uint8_t R = 0, G = 0, B = 0;
};

// Colours of the shared palette, in index order; index 0 is the transparent colour of sheets.
enum EColor : uint8_t {
  Clear = 0,
  Ink,
  Ink2,
  White,
  Grey1,
  Grey2,
  Grey3,
  Grey4,
  Skin1,
  Skin2,
  Skin3,
  Brown1,
  Brown2,
  Brown3,
  Brown4,
  Yellow1,
  Yellow2,
  Yellow3,
  Orange1,
  Orange2,
  Red1,
  Red2,
  Red3,
  Pink1,
  Pink2,
  Purple1,
  Purple2,
  Purple3,
  Blue1,
  Blue2,
  Blue3,
  Blue4,
  Navy,
  Teal1,
  Teal2,
  Teal3,
  Green1,
  Green2,
  Green3,
  Green4,
  Green5,
  Sand1,
  Sand2,
  Sand3,
  Stone1,
  Stone2,
  Stone3,
  Water1,
  Water2,
  Water3,
  Water4,
  Deep1,
  Deep2,
  Cave1,
  Cave2,
  Cave3,
  Cave4,
  Steel1,
  Steel2,
  Steel3,
  Tan1,
  Tan2,
  Black,
  kSharedCount
};

// First index that a picture may fill with colours of its own (gradients of large pictures).
inline constexpr int kFreeIndex = 96;

inline TRgb Hex(uint32_t rgb) { return TRgb{uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)}; }

inline const std::array<TRgb, 256>& SharedPalette() {
  static const std::array<TRgb, 256> palette = [] {
    std::array<TRgb, 256> p{};
    const uint32_t colors[] = {
        0x000000,  // Transparent: never shown on sheets.
        0x2b2133, 0x4a3b50, 0xfffaf0, 0xd8d2c8, 0xa39d98, 0x6e6872, 0x46404e, 0xffdcb8, 0xf2b48a,
        0xc98563, 0xcf9860, 0x9c6338, 0x6b4028, 0x45291c, 0xfff3a6, 0xf6cf50, 0xcf9726, 0xf8a65e,
        0xe07132, 0xf2746a, 0xcf424b, 0x8a2439, 0xf9b7c9, 0xe27aa0, 0xc8a6ec, 0x8f69c9, 0x5b3f91,
        0xaadff8, 0x62b1e9, 0x3b78c6, 0x294c8e, 0x1f2b58, 0xa4f2da, 0x4fc4a9, 0x2a8a80, 0xd6f28e,
        0x9ed65c, 0x62aa48, 0x3d7b3e, 0x25503a, 0xfbe9bb, 0xe9c98b, 0xc4a065, 0xbcae9a, 0x8d8072,
        0x5f554d, 0x86d6f2, 0x4ea6e0, 0x3377c2, 0x27569c, 0x1e3f7d, 0x172e5e, 0x7a7090, 0x574e6c,
        0x3a3350, 0x241f33, 0xeef3f8, 0xaeb9cc, 0x6c7993, 0xe3b98a, 0xb0835c, 0x100c14,
    };
    static_assert(sizeof(colors) / sizeof(colors[0]) == kSharedCount);
    for (int i = 0; i < kSharedCount; ++i) p[i] = Hex(colors[i]);
    return p;
  }();
  return palette;
}

// A legend maps the letters of text art to palette indices; '.' is always transparent.
using TLegend = std::map<char, uint8_t>;

inline const TLegend& DefaultLegend() {
  static const TLegend legend = {
      {'k', Ink},     {'K', Ink2},    {'w', White},   {'l', Grey1},   {'g', Grey2},
      {'G', Grey3},   {'q', Grey4},   {'s', Skin1},   {'S', Skin2},   {'z', Skin3},
      {'b', Brown1},  {'B', Brown2},  {'n', Brown3},  {'N', Brown4},  {'y', Yellow1},
      {'Y', Yellow2}, {'u', Yellow3}, {'o', Orange1}, {'O', Orange2}, {'r', Red1},
      {'R', Red2},    {'x', Red3},    {'p', Pink1},   {'P', Pink2},   {'v', Purple1},
      {'V', Purple2}, {'m', Purple3}, {'a', Blue1},   {'A', Blue2},   {'c', Blue3},
      {'C', Blue4},   {'j', Navy},    {'t', Teal1},   {'T', Teal2},   {'i', Teal3},
      {'e', Green1},  {'E', Green2},  {'f', Green3},  {'F', Green4},  {'d', Green5},
      {'1', Sand1},   {'2', Sand2},   {'3', Sand3},   {'4', Stone1},  {'5', Stone2},
      {'6', Stone3},  {'7', Steel1},  {'8', Steel2},  {'9', Steel3},  {'h', Tan1},
      {'H', Tan2},    {'Z', Black},   {'W', Water2},  {'X', Deep1}};
  return legend;
}

// Text art: one string per row, every row the same length.
using TArt = std::vector<std::string>;

class TPicture {
public:
  TPicture() = default;
  TPicture(int width, int height)
      : m_width(width), m_height(height), m_pixels(size_t(width) * height, 0) {
    if (width <= 0 || height <= 0) throw std::runtime_error("picture without pixels");
    Palette = SharedPalette();
  }

  std::array<TRgb, 256> Palette{};

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  const std::vector<uint8_t>& Pixels() const { return m_pixels; }

  uint8_t At(int x, int y) const { return Inside(x, y) ? m_pixels[size_t(y) * m_width + x] : 0; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
  // Drawing outside the picture is clipped silently: shapes may overhang the border.
  void Set(int x, int y, uint8_t index) {
    if (Inside(x, y)) m_pixels[size_t(y) * m_width + x] = index;
  }

  void FillRect(int x, int y, int w, int h, uint8_t index) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) Set(i, j, index);
  }
  void FrameRect(int x, int y, int w, int h, uint8_t index) {
    for (int i = x; i < x + w; ++i) Set(i, y, index), Set(i, y + h - 1, index);
    for (int j = y; j < y + h; ++j) Set(x, j, index), Set(x + w - 1, j, index);
  }
  void FillEllipse(double cx, double cy, double rx, double ry, uint8_t index) {
    for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
      for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
        const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        if (dx * dx + dy * dy <= 1.0) Set(x, y, index);
      }
  }
  void Line(int x0, int y0, int x1, int y1, uint8_t index) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      Set(x0, y0, index);
      if (x0 == x1 && y0 == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }

  // Copies a rectangle of another picture (same palette assumed); index 0 skipped when asked.
  void Blit(const TPicture& src, int sx, int sy, int w, int h, int dx, int dy,
            bool skipClear = true, bool mirror = false, bool flip = false) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        const uint8_t c = src.At(sx + (mirror ? w - 1 - i : i), sy + (flip ? h - 1 - j : j));
        if (c != 0 || !skipClear) Set(dx + i, dy + j, c);
      }
  }

  // Draws text art with its top-left corner at (x, y); '.' leaves the target as it is.
  void DrawArt(int x, int y, const TArt& art, const TLegend& legend = DefaultLegend(),
               bool mirror = false) {
    const int w = art.empty() ? 0 : int(art[0].size());
    for (size_t j = 0; j < art.size(); ++j) {
      if (int(art[j].size()) != w) throw std::runtime_error("ragged art row " + art[j]);
      for (int i = 0; i < w; ++i) {
        const char ch = art[j][mirror ? w - 1 - i : i];
        if (ch == '.') continue;
        auto it = legend.find(ch);
        if (it == legend.end())
          throw std::runtime_error(std::string("art letter not in legend: ") + ch);
        Set(x + i, y + int(j), it->second);
      }
    }
  }

  // Replaces every pixel of one index inside a rectangle.
  void Recolor(int x, int y, int w, int h, uint8_t from, uint8_t to) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if (At(i, j) == from && Inside(i, j)) Set(i, j, to);
  }

  // Surrounds every drawn pixel of a rectangle with the given colour where it touches index 0.
  void Outline(int x, int y, int w, int h, uint8_t index) {
    std::vector<std::pair<int, int>> marks;
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) {
        if (At(i, j) != 0) continue;
        const bool near = (i > x && At(i - 1, j) && At(i - 1, j) != index) ||
                          (i + 1 < x + w && At(i + 1, j) && At(i + 1, j) != index) ||
                          (j > y && At(i, j - 1) && At(i, j - 1) != index) ||
                          (j + 1 < y + h && At(i, j + 1) && At(i, j + 1) != index);
        if (near) marks.emplace_back(i, j);
      }
    for (auto [i, j] : marks) Set(i, j, index);
  }

private:
  int m_width = 0, m_height = 0;
  std::vector<uint8_t> m_pixels;
};

// Deterministic hash noise: the same picture on every machine and every run.
inline uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(y) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
inline double Noise01(int x, int y, uint32_t seed) { return (Hash(x, y, seed) & 0xFFFF) / 65535.0; }

// Smooth value noise with wrap-around period, for clouds, rock and water.
inline double SmoothNoise(double x, double y, int period, uint32_t seed) {
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  auto corner = [&](int cx, int cy) {
    cx = ((cx % period) + period) % period;
    cy = ((cy % period) + period) % period;
    return Noise01(cx, cy, seed);
  };
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * sx;
  const double b = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * sx;
  return a + (b - a) * sy;
}
// Several octaves of smooth noise; the picture repeats every `period` base cells.
inline double Fractal(double x, double y, int period, uint32_t seed, int octaves = 3) {
  double sum = 0, amp = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += SmoothNoise(x, y, period, seed + o) * amp;
    total += amp;
    amp *= 0.5, x *= 2, y *= 2, period *= 2;
  }
  return sum / total;
}

// Ordered 4 x 4 dither threshold in 0..1, for smooth gradients in few colours.
inline double Bayer(int x, int y) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (m[y & 3][x & 3] + 0.5) / 16.0;
}

// Picks one colour of a ramp (dark to light) for a value in 0..1, dithered.
inline uint8_t RampPick(const std::vector<uint8_t>& ramp, double value, int x, int y) {
  value = std::clamp(value, 0.0, 1.0) * (ramp.size() - 1);
  int i = int(value);
  if (value - i > Bayer(x, y)) ++i;
  return ramp[std::min<size_t>(i, ramp.size() - 1)];
}

// Fills palette entries [first, first + count) with a gradient through the given stops.
inline void GradientPalette(TPicture& pic, int first, int count, const std::vector<TRgb>& stops) {
  for (int i = 0; i < count; ++i) {
    const double t = count == 1 ? 0 : double(i) / (count - 1) * (stops.size() - 1);
    const int s = std::min<int>(int(t), int(stops.size()) - 2);
    const double f = t - s;
    auto mix = [&](uint8_t a, uint8_t b) { return uint8_t(std::lround(a + (b - a) * f)); };
    pic.Palette[first + i] = {mix(stops[s].R, stops[s + 1].R), mix(stops[s].G, stops[s + 1].G),
                              mix(stops[s].B, stops[s + 1].B)};
  }
}

}  // namespace art
