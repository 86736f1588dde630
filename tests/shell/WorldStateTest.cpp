/*
 * Checks the JSON that describes a game. A run that stops before its game loads carries only its
 * error. The map, party, switches, variables and music read back as they were set. Random bytes in
 * names, messages and errors dump as valid UTF-8 under three code pages. The tests work on the
 * program-wide state that the rig installs.
 */
#include "shell/WorldState.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "battle/LS_Battle.h"
#include "device/OrlithCodePage.h"
#include "ui/RigGame.h"
#include "world/LGD_Monster.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Picture.h"
#include "world/LGD_Player.h"
#include "world/WorldRig.h"

namespace {

// A run that ends before its game is loaded (a missing game folder, a damaged database)
// has nothing of a game to show, though its state exists from the start.
TEST(WorldState, ARunEndedBeforeItsGameLoadedDumpsTheErrorAlone) {
  worldtest::TWorldRig rig;
  // The system's scene is 6, yet the dump says 0: with false as the third argument, only ticks,
  // scene, frame count and error are written, and ordered_json keeps them in that order.
  RuxgSystem->Scene = 6;
  const nlohmann::ordered_json dump = GameStateDump(0, "No game", false);
  std::vector<std::string> keys;
  for (const auto& [key, value] : dump.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"ticks", "scene", "frame_count", "error"}));
  EXPECT_EQ(dump["scene"], 0);
  EXPECT_EQ(dump["error"], "No game");
}

TEST(WorldState, DumpNamesMapPartySwitchesVariablesAndMusic) {
  worldtest::TWorldRig rig;
  RuxgParty->MapID = 3;
  RuxgParty->X = 7;
  RuxgParty->Y = 8;
  RuxgSystem->SetSwitch(2, 1);
  RuxgSystem->SetSwitch(9, 1);
  // Switch 9 is set and then cleared again, so only switches that are on end up in the list.
  RuxgSystem->SetSwitch(9, 0);
  RuxgSystem->SetSwitch(12, 1);
  RuxgSystem->SetVariable(4, -5);
  // Variable 5 holds 0 and is left out; the variables that are kept are keyed by their number as
  // text.
  RuxgSystem->SetVariable(5, 0);
  RuxgSystem->CurrentMusic.Name = "Town";
  nlohmann::ordered_json dump;
  DumpWorldState(dump);
  EXPECT_EQ(dump["map_id"], 3);
  EXPECT_EQ(dump["party"], (nlohmann::ordered_json{{"x", 7}, {"y", 8}, {"direction", 2}}));
  EXPECT_EQ(dump["switches_on"], (nlohmann::ordered_json{2, 12}));
  EXPECT_EQ(dump["variables"], (nlohmann::ordered_json{{"4", -5}}));
  EXPECT_EQ(dump["music"], "Town");
  RuxgSystem->StopMusic();
  DumpWorldState(dump);
  EXPECT_EQ(dump["music"], "(OFF)");
}

// Whatever bytes the game holds in its names and messages, the dump is valid UTF-8,
// and a name that decodes whole reads as it decodes (battle lines are the window's,
// which takes its own marks out of them).
TEST(WorldState, DumpIsValidUtf8WhateverBytesTheGameHolds) {
  worldtest::TWorldRig rig;
  TRuxDataBase& db = rig.dataBase;
  db.Player().GetOrCreate(1);
  db.System().StartParty = {1};
  db.System().StartPartyCount = 1;
  db.Monster().GetOrCreate(1);
  db.Item().GetOrCreate(1);
  rig.saveData->ClearAll();
  TRigGame played(rig.draw, rig.input, rig.dataBase, rig.mapTree, rig.map, *rig.saveData);
  // The battle is started, its monster 1 points at database monster 1, and its message lines are
  // cleared, so the dump has a battle section to fill.
  TRuxBattleScene battle(played.game, {});
  BattleScene = &battle;
  RuxgMonster->GetOrCreate(1)->MonsterId = 1;
  battle.Started = true;
  battle.MessageLines.ClearLines();

  // A fixed seed gives the same byte strings on every run.
  std::mt19937 random(12);
  const auto bytes = [&] {
    std::string text(random() % 16, '\0');
    // Lengths run from 0 to 15; about one byte in four is printable ASCII (0x20 to 0x7E), and the
    // rest take any value.
    for (char& c : text) c = char(random() % 4 == 0 ? 0x20 + random() % 0x5F : random() % 256);
    return text;
  };
  for (const char* codePage : {"Shift-JIS", "WINDOWS-1252", "WINDOWS-1251"}) {
    SetGameCodePage(codePage);
    const TCodePage converter(codePage);
    for (int round = 0; round < 300; ++round) {
      const std::string actor = bytes(), monster = bytes(), item = bytes(), picture = bytes(),
                        music = bytes(), error = bytes();
      db.Player().Get(1).Name = actor;
      db.Monster().Get(1).Name = monster;
      db.Item().Get(1).Name = item;
      const std::string file = picture + "x";  // Shown: a name that is not empty.
      RuxgPicture->Find(1)->FileName = file;
      RuxgSystem->CurrentMusic.Name = music;
      battle.MessageLines.SetLine(0, actor + " uses " + item + "!");
      battle.MessageLines.SetLine(1, monster);
      const nlohmann::ordered_json dump = GameStateDump(7, "data/" + picture + ".png: " + error);
      std::string text;
      // nlohmann's dump throws on text that is not valid UTF-8, so no throw means the dump is
      // valid.
      ASSERT_NO_THROW(text = dump.dump()) << codePage << " round " << round;
      const nlohmann::json back = nlohmann::json::parse(text);
      const std::pair<const std::string&, const nlohmann::json&> shown[] = {
          {actor, back.at("actors").at(0).at("name")},
          {monster, back.at("battle").at("monsters").at(0).at("name")},
          {file, back.at("pictures").at(0).at("file")},
          {music, back.at("music")},
      };
      // Only names that the code page decodes whole are compared; the others need only have dumped
      // without error.
      for (const auto& [raw, json] : shown)
        if (const std::optional<std::string> decoded = converter.Decode(raw)) {
          EXPECT_EQ(json, *decoded) << codePage;
        }
    }
  }
  // Puts back the code page and clears the global pointer to the battle scene, which is local to
  // this test and ends with it.
  SetGameCodePage("Shift-JIS");
  BattleScene = nullptr;
}

}  // namespace
