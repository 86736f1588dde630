// The party's part of the state dump.
#include "shell/LGD_PartyDump.h"

#include <string>

#include "base/CodePage.h"
#include "battle/LS_Battle.h"
#include "world/LGD_Monster.h"
#include "world/LGD_Party.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_Ship.h"

namespace {

// State IDs are one-based: index s of States stands for state s + 1, and any positive entry counts
// as held, so States {0, 3, 0, 1} gives [2, 4].
nlohmann::ordered_json HeldStates(const TRuxgUnitItem& unit) {
  nlohmann::ordered_json states = nlohmann::ordered_json::array();
  for (size_t s = 0; s < unit.States.size(); ++s)
    if (unit.States[s] > 0) states.push_back(s + 1);
  return states;
}

// The battle under way: its phase and turn, the troop's members and the message lines.
void DumpBattle(nlohmann::ordered_json& dump) {
  // Without a battle scene, or before it has started, the dump gets no "battle" key at all rather
  // than a null one.
  const TRuxBattleScene* battle = BattleScene;
  if (!battle || !battle->Started) return;
  nlohmann::ordered_json& out = dump["battle"];
  out["troop"] = battle->Request.TroopId;
  out["phase"] = battle->Phase;
  out["turn"] = RuxgPartyInfo->TurnCount;
  out["escape_chance"] = battle->EscapeChance;
  out["monsters"] = nlohmann::ordered_json::array();
  for (int i = 0; i < RuxgMonster->Count(); ++i) {
    const TRuxgMonsterItem& monster = *RuxgMonster->Items(i);
    // Every monster of the troop is listed, shown or not; "present" tells which are on screen.
    out["monsters"].push_back({{"position", monster.Position()},
                               {"monster", monster.MonsterId},
                               {"name", ReadableGameText(monster.GetName())},
                               {"hp", monster.Hp},
                               {"sp", monster.Sp},
                               {"states", HeldStates(monster)},
                               {"present", monster.Shown}});
  }
  // While the message lines are closed the array stays empty, so "lines" is there in every battle
  // dump.
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  if (battle->MessageLines.IsOpen())
    for (const std::string& line : battle->MessageLines.Lines)
      lines.push_back(ReadableGameText(line));
  out["lines"] = lines;
}

}  // namespace

void DumpPartyState(nlohmann::ordered_json& dump) {
  // The battle goes first, so in the ordered output "battle", when there is one, comes before
  // "party".
  DumpBattle(dump);
  {
    const TRuxgParty& party = *RuxgParty;
    // This adds to any "party" object already in the dump, overwriting only the keys set here.
    nlohmann::ordered_json& out = dump["party"];
    out["map"] = party.MapID;
    out["x"] = party.X;
    out["y"] = party.Y;
    out["direction"] = party.Direction;
    out["facing"] = party.Facing;
    // True only while a step is under way (positive progress); a party standing on its tile gives
    // false.
    out["moving"] = party.StepProgress > 0;
    out["vehicle"] = party.VehicleType;
    out["aboard"] = party.Aboard;
    out["encounter_counter"] = party.EncounterCounter;
  }
  {
    const TRuxgShip& boat = *RuxgBoat;
    dump["boat"] = {{"map", boat.MapID}, {"x", boat.X}, {"y", boat.Y}};
  }
  {
    const TRuxgPartyInfo& info = *RuxgPartyInfo;
    nlohmann::ordered_json& out = dump["party_info"];
    out["members"] = nlohmann::ordered_json::array();
    for (int i = 0; i < info.MemberCount; ++i) out["members"].push_back(info.MemberID(i));
    out["gold"] = info.Gold;
    out["items"] = nlohmann::ordered_json::array();
    for (int i = 0; i < info.ItemKindCount; ++i)
      out["items"].push_back({{"id", info.ItemIDAt(i)}, {"count", info.ItemCountAt(i)}});
    out["steps"] = info.StepCount;
    // The keys the command line promises at the top: gold, members, items as counts by ID.
    // Copy before inserting: a new top-level key may move the "party_info" entry.
    nlohmann::ordered_json members = out["members"];
    dump["gold"] = info.Gold;
    dump["members"] = std::move(members);
    // JSON object keys are strings, so item 12 held three times becomes {"12": 3}.
    nlohmann::ordered_json counts = nlohmann::ordered_json::object();
    for (int i = 0; i < info.ItemKindCount; ++i)
      counts[std::to_string(info.ItemIDAt(i))] = info.ItemCountAt(i);
    dump["items"] = counts;
    nlohmann::ordered_json actors = nlohmann::ordered_json::array();
    for (int i = 0; i < info.MemberCount; ++i) {
      const TRuxgPlayerItem* actor = RuxgPlayer->Find(info.MemberID(i));
      // A member ID with no player record is skipped, so "actors" can be shorter than "members".
      if (!actor) continue;
      actors.push_back({{"id", actor->ID},
                        {"name", ReadableGameText(actor->GetName())},
                        {"level", actor->Level},
                        {"exp", actor->Exp},
                        {"hp", actor->Hp},
                        {"sp", actor->Sp},
                        {"states", HeldStates(*actor)}});
    }
    dump["actors"] = actors;
  }
}
