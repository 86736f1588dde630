// The demo's two tile sets: "Outdoor" (town, field and houses) and "Cavern" (the dungeon).
#pragma once

#include "TileArt.h"

namespace art {

// Round bumps of foliage or boulders on a 16-pixel grid, lit from the top left.
inline TMaterial Bumps(uint8_t light, uint8_t mid, uint8_t dark, uint8_t deep) {
  // Coordinates wrap to the 16-pixel tile, so the pattern repeats every tile and joins seamlessly
  // across tile edges.
  return [=](int x, int y) -> uint8_t {
    const int u = x & 15, v = y & 15;
    // Some centres lie outside 0..15 and every centre is also tried shifted by ±16, so pixels near
    // an edge see the bumps of the neighbouring tile.
    const int centers[6][2] = {{4, 4}, {12, 4}, {0, 12}, {8, 12}, {16, 12}, {20, 4}};
    double best = 99;
    int bu = 0, bv = 0;
    for (auto& c : centers)
      for (int wu : {-16, 0, 16})
        for (int wv : {-16, 0, 16}) {
          // The offset is measured from the pixel's middle to the bump centre.
          const double du = u + 0.5 - (c[0] + wu), dv = v + 0.5 - (c[1] + wv);
          // Lower bumps overlap the upper ones: prefer the nearest, biased downward.
          const double d = std::hypot(du, dv) - 0.12 * (c[1] + wv);
          // The offsets to the chosen bump are truncated toward zero for the shading tests below.
          if (d < best) best = d, bu = int(du), bv = int(dv);
        }
    // Pixels above and left of the centre have negative offsets, so lit is positive there. For
    // example, bu = -3 and bv = -1 give 0.5, which is light.
    const double lit = -(bu + bv) / 8.0;
    // A Manhattan distance of 7 or more from the nearest centre marks the gaps between bumps. This
    // test runs before the lighting, so gaps are always the deep colour.
    if (std::abs(bu) + std::abs(bv) >= 7) return deep;
    if (lit > 0.45) return light;
    if (lit < -0.3) return dark;
    return mid;
  };
}

// Ordinary ground with a few things strewn on it.
inline TMaterial Strewn(const TMaterial& ground, uint8_t a, uint8_t b, uint32_t seed) {
  return [=](int x, int y) -> uint8_t {
    const int u = x & 15, v = y & 15;
    // The hash is taken per 2 x 2 cell of the tile, so about one cell in nine gets an item, and
    // the same cells repeat in every tile.
    const uint32_t h = Hash(u / 2, v / 2, seed);
    // In a chosen cell the top-left pixel takes a and the top-right takes b; the cell's bottom row
    // keeps the ground.
    if (h % 9 == 0 && (u & 1) == 0 && (v & 1) == 0) return a;
    if (h % 9 == 0 && (u & 1) == 1 && (v & 1) == 0) return b;
    return ground(x, y);
  };
}

// The tree's upper half. It goes to upper tile 1, with TreeBottom at upper tile 2, so a tree on
// the map uses two tiles, one above the other.
inline TArt TreeTop() {
  return {"......kkkk......", "....kkeeEEkk....", "...keeEEEEEfk...", "..keeEEEEEEEfk..",
          ".keeEEEEEEEfEfk.", ".keEEEEEEEEEffk.", "keEEEEEEfEEEfFFk", "kEEEEEEEEEEfEfFk",
          "kEEEfEEEEEEEffFk", "kEEEEEEEEEfEfFFk", "kfEEEEEEEEEfFfFk", "kfEEEEfEEEfEfFFk",
          ".kfEEEEEEEfFfFk.", ".kffEEfEEfEfFFk.", "kFfffEEfEfFfFFFk", "kFFfffffffFFFFdk"};
}
// Its first row continues the canopy's lower edge from TreeTop's last row, then comes the trunk;
// the rows below the trunk are left as '.'.
inline TArt TreeBottom() {
  return {"kFFFFfffffFFFFdk", ".kdFFFFFFFFFddk.", "..kddFFFFFddk...", "...kkdddddkk....",
          ".....knBnk......", ".....knBnk......", ".....kBnNk......", ".....knBNk......",
          ".....knBNk......", "....knBBNNk.....", "...kknnnNNkk....", "................",
          "................", "................", "................", "................"};
}

// Only fills in a plan; DrawTileSet does the drawing. Each material is captured by value into the
// lambdas that use it.
inline TTileSetPlan OutdoorPlan() {
  TTileSetPlan p;
  const TMaterial grass = Grass(1);
  // Each water layer is made per frame so WaterSurface can shift its waves; shallow and deep water
  // use different seeds so their patterns differ.
  p.Water.Shallow = [](int f) { return WaterSurface(Water2, Water1, Water3, f, 21); };
  p.Water.Deep = [](int f) { return WaterSurface(Water4, Water3, Deep1, f, 22); };
  // The shore is the same grass in every frame; only the water moves.
  p.Water.Shore = [grass](int) { return grass; };
  p.Water.Bank = [](int) { return Paving(Stone1, Stone2, Stone3); };
  // The foam colour becomes the inner line of both the shore pieces and the bank pieces in
  // DrawWater.
  p.Water.Foam = Water1;

  // Animated: a fountain's spray, flowers in the wind, a waterfall.
  p.AnimatedFrames.push_back([](TPicture& pic, int x, int y, int f) {
    // Fountain frame f (0 to 3): a paved tile, a stone basin rim and water inside it.
    FillTile(pic, x, y, Paving(Stone1, Stone2, Stone3));
    pic.FillEllipse(x + 8, y + 9, 7, 5.5, Stone3);
    pic.FillEllipse(x + 8, y + 9, 6, 4.5, Water2);
    // The spray column is 3 px high in even frames and 5 px in odd frames; the rectangle starts at
    // y + 8 - h with height h + 1, so its base stays at y + 8.
    const int h = 3 + (f % 2) * 2;
    pic.FillRect(x + 7, y + 8 - h, 2, h + 1, Water1);
    // The droplet positions come from f % 2 and f % 3. In frame 2, for example, the droplets sit
    // at (6, 2) and (10, 4).
    pic.Set(x + 6 - f % 2, y + 4 - f % 3, White),
        pic.Set(x + 10 + f % 2, y + 4 - (f + 1) % 3, White);
    // One more sparkle on the water slides one pixel right per frame, from x + 5 to x + 8.
    pic.Set(x + 5 + f, y + 10, White);
  });
  p.AnimatedFrames.push_back([grass](TPicture& pic, int x, int y, int f) {
    FillTile(pic, x, y, grass);
    // Only the flower heads sway; each stem pixel uses the unshifted x + s[0].
    const int sway[4] = {0, 1, 0, -1};
    // Colours are stored as int to share the array with the coordinates and are cast back to
    // uint8_t when drawn.
    const int spots[4][3] = {{3, 4, Red1}, {11, 3, Yellow1}, {6, 11, Pink1}, {13, 12, White}};
    for (auto& s : spots) {
      const int sx = x + s[0] + sway[f], sy = y + s[1];
      pic.Set(x + s[0], sy + 2, Green4);
      // Four petals around a yellow centre.
      pic.Set(sx, sy - 1, uint8_t(s[2])), pic.Set(sx - 1, sy, uint8_t(s[2]));
      pic.Set(sx + 1, sy, uint8_t(s[2])), pic.Set(sx, sy + 1, uint8_t(s[2]));
      pic.Set(sx, sy, Yellow2);
    }
  });
  p.AnimatedFrames.push_back([](TPicture& pic, int x, int y, int f) {
    for (int v = 0; v < 16; ++v)
      for (int u = 0; u < 16; ++u) {
        // The + 64 keeps the sum positive when v - 4f is negative (as low as -12). Stripes repeat
        // every 8 rows and move down 4 rows per frame, so frames 0 and 2 look the same. The (u %
        // 3) * 5 term staggers the stripes between columns.
        const int s = (v - 4 * f + 64 + (u % 3) * 5) % 8;
        // s = 0 is the white crest, s = 1 or 2 is light water, and the rest is mid water with
        // every fourth column darker.
        pic.Set(x + u, y + v, s == 0 ? White : (s < 3 ? Water1 : (u % 4 == 0 ? Water3 : Water2)));
      }
  });

  // Automatic tiles.
  p.Auto = {
      {Dirt(), grass, Brown2, 0, 3},
      {DarkGrass(), grass, Green4, 0, 2},
      {Sand(), grass, Sand3, 0, 3},
      {Bumps(Green2, Green3, Green4, Green5), grass, Green5, Green4, 2},
      {Rock(Stone1, Stone2, Stone3, Ink2), grass, Ink2, Green4, 3},
      {Paving(Stone1, Stone2, Stone3), grass, Stone3, Green4, 2},
      {Strewn(grass, Pink1, Yellow1, 31), grass, 0, 0, 3},
      {Strewn(Solid(Yellow2), Yellow1, Yellow3, 32), grass, Yellow3, Green4, 2},
      {Planks(Brown1, Brown2, Brown3), Solid(Black), Brown3, 0, 2},
      {Paving(Red1, Red2, Red3), Planks(Brown1, Brown2, Brown3), Yellow2, Brown3, 3},
      {Bumps(Green3, Green4, Green5, Ink), grass, Ink, Green4, 2},
      {Strewn(Solid(Teal3), Teal2, Green4, 33), grass, Green5, 0, 3},
  };

  // Ordinary lower tiles.
  const TMaterial wall = Bricks(Sand1, Sand2, Sand3);
  // Shared materials; lambdas and ArtTile copy them, so they stay valid after the plan is
  // returned.
  const TMaterial stoneWall = Bricks(Stone1, Stone2, Stone3);
  const TMaterial roofRed = Shingles(Red1, Red2, Red3);
  const TMaterial roofBlue = Shingles(Blue2, Blue3, Blue4);
  const TMaterial floor = Planks(Brown1, Brown2, Brown3);
  // Window art, drawn over a wall material to make the window tiles below.
  const TArt windowArt = {
      "................", "................", "...kkkkkkkkkk...", "...kbbbbbbbbk...",
      "...kbaawaaabk...", "...kbawaaAabk...", "...kbbbbbbbbk...", "...kbaaaaAabk...",
      "...kbaaaAAabk...", "...kbbbbbbbbk...", "..kkkkkkkkkkkk..", "...kPpPpPpPpk...",
      "....kkkkkkkk....", "................", "................", "................"};
  // One door art serves both the sand-brick and the stone wall doors.
  const TArt doorArt = {
      "................", "...kkkkkkkkkk...", "..kBBBBBBBBBBk..", "..kBbbbBbbbbBk..",
      "..kBbbbBbbbbBk..", "..kBbbbBbbbbBk..", "..kBbbbBbbbbBk..", "..kBbbbBbbbbBk..",
      "..kBbbbBbYYbBk..", "..kBbbbBbYYbBk..", "..kBbbbBbbbbBk..", "..kBbbbBbbbbBk..",
      "..kBbbbBbbbbBk..", "..kBbbbBbbbbBk..", "..kBBBBBBBBBBk..", "..kkkkkkkkkkkk.."};
  // Builds an eave tile: roof, then a 2-row band of the given colour at rows 12 to 13 and an ink
  // line at rows 14 to 15 under it.
  auto eave = [roofRed](uint8_t dark) {
    return [roofRed, dark](TPicture& pic, int x, int y) {
      FillTile(pic, x, y, roofRed);
      pic.FillRect(x, y + 12, 16, 2, dark);
      pic.FillRect(x, y + 14, 16, 2, Ink);
    };
  };
  // The same layout as eave, with Blue4 fixed as the band colour.
  auto eaveBlue = [roofBlue](TPicture& pic, int x, int y) {
    FillTile(pic, x, y, roofBlue);
    pic.FillRect(x, y + 12, 16, 2, Blue4);
    pic.FillRect(x, y + 14, 16, 2, Ink);
  };
  // Makes art drawn over plain grass, used for the small map icons.
  auto icon = [grass](const TArt& a) { return ArtTile(a, MaterialTile(grass)); };
  // Lower tile numbers are positions in this vector; DrawTileSet places each one with
  // LowerTileOrigin and draws at most 144.
  p.Lower = {
      MaterialTile(grass),                           // 0 grass
      MaterialTile(Strewn(grass, Red1, White, 41)),  // 1 flowers
      MaterialTile(DarkGrass()),                     // 2 tall grass
      MaterialTile(Dirt()),                          // 3 dirt
      MaterialTile(Sand()),                          // 4 sand
      MaterialTile(Paving(Stone1, Stone2, Stone3)),  // 5 paving
      MaterialTile(wall),                            // 6 house wall
      ArtTile(windowArt, MaterialTile(wall)),        // 7 window
      ArtTile(doorArt, MaterialTile(wall)),          // 8 door
      MaterialTile(stoneWall),                       // 9 stone wall
      ArtTile(windowArt, MaterialTile(stoneWall)),   // 10 stone window
      ArtTile(doorArt, MaterialTile(stoneWall)),     // 11 stone door
      MaterialTile(roofRed),                         // 12 red roof
      eave(Red3),                                    // 13 red eave
      MaterialTile(roofBlue),                        // 14 blue roof
      eaveBlue,                                      // 15 blue eave
      MaterialTile(floor),                           // 16 wooden floor
      MaterialTile(Paving(Grey1, Grey2, Grey3)),     // 17 tiled floor
      MaterialTile(Planks(Tan1, Tan2, Brown3)),      // 18 pier planks
      [](TPicture& pic, int x, int y) {              // 19 bridge
        // Planks with 2-row rails along the top and bottom.
        FillTile(pic, x, y, Planks(Brown1, Brown2, Brown3));
        pic.FillRect(x, y, 16, 2, Brown4), pic.FillRect(x, y + 14, 16, 2, Brown4);
      },
      [](TPicture& pic, int x, int y) {  // 20 stairs
        // Every 4 rows make one step: a light top row, two mid rows and a dark bottom row.
        for (int v = 0; v < 16; ++v)
          pic.FillRect(x, y + v, 16, 1, v % 4 == 3 ? Stone3 : (v % 4 == 0 ? Stone1 : Stone2));
      },
      [](TPicture& pic, int x, int y) {  // 21 interior wall
        // Wall boards with a 3-row skirting at the foot, whose top row is lighter.
        FillTile(pic, x, y, Planks(Sand1, Sand2, Sand3));
        pic.FillRect(x, y + 13, 16, 3, Brown2);
        pic.FillRect(x, y + 13, 16, 1, Brown1);
      },
      MaterialTile(Solid(Black)),              // 22 darkness
      MaterialTile(Paving(Red1, Red2, Red3)),  // 23 red carpet
      icon({"................", "......kk........", ".....kllk..kk...",
            "....klllGkkllk..",  // 24 mountain
            "...kllGGlGGllGk.", "..kllGGGlGGGGGk.", "..klGGGGGGGGGqk.", ".klGGGGGqGGGGqqk",
            ".kGGGGGGqGGGqqqk", "kGGGqGGqqGGqqqqk", "kkkkkkkkkkkkkkkk", "................",
            "................", "................", "................", "................"}),
      icon({"................", "................", "................",
            "....kkkkkk......",  // 25 hill
            "..kkeeEEEEkk....", ".keeEEEEEEEEk...", "keEEEEEEEEEfFk..", "kEEEEEEEEEfFFFk.",
            "kfEEEEEEEffFFFFk", "kkkkkkkkkkkkkkkk", "................", "................",
            "................", "................", "................", "................"}),
      icon({"................", "....kk....kk....", "...kRRk..kcck...",
            "..kRRRRkkccccK..",  // 26 town
            ".kRRRRRRkccccck.", "..kwwwwk.kwwwk..", "..kwnnwk.kwnwk..", "..kwnnwk.kwnwk..",
            "..kkkkkk.kkkkk..", "................", "................", "................",
            "................", "................", "................", "................"}),
      icon({"................", "....kkkkkkkk....", "..kk66665566kk..",
            ".k6655555555G6k.",  // 27 cave
            ".k65555ZZ5555Gk.", "k655ZZZZZZZ55G6k", "k65ZZZZZZZZZ5G6k", "k65ZZZZZZZZZZ56k",
            "kkkkkkkkkkkkkkkk", "................", "................", "................",
            "................", "................", "................", "................"}),
  };

  // Ordinary upper tiles; 0 stays empty so that a blank upper layer draws nothing.
  p.Upper.resize(1);
  // Upper 0 is the empty function from resize(1); DrawTileSet starts the upper tiles at 1, so it
  // is never drawn.
  p.Upper.push_back(ArtTile(TreeTop()));     // 1
  p.Upper.push_back(ArtTile(TreeBottom()));  // 2
  p.Upper.push_back(ArtTile(
      {"................", "................", "................", "................",  // 3 bush
       "................", "......kkkk......", "....kkeEEEkk....", "...keEEEEEfEk...",
       "..keEEEEEEEEfk..", "..kEEEfEEEEEfk..", ".kEEEEEEEfEffFk.", ".kfEEEEEEEEfFFk.",
       ".kffEEfEEfEFFFk.", "..kFffFfFfFFdk..", "...kkkkkkkkkk...", "................"}));
  p.Upper.push_back(ArtTile(
      {"................", "................", "................", "................",  // 4 fence
       "................", "..kk........kk..", "kkkbkkkkkkkkbkkk", "bbbBbbbbbbbbBbbb",
       "kkkBkkkkkkkkBkkk", "..kBk.....kkBk..", "kkkbkkkkkkkkbkkk", "bbbBbbbbbbbbBbbb",
       "kkkBkkkkkkkkBkkk", "..kBk......kBk..", "..kkk......kkk..", "................"}));
  p.Upper.push_back(ArtTile(
      {"................", "................", "................", "..kkkkkkkkkkkk..",  // 5 sign
       "..kYYYYYYYYYYk..", "..kYuukuuukuYk..", "..kYkkkukkkuYk..", "..kYuuuuuuuuYk..",
       "..kYYYYYYYYYYk..", "..kkkkkkkkkkkk..", "......knnk......", "......knnk......",
       "......knnk......", ".....kknnkk.....", "................", "................"}));
  p.Upper.push_back(ArtTile(
      {"................", "................", "....kkkkkkkk....", "...kBbbbbbbBk...",  // 6 barrel
       "..kBnnnnnnnnBk..", "..kbbbbbbbbbbk..", "..k99999999999k.", "..kbbbbbbbbbbk..",
       "..kbbbbbbbbbbk..", "..kbbbbbbbbbbk..", "..k99999999999k.", "..kbbbbbbbbbbk..",
       "..kBbbbbbbbbBk..", "...kBBBBBBBBk...", "....kkkkkkkk....", "................"}));
  p.Upper.push_back(ArtTile(
      {"................", "................", "..kkkkkkkkkkkk..", "..kbbbbbbbbbbk..",  // 7 crate
       "..kbBBBBBBBBbk..", "..kbBnbbbbnBbk..", "..kbBbnbbnbBbk..", "..kbBbbnnbbBbk..",
       "..kbBbbnnbbBbk..", "..kbBbnbbnbBbk..", "..kbBnbbbbnBbk..", "..kbBBBBBBBBbk..",
       "..kbbbbbbbbbbk..", "..kkkkkkkkkkkk..", "................", "................"}));
  p.Upper.push_back(ArtTile(
      {"................", "................", "................", ".....kkkkkk.....",  // 8 pot
       "....kcccccck....", ".....kAAAAk.....", "....kAAaaAAk....", "...kAAaaAAAAk...",
       "...kAaAAAAAAk...", "...kAAAAAAAck...", "...kAAAAAAcck...", "....kAAAAcck....",
       ".....kkkkkk.....", "................", "................", "................"}));
  p.Upper.push_back(ArtTile(
      {"................", "................", "................", "................",  // 9 rock
       "................", "......kkkk......", "....kk4444kk....", "...k44l4445Gk...",
       "..k4ll444455Gk..", "..k44444455GGk..", ".k4444455555G6k.", ".k5444555556G6k.",
       ".k555555566666k.", "..kkkkkkkkkkkk..", "................", "................"}));
  // The lamp post's upper half; its bottom rows continue into the first rows of the lamp foot
  // tile, which is pushed right after it as tile 11.
  p.Upper.push_back(
      ArtTile({"................", "......kkkk......", ".....kYYYYk.....",
               ".....kYwwYk.....",  // 10 lamp top
               ".....kYwwYk.....", ".....kYYYYk.....", "....kkkkkkkk....", "......k99k......",
               "......k89k......", "......k89k......", "......k89k......", "......k89k......",
               "......k89k......", "......k89k......", "......k89k......", "......k89k......"}));
  p.Upper.push_back(
      ArtTile({"......k89k......", "......k89k......", "......k89k......",
               "......k89k......",  // 11 lamp foot
               "......k89k......", "......k89k......", ".....k8899k.....", "....kk8999kk....",
               "....k999999k....", "....kkkkkkkk....", "................", "................",
               "................", "................", "................", "................"}));
  // A single tile holding the well's rim and the water inside it.
  p.Upper.push_back(
      ArtTile({"................", "................", "................",
               "..kkkkkkkkkkkk..",  // 12 well top
               ".k666666666666k.", "k66WWWWWWWWWW66k", "k6WWWXWWWWXWWW6k", "k6WWWWWWWWWWWW6k",
               "k66WWWWXWWWWW66k", ".k666666666666k.", "k44444444444444k", "k45445445445445k",
               "k44444444444444k", "k55555555555555k", "kkkkkkkkkkkkkkkk", "................"}));
  p.Upper.push_back(ArtTile(
      {"................", "................", "................", "................",  // 13 table
       "................", ".kkkkkkkkkkkkkk.", "kbbbbbbbbbbbbbbk", "kbbbbbbbbbbbbbbk",
       "kBBBBBBBBBBBBBBk", "kkkkkkkkkkkkkkkk", ".kNk........kNk.", ".kNk........kNk.",
       ".kNk........kNk.", ".kkk........kkk.", "................", "................"}));
  p.Upper.push_back(
      ArtTile({"..kkkkkkkkkkkk..", ".kBBBBBBBBBBBBk.", ".kBwwwwwwwwwwBk.",
               ".kBwlwwwwwwlwBk.",  // 14 bed top
               ".kBlllllllllllBk", ".kBkkkkkkkkkkBk.", ".kBRRRRRRRRRRBk.", ".kBRrrRRRRrrRBk.",
               ".kBRRRRRRRRRRBk.", ".kBRRRrRRrRRRBk.", ".kBRRRRRRRRRRBk.", ".kBRRRRRRRRRRBk.",
               ".kBRrrRRRRrrRBk.", ".kBRRRRRRRRRRBk.", ".kBxxxxxxxxxxBk.", ".kkkkkkkkkkkkkk."}));
  p.Upper.push_back(ArtTile(
      {".kkkkkkkkkkkkkk.", ".kBBBBBBBBBBBBk.", ".kBcRmBYvBcbBnk.", ".kBcRmBYvBcbBnk.",  // 15 shelf
       ".kBcRmBYvBcbBnk.", ".kBBBBBBBBBBBBk.", ".kBYbcRBmvYBcRk.", ".kBYbcRBmvYBcRk.",
       ".kBYbcRBmvYBcRk.", ".kBBBBBBBBBBBBk.", ".kBnnnnnnnnnnBk.", ".kBnnnnnnnnnnBk.",
       ".kBBBBBBBBBBBBk.", ".kkkkkkkkkkkkkk.", "................", "................"}));
  p.Upper.push_back(
      ArtTile({"................", "................", "kkkkkkkkkkkkkkkk",
               "bbbbbbbbbbbbbbbb",  // 16 counter
               "BBBBBBBBBBBBBBBB", "kkkkkkkkkkkkkkkk", "nBnnnnnnnBnnnnnn", "nBnnnnnnnBnnnnnn",
               "nBnnnnnnnBnnnnnn", "nBnnnnnnnBnnnnnn", "nBnnnnnnnBnnnnnn", "nBnnnnnnnBnnnnnn",
               "NNNNNNNNNNNNNNNN", "kkkkkkkkkkkkkkkk", "................", "................"}));
  p.Upper.push_back(
      ArtTile({"................", "................", "................",
               "................",  // 17 flowers
               "................", "....k.....k.....", "...krk...kyk....", "...kYk...kYk.k..",
               "....k.k...k.kpk.", "....f.krk.f..k..", "....f..k..f..f..", "...ff..f.ff.ff..",
               "..fFf.fFffFffFf.", "................", "................", "................"}));
  p.Upper.push_back(ArtTile(
      {"................", "................", "................", "................",  // 18 stump
       "................", "................", "....kkkkkkkk....", "...kbbbbbbbbk...",
       "...kbBbbbbBbk...", "...kbbBBBBbbk...", "...knbbbbbbnk...", "...knnnnnnnnk...",
       "..kknnNnnNnnkk..", "..kNNNkkkkNNNk..", "..kkkk....kkkk..", "................"}));
  return p;
}

// Builds the same kind of plan as OutdoorPlan, with cave materials.
inline TTileSetPlan CavernPlan() {
  TTileSetPlan p;
  // The floor is shared by the water's shore, the animated crystal and most automatic tiles, so
  // they match where they meet.
  const TMaterial floor = Rock(Cave1, Cave2, Cave2, Cave3, 61);
  p.Water.Shallow = [](int f) { return WaterSurface(Teal3, Teal2, Blue4, f, 62); };
  p.Water.Deep = [](int f) { return WaterSurface(Deep1, Blue4, Deep2, f, 63); };
  // The shore shows the cave floor in every frame.
  p.Water.Shore = [floor](int) { return floor; };
  // The bank uses the same bricks as the cave wall.
  p.Water.Bank = [](int) { return Bricks(Cave1, Cave2, Cave4); };
  p.Water.Foam = Teal1;

  // Animated: a torch on the wall, a glowing crystal, bubbling lava.
  p.AnimatedFrames.push_back([](TPicture& pic, int x, int y, int f) {
    // Torch frame f: a brick wall, a stick and a flame.
    FillTile(pic, x, y, Bricks(Cave1, Cave2, Cave4));
    const int lick[4] = {0, 1, 0, -1};
    pic.FillRect(x + 7, y + 9, 2, 6, Brown3);
    // The flame centre moves by half of lick[f] and its height alternates between 4 and 5; the tip
    // pixel at y + 1 + f % 2 moves by the full lick[f].
    pic.FillEllipse(x + 8 + lick[f] * 0.5, y + 6, 3, 4 + (f % 2), Orange2);
    pic.FillEllipse(x + 8 + lick[f] * 0.5, y + 7, 2, 2.5, Yellow2);
    pic.Set(x + 8 + lick[f], y + 1 + f % 2, Orange1);
    pic.Set(x + 8, y + 7, White);
  });
  p.AnimatedFrames.push_back([floor](TPicture& pic, int x, int y, int f) {
    FillTile(pic, x, y, floor);
    // The glow colours cycle over four frames.
    const uint8_t glow[4] = {Teal2, Teal1, White, Teal1};
    pic.DrawArt(x, y,
                {"................", ".......kk.......", "......ktTk......", "......ktTk...k..",
                 ".....kttTTk.kTk.", "..k..kttTTk.kTk.", ".kTk.kttTik.kik.", ".kTk.ktTTik.kik.",
                 ".kik.ktTTik.kk..", "..kk.ktTiik.....", ".....kTTiik.....", "....kkkkkkkk....",
                 "................", "................", "................", "................"});
    // The three glint pixels are each one step apart in the cycle, so the brightest one moves from
    // pixel to pixel as the frames advance.
    pic.Set(x + 7, y + 4, glow[f]), pic.Set(x + 7, y + 5, glow[(f + 1) % 4]);
    pic.Set(x + 13, y + 5, glow[(f + 2) % 4]);
  });
  p.AnimatedFrames.push_back([](TPicture& pic, int x, int y, int f) {
    for (int v = 0; v < 16; ++v)
      for (int u = 0; u < 16; ++u) {
        // The noise is sampled 4 px further along u and 2 px further along v each frame, so the
        // lava pattern drifts.
        const double n = Fractal((u + f * 4) / 4.0, (v + f * 2) / 4.0, 4, 64, 2);
        // The noise thresholds map from the brightest colour (above 0.62) down to the darkest
        // (0.35 or below).
        pic.Set(x + u, y + v,
                n > 0.62 ? Yellow1 : (n > 0.48 ? Orange1 : (n > 0.35 ? Orange2 : Red2)));
      }
    // A bubble moves 2 px right and 1 px up each frame.
    pic.FillEllipse(x + 4 + f * 2, y + 10 - f, 1.6, 1.6, Yellow1);
  });

  const TMaterial wallTop = Rock(Cave2, Cave3, Cave4, Black, 65);
  // DrawTileSet draws only the first twelve entries. Each entry gives, in order, the inside
  // material, the outside material, the inner line, the outer line and the margin.
  p.Auto = {
      {wallTop, floor, Ink, Cave4, 3},
      {Solid(Black), floor, Ink, Cave1, 3},
      {Strewn(floor, Green3, Green4, 66), floor, 0, 0, 3},
      {Dirt(67), floor, Brown3, 0, 3},
      {Paving(Cave1, Cave2, Cave4), floor, Cave4, 0, 2},
      {Paving(Purple2, Purple3, Ink2), Paving(Cave1, Cave2, Cave4), Yellow3, Ink, 3},
      {Strewn(floor, Teal1, Teal2, 68), floor, 0, 0, 3},
      {Rock(Stone1, Stone2, Stone3, Ink2, 69), floor, Ink2, Cave4, 3},
      {Sand(70), floor, Sand3, 0, 3},
      {Bumps(Green3, Green4, Green5, Ink), floor, Ink, 0, 2},
      {Solid(Red3), floor, Orange2, Ink, 3},
      {Strewn(Solid(Cave3), Cave2, Ink2, 71), floor, Cave4, 0, 2},
  };

  // Shared by the wall, the iron door and the animated torch background.
  const TMaterial bricks = Bricks(Cave1, Cave2, Cave4);
  const TArt doorArt = {
      "..kkkkkkkkkkkk..", ".k666666666666k.", ".k6kkkkkkkkkk6k.", ".k6k99999999k6k.",
      ".k6k98888889k6k.", ".k6k98888889k6k.", ".k6k99999999k6k.", ".k6k98888889k6k.",
      ".k6k988YY889k6k.", ".k6k988YY889k6k.", ".k6k99999999k6k.", ".k6k98888889k6k.",
      ".k6k98888889k6k.", ".k6k99999999k6k.", ".k6kkkkkkkkkk6k.", ".kkkkkkkkkkkkkk."};
  p.Lower = {
      MaterialTile(floor),                        // 0 cave floor
      MaterialTile(bricks),                       // 1 cave wall
      MaterialTile(Paving(Cave1, Cave2, Cave4)),  // 2 flagstones
      MaterialTile(Solid(Black)),                 // 3 darkness
      ArtTile(doorArt, MaterialTile(bricks)),     // 4 iron door
      [](TPicture& pic, int x, int y) {           // 5 stairs down
        // Each 4-row step has a light top row and an ink bottom row. The middle rows use the
        // palette entry v / 5 past Cave2 (0 to 3 entries), so lower steps use entries further
        // along. The uint8_t cast is needed because the colours are mixed in integer arithmetic.
        for (int v = 0; v < 16; ++v)
          pic.FillRect(x, y + v, 16, 1,
                       uint8_t(v % 4 == 3 ? Ink : (v % 4 == 0 ? Cave1 : Cave2 + v / 5)));
      },
      ArtTile({"................", "................", "...kkkkkkkkkk...",
               "..k8888888888k..",  // 6 floor switch (up)
               "..k8777777779k..", "..k8788888899k..", "..k8788888899k..", "..k8788888899k..",
               "..k8788888899k..", "..k8799999999k..", "..k8999999999k..", "..kkkkkkkkkkkk..",
               "...kkkkkkkkkk...", "................", "................", "................"},
              MaterialTile(Paving(Cave1, Cave2, Cave4))),
      ArtTile({"................", "................", "................",
               "................",  // 7 floor switch (down)
               "...kkkkkkkkkk...", "..k9999999999k..", "..k9888888887k..", "..k9888888887k..",
               "..k9888888887k..", "..k9888888887k..", "..k9777777777k..", "..kkkkkkkkkkkk..",
               "................", "................", "................", "................"},
              MaterialTile(Paving(Cave1, Cave2, Cave4))),
      MaterialTile(Strewn(floor, Grey1, Grey2, 72)),  // 8 gravel
      MaterialTile(Paving(Purple2, Purple3, Ink2)),   // 9 shrine floor
  };

  // Upper 0 stays empty here as well, so a blank upper layer draws nothing.
  p.Upper.resize(1);
  // The pillar's top half; tile 2 below continues the same column and adds the base.
  p.Upper.push_back(
      ArtTile({"..kkkkkkkkkkkk..", ".k444444444444k.", ".kkkkkkkkkkkkkk.",
               "..k4l44444455k..",  // 1 pillar top
               "..k4l44444455k..", "..k4l44444455k..", "..k4l44444455k..", "..k4l44444455k..",
               "..k4l44444455k..", "..k4l44444455k..", "..k4l44444455k..", "..k4l44444455k..",
               "..k4l44444455k..", "..k4l44444455k..", "..k4l44444455k..", "..k4l44444455k.."}));
  p.Upper.push_back(
      ArtTile({"..k4l44444455k..", "..k4l44444455k..", "..k4l44444455k..",
               "..k4l44444455k..",  // 2 pillar foot
               "..k4l44444455k..", "..k4l44444455k..", "..k4l44444455k..", "..k4l44444455k..",
               "..k4l44444455k..", ".kkkkkkkkkkkkkk.", ".k444444444445k.", "k55555555555556k",
               "kkkkkkkkkkkkkkkk", "................", "................", "................"}));
  p.Upper.push_back(ArtTile(
      {"................", "................", "................", "................",  // 3 rubble
       "................", "................", "................", "........kkk.....",
       "...kkk..kGGGk...", "..kGlGk.kGqqk...", "..kGGqk..kkk.kk.", "...kkk..kk..kGqk",
       "..kk...kGlk..kk.", ".kGqk..kqqk.....", "..kk....kk......", "................"}));
  p.Upper.push_back(ArtTile(
      {"................", "................", "................", "................",  // 4 bones
       "................", "................", "................", "................",
       "..kk......kk....", ".kwlk....kwlk...", "..kwlkkkkkwlk...", "...kllllllllk...",
       "..kwlkkkkkwlk...", ".kwlk....kwlk...", "..kk......kk....", "................"}));
  p.Upper.push_back(ArtTile(
      {"................", "................", "................", ".......kk.......",  // 5 crystal
       "......kvVk......", "......kvVk...k..", ".....kvvVVk.kVk.", "..k..kvvVVk.kVk.",
       ".kVk.kvVVmk.kmk.", ".kVk.kvVVmk.kmk.", ".kmk.kvVmmk.kk..", "..kk.kVVmmk.....",
       ".....kVmmmk.....", "....kkkkkkkk....", "................", "................"}));
  p.Upper.push_back(
      ArtTile({"................", "................", "................",
               "................",  // 6 mushrooms
               "................", "................", "..kkkk..........", ".kRrwRk....kkk..",
               "kRRRRRRk..kRwRk.", "kkkkkkkk.kRRRRRk", "...kwk....kkkkk.", "...kwk.....kwk..",
               "...kwk.....kwk..", "..kkkkk...kkkkk.", "................", "................"}));
  return p;
}

// Builds a fresh plan on every call and draws it into a 480 x 256 sheet.
inline TPicture DrawOutdoorTiles() { return DrawTileSet(OutdoorPlan()); }
inline TPicture DrawCavernTiles() { return DrawTileSet(CavernPlan()); }

}  // namespace art
