// Control-flow commands: case lines and conditional branches, loops, labels
// and jumps, comments, ending and calling lists, waits.
#include <algorithm>

#include "data/DataBaseObj.h"
#include "data/LD_CmnEvent.h"
#include "data/LD_Map.h"
#include "data/Messages.h"
#include "device/Devices.h"
#include "device/OrlithAudio.h"
#include "interpreter/EventCode.h"
#include "interpreter/LGD_Scripter.h"
#include "world/LGD_Character.h"
#include "world/LGD_Party.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

constexpr int32_t kThisEvent = 10005;
// A wait's P[0] counts tenths of a second, so a wait of 5 becomes 30 frames.
constexpr int kFramesPerTenth = 6;

}  // namespace

// Maps each flow event code to its handler. All case and else lines share CmdCase, and ecEndEvent
// shares CmdEndOfList with the list's own end marker. The array is static, so the returned span
// stays valid after the call.
std::span<const TRuxgCommand> TRuxgBaseScripter::FlowCommands() {
  using T = TRuxgBaseScripter;
  static const TRuxgCommand commands[] = {
      {ecEndOfList, &T::CmdEndOfList},
      {ecChoiceCase, &T::CmdCase},
      {ecVictoryCase, &T::CmdCase},
      {ecEscapeCase, &T::CmdCase},
      {ecDefeatCase, &T::CmdCase},
      {ecShopTradedCase, &T::CmdCase},
      {ecShopNoTradeCase, &T::CmdCase},
      {ecInnStayCase, &T::CmdCase},
      {ecInnLeaveCase, &T::CmdCase},
      {ecElseBranch, &T::CmdCase},
      {ecBattleElseBranch, &T::CmdCase},
      {ecConditionalBranch, &T::CmdConditionalBranch},
      {ecEndLoop, &T::CmdEndLoop},
      {ecBreakLoop, &T::CmdBreakLoop},
      {ecJumpToLabel, &T::CmdJumpToLabel},
      {ecEndEvent, &T::CmdEndOfList},
      {ecEraseEvent, &T::CmdEraseEvent},
      {ecCallEvent, &T::CmdCallEvent},
      {ecComment, &T::CmdComment},
      {ecWait, &T::CmdWait},
      {ecWaitForAllMoves, &T::CmdWaitForAllMoves},
  };
  return commands;
}

void TRuxgBaseScripter::CmdEndOfList(TRuxgScriptData&, const TRuxEventScriptLine&) { EndList(); }

// A case line of value K at indent n: its body runs when slot n holds K, and
// the slot then marks the block handled so that later cases skip.
void TRuxgBaseScripter::CmdCase(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  // k is the value that the slot at this indent must hold for this case's body to run.
  int32_t k;
  switch (line.Code) {
  // A choice case carries the index it answers in P[0]; every other case line has a fixed value.
  case ecChoiceCase: k = line.Param(0); break;
  case ecVictoryCase:
  case ecShopTradedCase:
  case ecInnStayCase: k = 0; break;
  // Battle outcomes read from the same slot: victory 0, escape 1, defeat 2.
  case ecDefeatCase: k = 2; break;
  default: k = 1; break;  // Escape, did not trade, did not stay, the else lines.
  }
  // This slot was written by the command that opened the block at the same indent: a choice, a
  // battle or a branch.
  uint8_t& slot = frame.BranchSlot(line.Indent);
  if (slot == k) {
    slot = TRuxgScriptData::kCaseDone;
    return;
  }
  // No match: the body of this case is skipped, and execution resumes at the next line at this
  // indent.
  SkipToSibling(frame, line);
}

void TRuxgBaseScripter::CmdConditionalBranch(TRuxgScriptData& frame,
                                             const TRuxEventScriptLine& line) {
  // The slot holds 0 for a true condition and 1 for a false one, so an else line (k = 1) can only
  // match after a failed test.
  uint8_t& slot = frame.BranchSlot(line.Indent);
  slot = ConditionHolds(frame, line) ? 0 : 1;
  // True: the body that follows runs now, and the slot is marked handled so the else line skips.
  if (slot == 0) {
    slot = TRuxgScriptData::kCaseDone;
    return;
  }
  SkipToSibling(frame, line);
}

