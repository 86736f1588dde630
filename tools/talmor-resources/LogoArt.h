// The three logos shown when a game starts: Talmor Player's own pictures, 320 x 240.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ResourcePictures.h"
#include "device/OrlithFont.h"

namespace resources {

// Palette layout shared by the logos.
// Each range starts past the last entry of the one before, so that no colour is set twice.
constexpr int kSky = 1, kSkyCount = 64;          // Background, top to bottom: 1 to 64.
constexpr int kGold = 65, kGoldCount = 16;       // Lettering, top to bottom of a glyph.
constexpr int kShadow = 81;                      // Behind the lettering.
constexpr int kPale = 82;                        // Small print.
constexpr int kCrystal = 96, kCrystalCount = 8;  // Emblem facets, light to dark.
constexpr int kStar = 110, kStarCount = 4;

inline int Mix(int from, int to, int step, int steps) {
  return from + (to - from) * step / (steps - 1);
}

inline void SetUpPalette(TPicture& picture, const int top[3], const int bottom[3]) {
  for (int i = 0; i < kSkyCount; ++i)
    picture.SetColor(kSky + i, Mix(top[0], bottom[0], i, kSkyCount),
                     Mix(top[1], bottom[1], i, kSkyCount), Mix(top[2], bottom[2], i, kSkyCount));
  for (int i = 0; i < kGoldCount; ++i)
    picture.SetColor(kGold + i, Mix(255, 200, i, kGoldCount), Mix(240, 130, i, kGoldCount),
                     Mix(170, 40, i, kGoldCount));
  picture.SetColor(kShadow, 12, 8, 20);
  picture.SetColor(kPale, 200, 206, 224);
  for (int i = 0; i < kCrystalCount; ++i)
    picture.SetColor(kCrystal + i, Mix(210, 40, i, kCrystalCount), Mix(240, 90, i, kCrystalCount),
                     Mix(255, 150, i, kCrystalCount));
  for (int i = 0; i < kStarCount; ++i)
    picture.SetColor(kStar + i, Mix(255, 90, i, kStarCount), Mix(255, 100, i, kStarCount),
                     Mix(255, 140, i, kStarCount));
}

inline void FillSky(TPicture& picture) {
  for (int y = 0; y < picture.Height; ++y)
    for (int x = 0; x < picture.Width; ++x)
      picture.Put(x, y, static_cast<uint8_t>(kSky + y * kSkyCount / picture.Height));
}

// Stars from a fixed linear congruential sequence: the same sky on every run.
inline void ScatterStars(TPicture& picture, int count, uint32_t seed) {
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    const int x = static_cast<int>((seed >> 8) % 320);
    seed = seed * 1103515245u + 12345u;
    const int y = static_cast<int>((seed >> 8) % 240);
    seed = seed * 1103515245u + 12345u;
    picture.Put(x, y, static_cast<uint8_t>(kStar + (seed >> 8) % kStarCount));
  }
}

// ASCII text from the half-width gothic glyphs, each pixel a scale x scale block; the
// lettering takes the gold ramp (or one colour) with a shadow down and right.
inline int TextWidth(const std::string& text, int scale) {
  return static_cast<int>(text.size()) * 6 * scale;
}

inline void DrawLettering(TPicture& picture, TOrlithFont& font, int x, int y, int scale,
                          const std::string& text, int color) {
  for (int pass = 0; pass < 2; ++pass) {
    const int offset = pass == 0 ? std::max(1, scale / 2 + 1) : 0;
    for (size_t n = 0; n < text.size(); ++n) {
      const TOrlithGlyph& glyph = font.Glyph(0, static_cast<unsigned char>(text[n]), true);
      for (int i = 0; i < TOrlithGlyph::kSize; ++i)
        for (int j = 0; j < TOrlithGlyph::kSize; ++j) {
          if (!glyph.Pixel(j, i)) continue;
          const int index = pass == 0 ? kShadow : color >= 0 ? color : kGold + i * kGoldCount / 12;
          for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
              picture.Put(x + static_cast<int>(n) * 6 * scale + j * scale + dx + offset,
                          y + i * scale + dy + offset, static_cast<uint8_t>(index));
        }
    }
  }
}

inline void DrawCentred(TPicture& picture, TOrlithFont& font, int y, int scale,
                        const std::string& text, int color) {
  DrawLettering(picture, font, (picture.Width - TextWidth(text, scale)) / 2, y, scale, text, color);
}

// A cut crystal: four facets lit from the top left, and a thin bright rim.
inline void DrawCrystal(TPicture& picture, int cx, int cy, int radius) {
  for (int y = -radius; y <= radius; ++y)
    for (int x = -radius; x <= radius; ++x) {
      const int distance = std::abs(x) + std::abs(y) * 3 / 2;
      if (distance > radius) continue;
      int shade = x <= 0 && y <= 0 ? 0 : x > 0 && y <= 0 ? 2 : x <= 0 ? 4 : 6;
      if (distance < radius / 3) shade = std::max(0, shade - 1);
      if (distance >= radius - 1 || x == 0 || y == 0) shade = 1;
      picture.Put(cx + x, cy + y, static_cast<uint8_t>(kCrystal + shade));
    }
}

inline TPicture DrawLogo1(TOrlithFont& font) {
  TPicture picture(320, 240);
  const int top[3] = {8, 10, 36}, bottom[3] = {46, 24, 78};
  SetUpPalette(picture, top, bottom);
  FillSky(picture);
  ScatterStars(picture, 90, 1);
  DrawCrystal(picture, 160, 78, 40);
  DrawCentred(picture, font, 132, 3, "Talmor Player", -1);
  DrawCentred(picture, font, 190, 1, "a player for Talmorkit games", kPale);
  return picture;
}

inline TPicture DrawLogo2(TOrlithFont& font) {
  TPicture picture(320, 240);
  const int top[3] = {4, 24, 30}, bottom[3] = {10, 60, 60};
  SetUpPalette(picture, top, bottom);
  FillSky(picture);
  ScatterStars(picture, 60, 2);
  DrawCentred(picture, font, 70, 2, "Letters by", kPale);
  DrawCentred(picture, font, 100, 3, "Shinonome", -1);
  DrawCentred(picture, font, 150, 1, "public-domain 12-dot bitmap fonts", kPale);
  return picture;
}

inline TPicture DrawLogo3(TOrlithFont& font) {
  TPicture picture(320, 240);
  const int top[3] = {20, 8, 8}, bottom[3] = {60, 24, 16};
  SetUpPalette(picture, top, bottom);
  FillSky(picture);
  ScatterStars(picture, 60, 3);
  DrawCentred(picture, font, 70, 2, "Built on", kPale);
  DrawCentred(picture, font, 100, 3, "Debian", -1);
  DrawCentred(picture, font, 150, 1, "SDL2, FreeType, zlib, libpng, FluidSynth", kPale);
  return picture;
}

}  // namespace resources
