/*
 * Checks TRuxgSystem, the game-wide state record. It covers switch and variable arrays that read
 * zero out of range and grow on write up to a cap, the byte save and load, music and sound through
 * an audio port, replacements of database roles, menu sound reservations and face cells.
 * TRecordingPort implements the port and turns each call into a text line or a reservation count,
 * so a test can compare the whole call order at once. Each test that attaches a port or a warning
 * sink detaches it before returning.
 */
#include "world/LGD_System.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/Warnings.h"
#include "world/WorldRig.h"

namespace {

using worldtest::TWorldRig;

// Writes every audio call as one line.
class TRecordingPort final : public TRuxgAudioPort {
public:
  // Only the base name is logged, so the expected lines do not depend on the rig's folder.
  void PlayMusic(const std::string& path) override { Log("play " + Base(path)); }
  void FadeInMusic(int ms) override { Log("fadein " + std::to_string(ms)); }
  void SetMusicVolume(int v) override { Log("volume " + std::to_string(v)); }
  void SetMusicSpeed(int v) override { Log("speed " + std::to_string(v)); }
  void SetMusicPanpot(int v) override { Log("pan " + std::to_string(v)); }
  void FadeOutMusic(int ms) override { Log("fadeout " + std::to_string(ms)); }
  void StopMusic() override { Log("stop"); }
  // The sound test shows the three numbers are the record's Volume, Tempo and Balance, as in
  // "sound Bell 70 150 10".
  void PlaySoundEx(const std::string& path, int v, int t, int b) override {
    Log("sound " + Base(path) + " " + std::to_string(v) + " " + std::to_string(t) + " " +
        std::to_string(b));
  }
  // Reservations are counted, not logged: a reserve adds one and a cancel takes one off. A count
  // of 0 means every reserve was matched. operator[] starts an unseen name at 0.
  void ReserveSound(const std::string& path) override { ++Reserved[Base(path)]; }
  void CancelSound(const std::string& path) override { --Reserved[Base(path)]; }

