// Actors at run time: experience curve and levels, parameters from curves,
// bonuses and equipment, skills, equipment rules and the actor catalog.
#include "world/LGD_Player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/GameRandom.h"
#include "data/DataBaseObj.h"
#include "data/InputLimits.h"
#include "data/LD_Skill.h"
#include "data/Messages.h"
#include "device/Extended.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Screen.h"
#include "world/SaveData.h"

// The build stops unless TExtended carries 64 mantissa digits, because ExpForLevel figures every
// step of the experience curve in that type.
static_assert(kExtendedDigits == 64, "the experience curve is computed with a 64-bit mantissa");

// The actor catalog; it stays null until something assigns it.
TRuxgPlayer* RuxgPlayer = nullptr;

namespace {

constexpr int32_t kAlways = 2147483647;  // Default that keeps a chunk always written.
// The hit rate HitRate reports when neither hand slot holds a weapon.
constexpr int32_t kUnarmedHitRate = 90;
// Levels beyond this are figured as this one: the curve has long passed the
// experience limit (or stays flat), and a loop over billions of levels asked
// for by an event or a save would hang the game.
constexpr int kLevelLimit = 9999;

}  // namespace

// A new actor starts from its database record through Clear: its initial level, curve HP and SP,
// the skills learned up to that level and the initial equipment that fits.
TRuxgPlayerItem::TRuxgPlayerItem(int32_t id) : TRuxgUnitItem(id) { Clear(); }

// Null when there is no database or the database has no actor with this ID. Clear checks this
// first, while Record assumes both exist.
const TRuxPlayerItem* TRuxgPlayerItem::FindRecord() const {
  return DataBase ? DataBase->Player().Find(ID) : nullptr;
}

const TRuxPlayerItem& TRuxgPlayerItem::Record() const { return DataBase->Player().Get(ID); }

// The base unit is cleared first, then every override and bonus. Equipment is zeroed before the
// record lookup, so an actor without a record ends with empty slots and no skills.
void TRuxgPlayerItem::Clear() {
  TRuxgUnitItem::Clear();
  NameOverride = TitleOverride = kDataBaseText;
  SpriteOverride.clear();
  FaceOverride.clear();
  SpriteOverrideIndex = SpriteOverrideTranslucency = FaceOverrideIndex = 0;
  MaxHpBonus = MaxSpBonus = AttackBonus = DefenseBonus = SpiritBonus = AgilityBonus = 0;
  Skills.clear();
  SkillCount = 0;
  std::fill(std::begin(Equipment), std::end(Equipment), uint16_t{0});
  // An actor that the database no longer has (read from a save) keeps level 1.
  const TRuxPlayerItem* record = FindRecord();
  // Without a record, HP and SP keep whatever the base Clear gave them.
  if (!record) {
    Level = 1;
    Exp = 0;
    return;
  }
  Level = record->InitialLevel;
  // Exp sits exactly at the start of the initial level, so GainExp raises the level only after new
  // experience reaches the next threshold.
  Exp = ExpForLevel(Level);
  // HP and SP come straight from curves 0 and 1, because every bonus is zero here and no equipment
  // affects them.
  Hp = record->ParamCurve(0, Level);
  Sp = record->ParamCurve(1, Level);
  for (int i = 0; i < record->Skills.Count(); ++i) {
    const TRuxPlayerLearningItem& learning = *record->Skills.Items(i);
    // Every skill whose learning level is at or below the start level is learned. LearnSkill drops
    // duplicates.
    if (learning.Level <= Level) LearnSkill(learning.SkillID);
  }
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const int item = record->InitialEquipment(slot);
    // An initial item that fails CanEquip leaves the slot empty. For example, a shield listed for
    // slot 1 of an actor with two weapons has the wrong type there.
    Equipment[slot] = uint16_t(CanEquip(slot, item) ? item : 0);
  }
}

// Chunk IDs map to fields, and the last argument of DeclareInteger is the default. With kAlways as
// the default, level, experience, HP/SP bonuses, skill count, HP and SP are always written. An
// unknown ID declares nothing.
void TRuxgPlayerItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareString("Name", &NameOverride, false); break;
  case 2: field.DeclareString("Title", &TitleOverride, false); break;
  case 11: field.DeclareString("SpriteName", &SpriteOverride, true); break;
  case 12: field.DeclareInteger("SpriteIndex", &SpriteOverrideIndex, 0); break;
  case 13: field.DeclareInteger("SpriteTranslucency", &SpriteOverrideTranslucency, 0); break;
  case 21: field.DeclareString("FaceName", &FaceOverride, true); break;
  case 22: field.DeclareInteger("FaceIndex", &FaceOverrideIndex, 0); break;
  case 31: field.DeclareInteger("Level", &Level, kAlways); break;
  case 32: field.DeclareInteger("Exp", &Exp, kAlways); break;
  case 33: field.DeclareInteger("MaxHpBonus", &MaxHpBonus, kAlways); break;
  case 34: field.DeclareInteger("MaxSpBonus", &MaxSpBonus, kAlways); break;
  case 41: field.DeclareInteger("AttackBonus", &AttackBonus, 0); break;
  case 42: field.DeclareInteger("DefenseBonus", &DefenseBonus, 0); break;
  case 43: field.DeclareInteger("SpiritBonus", &SpiritBonus, 0); break;
  case 44: field.DeclareInteger("AgilityBonus", &AgilityBonus, 0); break;
  case 51: field.DeclareInteger("SkillCount", &SkillCount, kAlways); break;
  case 52: field.DeclareDynBlock("Skills", &Skills); break;
  case 61: field.DeclareBlock("Equipment", Equipment); break;
  case 71: field.DeclareInteger("Hp", &Hp, kAlways); break;
  case 72: field.DeclareInteger("Sp", &Sp, kAlways); break;
  case 81: field.DeclareInteger("StateCount", &StateCount, 0); break;
  case 82: field.DeclareDynBlock("States", &States); break;
  }
}

