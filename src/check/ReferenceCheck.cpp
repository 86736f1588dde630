// Numbers in event commands and pages that name records the game lacks.
#include "check/ReferenceCheck.h"

#include <string>

#include "data/DataBaseObj.h"
#include "data/LD_CmnEvent.h"
#include "data/LD_Event.h"
#include "data/LD_Map.h"
#include "data/LD_MonGroup.h"
#include "data/Messages.h"
#include "interpreter/EventCode.h"

namespace {

// Character references that are not map event numbers.
constexpr int32_t kParty = 10001, kAirship = 10004, kThisEvent = 10005;

// What the player does with a number it cannot find.
enum class TEffect {
  Ends,       // The command's lookup raises: the game ends at once.
  EndsLater,  // Kept, and the game ends once a list or a window looks it up.
  Nothing,    // Read as nothing, or kept without harm.
};

// The highest number a catalog names; switches and variables up to it are the
// database's, even where one of them has no record.
template <class TCatalog>
int32_t LastId(const TCatalog& catalog) {
  return catalog.Count() > 0 ? catalog.Items(catalog.Count() - 1)->ID : 0;
}

class TReferences {
public:
  explicit TReferences(const TReferenceScope& scope) : m_scope(scope), m_db(scope.DataBase) {}

  void SetLine(int line) { m_line = line; }
  std::vector<TListFinding> Take() { return std::move(m_findings); }

  void Actor(int32_t id, TEffect effect = TEffect::Ends, const char* when = "") {
    if (!m_db.Player().Find(id)) Missing("actor", id, effect, Msg::kInvalidHero, when);
  }
  // Items and skills kept in the party's lists end the game when a list shows them.
  void Item(int32_t id, TEffect effect, const char* when = "once a list shows it") {
    if (!m_db.Item().Find(id)) Missing("item", id, effect, Msg::kInvalidItem, when);
  }
  void Skill(int32_t id, TEffect effect) {
    if (!m_db.Skill().Find(id))
      Missing("skill", id, effect, Msg::kInvalidSkill, "once a list shows it");
  }
  void State(int32_t id, TEffect effect) {
    if (!m_db.Status().Find(id)) Missing("state", id, effect, Msg::kInvalidCondition);
  }
  void Animation(int32_t id) {
    if (!m_db.Animation().Find(id))
      Missing("battle animation", id, TEffect::Ends, Msg::kInvalidNameOfBattleAnimations);
  }
  void ChipSet(int32_t id) {
    if (!m_db.ChipSet().Find(id)) Missing("tile set", id, TEffect::Ends, Msg::kInvalidChipSetName);
  }
  void Troop(int32_t id) {
    if (!m_db.MonGroup().Find(id))
      Missing("troop", id, TEffect::EndsLater, Msg::kInvalidMonstersGroup, "as the battle starts");
  }
  void CommonEvent(int32_t id) {
    if (!m_db.CommonEvent().Find(id))
      Missing("common event", id, TEffect::Ends, Msg::kInvalidCommonEvent);
  }
  // A position in the troop of a battle event, from 0; outside battle events the
  // troop is whichever the party fights.
  void Monster(int32_t position, TEffect effect = TEffect::Ends, const char* when = "") {
    if (!m_scope.Troop || (position >= 0 && position < m_scope.Troop->Members.Count())) return;
    Add(false, "monster " + std::to_string(position + 1) + " of a troop of " +
                   std::to_string(m_scope.Troop->Members.Count()) + ": " +
                   Ending(effect, Msg::kInvalidMonsterChara, when));
  }
  void Switch(int32_t id) { Numbered("switch", "switches", id, LastId(m_db.Switch())); }
  void Variable(int32_t id) { Numbered("variable", "variables", id, LastId(m_db.Variable())); }
  void Switches(int32_t first, int32_t last) {
    Range("switches", first, last, LastId(m_db.Switch()));
  }
  void Variables(int32_t first, int32_t last) {
    Range("variables", first, last, LastId(m_db.Variable()));
  }
  // The switches or variables of P[0..2]: one, a range, or the one a variable holds.
  template <class TOne, class TRange>
  void Targets(const TRuxEventScriptLine& line, TOne one, TRange range) {
    switch (line.Param(0)) {
    case 0: one(line.Param(1)); break;
    case 1: range(line.Param(1), line.Param(2)); break;
    default: Variable(line.Param(1)); break;
    }
  }
  // (P[k], P[k+1]): a constant, or the variable P[k+1] when P[k] is 1.
  void ValueVariable(const TRuxEventScriptLine& line, int k) {
    if (line.Param(k) == 1) Variable(line.Param(k + 1));
  }
  // The values of P[first..first+count) are variables when P[flag] is not 0.
  void FlaggedVariables(const TRuxEventScriptLine& line, int flag, int first, int count) {
    if (line.Param(flag) == 0) return;
    for (int k = first; k < first + count; ++k) Variable(line.Param(k));
  }

