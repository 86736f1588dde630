// Commands on the game's numbers and the party: switches, variables, the
// timer, gold, items, and the key-input command.
#include <algorithm>

#include "base/GameRandom.h"
#include "data/DataBaseObj.h"
#include "data/LD_Item.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithAudio.h"
#include "interpreter/EventCode.h"
#include "interpreter/LGD_Scripter.h"
#include "ui/GameMessage.h"
#include "world/FieldControl.h"
#include "world/LGD_Character.h"
#include "world/LGD_Monster.h"
#include "world/LGD_Party.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

// Bound for every variable that CmdChangeVariables writes: results are clamped to -999999..999999.
constexpr int32_t kMaxValue = 999999;

// (P[k], P[k+1]): the constant P[k+1], the value of variable P[k+1], or 0.
int32_t ValuePair(const TRuxgSystem& system, const TRuxEventScriptLine& line, int k) {
  switch (line.Param(k)) {
  case 0: return line.Param(k + 1);
  case 1: return system.GetVariable(line.Param(k + 1));
  }
  return 0;
}

// The switches or variables a command names by P[0..2]: one, a range, or the
// one whose number a variable holds. IDs that cannot be stored are left out,
// so that a range from game data never runs for billions of targets.
struct TTargets {
  // These are 64-bit, so the callers' loop counter ++id cannot overflow even when a bound sits at
  // an int32 limit.
  int64_t First, Last;
};
// Mode P0 0 names P1 alone, 1 names the range P1..P2, and any other mode names the ID held in
// variable P1. Bounds are clamped to 1..maxId, so a reversed or invalid range leaves First above
// Last and the callers' loops run zero times. For example, P1 = 0, P2 = 3 gives 1..3, while P1 =
// 5, P2 = 2 gives nothing.
TTargets Targets(const TRuxgSystem& system, const TRuxEventScriptLine& line, int32_t maxId) {
  int64_t first, last;
  switch (line.Param(0)) {
  case 0: first = last = line.Param(1); break;
  case 1:
    first = line.Param(1);
    last = line.Param(2);
    break;
  default: first = last = system.GetVariable(line.Param(1)); break;
  }
  return {std::max<int64_t>(first, 1), std::min<int64_t>(last, maxId)};
}

// Facing 0..3 as a keypad number.
int32_t KeypadDirection(int facing) {
  // Facing 0 gives 8, 1 gives 6, 2 gives 2 and 3 gives 4; any other value gives 0.
  static const int32_t keypad[4] = {8, 6, 2, 4};
  return facing >= 0 && facing < 4 ? keypad[facing] : 0;
}

}  // namespace

// Several codes share a handler: CmdActorChange and CmdActorLooks switch on line.Code themselves.
// No entry here names a wait.
std::span<const TRuxgCommand> TRuxgBaseScripter::PartyCommands() {
  using T = TRuxgBaseScripter;
  static const TRuxgCommand commands[] = {
      {ecChangeSwitches, &T::CmdChangeSwitches}, {ecChangeVariables, &T::CmdChangeVariables},
      {ecControlTimer, &T::CmdControlTimer},     {ecChangeGold, &T::CmdChangeGold},
      {ecChangeItems, &T::CmdChangeItems},       {ecKeyInput, &T::CmdKeyInput},
      {ecChangeParty, &T::CmdChangeParty},       {ecChangeExperience, &T::CmdActorChange},
      {ecChangeLevel, &T::CmdActorChange},       {ecChangeParameters, &T::CmdActorChange},
      {ecChangeSkills, &T::CmdActorChange},      {ecChangeEquipment, &T::CmdActorChange},
      {ecChangeHp, &T::CmdActorChange},          {ecChangeSp, &T::CmdActorChange},
      {ecChangeState, &T::CmdActorChange},       {ecRecoverAll, &T::CmdActorChange},
      {ecDealDamage, &T::CmdActorChange},        {ecChangeActorName, &T::CmdActorLooks},
      {ecChangeActorTitle, &T::CmdActorLooks},   {ecChangeActorSprite, &T::CmdActorLooks},
      {ecChangeActorFace, &T::CmdActorLooks},
  };
  return commands;
}

