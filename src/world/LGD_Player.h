// Actors at run time: level and experience, learned skills, equipment and the
// per-game replacements of name, title, graphic and face; one per database actor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/LD_Item.h"
#include "data/LD_Player.h"
#include "world/LGD_Unit.h"

// An actor of the game, kept whether or not it is in the party. Reads its
// database record (same ID) for everything it does not store itself; the
// equipment operations move items in and out of the party inventory.
class TRuxgPlayerItem final : public TRuxgUnitItem {
public:
  static constexpr int kSlotCount =
      5;  // weapon, shield (or second weapon), armor, helmet, accessory
  static constexpr int32_t kMaxExp = 999999;
  static constexpr int32_t kUnreachableExp = 1000000;
  static constexpr int32_t kMaxBonus = 999;
  // A name or title override of this one byte follows the database.
  static inline const std::string kDataBaseText{"\x01"};

  explicit TRuxgPlayerItem(int32_t id);

  // The initial state of the database's actor: its initial level with that
  // level's experience and raw curve HP and SP, the skills learned up to it,
  // the initial equipment it may use (the inventory is not touched).
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  // The record read, then the counts are brought to agree with their lists.
  void LoadFromStream(TMemoryStream& stream) override;

  std::string GetName() const override;
  int32_t MaxHp() const override;
  int32_t MaxSp() const override;
  // Curve + bonus + every equipped item's bonus, within 1..999.
  int32_t BaseAttack() const override;
  int32_t BaseDefense() const override;
  int32_t BaseSpirit() const override;
  int32_t BaseAgility() const override;
  // The database rank, one weaker when any non-weapon piece has the attribute.
  int AttributeRank(int attribute) const override;
  int StateRank(int state) const override;
  bool AttackHasAttribute(int attribute) const override;
  int32_t AttackStateChance(int state) const override;
  int32_t StateResistChance(int state) const override;
  double CriticalChance() const override;
  int32_t HitRate() const override;
  bool StrongDefense() const override;
  bool FirstStrike() const override;
  bool AttackTwice() const override;
  bool AttackAll() const override;
  bool IgnoreEvasion() const override;
  bool PreventCritical() const override;
  bool RaiseEvasion() const override;
  bool HalfSpCost() const override;
  bool NoTerrainDamage() const override;
  int32_t WeaponSpCost() const override;
  bool IsSameKind(const TRuxgUnitItem& other) const override { return other.IsActor(); }
  bool IsActor() const override { return true; }
  bool IsMonster() const override { return false; }
  // Medicine serves anyone; other items only the actors their list allows;
  // then whatever the current scene allows the party.
  bool CanUseItem(int itemId) const override;
  // The automatic choice against the troop: berserk and confused actors
  // strike at random; otherwise the attack or the learned skill that scores
  // best, on the target that scores best.
  void ChooseAction() override;

  // Scores of the automatic choice. Each call draws fresh random numbers
  // (the skill's variance, the small random bonus), so two calls may differ.
  // 0 for a skill the actor cannot use now or that is not a normal skill.
  double SkillScore(int skillId) const;
  // What the skill does for (or against) one target, against its SP cost.
  double SkillTargetScore(int skillId, const TRuxgUnitItem& target) const;
  // A finishing blow and the first living monster score higher.
  double AttackScore(const TRuxgUnitItem& target) const;
  // The best AttackScore over the troop, at least 0.
  double BestAttackScore() const;

  std::string GetTitle() const;
  // A text equal to the database's is stored as the mark that follows it.
  void SetName(const std::string& text);
  void SetTitle(const std::string& text);
  std::string SpriteName() const;
  int32_t SpriteIndex() const;
  int32_t SpriteTranslucency() const;  // 0 opaque, 3 translucent
  // Values equal to the database's clear the replacement.
  void SetSprite(const std::string& name, int32_t index, bool translucent);
  std::string ActorFaceName() const;
  int32_t ActorFaceIndex() const;
  void SetFace(const std::string& name, int32_t index);