  // A character reference: the party, a vehicle, this event, a map event.
  void Character(int32_t reference) {
    if (reference >= kParty && reference <= kAirship) return;
    Event(reference);
  }
  // A map event by number, 10005 for the list's own event.
  void Event(int32_t reference) {
    if (reference == kThisEvent) {
      if (!m_scope.Map)
        Add(false, std::string("\"this event\" in a list that belongs to no map event: ") +
                       Ending(TEffect::Ends, Msg::kInvalidEventName));
      return;
    }
    // Common and battle events run on whichever map the party is on.
    if (!m_scope.Map || m_scope.Map->Events.Find(reference)) return;
    Add(false, "event " + std::to_string(reference) +
                   " is not on this map: " + Ending(TEffect::Ends, Msg::kInvalidEventName));
  }
  // Page `page` of a map event the list calls.
  void EventPage(int32_t reference, int32_t page) {
    Event(reference);
    if (!m_scope.Map || reference == kThisEvent) return;
    const TRuxEventItem* event = m_scope.Map->Events.Find(reference);
    if (event && !event->Pages.Find(page))
      Add(false, "event " + std::to_string(reference) + " has no page " + std::to_string(page) +
                     ": " + Ending(TEffect::Ends, Msg::kInvalidEventPage));
  }

private:
  // `when`: for what the player keeps, the moment it is looked up.
  static std::string Ending(TEffect effect, const char* message, const char* when = "") {
    std::string text = std::string("the game ends with \"") + message + "\"";
    if (effect == TEffect::EndsLater) text.append(" ").append(when);
    return text;
  }
  void Missing(const char* kind, int32_t id, TEffect effect, const char* message,
               const char* when = "") {
    const std::string what =
        std::string(kind) + " " + std::to_string(id) + " is not in the database";
    if (effect == TEffect::Nothing) Add(true, what);
    else Add(false, what + ": " + Ending(effect, message, when));
  }
  static std::string Known(const char* kinds, int32_t last) {
    if (last < 1) return std::string("has no ") + kinds;
    return std::string("has ") + kinds + " 1 to " + std::to_string(last);
  }
  void Numbered(const char* kind, const char* kinds, int32_t id, int32_t last) {
    if (id >= 1 && id <= last) return;
    Add(true, std::string(kind) + " " + std::to_string(id) + " is not in the database, which " +
                  Known(kinds, last));
  }
  void Range(const char* kinds, int32_t first, int32_t last, int32_t known) {
    if (first > last || (first >= 1 && last <= known)) return;
    Add(true, std::string(kinds) + " " + std::to_string(first) + " to " + std::to_string(last) +
                  " go past those of the database, which " + Known(kinds, known));
  }
  void Add(bool warning, std::string message) {
    m_findings.push_back({m_line, warning, std::move(message)});
  }

