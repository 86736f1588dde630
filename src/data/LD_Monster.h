// Monsters of the database (section 14) with their battle actions.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/RecordLists.h"

// One action a monster may choose when its condition holds.
class TRuxMonsterActItem final : public TCatalogItem {
public:
  // Values of Kind.
  enum : uint8_t { kBasic = 0, kSkill = 1, kTransform = 2 };

  uint8_t Kind;
  uint8_t Basic;  // 0 attack ... 7 do nothing
  int32_t SkillID;
  int32_t TransformInto;
  uint8_t Condition;  // 0 always ... 7 party exhaustion
  int32_t ConditionLow;
  int32_t ConditionHigh;
  int32_t ConditionSwitch;
  bool SwitchOn;
  int32_t SwitchOnID;
  bool SwitchOff;
  int32_t SwitchOffID;
  int32_t Rating;

  explicit TRuxMonsterActItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

// Read by list position.
class TRuxMonsterAct final : public TCatalogOf<TRuxMonsterActItem> {};

class TRuxMonsterItem final : public TCatalogItem {
public:
  static constexpr uint8_t kDefaultStateRank = 1;
  static constexpr uint8_t kDefaultAttributeRank = 2;

  std::string Name;
  std::string BattlerName;
  int32_t Hue;
  int32_t MaxHp, MaxSp, Attack, Defense, Spirit, Agility;
  bool Transparent;
  int32_t Exp;
  int32_t Gold;
  int32_t DropItem;  // 0 none
  int32_t DropChance;
  bool CanCritical;
  int32_t CriticalChance;  // one in this many
  bool OftenMisses;
  bool Flying;  // kept for the editor; the battle ignores it
  TRuxByteList StateRanks{kDefaultStateRank, TRuxByteList::TShrink::ToStates};
  TRuxByteList AttributeRanks{kDefaultAttributeRank, TRuxByteList::TShrink::ToAttributes};
  TRuxMonsterAct Actions;

  explicit TRuxMonsterItem(int32_t id) : TCatalogItem(id) { Clear(); }
  // Leaves one default action.
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  void LoadFromStream(TMemoryStream& stream) override;

  int StateRank(int state) const { return StateRanks.Get(state); }
  int AttributeRank(int attribute) const { return AttributeRanks.Get(attribute); }

  void SetListBounds(const TRuxListBounds* bounds) { m_bounds = bounds; }

private:
  const TRuxListBounds* m_bounds = nullptr;
};

// Lookups raise "Invalid Monster Chara".
class TRuxMonster final : public TRuxBoundedCatalog<TRuxMonsterItem> {
public:
  TRuxMonsterItem& Get(int32_t id) const;
};
