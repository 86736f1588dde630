// The authors' check of numbers that name records: one command at a time against a
// small database and map, and the whole check on a game whose events name an actor
// it lacks.
#include "check/ReferenceCheck.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/GameFolders.h"
#include "check/GameCheck.h"
#include "data/DataBaseObj.h"
#include "data/LD_CmnEvent.h"
#include "data/LD_Map.h"
#include "data/LD_MonGroup.h"
#include "fixtures/MissingActorGame.h"
#include "interpreter/EventCode.h"

namespace fs = std::filesystem;
using fixture_files::Line;
using fixture_files::Lines;

namespace {

// Chooses the scope of a checked command: only map events see the map, and only battle events see
// a troop.
enum class TList { MapEvent, CommonEvent, BattleEvent };

// Four actors, one of each other record, ten switches and variables; a map with
// events 1 (one page) and 2; a troop of one monster.
struct TReferenceWorld {
  // Records 1 to 4 for actors, 1 for most other kinds and 1 to 10 for switches and variables; the
  // messages below that say "which has switches 1 to 10" rest on these ranges.
  TReferenceWorld() {
    for (int id = 1; id <= 4; ++id) db.Player().GetOrCreate(id);
    db.Item().GetOrCreate(1);
    db.Skill().GetOrCreate(1);
    db.Status().GetOrCreate(1);
    db.Animation().GetOrCreate(1);
    db.ChipSet().GetOrCreate(1);
    db.CommonEvent().GetOrCreate(1);
    // Troop 1 has exactly one member, which is why messages speak of "a troop of 1".
    db.MonGroup().GetOrCreate(1)->Members.GetOrCreate(1)->MonsterId = 1;
    for (int id = 1; id <= 10; ++id) {
      db.Switch().GetOrCreate(id);
      db.Variable().GetOrCreate(id);
    }
    // Only events 1 and 2 exist, so event 3 is missing, and calling page 2 of event 1 fails
    // because event 1 has only one page.
    map.Events.GetOrCreate(1);
    map.Events.GetOrCreate(2);
  }
  // "line: error: message" for each finding of the one command.
  std::vector<std::string> Check(const TRuxEventScriptLine& line, TList list) {
    // A null map leaves event numbers in common and battle lists unchecked, which is why event 3
    // in a common event gives no finding.
    const TReferenceScope scope{db, list == TList::MapEvent ? &map : nullptr,
                                list == TList::BattleEvent ? db.MonGroup().Find(1) : nullptr};
    std::vector<std::string> texts;
    // The command is the only line of its list, so every finding reads "1: ".
    for (const TListFinding& finding : CheckReferences(Lines({line}), scope))
      texts.push_back(std::to_string(finding.Line) + ": " +
                      (finding.Warning ? "warning: " : "error: ") + finding.Message);
    return texts;
  }
  TRuxDataBase db;
  TRuxMap map;
};

}  // namespace