void TRuxgPlayerItem::LoadFromStream(TMemoryStream& stream) {
  TRuxgUnitItem::LoadFromStream(stream);
  // A save is outside input: each count and its list come from separate
  // chunks. Keep what both cover, so that no lookup by position reads past a list.
  const auto keep = [](int32_t& count, auto& list) {
    // For example, a count of 5 with 3 skills read keeps 3 and sets the count to 3. A count of -2
    // empties the list and sets the count to 0.
    list.resize(std::min(list.size(), size_t(std::max(count, 0))));
    count = int32_t(list.size());
  };
  keep(SkillCount, Skills);
  keep(StateCount, States);
  // The level counts down and up one at a time and picks curve entries; experience,
  // HP and SP meet products of percentages; the picture cells are multiplied into
  // picture positions.
  Level = std::clamp(Level, 1, kLevelLimit);
  Exp = std::clamp(Exp, 0, kMaxExp);
  Hp = std::clamp(Hp, 0, kMaxExp);
  Sp = std::clamp(Sp, 0, kMaxExp);
  FaceOverrideIndex = InputLimits::PictureCell(FaceOverrideIndex);
  SpriteOverrideIndex = InputLimits::PictureCell(SpriteOverrideIndex);
}

// ---- Names, graphic, face ----

std::string TRuxgPlayerItem::GetName() const {
  // The sentinel kDataBaseText in an override means the database text applies.
  return NameOverride == kDataBaseText ? Record().Name : NameOverride;
}

std::string TRuxgPlayerItem::GetTitle() const {
  return TitleOverride == kDataBaseText ? Record().Title : TitleOverride;
}

void TRuxgPlayerItem::SetName(const std::string& text) {
  // A name equal to the database's is stored as the sentinel, so GetName returns the same text
  // either way and the save holds no copy.
  NameOverride = text == Record().Name ? kDataBaseText : text;
}

void TRuxgPlayerItem::SetTitle(const std::string& text) {
  TitleOverride = text == Record().Title ? kDataBaseText : text;
}

std::string TRuxgPlayerItem::SpriteName() const {
  // An empty override means the record's graphic, and its index and translucency come from the
  // record too.
  return SpriteOverride.empty() ? Record().CharSetName : SpriteOverride;
}

int32_t TRuxgPlayerItem::SpriteIndex() const {
  return InputLimits::PictureCell(SpriteOverride.empty() ? Record().CharSetIndex
                                                         : SpriteOverrideIndex);
}

int32_t TRuxgPlayerItem::SpriteTranslucency() const {
  if (!SpriteOverride.empty()) return SpriteOverrideTranslucency;
  // Database transparency maps to translucency 3; otherwise 0.
  return Record().Transparent ? 3 : 0;
}

// If all three values match the record, the override is dropped so that the getters fall back to
// the database. Otherwise all three are stored, with translucency 3 or 0 as in SpriteTranslucency.
void TRuxgPlayerItem::SetSprite(const std::string& name, int32_t index, bool translucent) {
  const TRuxPlayerItem& record = Record();
  if (name == record.CharSetName && index == record.CharSetIndex &&
      translucent == record.Transparent) {
    SpriteOverride.clear();
    SpriteOverrideIndex = SpriteOverrideTranslucency = 0;
    return;
  }
  SpriteOverride = name;
  SpriteOverrideIndex = index;
  SpriteOverrideTranslucency = translucent ? 3 : 0;
}

std::string TRuxgPlayerItem::ActorFaceName() const {
  return FaceOverride.empty() ? Record().FaceName : FaceOverride;
}

int32_t TRuxgPlayerItem::ActorFaceIndex() const {
  // The database's cell meets the same product as a saved one.
  return InputLimits::PictureCell(FaceOverride.empty() ? Record().FaceIndex : FaceOverrideIndex);
}

// A face equal to the record's clears the override; any other is stored as given.
void TRuxgPlayerItem::SetFace(const std::string& name, int32_t index) {
  const TRuxPlayerItem& record = Record();
  if (name == record.FaceName && index == record.FaceIndex) {
    FaceOverride.clear();
    FaceOverrideIndex = 0;
    return;
  }
  FaceOverride = name;
  FaceOverrideIndex = index;
}

// ---- Experience and levels ----

