/*
 * Exercises the party on the field through TMovementRig: the encounter roll's thresholds, walking
 * whole tiles against walls, diagonal input, the test-play wall pass, encounter counting and
 * candidates, the menu request, boat and airship travel, camera scroll and panning, the leader's
 * graphic and terrain damage. Each test builds a fresh rig, places the global party and vehicles
 * with Place, paints tiles with SetTile, then drives Frame or Frames with held virtual keys.
 * Results are read back from the globals RuxgParty, RuxgPartyInfo, RuxgMap, RuxgSystem and
 * RuxgScreen. Frame counts follow the party's speed: at the default speed 4 a tile takes 8 frames.
 */
#include <gtest/gtest.h>

#include "base/GameRandom.h"
#include "base/ProgramFlags.h"
#include "world/LGD_Party.h"
#include "world/MovementRig.h"

using namespace movement_rig;

namespace {

namespace VK = VirtualKey;

// How many of the 1000 rolls win.
int Wins(int32_t steps, int32_t counter, int32_t rate) {
  int wins = 0;
  // Every roll value is tried exactly once, so the count is exact and the expected numbers need no
  // tolerance.
  for (int roll = 0; roll < TRuxgParty::kRandomRange; ++roll)
    wins += TRuxgParty::EncounterRollWins(steps, counter, rate, roll) ? 1 : 0;
  return wins;
}

}  // namespace

TEST(LGD_Party, EncounterRollFollowsTheExtendedPrecisionThresholds) {
  // Encounter steps 25 on terrain of rate 100: the counter after step n is
  // 100 n. The double nearest 0.02 lies just above it, 0.048 likewise, and
  // 0.06 times 1000 is exactly 60, which does not exceed a roll of 60.
  struct Case {
    int firstStep, lastStep, wins;
  };
  // A threshold wins for each roll below it, so one just above 20 wins rolls 0 to 20 (21 wins) and
  // one of exactly 60 wins rolls 0 to 59 (60 wins); each case checks that the count stays the same
  // across its whole band of steps.
  const Case cases[] = {{1, 4, 21}, {5, 12, 27}, {13, 24, 34}, {25, 49, 49}, {50, 80, 60}};
  for (const Case& c : cases) {
    for (int step = c.firstStep; step <= c.lastStep; ++step) {
      // The counter grows by 100 per step, as one grass step adds in the encounter-counting test
      // below.
      EXPECT_EQ(Wins(25, 100 * step, 100), c.wins) << "step " << step;
    }
  }

  struct Other {
    int32_t steps, counter, rate;
    int wins;
  };
  // Counted the same way: a threshold of 16.67 wins rolls 0 to 16 for 17, and a counter of 1000 on
  // a single step makes every roll win.
  const Other others[] = {
      {10, 100, 100, 51},    // 0.05 as a double lies above it.
      {30, 100, 100, 17},    // 16.67.
      {25, 100, 0, 0},       // A terrain without encounters.
      {25, 100, 50, 11},     // 10.0...: rolls 0..10.
      {1, 1000, 100, 1000},  // Certain.
  };
  for (const Other& o : others) {
    EXPECT_EQ(Wins(o.steps, o.counter, o.rate), o.wins)
        << o.steps << " " << o.counter << " " << o.rate;
  }
}

TEST(LGD_Party, ArrowKeysWalkWholeTilesAndWallsStopThem) {
  TMovementRig rig;
  rig.Place(*RuxgParty, 5, 5);
  rig.SetTile(5, 8, kWall);
  // Y moves to the next row as a step starts, so eight frames of Down finish exactly one tile and
  // leave StepProgress at 0.
  rig.Frames(8, {VK::Down});
  EXPECT_EQ(RuxgParty->Y, 6);
  EXPECT_EQ(RuxgParty->StepProgress, 0);
  // One further frame starts the next step, and Y already reads 7.
  rig.Frame({VK::Down});
  EXPECT_EQ(RuxgParty->Y, 7);
  // Seven frames finish that step; the following 20 push at the wall on row 8 and leave Y at 7.
  rig.Frames(7, {VK::Down});
  rig.Frames(20, {VK::Down});  // Against the wall.
  EXPECT_EQ(RuxgParty->Y, 7);
  // Three frames start one step left and turn the party; StepCount holds only the three steps
  // taken (5 to 6, 6 to 7, 5 to 4), not the blocked pushes.
  rig.Frames(3, {VK::Left});
  EXPECT_EQ(RuxgParty->X, 4);
  EXPECT_EQ(RuxgParty->Facing, TRuxgCharacter::kLeft);
  EXPECT_EQ(RuxgPartyInfo->StepCount, 3);
}

