// The place an error of an event command names: told by whoever starts the list, or
// found again from the list for a frame that came without one (as a loaded save's do).
#include <gtest/gtest.h>

#include <string>

#include "interpreter/ScripterRig.h"

namespace {

using namespace scriptertest;

// Change HP of actor 9, whom the rig's database lacks.
TRuxEventScriptLine HealMissingActor() { return Cmd(ecChangeHp, 0, {1, 9, 0, 0, 10}); }

// The message of the error the next frame raises, or "" when none does.
std::string ErrorOfFrame(TScripterRig& rig) {
  try {
    rig.Frame();
  } catch (const ERuxEventError& error) {
    EXPECT_EQ(error.Reason(), Msg::kInvalidHero);
    return error.what();
  } catch (const std::exception& error) {
    return std::string("not placed: ") + error.what();
  }
  return "";
}

}  // namespace

TEST(LGD_ScripterPlace, AnErrorNamesTheListTheCommandIsIn) {
  TScripterRig rig;
  rig.map.Events.GetOrCreate(3);  // Named before the rig writes the map.
  rig.map.Events.Get(3).Name = "Gate";
  rig.AddEvent(3, 4, 4, 0, Script({SetVar(0, 1, 1), HealMissingActor()}));
  rig.CommonEvent(2, Script({HealMissingActor()})).Name = "Blessing";

  // Started by the decision key: the page tells its place.
  RuxgMap->Events.Get(3).Started = true;
  EXPECT_EQ(ErrorOfFrame(rig), "data/0001.m: event 3 \"Gate\", page 1, line 2: Invalid Hero");

  // A called common event names itself, not its caller.
  RuxgScripter->StartList(3, Script({CallCommon(0, 2)}), TRuxgListOrigin::MapEvent(1, 3, 1));
  EXPECT_EQ(ErrorOfFrame(rig), "data/$$$.b: common event 2 \"Blessing\", line 1: Invalid Hero");

  // Frames without an origin find it from their list: the event's page, a common event.
  RuxgScripter->StartList(3, rig.map.Events.Get(3).Pages.Get(1).Commands);
  EXPECT_EQ(ErrorOfFrame(rig), "data/0001.m: event 3 \"Gate\", page 1, line 2: Invalid Hero");
  RuxgScripter->StartList(0, Script({HealMissingActor()}));
  EXPECT_EQ(ErrorOfFrame(rig), "data/$$$.b: common event 2 \"Blessing\", line 1: Invalid Hero");
  // A list that is no one's goes out as it was.
  RuxgScripter->StartList(0, Script({SetVar(0, 1, 1), SetVar(0, 1, 2), HealMissingActor()}));
  EXPECT_EQ(ErrorOfFrame(rig), "not placed: Invalid Hero");
}