int32_t TRuxgPlayerItem::ExpForLevel(int level) const {
  // The sum runs over steps 1 to level-1. Each step adds the correction and the truncated base,
  // then multiplies base by increase and pulls increase toward 1 by a factor that uses the
  // requested level, not the step. For ExpBase 30, ExpIncrease 30 and correction 0: level 1 gives
  // 0; level 2 gives 30; for level 3, increase goes 1.8 → 0.806·0.8+1 = 1.6448 and the base
  // becomes 54, so the result is 30+54 = 84.
  const TRuxPlayerItem& record = Record();
  // Levels above the limit cost the same as the limit.
  level = std::min(level, kLevelLimit);
  // b and i are doubles: every step is figured in extended precision (the
  // constants too) and rounded to a double when stored.
  double base = record.ExpBase;
  // For example, ExpIncrease 30 gives 1.5 + 0.3 = 1.8.
  double increase = static_cast<double>(1.5L + record.ExpIncrease * TExtended(0.01L));
  int64_t sum = 0;
  for (int step = 1; step < level; ++step) {
    // Out of the integer range the sum is past any limit long before.
    const TExtended whole = ExtTrunc(static_cast<TExtended>(base));
    sum += record.ExpCorrection +
           static_cast<int64_t>(std::clamp(whole, TExtended(-1e15L), TExtended(1e15L)));
    // The sum is tested after each step, so a curve that passes kMaxExp stops at once with the
    // unreachable marker.
    if (sum > kMaxExp) return kUnreachableExp;
    base = static_cast<double>(static_cast<TExtended>(base) * increase);
    increase = static_cast<double>(
        (level * TExtended(0.002L) + 0.8L) * (static_cast<TExtended>(increase) - 1) + 1);
  }
  // A negative correction can drive the sum below zero; it is floored at the smallest int32 before
  // the cast.
  return static_cast<int32_t>(std::max<int64_t>(sum, std::numeric_limits<int32_t>::min()));
}

// Counts down from the record's maximum (capped at kLevelLimit) to the first level whose
// requirement fits kMaxExp. A record maximum below 1, or no fitting level, gives 1.
int32_t TRuxgPlayerItem::MaxLevel() const {
  for (int level = std::min(Record().MaxLevel, kLevelLimit); level >= 1; --level)
    if (ExpForLevel(level) <= kMaxExp) return level;
  return 1;
}

// The first line is the name, two spaces, the level term, the level number between \x01 separators
// and the level-up term. The following lines name each skill learned above oldLevel up to the
// current level.
std::vector<std::string> TRuxgPlayerItem::LevelUpTexts(int oldLevel) const {
  const TRuxVocabulary& terms = DataBase->Vocabulary();
  std::vector<std::string> lines;
  const std::string name = GetName();
  const std::string& level = terms.Term(TRuxTerm::Level);
  const std::string& levelUp = terms.Term(TRuxTerm::LevelUp);
  // Besides the three strings, 32 bytes hold the two spaces, two separators, the terminator and
  // any int32 in decimal (at most 11 characters).
  std::vector<char> buffer(name.size() + level.size() + levelUp.size() + 32);
  std::snprintf(buffer.data(), buffer.size(), "%s  %s\x01%d\x01%s", name.c_str(), level.c_str(),
                Level, levelUp.c_str());
  lines.emplace_back(buffer.data());
  const TRuxPlayerLearning& learning = Record().Skills;
  for (int i = 0; i < learning.Count(); ++i) {
    const TRuxPlayerLearningItem& entry = *learning.Items(i);
    // Named even when the skill was known already.
    if (entry.Level > oldLevel && entry.Level <= Level)
      lines.push_back(DataBase->Skill().Get(entry.SkillID).Name +
                      terms.Term(TRuxTerm::SkillLearned));
  }
  lines.emplace_back();  // The readers of the queue end a page here.
  return lines;
}

std::vector<std::string> TRuxgPlayerItem::GainExp(int32_t n, bool showTexts) {
  // Adding in 64 bits keeps a huge n from overflowing before the clamp to 0..kMaxExp. A negative n
  // lowers Exp here but never the level.
  Exp = static_cast<int32_t>(std::clamp<int64_t>(int64_t{Exp} + n, 0, kMaxExp));
  const int old = Level;
  // The level rises one step at a time while the next threshold is met, and never beyond MaxLevel,
  // so unreachable levels are skipped.
  const int32_t maxLevel = MaxLevel();
  while (Level < maxLevel && Exp >= ExpForLevel(Level + 1)) ++Level;
  std::vector<std::string> lines;
  if (Level > old) {
    const TRuxPlayerLearning& learning = Record().Skills;
    for (int i = 0; i < learning.Count(); ++i) {
      const TRuxPlayerLearningItem& entry = *learning.Items(i);
      // Skills for every level crossed are learned, not only those of the final level.
      if (entry.Level > old && entry.Level <= Level) LearnSkill(entry.SkillID);
    }
    if (showTexts) lines = LevelUpTexts(old);
  }
  // The level change moves the curves, so HP and SP are cut to the new maxima. They are never
  // raised.
  LowerToMaxima();
  return lines;
}

void TRuxgPlayerItem::LoseExp(int32_t n) {
  // Experience floors at 0. With the curve above, Exp 60 at level 3 (needs 84) drops to level 2
  // (needs 30). Learned skills stay.
  Exp = static_cast<int32_t>(std::clamp<int64_t>(int64_t{Exp} - n, 0, kMaxExp));
  while (Exp < ExpForLevel(Level)) --Level;  // Level 1 needs 0: the loop ends there.
  LowerToMaxima();
}

std::vector<std::string> TRuxgPlayerItem::GainLevels(int32_t n, bool showTexts) {
  // The target level is figured in 64 bits, and its requirement minus the current experience goes
  // to GainExp. For example, level 2 with Exp 40 and n = 1 adds 84 − 40 = 44 and reaches level 3.
  // A target below 1 costs 0 experience, and one past the limit costs what the limit does.
  const int target =
      static_cast<int>(std::clamp<int64_t>(int64_t{Level} + n, INT32_MIN, INT32_MAX));
  return GainExp(static_cast<int32_t>(
                     std::clamp<int64_t>(int64_t{ExpForLevel(target)} - Exp, INT32_MIN, INT32_MAX)),
                 showTexts);
}