  std::vector<std::string> Calls;
  std::map<std::string, int> Reserved;

private:
  void Log(const std::string& line) { Calls.push_back(line); }
  // find_last_of returns npos when there is no slash, and npos + 1 wraps to 0. So "a/data/Town"
  // gives "Town" and a bare "Town" is kept whole.
  static std::string Base(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
  }
};

TRuxMusic Music(const std::string& name, int fadeIn, int volume, int tempo, int balance) {
  TRuxMusic music;
  music.Name = name;
  music.FadeIn = fadeIn;
  music.Volume = volume;
  music.Tempo = tempo;
  music.Balance = balance;
  return music;
}

// Ids 0, negative ids and ids above the count all read 0. Writing id 500 grows SwitchCount to 500,
// with zeros below it.
TEST(LGD_System, SwitchesAndVariablesReadZeroOutsideAndGrowWithZeros) {
  TRuxgSystem system;
  EXPECT_EQ(system.GetSwitch(0), 0);
  EXPECT_EQ(system.GetSwitch(1), 0);
  system.SetSwitch(500, 1);
  EXPECT_EQ(system.SwitchCount, 500);
  EXPECT_EQ(system.GetSwitch(500), 1);
  EXPECT_EQ(system.GetSwitch(499), 0);
  EXPECT_EQ(system.GetSwitch(501), 0);
  // Writes to ids 0 and -3 are ignored, so the count stays at 500.
  system.SetSwitch(0, 1);
  system.SetSwitch(-3, 1);
  EXPECT_EQ(system.SwitchCount, 500);

  system.SetVariable(3, -77);
  EXPECT_EQ(system.VariableCount, 3);
  EXPECT_EQ(system.GetVariable(3), -77);
  EXPECT_EQ(system.GetVariable(0), 0);
  EXPECT_EQ(system.GetVariable(4), 0);
}

// The cap is inclusive. kMaxSwitches + 1, kMaxVariables + 1 and INT_MAX are dropped without
// growing anything, while kMaxVariables itself is stored.
TEST(LGD_System, BrokenIdsCannotGrowTheArraysPastTheCap) {
  TRuxgSystem system;
  system.SetSwitch(TRuxgSystem::kMaxSwitches + 1, 1);
  system.SetSwitch(2147483647, 1);
  system.SetVariable(TRuxgSystem::kMaxVariables + 1, 5);
  EXPECT_EQ(system.SwitchCount, 0);
  EXPECT_EQ(system.VariableCount, 0);
  EXPECT_EQ(system.GetSwitch(2147483647), 0);
  system.SetVariable(TRuxgSystem::kMaxVariables, 9);
  EXPECT_EQ(system.GetVariable(TRuxgSystem::kMaxVariables), 9);

  // A save naming a count far past its block, or past the cap: the counts
  // rule within the cap, the arrays follow.
  TRuxgSystem saved;
  saved.SetSwitch(2, 1);
  // The counts are set past what was stored: two switches against a count of two billion, and a
  // variable count of 7 with none set. Loading clamps the switch count to kMaxSwitches and sizes
  // both arrays to their counts, zero-filled.
  saved.SwitchCount = 2000000000;
  saved.VariableCount = 7;
  TRuxgSystem loaded;
  loaded.LoadFromBytes(saved.SaveToBytes());
  EXPECT_EQ(loaded.SwitchCount, TRuxgSystem::kMaxSwitches);
  EXPECT_EQ(loaded.Switches.size(), size_t(TRuxgSystem::kMaxSwitches));
  EXPECT_EQ(loaded.GetSwitch(2), 1);
  EXPECT_EQ(loaded.GetSwitch(3), 0);
  EXPECT_EQ(loaded.Variables.size(), 7u);
}

TEST(LGD_System, RecordRoundTripsAndAFreshOneWritesItsScene) {
  TRuxgSystem system;
  // A default record is pinned by its first three bytes and its last byte, so a change to the
  // layout shows up here.
  const std::vector<uint8_t> fresh = system.SaveToBytes();
  // Scene is a one-byte block, always written; replacements carry empty names.
  ASSERT_GE(fresh.size(), 4u);
  EXPECT_EQ(fresh[0], 1);
  EXPECT_EQ(fresh[1], 1);
  EXPECT_EQ(fresh[2], 0);
  EXPECT_EQ(fresh.back(), 0);

  // Each kind of field gets a non-default value, so a field lost by save or load fails its own
  // check. The untouched slots check that defaults come back as empty names, kNoTransition and
  // true.
  system.Scene = 6;
  system.FrameCount = 1234;
  system.SetSwitch(4, 1);
  system.SetVariable(2, -9);
  system.MessagePosition = 0;
  system.MessageAvoidPlayer = false;
  system.CurrentMusic = Music("Town", 0, 80, 110, 40);
  system.MusicReplacements[smInn] = Music("Rest", 500, 100, 100, 50);
  system.SoundReplacements[ssItemUse].Name = "Chime";
  system.TransitionReplacements[stBattleEndShow] = 3;
  system.SaveAllowed = false;
  system.LastSaveSlot = 9;
  TRuxgSystem copy;
  copy.LoadFromBytes(system.SaveToBytes());
  EXPECT_EQ(copy.Scene, 6);
  EXPECT_EQ(copy.FrameCount, 1234);
  EXPECT_EQ(copy.GetSwitch(4), 1);
  EXPECT_EQ(copy.GetVariable(2), -9);
  EXPECT_EQ(copy.MessagePosition, 0);
  EXPECT_FALSE(copy.MessageAvoidPlayer);
  EXPECT_TRUE(copy.CurrentMusic == system.CurrentMusic);
  EXPECT_TRUE(copy.MusicReplacements[smInn] == system.MusicReplacements[smInn]);
  EXPECT_EQ(copy.MusicReplacements[smBattle].Name, "");
  EXPECT_EQ(copy.SoundReplacements[ssItemUse].Name, "Chime");
  EXPECT_EQ(copy.SoundReplacements[ssCursor].Name, "");
  EXPECT_EQ(copy.TransitionReplacements[stBattleEndShow], 3);
  EXPECT_EQ(copy.TransitionReplacements[stTeleportErase], TRuxgSystem::kNoTransition);
  EXPECT_FALSE(copy.SaveAllowed);
  EXPECT_TRUE(copy.MenuAllowed);
  EXPECT_EQ(copy.LastSaveSlot, 9);
}

// Traced against the list: the first play sends play and fade-in. The same name again only resends
// volume, speed and pan. The second fade-out logs nothing. After the fade the same name restarts,
// and passing true restarts anyway. "(OFF)" sends stop. Every play call ends with volume, speed
// and pan.
TEST(LGD_System, PlayMusicRestartsOnlyWhenForcedStoppedOrRenamed) {
  TWorldRig rig;
  TRecordingPort port;
  TRuxgSystem& system = *RuxgSystem;
  system.SetAudioPort(&port);
  system.PlayMusic(Music("Town", 300, 90, 100, 50));
  system.PlayMusic(Music("Town", 0, 40, 120, 20));
  system.FadeOutMusic(800);
  system.FadeOutMusic(800);  // Already stopped: nothing.
  system.PlayMusic(Music("Town", 0, 40, 120, 20));
  system.PlayMusic(Music("Town", 0, 40, 120, 20), true);
  system.PlayMusic(Music("(OFF)", 0, 100, 100, 50));
  const std::string path = rig.Folder() + "/data/Town";
  EXPECT_EQ(port.Calls,
            (std::vector<std::string>{
                "play Town", "fadein 300", "volume 90",   "speed 100", "pan 50",    "volume 40",
                "speed 120", "pan 20",     "fadeout 800", "play Town", "fadein 0",  "volume 40",
                "speed 120", "pan 20",     "play Town",   "fadein 0",  "volume 40", "speed 120",
                "pan 20",    "stop",       "volume 100",  "speed 100", "pan 50"}));
  // Playing "(OFF)" makes it the current music but leaves MusicStopped false; only StopMusic sets
  // the flag.
  EXPECT_EQ(system.CurrentMusic.Name, "(OFF)");
  EXPECT_FALSE(system.MusicStopped);
  system.StopMusic();
  EXPECT_TRUE(system.MusicStopped);
  system.SetAudioPort(nullptr);
}

TEST(LGD_System, SoundsPlayResolvedAndOffIsSilent) {
  TWorldRig rig;
  TRecordingPort port;
  RuxgSystem->SetAudioPort(&port);
  TRuxSound sound;
  RuxgSystem->PlaySound(sound);  // "(OFF)"
  sound.Name = "Bell";
  sound.Volume = 70;
  sound.Tempo = 150;
  sound.Balance = 10;
  RuxgSystem->PlaySound(sound);
  EXPECT_EQ(port.Calls, (std::vector<std::string>{"sound Bell 70 150 10"}));
  RuxgSystem->SetAudioPort(nullptr);
}

// A name that is a path is refused by the lookup with a warning naming it: the music
// stops (it plays as silence) and the sound is not played, never asked for as "".
TEST(LGD_System, RefusedMusicAndSoundNamesPlayNothing) {
  // The refused music produces the same calls as "(OFF)" in the music test: stop and its three
  // settings, and no play. No sound line appears.
  TWorldRig rig;
  TRecordingPort port;
  std::vector<std::string> warnings;
  // The sink holds a reference to the local vector, so it is reset to nullptr before the vector is
  // destroyed.
  SetWarningSink([&](const std::string& text) { warnings.push_back(text); });
  RuxgSystem->SetAudioPort(&port);
  RuxgSystem->PlayMusic(Music("../Town", 0, 90, 100, 50));
  TRuxSound sound;
  sound.Name = "/etc/Bell";
  RuxgSystem->PlaySound(sound);
  EXPECT_EQ(port.Calls, (std::vector<std::string>{"stop", "volume 90", "speed 100", "pan 50"}));
  const std::string refusal =
      "\" is refused: a name may not hold \"/\", \"\\\", \"..\" or a zero byte";
  EXPECT_EQ(warnings,
            (std::vector<std::string>{"music \"../Town" + refusal, "sound \"/etc/Bell" + refusal}));
  RuxgSystem->SetAudioPort(nullptr);
  SetWarningSink(nullptr);
}

// A value equal to the database's is stored as no replacement, so the getter keeps following later
// database edits. A differing value is stored and then shadows the database.
TEST(LGD_System, RolesFollowTheDataBaseUnlessReplaced) {
  TWorldRig rig;
  TRuxgSystem& system = *RuxgSystem;
  rig.dataBase.System().BattleMusic = Music("Fight", 0, 100, 100, 50);
  rig.dataBase.System().TeleportEraseTransition = 4;

  system.SetSystemMusic(smBattle, Music("Fight", 0, 100, 100, 50));
  EXPECT_EQ(system.MusicReplacements[smBattle].Name, "");
  rig.dataBase.System().BattleMusic.Name = "Fight2";
  EXPECT_EQ(system.GetSystemMusic(smBattle).Name, "Fight2");
  // Differing in one field only is a replacement.
  system.SetSystemMusic(smBattle, Music("Fight2", 0, 99, 100, 50));
  EXPECT_EQ(system.GetSystemMusic(smBattle).Volume, 99);
  rig.dataBase.System().BattleMusic.Name = "Other";
  EXPECT_EQ(system.GetSystemMusic(smBattle).Name, "Fight2");

  // Transitions behave the same way. 4 matches the database and leaves kNoTransition, and 20 is
  // stored. Once the database holds 7, setting 7 clears the replacement again.
  system.SetTransition(stTeleportErase, 4);
  EXPECT_EQ(system.TransitionReplacements[stTeleportErase], TRuxgSystem::kNoTransition);
  system.SetTransition(stTeleportErase, 20);
  EXPECT_EQ(system.GetTransition(stTeleportErase), 20);
  rig.dataBase.System().TeleportEraseTransition = 7;
  system.SetTransition(stTeleportErase, 7);
  EXPECT_EQ(system.GetTransition(stTeleportErase), 7);
  EXPECT_EQ(system.TransitionReplacements[stTeleportErase], TRuxgSystem::kNoTransition);

  // Column x of the picture holds x % 7, so ScanLine(0)[3] reading 3 shows the named graphic was
  // loaded.
  rig.WritePicture("Blue", 160, 80, [](int x, int) { return x % 7; });
  system.SetSystemGraphic("Blue", 1, 1);
  EXPECT_EQ(system.GetSystemGraphicName(), "Blue");
  EXPECT_EQ(system.SystemGraphic.Graphic.ScanLine(0)[3], 3);
  EXPECT_EQ(system.SystemGraphic.WallpaperMode, 1);
  // With the database holding the same name and numbers, the call is no replacement: the stored
  // name is cleared and the wallpaper mode comes from the database.
  rig.dataBase.System().SystemGraphic = "Blue";
  rig.dataBase.System().WindowTiling = 1;
  rig.dataBase.System().MessageFont = 1;
  system.SetSystemGraphic("Blue", 1, 1);
  EXPECT_EQ(system.SystemGraphicName, "");
  EXPECT_EQ(system.GetWallpaperMode(), 1);
}

// Two Clear calls still leave one reservation per named sound. Replacing the cursor sound cancels
// Tick and reserves Buzz. Nothing is reserved under "(OFF)", and detaching the port cancels what
// it held.
TEST(LGD_System, MenuSoundReservationsDoNotPileUp) {
  TWorldRig rig;
  rig.dataBase.System().CursorSound.Name = "Tick";
  rig.dataBase.System().DecisionSound.Name = "Ok";
  TRecordingPort port;
  RuxgSystem->SetAudioPort(&port);
  RuxgSystem->Clear();
  RuxgSystem->Clear();
  TRuxSound buzz;
  buzz.Name = "Buzz";
  RuxgSystem->SetSystemSound(ssCursor, buzz);
  EXPECT_EQ(port.Reserved["Tick"], 0);
  EXPECT_EQ(port.Reserved["Buzz"], 1);
  EXPECT_EQ(port.Reserved["Ok"], 1);
  EXPECT_EQ(port.Reserved["(OFF)"], 0);
  RuxgSystem->SetAudioPort(nullptr);
  EXPECT_EQ(port.Reserved["Buzz"], 0);
  EXPECT_EQ(port.Reserved["Ok"], 0);
}

// The 192 x 192 picture is a 4 x 4 grid of 48-pixel cells, and column 0 of each cell gets 100 more
// to mark its left edge. Index 5 is column 1, row 1, so it reads 6 with a left edge of 106. Index
// 15 reads 16 and 116. Flipping swaps the two edges.
TEST(LGD_System, FaceCellsComeFromTheFourByFourGrid) {
  TWorldRig rig;
  // Each 48 x 48 cell is filled with its cell number + 1.
  rig.WritePicture("Faces", 192, 192, [](int x, int y) {
    return 1 + x / 48 + 4 * (y / 48) + (x % 48 == 0 ? 100 : 0);
  });
  TRuxgSystem& system = *RuxgSystem;
  system.FaceName = "Faces";
  struct Case {
    int index;
    bool flipped;
    int left, right;  // Pixel at column 0 and at column 47 of row 10.
  };
  const Case cases[] = {
      {5, false, 106, 6},                       // The cell at (48, 48).
      {15, false, 116, 16}, {5, true, 6, 106},  // Mirrored.
      {16, false, 0, 0},                        // Outside the grid: no face.
      {-1, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    system.FaceIndex = c.index;
    system.FaceFlipped = c.flipped;
    system.LoadFace();
    ASSERT_EQ(system.FaceSheet.Width(), 48);
    EXPECT_EQ(system.FaceSheet.ScanLine(10)[0], c.left);
    EXPECT_EQ(system.FaceSheet.ScanLine(10)[47], c.right);
  }
  // With MessageFromEvent set, FaceVisible follows the index range: 3 is shown and 16 is not.
  system.MessageFromEvent = true;
  system.FaceIndex = 3;
  EXPECT_TRUE(system.FaceVisible());
  system.FaceIndex = 16;
  EXPECT_FALSE(system.FaceVisible());
  system.FaceName.clear();
  system.LoadFace();
  EXPECT_TRUE(system.FaceSheet.IsEmptyRegion(system.FaceSheet.GetRect()));
}

}  // namespace