// P[0] picks the kind of test and P[1]..P[3] are its operands; an unknown kind or operator yields
// false. The battle branch reuses kinds 0 and 1.
bool TRuxgBaseScripter::ConditionHolds(const TRuxgScriptData& frame,
                                       const TRuxEventScriptLine& line) const {
  TRuxgSystem& system = m_game.State().System();
  TRuxgParty& party = m_game.State().Party();
  TRuxgPartyInfo& partyInfo = m_game.State().PartyInfo();
  const int32_t p1 = line.Param(1), p2 = line.Param(2), p3 = line.Param(3);
  switch (line.Param(0)) {
  // P[2] of 0 tests for ON, any other value tests for OFF; with switch P[1] on and P[2] = 0 the
  // result is true.
  case 0: return (system.GetSwitch(p1) != 0) == (p2 == 0);
  case 1: {
    const int32_t v = system.GetVariable(p1);
    // P[2] of 0 compares against the constant P[3], otherwise against the value of variable P[3].
    const int32_t w = p2 == 0 ? p3 : system.GetVariable(p3);
    // P[4] chooses the comparison. For example v = 3, w = 5 and P[4] = 4 (less than) gives true.
    switch (line.Param(4)) {
    case 0: return v == w;
    case 1: return v >= w;
    case 2: return v <= w;
    case 3: return v > w;
    case 4: return v < w;
    case 5: return v != w;
    }
    return false;
  }
  case 2: {
    const int32_t seconds = partyInfo.TimerSeconds();
    // P[2] of 0 means "at least P[1] seconds", anything else means "at most".
    return p2 == 0 ? seconds >= p1 : seconds <= p1;
  }
  case 3: return p2 == 0 ? partyInfo.Gold >= p1 : partyInfo.Gold <= p1;
  case 4: {
    const bool possessed = partyInfo.HasItem(p1);
    return p2 == 0 ? possessed : !possessed;
  }
  case 5: {
    const TRuxgPlayerItem& actor = m_game.State().Player().Get(p1);
    switch (p2) {
    case 0: return partyInfo.IsMember(p1);
    case 1: return actor.GetName() == line.Text;
    case 2: return actor.Level >= p3;
    case 3: return actor.Hp >= p3;
    case 4: return actor.KnowsSkill(p3);
    case 5: return actor.HasEquipped(p3);
    case 6: return actor.StateCounter(p3) > 0;
    }
    return false;
  }
  // Facings outside 0..3 return false before any character is looked up.
  case 6: return p2 >= 0 && p2 <= 3 && FindCharacter(p1, frame).Facing == p2;
  // P[1] counts vehicles from 0 while VehicleType counts them from 1, so P[1] = 0 matches
  // VehicleType 1.
  case 7: return party.Aboard && party.VehicleType == p1 + 1;
  case 8: return frame.ByActionKey;
  // Without an audio device the test is false.
  case 9: return OrlithAudio && OrlithAudio->GetMusicLooping();
  }
  return false;
}

void TRuxgBaseScripter::CmdEndLoop(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  // Index already points past this end-loop line, so the backward search starts one line earlier.
  // It continues after the nearest loop at the same indent; if none is found, the list just goes
  // on.
  for (int i = frame.Index - 2; i >= 0; --i) {
    const TRuxEventScriptLine& start = frame.Line(i);
    if (start.Code == ecLoop && start.Indent == line.Indent) {
      frame.Index = i + 1;
      return;
    }
  }
}

// Leaves by the first end-of-loop line after the break, whatever its indent.
void TRuxgBaseScripter::CmdBreakLoop(TRuxgScriptData& frame, const TRuxEventScriptLine&) {
  for (;;) {
    // The end of the list is not stepped over, so it runs next and ends the list.
    const int32_t code = frame.Line(frame.Index).Code;
    if (code == ecEndOfList) return;
    if (code == ecEndLoop) {
      ++frame.Index;
      return;
    }
    ++frame.Index;
  }
}

void TRuxgBaseScripter::CmdJumpToLabel(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  // The search starts from the list's first line, and the first label with the same number wins.
  // With no such label the list goes on after the jump.
  for (int i = 0; i < frame.List.Count(); ++i) {
    const TRuxEventScriptLine& label = frame.Line(i);
    if (label.Code == ecLabel && label.Param(0) == line.Param(0)) {
      frame.Index = i + 1;
      return;
    }
  }
}

void TRuxgBaseScripter::CmdComment(TRuxgScriptData& frame, const TRuxEventScriptLine&) {
  // Skips the comment's continuation lines without running them, stopping at the list's end.
  while (frame.Index < frame.List.Count() && frame.Line(frame.Index).Code == ecCommentLine)
    ++frame.Index;
}

void TRuxgBaseScripter::CmdCallEvent(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  TRuxgSystem& system = m_game.State().System();
  // The nesting depth is checked before anything else, so an overlong chain of calls fails here
  // with an error.
  if (m_state.Frames.Count() > kCallLimit) throw ERuxError(Msg::kEventsCallLimitExceeded);
  // The list is found before the frame is pushed: a missing one leaves the
  // stack as it was.
  const TRuxEventScriptList* list;
  // A common event keeps eventId 0: its frame belongs to no map event.
  int32_t eventId = 0;
  TRuxgListOrigin origin;
  if (line.Param(0) == 0) {
    list = &m_game.DataBase().CommonEvent().Get(line.Param(1)).Commands;
    origin = TRuxgListOrigin::CommonEvent(line.Param(1));
  } else {
    int32_t page;
    if (line.Param(0) == 1) {
      // The this-event reference resolves to the calling frame's own event.
      eventId = line.Param(1) == kThisEvent ? frame.EventId : line.Param(1);
      page = line.Param(2);
    } else {
      // Here both the event id and the page number come from variables P[1] and P[2].
      eventId = system.GetVariable(line.Param(1));
      page = system.GetVariable(line.Param(2));
    }
    list = &m_game.Map().Events.Get(eventId).Pages.Get(page).Commands;
    origin = TRuxgListOrigin::MapEvent(m_game.Map().ID, eventId, page);
  }
  m_state.PushList(eventId, *list, origin);
}

void TRuxgBaseScripter::CmdWait(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  // In 32 bits as stored: a product that wraps below 1 waits one frame.
  const int32_t frames = int32_t(uint32_t(line.Param(0)) * kFramesPerTenth);
  // For example, P[0] = 0 gives 0 frames, and the maximum turns that into one frame, so the list
  // still yields.
  m_state.WaitFrames = std::max(1, frames);
}

void TRuxgBaseScripter::CmdWaitForAllMoves(TRuxgScriptData&, const TRuxEventScriptLine&) {
  // Only sets the flag; the waiting happens wherever WaitingForMoves is read.
  m_state.WaitingForMoves = true;
}
