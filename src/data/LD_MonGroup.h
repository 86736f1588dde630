// Troops: the monster groups that the party fights, where they may be met,
// and the battle event pages that run during their battles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/LD_Event.h"

// One monster of a troop and where it stands on the battle screen.
class TRuxMonGroupMonsterItem : public TCatalogItem {
public:
  int32_t MonsterId;
  int32_t X, Y;  // Battle-screen pixels.
  bool Hidden;   // Until an event command shows it.

  explicit TRuxMonGroupMonsterItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

// The members of a troop, read by list position.
class TRuxMonGroupMonster : public TCatalogOf<TRuxMonGroupMonsterItem> {};

// When a battle event page runs; a page whose flags are all clear never runs.
class TRuxBattleEventTrigger : public TCatalogBaseItem {
public:
  enum : uint8_t {
    kSwitchA = 1,
    kSwitchB = 2,
    kVariable = 4,
    kTurn = 8,
    kExhaustion = 16,
    kMonsterHp = 32,
    kActorHp = 64,
  };

  uint8_t Flags;
  int32_t SwitchAId;  // Must be ON.
  int32_t SwitchBId;  // Must be ON.
  int32_t VariableId;
  int32_t VariableValue;  // The variable must reach or exceed it.
  // With TurnA 0 the turn count must equal TurnB; otherwise it must be at
  // least TurnB and differ from it by a multiple of TurnA.
  int32_t TurnA;
  int32_t TurnB;
  int32_t ExhaustionMin, ExhaustionMax;  // Party exhaustion in percent.
  int32_t MonsterIndex;                  // Position in the troop, 0-based.
  int32_t MonsterHpMin, MonsterHpMax;    // Percent of its maximum.
  int32_t ActorId;
  int32_t ActorHpMin, ActorHpMax;  // Percent of its maximum.

  TRuxBattleEventTrigger() { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

class TRuxBattleEventPageItem : public TRuxBaseEventPageItem {
public:
  TRuxBattleEventTrigger Trigger;

  explicit TRuxBattleEventPageItem(int32_t id) : TRuxBaseEventPageItem(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

class TRuxBattleEventPage : public TCatalogOf<TRuxBattleEventPageItem> {
public:
  // Raises "Invalid Event Page" when there is no such page.
  TRuxBattleEventPageItem& Get(int32_t id) const;
};

class TRuxMonGroupItem : public TCatalogItem {
public:
  std::string Name;
  TRuxMonGroupMonster Members;
  // The stored count of TerrainList, refreshed from the list by every save;
  // the list read from its own chunk is what counts.
  int32_t TerrainListSize;
  // Entry t-1 non-zero: the troop may be met at random on terrain t.
  std::vector<uint8_t> TerrainList;
  TRuxBattleEventPage Pages;

  explicit TRuxMonGroupItem(int32_t id) : TCatalogItem(id) { Clear(); }
  // Leaves one default battle event page, ID 1.
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  void SaveToStream(TMemoryStream& stream) override;

  // True for terrains that the list does not cover (below 1 or past its end).
  bool TerrainAllowed(int32_t terrainId) const;
};

// Database section 15.
class TRuxMonGroup : public TCatalogOf<TRuxMonGroupItem> {
public:
  // Raises "Invalid Monsters Group" when there is no such troop.
  TRuxMonGroupItem& Get(int32_t id) const;
};