  // Experience needed for a level; 1000000 for a level out of reach.
  int32_t ExpForLevel(int level) const;
  int32_t MaxLevel() const;
  int32_t NextLevelExp() const { return ExpForLevel(Level + 1); }
  // With showTexts a level gained returns the lines for the message queue, which
  // the caller pushes: one naming the final level, one per skill learned on the
  // way, then an empty line. Without a level gained, or without showTexts, none.
  std::vector<std::string> GainExp(int32_t n, bool showTexts);
  void LoseExp(int32_t n);
  std::vector<std::string> GainLevels(int32_t n, bool showTexts);
  void LoseLevels(int32_t n);
  // kind 0..5: max HP, max SP, attack, defense, spirit, agility bonus.
  void ChangeParameter(int kind, int32_t n);

  void LearnSkill(int skillId);
  void ForgetSkill(int skillId);
  bool KnowsSkill(int skillId) const;
  // 0 outside the list.
  int SkillAt(int position) const;

  // 0 outside slots 0..4.
  int EquipmentAt(int slot) const;
  bool CanEquip(int slot, int itemId) const;
  // The old item goes back to the inventory and the new one leaves it; a
  // two-handed weapon then pushes out the other hand's item.
  void Equip(int slot, int itemId);
  void Unequip(int slot) { Equip(slot, 0); }
  // Without checks or inventory: the equipment and shop screens preview a
  // change with it and then put the old item back.
  void SetEquipmentRaw(int slot, int itemId);
  bool HasEquipped(int itemId) const;
  // Choices for a slot: the empty one plus the fitting items the party holds.
  int EquippableCount(int slot) const;
  int EquippableAt(int slot, int n) const;

  bool HasTwoWeapons() const;
  bool FixedEquipment() const;
  bool IsAutomatic() const;
  // Asked for a command in battle.
  bool TakesCommands() const { return CanCommand() && !IsAutomatic(); }
  std::string SkillCommandName() const;
  int32_t AttackAnimation() const;
  int32_t SecondAttackAnimation() const;
  int32_t ParameterSum() const { return Attack() + Defense() + Spirit() + Agility(); }
  // Per-step state effects while walking; never kills.
  void ApplyStepEffects();

  std::string NameOverride;
  std::string TitleOverride;
  std::string SpriteOverride;
  int32_t SpriteOverrideIndex;
  int32_t SpriteOverrideTranslucency;
  std::string FaceOverride;
  int32_t FaceOverrideIndex;
  int32_t Level;
  int32_t Exp;
  int32_t MaxHpBonus, MaxSpBonus, AttackBonus, DefenseBonus, SpiritBonus, AgilityBonus;
  int32_t SkillCount;
  std::vector<uint16_t> Skills;  // Ascending, no duplicates.
  uint16_t Equipment[kSlotCount];

private:
  // The lines GainExp returns for a climb from oldLevel to Level, learning
  // nothing: the caller learns the skills.
  std::vector<std::string> LevelUpTexts(int oldLevel) const;
  const TRuxPlayerItem& Record() const;
  // Null when the database has no actor of this ID (a save may hold one).
  const TRuxPlayerItem* FindRecord() const;
  int Curve(int parameter) const;
  // Curve + bonus + the given item bonus of every equipped item, within 1..999.
  int32_t EquippedParameter(int parameter, int32_t bonus, int32_t TRuxItemRecord::*itemBonus) const;
  // Calls visit(item) for each equipped weapon (slots 0 and 1) or armor piece.
  template <class TVisit>
  void ForEachWeapon(TVisit visit) const;
  template <class TVisit>
  void ForEachArmor(TVisit visit) const;
  // Some equipped weapon, or armor piece, has the flag set.
  bool AnyWeapon(bool TRuxItemRecord::*flag) const;
  bool AnyArmor(bool TRuxItemRecord::*flag) const;
  bool FitsSlot(int slot, const TRuxItemRecord& item) const;
  void ApplyTwoHandRule(int slot, bool raw);
  void LowerToMaxima();
};

// Every actor of the database, by actor ID, for the whole game.
class TRuxgPlayer final : public TCatalogOf<TRuxgPlayerItem> {
public:
  TRuxgPlayer() { ResetActors(); }

  // Each database actor in its initial state; other actors stay.
  void ResetActors();
  // The catalog read, then the database's actors that the save lacks are
  // added in their initial state.
  void LoadFromStream(TMemoryStream& stream) override;

  // Raise "Invalid Hero" when there is no such actor.
  TRuxgPlayerItem& Get(int32_t id) const;
  TRuxgPlayerItem& At(int position) const;
};

// The one instance, created by the save-data container.
extern TRuxgPlayer* RuxgPlayer;
