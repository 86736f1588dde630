// States of the database (section 18): conditions a battler can have, state 1 being incapacitation.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"

class TRuxStatusItem final : public TCatalogItem {
public:
  static constexpr int kRankCount = 5;  // resistance ranks A to E
  static constexpr int32_t kDefaultInflictChance[kRankCount] = {100, 80, 60, 30, 0};

  std::string Name;
  uint8_t Duration;  // 0 ends with the battle, 1 persists after it
  int32_t Color;
  int32_t Priority;
  uint8_t Restriction;                // 0 none, 1 cannot act, 2 attacks enemies, 3 attacks allies
  int32_t InflictChance[kRankCount];  // percent, by the target's resistance rank
  int32_t RecoveryTurns;
  int32_t RecoveryChance;
  int32_t DamageRecovery;
  bool HalveAttack, HalveDefense, HalveSpirit, HalveAgility;
  int32_t HitRate;
  bool SealAttackSkills;
  int32_t AttackSealThreshold;
  bool SealSpiritSkills;
  int32_t SpiritSealThreshold;
  std::string ActorMessage;
  std::string MonsterMessage;
  std::string AlreadyMessage;
  std::string TurnMessage;
  std::string RecoverMessage;
  int32_t HpLossPercent, HpLossAmount;
  int32_t MapHpSteps, MapHpLoss;
  int32_t SpLossPercent, SpLossAmount;
  int32_t MapSpSteps, MapSpLoss;

  // The defaults depend on the ID: state 1 is incapacitation.
  explicit TRuxStatusItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  // State 1 never carries the already-has and per-turn messages.
  void LoadFromStream(TMemoryStream& stream) override;

  // Chance to inflict on a target of rank 0..4; 0 for any other rank.
  int InflictChanceFor(int rank) const;

private:
  bool IsIncapacitation() const { return ID == 1; }
  int32_t DefaultColor() const { return IsIncapacitation() ? 5 : 6; }
  int32_t DefaultPriority() const { return IsIncapacitation() ? 100 : 50; }
};

// Lookups raise "Invalid Condition".
class TRuxStatus final : public TCatalogOf<TRuxStatusItem> {
public:
  TRuxStatusItem& Get(int32_t id) const;
};
