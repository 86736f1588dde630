// The interpreter core: ending a list, the stopping rules of Step, the per-frame loops of the three
// kinds of interpreter and the command table.
#include "interpreter/LGD_Scripter.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

#include "base/GameFolders.h"
#include "base/ProgramFlags.h"
#include "data/LD_Map.h"
#include "data/Messages.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "interpreter/EventCode.h"
#include "world/LGD_Character.h"
#include "world/LGD_Map.h"
#include "world/LGD_Party.h"
#include "world/LGD_Ship.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

// ---- Ending a list ----

void TRuxgBaseScripter::EndList() {
  // Only the bottom frame of a map event's list hands the event back and empties and reloads the
  // face. A frame of a called list is only popped.
  if (m_state.Frames.Count() == 1 && m_state.TopFrame().EventId != 0) {
    HandBackEvent(m_state.TopFrame().EventId);
    TRuxgSystem& system = m_game.State().System();
    system.FaceName.clear();
    system.LoadFace();
  }
  // The waits are cleared after the pop so that the frame below does not inherit the ended list's
  // wait for a message, moves, a key or frames.
  m_state.Frames.Pop();
  m_state.WaitingForMessage = m_state.WaitingForMoves = m_state.WaitingForKey = false;
  m_state.WaitFrames = 0;
}

void TRuxgRegularScripter::EndList() {
  if (m_state.Frames.Count() < 2) {
    if (m_state.IsRunning()) m_state.TopFrame().Index = 0;
    return;
  }
  TRuxgBaseScripter::EndList();
}

void TRuxgBattleScripter::EndList() {
  TRuxgBaseScripter::EndList();
  // Flushed after the pop, once the list has ended.
  m_game.Input().Flush();
}

// ---- Running ----

namespace {

// Called while `error` is handled: raises it again with the place in front, or
// as it is when the place is not known.
[[noreturn]] void RaiseAt(const TRuxgListOrigin& origin, int position,
                          const std::exception& error) {
  const std::string place = ListPlace(origin, position);
  // A bare throw re-raises the exception being handled with its own type, which is why this must
  // only be called inside a catch.
  if (place.empty()) throw;
  throw ERuxEventError(place, error.what());
}

bool AnyForcedRouteUnfinished() {
  for (const TRuxgCharacter* character : MapCharacters())
    if (character->RouteForced && !character->RouteDone) return true;
  return false;
}

}  // namespace

bool TRuxgBaseScripter::Step() {
  // The flag is cleared before the test, so the escape check is made once.
  if (m_state.EndOnEscape) {
    m_state.EndOnEscape = false;
    if (EscapedFromBattle()) {
      EndList();
      return false;
    }
  }
  if (!ApplyInn()) return false;
  // The wait lasts until no forced route is unfinished; until then each Step returns false without
  // running a command.
  if (m_state.WaitingForMoves) {
    if (AnyForcedRouteUnfinished()) return false;
    m_state.WaitingForMoves = false;
  }
  // The key is read only once the message window is gone. Its code, even 0, is stored; the events
  // are refreshed because a page condition may test that variable; and the wait goes on while the
  // code is 0.
  if (m_state.WaitingForKey) {
    if (MessageVisible()) return false;
    TRuxgSystem& system = m_game.State().System();
    system.SetVariable(m_state.KeyVariable, ReadKeyCode(true));
    RefreshMapEvents();
    // The refresh may have reset this interpreter (its event changed page).
    if (!m_state.IsRunning() || system.GetVariable(m_state.KeyVariable) == 0) return false;
    m_state.WaitingForKey = false;
  }
  TRuxgScriptData& frame = m_state.TopFrame();
  const TRuxEventScriptLine& line = frame.Line(frame.Index);
  const TRuxgCommand* command = FindCommand(line.Code);
  const TRuxgCommandWait wait = command ? command->Wait : TRuxgCommandWait::None;
  // A command that opens the message window still runs while the old window closes in the frame
  // where it was dismissed, so chained messages follow without a gap.
  if (wait == TRuxgCommandWait::MessageFollows && MessageVisible() && !MessageFollowsDismissed())
    return false;
  if (wait == TRuxgCommandWait::MessageGone && MessageVisible()) return false;
  // The origin is found once and then kept in the frame.
  if (frame.Origin.Kind == TRuxgListOrigin::TKind::Unknown) frame.Origin = FindOrigin(frame);
  // Kept by value: the command may pop its own frame before it fails.
  const TRuxgListOrigin origin = frame.Origin;
  // Index moves past the line before dispatch, as handlers expect. The line's own position is kept
  // for the error's place.
  const int32_t position = frame.Index++;
  // The errors of what the command looks up take its place in front: a record or
  // map event it names, a file it loads, a line past the end of a malformed list.
  // Others (the program's own output, a frame tick's) are not the list's doing.
  try {
    // ERuxEventError derives from ERuxError and is caught first, so an error that already names a
    // place is not prefixed again. Exceptions of any other type leave unchanged.
    Dispatch(frame, line);
  } catch (const ERuxEventError&) {
    throw;  // A list run from inside this command names its own place.
  } catch (const ERuxError& error) {
    RaiseAt(origin, position, error);
  } catch (const EGameFileError& error) {
    RaiseAt(origin, position, error);
  } catch (const std::out_of_range& error) {
    RaiseAt(origin, position, error);
  }
  // True also when the code has no handler and the line was only skipped.
  return true;
}

