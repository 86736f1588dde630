#include <gtest/gtest.h>

#include "world/LGD_Ship.h"
#include "world/MovementRig.h"

using namespace movement_rig;

TEST(LGD_Ship, EachVehicleEntersOnlyTheTerrainItsFlagAllows) {
  TMovementRig rig;
  rig.SetTile(1, 0, kWater);
  rig.SetTile(2, 0, kSea);
  rig.SetTile(3, 0, kWall);
  rig.SetTile(4, 0, kWater);
  rig.SetUpper(4, 0, 10001);  // An upper tile without the star bit over water.
  struct Case {
    int x;
    bool boat, ship, airship;
  };
  const Case cases[] = {
      {0, false, false, true},  // Floor.
      {1, true, true, true},   {2, false, true, true},
      {3, false, false, true},  // A wall on terrain 1: the airship flies over.
      {4, false, false, true}, {-1, false, false, false},  // Outside the map.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(RuxgBoat->CanMove(0, 1, c.x, 0), c.boat);
    EXPECT_EQ(RuxgShip->CanMove(0, 1, c.x, 0), c.ship);
    EXPECT_EQ(RuxgAirship->CanMove(0, 1, c.x, 0), c.airship);
  }
  // A boat and a ship block each other, not the airship; none blocks the party's tile.
  rig.Place(*RuxgParty, 5, 5);
  rig.Place(*RuxgShip, 1, 0);
  EXPECT_FALSE(RuxgBoat->CanMove(0, 1, 1, 0));
  RuxgBoat->Through = true;
  EXPECT_TRUE(RuxgBoat->CanMove(0, 1, 1, 0));
  EXPECT_FALSE(RuxgBoat->CollidesWith(*RuxgParty, false));
  EXPECT_FALSE(RuxgParty->CollidesWith(*RuxgAirship, false));
  EXPECT_TRUE(RuxgParty->CollidesWith(*RuxgShip, false));
}

TEST(LGD_Ship, ClearTakesTheStartPositionAndTheDatabaseGraphic) {
  TMovementRig rig;
  rig.Tree().StartLocation.ShipMapID = 1;
  rig.Tree().StartLocation.ShipX = 4;
  rig.Tree().StartLocation.ShipY = 9;
  rig.Db().System().ShipCharIndex = 2;
  TRuxgShip ship(TRuxgShip::kShip);
  EXPECT_EQ(ship.MapID, 1);
  EXPECT_EQ(ship.X, 4);
  EXPECT_EQ(ship.Y, 9);
  EXPECT_EQ(ship.MoveSpeed, 4);
  EXPECT_EQ(ship.Facing, TRuxgCharacter::kLeft);
  EXPECT_EQ(ship.CharSetIndex, 2);
  EXPECT_EQ(TRuxgShip(TRuxgShip::kAirship).MoveSpeed, 5);

  ship.SetVehicleGraphic("Junk", 5);
  EXPECT_EQ(ship.GraphicName, "Junk");
  EXPECT_EQ(ship.GraphicIndex, 5);
  ship.SetVehicleGraphic("", 2);  // The database's own: no replacement.
  ship.RefreshGraphic();
  EXPECT_EQ(ship.GraphicName, "");
  EXPECT_EQ(ship.GraphicIndex, 0);
  EXPECT_EQ(ship.CharSetIndex, 2);
}

TEST(LGD_Ship, SaveKeepsTheVehicleItWasCreatedAs) {
  TMovementRig rig;
  TRuxgShip boat(TRuxgShip::kBoat);
  boat.Ascent = 64;
  boat.X = 3;
  boat.VehicleType = 3;
  boat.MoveSpeed = 0;
  TRuxgShip copy(TRuxgShip::kBoat);
  copy.LoadFromBytes(boat.SaveToBytes());
  EXPECT_EQ(copy.VehicleType, TRuxgShip::kBoat);
  EXPECT_EQ(copy.Ascent, 64);
  EXPECT_EQ(copy.X, 3);
  EXPECT_EQ(copy.MoveSpeed, 1);
}

TEST(LGD_Ship, ParkedAirshipShowsOnePictureAndSailingShipsAnimate) {
  TMovementRig rig;
  rig.Place(*RuxgAirship, 3, 3);
  rig.Place(*RuxgBoat, 4, 3);
  RuxgAirship->Pattern = 0;
  std::set<int> boatPatterns;
  for (int frame = 0; frame < 70; ++frame) {
    rig.Frame();
    EXPECT_EQ(RuxgAirship->Pattern, 1);
    boatPatterns.insert(RuxgBoat->Pattern);
  }
  EXPECT_EQ(boatPatterns.size(), 4u);  // A boat rocks even while parked.
}

TEST(LGD_Ship, AFlyingAirshipDrawsItsShadowDarkerTheHigherItIs) {
  TMovementRig rig;
  rig.Place(*RuxgAirship, 5, 5);
  RuxgAirship->CharSetName.clear();
  TOrlithSheet& graphic = RuxgSystem->SystemGraphic.Graphic;
  graphic.SetSize(160, 80);
  graphic.Clear();
  graphic.SetPaletteEntry(7, 248, 248, 248);
  graphic.UpdateColors();
  graphic.FillRect({128, 32, 160, 48}, 7);  // The two shadow cells.
  RuxgAirship->Flying = true;
  // Shadow strength: 256 - Ascent while rising or cruising, Descent while landing.
  auto shadowAt = [](int ascent, int descent) {
    RuxgAirship->Ascent = ascent;
    RuxgAirship->Descent = descent;
    TOrlithBoard board;
    board.Clear();
    RuxgAirship->Draw(board);
    // The bottom row of the shadow, below the raised ship.
    return board.Pixel(RuxgAirship->ScreenX() - 8 + 2,
                       RuxgAirship->ScreenY() - RuxgAirship->JumpHeight() - 1);
  };
  const uint16_t cruising = shadowAt(0, 0), rising = shadowAt(128, 0), landing = shadowAt(0, 128);
  EXPECT_GT(cruising, rising);
  EXPECT_GT(rising, 0);
  EXPECT_EQ(landing, rising);  // Strength 128 either way.
}
