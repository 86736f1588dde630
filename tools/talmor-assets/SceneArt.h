// Large pictures: battle backgrounds (320 x 160), the title and game-over screens and the
// ending (320 x 240), the field's panorama and the event pictures. Their skies and glows use
// gradients in palette entries of their own.
#pragma once

#include <cmath>

#include <tuple>

#include "Font.h"
#include "Shapes.h"

namespace art {

// A gradient of `count` entries from kFreeIndex + first; returns its indices, dark to light
// in the order of the stops.
inline TRamp GradientRamp(TPicture& pic, int first, int count, const std::vector<TRgb>& stops) {
  // The gradient goes into palette entries kFreeIndex + first onward, so each call in one picture
  // needs its own `first`: the grassland backdrop uses 0 and 12 for 12 and 10 entries, which fill
  // entries 96..107 and 108..117.
  GradientPalette(pic, kFreeIndex + first, count, stops);
  TRamp ramp;
  for (int i = 0; i < count; ++i) ramp.push_back(uint8_t(kFreeIndex + first + i));
  return ramp;
}

// Each row gets the value (y - top) / (rows - 1), so the top row takes the first stop and the last
// row takes the last stop. The max(1, …) stops a one-row band from dividing by zero. Bayer
// dithering blends neighbouring ramp entries.
inline void Sky(TPicture& pic, int top, int bottom, const TRamp& ramp) {
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < pic.Width(); ++x)
      pic.Set(x, y, RampPick(ramp, double(y - top) / std::max(1, bottom - top - 1), x, y));
}

// A mountain ridge: fills below a wavy line; `period` repeats it horizontally.
inline void Ridge(TPicture& pic, double base, double height, double period, uint32_t seed,
                  uint8_t color, int bottom = -1) {
  if (bottom < 0) bottom = pic.Height();
  const int w = pic.Width();
  for (int x = 0; x < w; ++x) {
    const double t = x / period;
    // The x coordinate t * 4 crosses 4 noise cells per `period` pixels. The noise period is set to
    // the cell count for the whole width, so the ridge wraps seamlessly when the width divides
    // evenly. For w = 320 and period = 160, x runs over cells 0..8 with period 8. The fixed y
    // gives a one-dimensional profile.
    const double h = Fractal(t * 4, 0.5, int(std::max(1.0, w / period * 4)), seed, 3);
    // h lies in 0..1, so the crest stays between base - height and base. With base 92 and height
    // 40 that is rows 52..92. Rows above the picture are clipped by Set.
    const int top = int(base - h * height);
    for (int y = top; y < bottom; ++y) pic.Set(x, y, color);
  }
}

// Soft clouds over whatever is there, repeating every `period` pixels horizontally.
inline void Clouds(TPicture& pic, int top, int bottom, int period, uint32_t seed, const TRamp& ramp,
                   double coverage) {
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < pic.Width(); ++x) {
      // Dividing x by `period` and multiplying by 8 cells matches the noise period of 8, so clouds
      // repeat every `period` pixels. The y / 14 scale stretches them flat.
      const double n = Fractal(x * 8.0 / period, y / 14.0, 8, seed, 4);
      // Only noise above 1 - coverage shows, rescaled toward 1. With coverage 0.42, n = 0.58 gives
      // 0 (skipped) and n = 0.79 gives 0.5.
      const double v = (n - (1.0 - coverage)) / coverage;
      if (v <= 0) continue;
      pic.Set(x, y, RampPick(ramp, v * 1.6, x, y));
    }
}

