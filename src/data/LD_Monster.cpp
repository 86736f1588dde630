// Monsters of the database (section 14).
#include "data/LD_Monster.h"

#include "data/Messages.h"

// Each value matches the default declared for its chunk. Rating 50 is the default weight of an
// action, and Kind kBasic with Basic 0 is the first basic action.
void TRuxMonsterActItem::Clear() {
  Kind = kBasic;
  Basic = 0;
  SkillID = 1;
  TransformInto = 1;
  Condition = 0;
  ConditionLow = 0;
  ConditionHigh = 0;
  ConditionSwitch = 1;
  SwitchOn = false;
  SwitchOnID = 1;
  SwitchOff = false;
  SwitchOffID = 1;
  Rating = 50;
}

void TRuxMonsterActItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareField("Kind", fkBlock, &Kind, 1); break;
  case 2: field.DeclareField("Basic", fkBlock, &Basic, 1); break;
  case 3: field.DeclareInteger("SkillID", &SkillID, 1); break;
  case 4: field.DeclareInteger("TransformInto", &TransformInto, 1); break;
  case 5: field.DeclareField("Condition", fkBlock, &Condition, 1); break;
  case 6: field.DeclareInteger("ConditionLow", &ConditionLow, 0); break;
  case 7: field.DeclareInteger("ConditionHigh", &ConditionHigh, 0); break;
  case 8: field.DeclareInteger("ConditionSwitch", &ConditionSwitch, 1); break;
  case 9: field.DeclareBool("SwitchOn", &SwitchOn, false); break;
  case 10: field.DeclareInteger("SwitchOnID", &SwitchOnID, 1); break;
  case 11: field.DeclareBool("SwitchOff", &SwitchOff, false); break;
  case 12: field.DeclareInteger("SwitchOffID", &SwitchOffID, 1); break;
  case 13: field.DeclareInteger("Rating", &Rating, 50); break;
  }
}

// The six base stats start at 10, matching the declared defaults. The rank lists are emptied, so
// their lookups fall back to the defaults the lists were built with (state 1, attribute 2). AddNew
// then gives the monster one default action.
void TRuxMonsterItem::Clear() {
  Name.clear();
  BattlerName.clear();
  Hue = 0;
  MaxHp = MaxSp = Attack = Defense = Spirit = Agility = 10;
  Transparent = false;
  Exp = 0;
  Gold = 0;
  DropItem = 0;
  DropChance = 100;
  CanCritical = false;
  CriticalChance = 30;
  OftenMisses = false;
  Flying = false;
  StateRanks.Clear();
  AttributeRanks.Clear();
  Actions.Clear();
  Actions.AddNew();
}

// Chunks 31 to 34 are handed to the byte lists, with the read/write direction and m_bounds, the
// bounds set by SetListBounds. The lists declare their own count and block. Every other chunk is
// declared directly on the field.
void TRuxMonsterItem::DescribeField(int id, TCatalogVarData& field, bool forReading) {
  switch (id) {
  case 1: field.DeclareString("Name", &Name, true); break;
  case 2: field.DeclareString("BattlerName", &BattlerName, true); break;
  case 3: field.DeclareInteger("Hue", &Hue, 0); break;
  case 4: field.DeclareInteger("MaxHp", &MaxHp, 10); break;
  case 5: field.DeclareInteger("MaxSp", &MaxSp, 10); break;
  case 6: field.DeclareInteger("Attack", &Attack, 10); break;
  case 7: field.DeclareInteger("Defense", &Defense, 10); break;
  case 8: field.DeclareInteger("Spirit", &Spirit, 10); break;
  case 9: field.DeclareInteger("Agility", &Agility, 10); break;
  case 10: field.DeclareBool("Transparent", &Transparent, false); break;
  case 11: field.DeclareInteger("Exp", &Exp, 0); break;
  case 12: field.DeclareInteger("Gold", &Gold, 0); break;
  case 13: field.DeclareInteger("DropItem", &DropItem, 0); break;
  case 14: field.DeclareInteger("DropChance", &DropChance, 100); break;
  case 21: field.DeclareBool("CanCritical", &CanCritical, false); break;
  case 22: field.DeclareInteger("CriticalChance", &CriticalChance, 30); break;
  case 26: field.DeclareBool("OftenMisses", &OftenMisses, false); break;
  case 28: field.DeclareBool("Flying", &Flying, false); break;
  case 31: StateRanks.DescribeCount("StateRankCount", field, forReading, m_bounds); break;
  case 32: StateRanks.DescribeBlock("StateRank", field, forReading, m_bounds); break;
  case 33: AttributeRanks.DescribeCount("AttributeRankCount", field, forReading, m_bounds); break;
  case 34: AttributeRanks.DescribeBlock("AttributeRank", field, forReading, m_bounds); break;
  case 42: field.DeclareCatalog("Actions", &Actions); break;
  }
}

// Loaded runs only after the whole record is read, once both the count chunk and the block chunk
// of each list have been seen, whatever order they came in.
void TRuxMonsterItem::LoadFromStream(TMemoryStream& stream) {
  TCatalogItem::LoadFromStream(stream);
  StateRanks.Loaded();
  AttributeRanks.Loaded();
}

// Looks the monster up by ID and raises "Invalid Monster Chara" when it is missing.
TRuxMonsterItem& TRuxMonster::Get(int32_t id) const {
  if (TRuxMonsterItem* item = Find(id)) return *item;
  throw ERuxError(Msg::kInvalidMonsterChara);
}
