// Battler pictures of the six monsters; index 0 is see-through around them.
#pragma once

#include <tuple>

#include "Shapes.h"

namespace art {

// Draws layers in order, each overwriting the last: the white of the eye, an iris shifted right
// and down, a smaller pupil, then one white highlight pixel up and to the left.
inline void CuteEye(TPicture& p, double x, double y, double r, uint8_t iris) {
  p.FillEllipse(x, y, r, r * 1.2, White);
  p.FillEllipse(x + r * 0.2, y + r * 0.15, r * 0.65, r * 0.85, iris);
  p.FillEllipse(x + r * 0.25, y + r * 0.2, r * 0.35, r * 0.5, Ink);
  p.Set(int(x - r * 0.1), int(y - r * 0.35), White);
}

// Shapes are drawn back to front and InkOutline comes last, so the outline goes around the
// finished figure. The shadow is drawn first so the body covers its top.
inline TPicture DrawSlime() {
  TPicture p(64, 56);
  p.FillEllipse(32, 52, 24, 3, Ink2);  // Its shadow on the ground.
  const TRamp body = {Teal3, Teal2, Teal2, Teal1};
  ShadedEllipse(p, 32, 34, 26, 19, body);
  // A pointed tuft on top, with a light dot near its tip.
  FillPolygon(p, {{26, 18}, {38, 18}, {33, 6}}, Teal2);
  p.FillEllipse(33.5, 9, 2, 3, Teal1);
  // White glint on the upper left of the body.
  p.FillEllipse(20, 25, 4, 3, White);
  CuteEye(p, 23, 34, 4, Ink2);
  CuteEye(p, 40, 34, 4, Ink2);
  // Mouth: a one-pixel line with a pixel one row up at each end.
  p.FillRect(29, 42, 6, 1, Ink), p.Set(28, 41, Ink), p.Set(35, 41, Ink);
  // Pink1 cheeks outside each eye.
  p.FillRect(17, 40, 3, 1, Pink1), p.FillRect(45, 40, 3, 1, Pink1);
  InkOutline(p);
  return p;
}

inline TPicture DrawBat() {
  TPicture p(88, 56);
  const TRamp wing = {Purple3, Purple3, Purple2};
  for (int side : {-1, 1}) {
    // Mirrors each x offset about column 44, so X(40) is 84 on the right and 4 on the left. One
    // point list thus draws both wings.
    auto X = [side](double dx) { return 44 + side * dx; };
    ShadedPolygon(p,
                  {{X(8), 20},
                   {X(24), 6},
                   {X(40), 4},
                   {X(43), 16},
                   {X(36), 18},
                   {X(32), 30},
                   {X(25), 26},
                   {X(19), 34},
                   {X(12), 30}},
                  wing);
    // Two ribs fanning out from near the body toward the wing's upper edge.
    for (double t : {0.3, 0.6})
      p.Line(int(X(10)), 22, int(X(10 + 30 * t)), int(8 + 6 * t), Purple1);
  }
  const TRamp fur = {Purple3, Purple2, Purple1};
  ShadedEllipse(p, 44, 26, 13, 14, fur);
  // Pointed ears drawn over the top of the head.
  FillPolygon(p, {{34, 18}, {39, 14}, {36, 4}}, Purple2);
  FillPolygon(p, {{54, 18}, {49, 14}, {52, 4}}, Purple2);
  CuteEye(p, 39, 24, 3.4, Red2);
  CuteEye(p, 50, 24, 3.4, Red2);
  p.FillRect(41, 32, 7, 1, Ink);
  p.Set(42, 33, White), p.Set(46, 33, White);
  p.FillEllipse(44, 52, 12, 2, Ink2);
  InkOutline(p);
  return p;
}

inline TPicture DrawMushroom() {
  TPicture p(64, 72);
  p.FillEllipse(32, 68, 18, 3, Ink2);
  const TRamp stem = {Sand3, Sand2, Sand1};
  ShadedPolygon(p, {{20, 36}, {44, 36}, {46, 62}, {40, 67}, {24, 67}, {18, 62}}, stem);
  const TRamp cap = {Red3, Red2, Red1};
  // Shades the cap per pixel instead of with ShadedEllipse. It covers points inside the ellipse
  // centred at (32, 33) with radii 29 and 28 and above y = 38 - 3|dx|, which flattens the
  // underside. light falls to the right and downward: at (31, 10), dx ≈ -0.017 and dy ≈ -0.80, so
  // light ≈ 0.97.
  for (int y = 4; y < 40; ++y)
    for (int x = 2; x < 62; ++x) {
      const double dx = (x + 0.5 - 32) / 29.0, dy = (y + 0.5 - 33) / 28.0;
      if (dx * dx + dy * dy <= 1.0 && y < 38 - 3 * std::abs(dx)) {
        const double light = 0.6 - 0.35 * dx - 0.45 * dy;
        p.Set(x, y, Band(cap, light));
      }
    }
  // White spots, slightly flatter than round.
  for (auto [x, y, r] : {std::tuple{20.0, 16.0, 5.0},
                         {40.0, 12.0, 4.0},
                         {50.0, 26.0, 3.5},
                         {13.0, 30.0, 3.0},
                         {31.0, 27.0, 4.0}})
    p.FillEllipse(x, y, r, r * 0.8, White);
  // A band under the cap's rim, drawn over the top of the stem.
  p.FillRect(14, 37, 36, 2, Sand3);
  CuteEye(p, 26, 47, 3, Brown3);
  CuteEye(p, 38, 47, 3, Brown3);
  p.FillEllipse(32, 56, 2.5, 2, Red3);
  InkOutline(p);
  return p;
}

inline TPicture DrawGoblin() {
  TPicture p(80, 96);
  p.FillEllipse(40, 92, 24, 3, Ink2);
  const TRamp skin = {Green4, Green3, Green2};
  const TRamp tunic = {Brown3, Brown2, Brown1};
  // Legs, body, arms and a club.
  ShadedPolygon(p, {{28, 70}, {36, 70}, {35, 88}, {26, 90}}, skin);
  ShadedPolygon(p, {{44, 70}, {52, 70}, {54, 90}, {45, 88}}, skin);
  // Brown4 feet over the bottom of each leg.
  p.FillRect(24, 86, 12, 4, Brown4), p.FillRect(44, 86, 12, 4, Brown4);
  ShadedPolygon(p, {{24, 46}, {56, 46}, {60, 74}, {20, 74}}, tunic);
  // Yellow3 belt across the tunic.
  p.FillRect(22, 64, 36, 3, Yellow3);
  // Draws both arms. The right hand ends at (66, 60), where the club handle starts, and the club
  // head is an ellipse in the tunic's browns.
  ThickLine(p, 22, 50, 12, 66, 4, Green3);
  ThickLine(p, 58, 50, 66, 60, 4, Green3);
  ThickLine(p, 66, 60, 72, 26, 3, Brown2);
  ShadedEllipse(p, 72, 24, 6, 9, tunic);
  // Head with long ears.
  FillPolygon(p, {{22, 28}, {4, 18}, {24, 36}}, Green3);
  // Ears are drawn before the head so the head covers their inner ends.
  FillPolygon(p, {{58, 28}, {76, 18}, {56, 36}}, Green3);
  ShadedEllipse(p, 40, 30, 18, 17, skin);
  CuteEye(p, 33, 28, 4, Yellow2);
  CuteEye(p, 48, 28, 4, Yellow2);
  // Slanted brows above the eyes.
  p.Line(28, 21, 36, 24, Ink), p.Line(52, 21, 45, 24, Ink);
  p.FillRect(34, 39, 12, 1, Ink);
  // Two white fang pixels below the mouth.
  p.Set(36, 40, White), p.Set(43, 40, White);
  p.FillEllipse(40, 34, 2.5, 2, Green4);
  InkOutline(p);
  return p;
}

inline TPicture DrawWolf() {
  TPicture p(104, 76);
  p.FillEllipse(52, 72, 38, 3, Ink2);
  const TRamp fur = {Grey3, Grey2, Grey1};
  const TRamp dark = {Grey4, Grey3, Grey2};
  // Tail, far legs, body, near legs, head.
  ShadedPolygon(p, {{82, 34}, {100, 14}, {102, 22}, {90, 42}}, fur);
  // Far legs use the darker ramp and come before the body, which overlaps them.
  ShadedPolygon(p, {{34, 50}, {42, 50}, {40, 70}, {32, 70}}, dark);
  ShadedPolygon(p, {{70, 50}, {78, 50}, {80, 70}, {72, 70}}, dark);
  ShadedEllipse(p, 58, 42, 30, 16, fur);
  // Near legs use the lighter fur and are drawn after the body.
  ShadedPolygon(p, {{44, 48}, {52, 48}, {50, 71}, {42, 71}}, fur);
  ShadedPolygon(p, {{80, 46}, {88, 46}, {90, 71}, {82, 71}}, fur);
  // Ears are drawn before the head ellipse covers their bases.
  FillPolygon(p, {{18, 18}, {22, 2}, {30, 16}}, Grey3);
  FillPolygon(p, {{30, 16}, {38, 2}, {40, 20}}, Grey2);
  ShadedEllipse(p, 28, 30, 16, 14, fur);
  // The snout goes on after the head, then the nose at its tip and the mouth line along its
  // bottom.
  ShadedPolygon(p, {{4, 32}, {22, 28}, {26, 42}, {8, 42}}, fur);
  p.FillEllipse(5, 34, 3, 2.5, Ink);
  p.FillRect(8, 41, 16, 1, Ink), p.Set(12, 42, White), p.Set(18, 42, White);
  CuteEye(p, 24, 26, 3.2, Orange1);
  CuteEye(p, 34, 27, 3, Orange1);
  p.Line(20, 21, 28, 23, Ink);
  InkOutline(p);
  return p;
}

// The dungeon's guardian: a heavy stone figure with glowing runes.
inline TPicture DrawGolem() {
  // At 136 by 136, the largest of the battlers.
  TPicture p(136, 136);
  p.FillEllipse(68, 130, 50, 5, Ink2);
  const TRamp stone = {Stone3, Stone2, Stone1, Grey1};
  const TRamp mossy = {Green5, Green4, Green3};
  ShadedPolygon(p, {{40, 92}, {62, 92}, {60, 128}, {36, 128}}, stone);
  ShadedPolygon(p, {{74, 92}, {96, 92}, {100, 128}, {76, 128}}, stone);
  // Torso after the legs, then the arms over its sides, then the fists at their ends.
  ShadedPolygon(p, {{28, 40}, {108, 40}, {116, 72}, {98, 100}, {38, 100}, {20, 72}}, stone);
  ShadedPolygon(p, {{4, 46}, {28, 40}, {30, 86}, {20, 112}, {2, 108}, {6, 80}}, stone);
  ShadedPolygon(p, {{108, 40}, {132, 46}, {130, 80}, {134, 108}, {116, 112}, {106, 86}}, stone);
  ShadedEllipse(p, 12, 112, 11, 9, stone);
  ShadedEllipse(p, 124, 112, 11, 9, stone);
  ShadedPolygon(p, {{48, 8}, {88, 8}, {94, 26}, {86, 44}, {50, 44}, {42, 26}}, stone);
  // Moss on the shoulders and the head.
  for (auto [x, y, r] :
       {std::tuple{30.0, 42.0, 7.0}, {106.0, 42.0, 7.0}, {60.0, 9.0, 6.0}, {76.0, 10.0, 5.0}})
    ShadedEllipse(p, x, y, r, r * 0.55, mossy);
  // Cracks.
  p.Line(44, 54, 52, 66, Stone3), p.Line(52, 66, 48, 80, Stone3);
  p.Line(96, 56, 88, 70, Stone3), p.Line(22, 60, 14, 74, Stone3);
  // Glowing eyes and the rune on its chest.
  p.FillRect(54, 24, 9, 4, Orange1), p.FillRect(73, 24, 9, 4, Orange1);
  // Yellow centres inside the orange eye rectangles.
  p.FillRect(56, 25, 5, 2, Yellow1), p.FillRect(75, 25, 5, 2, Yellow1);
  // Nine rows of ten characters each.
  const TArt rune = {"....tt....", "...tTTt...", "..tT..Tt..", ".tT.tt.Tt.", "tT.tTTt.Tt",
                     ".tT.tt.Tt.", "..tT..Tt..", "...tTTt...", "....tt...."};
  p.DrawArt(63, 58, rune);
  InkOutline(p);
  return p;
}

// A small lantern spirit, the guardian's companion.
inline TPicture DrawWisp() {
  TPicture p(56, 64);
  const TRamp flame = {Orange2, Orange1, Yellow2, Yellow1};
  ShadedPolygon(p,
                {{8, 40},
                 {16, 22},
                 {22, 30},
                 {28, 4},
                 {36, 26},
                 {42, 18},
                 {48, 40},
                 {44, 54},
                 {28, 60},
                 {12, 54}},
                flame);
  // Unlike the other battlers it draws no ground shadow. The body ellipse uses a four-entry ramp
  // ending in White and lies over the lower flame.
  ShadedEllipse(p, 28, 42, 17, 16, {Orange1, Yellow2, Yellow1, White});
  CuteEye(p, 22, 42, 3, Orange2);
  CuteEye(p, 34, 42, 3, Orange2);
  p.FillEllipse(28, 50, 2, 1.5, Red2);
  InkOutline(p);
  return p;
}

}  // namespace art
