#include "world/LGD_Map.h"

#include <gtest/gtest.h>

#include "data/Messages.h"
#include "world/WorldRig.h"

namespace {

using worldtest::TWorldRig;

TEST(LGD_Map, ScrollClampsOrWraps) {
  TWorldRig rig;
  rig.WriteMap(1, 20, 15);
  for (int x : {-300, 0, 1, 5000}) {
    RuxgMap->SetScrollX(x);
    RuxgMap->SetScrollY(x);
    EXPECT_EQ(RuxgMap->ScrollX, 0);
    EXPECT_EQ(RuxgMap->ScrollY, 0);
  }
  rig.WriteMap(2, 30, 20);
  EXPECT_EQ(RuxgMap->SetScrollX(9999), 10 * 256);
  EXPECT_EQ(RuxgMap->SetScrollY(-1), 0);
  // Smaller than the screen: stays at the top-left corner.
  rig.WriteMap(3, 12, 9);
  EXPECT_EQ(RuxgMap->SetScrollX(700), 0);

  rig.WriteMap(4, 30, 9, 5000, TRuxMap::kWrapBoth);
  struct Case {
    int32_t in, stored, result;
  };
  const Case cases[] = {
      {-256, 7424, 0},  // 29 tiles, wrapped once to the left.
      {0, 0, 1},       {7679, 7679, 1},
      {7680, 0, 2},    {-7680 - 256, 7424, -1},  // More than a width off still lands inside.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(RuxgMap->SetScrollX(c.in), c.result);
    EXPECT_EQ(RuxgMap->ScrollX, c.stored);
  }
  // Vertically: 9 tiles high, narrower than the screen, still wraps.
  RuxgMap->SetScrollY(-2304);
  EXPECT_EQ(RuxgMap->ScrollY, 9 * 256 - 2304);
}

TEST(LGD_Map, ScrollAtTheEdgeReportsNoMoveAndLeavesThePanorama) {
  TWorldRig rig;
  TRuxMap& file = rig.WriteMap(1, 40, 30);
  file.PanoramaUsed = true;
  file.PanoramaScrollH = file.PanoramaScrollV = true;
  RuxgPanorama->LoadGraphic();
  EXPECT_FALSE(RuxgMap->ScrollLeft(16));
  EXPECT_FALSE(RuxgMap->ScrollUp(16));
  EXPECT_EQ(RuxgPanorama->OffsetX, 0);
  EXPECT_TRUE(RuxgMap->ScrollDown(16));
  EXPECT_EQ(RuxgPanorama->OffsetY, 16);
}

TEST(LGD_Map, TilesAreSubstitutedAndWrapped) {
  TWorldRig rig;
  TRuxMap& file = rig.WriteMap(1, 4, 3, 5000, TRuxMap::kWrapHorizontal);
  file.LowerLayer.SetTile(1, 0, 5007);
  file.LowerLayer.SetTile(2, 0, 4000);  // Automatic tiles are never substituted.
  file.UpperLayer.SetTile(3, 2, 10005);
  RuxgMap->SubstituteTile(0, 7, 9);
  RuxgMap->SubstituteTile(1, 5, 143);
  RuxgMap->SubstituteTile(0, 4000 - 5000, 1);  // No entry holds it: nothing changes.
  EXPECT_EQ(RuxgMap->LowerTileAt(1, 0), 5009);
  EXPECT_EQ(RuxgMap->LowerTileAt(5, 0), 5009);  // Wrapped.
  EXPECT_EQ(RuxgMap->LowerTileAt(2, 0), 4000);
  EXPECT_EQ(RuxgMap->UpperTileAt(-1, 2), 10143);
  EXPECT_LT(RuxgMap->LowerTileAt(0, 3), 0);  // Below a map that does not loop vertically.
  EXPECT_TRUE(RuxgMap->InBounds(-7, 2));
  EXPECT_FALSE(RuxgMap->InBounds(0, 3));
  EXPECT_EQ(RuxgMap->WrapX(-1), 3);
  EXPECT_EQ(RuxgMap->WrapY(-1), -1);
  // The substitutions are saved with the map state.
  TRuxgMap copy;
  copy.LoadFromBytes(RuxgMap->SaveToBytes());
  EXPECT_EQ(copy.LowerSubstitution[7], 9);
  EXPECT_EQ(copy.UpperSubstitution[5], 143);
  EXPECT_EQ(copy.EncounterSteps, -1);
}

TEST(LGD_Map, PassabilityFromLowerAndUpperFlags) {
  TWorldRig rig;
  TRuxMap& file = rig.WriteMap(1, 5, 5);
  TRuxChipSetItem& chipSet = *rig.dataBase.ChipSet().Find(1);
  RuxgMap->SetChipSet(0);
  constexpr uint8_t kStar = TRuxChipSetItem::kAbove, kWall = TRuxChipSetItem::kWallEdge;
  // Lower plain tile 0 (entry 18) blocks down; upper tile 1 is a star tile
  // passable everywhere, upper tile 2 a plain tile passable only downwards.
  chipSet.LowerPassageTable[18] = 15 & ~1;
  chipSet.UpperPassageTable[1] = 15 | kStar;
  chipSet.UpperPassageTable[2] = 1;
  struct Case {
    int upper;
    int d;
    bool passable;
  };
  const Case cases[] = {
      {10001, 0, false},                    // Star upper over a lower tile closed downwards.
      {10001, 1, true},  {10001, 4, true},  // Lower has other edges open.
      {10002, 0, true},                     // A plain upper tile decides alone.
      {10002, 2, false}, {10002, 4, true},
      {10000, 0, false},  // Upper tile 0 (star, all open by default) over the closed edge.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.upper << " d" << c.d);
    file.UpperLayer.SetTile(2, 2, uint16_t(c.upper));
    EXPECT_EQ(RuxgMap->IsPassable(2, 2, c.d), c.passable);
  }
  // A wall edge of an automatic shape whose top side is an edge opens the star tile.
  file.UpperLayer.SetTile(2, 2, 10001);
  file.LowerLayer.SetTile(2, 2, 4000 + 20);
  const int entry = TRuxChipSetItem::TileIndex(4020);
  chipSet.LowerPassageTable[entry] = kWall;
  EXPECT_TRUE(RuxgMap->IsPassable(2, 2, 0));
  file.LowerLayer.SetTile(2, 2, 4000 + 24);
  chipSet.LowerPassageTable[TRuxChipSetItem::TileIndex(4024)] = kWall;
  EXPECT_FALSE(RuxgMap->IsPassable(2, 2, 0));
  EXPECT_FALSE(RuxgMap->IsPassable(-1, 2, 4));  // Outside the map.
}

TEST(LGD_Map, LoadNeedsTheParty) {
  TWorldRig rig;
  try {
    RuxgMap->Load(true);
    FAIL();
  } catch (const ERuxError& error) {
    EXPECT_STREQ(error.what(), Msg::kInvalidMap);
  }
}

}  // namespace