inline TPicture DrawGrasslandBackdrop() {
  TPicture p(320, 160);
  Sky(p, 0, 100, GradientRamp(p, 0, 12, {Hex(0x5fa8e8), Hex(0xbfe6f7)}));
  Clouds(p, 4, 70, 320, 81, {White, Grey1}, 0.42);
  // The far ridge is drawn before the near one so the nearer ridge covers it. The field below then
  // overwrites both from row 100.
  Ridge(p, 92, 40, 320, 82, Blue2, 110);
  Ridge(p, 100, 22, 160, 83, Teal3, 120);
  const TRamp field = GradientRamp(p, 12, 10, {Hex(0x5a9e44), Hex(0x9fd65e)});
  for (int y = 100; y < 160; ++y)
    for (int x = 0; x < 320; ++x) {
      // t runs from 0 at row 100 to 1 at row 159, so the field starts at 30% of its ramp.
      const double t = (y - 100) / 59.0;
      uint8_t c = RampPick(field, 0.3 + 0.7 * t, x, y);
      // Grass blades grow taller toward the front.
      if (Hash(x, y, 84) % std::max(3, int(40 - t * 36)) == 0) c = Green4;
      p.Set(x, y, c);
    }
  for (int i = 0; i < 40; ++i) {
    // Flowers land in x 0..319 and rows 112..157. The second pixel at x + 1 may fall off the right
    // edge and is clipped.
    const int x = int(Hash(i, 0, 85) % 320), y = 112 + int(Hash(i, 1, 85) % 46);
    const uint8_t colors[] = {White, Yellow1, Pink1, Red1};
    p.Set(x, y, colors[i % 4]), p.Set(x + 1, y, colors[i % 4]);
  }
  return p;
}

inline TPicture DrawCavernBackdrop() {
  TPicture p(320, 160);
  Sky(p, 0, 160, GradientRamp(p, 0, 10, {Hex(0x0e0b16), Hex(0x2b2440), Hex(0x3e3558)}));
  // Distant cave walls with a teal glow of crystals.
  Ridge(p, 60, 40, 160, 91, Cave4, 130);
  for (int i = 0; i < 14; ++i) {
    const int x = int(Hash(i, 2, 92) % 320), len = 10 + int(Hash(i, 3, 92) % 30);
    // Stalactites start at y = -1 so their base covers row 0. The inner, lighter triangle is
    // narrower, shifted left and 4 pixels shorter.
    FillPolygon(p, {{x - 6.0, -1}, {x + 6.0, -1}, {double(x), double(len)}}, Cave3);
    FillPolygon(p, {{x - 3.0, -1}, {x + 1.0, -1}, {double(x), double(len - 4)}}, Cave2);
  }
  const TRamp floor = GradientRamp(p, 10, 8, {Hex(0x3a3350), Hex(0x6d6480)});
  for (int y = 110; y < 160; ++y)
    for (int x = 0; x < 320; ++x) {
      const double n = Fractal(x / 16.0, y / 6.0, 20, 93, 3);
      // Brightness rises 0.6 over the 50 floor rows, plus noise of up to ±0.25. RampPick clamps
      // the sum to 0..1.
      p.Set(x, y, RampPick(floor, 0.2 + 0.6 * (y - 110) / 50.0 + (n - 0.5) * 0.5, x, y));
    }
  for (int i = 0; i < 9; ++i) {
    // Crystal bases sit in x 20..299 and rows 96..115, with size s in 4..9.
    const double x = 20 + Hash(i, 4, 94) % 280, y = 96 + Hash(i, 5, 94) % 20;
    const double s = 4 + Hash(i, 6, 94) % 6;
    // This is a five-point shard with its base at y + 2s and its tip at y - 2.5s. ShadedPolygon
    // makes the tip end lightest.
    ShadedPolygon(p,
                  {{x - s, y + 2 * s},
                   {x - s * 0.4, y},
                   {x, y - 2.5 * s},
                   {x + s * 0.5, y},
                   {x + s, y + 2 * s}},
                  {Teal3, Teal2, Teal1});
  }
  return p;
}

