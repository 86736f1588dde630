// Commands on the game's numbers and the party: switches, variables, the
// timer, gold, items, and the key-input command.
#include <algorithm>

#include "device/MultiInput.h"
#include "device/OrlithAudio.h"
#include "interpreter/EventCode.h"
#include "interpreter/LGD_Scripter.h"
#include "shell/GameMain.h"
#include "shell/GameRandom.h"
#include "world/LGD_Character.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_System.h"

namespace {

constexpr int32_t kMaxValue = 999999;

// (P[k], P[k+1]): the constant P[k+1], the value of variable P[k+1], or 0.
int32_t ValuePair(const TRuxEventScriptLine& line, int k) {
  switch (line.Param(k)) {
  case 0: return line.Param(k + 1);
  case 1: return RuxgSystem->GetVariable(line.Param(k + 1));
  }
  return 0;
}

// The switches or variables a command names by P[0..2]: one, a range, or the
// one whose number a variable holds. IDs that cannot be stored are left out,
// so that a range from game data never runs for billions of targets.
struct TTargets {
  int64_t First, Last;
};
TTargets Targets(const TRuxEventScriptLine& line, int32_t maxId) {
  int64_t first, last;
  switch (line.Param(0)) {
  case 0: first = last = line.Param(1); break;
  case 1: first = line.Param(1); last = line.Param(2); break;
  default: first = last = RuxgSystem->GetVariable(line.Param(1)); break;
  }
  return {std::max<int64_t>(first, 1), std::min<int64_t>(last, maxId)};
}

// Facing 0..3 as a keypad number.
int32_t KeypadDirection(int facing) {
  static const int32_t keypad[4] = {8, 6, 2, 4};
  return facing >= 0 && facing < 4 ? keypad[facing] : 0;
}

}  // namespace

std::span<const TRuxgCommand> TRuxgBaseScripter::PartyCommands() {
  using T = TRuxgBaseScripter;
  static const TRuxgCommand commands[] = {
      {ecChangeSwitches, &T::CmdChangeSwitches},
      {ecChangeVariables, &T::CmdChangeVariables},
      {ecControlTimer, &T::CmdControlTimer},
      {ecChangeGold, &T::CmdChangeGold},
      {ecChangeItems, &T::CmdChangeItems},
      {ecKeyInput, &T::CmdKeyInput},
  };
  return commands;
}

void TRuxgBaseScripter::CmdChangeSwitches(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  const TTargets targets = Targets(line, TRuxgSystem::kMaxSwitches);
  for (int64_t id = targets.First; id <= targets.Last; ++id) {
    switch (line.Param(3)) {
    case 0: RuxgSystem->SetSwitch(int(id), 1); break;
    case 1: RuxgSystem->SetSwitch(int(id), 0); break;
    case 2: RuxgSystem->SetSwitch(int(id), RuxgSystem->GetSwitch(int(id)) ? 0 : 1); break;
    }
  }
  RefreshMapEvents();
}

void TRuxgBaseScripter::CmdChangeVariables(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  const TTargets targets = Targets(line, TRuxgSystem::kMaxVariables);
  const int32_t operation = line.Param(3);
  for (int64_t id = targets.First; id <= targets.Last; ++id) {
    // Anew for every target: a random operand rolls again, and an operand in
    // the range sees the values already written.
    int64_t b = VariableOperand(frame, line);
    int64_t v = RuxgSystem->GetVariable(int(id));
    if (operation > 3 && b == 0) b = 1;
    switch (operation) {
    case 0: v = b; break;
    case 1: v += b; break;
    case 2: v -= b; break;
    case 3: v *= b; break;
    case 4: v /= b; break;
    case 5: v %= b; break;
    }
    RuxgSystem->SetVariable(int(id), int32_t(std::clamp<int64_t>(v, -kMaxValue, kMaxValue)));
  }
  RefreshMapEvents();
}

int32_t TRuxgBaseScripter::VariableOperand(const TRuxgScriptData& frame, const TRuxEventScriptLine& line) const {
  const int32_t p5 = line.Param(5), p6 = line.Param(6);
  switch (line.Param(4)) {
  case 0:
    return p5;
  case 1:
    return RuxgSystem->GetVariable(p5);
  case 2:
    return RuxgSystem->GetVariable(RuxgSystem->GetVariable(p5));
  case 3: {
    const int64_t low = std::min(p5, p6), high = std::max(p5, p6);
    const int64_t span = std::min<int64_t>(high - low + 1, INT32_MAX);
    return int32_t(low + RandomInt(int32_t(span)));
  }
  case 4:
    // FIXME: P[6] = 1, the count equipped, once the actors' equipment exists.
    return p6 == 0 ? RuxgPartyInfo->QuantityOf(p5) : 0;
  case 6: {
    const TRuxgCharacter& character = FindCharacter(p5, frame);
    switch (p6) {
    case 0: return character.MapID;
    case 1: return character.X;
    case 2: return character.Y;
    case 3: return KeypadDirection(character.Facing);
    case 4: return character.ScreenX();
    case 5: return character.ScreenY();
    }
    return 0;
  }
  case 7:
    switch (p5) {
    case 0: return RuxgPartyInfo->Gold;
    case 1: return RuxgPartyInfo->TimerSeconds();
    case 2: return RuxgPartyInfo->MemberCount;
    case 3: return RuxgSystem->SaveCount;
    case 4: return RuxgPartyInfo->BattleCount;
    case 5: return RuxgPartyInfo->WinCount;
    case 6: return RuxgPartyInfo->DefeatCount;
    case 7: return RuxgPartyInfo->EscapeCount;
    case 8: return OrlithAudio ? OrlithAudio->GetMidiTick() : 0;
    }
    return 0;
  }
  // FIXME: 5 (actor values) and 8 (troop members) once actors and the troop exist.
  return 0;
}

void TRuxgBaseScripter::CmdControlTimer(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  switch (line.Param(0)) {
  case 0:
    if (line.Param(1) == 0 || line.Param(1) == 1) RuxgPartyInfo->SetTimerSeconds(ValuePair(line, 1));
    break;
  case 1: RuxgPartyInfo->StartTimer(line.Param(3) != 0, line.Param(4) != 0); break;
  case 2: RuxgPartyInfo->StopTimer(); break;
  }
  RefreshMapEvents();
}

void TRuxgBaseScripter::CmdChangeGold(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  const int32_t amount = ValuePair(line, 1);
  switch (line.Param(0)) {
  case 0: RuxgPartyInfo->AddGold(amount); break;
  case 1: RuxgPartyInfo->RemoveGold(amount); break;
  }
}

void TRuxgBaseScripter::CmdChangeItems(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  const int32_t item = ValuePair(line, 1), count = ValuePair(line, 3);
  switch (line.Param(0)) {
  case 0: RuxgPartyInfo->AddItem(item, count); break;
  case 1: RuxgPartyInfo->RemoveItem(item, count); break;
  }
  RefreshMapEvents();
}

void TRuxgBaseScripter::CmdKeyInput(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  KeyVariable = line.Param(0);
  KeyDirections = line.Param(2) != 0;
  KeyDecision = line.Param(3) != 0;
  KeyCancel = line.Param(4) != 0;
  if (line.Param(1) != 0) {
    WaitingForKey = true;
    // A key counted as newly pressed earlier in this frame must not end the
    // wait at once.
    if (MultiInput) MultiInput->Poll();
    return;
  }
  RuxgSystem->SetVariable(KeyVariable, ReadKeyCode(false));
  RefreshMapEvents();
}
