// The tile fixture game under tests/fixtures/tiles: how its pictures and its
// map are made, and the checks that compare drawn tiles with the rules.
//
// The tile-set picture gives every 8 x 8 cell its own pixels: the cell's
// first pixel is its column + 1, the second its row + 1, the others name their
// place inside the cell. So a drawn quarter shows which cell it came from.
// A few tiles have index-0 holes: upper tile 0 is blank (the upper layer's
// fill), upper tile 1 has one hole; ordinary lower tile 1 is blank, tile 2
// has one hole; automatic tile 3 and animated tile 2 each have one hole.
//
// The map (0001.m, 50 x 67) holds every shape of every automatic tile (rows
// 0..11), every shape of every water kind with every corner mask (rows
// 12..59), the animated tiles (row 60), the ordinary lower tiles (rows
// 61..63) and the upper tiles over water (rows 64..66), each followed by
// numbers that no table describes.
//
// The database ($$$.b) holds tile set 1, "ChipTest", whose ordinary lower
// tile 3 and upper tile 5 are drawn above the characters; the map tree
// ($$$.f) holds map 1 with the party's start on it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "TestPaths.h"

#include "data/DataBaseObj.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"

namespace TileFixture {

inline const std::string kFolder = std::string(TALMOR_TEST_DIR) + "/fixtures/tiles";
inline constexpr const char* kChipSetName = "ChipTest";
inline constexpr const char* kCharSetName = "CharTest";
inline constexpr int kMapId = 1;
inline constexpr int kMapWidth = 50, kMapHeight = 67;
inline constexpr int kChipWidth = 480, kChipHeight = 256;
inline constexpr int kCharWidth = 288, kCharHeight = 256;

struct TPicture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Indices;
  std::array<uint8_t, 768> Palette{};
  uint8_t At(int x, int y) const { return Indices[static_cast<size_t>(y) * Width + x]; }
};

// Every index its own RGB565 colour, index 0 included.
inline std::array<uint8_t, 768> FixturePalette() {
  std::array<uint8_t, 768> palette{};
  for (int i = 0; i < 256; ++i) {
    palette[3 * i] = static_cast<uint8_t>((i & 31) << 3);
    palette[3 * i + 1] = static_cast<uint8_t>((i >> 5) << 5);
    palette[3 * i + 2] = 128;
  }
  return palette;
}

inline TPicture ChipSetPicture() {
  TPicture picture{kChipWidth, kChipHeight, {}, FixturePalette()};
  picture.Indices.resize(static_cast<size_t>(kChipWidth) * kChipHeight);
  for (int y = 0; y < kChipHeight; ++y)
    for (int x = 0; x < kChipWidth; ++x) {
      const int px = x % 8, py = y % 8;
      int value = 64 + px + 8 * py;
      if (py == 0 && px == 0) value = x / 8 + 1;
      if (py == 0 && px == 1) value = y / 8 + 1;
      picture.Indices[static_cast<size_t>(y) * kChipWidth + x] = static_cast<uint8_t>(value);
    }
  auto hole = [&picture](int x, int y) {
    picture.Indices[static_cast<size_t>(y) * kChipWidth + x] = 0;
  };
  auto blank = [&hole](int left, int top) {
    for (int y = top; y < top + 16; ++y)
      for (int x = left; x < left + 16; ++x) hole(x, y);
  };
  blank(288, 128);         // Upper tile 0.
  hole(304 + 5, 128 + 6);  // Upper tile 1.
  blank(208, 0);           // Ordinary lower tile 1.
  hole(224 + 9, 3);        // Ordinary lower tile 2.
  hole(48 + 20, 192 + 4);  // Automatic tile 3, block at (48, 192).
  hole(80 + 3, 112 + 10);  // Animated tile 2, its last frame.
  return picture;
}

// Character c, facing f, column k: the picture's first pixel is 1 + 12c + 3f + k;
// the others give their row (and their half); the last column is index 0.
inline TPicture CharSetPicture() {
  TPicture picture{kCharWidth, kCharHeight, {}, FixturePalette()};
  picture.Indices.resize(static_cast<size_t>(kCharWidth) * kCharHeight);
  for (int y = 0; y < kCharHeight; ++y)
    for (int x = 0; x < kCharWidth; ++x) {
      const int c = (x / 72) + 4 * (y / 128), k = (x % 72) / 24, f = (y % 128) / 32;
      const int px = x % 24, py = y % 32;
      int value = 100 + py + (px >= 12 ? 40 : 0);
      if (px == 0 && py == 0) value = 1 + 12 * c + 3 * f + k;
      if (px == 23) value = 0;
      picture.Indices[static_cast<size_t>(y) * kCharWidth + x] = static_cast<uint8_t>(value);
    }
  return picture;
}

inline void BuildMap(TRuxMap& map) {
  map.Clear();
  map.ChipSetID = 1;
  map.Width = kMapWidth;
  map.Height = kMapHeight;
  map.LowerLayer.Resize(kMapWidth, kMapHeight);
  map.UpperLayer.Resize(kMapWidth, kMapHeight);
  auto put = [&map](int x, int y, int code) {
    map.LowerLayer.SetTile(x, y, static_cast<uint16_t>(code));
  };
  for (int a = 0; a < 12; ++a)
    for (int s = 0; s < 50; ++s) put(s, a, 4000 + 50 * a + s);
  for (int k = 0; k < 3; ++k)
    for (int m = 0; m < 16; ++m)
      for (int s = 0; s < 50; ++s) put(s, 12 + 16 * k + m, 1000 * k + 50 * m + s);
  const int animated[] = {3000, 3049, 3050, 3099, 3100, 3149, 3150, 3999, 4600, 4999};
  for (int i = 0; i < 10; ++i) put(i, 60, animated[i]);
  for (int i = 0; i < 144; ++i) put(i % 50, 61 + i / 50, 5000 + i);
  const int beyond[] = {5144, 5999, 9999};
  for (int i = 0; i < 3; ++i) put(44 + i, 63, beyond[i]);
  for (int i = 0; i < 150; ++i) {
    // Upper tiles 0..143, then numbers past the table, over water.
    const int extra[] = {10200, 19999, 20000, 30000, 9000, 65535};
    const int code = i < 144 ? 10000 + i : extra[i - 144];
    map.UpperLayer.SetTile(i % 50, 64 + i / 50, static_cast<uint16_t>(code));
  }
}

inline void BuildDataBase(TRuxDataBase& dataBase) {
  dataBase.Reset();
  TRuxChipSetItem& chipSet = dataBase.ChipSet().Get(1);
  chipSet.Name = "Fixture tiles";
  chipSet.FileName = kChipSetName;
  chipSet.LowerPassageTable[TRuxChipSetItem::TileIndex(5003)] |= TRuxChipSetItem::kAbove;
  chipSet.UpperPassageTable[5] |= TRuxChipSetItem::kAbove;
}

inline void BuildMapTree(TRuxMapTree& tree) {
  tree.Clear();
  tree.GetOrCreate(kMapId)->Name = "Every tile";
  tree.TreeOrder = {kMapId};
  tree.SelectedMap = kMapId;
  tree.StartLocation.PartyMapID = kMapId;
  tree.StartLocation.PartyX = 10;
  tree.StartLocation.PartyY = 7;
}

}  // namespace TileFixture
