/*
 * Drives the game's main loop through a shell rig with plain scenes installed for the title, field
 * and battle ids, and checks in which ticks each scene updates and draws. The fixture registers
 * the scenes before Run and sets the rig's main to OrlithDrawMain. It ends every run from
 * OnTickEnd once the tick reaches Limit, by terminating the display and throwing EOrlithDrawAbort.
 * Tests change rig.system.Scene from inside a scene's OnUpdate to trace switching, soft reset, the
 * battle test's exit and lag. A separate test checks the party-aiming hook that CreateScenes
 * installs.
 */
#include <gtest/gtest.h>

#include "ShellRig.h"
#include "base/ProgramFlags.h"
#include "base/SceneFlags.h"
#include "data/DataBaseObj.h"
#include "data/LD_Map.h"
#include "ui/RigGame.h"
#include "world/LGD_Party.h"

namespace {

// Scenes installed by the test; the rig's display runs the frame loop until tick Limit.
struct GameScenes : testing::Test {
  GameScenes() {
    auto title = std::make_unique<TPlainScene>();
    auto field = std::make_unique<TPlainScene>(0, 255, 0);
    auto battle = std::make_unique<TPlainScene>(0, 0, 255);
    // The raw pointers are taken before the unique_ptrs are moved into SetSceneObject, so tests
    // can still reach the scenes.
    Title = title.get();
    Field = field.get();
    Battle = battle.get();
    // Play starts in scene 6, as the first test shows; 0 is the field and 2 is where the battle
    // test starts.
    SetSceneObject(6, std::move(title));
    SetSceneObject(0, std::move(field));
    SetSceneObject(2, std::move(battle));
    rig.draw.OnMain = OrlithDrawMain;
    // Throwing is what leaves Run: with Limit 25, the title's last update is at tick 24.
    rig.draw.OnTickEnd = [this](uint64_t tick) {
      if (tick >= Limit) {
        rig.draw.Terminate();
        throw EOrlithDrawAbort();
      }
    };
  }
  TShellRig rig;
  TPlainScene* Title;
  TPlainScene* Field;
  TPlainScene* Battle;
  // This is the default stop tick; the battle tests keep it and end well before it, at tick 25 or
  // sooner.
  uint64_t Limit = 100;
};

TEST_F(GameScenes, StartsAtTheTitleAfterTwentyFrames) {
  std::vector<uint64_t> updateTicks;
  Title->OnUpdate = [&] { updateTicks.push_back(rig.draw.Ticks()); };
  Limit = 25;
  rig.draw.Run();
  // Ticks 0 to 19 pass before the title's first update, so five updates give FrameCount 5 and five
  // draws.
  EXPECT_EQ(updateTicks, (std::vector<uint64_t>{20, 21, 22, 23, 24}));
  EXPECT_EQ(rig.system.Scene, 6);
  EXPECT_EQ(rig.system.FrameCount, 5);
  EXPECT_EQ(Title->Draws, 5);
  EXPECT_TRUE(rig.draw.ErrorMessage().empty());
}

TEST_F(GameScenes, ASceneChangeRunsTheNewSceneInTheSameTick) {
  Title->OnUpdate = [&] {
    // The scene changes on the third update, at tick 22, and the field runs in that same tick.
    if (Title->Updates == 3) rig.system.Scene = 0;
  };
  std::vector<std::pair<uint64_t, int32_t>> fieldPasses;  // Tick and frame count.
  Field->OnUpdate = [&] { fieldPasses.push_back({rig.draw.Ticks(), rig.system.FrameCount}); };
  Limit = 24;
  rig.draw.Run();
  EXPECT_EQ(Title->Updates, 3);
  EXPECT_EQ(Title->Draws, 2);  // No picture of the title after its change.
  ASSERT_EQ(fieldPasses.size(), 2u);
  EXPECT_EQ(fieldPasses[0], (std::pair<uint64_t, int32_t>{22, 4}));  // Same tick as title's 3rd.
  EXPECT_EQ(fieldPasses[1], (std::pair<uint64_t, int32_t>{23, 5}));
  EXPECT_EQ(Field->Draws, 2);
}

TEST_F(GameScenes, UnknownOrMissingScenesStillCountPollAndWait) {
  Title->OnUpdate = [&] { rig.system.Scene = 42; };
  Limit = 30;
  rig.draw.Run();
  EXPECT_EQ(Title->Updates, 1);
  EXPECT_EQ(rig.system.FrameCount, 11);  // One title pass, then one pass per tick 20..29.
}

TEST_F(GameScenes, SoftResetWaitsForF12ToBeReleased) {
  std::vector<uint64_t> updateTicks;
  Title->OnUpdate = [&] { updateTicks.push_back(rig.draw.Ticks()); };
  rig.draw.OnTickBegin = [&](uint64_t tick) {
    // F12 is held over ticks 30 to 40, so nothing updates until it is released.
    rig.host.SetKeyDown(VirtualKey::F12, tick >= 30 && tick <= 40);
  };
  Limit = 63;
  rig.draw.Run();
  // Twelve updates: ten at ticks 20 to 29, then two at 61 and 62 before Limit 63 stops the run.
  ASSERT_EQ(updateTicks.size(), 12u);
  EXPECT_EQ(updateTicks[9], 29u);
  EXPECT_EQ(updateTicks[10], 61u);      // Released at tick 41, then twenty frames.
  EXPECT_EQ(rig.system.FrameCount, 2);  // The game state was reset.
  EXPECT_TRUE(rig.draw.ErrorMessage().empty());
}

TEST_F(GameScenes, BattleTestEndsWhenTheBattleLeavesItsScene) {
  // These are set before Run, so the loop starts in the battle scene and the title never updates.
  IsBattleTest = true;
  BattleTestTroop = "12";
  Battle->OnUpdate = [&] {
    if (Battle->Updates == 5) rig.system.Scene = 7;
  };
  rig.draw.Run();
  EXPECT_EQ(Battle->Updates, 5);
  EXPECT_EQ(Title->Updates, 0);
  // Once the battle leaves its scene the program ends by itself, before Limit, and leaves no
  // screen board.
  EXPECT_EQ(rig.draw.ScreenBoard(), nullptr);
  // 20 reset frames, 4 more battle frames, then the wait that ends the program.
  EXPECT_EQ(rig.draw.Ticks(), 25u);
  EXPECT_TRUE(rig.draw.ErrorMessage().empty());
}

TEST_F(GameScenes, BattleTestEndsEvenInItsFirstPass) {
  IsBattleTest = true;
  BattleTestTroop = std::string("3");  // Not = "3": a false restrict warning of GCC 12 at -O3.
  Battle->OnUpdate = [&] { rig.system.Scene = 7; };
  rig.draw.Run();
  EXPECT_EQ(Battle->Updates, 1);
  EXPECT_EQ(Battle->Draws, 0);
  EXPECT_TRUE(rig.draw.Terminated());
}

TEST_F(GameScenes, BattleTestNeedsAWholeTroopNumber) {
  // Each value is non-numeric, empty, trailing text or out of range, and each must fail with the
  // same message; stderr is captured so that the error output stays out of the log.
  for (const char* troop : {"x", "", "12x", "99999999999"}) {
    SCOPED_TRACE(troop);
    TShellRig other;
    IsBattleTest = true;
    BattleTestTroop = troop;
    other.draw.OnMain = OrlithDrawMain;
    testing::internal::CaptureStderr();
    other.draw.Run();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(other.draw.ErrorMessage(), "Invalid Monsters Group");
  }
}

TEST_F(GameScenes, UnderLagOnlyTheFieldsForcedDrawComesThrough) {
  rig.draw.SetVirtualClock(false);
  rig.host.SetProcessStep(1);
  // Each update takes 12 frames of time: the loop is always at least 10 behind.
  const auto slow = [this] { rig.host.Advance(200); };
  Title->OnUpdate = [&] {
    slow();
    if (Title->Updates == 5) rig.system.Scene = 0;
  };
  Field->OnUpdate = slow;
  // The title, never forced, gets no draws under lag, while ForceDraw gives the field one draw per
  // update.
  Field->ForceDraw = true;
  Limit = 35;
  rig.draw.Run();
  EXPECT_EQ(Title->Draws, 0);
  EXPECT_GT(Field->Updates, 5);
  EXPECT_EQ(Field->Draws, Field->Updates);
}

TEST(GameScenesZoom, AimsAtThePartyOnlyWhileTheFieldIsCurrent) {
  TShellRig rig;
  TRuxMap map;  // A 20 x 15 map that does not loop.
  MapData = &map;
  TRuxDataBase dataBase;
  TRuxMapTree mapTree;
  TRigGame played(rig.draw, rig.input, dataBase, mapTree, map, rig.state);
  CreateScenes(played.game, {});
  // CreateScenes installs PlayerScreenPosition, and DestroyScenes clears it again.
  ASSERT_NE(PlayerScreenPosition, nullptr);
  RuxgParty->X = 3;
  RuxgParty->Y = 4;
  struct TCase {
    int scene, x, y;
  };
  // On the field (0), the party at tile (3, 4) gives pixel (3*16+8, 4*16+16) = (56, 80); in scenes
  // 6 and 1, the (160, 120) passed in comes back unchanged.
  for (const TCase& c :
       {TCase{0, 3 * 16 + 8, 4 * 16 + 16}, TCase{6, 160, 120}, TCase{1, 160, 120}}) {
    SCOPED_TRACE(c.scene);
    rig.system.Scene = c.scene;
    int x = 160, y = 120;
    PlayerScreenPosition(x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  DestroyScenes();
  EXPECT_EQ(PlayerScreenPosition, nullptr);
  // The map is a local, so the global pointer is cleared before it goes out of scope.
  MapData = nullptr;
}

}  // namespace