void TRuxgPlayerItem::LoseLevels(int32_t n) {
  // Mirrors GainLevels through LoseExp. For example, level 3 with Exp 90 and n = 1 loses 90 − 30 =
  // 60, so Exp 30 meets level 2's requirement exactly and the level stops at 2.
  const int target =
      static_cast<int>(std::clamp<int64_t>(int64_t{Level} - n, INT32_MIN, INT32_MAX));
  LoseExp(static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{Exp} - ExpForLevel(target), INT32_MIN, INT32_MAX)));
}

void TRuxgPlayerItem::ChangeParameter(int kind, int32_t n) {
  // Kinds 0 to 5 are max HP, max SP, attack, defense, spirit and agility, in that order. Any other
  // kind changes nothing.
  int32_t* const bonuses[] = {&MaxHpBonus,   &MaxSpBonus,  &AttackBonus,
                              &DefenseBonus, &SpiritBonus, &AgilityBonus};
  if (kind < 0 || kind > 5) return;
  int32_t& bonus = *bonuses[kind];
  bonus = static_cast<int32_t>(std::clamp<int64_t>(int64_t{bonus} + n, -kMaxBonus, kMaxBonus));
  // A lowered max HP or SP bonus can leave the current value above its maximum.
  LowerToMaxima();
}

void TRuxgPlayerItem::LowerToMaxima() {
  Hp = std::min(Hp, MaxHp());
  Sp = std::min(Sp, MaxSp());
}

// ---- Parameters ----

int TRuxgPlayerItem::Curve(int parameter) const { return Record().ParamCurve(parameter, Level); }

int32_t TRuxgPlayerItem::MaxHp() const {
  // Curve 0 plus the bonus, kept between 1 and 999. For example, 950 + 100 gives 999, and 20 − 50
  // gives 1.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{Curve(0)} + MaxHpBonus, 1, 999));
}

int32_t TRuxgPlayerItem::MaxSp() const {
  // Max SP may reach 0, unlike max HP.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{Curve(1)} + MaxSpBonus, 0, 999));
}

// The curve value plus the actor's bonus plus the chosen bonus field of every equipped item,
// summed in 64 bits and kept in 1..999. For example, curve 40, bonus 5 and items +30 and −10 give
// 65.
int32_t TRuxgPlayerItem::EquippedParameter(int parameter, int32_t bonus,
                                           int32_t TRuxItemRecord::*itemBonus) const {
  int64_t value = int64_t{Curve(parameter)} + bonus;
  for (uint16_t item : Equipment)
    if (item != 0) value += DataBase->Item().Get(item).*itemBonus;  // Whatever its type.
  return static_cast<int32_t>(std::clamp<int64_t>(value, 1, 999));
}

int32_t TRuxgPlayerItem::BaseAttack() const {
  return EquippedParameter(2, AttackBonus, &TRuxItemRecord::AttackBonus);
}
int32_t TRuxgPlayerItem::BaseDefense() const {
  return EquippedParameter(3, DefenseBonus, &TRuxItemRecord::DefenseBonus);
}
int32_t TRuxgPlayerItem::BaseSpirit() const {
  return EquippedParameter(4, SpiritBonus, &TRuxItemRecord::SpiritBonus);
}
int32_t TRuxgPlayerItem::BaseAgility() const {
  return EquippedParameter(5, AgilityBonus, &TRuxItemRecord::AgilityBonus);
}

// Only the two hand slots, and only items that are weapons, so a shield in slot 1 is passed over.
template <class TVisit>
void TRuxgPlayerItem::ForEachWeapon(TVisit visit) const {
  for (int slot = 0; slot <= 1; ++slot) {
    if (Equipment[slot] == 0) continue;
    const TRuxItemRecord& item = DataBase->Item().Get(Equipment[slot]);
    if (item.IsWeapon()) visit(item);
  }
}

// Every slot, but only items that are armor.
template <class TVisit>
void TRuxgPlayerItem::ForEachArmor(TVisit visit) const {
  for (uint16_t id : Equipment) {
    if (id == 0) continue;
    const TRuxItemRecord& item = DataBase->Item().Get(id);
    if (item.IsArmor()) visit(item);
  }
}

// Any equipped non-weapon item with the attribute moves the record's rank up by one, once at most;
// the result stays in 0..4.
int TRuxgPlayerItem::AttributeRank(int attribute) const {
  bool weaker = false;
  for (uint16_t id : Equipment) {
    if (id == 0) continue;
    const TRuxItemRecord& item = DataBase->Item().Get(id);
    weaker = weaker || (!item.IsWeapon() && item.HasAttribute(attribute));
  }
  return std::clamp(Record().AttributeRank(attribute) + (weaker ? 1 : 0), 0, 4);
}

int TRuxgPlayerItem::StateRank(int state) const { return Record().StateRank(state); }

bool TRuxgPlayerItem::AttackHasAttribute(int attribute) const {
  bool has = false;
  ForEachWeapon([&](const TRuxItemRecord& weapon) { has = has || weapon.HasAttribute(attribute); });
  return has;
}

// The highest chance among weapons that inflict the state, or 0 when none does.
int32_t TRuxgPlayerItem::AttackStateChance(int state) const {
  int32_t chance = 0;
  ForEachWeapon([&](const TRuxItemRecord& weapon) {
    if (weapon.HasState(state)) chance = std::max(chance, weapon.StateChance);
  });
  return chance;
}

// The same rule over armor that guards against the state.
int32_t TRuxgPlayerItem::StateResistChance(int state) const {
  int32_t chance = 0;
  ForEachArmor([&](const TRuxItemRecord& armor) {
    if (armor.HasState(state)) chance = std::max(chance, armor.StateChance);
  });
  return chance;
}