// P3 0 sets, 1 clears and 2 toggles each target. Any other P3 changes nothing, yet map events are
// still refreshed once after the loop.
void TRuxgBaseScripter::CmdChangeSwitches(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgSystem& system = m_game.State().System();
  const TTargets targets = Targets(m_game.State().System(), line, TRuxgSystem::kMaxSwitches);
  for (int64_t id = targets.First; id <= targets.Last; ++id) {
    switch (line.Param(3)) {
    case 0: system.SetSwitch(int(id), 1); break;
    case 1: system.SetSwitch(int(id), 0); break;
    case 2: system.SetSwitch(int(id), system.GetSwitch(int(id)) ? 0 : 1); break;
    }
  }
  RefreshMapEvents();
}

void TRuxgBaseScripter::CmdChangeVariables(TRuxgScriptData& frame,
                                           const TRuxEventScriptLine& line) {
  TRuxgSystem& system = m_game.State().System();
  const TTargets targets = Targets(m_game.State().System(), line, TRuxgSystem::kMaxVariables);
  const int32_t operation = line.Param(3);
  for (int64_t id = targets.First; id <= targets.Last; ++id) {
    // Anew for every target: a random operand rolls again, and an operand in
    // the range sees the values already written.
    int64_t b = VariableOperand(frame, line);
    // v and b are 64-bit, so a product such as 999999 * 999999 fits before the clamp.
    int64_t v = system.GetVariable(int(id));
    // For division (4) and modulo (5) a zero operand becomes 1. So v = 7 gives 7 / 1 = 7 or 7 % 1
    // = 0 instead of dividing by zero.
    if (operation > 3 && b == 0) b = 1;
    switch (operation) {
    case 0: v = b; break;
    case 1: v += b; break;
    case 2: v -= b; break;
    case 3: v *= b; break;
    case 4: v /= b; break;
    case 5: v %= b; break;
    }
    // Each result is clamped before it is stored, so 999999 + 5 stores 999999. An unknown
    // operation stores the old value, clamped.
    system.SetVariable(int(id), int32_t(std::clamp<int64_t>(v, -kMaxValue, kMaxValue)));
  }
  RefreshMapEvents();
}

// P4 picks the source and P5 and P6 are its arguments. The source can be a constant, a variable, a
// variable numbered by a variable, a random number, item counts, actor or monster stats, character
// positions or game counters. Unknown selectors give 0.
int32_t TRuxgBaseScripter::VariableOperand(const TRuxgScriptData& frame,
                                           const TRuxEventScriptLine& line) const {
  TRuxgSystem& system = m_game.State().System();
  TRuxgPartyInfo& partyInfo = m_game.State().PartyInfo();
  const int32_t p5 = line.Param(5), p6 = line.Param(6);
  switch (line.Param(4)) {
  case 0: return p5;
  case 1: return system.GetVariable(p5);
  case 2: return system.GetVariable(system.GetVariable(p5));
  case 3: {
    // The bounds may come in either order, and span counts both ends: P5 = 10, P6 = 3 gives low 3
    // and span 8. The span is capped at INT32_MAX, since the full range -2^31..2^31-1 would need
    // 2^32.
    const int64_t low = std::min(p5, p6), high = std::max(p5, p6);
    const int64_t span = std::min<int64_t>(high - low + 1, INT32_MAX);
    return int32_t(low + RandomInt(int32_t(span)));
  }
  case 4:
    switch (p6) {
    case 0: return partyInfo.QuantityOf(p5);
    case 1: return partyInfo.EquippedCount(p5);
    }
    return 0;
  case 5: {
    const TRuxgPlayerItem& actor = m_game.State().Player().Get(p5);
    switch (p6) {
    case 0: return actor.Level;
    case 1: return actor.Exp;
    case 2: return actor.Hp;
    case 3: return actor.Sp;
    case 4: return actor.MaxHp();
    case 5: return actor.MaxSp();
    case 6: return actor.Attack();
    case 7: return actor.Defense();
    case 8: return actor.Spirit();
    case 9: return actor.Agility();
    }
    // Selectors 10 to 14 read the equipment in slots 0 to 4.
    if (p6 >= 10 && p6 <= 14) return actor.EquipmentAt(p6 - 10);
    return 0;
  }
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
    case 0: return partyInfo.Gold;
    case 1: return partyInfo.TimerSeconds();
    case 2: return partyInfo.MemberCount;
    case 3: return system.SaveCount;
    case 4: return partyInfo.BattleCount;
    case 5: return partyInfo.WinCount;
    case 6: return partyInfo.DefeatCount;
    case 7: return partyInfo.EscapeCount;
    // Without the audio device the tick reads 0.
    case 8: return OrlithAudio ? OrlithAudio->GetMidiTick() : 0;
    }
    return 0;
  case 8: {
    const TRuxgMonsterItem& monster = m_game.State().Monster().At(p5);
    switch (p6) {
    case 0: return monster.Hp;
    case 1: return monster.Sp;
    case 2: return monster.MaxHp();
    case 3: return monster.MaxSp();
    case 4: return monster.Attack();
    case 5: return monster.Defense();
    case 6: return monster.Spirit();
    case 7: return monster.Agility();
    }
    return 0;
  }
  }
  return 0;
}

