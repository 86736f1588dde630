// Battle-animation sheets: 96 x 96 cells, five to a row; index 0 is see-through.
#pragma once

#include <cmath>
#include <functional>

#include "Shapes.h"

namespace art {

// Draws `cells` cells; the drawer gets the cell's centre and its progress t in 0..1.
inline TPicture DrawAnimationSheet(
    int cells, const std::function<void(TPicture&, double cx, double cy, int i, double t)>& draw) {
  // The sheet is 480 wide, five 96-pixel cells, with the row count rounded up: 7 cells give (7 +
  // 4) / 5 = 2 rows, 192 pixels tall.
  TPicture p(480, 96 * ((cells + 4) / 5));
  for (int i = 0; i < cells; ++i) {
    TPicture cell(96, 96);
    // Progress is i / (cells - 1), so with 5 cells t runs 0, 0.25, 0.5, 0.75, 1; a single cell
    // gets 0 so nothing divides by zero.
    draw(cell, 48, 48, i, cells == 1 ? 0 : double(i) / (cells - 1));
    // Cell i lands in column i % 5 and row i / 5, so cell 7 goes to (192, 96).
    p.Blit(cell, 0, 0, 96, 96, (i % 5) * 96, (i / 5) * 96);
  }
  return p;
}

// Draws a plus sign whose arms reach r pixels each way, in the core colour for the inner third and
// the rim colour beyond it, with a white centre: for r = 6, offsets up to 2 are core.
inline void Sparkle(TPicture& p, double x, double y, int r, uint8_t core, uint8_t rim) {
  for (int k = -r; k <= r; ++k) {
    const uint8_t c = std::abs(k) <= r / 3 ? core : rim;
    p.Set(int(x) + k, int(y), c), p.Set(int(x), int(y) + k, c);
  }
  p.Set(int(x), int(y), White);
}

inline TPicture DrawSlashAnimation() {
  return DrawAnimationSheet(5, [](TPicture& p, double cx, double cy, int i, double) {
    // A sweeping arc from the top right to the bottom left, thinning as it goes.
    const double start = -0.9, end = start + 0.55 * (i + 1);
    for (double a = start; a < std::min(end, 2.2); a += 0.01) {
      // Fade counts how many 0.55 steps a point lies behind the leading edge: points near the edge
      // are wide and white, older ones thinner and steel, and points beyond 2.5 steps are skipped.
      const double fade = (end - a) / 0.55;
      const double w = std::max(1.0, 7 - fade * 2.2);
      const double r = 34;
      const double x = cx + r * std::cos(a + 0.6), y = cy + r * std::sin(a + 0.6) - 6;
      if (fade > 2.5) continue;
      p.FillEllipse(x, y, w * 0.5, w * 0.5, fade < 0.8 ? White : (fade < 1.6 ? Steel1 : Steel2));
    }
    if (i == 4) p.FillRect(0, 0, 96, 96, 0);  // The last cell is the blade gone: empty.
  });
}

inline TPicture DrawImpactAnimation() {
  return DrawAnimationSheet(5, [](TPicture& p, double cx, double cy, int i, double) {
    // The star grows 8 pixels per cell (10, 18, 26, 34, 42), alternates between outer radius r and
    // inner radius 0.45 r over 16 points, and turns 0.2 radians per cell.
    const double r = 10 + i * 8;
    const int spikes = 8;
    std::vector<TPoint> star;
    for (int k = 0; k < spikes * 2; ++k) {
      const double a = k * kPi / spikes + i * 0.2;
      const double rr = (k % 2 == 0) ? r : r * 0.45;
      star.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    if (i < 4) FillPolygon(p, star, i < 2 ? Yellow1 : Orange1);
    if (i < 3) p.FillEllipse(cx, cy, r * 0.35, r * 0.35, White);
    // From cell 2 on, six sparkles 1.05 radians apart ring the star, 6 pixels beyond its tips.
    if (i >= 2)
      for (int k = 0; k < 6; ++k)
        Sparkle(p, cx + std::cos(k * 1.05) * (r + 6), cy + std::sin(k * 1.05) * (r + 6), 3, Yellow1,
                Orange2);
  });
}

inline TPicture DrawFireAnimation() {
  return DrawAnimationSheet(10, [](TPicture& p, double cx, double cy, int i, double t) {
    const double grow = std::sin(t * kPi);  // Rises, then dies away.
    const TRamp flame = {Red3, Red2, Orange2, Orange1, Yellow2, Yellow1, White};
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 96; ++x) {
        // The flame base sits 20 pixels below the centre, and both the width and the height grow
        // with the rise of the sine.
        const double dx = (x - cx) / (22 + 12 * grow), dy = (y - cy - 20) / (40 * grow + 4);
        // At t = 0 and t = 1 the rise is about 0, so the first and last of the 10 cells have no
        // flame body, only embers.
        if (dy > 0.6 || grow < 0.05) continue;
        const double n = Fractal(x / 10.0, (y + i * 9) / 10.0, 10, 141, 3);
        // The flame fades more gently above its base (0.7) than below it (3), and noise sampled 9
        // rows further on in each cell roughens the edge.
        const double shape =
            1.0 - dx * dx - (dy < 0 ? dy * dy * 0.7 : dy * dy * 3) - (n - 0.5) * 0.9;
        if (shape <= 0) continue;
        p.Set(x, y, Band(flame, shape * 1.15));
      }
    for (int k = 0; k < 5; ++k) {
      // The embers keep their x across cells and climb 4 pixels per cell; they are drawn only
      // while they stay below row 4.
      const double sx = cx - 30 + Hash(k, i, 142) % 60,
                   sy = cy + 20 - (Hash(k, 7, 142) % 40) - i * 4;
      if (sy > 4) p.Set(int(sx), int(sy), Yellow1);
    }
  });
}

inline TPicture DrawIceAnimation() {
  return DrawAnimationSheet(5, [](TPicture& p, double cx, double cy, int i, double) {
    const TRamp ice = {Blue3, Blue2, Blue1, White};
    if (i < 4) {
      // The spike height is 10, 22 and 34 for cells 0 to 2 and stays at 34 in cell 3; each of the
      // five spikes, 13 pixels apart, is 20% shorter per step from the middle.
      const double h = 10 + std::min(i, 2) * 12;
      for (int k = -2; k <= 2; ++k) {
        const double x = cx + k * 13, hh = h * (1.0 - std::abs(k) * 0.2);
        ShadedPolygon(p,
                      {{x - 6, cy + 24},
                       {x - 2, cy + 24 - hh},
                       {x, cy + 18 - hh * 1.2},
                       {x + 3, cy + 24 - hh},
                       {x + 6, cy + 24}},
                      ice);
      }
    }
    if (i >= 3)
      for (int k = 0; k < 10; ++k) {
        // The shards burst outward on a flattened ring of radius 18 in cell 3 and 34 in cell 4.
        const double a = k * 0.63, r = 18 + (i - 3) * 16 + (k % 3) * 4;
        const double x = cx + r * std::cos(a), y = cy + 10 + r * std::sin(a) * 0.7;
        FillPolygon(p, {{x - 2, y}, {x, y - 3}, {x + 2, y}, {x, y + 3}}, k % 2 ? Blue1 : White);
      }
    if (i == 2) Sparkle(p, cx + 8, cy - 14, 6, White, Blue1);
  });
}

inline TPicture DrawThunderAnimation() {
  return DrawAnimationSheet(5, [](TPicture& p, double cx, double cy, int i, double) {
    // The last cell has no bolt, only eight scattered sparkles.
    if (i == 4) {
      for (int k = 0; k < 8; ++k)
        Sparkle(p, cx - 30 + Hash(k, 1, 151) % 60, cy + Hash(k, 2, 151) % 40 - 10, 2, Yellow1,
                Yellow2);
      return;
    }
    // A jagged bolt from the top to the target, brighter in the middle cells.
    double x = cx + 6, y = 0;
    const uint8_t core = i == 1 || i == 2 ? White : Yellow1;
    // Each segment drops 10 to 17 pixels until it passes cy + 20. The drop is hashed from y alone,
    // so every cell steps down the same way, while the sideways jitter of -14 to 13 also uses i,
    // so each cell's bolt zigzags differently.
    while (y < cy + 20) {
      const double nx = cx + double(int(Hash(int(y), i, 152) % 28)) - 14,
                   ny = y + 10 + Hash(int(y), 3, 152) % 8;
      ThickLine(p, x, y, nx, ny, i == 2 ? 2.5 : 1.5, Yellow2);
      ThickLine(p, x, y, nx, ny, 0.8, core);
      x = nx, y = ny;
    }
    // The glow sits where the bolt ends and widens with each cell.
    if (i >= 1)
      p.FillEllipse(x, y, 10 + i * 3, 5 + i, Yellow2), p.FillEllipse(x, y, 6 + i * 2, 3 + i, White);
  });
}

inline TPicture DrawHealAnimation() {
  return DrawAnimationSheet(10, [](TPicture& p, double cx, double cy, int i, double t) {
    // The ring widens from 12 to 42 pixels as t goes from 0 to 1. It is flattened to 0.35 of its
    // height and drawn only in cells 0 to 5.
    const double ring = 12 + t * 30;
    if (i < 6)
      for (double a = 0; a < 2 * kPi; a += 0.02) {
        const double x = cx + ring * std::cos(a), y = cy + 26 + ring * 0.35 * std::sin(a);
        p.Set(int(x), int(y), i < 3 ? Green1 : Green2);
      }
    for (int k = 0; k < 9; ++k) {
      const double x = cx - 30 + (Hash(k, 1, 161) % 60);
      // The sparkles rise 7 pixels per cell and wrap around every 70 pixels, so the stream
      // repeats.
      const double y = cy + 30 - std::fmod(Hash(k, 2, 161) % 30 + i * 7.0, 70.0);
      if (y > 2 && y < 94) Sparkle(p, x, y, 1 + int(k % 3), White, k % 2 ? Green1 : Teal1);
    }
    if (i >= 3 && i <= 6) {
      // The scale s is 0.75 in cells 4 and 5 and 0.25 in cells 3 and 6, so the glow's radius is 8
      // and then 4 pixels.
      const double s = 1.0 - std::abs(i - 4.5) / 2.0;
      ShadedEllipse(p, cx, cy, 8 * s + 2, 8 * s + 2, {Green2, Green1, White});
    }
  });
}

}  // namespace art