double TRuxgPlayerItem::CriticalChance() const {
  const TRuxPlayerItem& record = Record();
  // "One in 0" means nothing: such an actor deals no criticals of its own
  // rather than dividing by zero.
  TExtended chance = record.CanCritical && record.CriticalChance != 0
                         ? TExtended(100.0L) / record.CriticalChance
                         : TExtended(0.0L);
  int32_t bonus = 0;
  bool armed = false;
  ForEachWeapon([&](const TRuxItemRecord& weapon) {
    // The first weapon's bonus is taken as it is, even when negative, and a second one replaces it
    // only when larger. For example, a chance of 1 in 30 gives 3.33, plus the best bonus 5 gives
    // 8.33.
    bonus = armed ? std::max(bonus, weapon.CriticalBonus) : weapon.CriticalBonus;
    armed = true;
  });
  return static_cast<double>(chance + bonus);
}

int32_t TRuxgPlayerItem::HitRate() const {
  int32_t rate = 0;
  bool armed = false;
  ForEachWeapon([&](const TRuxItemRecord& weapon) {
    // With two weapons the higher hit rate counts.
    rate = armed ? std::max(rate, weapon.HitRate) : weapon.HitRate;
    armed = true;
  });
  return armed ? rate : kUnarmedHitRate;
}

bool TRuxgPlayerItem::StrongDefense() const { return Record().StrongDefense; }

// The flag is named by member pointer; one weapon having it is enough.
bool TRuxgPlayerItem::AnyWeapon(bool TRuxItemRecord::*flag) const {
  bool any = false;
  ForEachWeapon([&](const TRuxItemRecord& weapon) { any = any || weapon.*flag; });
  return any;
}

bool TRuxgPlayerItem::AnyArmor(bool TRuxItemRecord::*flag) const {
  bool any = false;
  ForEachArmor([&](const TRuxItemRecord& armor) { any = any || armor.*flag; });
  return any;
}

bool TRuxgPlayerItem::FirstStrike() const { return AnyWeapon(&TRuxItemRecord::Preemptive); }
bool TRuxgPlayerItem::AttackTwice() const { return AnyWeapon(&TRuxItemRecord::AttackTwice); }
bool TRuxgPlayerItem::AttackAll() const { return AnyWeapon(&TRuxItemRecord::AttackAll); }
bool TRuxgPlayerItem::IgnoreEvasion() const { return AnyWeapon(&TRuxItemRecord::IgnoreEvasion); }
bool TRuxgPlayerItem::PreventCritical() const { return AnyArmor(&TRuxItemRecord::PreventCritical); }
bool TRuxgPlayerItem::RaiseEvasion() const { return AnyArmor(&TRuxItemRecord::RaiseEvasion); }
bool TRuxgPlayerItem::HalfSpCost() const { return AnyArmor(&TRuxItemRecord::HalfSpCost); }
bool TRuxgPlayerItem::NoTerrainDamage() const { return AnyArmor(&TRuxItemRecord::NoTerrainDamage); }

int32_t TRuxgPlayerItem::WeaponSpCost() const {
  int32_t cost = 0;
  // Both weapons' costs add up.
  ForEachWeapon([&](const TRuxItemRecord& weapon) { cost += weapon.SpCost; });
  return cost;
}

// ID 0 is never usable. Medicine skips the actor's own check, and every item must also pass the
// party's check for the present moment.
bool TRuxgPlayerItem::CanUseItem(int itemId) const {
  if (itemId == 0) return false;
  const TRuxItemRecord& item = DataBase->Item().Get(itemId);
  if (item.Type != TRuxItemRecord::kMedicine && !item.UsableBy(ID)) return false;
  return RuxgPartyInfo->ItemUsableNow(itemId);
}

// ---- The automatic choice ----

namespace {

int PartySize(const TRuxgSaveData& state) { return state.PartyInfo().MemberCount; }

// The monster the automatic choice prefers to finish first; null when none lives.
const TRuxgUnitItem* FirstLivingMonster(const TRuxgSaveData& state) {
  for (int i = 0; i < state.TroopSize(); ++i)
    if (state.TroopMember(i).IsAlive()) return &state.TroopMember(i);
  return nullptr;
}

// A random bonus below 1 in hundredths, so that near scores trade places.
TExtended RandomHundredths() { return static_cast<TExtended>(RandomInt(100)) / 100.0L; }

// The position whose score is strictly the best, starting from 0: ties keep
// the lower position and all-zero scores give position 0.
template <class TScore>
int BestPosition(int count, TScore score) {
  int best = 0;
  double bestScore = 0.0;
  for (int i = 0; i < count; ++i) {
    const double s = score(i);
    if (s > bestScore) {
      bestScore = s;
      best = i;
    }
  }
  return best;
}

}  // namespace