inline TPicture DrawShrineBackdrop() {
  TPicture p(320, 160);
  Sky(p, 0, 160, GradientRamp(p, 0, 10, {Hex(0x140f24), Hex(0x3a2a5e), Hex(0x6a4a8a)}));
  // Tiled floor in perspective.
  const TRamp tiles = GradientRamp(p, 10, 8, {Hex(0x2a1f3d), Hex(0x8f69c9)});
  for (int y = 104; y < 160; ++y) {
    // depth grows from 4/60 at row 104 to 59/60 at row 159, measured from a horizon at row 100.
    const double depth = (y - 100) / 60.0;
    for (int x = 0; x < 320; ++x) {
      // u shrinks with depth, so columns widen toward the viewer and converge on x = 160. v = 6 /
      // depth counts tile rows back to the horizon.
      const double u = (x - 160) / (depth * 40.0), v = 1.0 / depth * 6;
      // Dividing the tolerance by depth keeps grout about 3 pixels wide at any depth. At depth
      // 0.5, u changes 0.05 per pixel and the band ±0.08 is 3.2 pixels; at depth 1 it is 0.025 and
      // ±0.04, again 3.2. Near row 104 the tolerance passes 0.5, so every pixel there is grout.
      const bool line =
          std::abs(u - std::round(u)) < 0.04 / depth || std::abs(v - std::round(v)) < 0.05 / depth;
      p.Set(x, y, line ? uint8_t(Ink2) : RampPick(tiles, 0.2 + 0.8 * depth, x, y));
    }
  }
  // Pillars.
  for (int i = 0; i < 6; ++i) {
    // Pillars stand 58 pixels apart from x = 18. The last one reaches x = 325 and is clipped.
    const int x = 18 + i * 58;
    const int w = 18;
    for (int y = 8; y < 112; ++y)
      for (int j = 0; j < w; ++j) {
        const double t = double(j) / (w - 1);
        // Three vertical bands, lightest on the left, light the pillar from the left.
        p.Set(x + j, y, t < 0.25 ? Stone1 : (t < 0.7 ? Stone2 : Stone3));
      }
    // The pillars are drawn after the floor, so their bases (rows 104..111) cover it.
    p.FillRect(x - 3, 104, w + 6, 8, Stone2), p.FillRect(x - 3, 104, w + 6, 2, Stone1);
    p.FillRect(x - 3, 8, w + 6, 6, Stone2), p.FillRect(x - 3, 12, w + 6, 2, Stone3);
  }
  // A banner of the lantern in the middle.
  p.FillRect(146, 14, 28, 60, Red2);
  // The banner's pointed tail hangs from its bottom edge at row 74 to a tip at row 84.
  FillPolygon(p, {{146, 74}, {174, 74}, {160, 84}}, Red2);
  p.FillRect(146, 14, 28, 2, Yellow2);
  p.FillEllipse(160, 44, 6, 9, Yellow2), p.FillEllipse(160, 44, 3.5, 6, Yellow1);
  return p;
}

// The lantern that the story is about, glowing; drawn onto any picture.
inline void DrawLantern(TPicture& p, double cx, double cy, double s, const TRamp& glow) {
  for (int y = int(cy - 30 * s); y < int(cy + 30 * s); ++y)
    for (int x = int(cx - 30 * s); x < int(cx + 30 * s); ++x) {
      // d is the distance from the centre as a fraction of the 30 * s glow radius.
      const double d = std::hypot(x - cx, y - cy) / (30 * s);
      // The faint rim is left out so the glow melts into the picture behind it.
      if (d < 0.8) p.Set(x, y, RampPick(glow, 1 - d, x, y));
    }
  // The lantern parts below scale with s about (cx, cy), and later parts cover earlier ones.
  p.FillRect(int(cx - 2 * s), int(cy - 16 * s), int(4 * s), int(4 * s), Ink);
  p.FillEllipse(cx, cy - 17 * s, 3 * s, 2 * s, Ink);
  p.FillRect(int(cx - 7 * s), int(cy - 12 * s), int(14 * s), int(3 * s), Brown3);
  p.FillRect(int(cx - 6 * s), int(cy - 9 * s), int(12 * s), int(16 * s), Yellow2);
  p.FillRect(int(cx - 4 * s), int(cy - 7 * s), int(8 * s), int(12 * s), Yellow1);
  p.FillEllipse(cx, cy, 2 * s, 3.5 * s, White);
  p.FillRect(int(cx - 7 * s), int(cy + 7 * s), int(14 * s), int(3 * s), Brown3);
  // The side posts sit at the body's left edge and just inside its right edge, at least 1 pixel
  // wide.
  for (int k = -1; k <= 1; k += 2)
    p.FillRect(int(cx + k * 6 * s - (k > 0 ? s : 0)), int(cy - 9 * s), int(std::max(1.0, s)),
               int(16 * s), Brown3);
}

