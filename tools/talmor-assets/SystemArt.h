// The system graphics: window background and frame, cursors, arrows, symbols, timer digits,
// vehicle shadow and the twenty text colours, in the fixed 160 x 80 layout the player reads.
#pragma once

#include "Picture.h"

namespace art {

struct TSkinColors {
  TRgb Top, Bottom;         // Window background gradient.
  uint8_t Rim, Light, Mid;  // Frame rings from the outside in.
  uint8_t Rivet;            // Corner studs.
};

inline void DrawRoundRing(TPicture& pic, int x, int y, int w, int h, int inset, uint8_t color) {
  for (int i = x + inset; i < x + w - inset; ++i)
    pic.Set(i, y + inset, color), pic.Set(i, y + h - 1 - inset, color);
  for (int j = y + inset; j < y + h - inset; ++j)
    pic.Set(x + inset, j, color), pic.Set(x + w - 1 - inset, j, color);
}

// Clears the corner pixels outside a rounded rectangle of radius 2.
inline void RoundCorners(TPicture& pic, int x, int y, int w, int h) {
  const int pts[][2] = {{0, 0}, {1, 0}, {0, 1}};
  for (auto& p : pts) {
    pic.Set(x + p[0], y + p[1], 0);
    pic.Set(x + w - 1 - p[0], y + p[1], 0);
    pic.Set(x + p[0], y + h - 1 - p[1], 0);
    pic.Set(x + w - 1 - p[0], y + h - 1 - p[1], 0);
  }
}

inline TPicture DrawSystemGraphic(const TSkinColors& skin) {
  TPicture pic(160, 80);
  // Window background: a dithered vertical gradient in 16 colours of its own.
  GradientPalette(pic, kFreeIndex, 16, {skin.Top, skin.Bottom});
  std::vector<uint8_t> ramp;
  for (int i = 15; i >= 0; --i) ramp.push_back(uint8_t(kFreeIndex + i));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const double sparkle = Noise01(x, y, 7) > 0.97 ? 0.08 : 0.0;
      pic.Set(x, y, RampPick(ramp, 1.0 - y / 31.0 + sparkle, x, y));
    }

  // Frame: three rings and corner studs; the inside stays clear so the background shows.
  DrawRoundRing(pic, 32, 0, 32, 32, 0, skin.Rim);
  DrawRoundRing(pic, 32, 0, 32, 32, 1, skin.Light);
  DrawRoundRing(pic, 32, 0, 32, 32, 2, skin.Mid);
  DrawRoundRing(pic, 32, 0, 32, 32, 3, Ink2);
  RoundCorners(pic, 32, 0, 32, 32);
  pic.Set(33, 1, skin.Rim), pic.Set(62, 1, skin.Rim), pic.Set(33, 30, skin.Rim),
      pic.Set(62, 30, skin.Rim);
  for (auto [cx, cy] : {std::pair{35, 3}, {60, 3}, {35, 28}, {60, 28}}) {
    pic.Set(cx, cy, skin.Rivet);
  }

  // Arrows telling that more lines lie above or below, inside the frame cell.
  const TArt up = {"................", ".......kk.......", "......kwwk......", ".....kwwwwk.....",
                   "....kwwwwwwk....", "...kkkkkkkkkk...", "................", "................"};
  pic.DrawArt(40, 8, up);
  TArt down(up.rbegin(), up.rend());
  pic.DrawArt(40, 16, down);

  // Cursor, two frames: a glowing rounded box, brighter in the second frame.
  const uint8_t rims[2][2] = {{Yellow3, Yellow1}, {Yellow1, White}};
  for (int f = 0; f < 2; ++f) {
    const int cx = 64 + 32 * f;
    DrawRoundRing(pic, cx, 0, 32, 32, 0, rims[f][0]);
    DrawRoundRing(pic, cx, 0, 32, 32, 1, rims[f][1]);
    RoundCorners(pic, cx, 0, 32, 32);
    pic.Set(cx + 1, 1, rims[f][0]), pic.Set(cx + 30, 1, rims[f][0]);
    pic.Set(cx + 1, 30, rims[f][0]), pic.Set(cx + 30, 30, rims[f][0]);
  }

  // Symbols: rows stronger, unchanged, weaker, equipped; four animation columns each.
  const TArt arrowUp = {"...k....", "..kek...", ".keeek..", "kkeeekk.",
                        "..keek..", "..keek..", "..kkkk..", "........"};
  const TArt same = {"........", "........", "kkkkkkk.", "kwwwwwk.",
                     "kkkkkkk.", "kwwwwwk.", "kkkkkkk.", "........"};
  const TArt arrowDown = {"..kkkk..", "..krrk..", "..krrk..", "kkrrrkk.",
                          ".krrrk..", "..krk...", "...k....", "........"};
  const TArt equipped = {"kkkkkk..", "kYYYYk..", "kYkkkk..", "kYYYk...",
                         "kYkkkk..", "kYYYYk..", "kkkkkk..", "........"};
  const int bob[4] = {0, -1, 0, 1};
  for (int c = 0; c < 4; ++c) {
    const int x = 128 + 8 * c;
    pic.DrawArt(x, 0 + bob[c] + 1, arrowUp);
    pic.DrawArt(x, 8, same);
    pic.DrawArt(x, 16 - bob[c], arrowDown);
    TLegend glint = DefaultLegend();
    if (c == 1) glint['Y'] = Yellow1;
    if (c == 2) glint['Y'] = White;
    pic.DrawArt(x, 24, equipped, glint);
  }
  pic.FillRect(128, 0, 32, 1, 0);  // The bobbing arrow may not spill into the row above.