  TReferenceScope m_scope;
  TRuxDataBase& m_db;
  int m_line = 0;
  std::vector<TListFinding> m_findings;
};

// The operand of a variable command (P[4], P[5], P[6]).
void OperandReferences(TReferences& refs, const TRuxEventScriptLine& line) {
  const int32_t p5 = line.Param(5);
  switch (line.Param(4)) {
  case 1:
  case 2: refs.Variable(p5); break;  // Through it, any variable: only the first is known.
  case 4: refs.Item(p5, TEffect::Nothing); break;
  case 5: refs.Actor(p5); break;
  case 6: refs.Character(p5); break;
  case 8: refs.Monster(p5); break;
  }
}

// The switch (kind 0) or the variables (kind 1, the second one when P[2] is not 0) a
// branch tests; the map's and the battle's branches number them alike.
void SwitchOrVariableCondition(TReferences& refs, const TRuxEventScriptLine& line) {
  if (line.Param(0) == 0) refs.Switch(line.Param(1));
  if (line.Param(0) != 1) return;
  refs.Variable(line.Param(1));
  if (line.Param(2) != 0) refs.Variable(line.Param(3));
}

// The condition of a conditional branch (ecConditionalBranch).
void BranchReferences(TReferences& refs, const TRuxEventScriptLine& line) {
  switch (line.Param(0)) {
  case 0:
  case 1: SwitchOrVariableCondition(refs, line); break;
  case 4: refs.Item(line.Param(1), TEffect::Nothing); break;
  case 5:
    refs.Actor(line.Param(1));
    switch (line.Param(2)) {
    case 4: refs.Skill(line.Param(3), TEffect::Nothing); break;
    case 5: refs.Item(line.Param(3), TEffect::Nothing); break;
    case 6: refs.State(line.Param(3), TEffect::Nothing); break;
    }
    break;
  case 6: refs.Character(line.Param(1)); break;
  }
}

// Commands on actors (ecChangeExperience..ecDealDamage): the actors of P[0..1], then what each one
// gets.
void ActorChangeReferences(TReferences& refs, const TRuxEventScriptLine& line) {
  if (line.Param(0) == 1) refs.Actor(line.Param(1));
  else if (line.Param(0) != 0) refs.Variable(line.Param(1));
  const bool adds = line.Param(2) == 0;
  switch (line.Code) {
  case ecChangeExperience:
  case ecChangeLevel:
  case ecChangeHp:
  case ecChangeSp: refs.ValueVariable(line, 3); break;
  case ecChangeParameters: refs.ValueVariable(line, 4); break;
  case ecChangeSkills:
    if (line.Param(3) == 0) refs.Skill(line.Param(4), adds ? TEffect::EndsLater : TEffect::Nothing);
    else refs.ValueVariable(line, 3);
    break;
  case ecChangeEquipment:
    if (!adds) break;
    if (line.Param(3) == 0) refs.Item(line.Param(4), TEffect::Ends);
    else refs.ValueVariable(line, 3);
    break;
  case ecChangeState: refs.State(line.Param(3), adds ? TEffect::Ends : TEffect::Nothing); break;
  case ecDealDamage:
    if (line.Param(6) != 0) refs.Variable(line.Param(7));
    break;
  }
}

void LineReferences(TReferences& refs, const TRuxEventScriptLine& line) {
  switch (line.Code) {
  case ecInputNumber: refs.Variable(line.Param(1)); break;
  case ecChangeSwitches:
    refs.Targets(
        line, [&](int32_t id) { refs.Switch(id); },
        [&](int32_t first, int32_t last) { refs.Switches(first, last); });
    break;
  case ecChangeVariables:
    refs.Targets(
        line, [&](int32_t id) { refs.Variable(id); },
        [&](int32_t first, int32_t last) { refs.Variables(first, last); });
    OperandReferences(refs, line);
    break;
  case ecControlTimer:
    if (line.Param(0) == 0) refs.ValueVariable(line, 1);
    break;
  case ecChangeGold: refs.ValueVariable(line, 1); break;
  case ecChangeItems:
    if (line.Param(1) == 0)
      refs.Item(line.Param(2), line.Param(0) == 0 ? TEffect::EndsLater : TEffect::Nothing);
    else refs.Variable(line.Param(2));
    refs.ValueVariable(line, 3);
    break;
  case ecChangeParty:
    if (line.Param(1) == 0)
      refs.Actor(line.Param(2), line.Param(0) == 0 ? TEffect::Ends : TEffect::Nothing);
    else refs.Variable(line.Param(2));
    break;
  case ecChangeExperience:
  case ecChangeLevel:
  case ecChangeParameters:
  case ecChangeSkills:
  case ecChangeEquipment:
  case ecChangeHp:
  case ecChangeSp:
  case ecChangeState:
  case ecRecoverAll:
  case ecDealDamage: ActorChangeReferences(refs, line); break;
  case ecChangeActorName:
  case ecChangeActorTitle:
  case ecChangeActorSprite:
  case ecChangeActorFace:
  case ecInputName: refs.Actor(line.Param(0)); break;
  case ecStartBattle:
    if (line.Param(0) == 0) refs.Troop(line.Param(1));
    else refs.ValueVariable(line, 0);
    break;
  case ecOpenShop:
    for (int i = 4; i < line.ParamCount(); ++i)
      refs.Item(line.Param(i), TEffect::EndsLater, "as the shop lists it");
    break;
  case ecStorePartyPosition:
  case ecTeleportByVariables:
    for (int k = 0; k < 3; ++k) refs.Variable(line.Param(k));
    break;
  case ecSetVehiclePosition: refs.FlaggedVariables(line, 1, 2, 3); break;
  case ecSetEventPosition:
    refs.Event(line.Param(0));
    refs.FlaggedVariables(line, 1, 2, 2);
    break;
  case ecSwapEvents:
    refs.Event(line.Param(0));
    refs.Event(line.Param(1));
    break;
  case ecGetTerrainId:
  case ecGetEventId:
    refs.FlaggedVariables(line, 0, 1, 2);
    refs.Variable(line.Param(3));
    break;
  case ecShowPicture:
  case ecMovePicture: refs.FlaggedVariables(line, 1, 2, 2); break;
  case ecPlayMovie: refs.FlaggedVariables(line, 0, 1, 2); break;
  case ecShowAnimation:
    refs.Animation(line.Param(0));
    refs.Character(line.Param(1));
    break;
  case ecFlashCharacter:
  case ecSetMoveRoute: refs.Character(line.Param(0)); break;
  case ecKeyInput: refs.Variable(line.Param(0)); break;
  case ecChangeChipSet: refs.ChipSet(line.Param(0)); break;
  case ecEditTeleportList:
    if (line.Param(0) == 0 && line.Param(4) != 0) refs.Switch(line.Param(5));
    break;
  case ecSetEscapeTarget:
    if (line.Param(3) != 0) refs.Switch(line.Param(4));
    break;
  case ecConditionalBranch: BranchReferences(refs, line); break;
  case ecCallEvent:
    if (line.Param(0) == 0) refs.CommonEvent(line.Param(1));
    else if (line.Param(0) == 1) refs.EventPage(line.Param(1), line.Param(2));
    else {
      refs.Variable(line.Param(1));
      refs.Variable(line.Param(2));
    }
    break;
  case ecChangeMonsterHp:
  case ecChangeMonsterSp:
    refs.Monster(line.Param(0));
    refs.ValueVariable(line, 2);
    break;
  case ecChangeMonsterState:
    refs.Monster(line.Param(0));
    refs.State(line.Param(2), line.Param(1) == 0 ? TEffect::Ends : TEffect::Nothing);
    break;
  case ecShowMonster: refs.Monster(line.Param(0)); break;
  case ecShowBattleAnimation:
    // Animation 0 is the plain attack, which has no record.
    if (line.Param(0) != 0) refs.Animation(line.Param(0));
    break;
  case ecBattleBranch:
    switch (line.Param(0)) {
    case 0:
    case 1: SwitchOrVariableCondition(refs, line); break;
    case 2: refs.Actor(line.Param(1)); break;
    case 3: refs.Monster(line.Param(1)); break;
    }
    break;
  default: break;
  }
}

}  // namespace

