// The map, screen and system commands, and a teleport in the built player.
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "data/DataBaseObj.h"
#include "data/LD_Animation.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"

#include "device/MovieFiles.h"
#include "device/OrlithDraw.h"
#include "fixtures/PlayerRun.h"
#include "interpreter/ScripterRig.h"
#include "world/LGD_Event.h"
#include "world/LGD_Picture.h"
#include "world/LGD_Screen.h"
#include "world/LGD_Teleport.h"
#include "world/SilentAudioPort.h"

namespace {

using namespace scriptertest;

// Frames the foreground interpreter takes until the list has ended.
int FramesToEnd(TScripterRig& rig, const TRuxEventScriptList& list, int32_t eventId = 0) {
  // Starts the list as the given event, then counts main updates until the interpreter stops. A
  // list that never ends stops the loop at 10000, so such a test fails on its count instead of
  // hanging. Callers subtract an empty list's count so that only the command's own wait remains.
  RuxgScripter->StartList(eventId, list);
  int frames = 0;
  while (RuxgScripter->IsRunning() && frames < 10000) {
    rig.Main().UpdateMain();
    ++frames;
  }
  return frames;
}

// One main update must finish the list, so this suits only commands that never wait. A failed
// ASSERT here returns from this helper alone, and the calling test carries on.
void RunList(TScripterRig& rig, const TRuxEventScriptList& list) {
  RuxgScripter->StartList(0, list);
  rig.Main().UpdateMain();
  ASSERT_FALSE(RuxgScripter->IsRunning());
}

// Music calls as lines: "play NAME", "fadeout MS", "stop".
class TMusicLog final : public TSilentAudioPort {
public:
  // Logs only the file name: "data/Theme" gives "Theme", the text after the last '/'. A path with
  // no '/' gives npos, and npos + 1 wraps to 0, so the whole path is kept.
  void PlayMusic(const std::string& path) override {
    Calls.push_back("play " + path.substr(path.find_last_of('/') + 1));
  }
  void FadeOutMusic(int ms) override { Calls.push_back("fadeout " + std::to_string(ms)); }
  void StopMusic() override { Calls.push_back("stop"); }
  void PlaySoundEx(const std::string& path, int, int, int) override {
    Calls.push_back("sound " + path.substr(path.find_last_of('/') + 1));
  }