  // Background colour and shadow index.
  pic.Set(0, 32, Black);
  pic.Set(16, 32, Ink);

  // Timer digits and colon, 8 x 16 cells.
  const TArt digits[10] = {
      {".####.", "##..##", "##..##", "##..##", "##..##", "##..##", "##..##", "##..##", ".####."},
      {"..##..", ".###..", "####..", "..##..", "..##..", "..##..", "..##..", "..##..", "######"},
      {".####.", "##..##", "....##", "...##.", "..##..", ".##...", "##....", "##....", "######"},
      {".####.", "##..##", "....##", "....##", "..###.", "....##", "....##", "##..##", ".####."},
      {"...##.", "..###.", ".####.", "##.##.", "##.##.", "######", "...##.", "...##.", "...##."},
      {"######", "##....", "##....", "#####.", "....##", "....##", "....##", "##..##", ".####."},
      {".####.", "##..##", "##....", "#####.", "##..##", "##..##", "##..##", "##..##", ".####."},
      {"######", "....##", "....##", "...##.", "..##..", "..##..", ".##...", ".##...", ".##..."},
      {".####.", "##..##", "##..##", "##..##", ".####.", "##..##", "##..##", "##..##", ".####."},
      {".####.", "##..##", "##..##", "##..##", ".#####", "....##", "....##", "##..##", ".####."},
  };
  auto digitCell = [&](int x, const TArt& glyph) {
    TPicture cell(8, 16);
    for (size_t j = 0; j < glyph.size(); ++j)
      for (int i = 0; i < 6; ++i)
        if (glyph[j][i] == '#') cell.Set(1 + i, 3 + int(j), j < 4 ? White : Sand1);
    cell.Outline(0, 0, 8, 16, Ink);
    pic.Blit(cell, 0, 0, 8, 16, x, 32);
  };
  for (int d = 0; d < 10; ++d) digitCell(32 + 8 * d, digits[d]);
  digitCell(112, {"......", "......", "..##..", "..##..", "......", "..##..", "..##..", "......",
                  "......"});

  // Vehicle shadow: a soft ellipse and a darker core, drawn on top of each other.
  pic.FillEllipse(136, 43, 7, 3.5, Ink2);
  pic.FillEllipse(152, 43, 4.5, 2.2, Ink);

  // Twenty text colours: the glyph takes its pattern from the 12 x 12 middle of each swatch.
  const uint8_t swatches[20][3] = {
      {White, White, Grey1},        // 0 normal
      {Blue1, Blue1, Blue2},        // 1 system words
      {Green1, Green2, Green2},     // 2 better
      {Grey2, Grey2, Grey3},        // 3 disabled
      {Yellow1, Yellow2, Orange1},  // 4 low
      {Red1, Red2, Red2},           // 5 incapacitated
      {Pink1, Pink2, Pink2},        // 6
      {Purple1, Purple1, Purple2},  // 7
      {Teal1, Teal2, Teal2},        // 8
      {Orange1, Orange2, Orange2},  // 9
      {Sand1, Sand2, Sand3},        // 10
      {Water1, Water2, Water3},     // 11
      {Green2, Green3, Green4},     // 12
      {Skin1, Skin2, Skin3},        // 13
      {Steel1, Steel2, Steel3},     // 14
      {Yellow2, Yellow3, Brown2},   // 15
      {Red2, Red3, Red3},           // 16
      {Blue2, Blue3, Blue4},        // 17
      {Brown1, Brown2, Brown3},     // 18
      {Grey3, Grey4, Ink2},         // 19
  };
  for (int k = 0; k < 20; ++k) {
    const int sx = 16 * (k % 10), sy = 48 + 16 * (k / 10);
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i) {
        const int band = j < 7 ? 0 : (j < 12 ? 1 : 2);
        pic.Set(sx + i, sy + j, swatches[k][band]);
      }
  }
  return pic;
}

inline TPicture DrawSystemBlue() {
  return DrawSystemGraphic({Hex(0x4a6fc0), Hex(0x1b2452), Ink, Steel1, Steel2, Yellow2});
}
// A warm second skin for the change-system-graphic event command.
inline TPicture DrawSystemWood() {
  return DrawSystemGraphic({Hex(0x8a5a3a), Hex(0x3a2218), Ink, Sand1, Sand3, Yellow1});
}

}  // namespace art
