/*
 * Tests of the script interpreter, TRuxgScriptState, and the code that drives it: the frame stack
 * and its branch slots, saving and loading, stepping one line, key input, control flow,
 * conditions, calls, the per-frame budget, and parallel and battle lists. Most tests build a
 * TScripterRig, which sets the shared globals such as RuxgScripter, RuxgSystem and RuxgParty, then
 * start a list with StartList and drive it through Step, UpdateMain, UpdateParallel or
 * UpdateBattle. Results are read back with rig.Var. The first argument of each line helper
 * (SetVar, IfSwitch, Else, EndIf and the rest) is the line's indent.
 */
#include "interpreter/LGD_Scripter.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "base/ProgramFlags.h"
#include "interpreter/EventCode.h"
#include "interpreter/ScripterRig.h"
#include "world/LGD_Player.h"

namespace {

using namespace scriptertest;

// ---- The frame stack ----

TEST(LGD_Scripter, FramesPushPopAndSlotsGrowWithZeros) {
  // A fresh interpreter has no frames, so TopFrame has nothing to return and throws ERuxError.
  TRuxgScriptState scripter;
  EXPECT_FALSE(scripter.IsRunning());
  try {
    scripter.TopFrame();
    FAIL() << "no frame";
  } catch (const ERuxError& error) {
    EXPECT_STREQ(error.what(), "Invalid Event Name");
  }
  const TRuxEventScriptList list = Script({SetVar(0, 1, 5)});
  // StartList makes the bottom frame: ID 1, the given event 7, index 0 and the given list.
  scripter.StartList(7, list);
  TRuxgScriptData& bottom = scripter.TopFrame();
  EXPECT_EQ(bottom.ID, 1);
  EXPECT_EQ(bottom.EventId, 7);
  EXPECT_EQ(bottom.Index, 0);
  EXPECT_EQ(bottom.List, list);
  // Writing slot 3 of an empty slot vector grows it to four zero-filled entries, {0,0,0,9}, and
  // SlotCount follows as 4.
  bottom.BranchSlot(3) = 9;
  EXPECT_EQ(bottom.BranchSlots, (std::vector<uint8_t>{0, 0, 0, 9}));
  EXPECT_EQ(bottom.SlotCount, 4);

  // PushList hands out the next frame ID, 2, and the new frame becomes the top.
  TRuxgScriptData& called = scripter.PushList(0, Script({}));
  EXPECT_EQ(called.ID, 2);
  EXPECT_EQ(&scripter.TopFrame(), &called);
  // The slot access follows its frame, not an address; a popped frame takes nothing.
  const std::function<uint8_t*()> slot = scripter.BranchSlotAccess(2, 5);
  // The access looks up frame ID 2 on each call, so writing through it lands in the called frame's
  // slot 5.
  ASSERT_NE(slot(), nullptr);
  *slot() = 4;
  EXPECT_EQ(called.BranchSlot(5), 4);
  // After the pop only ID 1 is left, so the same access now yields null instead of an address into
  // a freed frame.
  scripter.Frames.Pop();
  EXPECT_EQ(slot(), nullptr);
  EXPECT_EQ(&scripter.TopFrame(), &bottom);

  // StartList begins anew.
  scripter.WaitFrames = 3;
  // Restarting drops both frames and clears the wait of 3 frames back to 0.
  scripter.StartList(0, list);
  EXPECT_EQ(scripter.Frames.Count(), 1);
  EXPECT_EQ(scripter.WaitFrames, 0);

  // An interpreter that is gone takes its slots with it: the message window may still
  // hold an inn's slot of a parallel event whose map was left (found by the event fuzzer,
  // which read the freed interpreter).
  auto parallel = std::make_unique<TRuxgScriptState>();
  parallel->StartList(0, list);
  const std::function<uint8_t*()> orphan = parallel->BranchSlotAccess(1, 0);
  ASSERT_NE(orphan(), nullptr);
  // Destroying the whole interpreter, not just popping a frame, must also turn the access into
  // null.
  parallel.reset();
  EXPECT_EQ(orphan(), nullptr);
}

TEST(LGD_Scripter, SaveKeepsTheWholeStackAndEveryFlag) {
  TScripterRig rig;
  TRuxgScriptState& scripter = *RuxgScripter;
  scripter.StartList(3, Script({SetVar(0, 1, 5), Cmd(ecShowMessage, 1, {}, "Hi")}));
  scripter.TopFrame().Index = 1;
  scripter.TopFrame().ByActionKey = true;
  scripter.TopFrame().BranchSlot(2) = 255;
  scripter.PushList(0, Script({Wait(0, 4)}));
  scripter.WaitingForMessage = scripter.EndOnEscape = scripter.WaitingForMoves = true;
  scripter.WaitingForKey = scripter.KeyDirections = scripter.KeyCancel = true;
  scripter.KeyVariable = 300;
  scripter.WaitFrames = 17;

  // The state is saved with two frames, a nonzero index, the action-key flag, a slot value of 255
  // and every wait flag set.
  const std::vector<uint8_t> bytes = scripter.SaveToBytes();
  // LoadFromBytes compares this count with the map's; with the two equal the stack is kept (the
  // next test shows the other case).
  RuxgParty->MapSaveCount = rig.map.FileSaveCount;  // Saved on this version of the map.
  TRuxgScriptState copy;
  copy.LoadFromBytes(bytes);
  ASSERT_EQ(copy.Frames.Count(), 2);
  const TRuxgScriptData& bottom = *copy.Frames.Items(0);
  EXPECT_EQ(bottom.List, scripter.Frames.Items(0)->List);
  EXPECT_EQ(bottom.Index, 1);
  EXPECT_EQ(bottom.EventId, 3);
  EXPECT_TRUE(bottom.ByActionKey);
  EXPECT_EQ(bottom.BranchSlots, (std::vector<uint8_t>{0, 0, 255}));
  EXPECT_TRUE(bottom.Serialized.empty());  // Only while saving and loading.
  EXPECT_EQ(copy.Frames.Items(1)->List, scripter.Frames.Items(1)->List);
  EXPECT_TRUE(copy.WaitingForMessage && copy.EndOnEscape && copy.WaitingForMoves &&
              copy.WaitingForKey);
  EXPECT_TRUE(copy.KeyDirections && copy.KeyCancel);
  // KeyDecision was never set, so it must load as false: each flag is kept on its own.
  EXPECT_FALSE(copy.KeyDecision);
  EXPECT_EQ(copy.WaitFrames, 17);
  // Variable 300 survives; its low byte stays where a byte-only reader finds it.
  EXPECT_EQ(copy.KeyVariable, 300);
  // The bytes are records of a BER id, a BER length and that many bytes, ending at id 0; this walk
  // skips every record but 22.
  TMemoryStream stream(bytes);
  bool sawLowByte = false;
  for (int32_t id = ReadBer(stream); id != 0; id = ReadBer(stream)) {
    const size_t length = ReadBerLength(stream);
    if (id == 22) {
      // Record 22 holds exactly one byte: 300 is 256 + 44, so the low byte must be 44.
      ASSERT_EQ(length, 1u);
      sawLowByte = stream.Bytes()[stream.Position()] == 44;
    }
    stream.Seek(stream.Position() + length);
  }
  EXPECT_TRUE(sawLowByte);
}

TEST(LGD_Scripter, LoadingDropsTheStackOfAnEditedMap) {
  TScripterRig rig;
  RuxgScripter->StartList(0, Script({SetVar(0, 1, 5)}));
  RuxgScripter->WaitFrames = 4;
  const std::vector<uint8_t> bytes = RuxgScripter->SaveToBytes();
  RuxgParty->MapSaveCount = rig.map.FileSaveCount;
  TRuxgScriptState same;
  same.LoadFromBytes(bytes);
  EXPECT_EQ(same.Frames.Count(), 1);
  // One more than the saved count means the map was edited since the save: loading leaves no
  // frames and no wait.
  RuxgParty->MapSaveCount = rig.map.FileSaveCount + 1;
  TRuxgScriptState edited;
  edited.LoadFromBytes(bytes);
  EXPECT_FALSE(edited.IsRunning());
  EXPECT_EQ(edited.WaitFrames, 0);
}

// ---- Step ----

TEST(LGD_Scripter, StepRunsOneLineAndUnknownCodesDoNothing) {
  TScripterRig rig;
  TRuxgScriptState& scripter = *RuxgScripter;
  // Code 99999 is not a known command: Step moves past it to index 1 and variable 1 stays 0.
  scripter.StartList(0, Script({Cmd(99999, 0, {1, 2}), SetVar(0, 1, 5)}));
  EXPECT_TRUE(rig.Main().Step());
  EXPECT_EQ(scripter.TopFrame().Index, 1);
  EXPECT_EQ(rig.Var(1), 0);
  EXPECT_TRUE(rig.Main().Step());
  EXPECT_EQ(rig.Var(1), 5);
  // With the index past the last line, Step ends the list and still reports true; it reports false
  // only while a line waits.
  EXPECT_TRUE(rig.Main().Step());  // The end of the list.
  EXPECT_FALSE(scripter.IsRunning());
}

TEST(LGD_Scripter, StepWaitsForForcedRoutesToFinishOnePass) {
  TScripterRig rig;
  TRuxgScriptState& scripter = *RuxgScripter;
  scripter.StartList(0, Script({Cmd(ecWaitForAllMoves, 0), SetVar(0, 1, 5)}));
  // The wait command runs at once and only sets WaitingForMoves; the next line waits for it.
  EXPECT_TRUE(rig.Main().Step());
  EXPECT_TRUE(scripter.WaitingForMoves);
  TRuxMoveRouteItem turn;
  turn.Code = 13;  // Any command: the route only has to be unfinished.
  RuxgParty->StartForcedRoute({turn}, false, true, 3);
  // With an unfinished forced route Step returns false and the index stays at 1.
  EXPECT_FALSE(rig.Main().Step());
  EXPECT_EQ(scripter.TopFrame().Index, 1);
  RuxgParty->RouteDone = true;  // One pass done, even though it repeats.
  EXPECT_TRUE(rig.Main().Step());
  EXPECT_FALSE(scripter.WaitingForMoves);
  EXPECT_EQ(rig.Var(1), 5);
}

TEST(LGD_Scripter, KeyInputWaitsForAnAcceptedKey) {
  TScripterRig rig;
  TRuxgScriptState& scripter = *RuxgScripter;
  // Variable 4 := key; directions and decision accepted, cancel not.
  scripter.StartList(0, Script({Cmd(ecKeyInput, 0, {4, 1, 1, 1, 0}), SetVar(0, 1, 5)}));
  rig.Keys({VirtualKey::Space});
  // The command polls again: the decision key pressed before it does not count.
  EXPECT_TRUE(rig.Main().Step());
  EXPECT_TRUE(scripter.WaitingForKey);
  // Space is still held, not newly pressed, so the command keeps waiting.
  EXPECT_FALSE(rig.Main().Step());
  rig.Keys({});
  // Clearing the keys first makes Escape a new press; cancel is not accepted, so it is ignored.
  rig.Keys({VirtualKey::Escape});
  EXPECT_FALSE(rig.Main().Step());
  EXPECT_EQ(rig.Var(4), 0);
  rig.Keys({VirtualKey::Down, VirtualKey::Up});  // The later direction in the order wins.
  EXPECT_TRUE(rig.Main().Step());
  // Up's code is 4, the value variable 4 receives.
  EXPECT_EQ(rig.Var(4), 4);
  EXPECT_FALSE(scripter.WaitingForKey);
  EXPECT_EQ(rig.Var(1), 5);
}

TEST(LGD_Scripter, KeyCodesReadPressedOrHeldKeys) {
  TScripterRig rig;
  TRuxgScriptState& scripter = *RuxgScripter;
  struct Case {
    const char* name;
    std::set<int> keys;
    bool directions, decision, cancel;
    int waiting, held;
  };
  // The expected codes are 2 for left, 3 for right, 4 for up, 5 for decision and 6 for cancel;
  // decision beats a direction and cancel beats decision, and a key whose kind is not accepted
  // reads as 0.
  const Case cases[] = {
      {"nothing accepted", {VirtualKey::Left, VirtualKey::Space}, false, false, false, 0, 0},
      {"left", {VirtualKey::Left}, true, false, false, 2, 2},
      {"right", {VirtualKey::Right}, true, true, true, 3, 3},
      {"decision over a direction", {VirtualKey::Up, VirtualKey::Space}, true, true, false, 5, 5},
      {"cancel over decision", {VirtualKey::Space, VirtualKey::Escape}, false, true, true, 6, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing first makes each case's keys new presses, so the waiting and held readings agree.
    rig.Keys({});
    rig.Keys(c.keys);
    scripter.KeyDirections = c.directions;
    scripter.KeyDecision = c.decision;
    scripter.KeyCancel = c.cancel;
    EXPECT_EQ(rig.Main().ReadKeyCode(true), c.waiting);
    EXPECT_EQ(rig.Main().ReadKeyCode(false), c.held);
  }
  // Held, not newly pressed: only the held reading sees it.
  rig.Keys({VirtualKey::Right});
  // The second identical call leaves Right held without a new press.
  rig.Keys({VirtualKey::Right});
  scripter.KeyDirections = true;
  EXPECT_EQ(rig.Main().ReadKeyCode(true), 0);
  EXPECT_EQ(rig.Main().ReadKeyCode(false), 3);
}

// ---- Control flow ----

// Runs a list on the foreground interpreter until it ends (or 100 frames).
void RunToEnd(TScripterRig& rig, const TRuxEventScriptList& list, int slot = -1) {
  RuxgScripter->StartList(0, list);
  // Case lines at indent 0 pick their branch from this slot.
  if (slot >= 0) RuxgScripter->TopFrame().BranchSlot(0) = uint8_t(slot);
  // The 100-frame cap turns a list that never ends into a failed check instead of a hang.
  for (int frame = 0; frame < 100 && RuxgScripter->IsRunning(); ++frame) rig.Main().UpdateMain();
  EXPECT_FALSE(RuxgScripter->IsRunning());
}

TEST(LGD_Scripter, ControlFlowConstructs) {
  struct Case {
    const char* name;
    TRuxEventScriptList list;
    std::map<int, int32_t> variables;  // Expected; every other of 1..9 stays 0.
    std::set<int> switchesOn;
    int slot = -1;  // Preset slot of indent 0, or none.
  };
  // In the second break case: pass 1 sets variable 1 to 1, the if fails, and the break leaves past
  // the inner loop's end line, so variable 3 becomes 1 and the outer loop repeats; pass 2 makes
  // variable 3 equal 2; pass 3 reaches 3 and jumps to label 1, setting variable 4 to 9. The inner
  // loop never runs, so variable 2 stays 0. With slot 4, the {0} case is skipped, the first {4}
  // case runs and the second {4} is skipped.
  const Case cases[] = {
      {"true branch runs its body and skips the else",
       Script({IfSwitch(0, 1), SetVar(1, 1, 10), Else(0), SetVar(1, 2, 20), EndIf(0),
               SetVar(0, 3, 1)}),
       {{1, 10}, {3, 1}},
       {1}},
      {"false branch runs the else",
       Script({IfSwitch(0, 1), SetVar(1, 1, 10), Else(0), SetVar(1, 2, 20), EndIf(0),
               SetVar(0, 3, 1)}),
       {{2, 20}, {3, 1}},
       {}},
      {"false branch skips deeper lines of its body",
       Script({IfSwitch(0, 1), IfSwitch(1, 2), SetVar(2, 1, 1), Else(1), SetVar(2, 1, 2), EndIf(1),
               Else(0), SetVar(1, 2, 3), EndIf(0)}),
       {{2, 3}},
       {2}},
      {"nested branches",
       Script({IfSwitch(0, 1), IfSwitch(1, 2), SetVar(2, 1, 1), Else(1), SetVar(2, 1, 2), EndIf(1),
               Else(0), SetVar(1, 2, 3), EndIf(0)}),
       {{1, 2}},
       {1}},
      {"false branch without an else",
       Script({IfSwitch(0, 1), SetVar(1, 1, 1), EndIf(0), SetVar(0, 2, 5)}),
       {{2, 5}},
       {}},
      {"loop left by a break",
       Script({Loop(0), AddVar(1, 1, 1), IfVar(1, 1, 1, 3), Break(2), EndIf(1), EndLoop(0),
               SetVar(0, 2, 7)}),
       {{1, 3}, {2, 7}},
       {}},
      {"a break leaves by the first end-of-loop line after it",
       Script({Loop(0), AddVar(1, 1, 1), IfVar(1, 1, 1, 3), Jump(2, 1), EndIf(1), Break(1), Loop(1),
               AddVar(2, 2, 1), EndLoop(1), AddVar(1, 3, 1), EndLoop(0), Label(0, 1),
               SetVar(0, 4, 9)}),
       {{1, 3}, {3, 2}, {4, 9}},
       {}},
      {"a break outside any loop ends the list", Script({Break(0), SetVar(0, 1, 1)}), {}, {}},
      {"a jump goes to the first of two equal labels",
       Script({Jump(0, 5), SetVar(0, 1, 1), Label(0, 5), AddVar(0, 2, 1), Label(0, 5),
               AddVar(0, 3, 1)}),
       {{2, 1}, {3, 1}},
       {}},
      {"a backward jump",
       Script({Label(0, 2), AddVar(0, 1, 1), IfVar(0, 1, 4, 4), Jump(1, 2), EndIf(0)}),
       {{1, 4}},
       {}},
      {"a jump to a missing label does nothing",
       Script({Jump(0, 7), SetVar(0, 1, 1)}),
       {{1, 1}},
       {}},
      {"an end of loop without its loop does nothing",
       Script({EndLoop(0), SetVar(0, 1, 1)}),
       {{1, 1}},
       {}},
      {"end event ends the list",
       Script({SetVar(0, 1, 1), EndEvent(0), SetVar(0, 2, 1)}),
       {{1, 1}},
       {}},
      {"the case of the slot's value runs, later cases skip",
       Script({Cmd(ecChoiceCase, 0, {0}), SetVar(1, 1, 1), Cmd(ecChoiceCase, 0, {4}),
               SetVar(1, 2, 1), Cmd(ecChoiceCase, 0, {4}), SetVar(1, 3, 1), Cmd(ecEndChoices, 0)}),
       {{2, 1}},
       {},
       4},
      {"outcome cases: defeat is 2",
       Script({Cmd(ecVictoryCase, 0), SetVar(1, 1, 1), Cmd(ecEscapeCase, 0), SetVar(1, 2, 1),
               Cmd(ecDefeatCase, 0), SetVar(1, 3, 1), Cmd(ecEndBattleCases, 0)}),
       {{3, 1}},
       {},
       2},
      {"shop cases",
       Script({Cmd(ecShopTradedCase, 0), SetVar(1, 1, 1), Cmd(ecShopNoTradeCase, 0),
               SetVar(1, 2, 1), Cmd(ecEndShopCases, 0)}),
       {{2, 1}},
       {},
       1},
      {"inn cases",
       Script({Cmd(ecInnStayCase, 0), SetVar(1, 3, 1), Cmd(ecInnLeaveCase, 0), SetVar(1, 4, 1),
               Cmd(ecEndInnCases, 0)}),
       {{3, 1}},
       {},
       0},
      {"a comment's continuation lines are skipped",
       Script({Cmd(ecComment, 0, {}, "a"), Cmd(ecCommentLine, 0, {}, "b"), SetVar(0, 1, 1)}),
       {{1, 1}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh rig for each case keeps switches and variables from carrying over.
    TScripterRig rig;
    for (int id : c.switchesOn) RuxgSystem->SetSwitch(id, 1);
    RunToEnd(rig, c.list, c.slot);
    // All of variables 1 to 9 are checked, so a branch that ran when it should not is caught as a
    // nonzero value.
    for (int id = 1; id <= 9; ++id) {
      const auto it = c.variables.find(id);
      EXPECT_EQ(rig.Var(id), it == c.variables.end() ? 0 : it->second) << "variable " << id;
    }
  }
}

TEST(LGD_Scripter, CommentSkipsItsContinuationLinesInOneStep) {
  TScripterRig rig;
  RuxgScripter->StartList(0, Script({Cmd(ecComment, 0), Cmd(ecCommentLine, 0),
                                     Cmd(ecCommentLine, 0), SetVar(0, 1, 1)}));
  // One Step takes the comment and both continuation lines, moving the index from 0 to 3.
  EXPECT_TRUE(rig.Main().Step());
  EXPECT_EQ(RuxgScripter->TopFrame().Index, 3);
}

TEST(LGD_Scripter, ConditionKinds) {
  struct Case {
    const char* name;
    std::vector<int32_t> params;
    void (*setUp)();
    bool holds;
  };
  const auto none = [] {};
  // The first parameter picks the kind: 0 switch, 1 variable, 2 timer, 3 gold, 4 item, 5 actor, 6
  // facing, 7 vehicle, 8 action key; 10 is unknown and fails. For variables the last parameter
  // compares: 0 equal, 1 at least, 2 at most, 3 greater, 4 less, 5 not equal, and 6 fails.
  const Case cases[] = {
      {"switch on, is on", {0, 3, 0}, [] { RuxgSystem->SetSwitch(3, 1); }, true},
      {"switch on, is off", {0, 3, 0}, none, false},
      {"switch off, is off", {0, 3, 1}, none, true},
      {"variable = constant", {1, 2, 0, 7, 0}, [] { RuxgSystem->SetVariable(2, 7); }, true},
      {"variable >= constant", {1, 2, 0, 8, 1}, [] { RuxgSystem->SetVariable(2, 7); }, false},
      {"variable <= constant", {1, 2, 0, 7, 2}, [] { RuxgSystem->SetVariable(2, 7); }, true},
      {"variable > variable",
       {1, 2, 1, 3, 3},
       [] {
         RuxgSystem->SetVariable(2, 7);
         RuxgSystem->SetVariable(3, 6);
       },
       true},
      {"variable < variable",
       {1, 2, 1, 3, 4},
       [] {
         RuxgSystem->SetVariable(2, 7);
         RuxgSystem->SetVariable(3, 6);
       },
       false},
      {"variable != constant", {1, 2, 0, 7, 5}, [] { RuxgSystem->SetVariable(2, 7); }, false},
      {"variable, unknown comparison", {1, 2, 0, 0, 6}, none, false},
      {"timer at least", {2, 10, 0}, [] { RuxgPartyInfo->SetTimerSeconds(10); }, true},
      {"timer at most", {2, 9, 1}, [] { RuxgPartyInfo->SetTimerSeconds(10); }, false},
      {"gold at least", {3, 100, 0}, [] { RuxgPartyInfo->AddGold(100); }, true},
      {"gold at most", {3, 99, 1}, [] { RuxgPartyInfo->AddGold(100); }, false},
      {"item possessed", {4, 2, 0}, [] { RuxgPartyInfo->AddItem(2, 1); }, true},
      {"item not possessed", {4, 2, 1}, [] { RuxgPartyInfo->AddItem(2, 1); }, false},
      {"actor in the party", {5, 1, 0}, none, true},
      {"actor not in the party", {5, 2, 0}, none, false},
      {"party faces down", {6, 10001, 2}, [] { RuxgParty->Facing = 2; }, true},
      {"boat faces left", {6, 10002, 3}, [] { RuxgBoat->Facing = 3; }, true},
      {"facing out of range", {6, 10001, 4}, [] { RuxgParty->Facing = 0; }, false},
      {"aboard the ship",
       {7, 1},
       [] {
         RuxgParty->Aboard = true;
         RuxgParty->VehicleType = 2;
       },
       true},
      {"aboard the boat, asked for the ship",
       {7, 1},
       [] {
         RuxgParty->Aboard = true;
         RuxgParty->VehicleType = 1;
       },
       false},
      {"started by the decision key",
       {8},
       [] { RuxgScripter->TopFrame().ByActionKey = true; },
       true},
      {"not started by the decision key", {8}, none, false},
      {"unknown kind", {10}, none, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScripterRig rig;
    // Actor 2 exists but is never added, so the "not in the party" case tests membership, not
    // existence.
    rig.dataBase.Player().GetOrCreate(2);  // An actor outside the party.
    RuxgPlayer->ResetActors();
    TRuxEventScriptLine branch = Cmd(ecConditionalBranch, 0, c.params);
    RuxgScripter->StartList(0,
                            Script({branch, SetVar(1, 1, 1), Else(0), SetVar(1, 1, 2), EndIf(0)}));
    RuxgPartyInfo->AddMember(1);
    // The case's setup runs after StartList, since the 'decision key' case changes the top frame,
    // and before the one frame that evaluates the branch.
    c.setUp();
    rig.Main().UpdateMain();
    // The true side writes 1 to variable 1 and the else side writes 2.
    EXPECT_EQ(rig.Var(1), c.holds ? 1 : 2);
  }
}

// ---- Calls ----

TEST(LGD_Scripter, EndEventInACalledListReturnsToTheCallerInTheSameFrame) {
  TScripterRig rig;
  rig.CommonEvent(1, Script({SetVar(0, 1, 1), EndEvent(0), SetVar(0, 2, 1)}));
  RuxgScripter->StartList(0,
                          Script({CallCommon(0, 1), SetVar(0, 3, 1), Wait(0, 1), SetVar(0, 4, 1)}));
  // In one frame the common event sets variable 1, EndEvent pops back to the caller, variable 3 is
  // set and the one-tenth wait stops the frame; variable 2 is never reached.
  rig.Main().UpdateMain();
  EXPECT_EQ(rig.Var(1), 1);
  EXPECT_EQ(rig.Var(2), 0);
  EXPECT_EQ(rig.Var(3), 1);
  // The called frame is gone and only the bottom frame remains.
  EXPECT_EQ(RuxgScripter->Frames.Count(), 1);
}

TEST(LGD_Scripter, CallsStopAtTheLimit) {
  TScripterRig rig;
  // A common event that counts and calls itself.
  rig.CommonEvent(1, Script({AddVar(0, 1, 1), CallCommon(0, 1)}));
  RuxgScripter->StartList(0, Script({CallCommon(0, 1)}));
  try {
    // Without waits the whole recursion fits in the first frame: 1 call from the bottom plus 1000
    // frames of two lines is 2001 commands.
    for (int frame = 0; frame < 10; ++frame) rig.Main().UpdateMain();
    FAIL() << "no limit";
  } catch (const ERuxEventError& error) {
    // The call that fails is the common event's own, on its second line.
    EXPECT_EQ(error.Reason(), "Events Call Limit Exceeded");
    EXPECT_STREQ(error.what(),
                 "data/$$$.b: common event 1 \"\", line 2: Events Call Limit Exceeded");
  }
  // The check saw 1001 frames: the bottom one and 1000 calls.
  EXPECT_EQ(RuxgScripter->Frames.Count(), 1001);
  // Each of the 1000 common-event frames added 1 before calling again.
  EXPECT_EQ(rig.Var(1), 1000);
}

TEST(LGD_Scripter, CallingAMissingCommonEventLeavesTheStack) {
  TScripterRig rig;
  RuxgScripter->StartList(0, Script({CallCommon(0, 9)}));
  // The failed call throws without pushing anything.
  EXPECT_THROW(rig.Main().UpdateMain(), ERuxError);
  // Only the bottom frame remains.
  EXPECT_EQ(RuxgScripter->Frames.Count(), 1);
}

// ---- Frames per command ----

// Frames from the wait command until the next command has run.
int FramesUntilSet(TScripterRig& rig, int tenths) {
  // Counts frames after the wait's own frame until variable 1 is set, up to 1000.
  RuxgScripter->StartList(0, Script({Wait(0, tenths), SetVar(0, 1, 1)}));
  rig.Main().UpdateMain();  // The wait runs in this frame.
  int frames = 0;
  while (RuxgSystem->GetVariable(1) == 0 && frames < 1000) {
    rig.Main().UpdateMain();
    ++frames;
  }
  return frames;
}

TEST(LGD_Scripter, WaitsCountTenthsOfASecond) {
  struct Case {
    int tenths, frames;
  };
  // One tenth costs six frames and ten cost sixty; zero or negative tenths still leave one frame
  // before the next command runs.
  for (const Case c : {Case{0, 1}, Case{1, 6}, Case{10, 60}, Case{-3, 1}}) {
    SCOPED_TRACE(c.tenths);
    TScripterRig rig;
    EXPECT_EQ(FramesUntilSet(rig, c.tenths), c.frames);
  }
}

TEST(LGD_Scripter, AForegroundLoopWithoutWaitsRunsTheBudgetPerFrame) {
  TScripterRig rig;
  RuxgScripter->StartList(0, Script({Loop(0), AddVar(1, 1, 1), EndLoop(0)}));
  rig.Main().UpdateMain();
  // 10000 commands: the loop line, then 4999 passes of two lines and one more add.
  EXPECT_EQ(rig.Var(1), 5000);
  rig.Main().UpdateMain();
  // The second frame starts at the end-of-loop line and runs another 10000 commands: 5000 pairs,
  // 5000 more adds.
  EXPECT_EQ(rig.Var(1), 10000);
}

TEST(LGD_Scripter, TheForegroundStopsWhenACommandLeavesTheField) {
  TScripterRig rig;
  RuxgScripter->StartList(0, Script({SetVar(0, 1, 1), SetVar(0, 2, 1)}));
  // The scene is checked after each command, not before the first: variable 1 is set, then the
  // frame stops before variable 2.
  RuxgSystem->Scene = TRuxgSystem::kSceneMenu;
  rig.Main().UpdateMain();
  EXPECT_EQ(rig.Var(1), 1);
  EXPECT_EQ(rig.Var(2), 0);
}

TEST(LGD_Scripter, TheForegroundWaitsWhileThePartyBoards) {
  TScripterRig rig;
  RuxgScripter->StartList(0, Script({SetVar(0, 1, 1)}));
  // While the party boards, the foreground runs no command at all.
  RuxgParty->Boarding = true;
  rig.Main().UpdateMain();
  EXPECT_EQ(rig.Var(1), 0);
  RuxgParty->Boarding = false;
  // A nonzero airship descent holds the foreground the same way; only at 0 does the list run.
  RuxgAirship->Descent = 8;
  rig.Main().UpdateMain();
  EXPECT_EQ(rig.Var(1), 0);
  RuxgAirship->Descent = 0;
  rig.Main().UpdateMain();
  EXPECT_EQ(rig.Var(1), 1);
}

TEST(LGD_Scripter, F10InTestPlayEndsOnlyTheTopFrame) {
  TScripterRig rig;
  // IsTestPlay is a global flag, so it is restored at the end for the tests that follow.
  const bool testPlay = IsTestPlay;
  IsTestPlay = true;
  rig.CommonEvent(1, Script({Wait(0, 100), SetVar(0, 1, 1)}));
  RuxgScripter->StartList(0, Script({CallCommon(0, 1), SetVar(0, 2, 1), Wait(0, 100)}));
  rig.Main().UpdateMain();
  EXPECT_EQ(RuxgScripter->Frames.Count(), 2);
  // With the wait cleared, this frame would run the common event's next line; F10 must pop its
  // frame first.
  RuxgScripter->WaitFrames = 0;
  rig.host.SetKeyDown(VirtualKey::F10, true);
  rig.Main().UpdateMain();
  EXPECT_EQ(RuxgScripter->Frames.Count(), 1);
  rig.host.SetKeyDown(VirtualKey::F10, false);
  rig.Main().UpdateMain();
  // The common event's SetVar never ran; the bottom list went on and set variable 2.
  EXPECT_EQ(rig.Var(1), 0);
  EXPECT_EQ(rig.Var(2), 1);
  IsTestPlay = testPlay;
}

// ---- Parallel lists ----

TEST(LGD_Scripter, AParallelListRunsOnePassPerFrameAndStartsOver) {
  TScripterRig rig;
  TRuxgScriptState parallel;
  parallel.StartList(0, Script({AddVar(0, 1, 1), AddVar(0, 2, 1)}));
  // One update runs the whole list, two adds, then starts it over.
  rig.Parallel(parallel).UpdateParallel();
  EXPECT_EQ(rig.Var(1), 1);
  EXPECT_EQ(rig.Var(2), 1);
  EXPECT_EQ(parallel.Frames.Count(), 1);
  // The frame is kept with its index back at 0, ready for the next pass.
  EXPECT_EQ(parallel.TopFrame().Index, 0);
  rig.Parallel(parallel).UpdateParallel();
  EXPECT_EQ(rig.Var(1), 2);
}

TEST(LGD_Scripter, AParallelListWaitsAndEndsCalledFramesAsTheBase) {
  TScripterRig rig;
  rig.CommonEvent(1, Script({AddVar(0, 3, 1)}));
  TRuxgScriptState parallel;
  parallel.StartList(0, Script({AddVar(0, 1, 1), CallCommon(0, 1), Wait(0, 1), AddVar(0, 2, 1)}));
  rig.Parallel(parallel).UpdateParallel();
  EXPECT_EQ(rig.Var(1), 1);
  EXPECT_EQ(rig.Var(3), 1);  // The called list ended by popping, not by starting over.
  EXPECT_EQ(parallel.Frames.Count(), 1);
  // The one-tenth wait leaves five frames to wait.
  EXPECT_EQ(parallel.WaitFrames, 5);
  for (int frame = 0; frame < 5; ++frame) rig.Parallel(parallel).UpdateParallel();
  EXPECT_EQ(rig.Var(2), 0);
  rig.Parallel(parallel).UpdateParallel();  // Six frames after the wait: the rest of the pass.
  EXPECT_EQ(rig.Var(2), 1);
  // After the pass ends the list starts over at index 0 but does not run again in the same frame,
  // so variable 1 stays 1.
  EXPECT_EQ(rig.Var(1), 1);
  EXPECT_EQ(parallel.TopFrame().Index, 0);
}

TEST(LGD_Scripter, BattleEndListFlushesTheInput) {
  TScripterRig rig;
  TRuxgBattleScriptState battle;
  // The flag is set before StartList so the check below shows that starting the list clears it.
  battle.PageDone[4] = true;
  battle.StartList(0, Script({}));
  EXPECT_FALSE(battle.PageDone[4]);  // Reset clears the page flags.
  rig.Keys({VirtualKey::Space});
  // Space gives a pending trigger before the battle update.
  ASSERT_NE(rig.input.Trigger(), 0);
  rig.Battle(battle).UpdateBattle();
  EXPECT_FALSE(battle.IsRunning());
  // Ending a battle list clears the pending trigger, so the press is not seen again.
  EXPECT_EQ(rig.input.Trigger(), 0);
}

}  // namespace