double TRuxgPlayerItem::SkillTargetScore(int skillId, const TRuxgUnitItem& target) const {
  const TRuxgSaveData& state = GameState();
  const TRuxSkillItem& skill = DataBase->Skill().Get(skillId);
  const TExtended maxSp = MaxSp();
  const TExtended cost = skill.SpCost;
  TExtended r = 0.0L;
  // Scopes 2 to 4 aim at the party. A living target scores the share of its max HP restored,
  // capped by the HP it lacks, less an eighth of the cost's share of max SP. For example, HP 100
  // of 200, effect 80 and cost 10 of 40 SP give 0.4 − 0.03125 = 0.36875.
  if (skill.Scope >= 2 && skill.Scope <= 4) {
    if (target.Hp > 0) {
      if (!skill.AffectHp || target.MaxHp() <= 0) return 0.0;
      const int64_t gain =
          std::min<int64_t>(SkillEffect(skillId, target), int64_t{target.MaxHp()} - target.Hp);
      r = static_cast<TExtended>(gain) / target.MaxHp();
      if (maxSp > 0) r = std::max(r - cost / maxSp / 8.0L, TExtended(0.0L));
    } else {
      // Reviving beats any healing.
      if (!skill.HasState(1)) return 0.0;
      // A dead target scores only for skills with state 1, at 1 plus BaseEffect/1000, which is
      // more than the best healing share of 1.
      r = static_cast<TExtended>(skill.BaseEffect) / 1000.0L + 1.0L;
    }
  } else if (skill.Scope <= 1) {
    if (!target.IsAlive() || !skill.AffectHp) return 0.0;
    const int32_t damage = std::min(SkillEffect(skillId, target), target.Hp);
    r = static_cast<TExtended>(damage) / target.Hp;
    if (r == 1.0L) r = 1.5L;  // It would finish the target.
    if (maxSp > 0) r = std::max(r - cost / maxSp / 4.0L, TExtended(0.0L));
    // Compared by address, so the bonus goes to that exact unit only.
    if (&target == FirstLivingMonster(state)) r = r * 1.5L + 0.5L;
  }
  return static_cast<double>(r);
}

double TRuxgPlayerItem::SkillScore(int skillId) const {
  const TRuxSkillItem& skill = DataBase->Skill().Get(skillId);
  // Unusable skills and skills that are not of the normal type score 0, so ChooseAction never
  // picks them over an attack.
  if (!CanUseSkill(skillId) || skill.Type != TRuxSkillItem::kNormal) return 0.0;
  const TRuxgSaveData& state = GameState();
  TExtended score = 0.0L;
  const auto overTroop = [&](bool sum) {
    for (int i = 0; i < state.TroopSize(); ++i) {
      const TExtended s = SkillTargetScore(skillId, state.TroopMember(i));
      score = sum ? score + s : std::max(score, s);
    }
  };
  const auto overParty = [&](bool sum) {
    for (int i = 0; i < PartySize(state); ++i) {
      const TExtended s = SkillTargetScore(skillId, *state.PartyInfo().Member(i));
      score = sum ? score + s : std::max(score, s);
    }
  };
  // Scopes 0 and 3 take the best single target and 1 and 4 the sum over all targets; scope 2
  // scores the actor itself.
  switch (skill.Scope) {
  case 0: overTroop(false); break;
  case 1: overTroop(true); break;
  case 2: score = SkillTargetScore(skillId, *this); break;
  case 3: overParty(false); break;
  case 4: overParty(true); break;
  }
  // Only a positive score gets the random part, so a useless skill stays at exactly 0.
  if (score > 0.0L) score += RandomHundredths();
  return static_cast<double>(score);
}

double TRuxgPlayerItem::AttackScore(const TRuxgUnitItem& target) const {
  if (!target.IsAlive()) return 0.0;
  // For example, 30 damage on a target with 60 HP gives 0.5; on the first living monster this
  // becomes 1.25, and the score is 1.875 plus 0 to 0.99.
  TExtended b = static_cast<TExtended>(std::min(AttackDamage(target), target.Hp)) / target.Hp;
  if (b == 1.0L) b = 1.5L;  // It would finish the target.
  if (&target == FirstLivingMonster(GameState())) b = b * 1.5L + 0.5L;
  if (b <= 0.0L) return 0.0;
  return static_cast<double>(RandomHundredths() + b * 1.5L);
}

double TRuxgPlayerItem::BestAttackScore() const {
  const TRuxgSaveData& state = GameState();
  double best = 0.0;
  for (int i = 0; i < state.TroopSize(); ++i)
    best = std::max(best, AttackScore(state.TroopMember(i)));
  return best;
}

