// The interpreters in the world: events and common events that start lists,
// parallel pages, erasing, character references, the message window gates.
#include <gtest/gtest.h>

#include "interpreter/ScripterRig.h"
#include "ui/GameMessage.h"

namespace {

using namespace scriptertest;

TEST(LGD_ScripterWorld, AStartedMapEventRunsBeforeAReadyCommonEvent) {
  TScripterRig rig;
  TRuxCommonEventItem& common = rig.CommonEvent(1, Script({SetVar(0, 1, 1), AddVar(0, 3, 10)}));
  common.Trigger = 3;  // Autorun.
  common.SwitchRequired = true;
  common.SwitchId = 1;
  // The map event turns the common event's switch off after it has run:
  // variable 3 shows the order (1 when the map event ran first).
  TRuxgEventItem& event =
      rig.AddEvent(1, 5, 4, 0, Script({AddVar(0, 3, 1), Cmd(ecChangeSwitches, 0, {0, 1, 0, 1})}));
  RuxgSystem->SetSwitch(1, 1);
  event.Start();
  rig.Main().UpdateMain();
  // Both started in the same frame: the map event's frame on top ran first and
  // switched the common event off, which still ran to its end.
  EXPECT_EQ(rig.Var(3), 11);
  EXPECT_EQ(rig.Var(1), 1);
  EXPECT_FALSE(event.Started);
  EXPECT_FALSE(RuxgScripter->IsRunning());
}

TEST(LGD_ScripterWorld, AnEventRunningItsListKeepsFramesEventAndActionKey) {
  TScripterRig rig;
  TRuxgEventItem& event = rig.AddEvent(
      2, 5, 4, 0,
      Script({Wait(0, 1), Cmd(ecConditionalBranch, 0, {8}), SetVar(1, 1, 1), EndIf(0)}));
  event.Direction = event.Facing = 1;
  event.Start();  // By the decision key: it turns to the party below it.
  event.StartedByDecision = true;
  EXPECT_EQ(event.Facing, 2);
  rig.Main().UpdateMain();
  ASSERT_TRUE(RuxgScripter->IsRunning());
  EXPECT_EQ(RuxgScripter->TopFrame().EventId, 2);
  EXPECT_TRUE(RuxgScripter->TopFrame().ByActionKey);
  EXPECT_TRUE(event.Running);
  // The party and the event wait while the foreground runs.
  EXPECT_FALSE(event.CheckBump());
  for (int frame = 0; frame < 10; ++frame) rig.Main().UpdateMain();
  EXPECT_EQ(rig.Var(1), 1);
  EXPECT_FALSE(event.Running);  // Handed back, turned back.
  EXPECT_EQ(event.Facing, 1);
}

TEST(LGD_ScripterWorld, AnErasedEventOnlyLosesItsRequest) {
  TScripterRig rig;
  rig.AddEvent(1, 3, 3, 0, Script({SetVar(0, 1, 1)}));
  rig.AddEvent(2, 4, 4, 0, Script({SetVar(0, 2, 1)}));  // Makes the events anew.
  TRuxgEventItem& first = RuxgMap->Events.Get(1);
  TRuxgEventItem& second = RuxgMap->Events.Get(2);
  first.Start();
  second.Start();
  first.Active = false;
  rig.Main().UpdateMain();
  EXPECT_EQ(rig.Var(1), 0);
  EXPECT_EQ(rig.Var(2), 1);
  EXPECT_FALSE(first.Started);
}

TEST(LGD_ScripterWorld, EraseEventLetsTheListGoOn) {
  TScripterRig rig;
  TRuxgEventItem& event = rig.AddEvent(1, 3, 3, 3, Script({Cmd(ecEraseEvent, 0), SetVar(0, 1, 1)}));
  rig.Frame();  // The autorun event starts itself and the foreground runs it.
  EXPECT_FALSE(event.Active);
  EXPECT_EQ(rig.Var(1), 1);
  rig.Frame();
  EXPECT_FALSE(RuxgScripter->IsRunning());
}

TEST(LGD_ScripterWorld, AParallelPageRunsInTheEventsOwnInterpreter) {
  TScripterRig rig;
  // Page 1 counts; switch 2 brings page 2, which counts another variable.
  TRuxgEventItem& event =
      rig.AddEvent(1, 3, 3, 4, Script({AddVar(0, 1, 1), Wait(0, 0)}), 2, Script({AddVar(0, 2, 1)}));
  // One pass per frame: the second frame only reaches the end of the list.
  for (int frame = 0; frame < 3; ++frame) rig.Frame();
  EXPECT_EQ(rig.Var(1), 2);
  EXPECT_FALSE(RuxgScripter->IsRunning());  // The foreground has nothing to do with it.
  EXPECT_EQ(event.Interpreter.TopFrame().EventId, 1);
  RuxgSystem->SetSwitch(2, 1);
  RuxgMap->Events.RefreshAll();  // The page changes: its interpreter starts afresh.
  EXPECT_FALSE(event.Interpreter.IsRunning());
  rig.Frame();
  EXPECT_EQ(rig.Var(1), 2);
  EXPECT_EQ(rig.Var(2), 1);
}

TEST(LGD_ScripterWorld, ErasingAParallelEventStopsItsPass) {
  TScripterRig rig;
  TRuxgEventItem& event =
      rig.AddEvent(1, 3, 3, 4, Script({AddVar(0, 1, 1), Cmd(ecEraseEvent, 0), AddVar(0, 2, 1)}));
  rig.Frame();
  EXPECT_EQ(rig.Var(1), 1);
  EXPECT_EQ(rig.Var(2), 0);
  EXPECT_FALSE(event.Active);
  rig.Frame();
  EXPECT_EQ(rig.Var(2), 0);
}

TEST(LGD_ScripterWorld, AParallelCommonEventFreezesWhileItsSwitchIsOff) {
  TScripterRig rig;
  TRuxCommonEventItem& common =
      rig.CommonEvent(1, Script({AddVar(0, 1, 1), Wait(0, 0), AddVar(0, 2, 1), Wait(0, 0)}));
  common.Trigger = 4;
  common.SwitchRequired = true;
  common.SwitchId = 5;
  RuxgCommonEvent->Reset();
  RuxgSystem->SetSwitch(5, 1);
  rig.Frame();
  EXPECT_EQ(rig.Var(1), 1);
  EXPECT_EQ(rig.Var(2), 0);
  RuxgSystem->SetSwitch(5, 0);
  for (int frame = 0; frame < 5; ++frame) rig.Frame();
  EXPECT_EQ(rig.Var(2), 0);
  RuxgSystem->SetSwitch(5, 1);
  rig.Frame();  // It goes on from the same line.
  EXPECT_EQ(rig.Var(1), 1);
  EXPECT_EQ(rig.Var(2), 1);
}

TEST(LGD_ScripterWorld, CharacterReferencesAndCallsOfEventPages) {
  TScripterRig rig;
  // Event 3 at (7, 8): its page puts the x of "this event" into variable 1.
  rig.AddEvent(3, 7, 8, 0, Script({Cmd(ecChangeVariables, 0, {0, 1, 0, 0, 6, 10005, 1})}));
  // A list of no event reads event 3's y and calls its page through variables.
  RuxgScripter->StartList(
      0, Script({Cmd(ecChangeVariables, 0, {0, 2, 0, 0, 6, 3, 2}), SetVar(0, 5, 3), SetVar(0, 6, 1),
                 Cmd(ecCallEvent, 0, {2, 5, 6})}));
  rig.Main().UpdateMain();
  EXPECT_EQ(rig.Var(2), 8);
  EXPECT_EQ(rig.Var(1), 7);  // The called page ran as event 3.
  // A list of event 3 calls its own page by 10005.
  RuxgScripter->StartList(3, Script({SetVar(0, 1, 0), Cmd(ecCallEvent, 0, {1, 10005, 1})}));
  rig.Main().UpdateMain();
  EXPECT_EQ(rig.Var(1), 7);
  // A missing event, and "this event" in a list without one.
  for (int32_t reference : {99, 10005}) {
    SCOPED_TRACE(reference);
    RuxgScripter->StartList(0, Script({Cmd(ecChangeVariables, 0, {0, 1, 0, 0, 6, reference, 1})}));
    try {
      rig.Main().UpdateMain();
      FAIL() << "found";
    } catch (const ERuxError& error) {
      EXPECT_STREQ(error.what(), "Invalid Event Name");
    }
  }
}

TEST(LGD_ScripterWorld, CommandsThatChangeWhatPagesTestRefreshTheEvents) {
  TScripterRig rig;
  TRuxgEventItem& event =
      rig.AddEvent(1, 3, 3, 0, Script({SetVar(0, 9, 1)}), 4, Script({SetVar(0, 9, 2)}));
  ASSERT_EQ(event.PageID(), 1);
  RuxgScripter->StartList(0, Script({Cmd(ecChangeSwitches, 0, {0, 4, 0, 0})}));
  rig.Main().UpdateMain();
  EXPECT_EQ(event.PageID(), 2);
}

struct TWindowRig : TScripterRig {
  TWindowRig()
      : window({saveData->System().SystemGraphic, draw, input, dataBase, *saveData}, false),
        saved(MessageWindow),
        savedPool(MessagePool) {
    MessageWindow = &window;
    MessagePool = &pool;
  }
  ~TWindowRig() {
    MessageWindow = saved;
    MessagePool = savedPool;
  }
  TRuxMessageWindow window;
  TRuxMessagePool pool;
  TRuxMessageWindow* saved;
  TRuxMessagePool* savedPool;
};

TEST(LGD_ScripterWorld, CommandsWaitForTheMessageWindow) {
  struct Case {
    const char* name;
    int32_t code;
    bool open, closing, continued;
    bool runs;
  };
  const Case cases[] = {
      {"a message while one is up", ecShowMessage, true, false, false, false},
      {"a message in the closing frame of a chain", ecShowMessage, true, true, true, true},
      {"a message while closing without a chain", ecShowChoices, true, true, false, false},
      {"a teleport while closing", ecTeleport, true, true, true, false},
      {"a teleport once the window is gone", ecTeleport, false, false, false, true},
      {"a variable while one is up", ecChangeVariables, true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TWindowRig rig;
    if (c.open) rig.window.Open();
    if (c.closing) rig.window.StartClosing();
    rig.window.Continued = c.continued;
    // A teleport that runs needs a map to go to: the party's own place.
    const std::vector<int32_t> params =
        c.code == ecTeleport ? std::vector<int32_t>{1, 5, 5} : std::vector<int32_t>{};
    RuxgScripter->StartList(0, Script({Cmd(c.code, 0, params)}));
    EXPECT_EQ(rig.Main().Step(), c.runs);
    EXPECT_EQ(RuxgScripter->TopFrame().Index, c.runs ? 1 : 0);
  }
}

TEST(LGD_ScripterWorld, QueuedLinesFillTheWindowAPageAtATime) {
  TWindowRig rig;
  for (const char* line : {"", "Ren is now level 4.", "", "Ren learned Heal.", "a", "b", "c", "d"})
    rig.pool.Push(line);
  RuxgScripter->StartList(0, Script({SetVar(0, 1, 1)}));
  rig.Main().UpdateMain();
  // The leading empty line is dropped, the second ends the page.
  EXPECT_EQ(rig.window.Lines, (std::vector<std::string>{"Ren is now level 4."}));
  EXPECT_TRUE(RuxgScripter->WaitingForMessage);
  EXPECT_EQ(rig.Var(1), 0);  // The list waits while lines are queued.
  rig.window.Close();
  rig.Main().UpdateMain();
  EXPECT_EQ(rig.window.LineCount(), 4);
  EXPECT_EQ(rig.pool.Count(), 1);
}

TEST(LGD_ScripterWorld, AnInnStayIsPaidOnceTheWindowIsGone) {
  TWindowRig rig;
  RuxgPartyInfo->AddGold(30);
  RuxgScripter->StartList(0, Script({SetVar(0, 1, 1)}));
  rig.window.Open();
  rig.window.InnPending = true;
  rig.window.InnPrice = 50;
  rig.window.ResultSlot = TRuxResultSlot(RuxgScripter->BranchSlotAccess(1, 0));
  RuxgScripter->TopFrame().BranchSlot(0) = 0;  // Stay.
  EXPECT_FALSE(rig.Main().Step());
  rig.window.Close();
  EXPECT_TRUE(rig.Main().Step());
  EXPECT_FALSE(rig.window.InnPending);
  EXPECT_EQ(RuxgPartyInfo->Gold, 0);  // Never below 0.
  EXPECT_EQ(rig.Var(1), 1);
}

}  // namespace