void TRuxgBaseScripter::UpdateMain() {
  const TRuxgSystem& system = m_game.State().System();
  TRuxgParty& party = m_game.State().Party();
  const TRuxgShip& airship = m_game.State().Airship();
  for (int budget = kBudget; budget > 0; --budget) {
    // A pending wait spends the whole frame, one count per frame.
    if (m_state.WaitFrames > 0) {
      --m_state.WaitFrames;
      return;
    }
    // In test play F10 ends the running list at once, closing the message and stopping the party's
    // forced route.
    if (IsTestPlay && m_game.Input().IsKeyDown(VirtualKey::F10)) {
      if (m_state.IsRunning()) {
        CloseMessageAnimated();
        party.EndForcedRoute();
        EndList();
      }
      return;
    }
    if (ShowQueuedMessages()) return;
    if (!m_state.IsRunning()) {
      StartWaitingEvents();
      if (!m_state.IsRunning()) return;
    }
    // A message still on screen stops the loop; one that is closing lets commands go on.
    if (MessageVisible() && !MessageClosing()) return;
    if (party.Boarding || party.Alighting) return;
    if (airship.Ascent > 0 || airship.Descent > 0) return;
    if (!Step()) return;
    // A command that changed the scene (a battle, a menu) ends the loop, so no further command
    // runs against the field.
    if (system.Scene != TRuxgSystem::kSceneField) return;
  }
}

bool TRuxgBaseScripter::PassWaits() {
  if (m_state.WaitFrames > 0) {
    --m_state.WaitFrames;
    return false;
  }
  // The message wait is dropped once the window is gone, so the next frame no longer checks it.
  if (m_state.WaitingForMessage && MessageVisible()) return false;
  m_state.WaitingForMessage = false;
  return true;
}

void TRuxgRegularScripter::UpdateParallel() {
  for (int budget = kBudget; budget > 0; --budget) {
    if (!m_state.IsRunning() || !PassWaits() || !Step()) return;
    // The command may have left no frame to run.
    if (!m_state.IsRunning()) return;
    const TRuxgScriptData& top = m_state.TopFrame();
    if (top.EventId != 0 && IsEventErased(top.EventId)) return;
    if (m_game.State().System().Scene != TRuxgSystem::kSceneField) return;
    if (m_state.Frames.Count() == 1 && top.Index == 0) return;
  }
}

void TRuxgBaseScripter::UpdateBattle() {
  for (int budget = kBudget; budget > 0; --budget) {
    if (!m_state.IsRunning() || !PassWaits() || !Step()) return;
  }
}

int TRuxgBaseScripter::ReadKeyCode(bool waiting) const {
  const TMultiInput& input = m_game.Input();
  int code = 0;
  const auto has = [](uint16_t set, int button) { return (set & (1u << button)) != 0; };
  // Later tests override earlier ones: cancel over decision over directions, and among directions
  // Up over Right over Left over Down. Down pressed with Decision gives 5.
  if (waiting) {
    const uint16_t pressed = input.Trigger();
    if (m_state.KeyDirections) {
      if (has(pressed, InputButton::Down)) code = 1;
      if (has(pressed, InputButton::Left)) code = 2;
      if (has(pressed, InputButton::Right)) code = 3;
      if (has(pressed, InputButton::Up)) code = 4;
    }
    if (m_state.KeyDecision && has(pressed, InputButton::Decision)) code = 5;
    if (m_state.KeyCancel && has(pressed, InputButton::Cancel)) code = 6;
  } else {
    const uint16_t held = input.Press();
    if (m_state.KeyDirections) code = input.Dir4() / 2;
    if (m_state.KeyDecision && has(held, InputButton::Decision)) code = 5;
    if (m_state.KeyCancel && has(held, InputButton::Cancel)) code = 6;
  }
  return code;
}

void TRuxgBaseScripter::SkipToSibling(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  while (frame.Line(frame.Index).Indent != line.Indent) ++frame.Index;
}

// ---- Command table ----

const std::vector<TRuxgCommand>& TRuxgBaseScripter::CommandTable() {
  static const std::vector<TRuxgCommand> table = [] {
    std::vector<TRuxgCommand> all;
    for (std::span<const TRuxgCommand> area :
         {FlowCommands(), PartyCommands(), MessageCommands(), MapCommands(), NameCommands(),
          ShopCommands(), BattleCommands()})
      all.insert(all.end(), area.begin(), area.end());
    // The stable sort keeps area order among equal codes, and lower_bound finds the first of them,
    // so on a duplicate code the earlier area's handler is used.
    std::stable_sort(all.begin(), all.end(),
                     [](const TRuxgCommand& a, const TRuxgCommand& b) { return a.Code < b.Code; });
    return all;
  }();
  return table;
}

const TRuxgCommand* TRuxgBaseScripter::FindCommand(int32_t code) {
  const std::vector<TRuxgCommand>& table = CommandTable();
  const auto it =
      std::lower_bound(table.begin(), table.end(), code,
                       [](const TRuxgCommand& command, int32_t key) { return command.Code < key; });
  // Null when no entry has exactly this code.
  return it == table.end() || it->Code != code ? nullptr : &*it;
}

void TRuxgBaseScripter::Dispatch(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  const TRuxgCommand* command = FindCommand(line.Code);
  if (!command) return;  // Closing lines and unknown codes.
  (this->*(command->Run))(frame, line);
}