// P0 0 sets the timer from (P1, P2), but only for value modes 0 and 1. P0 1 starts it with P3 and
// P4 as flags, and 2 stops it. Events are refreshed in every case.
void TRuxgBaseScripter::CmdControlTimer(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgPartyInfo& partyInfo = m_game.State().PartyInfo();
  switch (line.Param(0)) {
  case 0:
    if (line.Param(1) == 0 || line.Param(1) == 1)
      partyInfo.SetTimerSeconds(ValuePair(m_game.State().System(), line, 1));
    break;
  case 1: partyInfo.StartTimer(line.Param(3) != 0, line.Param(4) != 0); break;
  case 2: partyInfo.StopTimer(); break;
  }
  RefreshMapEvents();
}

void TRuxgBaseScripter::CmdChangeGold(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgPartyInfo& partyInfo = m_game.State().PartyInfo();
  // The amount comes from (P1, P2). P0 0 adds it, 1 removes it, and any other P0 does nothing.
  const int32_t amount = ValuePair(m_game.State().System(), line, 1);
  switch (line.Param(0)) {
  case 0: partyInfo.AddGold(amount); break;
  case 1: partyInfo.RemoveGold(amount); break;
  }
}

void TRuxgBaseScripter::CmdChangeItems(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgPartyInfo& partyInfo = m_game.State().PartyInfo();
  // The item comes from (P1, P2) and the count from (P3, P4); each is a constant or a variable's
  // value.
  const int32_t item = ValuePair(m_game.State().System(), line, 1),
                count = ValuePair(m_game.State().System(), line, 3);
  switch (line.Param(0)) {
  case 0: partyInfo.AddItem(item, count); break;
  case 1: partyInfo.RemoveItem(item, count); break;
  }
  RefreshMapEvents();
}

// The key settings are stored in m_state before either path runs. With P1 set the command only
// starts the wait; otherwise the current key code is written at once to variable P0.
void TRuxgBaseScripter::CmdKeyInput(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  m_state.KeyVariable = line.Param(0);
  m_state.KeyDirections = line.Param(2) != 0;
  m_state.KeyDecision = line.Param(3) != 0;
  m_state.KeyCancel = line.Param(4) != 0;
  if (line.Param(1) != 0) {
    m_state.WaitingForKey = true;
    // A key counted as newly pressed earlier in this frame must not end the
    // wait at once.
    m_game.Input().Poll();
    return;
  }
  m_game.State().System().SetVariable(m_state.KeyVariable, ReadKeyCode(false));
  RefreshMapEvents();
}

namespace {

// After a party or actor command, in the field scene only: nobody left who
// can act ends the game.
void CheckGameOverInField(const TRuxgSystem& system) {
  // Outside the field scene, or without a field scene object, no game-over check is made.
  if (FieldScene && system.Scene == TRuxgSystem::kSceneField) FieldScene->CheckGameOver();
}

}  // namespace