void TRuxgPlayerItem::ChooseAction() {
  // Cleared first, so an actor that cannot act leaves an empty action.
  Action.Clear();
  if (!CanAct()) return;
  const TRuxgSaveData& state = GameState();
  if (IsBerserk() || IsConfused()) {
    Action.Kind = TRuxgUnitActItem::kBasic;
    Action.BasicType = TRuxgUnitActItem::kAttack;
    // A berserk actor strikes any monster, a confused one any party member.
    const bool berserk = IsBerserk();
    Action.TargetKind = berserk ? TRuxgUnitActItem::kOneMonster : TRuxgUnitActItem::kOneActor;
    Action.TargetIndex = RandomInt(berserk ? state.TroopSize() : PartySize(state));
    return;
  }

  std::vector<double> scores;
  double best = 0.0;
  // Scores are kept in skill order, so a position in scores is the same position in Skills.
  for (uint16_t skill : Skills) {
    scores.push_back(SkillScore(skill));
    best = std::max(best, scores.back());
  }
  // A tie goes to the attack. With no skills the best is 0, so the attack is always chosen and
  // Skills is never indexed.
  if (BestAttackScore() >= best) {
    Action.Kind = TRuxgUnitActItem::kBasic;
    Action.BasicType = TRuxgUnitActItem::kAttack;
    if (AttackAll()) {
      Action.TargetKind = TRuxgUnitActItem::kAllMonsters;
    } else {
      Action.TargetKind = TRuxgUnitActItem::kOneMonster;
      Action.TargetIndex =
          BestPosition(state.TroopSize(), [&](int t) { return AttackScore(state.TroopMember(t)); });
    }
    return;
  }

  // The first skill whose score equals the best. Best was taken from these same stored values, so
  // it is always found.
  const size_t chosen = size_t(std::find(scores.begin(), scores.end(), best) - scores.begin());
  const int skillId = Skills[chosen];
  Action.Kind = TRuxgUnitActItem::kSkill;
  Action.SkillId = skillId;
  switch (DataBase->Skill().Get(skillId).Scope) {
  case 0:
    Action.TargetKind = TRuxgUnitActItem::kOneMonster;
    Action.TargetIndex = BestPosition(
        state.TroopSize(), [&](int t) { return SkillTargetScore(skillId, state.TroopMember(t)); });
    break;
  case 1: Action.TargetKind = TRuxgUnitActItem::kAllMonsters; break;
  case 2:
    Action.TargetKind = TRuxgUnitActItem::kOneActor;
    // The actor's own position in the party; the last match wins, and 0 remains if the actor is
    // not a member.
    Action.TargetIndex = 0;
    for (int i = 0; i < PartySize(state); ++i)
      if (state.PartyInfo().MemberID(i) == ID) Action.TargetIndex = i;
    break;
  case 3:
    Action.TargetKind = TRuxgUnitActItem::kOneActor;
    Action.TargetIndex = BestPosition(PartySize(state), [&](int t) {
      return SkillTargetScore(skillId, *state.PartyInfo().Member(t));
    });
    break;
  case 4: Action.TargetKind = TRuxgUnitActItem::kAllActors; break;
  }
}

// ---- Skills ----

void TRuxgPlayerItem::LearnSkill(int skillId) {
  // Inserts at the lower bound, so a list already in ascending order stays so. A known skill is
  // ignored, and SkillCount follows the list.
  if (skillId < 1 || skillId > 0xFFFF) return;  // Not a skill the list can hold.
  const auto at = std::lower_bound(Skills.begin(), Skills.end(), uint16_t(skillId));
  if (at != Skills.end() && *at == skillId) return;
  Skills.insert(at, uint16_t(skillId));
  SkillCount = int32_t(Skills.size());
}

void TRuxgPlayerItem::ForgetSkill(int skillId) {
  // Removes only the first match and keeps the order of the rest.
  const auto at = std::find(Skills.begin(), Skills.end(), skillId);
  if (at == Skills.end()) return;
  Skills.erase(at);
  SkillCount = int32_t(Skills.size());
}

bool TRuxgPlayerItem::KnowsSkill(int skillId) const {
  return std::find(Skills.begin(), Skills.end(), skillId) != Skills.end();
}

int TRuxgPlayerItem::SkillAt(int position) const {
  // Any position outside the list gives 0.
  return position >= 0 && size_t(position) < Skills.size() ? Skills[size_t(position)] : 0;
}

// ---- Equipment ----

int TRuxgPlayerItem::EquipmentAt(int slot) const {
  // Any slot outside 0..kSlotCount-1 reads as empty.
  return slot >= 0 && slot < kSlotCount ? Equipment[slot] : 0;
}

bool TRuxgPlayerItem::FitsSlot(int slot, const TRuxItemRecord& item) const {
  switch (slot) {
  case 0: return item.Type == TRuxItemRecord::kWeapon;
  // Slot 1 holds a second weapon for an actor with two weapons and a shield otherwise. Slots
  // beyond 4 accept any type.
  case 1: return item.Type == (HasTwoWeapons() ? TRuxItemRecord::kWeapon : TRuxItemRecord::kShield);
  case 2: return item.Type == TRuxItemRecord::kArmor;
  case 3: return item.Type == TRuxItemRecord::kHelmet;
  case 4: return item.Type == TRuxItemRecord::kAccessory;
  default: return true;
  }
}

bool TRuxgPlayerItem::CanEquip(int slot, int itemId) const {
  // 0 stands for an empty slot and always fits. IDs past the item count are refused before Get.
  if (itemId == 0) return true;
  if (itemId > DataBase->Item().Count()) return false;
  const TRuxItemRecord& item = DataBase->Item().Get(itemId);
  return item.UsableBy(ID) && FitsSlot(slot, item);
}

void TRuxgPlayerItem::ApplyTwoHandRule(int slot, bool raw) {
  // Runs only when both hands are filled and either item is two-handed, and only for a change to a
  // hand slot. The other hand is emptied; for example, a two-handed sword put in slot 0 beside a
  // shield empties slot 1. A raw change just zeroes that hand, otherwise it is unequipped.
  if (Equipment[0] == 0 || Equipment[1] == 0) return;
  if (!DataBase->Item().Get(Equipment[0]).IsTwoHanded() &&
      !DataBase->Item().Get(Equipment[1]).IsTwoHanded())
    return;
  if (slot != 0 && slot != 1) return;
  const int other = 1 - slot;
  if (raw) Equipment[other] = 0;
  else Unequip(other);
}

void TRuxgPlayerItem::Equip(int slot, int itemId) {
  // A refused, out-of-range or unchanged item leaves the slot and the party's stock as they are.
  // Otherwise the old item goes back to the party and the new one is taken from it.
  if (slot >= 0 && slot < kSlotCount && CanEquip(slot, itemId) && itemId != Equipment[slot]) {
    RuxgPartyInfo->AddItem(Equipment[slot], 1);
    Equipment[slot] = uint16_t(itemId);
    RuxgPartyInfo->RemoveItem(itemId, 1);
  }
  ApplyTwoHandRule(slot, false);  // Even when nothing changed.
}

