// Skills of the database (section 12).
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/LD_System.h"
#include "data/RecordLists.h"

class TRuxSkillItem final : public TCatalogItem {
public:
  // Values of Type.
  enum : uint8_t { kNormal = 0, kTeleport = 1, kEscape = 2, kSwitch = 3 };

  std::string Name;
  std::string Description;
  std::string Message1;    // shown after the user's name
  std::string Message2;    // empty: no second line
  int32_t FailureMessage;  // vocabulary term 24 + this
  uint8_t Type;
  int32_t SpCost;
  uint8_t Scope;  // 0 one enemy, 1 all enemies, 2 the user, 3 one ally, 4 all allies
  int32_t SwitchID;
  int32_t Animation;
  TRuxSound Sound;  // of teleport, escape and switch skills
  bool UsableOnMap;
  bool UsableInBattle;
  int32_t AttackInfluence;
  int32_t SpiritInfluence;
  int32_t Variance;
  int32_t BaseEffect;
  int32_t SuccessRate;
  bool AffectHp, AffectSp, AffectAttack, AffectDefense, AffectSpirit, AffectAgility;
  bool Drain;
  bool IgnoreDefense;
  TRuxByteList States{0, TRuxByteList::TShrink::ToStates};          // 1: changed by the skill
  TRuxByteList Attributes{0, TRuxByteList::TShrink::ToAttributes};  // 1: the skill has it
  bool ChangesResistance;

  explicit TRuxSkillItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  void LoadFromStream(TMemoryStream& stream) override;

  bool HasState(int state) const { return States.Get(state) != 0; }
  bool HasAttribute(int attribute) const { return Attributes.Get(attribute) != 0; }

  void SetListBounds(const TRuxListBounds* bounds) { m_bounds = bounds; }

private:
  const TRuxListBounds* m_bounds = nullptr;
};

// Lookups raise "Invalid Skill".
class TRuxSkill final : public TRuxBoundedCatalog<TRuxSkillItem> {
public:
  TRuxSkillItem& Get(int32_t id) const;
};
