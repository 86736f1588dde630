// Items of the database (section 13): ordinary items, equipment, medicine, seeds, skill and switch
// items.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/RecordLists.h"

// One item of the database.
class TRuxItemRecord final : public TCatalogItem {
public:
  // Values of Type.
  enum : uint8_t {
    kOrdinary = 0,
    kWeapon = 1,
    kShield = 2,
    kArmor = 3,
    kHelmet = 4,
    kAccessory = 5,
    kMedicine = 6,
    kSkillBook = 7,
    kSeed = 8,
    kSpecial = 9,
    kSwitch = 10,
  };

  std::string Name;
  std::string Description;
  uint8_t Type;
  int32_t Price;
  int32_t Uses;  // uses before one item is consumed; 0 never
  int32_t AttackBonus, DefenseBonus, SpiritBonus, AgilityBonus;
  uint8_t TwoHanded;
  int32_t SpCost;
  int32_t HitRate;
  int32_t CriticalBonus;
  int32_t Animation;
  bool Preemptive;
  bool AttackTwice;
  bool AttackAll;
  bool IgnoreEvasion;
  bool PreventCritical;
  bool RaiseEvasion;
  bool HalfSpCost;
  bool NoTerrainDamage;
  uint8_t Scope;  // medicine: 0 one ally, 1 all allies
  int32_t HpPercent, HpAmount, SpPercent, SpAmount;
  bool OutsideBattleOnly;
  bool IncapacitatedOnly;
  int32_t MaxHpGain, MaxSpGain, AttackGain, DefenseGain, SpiritGain, AgilityGain;
  uint8_t UseSkillMessages;
  int32_t SkillID;
  int32_t SwitchID;
  bool UsableOnMap;
  bool UsableInBattle;
  TRuxByteList Actors{1, TRuxByteList::TShrink::Keep};  // 1: that actor may use or equip it
  TRuxByteList States{0, TRuxByteList::TShrink::ToStates};
  TRuxByteList Attributes{0, TRuxByteList::TShrink::ToAttributes};
  int32_t StateChance;

  explicit TRuxItemRecord(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  void LoadFromStream(TMemoryStream& stream) override;

  // Equipment slot 0..4 of types 1..5, else -1.
  int EquipSlot() const { return Type >= kWeapon && Type <= kAccessory ? Type - 1 : -1; }
  bool IsWeapon() const { return Type == kWeapon; }
  bool IsArmor() const { return Type >= kShield && Type <= kAccessory; }
  bool IsTwoHanded() const { return Type == kWeapon && TwoHanded == 1; }
  bool UsableBy(int actor) const { return Actors.Get(actor) != 0; }
  bool HasState(int state) const { return States.Get(state) != 0; }
  bool HasAttribute(int attribute) const { return Attributes.Get(attribute) != 0; }

  void SetListBounds(const TRuxListBounds* bounds) { m_bounds = bounds; }

private:
  const TRuxListBounds* m_bounds = nullptr;
};

// Lookups raise "Invalid Item".
class TRuxItem final : public TRuxBoundedCatalog<TRuxItemRecord> {
public:
  TRuxItemRecord& Get(int32_t id) const;
};