// No fit check and no change to the party's stock; only the two-hand rule still applies.
void TRuxgPlayerItem::SetEquipmentRaw(int slot, int itemId) {
  if (slot < 0 || slot >= kSlotCount) return;
  Equipment[slot] = uint16_t(itemId);
  ApplyTwoHandRule(slot, true);
}

bool TRuxgPlayerItem::HasEquipped(int itemId) const {
  return std::find(std::begin(Equipment), std::end(Equipment), itemId) != std::end(Equipment);
}

int TRuxgPlayerItem::EquippableCount(int slot) const {
  // Counts with the same filter and order as EquippableAt, plus one for the empty choice.
  int count = 1;  // The empty choice.
  if (slot < 0 || slot >= kSlotCount) return count;
  for (int i = 0; i < RuxgPartyInfo->ItemKindCount; ++i) {
    const TRuxItemRecord& item = DataBase->Item().Get(RuxgPartyInfo->ItemIDAt(i));
    if (item.UsableBy(ID) && FitsSlot(slot, item)) ++count;
  }
  return count;
}

int TRuxgPlayerItem::EquippableAt(int slot, int n) const {
  if (slot < 0 || slot >= kSlotCount) return 0;
  for (int i = 0; i < RuxgPartyInfo->ItemKindCount; ++i) {
    const int id = RuxgPartyInfo->ItemIDAt(i);
    const TRuxItemRecord& item = DataBase->Item().Get(id);
    // The post-decrement counts matches, so n = 0 returns the first item that fits, n = 1 the
    // second, and so on. Past the last match the result is 0.
    if (item.UsableBy(ID) && FitsSlot(slot, item) && n-- == 0) return id;
  }
  return 0;
}

bool TRuxgPlayerItem::HasTwoWeapons() const { return Record().TwoWeapons; }
bool TRuxgPlayerItem::FixedEquipment() const { return Record().LockEquipment; }
bool TRuxgPlayerItem::IsAutomatic() const { return Record().AutoBattle; }

std::string TRuxgPlayerItem::SkillCommandName() const {
  const TRuxPlayerItem& record = Record();
  // The actor's own command name only when the record says to use it; otherwise the shared
  // vocabulary term.
  return record.UseSkillCommandName ? record.SkillCommandName
                                    : DataBase->Vocabulary().Term(TRuxTerm::Skill);
}

int32_t TRuxgPlayerItem::AttackAnimation() const {
  // The weapon in slot 0 comes first. Slot 1 counts only for an actor with two weapons, and
  // otherwise the record's unarmed animation applies.
  if (Equipment[0] != 0) return DataBase->Item().Get(Equipment[0]).Animation;
  if (HasTwoWeapons() && Equipment[1] != 0) return DataBase->Item().Get(Equipment[1]).Animation;
  return Record().UnarmedAnimation;
}

int32_t TRuxgPlayerItem::SecondAttackAnimation() const {
  // Only an actor with two weapons holding both hands gets a second animation; 0 means none.
  if (HasTwoWeapons() && Equipment[0] != 0 && Equipment[1] != 0)
    return DataBase->Item().Get(Equipment[1]).Animation;
  return 0;
}

void TRuxgPlayerItem::ApplyStepEffects() {
  const int32_t steps = RuxgPartyInfo->StepCount;
  const auto flash = [] { RuxgScreen->SetFlash(31, 10, 10, 20, 6); };
  // States are indexed by state ID minus one, and a nonzero entry means the actor has that state.
  for (size_t i = 0; i < States.size(); ++i) {
    if (States[i] == 0) continue;
    const TRuxStatusItem& state = DataBase->Status().Get(int(i + 1));
    // A state hits whenever its step interval divides the party's step count. For example, an
    // interval of 4 hits at steps 4, 8, 12, and at step 0. Each hit flashes the screen.
    if (state.MapHpSteps > 0 && steps % state.MapHpSteps == 0) {
      LoseHp(state.MapHpLoss, false);  // Walking never kills.
      flash();
    }
    if (state.MapSpSteps > 0 && steps % state.MapSpSteps == 0) {
      LoseSp(state.MapSpLoss);
      flash();
    }
  }
}

// ---- The actor catalog ----

void TRuxgPlayer::ResetActors() {
  // Clears every actor the database lists, from 1 to the count, creating any that is missing.
  // Without a database nothing changes.
  if (!DataBase) return;
  const int count = DataBase->Player().Count();
  for (int i = 0; i < count; ++i) GetOrCreate(i + 1)->Clear();
}

void TRuxgPlayer::LoadFromStream(TMemoryStream& stream) {
  // After a read, every database actor exists whatever the save held; actors the save adds beyond
  // them stay.
  TCatalogOf<TRuxgPlayerItem>::LoadFromStream(stream);
  if (!DataBase) return;
  const int count = DataBase->Player().Count();
  for (int i = 0; i < count; ++i) GetOrCreate(i + 1);
}

TRuxgPlayerItem& TRuxgPlayer::Get(int32_t id) const {
  // A missing ID raises the invalid-hero error instead of returning null.
  if (TRuxgPlayerItem* actor = Find(id)) return *actor;
  throw ERuxError(Msg::kInvalidHero);
}

TRuxgPlayerItem& TRuxgPlayer::At(int position) const {
  // Looks up by position in the catalog, not by ID, with the same error.
  if (TRuxgPlayerItem* actor = Items(position)) return *actor;
  throw ERuxError(Msg::kInvalidHero);
}
