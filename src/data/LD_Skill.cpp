// Skills of the database (section 12).
#include "data/LD_Skill.h"

#include "data/Messages.h"

// Each value set here equals the default DescribeField declares for the same field. A new skill is
// of type kNormal, costs no SP, uses switch 1 and is usable on the map but not in battle.
void TRuxSkillItem::Clear() {
  Name.clear();
  Description.clear();
  Message1.clear();
  Message2.clear();
  FailureMessage = 0;
  Type = kNormal;
  SpCost = 0;
  Scope = 0;
  SwitchID = 1;
  Animation = 1;
  Sound.Clear();
  UsableOnMap = true;
  UsableInBattle = false;
  AttackInfluence = 0;
  SpiritInfluence = 3;
  Variance = 4;
  BaseEffect = 0;
  SuccessRate = 100;
  // None of the six parameters is affected until its flag is set.
  AffectHp = AffectSp = AffectAttack = AffectDefense = AffectSpirit = AffectAgility = false;
  Drain = false;
  IgnoreDefense = false;
  States.Clear();
  Attributes.Clear();
  ChangesResistance = false;
}

// Maps each chunk ID to its member. IDs without a case declare nothing.
void TRuxSkillItem::DescribeField(int id, TCatalogVarData& field, bool forReading) {
  switch (id) {
  case 1: field.DeclareString("Name", &Name, true); break;
  case 2: field.DeclareString("Description", &Description, true); break;
  case 3: field.DeclareString("Message1", &Message1, true); break;
  case 4: field.DeclareString("Message2", &Message2, true); break;
  case 7: field.DeclareInteger("FailureMessage", &FailureMessage, 0); break;
  // Type and Scope are declared as one-byte blocks rather than integers, so each is written as a
  // single byte whatever its value.
  case 8: field.DeclareField("Type", fkBlock, &Type, 1); break;
  case 11: field.DeclareInteger("SpCost", &SpCost, 0); break;
  case 12: field.DeclareField("Scope", fkBlock, &Scope, 1); break;
  case 13: field.DeclareInteger("SwitchID", &SwitchID, 1); break;
  case 14: field.DeclareInteger("Animation", &Animation, 1); break;
  // Sound is declared as a record, so its own fields are described by TRuxSound::DescribeField.
  case 16: field.DeclareRecord("Sound", &Sound); break;
  case 18: field.DeclareBool("UsableOnMap", &UsableOnMap, true); break;
  case 19: field.DeclareBool("UsableInBattle", &UsableInBattle, false); break;
  case 21: field.DeclareInteger("AttackInfluence", &AttackInfluence, 0); break;
  case 22: field.DeclareInteger("SpiritInfluence", &SpiritInfluence, 3); break;
  case 23: field.DeclareInteger("Variance", &Variance, 4); break;
  case 24: field.DeclareInteger("BaseEffect", &BaseEffect, 0); break;
  case 25: field.DeclareInteger("SuccessRate", &SuccessRate, 100); break;
  case 31: field.DeclareBool("AffectHp", &AffectHp, false); break;
  case 32: field.DeclareBool("AffectSp", &AffectSp, false); break;
  case 33: field.DeclareBool("AffectAttack", &AffectAttack, false); break;
  case 34: field.DeclareBool("AffectDefense", &AffectDefense, false); break;
  case 35: field.DeclareBool("AffectSpirit", &AffectSpirit, false); break;
  case 36: field.DeclareBool("AffectAgility", &AffectAgility, false); break;
  case 37: field.DeclareBool("Drain", &Drain, false); break;
  case 38: field.DeclareBool("IgnoreDefense", &IgnoreDefense, false); break;
  // States and Attributes each use a count chunk and a data chunk. Both get m_bounds, which stays
  // null until SetListBounds is called.
  case 41: States.DescribeCount("StateCount", field, forReading, m_bounds); break;
  case 42: States.DescribeBlock("States", field, forReading, m_bounds); break;
  case 43: Attributes.DescribeCount("AttributeCount", field, forReading, m_bounds); break;
  case 44: Attributes.DescribeBlock("Attributes", field, forReading, m_bounds); break;
  case 45: field.DeclareBool("ChangesResistance", &ChangesResistance, false); break;
  }
}

void TRuxSkillItem::LoadFromStream(TMemoryStream& stream) {
  // Loaded runs on both lists only after the base load has gone through every chunk, including 41
  // to 44.
  TCatalogItem::LoadFromStream(stream);
  States.Loaded();
  Attributes.Loaded();
}

TRuxSkillItem& TRuxSkill::Get(int32_t id) const {
  // An unknown ID raises ERuxError with the invalid-skill message.
  if (TRuxSkillItem* item = Find(id)) return *item;
  throw ERuxError(Msg::kInvalidSkill);
}