TEST(LGD_Party, DiagonalInputTakesTheDirectionAddedLast) {
  TMovementRig rig;
  rig.Place(*RuxgParty, 5, 5);
  rig.Frames(8, {VK::Down});
  // Down was held first and Right added, so Right wins: X goes from 5 to 6 while Y stays at 6.
  rig.Frames(8, {VK::Down, VK::Right});
  EXPECT_EQ(RuxgParty->X, 6);
  EXPECT_EQ(RuxgParty->Y, 6);
  rig.Frames(8, {VK::Right});
  // The same rule the other way: Up, added after Right, takes the party from row 6 to row 5.
  rig.Frames(8, {VK::Right, VK::Up});
  EXPECT_EQ(RuxgParty->X, 7);
  EXPECT_EQ(RuxgParty->Y, 5);
}

TEST(LGD_Party, CtrlWalksThroughWallsOnlyInTestPlay) {
  for (bool testPlay : {false, true}) {
    SCOPED_TRACE(testPlay);
    TMovementRig rig;
    // IsTestPlay is a global, set on each pass before the party is placed and any frame runs.
    IsTestPlay = testPlay;
    rig.Place(*RuxgParty, 5, 5);
    rig.SetTile(5, 6, kWall);
    rig.SetTile(5, 7, kGrass);
    // Sixteen frames are two tiles: in test play Control carries the party through the wall at
    // (5,6) onto the grass at (5,7); otherwise the wall holds it at row 5.
    rig.Frames(16, {VK::Down, VK::Control});
    EXPECT_EQ(RuxgParty->Y, testPlay ? 7 : 5);
    EXPECT_EQ(RuxgParty->EncounterCounter, 0);  // No encounters either.
    EXPECT_FALSE(RuxgParty->Through);
  }
}

TEST(LGD_Party, StepsOnGrassCountTowardAnEncounter) {
  // 120 columns leave room for the 100-step cap starting from x 2 without reaching the map's edge.
  TMovementRig rig(120, 15);
  rig.Place(*RuxgParty, 2, 5);
  for (int x = 0; x < 120; ++x) rig.SetTile(x, 5, kGrass);
  // A fixed seed makes the step at which the encounter fires repeatable.
  RandomSeed(1);
  int lastCounter = 0, steps = 0;
  // Each pass is one whole step; the counter grows by 100 until a roll wins, then EncounterPending
  // is set and the counter reset to 0, which is why the growth check skips that step.
  while (!RuxgParty->EncounterPending && steps < 100) {
    rig.Frames(8, {VK::Right});
    ++steps;
    if (!RuxgParty->EncounterPending) {
      EXPECT_EQ(RuxgParty->EncounterCounter, lastCounter + 100);
    }
    lastCounter = RuxgParty->EncounterCounter;
  }
  ASSERT_TRUE(RuxgParty->EncounterPending);
  EXPECT_EQ(RuxgParty->EncounterCounter, 0);
  // The pending encounter is taken at the next decision and, while there is
  // no battle scene, changes no scene.
  rig.Frame();
  EXPECT_FALSE(RuxgParty->EncounterPending);
  EXPECT_EQ(RuxgSystem->Scene, TRuxgSystem::kSceneField);
}

TEST(LGD_Party, EncounterCandidatesComeFromTheMapAndItsAreasUnderTheParty) {
  TMovementRig rig;
  rig.Place(*RuxgParty, 5, 5);
  // Groups 3 and 4 are created so the troop ids set below name existing groups.
  rig.Db().MonGroup().GetOrCreate(3);
  rig.Db().MonGroup().GetOrCreate(4);
  TRuxMapTreeItem& map = rig.Tree().Get(1);
  // Two map entries with the same troop both count, giving 3 twice in the list.
  map.Encounters.GetOrCreate(1)->TroopID = 3;
  map.Encounters.GetOrCreate(2)->TroopID = 3;
  TRuxMapTreeItem& area = *rig.Tree().GetOrCreate(2);
  area.NodeType = TRuxMapTreeItem::kArea;
  area.ParentID = 1;
  area.Encounters.GetOrCreate(1)->TroopID = 4;
  // Area[0..3] are 4, 4, 6, 6: the party at (5,5) is inside, and at x 6 it falls outside because
  // the right bound is exclusive.
  area.Area[0] = 4;
  area.Area[1] = 4;
  area.Area[2] = 6;
  area.Area[3] = 6;
  // TreeOrder puts the map before its area, and the expected list keeps that order: the map's
  // troops first, then the area's.
  rig.Tree().TreeOrder = {1, 2};
  EXPECT_EQ(RuxgParty->EncounterCandidates(), (std::vector<int32_t>{3, 3, 4}));
  rig.Place(*RuxgParty, 6, 5);  // Outside the area: its right edge is exclusive.
  EXPECT_EQ(RuxgParty->EncounterCandidates(), (std::vector<int32_t>{3, 3}));
}