// Membership changes first, then graphics and map events are refreshed. Game over is checked last,
// so the check sees the new party.
void TRuxgBaseScripter::CmdChangeParty(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgPartyInfo& partyInfo = m_game.State().PartyInfo();
  const int32_t actor = ValuePair(m_game.State().System(), line, 1);
  switch (line.Param(0)) {
  case 0: partyInfo.AddMember(actor); break;
  case 1: partyInfo.RemoveMember(actor); break;
  }
  m_game.State().Party().RefreshGraphic();
  RefreshMapEvents();
  CheckGameOverInField(m_game.State().System());
}

namespace {

// The lines of a level gained wait in the message pool for the next message.
void PushLevelUpTexts(std::vector<std::string> lines) {
  // Without a message pool the texts are dropped.
  if (MessagePool) MessagePool->PushAll(std::move(lines));
}

// The actors of an actor command: the party in order (P[0] = 0), actor P[1]
// (1), or the actor whose ID variable P[1] holds.
std::vector<TRuxgPlayerItem*> ActorsOf(const TRuxgSaveData& state,
                                       const TRuxEventScriptLine& line) {
  // Holds pointers into the player table. Mode 0 gives one entry per party member in party order;
  // the other modes give exactly one actor.
  std::vector<TRuxgPlayerItem*> actors;
  TRuxgPlayer& players = state.Player();
  switch (line.Param(0)) {
  case 0:
    for (int i = 0; i < state.PartyInfo().MemberCount; ++i)
      actors.push_back(&players.Get(state.PartyInfo().MemberID(i)));
    break;
  case 1: actors.push_back(&players.Get(line.Param(1))); break;
  default: actors.push_back(&players.Get(state.System().GetVariable(line.Param(1)))); break;
  }
  return actors;
}

// The equipment command: the item goes to its slot, or to the second weapon
// slot of a two-weapon fighter whose first hand is taken by a one-handed weapon.
void EquipItem(TRuxDataBase& dataBase, TRuxgPlayerItem& actor, int32_t itemId) {
  // A negative slot means the item cannot be equipped, and nothing changes.
  const TRuxItemRecord& item = dataBase.Item().Get(itemId);
  int slot = item.EquipSlot();
  if (slot < 0) return;
  // Take a two-weapon actor with a one-handed weapon in slot 0 and slot 1 empty: another
  // one-handed weapon goes to slot 1. If either weapon is two-handed, or the first item is not
  // found, the new one replaces slot 0.
  if (slot == 0 && actor.HasTwoWeapons() && actor.EquipmentAt(1) == 0 &&
      actor.EquipmentAt(0) != 0) {
    const TRuxItemRecord* first = dataBase.Item().Find(actor.EquipmentAt(0));
    if (first && first->EquipSlot() == 0 && !first->IsTwoHanded() && !item.IsTwoHanded()) slot = 1;
  }
  actor.Equip(slot, itemId);
}

}  // namespace

