// Face sets: 192 x 192 pictures of sixteen 48 x 48 portraits, four to a row.
#pragma once

#include <cmath>
#include <iterator>

#include "Shapes.h"

namespace art {

// Long, Hood and Bun draw a mass behind the head; Spiky, Long, Bun and Cap draw a fringe in front;
// Cap, Helm, Hood and Bald add their own shapes on top.
enum class EFaceHair { Spiky, Long, Helm, Hood, Bald, Cap, Bun };
enum class EMood { Calm, Smile, Surprised, Stern };

// Each ramp goes dark to light: Skin[0] shades, Skin[1] is the face and Skin[2] gives the bald
// shine, while Hair[0] colours the brows. Hair_ picks the style, and Extra defaults to Red1.
struct TFaceLook {
  TRamp Skin, Hair, Cloth;
  uint8_t Iris;
  EFaceHair Hair_;
  EMood Mood = EMood::Calm;
  bool Beard = false;
  uint8_t Extra = Red1;  // Cap, helm plume or hood trim.
};

// Five rows tall, or six when wide: an Ink lash row with a tail to the left, iris below, a
// two-wide Ink pupil with a white glint at its top-left, and an iris pixel under the pupil.
inline void DrawEye(TPicture& p, int x, int y, uint8_t iris, bool wide) {
  const int h = wide ? 6 : 5;
  p.FillRect(x, y + 1, 4, h - 1, iris);
  p.FillRect(x + 1, y + 2, 2, h - 3, Ink);
  p.FillRect(x, y, 4, 1, Ink);
  p.Set(x - 1, y + 1, Ink);
  p.Set(x + 1, y + 2, White);
  p.Set(x + 2, y + h - 1, iris);
}

inline TPicture DrawFace(const TFaceLook& f) {
  TPicture p(48, 48);
  const uint8_t skin = f.Skin[1], skinDark = f.Skin[0];
  // Shoulders and neck.
  ShadedEllipse(p, 24, 52, 19, 13, f.Cloth);
  p.FillRect(20, 34, 8, 8, skinDark);
  // Hair behind the head.
  if (f.Hair_ == EFaceHair::Long) ShadedEllipse(p, 24, 29, 17, 18, f.Hair, -0.15);
  if (f.Hair_ == EFaceHair::Hood) ShadedEllipse(p, 24, 26, 18, 19, f.Cloth, -0.1);
  if (f.Hair_ == EFaceHair::Bun) ShadedEllipse(p, 24, 9, 7, 6, f.Hair);
  // Head, ears and the shadow side of the face.
  p.FillEllipse(11.5, 26, 3, 4, skinDark);
  p.FillEllipse(36.5, 26, 3, 4, skinDark);
  p.FillEllipse(24, 24, 13, 14.5, skin);
  // Skin pixels on the right side turn dark when far enough from the centre. For example (36, 24)
  // gives 144 / 169 ≈ 0.85 and darkens, while (31, 24) gives 0.29 and stays light.
  for (int y = 10; y < 40; ++y)
    for (int x = 30; x < 38; ++x)
      if (p.At(x, y) == skin && (x - 24) * (x - 24) / 169.0 + (y - 24) * (y - 24) / 210.0 > 0.55)
        p.Set(x, y, skinDark);
  // Hair in front.
  if (f.Hair_ == EFaceHair::Spiky || f.Hair_ == EFaceHair::Long || f.Hair_ == EFaceHair::Bun ||
      f.Hair_ == EFaceHair::Cap) {
    // Hair covers an ellipse around (24, 19) down to a wavy fringe edge. The edge drops 8 rows
    // lower at the far left and right (x < 12 or x > 36), so hair frames the face.
    for (int y = 4; y < 30; ++y)
      for (int x = 8; x < 41; ++x) {
        const double dx = (x + 0.5 - 24) / 15.0, dy = (y + 0.5 - 19) / 12.0;
        if (dx * dx + dy * dy > 1.0) continue;
        // The fringe: locks ending at different heights across the forehead.
        const double lock = f.Hair_ == EFaceHair::Spiky ? 3.5 * std::abs(std::sin(x * 0.55))
                                                        : 2.0 * std::abs(std::sin(x * 0.4));
        const double edge = 17.5 + lock + (x < 12 || x > 36 ? 8 : 0);
        if (y > edge) continue;
        // Light falls from the upper left, and every seventh diagonal gets +0.2, giving strands;
        // Band turns the value into a colour of the hair ramp.
        const double light = 0.55 - 0.45 * dx - 0.3 * dy + (((x + y) % 7 == 0) ? 0.2 : 0);
        p.Set(x, y, Band(f.Hair, light));
      }
    if (f.Hair_ == EFaceHair::Spiky)
      for (int i = 0; i < 4; ++i) {
        const double x = 12 + 8 * i;
        // Four spikes at x 12, 20, 28 and 36; odd ones lean two pixels further and stop one row
        // lower.
        FillPolygon(p, {{x - 4, 12}, {x + 3, 12}, {x + 3 + (i % 2) * 2, 3.0 + (i % 2)}}, f.Hair[1]);
      }
  }
  if (f.Hair_ == EFaceHair::Cap) {
    // The crown is shaded from a ramp built on the Extra colour, followed by a brim and a dark
    // line under it.
    ShadedEllipse(p, 24, 13, 15, 8, {Ink2, f.Extra, f.Extra, White});
    p.FillRect(9, 15, 30, 3, f.Extra);
    p.FillRect(9, 17, 30, 1, Ink2);
  }
  if (f.Hair_ == EFaceHair::Helm) {
    ShadedEllipse(p, 24, 19, 16, 15, {Steel3, Steel2, Steel2, Steel1}, 0.0, 19);
    p.FillRect(8, 17, 32, 4, Steel3);
    p.FillRect(8, 17, 32, 1, Steel1);
    // The crest in Extra tops the helm, and a Steel1 strip runs from row 4 down to row 16 over the
    // forehead.
    p.FillRect(22, 0, 4, 6, f.Extra);
    p.FillRect(23, 4, 2, 13, Steel1);
  }
  if (f.Hair_ == EFaceHair::Hood) {
    for (int y = 6; y < 20; ++y)
      for (int x = 6; x < 42; ++x) {
        const double dx = (x + 0.5 - 24) / 17.0, dy = (y + 0.5 - 20) / 15.0;
        // Cloth fills the top of the ellipse but stops lower toward the sides (17 + 14·|dx|),
        // which leaves the face open under a pointed brow; the Extra trim line sits at row 16.
        if (dx * dx + dy * dy <= 1.0 && y < 17 + std::abs(dx) * 14)
          p.Set(x, y, Band(f.Cloth, 0.6 - 0.4 * dx - 0.2 * dy));
      }
    p.FillRect(16, 16, 16, 1, f.Extra);
  }
  if (f.Hair_ == EFaceHair::Bald) {
    // Tufts of the middle hair shade beside the ears, and three highlight pixels on the scalp.
    p.FillEllipse(11, 22, 3, 5, f.Hair[1]), p.FillEllipse(37, 22, 3, 5, f.Hair[1]);
    p.Set(18, 12, f.Skin[2]), p.Set(19, 12, f.Skin[2]), p.Set(18, 13, f.Skin[2]);
  }
  // Brows, eyes, cheeks and mouth.
  const bool wide = f.Mood == EMood::Surprised;
  // Stern drops the inner ends of the brows by one pixel each, so they slope toward the nose.
  const int browTilt = f.Mood == EMood::Stern ? 1 : 0;
  p.Line(15, 21 - browTilt, 20, 21 + browTilt, f.Hair[0]);
  p.Line(28, 21 + browTilt, 33, 21 - browTilt, f.Hair[0]);
  DrawEye(p, 16, 23 - (wide ? 1 : 0), f.Iris, wide);
  DrawEye(p, 29, 23 - (wide ? 1 : 0), f.Iris, wide);
  // Every mood but Stern gets pink cheeks.
  if (f.Mood != EMood::Stern) p.FillRect(14, 30, 3, 1, Pink1), p.FillRect(32, 30, 3, 1, Pink1);
  p.Set(24, 29, skinDark);
  switch (f.Mood) {
  case EMood::Calm: p.FillRect(22, 33, 4, 1, Red3); break;
  case EMood::Smile:
    p.FillRect(21, 33, 6, 1, Red3), p.Set(20, 32, Red3), p.Set(27, 32, Red3);
    p.FillRect(22, 34, 4, 1, Red2);
    break;
  case EMood::Surprised: p.FillEllipse(24, 34, 2, 2.2, Red3); break;
  case EMood::Stern: p.FillRect(21, 33, 6, 1, Ink2); break;
  }
  if (f.Beard) {
    // The beard fills an ellipse round (24, 30) but skips the box x 20–28, y 32–34 so the mouth
    // stays visible; then a dark line is drawn across row 33.
    for (int y = 29; y < 44; ++y)
      for (int x = 12; x < 37; ++x) {
        const double dx = (x + 0.5 - 24) / 12.5, dy = (y + 0.5 - 30) / 13.0;
        if (dx * dx + dy * dy <= 1.0 && !(y >= 32 && y <= 34 && x >= 20 && x <= 28))
          p.Set(x, y, Band(f.Hair, 0.7 - 0.4 * dx - 0.3 * dy));
      }
    p.FillRect(20, 33, 8, 1, Ink2);
  }
  // The outline comes last, so it surrounds every shape drawn above.
  InkOutline(p);
  return p;
}

// Cells 12 to 15 repeat the looks of cells 0 to 3 with other moods. Cell i goes to ((i % 4)·48, (i
// / 4)·48), so cell 6 lands at (96, 48).
inline TPicture DrawFaceSet() {
  const TRamp fair = {Skin2, Skin1, White}, tan = {Skin3, Skin2, Skin1};
  const TRamp brown = {Brown3, Brown2, Brown1}, red = {Red3, Red2, Red1},
              blond = {Yellow3, Yellow2, Yellow1};
  const TRamp grey = {Grey3, Grey2, Grey1}, dark = {Ink, Brown4, Brown3},
              pink = {Red3, Pink2, Pink1};
  const TFaceLook looks[16] = {
      {fair, brown, {Blue4, Blue3, Blue2, Blue1}, Blue3, EFaceHair::Spiky, EMood::Smile},
      {fair, red, {Purple3, Purple2, Purple1}, Green3, EFaceHair::Long, EMood::Calm},
      {tan, dark, {Steel3, Steel2, Steel1}, Brown2, EFaceHair::Helm, EMood::Stern, false, Red1},
      {fair,
       blond,
       {Teal3, Teal2, Teal1, White},
       Teal3,
       EFaceHair::Hood,
       EMood::Smile,
       false,
       Yellow2},
      {fair, grey, {Purple3, Purple2, Purple1}, Brown2, EFaceHair::Bald, EMood::Calm, true},
      {fair, blond, {Red3, Red2, Red1}, Blue3, EFaceHair::Cap, EMood::Smile, false, Green3},
      {tan, brown, {Green4, Green3, Green2}, Brown2, EFaceHair::Bun, EMood::Smile},
      {tan, brown, {Brown3, Tan2, Tan1}, Green3, EFaceHair::Cap, EMood::Calm, false, Yellow2},
      {fair,
       {Grey4, Grey3, Grey2},
       {Orange2, Orange1, Sand1},
       Brown3,
       EFaceHair::Spiky,
       EMood::Smile},
      {fair, brown, {Blue4, Blue3, Blue2}, Brown2, EFaceHair::Helm, EMood::Calm, false, Blue2},
      {tan, dark, {Blue3, Water2, White}, Brown3, EFaceHair::Cap, EMood::Smile, true, Blue3},
      {fair, pink, {Red3, Red2, Sand1}, Purple2, EFaceHair::Bun, EMood::Smile},
      {fair, brown, {Blue4, Blue3, Blue2, Blue1}, Blue3, EFaceHair::Spiky, EMood::Surprised},
      {fair, red, {Purple3, Purple2, Purple1}, Green3, EFaceHair::Long, EMood::Smile},
      {tan, dark, {Steel3, Steel2, Steel1}, Brown2, EFaceHair::Helm, EMood::Smile, false, Red1},
      {fair,
       blond,
       {Teal3, Teal2, Teal1, White},
       Teal3,
       EFaceHair::Hood,
       EMood::Surprised,
       false,
       Yellow2},
  };
  TPicture sheet(192, 192);
  for (int i = 0; i < 16; ++i) {
    const TPicture face = DrawFace(looks[i]);
    sheet.Blit(face, 0, 0, 48, 48, (i % 4) * 48, (i / 4) * 48);
  }
  return sheet;
}

// The faces of the villagers sheet, in its order.
inline TPicture DrawVillagerFaces() {
  const TRamp fair = {Skin2, Skin1, White}, tan = {Skin3, Skin2, Skin1};
  const TRamp brown = {Brown3, Brown2, Brown1}, grey = {Grey3, Grey2, Grey1};
  // Two portraits fill the first two cells, matching the villagers character sheet.
  const TFaceLook looks[] = {
      {tan, grey, {Brown3, Brown2, Tan1}, Brown2, EFaceHair::Hood, EMood::Calm, true, Tan1},
      {fair, brown, {Teal3, Teal2, Teal1}, Green3, EFaceHair::Cap, EMood::Calm, false, Teal2},
  };
  TPicture sheet(192, 192);
  // The loop follows the array's length, so adding a look adds a cell in the same four-wide grid.
  for (int i = 0; i < int(std::size(looks)); ++i) {
    const TPicture face = DrawFace(looks[i]);
    sheet.Blit(face, 0, 0, 48, 48, (i % 4) * 48, (i / 4) * 48);
  }
  return sheet;
}

}  // namespace art