TEST(LGD_Party, CancelAsksForTheMenuOnlyWhenAllowed) {
  TMovementRig rig;
  rig.Place(*RuxgParty, 5, 5);
  RuxgSystem->MenuAllowed = false;
  rig.Frame({VK::Escape});
  EXPECT_FALSE(RuxgParty->MenuRequested);
  // A frame without keys separates the refused press from the one made after MenuAllowed turns on.
  rig.Frame();
  RuxgSystem->MenuAllowed = true;
  rig.Frame({VK::Escape});
  EXPECT_TRUE(RuxgParty->MenuRequested);
  rig.Frame();  // Taken: the menu scene becomes current.
  EXPECT_FALSE(RuxgParty->MenuRequested);
  EXPECT_EQ(RuxgSystem->Scene, TRuxgSystem::kSceneMenu);
}

TEST(LGD_Party, BoardsTheBoatSailsWaterAndLandsAgain) {
  TMovementRig rig;
  for (int y = 0; y < 15; ++y)
    for (int x = 7; x < 20; ++x) rig.SetTile(x, y, kWater);
  rig.SetTile(9, 5, kSea);  // Too deep for the boat.
  rig.Place(*RuxgParty, 6, 5);
  rig.Place(*RuxgBoat, 7, 5);
  rig.Frames(8, {VK::Right});  // No walking onto the water.
  EXPECT_EQ(RuxgParty->X, 6);
  EXPECT_EQ(RuxgParty->Facing, TRuxgCharacter::kRight);
  // The refused step still turned the party right, which points Enter at the boat on (7,5);
  // boarding moves the party there at once.
  rig.Frame({VK::Enter});
  EXPECT_TRUE(RuxgParty->Boarding);
  EXPECT_EQ(RuxgParty->VehicleType, TRuxgShip::kBoat);
  EXPECT_EQ(RuxgParty->X, 7);
  // Seven more frames make eight with the Enter frame, one tile's time, after which boarding ends
  // with the party facing left.
  rig.Frames(7);
  EXPECT_TRUE(RuxgParty->Aboard);
  EXPECT_FALSE(RuxgParty->Boarding);
  EXPECT_EQ(RuxgParty->Facing, TRuxgCharacter::kLeft);
  rig.Frames(8, {VK::Right});
  EXPECT_EQ(RuxgParty->X, 8);
  EXPECT_EQ(RuxgBoat->X, 8);
  rig.Frames(8, {VK::Right});  // The sea refuses the boat.
  EXPECT_EQ(RuxgParty->X, 8);
  // Sixteen frames Left: one step back to 7, then the land at 6 refuses the boat; StepCount 2
  // counts the two boat steps.
  rig.Frames(16, {VK::Left});  // Land refuses it too.
  EXPECT_EQ(RuxgParty->X, 7);
  EXPECT_EQ(RuxgPartyInfo->StepCount, 2);
  // Enter while facing left onto the land at (6,5) starts alighting: the party moves to 6 and
  // drops the vehicle at once while the boat stays at 7.
  rig.Frame({VK::Enter});
  EXPECT_TRUE(RuxgParty->Alighting);
  EXPECT_EQ(RuxgParty->X, 6);
  EXPECT_EQ(RuxgParty->VehicleType, 0);
  // Eight frames finish alighting, and the party is back on foot at speed 4.
  rig.Frames(8);
  EXPECT_FALSE(RuxgParty->Alighting);
  EXPECT_FALSE(RuxgParty->Aboard);
  EXPECT_EQ(RuxgBoat->X, 7);
  EXPECT_EQ(RuxgBoat->Facing, TRuxgCharacter::kLeft);
  EXPECT_EQ(RuxgParty->MoveSpeed, 4);
}