// Applies the command named by line.Code to each actor from ActorsOf. P2 0 raises and 1 lowers;
// most amounts come from (P3, P4), while parameter changes use P3 as the parameter and (P4, P5) as
// the amount. Game over is checked once, after all actors.
void TRuxgBaseScripter::CmdActorChange(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  const std::vector<TRuxgPlayerItem*> actors = ActorsOf(m_game.State(), line);
  const int32_t p2 = line.Param(2), p3 = line.Param(3);
  for (TRuxgPlayerItem* actor : actors) {
    switch (line.Code) {
    case ecChangeExperience:
      if (p2 == 0)
        PushLevelUpTexts(
            actor->GainExp(ValuePair(m_game.State().System(), line, 3), line.Param(5) != 0));
      else if (p2 == 1) actor->LoseExp(ValuePair(m_game.State().System(), line, 3));
      break;
    case ecChangeLevel:
      if (p2 == 0)
        PushLevelUpTexts(
            actor->GainLevels(ValuePair(m_game.State().System(), line, 3), line.Param(5) != 0));
      else if (p2 == 1) actor->LoseLevels(ValuePair(m_game.State().System(), line, 3));
      break;
    case ecChangeParameters:
      if (p2 == 0) actor->ChangeParameter(p3, ValuePair(m_game.State().System(), line, 4));
      else if (p2 == 1) actor->ChangeParameter(p3, -ValuePair(m_game.State().System(), line, 4));
      break;
    case ecChangeSkills:
      if (p2 == 0) actor->LearnSkill(ValuePair(m_game.State().System(), line, 3));
      else if (p2 == 1) actor->ForgetSkill(ValuePair(m_game.State().System(), line, 3));
      break;
    case ecChangeEquipment:
      if (p2 == 0) {
        EquipItem(m_game.DataBase(), *actor, ValuePair(m_game.State().System(), line, 3));
      } else if (p2 == 1) {
        // P3 equal to the slot count stands for every slot.
        if (p3 == TRuxgPlayerItem::kSlotCount) {
          for (int slot = 0; slot < TRuxgPlayerItem::kSlotCount; ++slot) actor->Unequip(slot);
        } else {
          actor->Unequip(p3);
        }
      }
      break;
    case ecChangeHp:
      if (p2 == 0) actor->GainHp(ValuePair(m_game.State().System(), line, 3));
      else if (p2 == 1)
        actor->LoseHp(ValuePair(m_game.State().System(), line, 3), line.Param(5) != 0);
      break;
    case ecChangeSp:
      if (p2 == 0) actor->GainSp(ValuePair(m_game.State().System(), line, 3));
      else if (p2 == 1) actor->LoseSp(ValuePair(m_game.State().System(), line, 3));
      break;
    case ecChangeState:
      if (p2 == 0) actor->AddState(p3);
      else if (p2 == 1) actor->RemoveState(p3);
      break;
    case ecRecoverAll: actor->RecoverAll(); break;
    case ecDealDamage: {
      // Each term truncated by itself, in 64 bits so that no parameter overflows.
      int64_t damage = int64_t(p2) - int64_t(p3) * actor->Defense() / 400 -
                       int64_t(line.Param(4)) * actor->Spirit() / 800;
      // For example, P2 = 100 with P3 = 50 against Defense 80 loses 10, and P4 = 40 against Spirit
      // 60 loses 3, leaving 87. A negative result becomes 0.
      damage = std::max<int64_t>(damage, 0);
      if (line.Param(5) > 0) {
        // P5 gives the spread in tenths and it is at least 1. With 87 and P5 = 2 the spread is 17,
        // and the damage becomes 79 plus RandomInt(18).
        const int64_t spread = std::max<int64_t>(1, damage * line.Param(5) / 10);
        damage = damage - spread / 2 + RandomInt(int32_t(std::min<int64_t>(spread + 1, INT32_MAX)));
      }
      const int32_t dealt = int32_t(std::clamp<int64_t>(damage, INT32_MIN, INT32_MAX));
      // With P6 set, the amount is stored in variable P7 before the actor loses it.
      if (line.Param(6) != 0) m_game.State().System().SetVariable(line.Param(7), dealt);
      actor->LoseHp(dealt, true);
      break;
    }
    }
  }
  CheckGameOverInField(m_game.State().System());
}

void TRuxgBaseScripter::CmdActorLooks(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgPartyInfo& partyInfo = m_game.State().PartyInfo();
  TRuxgPlayerItem& actor = m_game.State().Player().Get(line.Param(0));
  switch (line.Code) {
  case ecChangeActorName: actor.SetName(line.Text); break;
  case ecChangeActorTitle: actor.SetTitle(line.Text); break;
  case ecChangeActorSprite:
    actor.SetSprite(line.Text, line.Param(1), line.Param(2) != 0);
    // A new sprite needs the party's graphics refreshed.
    m_game.State().Party().RefreshGraphic();
    break;
  case ecChangeActorFace:
    actor.SetFace(line.Text, line.Param(1));
    // Every party slot that holds this actor reloads its face.
    for (int i = 0; i < partyInfo.MemberCount; ++i)
      if (partyInfo.MemberID(i) == actor.ID) partyInfo.LoadMemberFace(i);
    break;
  }
}