// Each case checks one command and lists the exact text expected. A record that the game would
// use, such as an item given or a skill learned, gives an error naming the message with which the
// game ends; removing, testing or forgetting a missing record, or a switch or variable past the
// database's range, gives only a warning.
TEST(ReferenceCheck, EachKindOfNumberTheGameLacks) {
  struct Case {
    const char* what;
    TRuxEventScriptLine line;
    TList list;
    std::vector<std::string> findings;
  };
  const Case cases[] = {
      {"actor of an actor command",
       Line(ecChangeHp, 0, {1, 5, 0, 0, 10}),
       TList::MapEvent,
       {"1: error: actor 5 is not in the database: the game ends with \"Invalid Hero\""}},
      {"actor the database has", Line(ecChangeHp, 0, {1, 4, 0, 0, 10}), TList::MapEvent, {}},
      {"actor's name",
       Line(ecChangeActorName, 0, {0}, "X"),
       TList::CommonEvent,
       {"1: error: actor 0 is not in the database: the game ends with \"Invalid Hero\""}},
      {"actor removed from the party",
       Line(ecChangeParty, 0, {1, 0, 9}),
       TList::MapEvent,
       {"1: warning: actor 9 is not in the database"}},
      {"actor in a battle branch",
       Line(ecBattleBranch, 0, {2, 7}),
       TList::BattleEvent,
       {"1: error: actor 7 is not in the database: the game ends with \"Invalid Hero\""}},
      {"event on the map",
       Line(ecFlashCharacter, 0, {3}),
       TList::MapEvent,
       {"1: error: event 3 is not on this map: the game ends with \"Invalid Event Name\""}},
      {"event of a common event's list: its map is not known",
       Line(ecFlashCharacter, 0, {3}),
       TList::CommonEvent,
       {}},
      {"this event outside a map event",
       Line(ecSetMoveRoute, 0, {10005}),
       TList::CommonEvent,
       {"1: error: \"this event\" in a list that belongs to no map event: the game ends with "
        "\"Invalid Event Name\""}},
      {"the party and this event on a map", Line(ecSwapEvents, 0, {10005, 2}), TList::MapEvent, {}},
      {"called page",
       Line(ecCallEvent, 0, {1, 1, 2}),
       TList::MapEvent,
       {"1: error: event 1 has no page 2: the game ends with \"Invalid Event Page\""}},
      {"called common event",
       Line(ecCallEvent, 0, {0, 3}),
       TList::BattleEvent,
       {"1: error: common event 3 is not in the database: the game ends with \"Invalid Common "
        "Event\""}},
      {"animation on the map",
       Line(ecShowAnimation, 0, {2, 10001}),
       TList::MapEvent,
       {"1: error: battle animation 2 is not in the database: the game ends with \"Invalid Name "
        "Of Battle Animations\""}},
      {"the plain attack in battle",
       Line(ecShowBattleAnimation, 0, {0, 0}),
       TList::BattleEvent,
       {}},
      {"tile set",
       Line(ecChangeChipSet, 0, {2}),
       TList::MapEvent,
       {"1: error: tile set 2 is not in the database: the game ends with \"Invalid ChipSet "
        "Name\""}},
      {"item given",
       Line(ecChangeItems, 0, {0, 0, 8, 0, 1}),
       TList::MapEvent,
       {"1: error: item 8 is not in the database: the game ends with \"Invalid Item\" once a "
        "list shows it"}},
      {"item tested",
       Line(ecConditionalBranch, 0, {4, 8, 0}),
       TList::MapEvent,
       {"1: warning: item 8 is not in the database"}},
      {"item equipped",
       Line(ecChangeEquipment, 0, {0, 0, 0, 0, 8}),
       TList::MapEvent,
       {"1: error: item 8 is not in the database: the game ends with \"Invalid Item\""}},
      {"goods of a shop",
       Line(ecOpenShop, 0, {0, 0, 0, 0, 1, 6}),
       TList::MapEvent,
       {"1: error: item 6 is not in the database: the game ends with \"Invalid Item\" as the "
        "shop lists it"}},
      {"skill learned",
       Line(ecChangeSkills, 0, {0, 0, 0, 0, 4}),
       TList::MapEvent,
       {"1: error: skill 4 is not in the database: the game ends with \"Invalid Skill\" once a "
        "list shows it"}},
      {"skill forgotten",
       Line(ecChangeSkills, 0, {0, 0, 1, 0, 4}),
       TList::MapEvent,
       {"1: warning: skill 4 is not in the database"}},
      {"state given",
       Line(ecChangeState, 0, {0, 0, 0, 3}),
       TList::MapEvent,
       {"1: error: state 3 is not in the database: the game ends with \"Invalid Condition\""}},
      {"state taken from a monster",
       Line(ecChangeMonsterState, 0, {0, 1, 3}),
       TList::BattleEvent,
       {"1: warning: state 3 is not in the database"}},
      {"troop",
       Line(ecStartBattle, 0, {0, 2}),
       TList::MapEvent,
       {"1: error: troop 2 is not in the database: the game ends with \"Invalid Monsters Group\" "
        "as the battle starts"}},
      {"monster of the troop",
       Line(ecShowMonster, 0, {1}),
       TList::BattleEvent,
       {"1: error: monster 2 of a troop of 1: the game ends with \"Invalid Monster Chara\""}},
      {"switch",
       Line(ecChangeSwitches, 0, {0, 11, 0, 0}),
       TList::MapEvent,
       {"1: warning: switch 11 is not in the database, which has switches 1 to 10"}},
      {"switch range",
       Line(ecChangeSwitches, 0, {1, 5, 12, 0}),
       TList::MapEvent,
       {"1: warning: switches 5 to 12 go past those of the database, which has switches 1 to 10"}},
      {"variable of a variable command's operand",
       Line(ecChangeVariables, 0, {0, 1, 0, 0, 1, 0}),
       TList::CommonEvent,
       {"1: warning: variable 0 is not in the database, which has variables 1 to 10"}},
      {"variables of a teleport",
       Line(ecTeleportByVariables, 0, {1, 2, 30}),
       TList::MapEvent,
       {"1: warning: variable 30 is not in the database, which has variables 1 to 10"}},
  };
  // One world serves every case; the troop is looked up in it only for battle-event cases.
  TReferenceWorld world;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(world.Check(c.line, c.list), c.findings);
  }

  // A battle page's conditions: the monster's and the actor's HP are looked up last.
  TRuxBattleEventPageItem page(1);
  using T = TRuxBattleEventTrigger;
  // Switch 3 is in the database, so it adds nothing; index 2 is shown as monster 3, one past the
  // troop's one member, and actor 9 is missing.
  page.Trigger.Flags = T::kSwitchA | T::kMonsterHp | T::kActorHp;
  page.Trigger.SwitchAId = 3;
  page.Trigger.MonsterIndex = 2;
  page.Trigger.ActorId = 9;
  std::vector<std::string> texts;
  // The page is checked against troop 1 and the database; each message ends by saying it applies
  // once the page's other conditions hold.
  for (const TListFinding& finding :
       CheckBattlePageReferences(page, *world.db.MonGroup().Find(1), world.db))
    texts.push_back(finding.Message);
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "monster 3 of a troop of 1: the game ends with \"Invalid Monster Chara\" "
                       "once the page's other conditions hold",
                       "actor 9 is not in the database: the game ends with \"Invalid Hero\" once "
                       "the page's other conditions hold"}));
}

