// Tile-set sheets (480 x 256): three animated waters, three animated tiles, twelve automatic
// tiles and the ordinary lower and upper tiles, each at the place the map drawing expects.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "Materials.h"
#include "Picture.h"

namespace art {

// Where ordinary lower tile i and upper tile i lie in the sheet, in pixels.
inline std::pair<int, int> LowerTileOrigin(int i) {
  return {8 * (24 + 12 * (i / 96) + 2 * (i % 6)), 8 * (2 * ((i % 96) / 6))};
}
inline std::pair<int, int> UpperTileOrigin(int i) {
  return {8 * (36 + 12 * ((i + 48) / 96) + 2 * (i % 6)), 8 * (2 * (((i + 48) % 96) / 6))};
}
inline std::pair<int, int> AutoTileOrigin(int a) {
  static const int cells[12][2] = {{0, 16}, {6, 16}, {0, 24},  {6, 24},  {12, 0},  {18, 0},
                                   {12, 8}, {18, 8}, {12, 16}, {18, 16}, {12, 24}, {18, 24}};
  return {cells[a][0] * 8, cells[a][1] * 8};
}
inline std::pair<int, int> AnimatedTileOrigin(int a) { return {48 + 16 * a, 64}; }

// Which pixels of a border piece belong to the tile's own kind. (u, v) are pixel coordinates
// inside a 16 x 16 piece; the piece is bordered on the sides given, with a margin of m pixels
// and rounded outer corners; `notches` cuts the inner corners (bordered only diagonally).
struct TBorders {
  bool Top = false, Bottom = false, Left = false, Right = false, Notches = false;
};

inline bool InsideBorders(int u, int v, const TBorders& b, int m) {
  const double x = u + 0.5, y = v + 0.5;
  const double lo = m, hi = 16 - m;
  if (b.Top && y < lo) return false;
  if (b.Bottom && y > hi) return false;
  if (b.Left && x < lo) return false;
  if (b.Right && x > hi) return false;
  const double r = 3.0;
  auto cornerOut = [&](bool h, bool vv, double cx, double cy) {
    if (!h || !vv) return false;
    const double dx = x - cx, dy = y - cy;
    return ((cx < 8 ? x < cx : x > cx) && (cy < 8 ? y < cy : y > cy)) && dx * dx + dy * dy > r * r;
  };
  if (cornerOut(b.Left, b.Top, lo + r, lo + r) || cornerOut(b.Right, b.Top, hi - r, lo + r) ||
      cornerOut(b.Left, b.Bottom, lo + r, hi - r) || cornerOut(b.Right, b.Bottom, hi - r, hi - r))
    return false;
  if (b.Notches) {
    const double cs[4][2] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}};
    for (auto& c : cs) {
      const double dx = std::abs(x - c[0]), dy = std::abs(y - c[1]);
      if (dx < m && dy < m) {
        // Round the notch's own corner so it meets the neighbours' straight margins.
        const double ex = m - dx, ey = m - dy;
        if (ex > 1.5 || ey > 1.5 || (1.5 - ex) * (1.5 - ex) + (1.5 - ey) * (1.5 - ey) < 2.3)
          return false;
      }
    }
  }
  return true;
}

// How a border between two kinds of ground looks.
struct TEdgeStyle {
  TMaterial Inside, Outside;
  uint8_t InnerLine;  // On the tile's side of the border (0: none).
  uint8_t OuterLine;  // On the other side, a shadow or a lip (0: none).
  int Margin = 4;
};

// Draws one 16 x 16 border piece at (px, py); texture coordinates start at (tx, ty).
inline void DrawBorderPiece(TPicture& pic, int px, int py, int tx, int ty, const TBorders& b,
                            const TEdgeStyle& s) {
  for (int v = 0; v < 16; ++v)
    for (int u = 0; u < 16; ++u) {
      const bool in = InsideBorders(u, v, b, s.Margin);
      uint8_t c = in ? s.Inside(tx + u, ty + v) : s.Outside(tx + u, ty + v);
      auto otherNear = [&](bool want) {
        for (auto [du, dv] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int nu = u + du, nv = v + dv;
          if (nu < 0 || nv < 0 || nu > 15 || nv > 15) continue;
          if (InsideBorders(nu, nv, b, s.Margin) == want) return true;
        }
        return false;
      };
      if (in && s.InnerLine && otherNear(false)) c = s.InnerLine;
      if (!in && s.OuterLine && otherNear(true)) c = s.OuterLine;
      pic.Set(px + u, py + v, c);
    }
}

// The six 16 x 16 border pieces a 48 x 64 automatic-tile block is cut from.
inline void DrawAutoTile(TPicture& pic, int a, const TEdgeStyle& s) {
  const auto [ox, oy] = AutoTileOrigin(a);
  // Sample (top left), a spare piece of plain ground, and the inner corners (top right).
  DrawBorderPiece(pic, ox, oy, 0, 0, {true, true, true, true, false}, s);
  DrawBorderPiece(pic, ox + 16, oy, 16, 0, {}, s);
  DrawBorderPiece(pic, ox + 32, oy, 32, 0, {false, false, false, false, true}, s);
  // The 3 x 3 block: corners, edges and the middle.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      TBorders b{r == 0, r == 2, c == 0, c == 2, false};
      DrawBorderPiece(pic, ox + 16 * c, oy + 16 + 16 * r, 16 * c, 16 + 16 * r, b, s);
    }
}