TEST(LGD_Party, LeavingTowardATileThatRefusesEntryDoesNothing) {
  TMovementRig rig;
  for (int x = 7; x < 20; ++x) rig.SetTile(x, 5, kWater);
  rig.Place(*RuxgParty, 7, 5);
  rig.Place(*RuxgBoat, 7, 5);
  RuxgParty->Aboard = true;
  RuxgParty->VehicleType = TRuxgShip::kBoat;
  RuxgParty->Direction = RuxgParty->Facing = TRuxgCharacter::kLeft;
  rig.SetTile(6, 5, kWall);
  // BoardOrLeave reports false and changes nothing when the tile faced refuses the party on foot.
  EXPECT_FALSE(RuxgParty->BoardOrLeave());
  EXPECT_TRUE(RuxgParty->Aboard);
  EXPECT_EQ(RuxgParty->X, 7);
}

TEST(LGD_Party, AirshipRisesFliesOverWallsAndLandsWhereAllowed) {
  TMovementRig rig;
  rig.Place(*RuxgParty, 5, 5);
  rig.Place(*RuxgAirship, 5, 5);
  rig.Place(*RuxgBoat, 8, 5);
  rig.SetTile(6, 5, kWall);
  // Enter on the airship's tile starts flight at once, without a step.
  rig.Frame({VK::Enter});
  EXPECT_TRUE(RuxgParty->Flying);
  EXPECT_EQ(RuxgAirship->Ascent, 256);
  EXPECT_EQ(RuxgParty->MoveSpeed, 5);
  // Ascent falls from 256 to 0 over 32 frames, 8 a frame, and the held Right waits until it is
  // done.
  rig.Frames(32, {VK::Right});  // Rising: no move yet.
  EXPECT_EQ(RuxgAirship->Ascent, 0);
  EXPECT_EQ(RuxgParty->X, 5);
  rig.Frames(4 * 3, {VK::Right});  // Speed 5: four frames a tile, over the wall and the boat.
  EXPECT_EQ(RuxgParty->X, 8);
  EXPECT_EQ(RuxgAirship->X, 8);
  rig.Frame({VK::Enter});
  EXPECT_EQ(RuxgAirship->Descent, 256);
  // The 32-frame descent ends over the boat at (8,5), where landing is refused, so the airship
  // starts rising again from 256.
  rig.Frames(32);
  EXPECT_EQ(RuxgAirship->Ascent, 256);  // Not on the boat: it rises again.
  EXPECT_TRUE(RuxgParty->Flying);
  // Thirty-two frames finish rising, four move one tile right to (9,5), then Enter and 33 frames
  // bring it down on open ground.
  rig.Frames(32);
  rig.Frames(4, {VK::Right});
  rig.Frame({VK::Enter});
  rig.Frames(33);
  EXPECT_FALSE(RuxgParty->Flying);
  EXPECT_FALSE(RuxgParty->Aboard);
  EXPECT_EQ(RuxgParty->X, 9);
  EXPECT_EQ(RuxgParty->Facing, TRuxgCharacter::kDown);
  EXPECT_EQ(RuxgParty->MoveSpeed, 4);
}

TEST(LGD_Party, CameraFollowsUntilTheMapEdge) {
  // A 40 by 30 map lets the view scroll; with the party at (9,7) the view is still at its left
  // end.
  TMovementRig rig(40, 30);
  rig.Place(*RuxgParty, 9, 7);
  EXPECT_EQ(RuxgMap->ScrollX, 0);
  rig.Frames(8, {VK::Right});
  // One tile right scrolls the view by one tile, 256 units.
  EXPECT_EQ(RuxgMap->ScrollX, 256);
  rig.Frames(16, {VK::Left});
  EXPECT_EQ(RuxgParty->X, 8);
  EXPECT_EQ(RuxgMap->ScrollX, 0);  // The edge: the party moves on screen.
  // With the view held at 0, the party's screen x is its tile's centre: 8 × 16 + 8 = 136.
  EXPECT_EQ(RuxgParty->ScreenX(), 8 * 16 + 8);
}

TEST(LGD_Party, PanningMovesTheViewAtItsSpeedAndStopsAtTheEdge) {
  TMovementRig rig(40, 30);
  rig.Place(*RuxgParty, 20, 15);
  const int32_t scroll = RuxgMap->ScrollX;
  // Direction 1, 5 tiles, speed 4: the target moves 5 × 256 = 1280 units below 2304, and covering
  // that in 40 frames means 32 units a frame.
  RuxgParty->PanBy(1, 5, 4);
  EXPECT_EQ(RuxgParty->PanTargetX, 2304 - 1280);
  EXPECT_EQ(RuxgParty->PanFramesLeft(), 40);
  rig.Frames(40);
  EXPECT_EQ(RuxgParty->PanX, 2304 - 1280);
  EXPECT_EQ(RuxgMap->ScrollX, scroll + 1280);
  // Speed 6 takes the same 1280 units back in 10 frames, 128 a frame, which is also the value
  // speed 99 is clamped to below.
  RuxgParty->PanBack(6);
  EXPECT_EQ(RuxgParty->PanFramesLeft(), 10);

  TMovementRig edge(30, 15);
  edge.Place(*RuxgParty, 20, 7);  // The view already at its right end.
  RuxgParty->PanBy(1, 5, 4);
  // With the view already at its right end the pan cannot move it, so PanX keeps 2304 after the
  // same 40 frames.
  edge.Frames(40);
  EXPECT_EQ(RuxgParty->PanX, 2304);
  // Direction 3 with a huge distance saturates the target at INT32_MAX instead of overflowing.
  RuxgParty->PanBy(3, 2000000000, 99);
  EXPECT_EQ(RuxgParty->PanTargetX, INT32_MAX);  // Held at the end of the range.
  EXPECT_EQ(RuxgParty->PanSpeed, 128);          // Speeds beyond the table take its end.
}