std::vector<TListFinding> CheckReferences(const TRuxEventScriptList& list,
                                          const TReferenceScope& scope) {
  TReferences refs(scope);
  for (int n = 0; n < list.Count(); ++n) {
    refs.SetLine(n + 1);
    LineReferences(refs, list.Lines(n));
  }
  return refs.Take();
}

std::vector<TListFinding> CheckPageReferences(const TRuxEventPageItem& page,
                                              TRuxDataBase& dataBase) {
  TReferences refs({dataBase});
  const TRuxEventCondition& c = page.Condition;
  using C = TRuxEventCondition;
  if (c.Flags & C::kSwitchA) refs.Switch(c.SwitchAId);
  if (c.Flags & C::kSwitchB) refs.Switch(c.SwitchBId);
  if (c.Flags & C::kVariable) refs.Variable(c.VariableId);
  if (c.Flags & C::kItem) refs.Item(c.ItemId, TEffect::Nothing);
  if (c.Flags & C::kActor) refs.Actor(c.ActorId, TEffect::Nothing);
  return refs.Take();
}

std::vector<TListFinding> CheckBattlePageReferences(const TRuxBattleEventPageItem& page,
                                                    const TRuxMonGroupItem& troop,
                                                    TRuxDataBase& dataBase) {
  TReferences refs({dataBase, nullptr, &troop});
  const TRuxBattleEventTrigger& t = page.Trigger;
  using T = TRuxBattleEventTrigger;
  if (t.Flags & T::kSwitchA) refs.Switch(t.SwitchAId);
  if (t.Flags & T::kSwitchB) refs.Switch(t.SwitchBId);
  if (t.Flags & T::kVariable) refs.Variable(t.VariableId);
  // The monster's and the actor's HP are tested last, once all else holds.
  constexpr const char* kWhen = "once the page's other conditions hold";
  if (t.Flags & T::kMonsterHp) refs.Monster(t.MonsterIndex, TEffect::EndsLater, kWhen);
  if (t.Flags & T::kActorHp) refs.Actor(t.ActorId, TEffect::EndsLater, kWhen);
  return refs.Take();
}

std::vector<TListFinding> CheckCommonEventReferences(const TRuxCommonEventItem& common,
                                                     TRuxDataBase& dataBase) {
  TReferences refs({dataBase});
  if (common.SwitchRequired) refs.Switch(common.SwitchId);
  return refs.Take();
}