inline TPicture DrawTitle() {
  TPicture p(320, 240);
  Sky(p, 0, 170,
      GradientRamp(p, 0, 16, {Hex(0x0d1030), Hex(0x2b2f6e), Hex(0x7a5a9e), Hex(0xe89a8a)}));
  // Stars fall in rows 0..109. Every 7th is yellow and every 11th gets a grey cross around it.
  for (int i = 0; i < 90; ++i) {
    const int x = int(Hash(i, 0, 101) % 320), y = int(Hash(i, 1, 101) % 110);
    p.Set(x, y, i % 7 == 0 ? Yellow1 : White);
    if (i % 11 == 0)
      p.Set(x - 1, y, Grey2), p.Set(x + 1, y, Grey2), p.Set(x, y - 1, Grey2),
          p.Set(x, y + 1, Grey2);
  }
  // A crescent: a full moon, then the sky drawn again over most of it.
  const TRamp night = {uint8_t(kFreeIndex),      uint8_t(kFreeIndex + 1),  uint8_t(kFreeIndex + 2),
                       uint8_t(kFreeIndex + 3),  uint8_t(kFreeIndex + 4),  uint8_t(kFreeIndex + 5),
                       uint8_t(kFreeIndex + 6),  uint8_t(kFreeIndex + 7),  uint8_t(kFreeIndex + 8),
                       uint8_t(kFreeIndex + 9),  uint8_t(kFreeIndex + 10), uint8_t(kFreeIndex + 11),
                       uint8_t(kFreeIndex + 12), uint8_t(kFreeIndex + 13), uint8_t(kFreeIndex + 14),
                       uint8_t(kFreeIndex + 15)};
  // The full moon is a Yellow1 disc of radius 14 at (292, 24).
  p.FillEllipse(292, 24, 14, 14, Yellow1);
  for (int y = 0; y < 50; ++y)
    for (int x = 270; x < 320; ++x) {
      const double dx = x + 0.5 - 298, dy = y + 0.5 - 20;
      // The title's Sky call gave row y the value y / 169 over these same entries 96..111.
      // Repainting with that value and the same dither reproduces the sky exactly. A disc of
      // radius 13 shifted right and up then hides all but a crescent on the lower left, erasing
      // any stars inside it too.
      if (dx * dx + dy * dy <= 13 * 13) p.Set(x, y, RampPick(night, y / 169.0, x, y));
    }
  Ridge(p, 150, 50, 320, 102, Purple3, 240);
  Ridge(p, 168, 26, 200, 103, Navy, 240);
  // The village: roofs and lit windows by the lake.
  for (int i = 0; i < 9; ++i) {
    // Houses are spaced 34 apart with 0..9 of jitter, 20..29 wide and 12..21 tall, all resting on
    // row 178.
    const int x = 10 + i * 34 + int(Hash(i, 2, 104) % 10), w = 20 + int(Hash(i, 3, 104) % 10);
    const int h = 12 + int(Hash(i, 4, 104) % 10), base = 178;
    p.FillRect(x, base - h, w, h, Ink);
    FillPolygon(p,
                {{x - 3.0, double(base - h)},
                 {x + w + 3.0, double(base - h)},
                 {x + w / 2.0, double(base - h - 10)}},
                Ink);
    p.FillRect(x + 4, base - h + 4, 3, 3, Yellow2);
    // Only houses wider than 24 pixels get a second window.
    if (w > 24) p.FillRect(x + w - 8, base - h + 4, 3, 3, Orange1);
  }
  // The lake with the reflection of the sky and the lights.
  const TRamp lake = GradientRamp(p, 16, 8, {Hex(0x2b2f6e), Hex(0x0d1030)});
  for (int y = 178; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      uint8_t c = RampPick(lake, (y - 178) / 61.0, x, y);
      // Hashing x / 6 gives 6 consecutive pixels the same result, so about 1 row segment in 23
      // becomes a 6-pixel sparkle in a light sky colour.
      if (Hash(x / 6, y, 105) % 23 == 0) c = uint8_t(kFreeIndex + 14);
      p.Set(x, y, c);
    }
  for (int i = 0; i < 9; ++i) {
    // This reuses house i's jitter hash, so each reflection column lines up 6 pixels right of that
    // house's left wall.
    const int x = 16 + i * 34 + int(Hash(i, 2, 104) % 10);
    for (int k = 0; k < 5; ++k)
      p.FillRect(x + int(Hash(i, k, 106) % 3) - 1, 182 + k * 5, 4, 1, Yellow2);
  }
  // The glow uses entries 120..129, after the sky (96..111) and the lake (112..119).
  const TRamp glow = GradientRamp(p, 24, 10, {Hex(0x7f5c9c), Hex(0xf6cf50)});
  DrawLantern(p, 160, 126, 1.3, glow);
  // Subtracting half the text width centres the title on x = 160.
  DrawBannerText(p, 160 - TextWidth("MOSSVALE", 4) / 2, 34, "MOSSVALE", 4, Yellow1, Orange1, Ink,
                 Navy);
  DrawBannerText(p, 160 - TextWidth("THE LOST LANTERN", 2) / 2, 72, "THE LOST LANTERN", 2, White,
                 Grey1, Ink, Navy);
  return p;
}