TEST(LGD_Party, PictureIsTheLeadersAndFollowsALoadedParty) {
  TMovementRig rig;
  rig.Db().Player().Get(1).CharSetIndex = 4;
  TRuxPlayerItem& second = *rig.Db().Player().GetOrCreate(2);
  second.CharSetIndex = 6;
  second.Transparent = true;
  // With one member, RefreshGraphic copies actor 1's charset index 4 and its opacity.
  RuxgPartyInfo->AddMember(1);
  RuxgParty->RefreshGraphic();
  EXPECT_EQ(RuxgParty->CharSetIndex, 4);
  EXPECT_EQ(RuxgParty->Translucency, 0);
  TRuxgPartyInfo saved;
  saved.Members = {2, 1};
  saved.MemberCount = 2;
  // Loading a party with actor 2 first refreshes the graphic without a RefreshGraphic call; actor
  // 2's Transparent flag maps to translucency 3.
  RuxgPartyInfo->LoadFromBytes(saved.SaveToBytes());
  EXPECT_EQ(RuxgParty->CharSetIndex, 6);
  EXPECT_EQ(RuxgParty->Translucency, 3);  // An actor marked transparent.
  // With no members left there is no leader, so the graphic falls back to index 0 and an empty
  // name.
  RuxgPartyInfo->RemoveMember(2);
  RuxgPartyInfo->RemoveMember(1);
  RuxgParty->RefreshGraphic();
  EXPECT_EQ(RuxgParty->CharSetIndex, 0);
  EXPECT_EQ(RuxgParty->CharSetName, "");
}

// A step onto a damaging terrain hurts living members down to 1 HP at least
// and flashes the screen; a healing terrain heals; the fallen are untouched.
TEST(LGD_Party, TerrainDamageHurtsOrHealsLivingMembersOnEachStep) {
  struct Case {
    int damage, hpBefore, hpAfter;
    bool flash;
  };
  // Damage 7 on 5 HP stops at 1, damage 2 leaves 3, -3 heals to 8 and 0 changes nothing; only
  // positive damage flashes.
  for (const Case& c :
       {Case{7, 5, 1, true}, Case{2, 5, 3, true}, Case{-3, 5, 8, false}, Case{0, 5, 5, false}}) {
    SCOPED_TRACE(c.damage);
    TMovementRig rig;
    // Actor 2 is added to the database before ResetActors so the runtime catalogue has an entry
    // for it.
    rig.Db().Player().GetOrCreate(2);
    RuxgPlayer->ResetActors();
    RuxgPartyInfo->AddMember(1);
    RuxgPartyInfo->AddMember(2);
    TRuxgPlayerItem& living = RuxgPlayer->Get(1);
    TRuxgPlayerItem& fallen = RuxgPlayer->Get(2);
    // A max HP bonus of 50 keeps the maximum above 8, so the healing case is not capped.
    living.MaxHpBonus = fallen.MaxHpBonus = 50;
    living.Hp = c.hpBefore;
    fallen.Hp = 0;
    // Rate 0 keeps an encounter roll from interfering with this step.
    rig.Db().Ground().Get(4).EncounterRate = 0;
    rig.Db().Ground().Get(4).Damage = c.damage;
    rig.Place(*RuxgParty, 5, 5);
    rig.SetTile(6, 5, kGrass);
    rig.Frame({VK::Right});  // The damage comes as the step starts.
    ASSERT_EQ(RuxgParty->X, 6);
    EXPECT_EQ(living.Hp, c.hpAfter);
    EXPECT_EQ(fallen.Hp, 0);
    EXPECT_EQ(RuxgScreen->FlashLevel() > 0, c.flash);
  }
}
