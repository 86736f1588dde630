// Items of the database (section 13).
#include "data/LD_Item.h"

#include "data/Messages.h"

// Each field declared with a default in DescribeField is reset to it: Uses 1, HitRate 90,
// Animation 1, SkillID and SwitchID 1, UsableOnMap true, and the others 0 or false. A cleared item
// therefore matches every declared default.
void TRuxItemRecord::Clear() {
  Name.clear();
  Description.clear();
  Type = kOrdinary;
  Price = 0;
  Uses = 1;
  AttackBonus = DefenseBonus = SpiritBonus = AgilityBonus = 0;
  TwoHanded = 0;
  SpCost = 0;
  HitRate = 90;
  CriticalBonus = 0;
  Animation = 1;
  Preemptive = AttackTwice = AttackAll = IgnoreEvasion = false;
  PreventCritical = RaiseEvasion = HalfSpCost = NoTerrainDamage = false;
  Scope = 0;
  HpPercent = HpAmount = SpPercent = SpAmount = 0;
  OutsideBattleOnly = IncapacitatedOnly = false;
  MaxHpGain = MaxSpGain = AttackGain = DefenseGain = SpiritGain = AgilityGain = 0;
  UseSkillMessages = 0;
  SkillID = 1;
  SwitchID = 1;
  UsableOnMap = true;
  UsableInBattle = false;
  // The three lists are emptied here. Their counts and contents come back only through the paired
  // count and block chunks that DescribeField hands to them.
  Actors.Clear();
  States.Clear();
  Attributes.Clear();
  StateChance = 0;
}

void TRuxItemRecord::DescribeField(int id, TCatalogVarData& field, bool forReading) {
  switch (id) {
  case 1: field.DeclareString("Name", &Name, true); break;
  case 2: field.DeclareString("Description", &Description, true); break;
  // Type is a one-byte block whose values are the enum in the header; EquipSlot, IsWeapon, IsArmor
  // and IsTwoHanded all read it, so a value outside 0..10 makes the item neither equipment nor
  // usable by those checks.
  case 3: field.DeclareField("Type", fkBlock, &Type, 1); break;
  case 5: field.DeclareInteger("Price", &Price, 0); break;
  case 6: field.DeclareInteger("Uses", &Uses, 1); break;
  case 11: field.DeclareInteger("AttackBonus", &AttackBonus, 0); break;
  case 12: field.DeclareInteger("DefenseBonus", &DefenseBonus, 0); break;
  case 13: field.DeclareInteger("SpiritBonus", &SpiritBonus, 0); break;
  case 14: field.DeclareInteger("AgilityBonus", &AgilityBonus, 0); break;
  case 15: field.DeclareField("TwoHanded", fkBlock, &TwoHanded, 1); break;
  case 16: field.DeclareInteger("SpCost", &SpCost, 0); break;
  case 17: field.DeclareInteger("HitRate", &HitRate, 90); break;
  case 18: field.DeclareInteger("CriticalBonus", &CriticalBonus, 0); break;
  case 20: field.DeclareInteger("Animation", &Animation, 1); break;
  case 21: field.DeclareBool("Preemptive", &Preemptive, false); break;
  case 22: field.DeclareBool("AttackTwice", &AttackTwice, false); break;
  case 23: field.DeclareBool("AttackAll", &AttackAll, false); break;
  case 24: field.DeclareBool("IgnoreEvasion", &IgnoreEvasion, false); break;
  case 25: field.DeclareBool("PreventCritical", &PreventCritical, false); break;
  case 26: field.DeclareBool("RaiseEvasion", &RaiseEvasion, false); break;
  case 27: field.DeclareBool("HalfSpCost", &HalfSpCost, false); break;
  case 28: field.DeclareBool("NoTerrainDamage", &NoTerrainDamage, false); break;
  case 31: field.DeclareField("Scope", fkBlock, &Scope, 1); break;
  case 32: field.DeclareInteger("HpPercent", &HpPercent, 0); break;
  case 33: field.DeclareInteger("HpAmount", &HpAmount, 0); break;
  case 34: field.DeclareInteger("SpPercent", &SpPercent, 0); break;
  case 35: field.DeclareInteger("SpAmount", &SpAmount, 0); break;
  case 37: field.DeclareBool("OutsideBattleOnly", &OutsideBattleOnly, false); break;
  case 38: field.DeclareBool("IncapacitatedOnly", &IncapacitatedOnly, false); break;
  case 41: field.DeclareInteger("MaxHpGain", &MaxHpGain, 0); break;
  case 42: field.DeclareInteger("MaxSpGain", &MaxSpGain, 0); break;
  case 43: field.DeclareInteger("AttackGain", &AttackGain, 0); break;
  case 44: field.DeclareInteger("DefenseGain", &DefenseGain, 0); break;
  case 45: field.DeclareInteger("SpiritGain", &SpiritGain, 0); break;
  case 46: field.DeclareInteger("AgilityGain", &AgilityGain, 0); break;
  case 51: field.DeclareField("UseSkillMessages", fkBlock, &UseSkillMessages, 1); break;
  case 53: field.DeclareInteger("SkillID", &SkillID, 1); break;
  case 55: field.DeclareInteger("SwitchID", &SwitchID, 1); break;
  case 57: field.DeclareBool("UsableOnMap", &UsableOnMap, true); break;
  case 58: field.DeclareBool("UsableInBattle", &UsableInBattle, false); break;
  // Each list gets its count chunk and its block chunk under two neighbouring IDs (61/62, 63/64,
  // 65/66). Both receive forReading and m_bounds, which stays nullptr unless SetListBounds was
  // called.
  case 61: Actors.DescribeCount("ActorCount", field, forReading, m_bounds); break;
  case 62: Actors.DescribeBlock("Actors", field, forReading, m_bounds); break;
  case 63: States.DescribeCount("StateCount", field, forReading, m_bounds); break;
  case 64: States.DescribeBlock("States", field, forReading, m_bounds); break;
  case 65: Attributes.DescribeCount("AttributeCount", field, forReading, m_bounds); break;
  case 66: Attributes.DescribeBlock("Attributes", field, forReading, m_bounds); break;
  case 67: field.DeclareInteger("StateChance", &StateChance, 0); break;
  }
}

void TRuxItemRecord::LoadFromStream(TMemoryStream& stream) {
  // Loaded runs on each list only after the base load has read every chunk, so each list already
  // holds both its count and its block when it is called.
  TCatalogItem::LoadFromStream(stream);
  Actors.Loaded();
  States.Loaded();
  Attributes.Loaded();
}

TRuxItemRecord& TRuxItem::Get(int32_t id) const {
  // Lookup is by item ID through Find; a missing ID raises instead of returning null.
  if (TRuxItemRecord* item = Find(id)) return *item;
  throw ERuxError(Msg::kInvalidItem);
}