inline TPicture DrawGameOver() {
  TPicture p(320, 240);
  Sky(p, 0, 240, GradientRamp(p, 0, 12, {Hex(0x050308), Hex(0x3a0e1a), Hex(0x12060a)}));
  // A lantern gone out, on its side.
  p.FillRect(140, 168, 40, 4, Ink2);
  p.FillRect(146, 150, 28, 18, Grey4);
  p.FillRect(150, 153, 20, 12, Grey3);
  p.FillRect(144, 147, 32, 3, Brown4), p.FillRect(144, 168, 32, 3, Brown4);
  // The two dotted trails rise up and to the right, 3 rows per step, as smoke.
  for (int i = 0; i < 6; ++i)
    p.Set(156 + i * 2, 140 - i * 3, Grey3), p.Set(157 + i * 2, 138 - i * 3, Grey4);
  DrawBannerText(p, 160 - TextWidth("GAME OVER", 4) / 2, 80, "GAME OVER", 4, Red1, Red2, Ink,
                 Black);
  return p;
}

inline TPicture DrawTheEnd() {
  TPicture p(320, 240);
  Sky(p, 0, 170, GradientRamp(p, 0, 16, {Hex(0x6fb6ee), Hex(0xf8d0a0), Hex(0xf7a35c)}));
  Clouds(p, 10, 90, 320, 111, {White, Sand1}, 0.4);
  Ridge(p, 160, 40, 320, 112, Purple2, 240);
  Ridge(p, 180, 22, 160, 113, Green4, 240);
  for (int y = 190; y < 240; ++y)
    for (int x = 0; x < 320; ++x) p.Set(x, y, (x + y) % 9 == 0 ? Green2 : Green3);
  // The glow starts at entry 112, just after the 16 sky entries.
  const TRamp glow = GradientRamp(p, 16, 10, {Hex(0xf7a35c), Hex(0xfff3a6)});
  DrawLantern(p, 160, 150, 1.0, glow);
  DrawBannerText(p, 160 - TextWidth("THE END", 4) / 2, 40, "THE END", 4, White, Sand1, Ink, Brown3);
  DrawBannerText(p, 160 - TextWidth("THANK YOU FOR PLAYING", 1) / 2, 80, "THANK YOU FOR PLAYING", 1,
                 White, 0, Ink, Brown3);
  return p;
}

