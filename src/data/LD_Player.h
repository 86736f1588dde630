// Actors of the database (section 11): parameters, equipment, learned skills, resistances.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/RecordLists.h"

// One skill an actor learns on reaching a level.
class TRuxPlayerLearningItem final : public TCatalogItem {
public:
  int32_t Level;
  int32_t SkillID;

  explicit TRuxPlayerLearningItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

// Read by list position, in the order the editor lists them.
class TRuxPlayerLearning final : public TCatalogOf<TRuxPlayerLearningItem> {};

class TRuxPlayerItem final : public TCatalogItem {
public:
  static constexpr int kParamCount = 6;  // max HP, max SP, attack, defense, spirit, agility
  static constexpr int kMaxLevel = 50;
  static constexpr int kSlotCount = 5;  // weapon, shield, armor, helmet, accessory
  static constexpr uint8_t kDefaultRank = 2;

  std::string Name;
  std::string Title;
  std::string CharSetName;
  int32_t CharSetIndex;
  bool Transparent;
  int32_t InitialLevel;
  int32_t MaxLevel;
  bool CanCritical;
  int32_t CriticalChance;  // one in this many
  std::string FaceName;
  int32_t FaceIndex;
  bool TwoWeapons;
  bool LockEquipment;
  bool AutoBattle;
  bool StrongDefense;
  // Parameter-major: entry (p, level L) at 50 p + L - 1.
  uint16_t ParamCurves[kParamCount * kMaxLevel];
  int32_t ExpBase;
  int32_t ExpIncrease;
  int32_t ExpCorrection;
  uint16_t StartEquipment[kSlotCount];  // item IDs, 0 empty
  int32_t UnarmedAnimation;
  TRuxPlayerLearning Skills;
  bool UseSkillCommandName;
  std::string SkillCommandName;
  TRuxByteList StateRanks{kDefaultRank, TRuxByteList::TShrink::ToStates};
  TRuxByteList AttributeRanks{kDefaultRank, TRuxByteList::TShrink::ToAttributes};

  explicit TRuxPlayerItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  void LoadFromStream(TMemoryStream& stream) override;

  // p 0..5 and level 1..50; 0 (or nothing set) outside.
  int ParamCurve(int p, int level) const;
  void SetParamCurve(int p, int level, int value);
  // Slots 0..4; 0 for any other slot.
  int InitialEquipment(int slot) const;
  int StateRank(int state) const { return StateRanks.Get(state); }
  int AttributeRank(int attribute) const { return AttributeRanks.Get(attribute); }

  void SetListBounds(const TRuxListBounds* bounds) { m_bounds = bounds; }

private:
  const TRuxListBounds* m_bounds = nullptr;
};

// Lookups raise "Invalid Hero".
class TRuxPlayer final : public TRuxBoundedCatalog<TRuxPlayerItem> {
public:
  TRuxPlayerItem& Get(int32_t id) const;
};