// The game is written to a temporary folder named after the process id, so concurrent runs do not
// share it; the folder is removed before writing, clearing leftovers, and again after the check.
TEST(ReferenceCheck, TheCheckFindsTheMissingActorWhereverItIsNamed) {
  const fs::path game =
      fs::temp_directory_path() / ("talmor_reference_check_" + std::to_string(::getpid()));
  fs::remove_all(game);
  // The map event, the common event and the troop's page each heal actor 5.
  missing_actor_game::Write(game, missing_actor_game::TWhere::MapEvent);
  // The current folders are saved so they can be put back right after the check, before any
  // expectation runs, leaving later tests with the folders they had.
  const std::string oldFolder = ExeFolder, oldPackage = RuntimePackageFolder();
  SetGameFolder(game.string());
  SetRuntimePackageFolder("");
  const TCheckReport report = CheckGame(ExeFolder, "Shift-JIS");
  SetGameFolder(oldFolder.empty() ? "." : oldFolder);
  SetRuntimePackageFolder(oldPackage);
  fs::remove_all(game);

  std::ostringstream text;
  // The expected text groups findings by file and map, then by event and page; each place string
  // must be followed directly by the missing-actor error.
  WriteCheckText(report, text);
  const std::string missing =
      "error: actor 5 is not in the database: the game ends with \"Invalid Hero\"\n";
  for (const std::string place :
       {"data/0001.m, map 1 \"Village\":\n  event 1 \"Elder\" (2, 2), page 1:\n    line 3: ",
        "  common event 2 \"Blessing\":\n    line 5: ",
        "  troop 1 \"Slimes\", page 1:\n    line 2: "})
    EXPECT_NE(text.str().find(place + missing), std::string::npos) << text.str();
  // Exactly three errors: one for each of the map event, the common event and the troop page.
  EXPECT_EQ(report.Count(TCheckFinding::TSeverity::Error), 3) << text.str();
}