  // Every call is kept in the order it came, so tests compare the exact sequence, including calls
  // that should not have happened.
  std::vector<std::string> Calls;
};

TEST(LGD_ScripterMap, ForegroundTeleportMovesAtOnceAndDropsTheOldMapsEvent) {
  TScripterRig rig;
  rig.WriteMap(2, 30, 20);
  // Map 1 is the current map; map 2 is written so the other-map cases have a file to load.
  rig.map.LoadMap(rig.Folder(), 1);
  RuxgSystem->SetVariable(1, 2);
  RuxgSystem->SetVariable(2, 12);
  RuxgSystem->SetVariable(3, 9);
  struct Case {
    const char* name;
    TRuxEventScriptLine line;
    int32_t map, x, y;
    int32_t eventIdAfter;
  };
  // The cases run in order on one rig and share its state. The second case leaves the party on map
  // 2, so the variable case is a same-map teleport and keeps event 7: variables 1, 2 and 3 give
  // map 2 at (12, 9).
  const Case cases[] = {
      {"same map keeps the event", Cmd(ecTeleport, 0, {1, 3, 4}), 1, 3, 4, 7},
      {"another map", Cmd(ecTeleport, 0, {2, 6, 7}), 2, 6, 7, 0},
      {"by variables", Cmd(ecTeleportByVariables, 0, {1, 2, 3}), 2, 12, 9, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A wait after the teleport keeps the list open to look at its frame.
    RuxgScripter->StartList(7, Script({c.line, Wait(0, 1)}));
    rig.Main().UpdateMain();
    EXPECT_EQ(RuxgParty->MapID, c.map);
    EXPECT_EQ(RuxgParty->X, c.x);
    EXPECT_EQ(RuxgParty->Y, c.y);
    EXPECT_FALSE(rig.field->TeleportQueued);
    ASSERT_TRUE(RuxgScripter->IsRunning());
    // Event id 7, given at StartList, stays on the frame after a same-map teleport. Moving to
    // another map sets it to 0, so the old map's event no longer owns the list.
    EXPECT_EQ(RuxgScripter->TopFrame().EventId, c.eventIdAfter);
    // Clears the waiting list so the next case starts from an empty interpreter.
    RuxgScripter->Reset();
  }
}

TEST(LGD_ScripterMap, ParallelTeleportOnlyRequestsAndTheListGoesOn) {
  TScripterRig rig;
  TRuxgScriptState parallel;
  // A teleport to map 1 at (8, 9), then variable 4 set to 1; both run in one parallel update.
  parallel.StartList(0, Script({Cmd(ecTeleport, 0, {1, 8, 9}), SetVar(0, 4, 1)}));
  rig.Parallel(parallel).UpdateParallel();
  // In a parallel list the teleport is only queued on the field with its target. The party stays
  // at x 5, and the list does not stop at the request.
  EXPECT_TRUE(rig.field->TeleportQueued);
  EXPECT_EQ(rig.field->TeleportX, 8);
  EXPECT_EQ(RuxgParty->X, 5);
  EXPECT_EQ(rig.Var(4), 1);
}

TEST(LGD_ScripterMap, EventAndVehiclePositionsAndLookups) {
  TScripterRig rig;
  rig.AddEvent(1, 2, 3, TRuxgEventItem::kTriggerDecision, Script({}));
  TRuxgEventItem& b = rig.AddEvent(2, 8, 9, TRuxgEventItem::kTriggerDecision, Script({}));
  TRuxgEventItem& first = RuxgMap->Events.Get(1);  // Made anew by the second AddEvent.
  RuxgSystem->SetVariable(10, 6);
  RuxgSystem->SetVariable(11, 7);
  // From event 2's own list: 10005 is event 2.
  RuxgScripter->StartList(
      2, Script({Cmd(ecSwapEvents, 0, {1, 10005}), Cmd(ecGetEventId, 0, {0, 2, 3, 20}),
                 Cmd(ecGetEventId, 0, {1, 10, 11, 21}), Cmd(ecGetTerrainId, 0, {0, 0, 0, 22}),
                 Cmd(ecSetVehiclePosition, 0, {0, 1, 10, 10, 11}),
                 Cmd(ecSetVehiclePosition, 0, {2, 0, 1, 12, 13}),
                 Cmd(ecSetVehiclePosition, 0, {3, 0, 1, 14, 14}),
                 Cmd(ecSetEventPosition, 0, {10005, 1, 10, 11})}));
  // Trace of the list. The swap trades events 1 and 2, leaving event 1 at (8, 9) and event 2 at
  // (2, 3). The first lookup reads (2, 3) directly and finds event 2. The second reads x from
  // variable 10 (6) and y from variable 11 (7) and finds nobody. The terrain lookup reads tile (0,
  // 0). The last command moves event 2 to (6, 7) by the same variables.
  rig.Main().UpdateMain();
  EXPECT_EQ(first.X, 8);
  EXPECT_EQ(first.Y, 9);
  EXPECT_EQ(rig.Var(20), 2);  // Event 2 stood at (2, 3) after the swap.
  EXPECT_EQ(rig.Var(21), 0);  // Nobody at (6, 7) yet.
  // The terrain id must equal chipset 1's terrain for tile 5000, the tile the test expects at (0,
  // 0).
  EXPECT_EQ(rig.Var(22), rig.dataBase.ChipSet().Get(1).TileTerrain(5000));
  EXPECT_EQ(b.X, 6);
  EXPECT_EQ(b.Y, 7);
  // The boat by variables: map and x from variable 10, y from variable 11.
  EXPECT_EQ(RuxgBoat->MapID, 6);
  EXPECT_EQ(RuxgBoat->X, 6);
  EXPECT_EQ(RuxgBoat->Y, 7);
  // The airship was placed directly: map 1 at (12, 13), with no variable read.
  EXPECT_EQ(RuxgAirship->MapID, 1);
  EXPECT_EQ(RuxgAirship->X, 12);
  EXPECT_EQ(RuxgAirship->Y, 13);
  EXPECT_EQ(RuxgParty->X, 5);  // Vehicle 3 is no vehicle.
  // Aboard the boat, the boat's position places the party.
  RuxgParty->VehicleType = TRuxgShip::kBoat;
  // While aboard, the new position goes to the party. The boat's map stays 6 from the earlier
  // command.
  RunList(rig, Script({Cmd(ecSetVehiclePosition, 0, {0, 0, 1, 4, 2})}));
  EXPECT_EQ(RuxgParty->X, 4);
  EXPECT_EQ(RuxgParty->Y, 2);
  EXPECT_EQ(RuxgBoat->MapID, 6);
}

TEST(LGD_ScripterMap, StorePartyPositionAndAccessSettings) {
  TScripterRig rig;
  // The party stands on map 1 at (5, 5), so storing its place writes 1, 5 and 5 into variables 3,
  // 4 and 5.
  RunList(rig, Script({Cmd(ecStorePartyPosition, 0, {3, 4, 5}), Cmd(ecAllowTeleport, 0, {0}),
                       Cmd(ecAllowEscape, 0, {0}), Cmd(ecAllowSave, 0, {0}),
                       Cmd(ecAllowMenu, 0, {1}), Cmd(ecEditTeleportList, 0, {0, 4, 10, 11, 1, 20}),
                       Cmd(ecEditTeleportList, 0, {0, 6, 1, 2, 0, 0}),
                       Cmd(ecEditTeleportList, 0, {1, 6}),
                       Cmd(ecSetEscapeTarget, 0, {3, 7, 8, 1, 15})}));
  EXPECT_EQ(rig.Var(3), 1);
  EXPECT_EQ(rig.Var(4), 5);
  EXPECT_EQ(rig.Var(5), 5);
  EXPECT_FALSE(RuxgSystem->TeleportAllowed);
  EXPECT_FALSE(RuxgSystem->EscapeAllowed);
  EXPECT_FALSE(RuxgSystem->SaveAllowed);
  EXPECT_TRUE(RuxgSystem->MenuAllowed);
  ASSERT_EQ(RuxgTeleport->Count(), 2);
  // This is the entry added for map 4 at (10, 11); its fifth parameter 1 turns on setting switch
  // 20.
  const TRuxgTeleportItem& entry = *RuxgTeleport->At(1);
  EXPECT_EQ(entry.ID, 4);
  EXPECT_EQ(entry.X, 10);
  EXPECT_EQ(entry.Y, 11);
  EXPECT_TRUE(entry.SetsSwitch);
  EXPECT_EQ(entry.SwitchID, 20);
  // The escape target takes map 3 at (7, 8) and, with the flag 1, switch 15.
  const TRuxgTeleportItem& escape = RuxgTeleport->EscapeDestination();
  EXPECT_EQ(escape.MapID, 3);
  EXPECT_EQ(escape.X, 7);
  EXPECT_EQ(escape.Y, 8);
  EXPECT_TRUE(escape.SetsSwitch);
  EXPECT_EQ(escape.SwitchID, 15);
}

TEST(LGD_ScripterMap, WaitsLastTheEffectsFramesAndAtLeastOne) {
  struct Case {
    const char* name;
    TRuxEventScriptLine line;
    int waited;
  };
  // Durations count in tenths of a second at six frames each: 5 gives 30, 2 gives 12, 10 gives 60,
  // 3 gives 18 and 4 gives 24. A zero duration with the wait flag still costs one frame; a wait
  // flag of 0 costs none, and so does panning to where the camera already is. The two-tile pan
  // covers 512 units at ScrollSpeed(4) per frame, rounded up by the (a + b - 1) / b form.
  const Case cases[] = {
      {"tint without wait", Cmd(ecTintScreen, 0, {50, 60, 70, 80, 5, 0}), 0},
      {"tint 0.5 s", Cmd(ecTintScreen, 0, {50, 60, 70, 80, 5, 1}), 30},
      {"tint at once still waits a frame", Cmd(ecTintScreen, 0, {50, 60, 70, 80, 0, 1}), 1},
      {"flash", Cmd(ecFlashScreen, 0, {31, 0, 0, 32, 2, 1}), 12},
      {"shake", Cmd(ecShakeScreen, 0, {3, 4, 10, 1}), 60},
      {"shake without wait", Cmd(ecShakeScreen, 0, {3, 4, 10, 0}), 0},
      {"character flash", Cmd(ecFlashCharacter, 0, {10001, 31, 31, 31, 31, 3, 1}), 18},
      {"move picture",
       Cmd(ecMovePicture, 0, {1, 0, 10, 20, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0, 4, 1}), 24},
      {"pan to where the camera is", Cmd(ecPanScreen, 0, {3, 0, 0, 4, 1}), 0},
      {"pan two tiles", Cmd(ecPanScreen, 0, {2, 1, 2, 4, 1}),
       (512 + TRuxgParty::ScrollSpeed(4) - 1) / TRuxgParty::ScrollSpeed(4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh rig per case, so one effect's leftover state cannot lengthen the next case's count.
    TScripterRig rig;
    // The empty list is measured on the same rig, and only the difference is checked.
    const int plain = FramesToEnd(rig, Script({}));
    EXPECT_EQ(FramesToEnd(rig, Script({c.line})) - plain, c.waited);
  }
}

TEST(LGD_ScripterMap, AnAnimationWaitsTwoFramesPerAnimationFrame) {
  TScripterRig rig;
  TRuxAnimationItem& animation = *rig.dataBase.Animation().GetOrCreate(4);
  while (animation.Frames.Count() > 10) animation.Frames.Delete(animation.Frames.Count());
  const int plain = FramesToEnd(rig, Script({}));
  EXPECT_EQ(FramesToEnd(rig, Script({Cmd(ecShowAnimation, 0, {4, 10001, 1, 0})})) - plain, 20);
  EXPECT_TRUE(RuxgScreen->AnimationPlaying);
  EXPECT_EQ(RuxgScreen->AnimationTargetID, 10001);
  // A third parameter of 0 drops the wait, so the list ends with the empty one; the fourth
  // parameter of 1 shows the animation tiled.
  EXPECT_EQ(FramesToEnd(rig, Script({Cmd(ecShowAnimation, 0, {4, 10001, 0, 1})})) - plain, 0);
  EXPECT_TRUE(RuxgScreen->AnimationTiled);
}

TEST(LGD_ScripterMap, SoundsPlayUnlessOffAndVehiclesTakeTheirGraphic) {
  TScripterRig rig;
  rig.WritePicture("Zeppelin", 288, 256, [](int, int) { return 1; });
  TMusicLog log;
  RuxgSystem->SetAudioPort(&log);
  RunList(rig, Script({Cmd(ecPlaySound, 0, {90, 100, 50}, "Bell"),
                       Cmd(ecPlaySound, 0, {90, 100, 50}, "(OFF)"),
                       Cmd(ecChangeVehicleSprite, 0, {2, 5}, "Zeppelin"),
                       Cmd(ecChangeVehicleSprite, 0, {3, 6}, "None")}));
  // The "(OFF)" sound makes no call at all.
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"sound Bell"}));
  // Vehicle 2 is the airship. It takes the name and index 5 and uses the name as its character set
  // too; neither boat nor ship takes the "None" sprite given for vehicle 3.
  EXPECT_EQ(RuxgAirship->GraphicName, "Zeppelin");
  EXPECT_EQ(RuxgAirship->GraphicIndex, 5);
  EXPECT_EQ(RuxgAirship->CharSetName, "Zeppelin");
  EXPECT_NE(RuxgBoat->GraphicName, "None");
  EXPECT_NE(RuxgShip->GraphicName, "None");
  // The port is a global setting, and log lives on this test's stack, so the port is unset before
  // log goes out of scope.
  RuxgSystem->SetAudioPort(nullptr);
}

TEST(LGD_ScripterMap, ScreenCommandsReachTheScreen) {
  TScripterRig rig;
  RunList(rig,
          Script({Cmd(ecTintScreen, 0, {10, 20, 30, 40, 0, 0}), Cmd(ecShakeScreen, 0, {5, 6, 2, 0}),
                  Cmd(ecSetWeather, 0, {2, 1}), Cmd(ecPanScreen, 0, {0})}));
  EXPECT_EQ(RuxgScreen->ToneRed(), 10);
  EXPECT_EQ(RuxgScreen->ToneSaturation(), 40);
  EXPECT_EQ(RuxgScreen->ShakePower, 5);
  EXPECT_EQ(RuxgScreen->ShakeSpeed, 6);
  // A shake duration of 2 becomes 12 frames, six per tenth of a second as in the wait cases.
  EXPECT_EQ(RuxgScreen->ShakeFrames, 12);
  EXPECT_EQ(RuxgScreen->WeatherKind, TRuxgScreen::kWeatherSnow);
  EXPECT_EQ(RuxgScreen->WeatherStrength, 1);
  // Pan parameter 0 locks the camera off the party; a later pan with 1 hands it back.
  EXPECT_FALSE(RuxgParty->CameraFollows);
  RunList(rig, Script({Cmd(ecPanScreen, 0, {1})}));
  EXPECT_TRUE(RuxgParty->CameraFollows);
}

TEST(LGD_ScripterMap, ErasingABlackScreenDoesNothing) {
  TScripterRig rig;  // The rig's screen is black.
  // Ticks are counted before the erase; equal ticks afterwards show that no fade frames were
  // drawn.
  const uint64_t before = rig.draw.Ticks();
  RunList(rig, Script({Cmd(ecEraseScreen, 0, {0})}));
  EXPECT_EQ(rig.draw.Ticks(), before);
  EXPECT_EQ(rig.draw.ScreenBoard()->Brightness, 0);
}

TEST(LGD_ScripterMap, PicturesShowMoveAndErase) {
  TScripterRig rig;
  rig.WritePicture("Pic", 8, 8, [](int, int) { return 1; });
  RuxgSystem->SetVariable(1, 100);
  RuxgSystem->SetVariable(2, 50);
  // Picture 3 takes its place from variables 1 and 2 (100, 50), magnification 150, transparency
  // 20, colour 100, 90, 80, 70 and rotation at strength 5.
  RunList(rig,
          Script({Cmd(ecShowPicture, 0, {3, 1, 1, 2, 1, 150, 20, 1, 100, 90, 80, 70, 1, 5}, "Pic"),
                  // Outside 1..20: nothing.
                  Cmd(ecShowPicture, 0, {21, 0, 0, 0}, "Pic"), Cmd(ecErasePicture, 0, {0})}));
  const TRuxgPictureItem& picture = *RuxgPicture->Find(3);
  EXPECT_EQ(picture.FileName, "Pic");
  EXPECT_EQ(picture.X, 100);
  EXPECT_EQ(picture.Y, 50);
  EXPECT_TRUE(picture.ScrollsWithMap);
  EXPECT_EQ(picture.Magnification, 150);
  EXPECT_EQ(picture.Transparency, 20);
  EXPECT_EQ(picture.Green, 90);
  EXPECT_EQ(picture.Effect, TRuxgPictureItem::kEffectRotation);
  EXPECT_EQ(picture.EffectStrength, 5);
  // The slot count stays at kCount: showing picture 21 made no extra slot.
  EXPECT_EQ(RuxgPicture->Count(), TRuxgPicture::kCount);
  RunList(rig,
          Script({Cmd(ecMovePicture, 0, {3, 0, 40, 30, 9, 60, 10, 9, 1, 2, 3, 4, 1, 6, 2, 0})}));
  EXPECT_EQ(picture.TargetX, 40);
  EXPECT_EQ(picture.TargetY, 30);
  EXPECT_EQ(picture.TargetMagnification, 60);
  EXPECT_EQ(picture.TargetTransparency, 10);
  EXPECT_EQ(picture.TargetSaturation, 4);
  EXPECT_EQ(picture.FramesLeft, 12);
  RunList(rig, Script({Cmd(ecErasePicture, 0, {3})}));
  // The test reads the erased picture through the same reference it took from Find.
  EXPECT_FALSE(picture.IsShown());
}

TEST(LGD_ScripterMap, MoveRoutesGoToTheCharacterOrTheVehicleCarryingTheParty) {
  // Route bytes: 1 (move right), 3 (move left).
  const std::vector<int32_t> params = {0, 4, 0, 1, 1, 3};
  struct Case {
    const char* name;
    int32_t target;
    int32_t aboard;  // The party's vehicle type.
    // The expected character is fetched through a function, so it is read after each case's rig
    // exists, not when the table is built.
    TRuxgCharacter* (*expected)();
  };
  // Targets 10001 to 10004 are the party, boat, ship and airship. Aboard 3, the airship's route
  // goes to the party that flies it. Aboard 1, the ship's route still goes to the ship, which is
  // not the carrying vehicle.
  const Case cases[] = {
      {"the party", 10001, 0, [] { return static_cast<TRuxgCharacter*>(RuxgParty); }},
      {"the boat on its own", 10002, 0, [] { return static_cast<TRuxgCharacter*>(RuxgBoat); }},
      {"the airship the party flies", 10004, 3,
       [] { return static_cast<TRuxgCharacter*>(RuxgParty); }},
      {"the ship while the party is in the boat", 10003, 1,
       [] { return static_cast<TRuxgCharacter*>(RuxgShip); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScripterRig rig;
    RuxgParty->VehicleType = c.aboard;
    // On the party's map, where cancelling reaches them.
    for (TRuxgShip* vehicle : {RuxgBoat, RuxgShip, RuxgAirship}) vehicle->MapID = 1;
    std::vector<int32_t> line = params;
    line[0] = c.target;
    RunList(rig, Script({Cmd(ecSetMoveRoute, 0, line)}));
    TRuxgCharacter& character = *c.expected();
    EXPECT_TRUE(character.RouteForced);
    EXPECT_EQ(character.MoveFrequency, 4);
    EXPECT_TRUE(character.MoveRoute.Skippable);
    EXPECT_FALSE(character.MoveRoute.Repeat);
    ASSERT_EQ(character.MoveRoute.Commands.size(), 2u);
    EXPECT_EQ(character.MoveRoute.Commands[0].Code, 1);
    EXPECT_EQ(character.MoveRoute.Commands[1].Code, 3);
    // Cancelling clears the forced route on whichever character received it.
    RunList(rig, Script({Cmd(ecCancelAllMoves, 0)}));
    EXPECT_FALSE(character.RouteForced);
  }
}

TEST(LGD_ScripterMap, PlayingTheSameMusicDoesNotRestartItUntilFadedOut) {
  TScripterRig rig;
  TMusicLog log;
  RuxgSystem->SetAudioPort(&log);
  const TRuxEventScriptLine play = Cmd(ecPlayMusic, 0, {0, 100, 100, 50}, "Theme");
  // Trace: the first play starts Theme. The second names Theme again and only changes its
  // settings, so it makes no call. Memorizing copies that state. The fade-out ends the music, so
  // the third play starts Theme anew. Other replaces it, and playing the memorized music brings
  // Theme back.
  RunList(rig,
          Script({play, Cmd(ecPlayMusic, 0, {0, 80, 120, 30}, "Theme"), Cmd(ecMemorizeMusic, 0),
                  Cmd(ecFadeOutMusic, 0, {1500}), play,
                  Cmd(ecPlayMusic, 0, {0, 100, 100, 50}, "Other"), Cmd(ecPlayMemorizedMusic, 0)}));
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"play Theme", "fadeout 1500", "play Theme",
                                                 "play Other", "play Theme"}));
  // The memorized copy is the second command's: the volume changed without a restart.
  EXPECT_EQ(RuxgSystem->MemorizedMusic.Volume, 80);
  EXPECT_EQ(RuxgSystem->MemorizedMusic.FadeIn, 0);
  RuxgSystem->SetAudioPort(nullptr);
}