// The field's sky, seamless left to right so the panorama can scroll forever.
inline TPicture DrawSkyPanorama() {
  TPicture p(320, 240);
  Sky(p, 0, 240, GradientRamp(p, 0, 16, {Hex(0x3b78c6), Hex(0x86c4ee), Hex(0xd8f0fa)}));
  // The cloud period equals the picture width, and the Sky gradient varies only with y. The
  // 4-pixel Bayer pattern also divides 320, so the left and right edges meet without a seam.
  Clouds(p, 0, 240, 320, 121, {Grey1, White, White}, 0.45);
  return p;
}

// Event pictures, shown by the show-picture command with index 0 transparent.
inline TPicture DrawLanternPicture() {
  TPicture p(96, 112);
  // The two 0 entries make the dim outer glow dither into transparency. At d = 0.8 the value is
  // 0.2, which picks ramp[1], which is 0.
  const TRamp glow = {0, 0, Orange2, Orange1, Yellow2, Yellow1};
  DrawLantern(p, 48, 60, 1.6, glow);
  // The picture starts as all index 0, so every drawn pixel bordering the empty background gets an
  // Ink edge.
  InkOutline(p);
  return p;
}

inline TPicture DrawOldMap() {
  TPicture p(160, 120);
  const TRamp paper = GradientRamp(p, 0, 6, {Hex(0xc4a065), Hex(0xfbe9bb)});
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      // edge is the distance to the nearest border in tens of pixels.
      const double edge = std::min({x, y, 159 - x, 119 - y}) / 10.0;
      const double ragged = Noise01(x, y, 131) * 0.6;
      // Pixels within 3 of the border are torn away at random. At x = 1, edge is 0.1, so the pixel
      // stays only if the noise is at least 1/3. From 3 pixels in, every pixel stays.
      if (edge + ragged < 0.3) continue;
      // The paper darkens over its outer 10 pixels, and the noise adds up to 0.3 of mottling.
      p.Set(x, y,
            RampPick(paper, std::min(1.0, edge) * 0.8 + Fractal(x / 20.0, y / 20.0, 8, 132) * 0.3,
                     x, y));
    }
  // Coast, the village, the path and the cave marked with a cross.
  for (int x = 8; x < 60; ++x) p.Set(x, 86 + int(6 * std::sin(x * 0.2)), Blue3);
  p.FillRect(30, 40, 8, 6, Red2), p.FillRect(42, 44, 8, 6, Red2);
  // The path's pixels are doubled horizontally so the dotted trail reads 2 pixels wide.
  for (int i = 0; i < 20; ++i)
    p.Set(50 + i * 4, 50 - i + int(3 * std::sin(i)), Brown3),
        p.Set(51 + i * 4, 50 - i + int(3 * std::sin(i)), Brown3);
  for (int m = 0; m < 3; ++m)
    FillPolygon(p, {{96.0 + m * 14, 40}, {110.0 + m * 14, 40}, {103.0 + m * 14, 24}}, Brown2);
  // Two X shapes one pixel apart make a cross 2 pixels thick.
  p.Line(124, 22, 134, 32, Red2), p.Line(134, 22, 124, 32, Red2), p.Line(125, 22, 135, 32, Red2),
      p.Line(135, 22, 125, 32, Red2);
  DrawText(p, 18, 100, "MOSSVALE", 1, Brown3);
  return p;
}

inline TPicture DrawMoon() {
  TPicture p(96, 96);
  ShadedEllipse(p, 48, 48, 40, 40, {Sand3, Sand2, Sand1, Yellow1, White});
  // Each crater is a Sand2 disc with a darker Sand3 disc offset 1 pixel down and right, leaving a
  // light rim on the upper left.
  for (auto [x, y, r] :
       {std::tuple{34.0, 36.0, 7.0}, {60.0, 58.0, 9.0}, {58.0, 28.0, 4.0}, {30.0, 64.0, 5.0}})
    p.FillEllipse(x, y, r, r, Sand2), p.FillEllipse(x + 1, y + 1, r * 0.7, r * 0.7, Sand3);
  return p;
}

}  // namespace art
