/*
 * Tests for the common event states kept in the game state, next to the database's common events.
 * A helper fills the rig's database with common events. Reset builds one state for each database
 * event, and the tests then check which states start parallel scripts, which count as ready
 * autoruns, and how saved states load back. One test runs a rig frame to show that a ready autorun
 * holds the party.
 */
#include "world/LGD_CmnEvent.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "data/LD_CmnEvent.h"
#include "data/Messages.h"
#include "interpreter/EventCode.h"
#include "world/LGD_ScriptState.h"
#include "world/MovementRig.h"

using namespace movement_rig;

namespace {

namespace VK = VirtualKey;

// The rig's database with common events 1..count, each with the trigger and
// a command besides the end of the list.
void AddCommonEvents(TMovementRig& rig, int count, uint8_t trigger) {
  // The ids start at 1 and run to count. GetOrCreate lets a second call grow the list an earlier
  // call made.
  for (int id = 1; id <= count; ++id) {
    TRuxCommonEventItem& event = *rig.Db().CommonEvent().GetOrCreate(id);
    event.Trigger = trigger;
    event.Commands.Clear();
    event.Commands.Add().Code = ecShowMessage;
    // The default item added last is the end of the list, so the message command is what keeps the
    // list from being empty.
    event.Commands.Add();
  }
}

// Scripts that run nothing and note which states they were handed.
struct TRecordingScripts final : IRuxgScriptRunner {
  void UpdateMain(TRuxgScriptState&) override {}
  // Only the parallel calls are recorded, by address, so a test can check which state objects were
  // run.
  void UpdateParallel(TRuxgScriptState& state) override { parallel.push_back(&state); }
  void UpdateBattle(TRuxgBattleScriptState&) override {}
  bool StartBattlePage(TRuxgBattleScriptState&, int32_t) override { return false; }
  std::vector<const TRuxgScriptState*> parallel;
};

}  // namespace

TEST(LGD_CmnEvent, AParallelCommonEventHandsItsOwnListToTheScripts) {
  TMovementRig rig;
  AddCommonEvents(rig, 2, 4);
  // Trigger 4 is the parallel trigger in the autorun test's table. Event 2 waits on switch 3,
  // which the rig leaves off.
  TRuxCommonEventItem& waiting = rig.Db().CommonEvent().Get(2);
  waiting.SwitchRequired = true;
  waiting.SwitchId = 3;  // Off.
  TRuxgCommonEvent& states = rig.State().CommonEvent();
  states.Reset();
  TRecordingScripts scripts;
  for (int i = 0; i < states.Count(); ++i) TRuxgCommonEvent::RunParallel(*states.Items(i), scripts);
  const TRuxgScriptState& first = states.GetAt(0).Interpreter;
  ASSERT_EQ(scripts.parallel, (std::vector<const TRuxgScriptState*>{&first}));
  ASSERT_TRUE(first.IsRunning());
  // The interpreter's top frame runs event 1's own command list and records event 1 as where it
  // came from.
  EXPECT_EQ(first.TopFrame().List, rig.Db().CommonEvent().Get(1).Commands);
  EXPECT_EQ(first.TopFrame().Origin.Kind, TRuxgListOrigin::TKind::CommonEvent);
  EXPECT_EQ(first.TopFrame().Origin.Id, 1);
  EXPECT_FALSE(states.GetAt(1).Interpreter.IsRunning());
}

TEST(LGD_CmnEvent, ResetGivesEachDatabaseCommonEventAState) {
  TMovementRig rig;
  TRuxgCommonEvent states;
  AddCommonEvents(rig, 3, 0);
  // The state made before Reset does not survive it; the states then come only from the three
  // database events, in id order.
  states.GetOrCreate(9);
  states.Reset();
  ASSERT_EQ(states.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(states.GetAt(i).ID, i + 1);
  try {
    states.GetAt(3);
    ADD_FAILURE() << "no error past the end";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), Msg::kInvalidCommonEvent);
  }
}

TEST(LGD_CmnEvent, ReadyAutorunNeedsTheTriggerTheSwitchAndCommands) {
  struct Case {
    const char* name;
    uint8_t trigger;
    bool switchRequired, switchOn, onlyEnd;
    bool ready;
  };
  const Case cases[] = {
      {"autorun", 3, false, false, false, true},
      {"parallel", 4, false, false, false, false},
      {"decision key", 0, false, false, false, false},
      {"switch OFF", 3, true, false, false, false},
      {"switch ON", 3, true, true, false, true},
      {"only the end of the list", 3, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMovementRig rig;
    AddCommonEvents(rig, 1, c.trigger);
    TRuxCommonEventItem& event = rig.Db().CommonEvent().Get(1);
    event.SwitchRequired = c.switchRequired;
    event.SwitchId = 7;
    RuxgSystem->SetSwitch(7, c.switchOn ? 1 : 0);
    if (c.onlyEnd) {
      event.Commands.Clear();
      event.Commands.Add();
    }
    TRuxgCommonEvent& states = rig.State().CommonEvent();
    states.Reset();
    EXPECT_EQ(TRuxgCommonEvent::IsReadyAutorun(states.GetAt(0)), c.ready);
    // Both the single-state check and the check over all states must agree for each case.
    EXPECT_EQ(states.AnyReadyAutorun(), c.ready);
    // A ready autorun common event holds the party.
    rig.Place(*RuxgParty, 5, 5);
    rig.Frame({VK::Right});
    EXPECT_EQ(RuxgParty->X, c.ready ? 5 : 6);
  }
}

TEST(LGD_CmnEvent, SavedStatesCountOnlyForTheSameDatabaseVersion) {
  for (bool sameVersion : {true, false}) {
    SCOPED_TRACE(sameVersion);
    TMovementRig rig;
    AddCommonEvents(rig, 2, 0);
    TRuxgCommonEvent states;
    states.Reset();
    states.GetOrCreate(5);  // A state the database no longer has a common event for.
    TMemoryStream saved;
    states.SaveToStream(saved);

    // The database now has three events and a file save count of 4, and that count is compared
    // with the count the party holds.
    AddCommonEvents(rig, 3, 0);
    rig.Db().System().FileSaveCount = 4;
    RuxgParty->DatabaseSaveCount = sameVersion ? 4 : 3;
    saved.Seek(0);
    states.Reset();
    states.LoadFromStream(saved);
    // Every common event of the database has its state either way.
    EXPECT_EQ(states.Count(), sameVersion ? 4 : 3);
    EXPECT_EQ(states.Find(5) != nullptr, sameVersion);
    EXPECT_NE(states.Find(3), nullptr);
  }
}