TEST(LGD_ScripterMap, MovieStopsWaveMusicAndStartsItAgainButMidiPlaysOn) {
  TScripterRig rig;
  // Two frames at six a second: 20 ticks. Pixel (1, 1) of frame 0 is white.
  movietest::TMovieSpec spec;
  spec.Width = 2;
  spec.Height = 2;
  spec.Rate = 6;
  spec.Palette = {0x000000, 0xFFFFFF};
  spec.Frames = {
      movietest::PlainFrame(2, 2, 1, [](int x, int y) { return uint32_t(x == 1 && y == 1); }),
      movietest::PlainFrame(2, 2, 1, [](int, int) { return 0u; })};
  // The 2 × 2 clip is shown at 4 × 4 from (30, 40), so each source pixel covers two screen pixels
  // each way.
  movietest::WriteFile(rig.Folder() + "/data/Clip.avi", movietest::WriteMovie(spec));
  std::ofstream(rig.Folder() + "/data/Theme.wav") << "RIFF";
  std::ofstream(rig.Folder() + "/data/Song.mid") << "MThd";
  RuxgSystem->SetVariable(7, 30);
  RuxgSystem->SetVariable(8, 40);
  std::vector<uint16_t> firstPicture;
  // Keeps the first picture presented once the list starts. It is cleared per case, so each case
  // looks at its own movie's first frame.
  rig.draw.OnTickEnd = [&](uint64_t) {
    if (firstPicture.empty()) firstPicture = rig.draw.LastPresented();
  };
  struct Case {
    const char* music;
    std::vector<std::string> calls;
  };
  // The wave music is faded out at 0 ms before the movie and played again after it. The MIDI song
  // plays on, so its log holds a single call.
  const Case cases[] = {
      {"Theme", {"play Theme.wav", "fadeout 0", "play Theme.wav"}},
      {"Song", {"play Song.mid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    TMusicLog log;
    RuxgSystem->SetAudioPort(&log);
    firstPicture.clear();
    const uint64_t before = rig.draw.Ticks();
    // At (30, 40) from variables 7 and 8, 4 x 4 pixels.
    RunList(rig, Script({Cmd(ecPlayMusic, 0, {500, 100, 100, 50}, c.music),
                         Cmd(ecPlayMovie, 0, {1, 7, 8, 4, 4}, "Clip")}));
    EXPECT_EQ(rig.draw.Ticks() - before, 20u);
    EXPECT_EQ(log.Calls, c.calls);
    EXPECT_EQ(RuxgSystem->CurrentMusic.FadeIn, 0);
    ASSERT_FALSE(firstPicture.empty());
    // The presented picture is 320 pixels wide. Screen (31, 41) maps to source ((31 - 30) / 2, (41
    // - 40) / 2) = (0, 0), which is black. Screen (32, 42) maps to (1, 1), the white pixel, stored
    // as 0xFFFF.
    EXPECT_EQ(firstPicture[41 * 320 + 31], 0);
    EXPECT_EQ(firstPicture[42 * 320 + 32], 0xFFFF);
    RuxgSystem->SetAudioPort(nullptr);
  }

  // A movie that cannot be played is skipped with a warning naming it; the wave music
  // starts again and the list goes on.
  TMusicLog log;
  RuxgSystem->SetAudioPort(&log);
  // Stderr is captured so the warning's text can be matched.
  testing::internal::CaptureStderr();
  RunList(rig, Script({Cmd(ecPlayMusic, 0, {0, 100, 100, 50}, "Theme"),
                       Cmd(ecPlayMovie, 0, {0, 0, 0, 320, 240}, "Lost"),
                       Cmd(ecPlayMusic, 0, {0, 100, 100, 50}, "Song")}));
  const std::string warning = testing::internal::GetCapturedStderr();
  EXPECT_NE(warning.find("data/Lost\": No such file or directory"), std::string::npos) << warning;
  // The missing movie still stops and restarts the wave music, then the next play runs, so the
  // list went past the failed command.
  EXPECT_EQ(log.Calls, (std::vector<std::string>{"play Theme.wav", "fadeout 0", "play Theme.wav",
                                                 "play Song.mid"}));
  RuxgSystem->SetAudioPort(nullptr);
}

TEST(LGD_ScripterMap, SystemMusicSoundAndTransitionRoles) {
  TScripterRig rig;
  // The database's battle music is renamed so that "Boss" differs from it and is stored as a
  // replacement.
  rig.dataBase.System().BattleMusic.Name = "Fight";
  RunList(rig, Script({Cmd(ecChangeSystemMusic, 0, {0, 0, 90, 100, 50}, "Boss"),
                       Cmd(ecChangeSystemMusic, 0, {6, 0, 100, 100, 50}, "Lost"),
                       Cmd(ecChangeSystemMusic, 0, {7, 0, 100, 100, 50}, "Nothing"),
                       Cmd(ecChangeSystemSound, 0, {11, 70, 100, 50}, "Gulp"),
                       Cmd(ecChangeSystemSound, 0, {12, 70, 100, 50}, "Nothing"),
                       Cmd(ecChangeTransition, 0, {2, 7}), Cmd(ecChangeTransition, 0, {6, 7})}));
  // Role 0 is battle and role 6 is game over; role 7's "Nothing" does not reach the title music.
  EXPECT_EQ(RuxgSystem->GetSystemMusic(smBattle).Name, "Boss");
  EXPECT_EQ(RuxgSystem->GetSystemMusic(smBattle).Volume, 90);
  EXPECT_EQ(RuxgSystem->GetSystemMusic(smGameOver).Name, "Lost");
  EXPECT_NE(RuxgSystem->GetSystemMusic(smTitle).Name, "Nothing");
  EXPECT_EQ(RuxgSystem->GetSystemSound(ssItemUse).Name, "Gulp");
  // Transition role 2 is the battle-start erase; the loop checks that the {6, 7} command set no
  // role to 7.
  EXPECT_EQ(RuxgSystem->GetTransition(stBattleStartErase), 7);
  for (int role = 0; role < kSystemTransitionCount; ++role)
    if (role != stBattleStartErase) {
      EXPECT_NE(RuxgSystem->GetTransition(TRuxSystemTransition(role)), 7) << role;
    }
  // The database's own battle music again removes the replacement.
  const TRuxMusic& own = rig.dataBase.System().BattleMusic;
  // Replacing the battle music with exactly the database's entry clears the stored replacement
  // instead of keeping a copy.
  RunList(rig, Script({Cmd(ecChangeSystemMusic, 0,
                           {0, own.FadeIn, own.Volume, own.Tempo, own.Balance}, own.Name)}));
  EXPECT_TRUE(RuxgSystem->MusicReplacements[smBattle].Name.empty());
}

TEST(LGD_ScripterMap, MapSettings) {
  TScripterRig rig;
  // Sets the encounter rate to 33, substitutes tile index 0 of the lower layer by 5, and selects
  // chipset 1.
  RunList(rig, Script({Cmd(ecChangeEncounterRate, 0, {33}), Cmd(ecReplaceTile, 0, {0, 0, 5}),
                       Cmd(ecChangeChipSet, 0, {1})}));
  EXPECT_EQ(RuxgMap->GetEncounterSteps(), 33);
  EXPECT_EQ(RuxgMap->LowerSubstitution[0], 5);
  EXPECT_EQ(RuxgMap->ChipSetID, 1);
  // Chipset 9 makes the command throw runtime_error, which passes out of UpdateMain and RunList.
  EXPECT_THROW(RunList(rig, Script({Cmd(ecChangeChipSet, 0, {9})})), std::runtime_error);
}

TEST(LGD_ScripterMap, ScenesThatEventsOpen) {
  struct Case {
    const char* name;
    int32_t code;
    uint8_t scene;
  };
  const Case cases[] = {
      {"menu", ecOpenMenu, TRuxgSystem::kSceneMenu},
      {"save screen", ecOpenSaveScreen, TRuxgSystem::kSceneSaveFile},
      {"game over", ecGameOver, TRuxgSystem::kSceneGameOver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScripterRig rig;
    // The scene command is followed by setting variable 1, which shows whether the list went on in
    // the same update.
    RuxgScripter->StartList(0, Script({Cmd(c.code, 0), SetVar(0, 1, 1)}));
    rig.Main().UpdateMain();
    EXPECT_EQ(RuxgSystem->Scene, c.scene);
    // The list stops for the other scene and goes on when the field is back.
    EXPECT_EQ(rig.Var(1), 0);
  }
  TScripterRig rig;
  RuxgScripter->StartList(0, Script({Cmd(ecReturnToTitle, 0), SetVar(0, 1, 1)}));
  // Returning to the title throws out of the main update. Variable 1 stays 0, so the command after
  // it never ran.
  EXPECT_THROW(rig.Main().UpdateMain(), EOrlithDrawReset);
  EXPECT_EQ(rig.Var(1), 0);
}

// ---- The built player ----

namespace teleport_game {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  // Writes raw bytes in binary mode, so no line-ending translation touches the data.
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Every lower tile is 5000 on chipset 1. The file name comes from map.ID, the id given when the
// map was made.
void WriteMapFile(const fs::path& folder, TRuxMap& map, int width, int height) {
  map.ChipSetID = 1;
  map.Width = width;
  map.Height = height;
  map.LowerLayer.Resize(width, height);
  map.UpperLayer.Resize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) map.LowerLayer.SetTile(x, y, 5000);
  map.SaveMapFile((folder / TRuxBaseMapUnit::MapFileName(map.ID)).string());
}

// Two maps; on map 1 an autorun event stores the party's place, teleports to
// map 2, stores the place again and tints the screen.
void Write(const fs::path& folder) {
  fs::create_directories(folder / "data");
  TRuxDataBase db;
  // The database holds a single hero, who is the whole starting party.
  db.Player().Get(1).Name = "Ren";
  db.System().StartParty = {1};
  db.System().StartPartyCount = 1;
  TMemoryStream dbStream;
  db.SaveSections(dbStream, false);
  WriteBytes(folder / "data" / "$$$.b", dbStream.Bytes());

  TRuxMapTree tree;
  tree.GetOrCreate(1)->Name = "Harbour";
  tree.GetOrCreate(2)->Name = "Island";
  tree.TreeOrder = {1, 2};
  // The party starts on map 1 at (3, 4), which the first stored position must show.
  tree.StartLocation.PartyMapID = 1;
  tree.StartLocation.PartyX = 3;
  tree.StartLocation.PartyY = 4;
  TMemoryStream treeStream;
  tree.SaveTreeToStream(treeStream);
  WriteBytes(folder / "data" / "$$$.f", treeStream.Bytes());

  TRuxMap first(1);
  TRuxEventItem& event = *first.Events.GetOrCreate(1);
  event.X = 10;
  event.Y = 10;
  TRuxEventPageItem& page = event.Pages.Get(1);
  page.Trigger = TRuxgEventItem::kTriggerAutorun;
  // Expected trace: variables 1 to 3 get 1, 3 and 4 before the teleport, and variables 4 to 6 get
  // 2, 17 and 12 after it.
  page.Commands = Script({Cmd(ecStorePartyPosition, 0, {1, 2, 3}), Cmd(ecTeleport, 0, {2, 17, 12}),
                          Cmd(ecStorePartyPosition, 0, {4, 5, 6}),
                          Cmd(ecTintScreen, 0, {40, 50, 60, 70, 0, 0}), Cmd(ecEraseEvent, 0)});
  WriteMapFile(folder, first, 20, 15);
  TRuxMap second(2);
  WriteMapFile(folder, second, 25, 18);
}

}  // namespace teleport_game

TEST(LGD_ScripterMapRun, AnAutorunTeleportMovesThePartyToTheOtherMap) {
  namespace fs = std::filesystem;
  const fs::path player = fs::path(TALMOR_BINARY_DIR) / "talmor";
  ASSERT_TRUE(fs::exists(player));
  // The process id in the folder name keeps simultaneous runs from sharing a folder; any leftover
  // from an earlier run is removed first.
  const fs::path root =
      fs::temp_directory_path() / ("talmor_teleport_run_" + std::to_string(::getpid()));
  fs::remove_all(root);
  teleport_game::Write(root / "game");
  player_run::MarkComplete(root / "game");
  const nlohmann::json dump =
      player_run::RunTestPlay(root / "game", root, "60 decision\n", 300);  // New game.
  // The folder is removed before any assertion, since a failed ASSERT returns at once and would
  // skip the cleanup.
  fs::remove_all(root);
  ASSERT_TRUE(dump["error"].is_null()) << dump.dump();
  EXPECT_EQ(dump["map_id"], 2);
  EXPECT_EQ(dump["party"]["x"], 17);
  EXPECT_EQ(dump["party"]["y"], 12);
  // Variables come back as an object keyed by id strings.
  const nlohmann::json expected = {{"1", 1}, {"2", 3}, {"3", 4}, {"4", 2}, {"5", 17}, {"6", 12}};
  EXPECT_EQ(dump["variables"], expected) << dump.dump();
  // The list went on after the teleport on the new map.
  EXPECT_EQ(dump["screen"]["tint"], nlohmann::json::array({40, 50, 60, 70}));
}

}  // namespace