// Water: three frames, each a column of pieces; pieces above row 8 (cells) hold the borders.
struct TWaterStyle {
  std::function<TMaterial(int frame)> Shallow, Deep, Shore, Bank;
  uint8_t Foam;
};

inline void DrawWater(TPicture& pic, const TWaterStyle& w) {
  for (int f = 0; f < 3; ++f) {
    const int fx = 16 * f;
    const TEdgeStyle shore{w.Shallow(f), w.Shore(f), w.Foam, 0, 3};
    const TEdgeStyle bank{w.Shallow(f), w.Bank(f), w.Foam, Ink2, 3};
    const TBorders kinds[4] = {{true, true, true, true, false},
                               {false, false, true, true, false},
                               {true, true, false, false, false},
                               {false, false, false, false, true}};
    for (int k = 0; k < 4; ++k) {
      DrawBorderPiece(pic, fx, 16 * k, 0, 16 * k, kinds[k], shore);      // Kinds 0 and 2.
      DrawBorderPiece(pic, 48 + fx, 16 * k, 0, 16 * k, kinds[k], bank);  // Kind 1.
    }
    // Plain shallow water, the deep corner pieces, kind 2's deep pieces and its middle.
    FillTile(pic, fx, 64, w.Shallow(f));
    for (int v = 0; v < 16; ++v)
      for (int u = 0; u < 16; ++u) {
        // Deep water spreads from the piece's corners toward its middle.
        const double d = std::hypot(std::min(u + 0.5, 15.5 - u), std::min(v + 0.5, 15.5 - v));
        pic.Set(fx + u, 80 + v, d < 5.5 ? w.Deep(f)(u, v) : w.Shallow(f)(u, v));
        const double e = std::hypot(u - 7.5, v - 7.5);
        pic.Set(fx + u, 96 + v, e < 5.0 ? w.Shallow(f)(u, v) : w.Deep(f)(u, v));
      }
    FillTile(pic, fx, 112, w.Deep(f));
  }
}

// Water surface with a moving highlight pattern; `frame` shifts the waves.
inline TMaterial WaterSurface(uint8_t base, uint8_t light, uint8_t dark, int frame, uint32_t seed) {
  return [=](int x, int y) -> uint8_t {
    const int u = x & 15, v = y & 15;
    const double n = Fractal((u + frame * 5) / 4.0, v / 4.0, 4, seed, 2);
    const int wave = (u + 2 * v + frame * 5) % 16;
    if (wave == 0 && (v % 4) == 1) return light;
    if (n > 0.68) return light;
    if (n < 0.3) return dark;
    return base;
  };
}

// Each tile drawer paints a 16 x 16 tile with its top-left corner at (x, y).
using TTileDrawer = std::function<void(TPicture&, int x, int y)>;

inline TTileDrawer MaterialTile(const TMaterial& m) {
  return [m](TPicture& p, int x, int y) { FillTile(p, x, y, m); };
}
inline TTileDrawer ArtTile(const TArt& art, const TTileDrawer& under = nullptr) {
  return [art, under](TPicture& p, int x, int y) {
    if (under) under(p, x, y);
    p.DrawArt(x, y, art);
  };
}

struct TTileSetPlan {
  TWaterStyle Water;
  std::vector<TTileDrawer> Animated;  // Each draws four frames: (pic, x, y + 16 * frame).
  std::vector<std::function<void(TPicture&, int x, int y, int frame)>> AnimatedFrames;
  std::vector<TEdgeStyle> Auto;           // Up to twelve.
  std::vector<TTileDrawer> Lower, Upper;  // Upper tile 0 is left empty by convention.
};

inline TPicture DrawTileSet(const TTileSetPlan& plan) {
  TPicture pic(480, 256);
  DrawWater(pic, plan.Water);
  for (size_t a = 0; a < plan.AnimatedFrames.size() && a < 3; ++a) {
    const auto [x, y] = AnimatedTileOrigin(int(a));
    for (int f = 0; f < 4; ++f) plan.AnimatedFrames[a](pic, x, y + 16 * f, f);
  }
  for (size_t a = 0; a < plan.Auto.size() && a < 12; ++a) DrawAutoTile(pic, int(a), plan.Auto[a]);
  for (size_t i = 0; i < plan.Lower.size() && i < 144; ++i) {
    const auto [x, y] = LowerTileOrigin(int(i));
    if (plan.Lower[i]) plan.Lower[i](pic, x, y);
  }
  for (size_t i = 1; i < plan.Upper.size() && i < 144; ++i) {
    const auto [x, y] = UpperTileOrigin(int(i));
    if (plan.Upper[i]) plan.Upper[i](pic, x, y);
  }
  return pic;
}

}  // namespace art
