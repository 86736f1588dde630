// Character sheets (288 x 256, eight characters of 3 x 4 pictures of 24 x 32): the party,
// the townspeople, the vehicles and the objects and creatures that stand on maps.
#pragma once

#include <functional>
#include <string>

#include "Picture.h"

namespace art {

// One walking figure: a head and a body per facing, legs per step. Letters: k outline, e eye,
// s/S skin, h/H hair, c/C clothes, d/D trousers or skirt, b boots, m belt, p cheek, w white.
struct TFigureArt {
  // Index 0 is drawn for facing down, 1 for up and 2 for both sideways facings; DrawFigure mirrors
  // index 2 for left.
  TArt Head[3];     // Facing down, up, right; 16 x 14.
  // Indexed like Head. The body is placed at row 14 of the cell, right under the head's fourteen
  // rows.
  TArt Body[3];     // 16 x 8.
  // In the middle column both boots stand side by side. The outer columns lift one foot, which
  // DrawFigure pairs with a one-pixel head dip.
  TArt Legs[3][3];  // Per facing, per column (step left, standing, step right); 16 x 3.
};

// The art is built once, as a function-local static, and every DrawFigure call reads this same
// copy by reference; colours come only later, from the legend of each look.
inline const TFigureArt& Figure() {
  static const TFigureArt f = {
      {{".....kkkkkk.....", "...kkhhhhhhkk...", "..khhhhhhhhhhk..", ".khhhhhhhhhhhhk.",
        ".khhhhhhhhhhhHk.", "khhhhhhhhhhhhHHk", "khhHhhhhhhhHhHHk", "kHhsHhhhhhHssHHk",
        "kHsssSssssssSsHk", "kHssesssssseSsHk", "kHssesssssseSsHk", "kHspsssssssspSHk",
        ".kSssssssssssSk.", "..kkSSSSSSSSkk.."},
       {".....kkkkkk.....", "...kkhhhhhhkk...", "..khhhhhhhhhhk..", ".khhhhhhhhhhhhk.",
        ".khhhhhhhhhhhHk.", "khhhhhhhhhhhhHHk", "khhhhhhhhhhhhHHk", "khHhhhhhhhhhHHHk",
        "kHhhhhhhhhhhhHHk", "kHHhhhhhhhhhHHHk", "kHHHhhhhhhhHHHHk", ".kHHHHHHHHHHHHk.",
        ".kSHHHHHHHHHHSk.", "..kkSSSSSSSSkk.."},
       {".....kkkkkk.....", "...kkhhhhhhkk...", "..khhhhhhhhhhk..", ".khhhhhhhhhhhhk.",
        ".khhhhhhhhhhhhk.", "khhhhhhhhhhhhhhk", "khhhhhhhhhHhhhhk", "kHhhhhhhhHssHhsk",
        "kHhhhhhhHsssssSk", "kHHhhhhHsssssesk", "kHHhhSHssssssesk", "kHHhhSSsssssspsk",
        ".kHHHHSsssssssk.", "..kkkkSSSSSSkk.."}},
      {{"....kkcwwckk....", "...kcccccccck...", "..kCkcccccckCk..", "..kCkcccccckCk..",
        "..kskmmmmmmksk..", "..kkkddddddkkk..", "....kddddddk....", "....kDddddDk...."},
       {"....kkcccckk....", "...kcccccccck...", "..kCkcccccckCk..", "..kCkcccccckCk..",
        "..kskmmmmmmksk..", "..kkkddddddkkk..", "....kddddddk....", "....kDddddDk...."},
       {".....kkcckk.....", "....kccccCck....", "....kcCCccck....", "....kcCsccck....",
        "....kmmSmmmk....", "....kkddddkk....", "....kdddddk.....", "....kDdddDk....."}},
      {{{"....kdDkkDdk....", "....kbbk.kDk....", ".....kk..kbk...."},
        {"....kdDkkDdk....", "....kbbkkbbk....", ".....kk..kk....."},
        {"....kdDkkDdk....", "....kDk.kbbk....", "....kbk...kk...."}},
       {{"....kdDkkDdk....", "....kbbk.kDk....", ".....kk..kbk...."},
        {"....kdDkkDdk....", "....kbbkkbbk....", ".....kk..kk....."},
        {"....kdDkkDdk....", "....kDk.kbbk....", "....kbk...kk...."}},
       {{"...kdDk.kDdk....", "..kbbk...kbbk...", "..kkk.....kkk..."},
        {"....kdDkDdk.....", "....kbbkbbk.....", ".....kk.kk......"},
        {"....kDdkdDk.....", "...kbbk.kbbk....", "...kkk...kkk...."}}}};
  return f;
}

// Short draws the art as it is. Bald and Hood recolour the hair letters to skin or cloth, Helm
// recolours them to steel, and Long and Cap add pixels on top that need a second outline.
enum class EHair { Short, Long, Bald, Cap, Helm, Hood };

// Ten palette indices in the order the sheets list them: hair, dark hair, skin, dark skin, cloth,
// dark cloth, legs, dark legs, belt, boots. After them come the style and an optional Extra; rows
// that leave Extra out get Red1.
struct TFigureLook {
  uint8_t Hair, HairDark, Skin, SkinDark, Cloth, ClothDark, Legs, LegsDark, Belt, Boots;
  EHair Style = EHair::Short;
  uint8_t Extra = Red1;  // Cap or plume colour.
};

// Outline and eye letters both map to Ink, and w and p are fixed colours. Every other letter takes
// its colour from the look, so one piece of art serves every character.
inline TLegend FigureLegend(const TFigureLook& l) {
  TLegend g = {{'k', Ink},     {'e', Ink},         {'w', White},  {'p', Pink1},
               {'s', l.Skin},  {'S', l.SkinDark},  {'h', l.Hair}, {'H', l.HairDark},
               {'c', l.Cloth}, {'C', l.ClothDark}, {'d', l.Legs}, {'D', l.LegsDark},
               {'m', l.Belt},  {'b', l.Boots}};
  return g;
}

// Draws one 24 x 32 picture; facing 0 up, 1 right, 2 down, 3 left; column 0..2.
inline void DrawFigure(TPicture& pic, int x0, int y0, int facing, int column,
                       const TFigureLook& look) {
  const TFigureArt& f = Figure();
  // Facing 2 (down) uses view 0 and facing 0 (up) uses view 1. Facings 1 and 3 both use view 2,
  // the right-facing art, and left is made by mirroring it.
  const int view = facing == 2 ? 0 : (facing == 0 ? 1 : 2);
  const bool mirror = facing == 3;
  TLegend legend = FigureLegend(look);
  // Swapping the legend entries recolours the existing hair pixels with no extra art; a bald head
  // shows skin where the hair letters are.
  if (look.Style == EHair::Bald) legend['h'] = look.Skin, legend['H'] = look.SkinDark;
  if (look.Style == EHair::Helm) legend['h'] = Steel2, legend['H'] = Steel3;
  if (look.Style == EHair::Hood) legend['h'] = look.Cloth, legend['H'] = look.ClothDark;
  // The cell is 16 x 25: head rows 0 to 13, body rows 14 to 21, legs rows 22 to 24. The head is
  // drawn last so that when it dips one row its bottom row covers the body's first row.
  TPicture cell(16, 25);
  // The outer columns are steps, so they get bob 1 and the standing middle column gets 0.
  const int bob = column == 1 ? 0 : 1;  // The head dips on the steps.
  cell.DrawArt(0, 14, f.Body[view], legend);
  cell.DrawArt(0, 22, f.Legs[view][column], legend);
  cell.DrawArt(0, bob, f.Head[view], legend);
  if (look.Style == EHair::Long) {
    const uint8_t h = look.Hair, hd = look.HairDark;
    // Down view: two-pixel strands at both edges from row 9 to 16. Up view: a block over the back
    // of the head. Right view: a block on the left side, the back of the head.
    if (view == 0)
      for (int y = 9; y < 17; ++y)
        cell.Set(0, y, hd), cell.Set(1, y, h), cell.Set(14, y, h), cell.Set(15, y, hd);
    else if (view == 1) cell.FillRect(2, 11 + bob, 12, 6, h), cell.FillRect(3, 16 + bob, 10, 1, hd);
    else cell.FillRect(0, 9, 4, 8, h), cell.FillRect(0, 15, 4, 2, hd);
  }
  if (look.Style == EHair::Cap || look.Style == EHair::Helm) {
    // A cap takes the look's Extra colour; a helm is Steel1, and its crest strip in Extra sits two
    // pixels wide on the crown from one row above the band.
    const uint8_t c = look.Style == EHair::Cap ? look.Extra : uint8_t(Steel1);
    cell.FillRect(2, 2 + bob, 12, 2, c);
    if (look.Style == EHair::Helm) cell.FillRect(7, bob - 1, 2, 3, look.Extra);
    // Only the down view shows the cap's shadow line in the hair's dark colour, under the band.
    if (look.Style == EHair::Cap && view == 0) cell.FillRect(3, 4 + bob, 10, 1, look.HairDark);
  }
  // Short, Bald and Hood only recolour pixels inside the outlined art, so they skip this pass.
  if (look.Style == EHair::Long || look.Style == EHair::Cap || look.Style == EHair::Helm) {
    // Re-outline where the extra pixels stick out.
    cell.Outline(0, 0, 16, 25, Ink);
  }
  // The offsets put the 16 x 25 cell in the middle of the 24 x 32 frame, with 4 pixels on each
  // side and its bottom row on the frame's last row (7 + 25 = 32). Mirroring turns the right view
  // into facing 3.
  pic.Blit(cell, 0, 0, 16, 25, x0 + 4, y0 + 7, true, mirror);
}

// Fills character slot c (0..7) of a sheet with pictures from a drawer (facing, column).
inline void FillCharacter(
    TPicture& pic, int c,
    const std::function<void(TPicture&, int x, int y, int facing, int column)>& draw) {
  // Slots are 72 x 128, four to a row. Slot 5, for example, starts at (72, 128), and its facing 2,
  // column 1 picture sits at (96, 192).
  const int bx = (c % 4) * 72, by = (c / 4) * 128;
  // Rows go by facing index 0 to 3 from top to bottom, and columns by step 0 to 2 from left to
  // right.
  for (int facing = 0; facing < 4; ++facing)
    for (int column = 0; column < 3; ++column)
      draw(pic, bx + 24 * column, by + 32 * facing, facing, column);
}

// At most eight looks are drawn and any further ones are ignored. Slots without a look stay as the
// new picture was made. The lambda captures c by reference, which holds because FillCharacter
// calls it before the loop moves on.
inline TPicture DrawFigureSheet(const std::vector<TFigureLook>& looks) {
  TPicture pic(288, 256);
  for (size_t c = 0; c < looks.size() && c < 8; ++c)
    FillCharacter(pic, int(c), [&](TPicture& p, int x, int y, int facing, int column) {
      DrawFigure(p, x, y, facing, column, looks[c]);
    });
  return pic;
}

// The party: a swordsman, a mage, a knight and a healer, and their travelling clothes.
inline TPicture DrawHeroes() {
  // Slots 4 to 7 repeat the hair and skin colours of slots 0 to 3 with other clothes. The knight's
  // Red1 plume is given on purpose, though it equals the default.
  return DrawFigureSheet({
      {Brown2, Brown3, Skin1, Skin2, Blue2, Blue3, Brown1, Brown2, Yellow2, Brown3, EHair::Short},
      {Red1, Red2, Skin1, Skin2, Purple2, Purple3, Purple1, Purple2, Yellow2, Purple3, EHair::Long},
      {Brown3, Brown4, Skin2, Skin3, Steel2, Steel3, Steel2, Steel3, Red2, Grey4, EHair::Helm,
       Red1},
      {Yellow1, Yellow2, Skin1, Skin2, White, Grey1, Teal2, Teal3, Teal2, Brown2, EHair::Long},
      {Brown2, Brown3, Skin1, Skin2, Green2, Green3, Brown1, Brown2, Yellow2, Brown3, EHair::Short},
      {Red1, Red2, Skin1, Skin2, Pink1, Pink2, Purple1, Purple2, Yellow2, Purple3, EHair::Long},
      {Brown3, Brown4, Skin2, Skin3, Red1, Red2, Grey2, Grey3, Yellow2, Grey4, EHair::Short},
      {Yellow1, Yellow2, Skin1, Skin2, Teal1, Teal2, White, Grey1, Teal2, Brown2, EHair::Hood},
  });
}

// Townspeople: elder, child, woman, farmer, merchant, guard, sailor, innkeeper.
inline TPicture DrawPeople() {
  // All eight slots are filled. The child, the farmer and the sailor wear caps in their Extra
  // colour, and the guard's helm carries a Blue2 crest.
  return DrawFigureSheet({
      {Grey1, Grey2, Skin1, Skin2, Purple2, Purple3, Purple2, Purple3, Yellow2, Brown3,
       EHair::Bald},
      {Yellow2, Yellow3, Skin1, Skin2, Red1, Red2, Blue2, Blue3, Brown2, Brown3, EHair::Cap,
       Green2},
      {Brown2, Brown3, Skin2, Skin3, Green2, Green3, Green3, Green4, White, Brown3, EHair::Long},
      {Brown1, Brown2, Skin2, Skin3, Tan1, Tan2, Brown2, Brown3, Brown3, Brown4, EHair::Cap,
       Yellow2},
      {Grey3, Grey4, Skin1, Skin2, Orange1, Orange2, Brown2, Brown3, Yellow2, Brown4, EHair::Short},
      {Brown3, Brown4, Skin1, Skin2, Blue3, Blue4, Grey2, Grey3, Yellow2, Grey4, EHair::Helm,
       Blue2},
      {Ink2, Ink, Skin2, Skin3, White, Blue2, Blue3, Blue4, Red2, Brown3, EHair::Cap, Blue3},
      {Pink2, Red3, Skin1, Skin2, Sand1, Sand2, Red2, Red3, Brown2, Brown3, EHair::Long},
  });
}

// More villagers, each with a look of their own: the hermit of the islet (hooded, in a
// brown robe) and the registrar (a scribe's cap and a teal coat).
inline TPicture DrawVillagers() {
  // Only slots 0 and 1 are drawn; DrawVillagerFaces puts its portraits in the same order.
  return DrawFigureSheet({
      {Grey1, Grey2, Skin2, Skin3, Brown2, Brown3, Brown2, Brown3, Tan1, Brown4, EHair::Hood},
      {Brown2, Brown3, Skin1, Skin2, Teal2, Teal3, Grey2, Grey3, Yellow2, Brown4, EHair::Cap,
       Teal1},
  });
}

// Vehicles and things that stand on maps, each a small piece of text art per facing.
inline void DrawBoat(TPicture& pic, int x, int y, int facing, int column) {
  // The boat rocks: column 0 sits one pixel low, column 2 one pixel high and the middle column
  // level.
  const int bob = column == 1 ? 0 : (column == 0 ? 1 : -1);
  const TArt vertical = {
      "........kkkkkkkk........", ".......kbbbbbbbbk.......", "......kbBBBBBBBBbk......",
      "......kbBnnnnnnBbk......", "......kbBnnnnnnBbk......", "......kbBnBbbBnBbk......",
      "......kbBnnnnnnBbk......", "......kbBnnnnnnBbk......", "......kbBnBbbBnBbk......",
      "......kbBnnnnnnBbk......", ".......kbBBBBBBbk.......", "........kbbbbbbk........",
      ".........kkkkkk........."};
  const TArt horizontal = {"........................", "...kkkkkkkkkkkkkkkkk....",
                           "..kbbbbbbbbbbbbbbbbbkk..", ".kbBBBBBBBBBBBBBBBBBbbk.",
                           ".kbBnnnnnBnnnnnBnnnBbbk.", "..kbBBBBBBBBBBBBBBBbk...",
                           "...kkkkkkkkkkkkkkkkkk..."};
  // Up and down share the lengthwise art. Left and right use the sideways hull, mirrored for
  // facing 3, seven pixels lower because it is shorter.
  if (facing == 0 || facing == 2) pic.DrawArt(x, y + 12 + bob, vertical);
  else pic.DrawArt(x, y + 20 + bob, horizontal, DefaultLegend(), facing == 3);
  // Ripples on row 29 move one pixel right per column: in column 0 they fall at x + 4, x + 11 and
  // x + 18.
  for (int i = 0; i < 3; ++i) pic.Set(x + 4 + 7 * i + column, y + 29, Water1);
}

inline void DrawShip(TPicture& pic, int x, int y, int facing, int column) {
  const int bob = column == 1 ? 0 : (column == 0 ? 1 : -1);
  const TArt front = {
      "...........kk...........", "..........krrk..........", "......kkkkkkkkkkkk......",
      ".....kwwwwwwwwwwwwk.....", ".....kwwwwwwwwwwwlk.....", ".....kwwwwwwwwwwwlk.....",
      "......kwwwwwwwwwlk......", "......kkkkknnkkkkk......", "...kkkkkkkknnkkkkkkkk...",
      "..kbbbbbbbbbbbbbbbbbbk..", "..kBBBBBBBBBBBBBBBBBBk..", "...kBnBnBnBnBnBnBnBnk...",
      "....kBBBBBBBBBBBBBBk....", ".....kkkkkkkkkkkkkk....."};
  const TArt side = {
      "..........kk............", ".........krrk...........", "........kwwwwk..........",
      "........kwwwwwk.........", "........kwwwwwwk........", "........kwwwwwwwk.......",
      "........kwwwwwwwlk......", "........kkkknkkkkk......", "kk......kknnk.......kkk.",
      "kbkkkkkkkkkkkkkkkkkkkbbk", ".kbbbbbbbbbbbbbbbbbbbbk.", ".kBBBBBBBBBBBBBBBBBBBBk.",
      "..kBnBnBnBnBnBnBnBnBk...", "...kkkkkkkkkkkkkkkkkk..."};
  // Both arts are fourteen rows, so one vertical offset serves every facing; only the art and the
  // mirroring change.
  if (facing == 0 || facing == 2) pic.DrawArt(x, y + 13 + bob, front);
  else pic.DrawArt(x, y + 13 + bob, side, DefaultLegend(), facing == 3);
  // Four ripples six pixels apart, shifting one pixel per column like the boat's.
  for (int i = 0; i < 4; ++i) pic.Set(x + 2 + 6 * i + column, y + 29, Water1);
}

inline void DrawAirship(TPicture& pic, int x, int y, int facing, int column) {
  const TArt balloon = {
      "......kkkkkkkkkkkk......", "....kkrrrrrrrrrrrRkk....", "...krrrwrrrrrrrrrrRRk...",
      "..krrrwrrrrrrrrrrrrRRk..", "..krrrrrrrrrrrrrrrrRRk..", "..kRrrrrrrrrrrrrrrRRxk..",
      "...kRRrrrrrrrrrrRRRxk...", "....kkRRRRRRRRRRxxkk....", "......kkkkkkkkkkkk......",
      ".......k..k..k..k.......", "......kkkkkkkkkkkk......", ".....kbbbbbbbbbbbbk.....",
      ".....kBnBnBnBnBnBBk.....", "......kkkkkkkkkkkk......"};
  // Drawn in the lower half, on the airship's own cell: a picture in the upper half would
  // stand on the cell above and cover whoever walks behind the landed airship.
  pic.DrawArt(x, y + 17 + (column == 1 ? 0 : 1), balloon, DefaultLegend(), facing == 3);
  // The propeller turns with the columns.
  const int px = facing == 1 ? x + 1 : (facing == 3 ? x + 22 : x + 11);
  // Column 0 draws a vertical blade five pixels tall, column 1 a horizontal one three wide and
  // column 2 a three-pixel diagonal, so the three columns play as a turning propeller.
  const int py = y + 28;
  if (column == 0) pic.FillRect(px, py - 2, 1, 5, Grey1);
  if (column == 1) pic.FillRect(px - 1, py, 3, 1, Grey1);
  if (column == 2)
    pic.Set(px - 1, py - 1, Grey1), pic.Set(px + 1, py + 1, Grey1), pic.Set(px, py, Grey1);
}

// The drawers already match FillCharacter's signature and fill slots 0 to 2; slots 3 to 7 are left
// as the new picture was made.
inline TPicture DrawVehicles() {
  TPicture pic(288, 256);
  FillCharacter(pic, 0, DrawBoat);
  FillCharacter(pic, 1, DrawShip);
  FillCharacter(pic, 2, DrawAirship);
  return pic;
}

// Things on maps. By convention each row (facing) is one state: chest closed, opening, open;
// door shut, opening, open; switch off, on; a save crystal and sparkles that animate by column.
inline TPicture DrawObjects() {
  TPicture pic(288, 256);
  const TArt chestShut = {
      "....kkkkkkkkkkkkkkkk....", "...kbbbbbbbbbbbbbbbbk...", "..kbBBBBBBBBBBBBBBBBBk..",
      "..kYYYYYYYYYYYYYYYYYYk..", "..kbBBBBBBkkkBBBBBBBBk..", "..kkkkkkkkkYYkkkkkkkkk..",
      "..kbbbbbbbkuukbbbbbbbk..", "..kbBBBBBBBkkBBBBBBBBk..", "..kYYYYYYYYYYYYYYYYYYk..",
      "..kBnnnnnnnnnnnnnnnnBk..", "...kkkkkkkkkkkkkkkkkk..."};
  const TArt chestOpen = {
      "....kkkkkkkkkkkkkkkk....", "...knnnnnnnnnnnnnnnnk...", "..knNNNNNNNNNNNNNNNNnk..",
      "..kNNyYwYNNNNyYYNNNNNk..", "..kNYYYYYYwYYYYYYYNNNk..", "..kkkkkkkkkkkkkkkkkkkk..",
      "..kbbbbbbbkuukbbbbbbbk..", "..kbBBBBBBBkkBBBBBBBBk..", "..kYYYYYYYYYYYYYYYYYYk..",
      "..kBnnnnnnnnnnnnnnnnBk..", "...kkkkkkkkkkkkkkkkkk..."};
  FillCharacter(pic, 0, [&](TPicture& p, int x, int y, int facing, int column) {
    // Row 0 stays shut, row 1 opens after its first column, and rows 2 and 3 are open.
    const bool open = facing >= 2 || (facing == 1 && column >= 1);
    p.DrawArt(x, y + 18, open ? chestOpen : chestShut);
    // Only row 3 adds two glints, and they move with the column.
    if (facing == 3)
      p.Set(x + 8 + 3 * column, y + 16, White), p.Set(x + 14 - column, y + 14, Yellow1);
  });
  FillCharacter(pic, 1, [&](TPicture& p, int x, int y, int facing, int column) {
    // For example, facing 1, column 2 gives open 5 and a leaf 16 - 10 = 6 pixels wide. From open 8
    // on, the leaf is gone.
    const int open = facing * 3 + column;  // 0 shut .. 11 wide open.
    const int w = std::max(0, 16 - open * 16 / 8);
    // The doorway is painted Ink first, so the part the leaf no longer covers reads as a dark
    // opening.
    p.FillRect(x + 4, y + 4, 16, 28, Ink);
    if (w > 0) {
      p.FillRect(x + 4, y + 4, w, 28, Brown2);
      for (int j = 6; j < 30; j += 6) p.FillRect(x + 4, y + j, w, 1, Brown3);
      p.FrameRect(x + 4, y + 4, w, 28, Ink);
      // The handle is drawn only while the leaf is wider than 8, that is, for open 0 to 3.
      if (w > 8) p.FillRect(x + 4 + w - 4, y + 17, 2, 2, Yellow2);
    }
    p.FrameRect(x + 3, y + 3, 18, 29, Stone3);
  });
  FillCharacter(pic, 2, [&](TPicture& p, int x, int y, int facing, int column) {
    // Rows 0 and 1 show the lever leaning left, rows 2 and 3 leaning right, and the knob turns
    // from red to green.
    const bool on = facing >= 2;
    p.DrawArt(x, y + 20,
              {"......kkkkkkkkkkkk......", ".....k999999999999k.....", "....k98888888888889k....",
               "....k99999999999999k....", ".....kkkkkkkkkkkkkk....."});
    const int tip = on ? 6 : -6;
    p.Line(x + 12, y + 21, x + 12 + tip, y + 11, Ink);
    p.Line(x + 13, y + 21, x + 13 + tip, y + 11, Grey3);
    p.FillEllipse(x + 12.5 + tip, y + 11, 2.5, 2.5, on ? Green2 : Red1);
    p.Set(x + 12 + tip, y + 10, White);
    (void)column;
  });
  FillCharacter(pic, 3, [&](TPicture& p, int x, int y, int facing, int column) {
    // The twelve frames cycle through four phases. The crystal rises a pixel at phase 1 and sinks
    // a pixel at phase 3, and the sparkle moves to offsets (5, 6), (9, 11), (13, 7) and (17, 12).
    const int phase = (facing * 3 + column) % 4;
    const TArt crystal = {
        "...........kk...........", "..........kttk..........", ".........ktwtTk.........",
        "........ktwttTTk........", ".......kttttTTTik.......", "......kttttTTTTiik......",
        ".......kTTTTTiiik.......", "........kTTTiiik........", ".........kTTiik.........",
        "..........kiik..........", "...........kk..........."};
    p.DrawArt(x, y + 8 + (phase == 1 ? -1 : (phase == 3 ? 1 : 0)), crystal);
    p.FillEllipse(x + 12, y + 29, 6, 2, Teal3);
    p.Set(x + 5 + phase * 4, y + 6 + (phase * 5) % 9, White);
  });
  FillCharacter(pic, 4, [&](TPicture& p, int x, int y, int facing, int column) {  // Boulder.
    (void)facing, (void)column;
    p.DrawArt(x, y + 12,
              {"........kkkkkkk.........", "......kk4444445kk.......", ".....k44l44444555k......",
               "....k4ll44444455G6k.....", "...k44l444444455GG6k....", "...k4444444444555G66k...",
               "..k444444444455555G66k..", "..k54444444455555GG66k..", "..k55544445555555G666k..",
               "..k5555555555555G6666k..", "...k55555555GGGG6666k...", "....kkkkkkkkkkkkkkkk....",
               "........................", "........................", "........................"});
  });
  // Creatures that walk on the dungeon map: a slime, a bat, the stone guardian, a wisp.
  FillCharacter(pic, 5, [&](TPicture& p, int x, int y, int facing, int column) {
    // The step columns make the slime one pixel wider and one flatter. Facing 0 shows no eyes, and
    // the sideways facings shift the eyes three pixels toward where it looks.
    const int squash = column == 1 ? 0 : 1;
    p.FillEllipse(x + 12, y + 24 + squash, 8 + squash, 7 - squash, Teal3);
    p.FillEllipse(x + 12, y + 23 + squash, 7 + squash, 6 - squash, Teal2);
    p.FillEllipse(x + 10, y + 21 + squash, 2.5, 2, Teal1);
    p.Outline(x, y, 24, 32, Ink);
    if (facing != 0) {
      const int dx = facing == 1 ? 3 : (facing == 3 ? -3 : 0);
      p.FillRect(x + 9 + dx, y + 23 + squash, 1, 3, Ink),
          p.FillRect(x + 14 + dx, y + 23 + squash, 1, 3, Ink);
    }
  });
  FillCharacter(pic, 6, [&](TPicture& p, int x, int y, int facing, int column) {
    const TArt up = {"kk..................kk", "kVk......kk.......kVk", ".kVVk...kmmk....kVVk.",
                     "..kVVVkkmmmmkkkVVVk..",  "...kVVVmmmmmmVVVVk...", "....kkkmmmmmmmkkk....",
                     ".......kmmmmmk.......",  "........kkkkk........"};
    const TArt down = {".........kk..........", "........kmmk.........", "..kkkkkkmmmmkkkkkk...",
                       ".kVVVVVmmmmmmVVVVVk..", "kVVVkkkmmmmmmkkkVVVk.", "kkk....kmmmmmk...kkk.",
                       ".......kmmmmmk.......", "........kkkkk........"};
    const int dy = column == 1 ? 2 : 0;
    // The two wing arts have rows of 21 and 22 characters; padding every row to 22 with '.' gives
    // both frames one width.
    TArt wings = column == 1 ? down : up;
    for (std::string& row : wings) row.resize(22, '.');
    p.DrawArt(x + 1, y + 10 + dy, wings);
    // Red eyes show in every facing but 0.
    if (facing != 0) p.Set(x + 10, y + 13 + dy, Red1), p.Set(x + 12, y + 13 + dy, Red1);
    p.FillEllipse(x + 12, y + 29, 4, 1.5, Ink2);
  });
  FillCharacter(pic, 7, [&](TPicture& p, int x, int y, int facing, int column) {  // Stone guardian.
    // Step columns drop the body one pixel. The legs trade lengths: 6 and 5 pixels in the middle
    // column, 5 and 6 in the outer ones.
    const int step = column == 1 ? 0 : 1;
    p.FillRect(x + 5, y + 10 + step, 14, 14, Stone2);
    p.FillRect(x + 5, y + 10 + step, 14, 3, Stone1);
    p.FillRect(x + 7, y + 4 + step, 10, 7, Stone1);
    p.FillRect(x + 2, y + 12 + step, 3, 9, Stone3), p.FillRect(x + 19, y + 12 + step, 3, 9, Stone3);
    p.FillRect(x + 7, y + 24, 4, 6 - step, Stone3),
        p.FillRect(x + 13, y + 24, 4, 6 - (1 - step), Stone3);
    if (facing != 0) {
      // Eyes shift two pixels toward a sideways facing, and the eyes and the teal chest core are
      // both hidden when facing 0.
      const int dx = facing == 1 ? 2 : (facing == 3 ? -2 : 0);
      p.FillRect(x + 9 + dx, y + 7 + step, 2, 1, Orange1),
          p.FillRect(x + 13 + dx, y + 7 + step, 2, 1, Orange1);
      p.FillRect(x + 10, y + 16 + step, 4, 3, Teal2);
    }
    p.Outline(x, y, 24, 32, Ink);
  });
  return pic;
}

}  // namespace art
