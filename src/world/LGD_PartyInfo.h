// The party as a group: its members and their faces, the items carried, the
// gold, the count-down timer and the running counters of battles and steps.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/Catalog.h"
#include "device/OrlithSheet.h"

class TRuxgPlayerItem;

class TRuxgPartyInfo final : public TCatalogBaseItem {
public:
  static constexpr int kMaxMembers = 4;
  static constexpr int kMaxQuantity = 99;
  static constexpr int32_t kMaxGold = 999999;
  static constexpr int32_t kMaxTimerFrames = 359999;  // 99 minutes 59 seconds shown.
  static constexpr int kFaceSize = 48;

  TRuxgPartyInfo();

  // The database's starting party (its actors that exist), no items, no gold,
  // no timer, every counter 0.
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  // The record read, then counts and arrays are brought to agree, the faces
  // reloaded and the party's picture taken from the new leader.
  void LoadFromStream(TMemoryStream& stream) override;

  // Members. Position 0 is the leader.
  // Cell i of the member's 4 x 4 face file into the position's sheet; nothing
  // past the party. The file's loader error passes on; an empty name leaves an
  // empty face.
  void LoadMemberFace(int position);
  TOrlithSheet& MemberFace(int position) { return *FaceSheets[position]; }
  // Nothing when the party is full or the actor already in it.
  void AddMember(int actorId);
  // Later members move up, and their faces with them.
  void RemoveMember(int actorId);
  bool IsMember(int actorId) const;
  // The actor ID at a position, 0 outside the party.
  int MemberID(int position) const;
  // The actor at a position (from the actor states), null outside the party.
  TRuxgPlayerItem* Member(int position) const;
  // Some member is asked for commands in battle.
  bool AnyoneTakesCommands() const;
  // The members' mean agility and level, rounded down; 1 instead of 0.
  int32_t AverageAgility() const;
  int32_t AverageLevel() const;
  // ExhaustionOf the members' HP and SP sums: 0 fresh, 100 spent.
  int32_t Exhaustion() const;

  // The exhaustion figure from the members' sums: 100 - int(((hp / maxHp) x 2
  // + sp / maxSp) x 100 / 3) in extended precision, a missing SP pool counting
  // as 1. A party without hit points in total (an empty one) is 100.
  static int32_t ExhaustionOf(int64_t hp, int64_t maxHp, int64_t sp, int64_t maxSp);

  // Items, listed in ascending ID order.
  int ItemIDAt(int position) const;
  int ItemCountAt(int position) const;
  // Quantities stay within 1..99; a new entry starts with no uses taken.
  void AddItem(int itemId, int n);
  // Any removal puts the uses taken back to 0; an entry at 0 disappears.
  void RemoveItem(int itemId, int n);
  // One use of an item with limited uses; the last use consumes one unit.
  void CountItemUse(int itemId);
  int QuantityOf(int itemId) const;
  // Equipment slots of all members that hold the item.
  int EquippedCount(int itemId) const;
  // Carried or equipped.
  bool HasItem(int itemId) const;
  // Whether the item can be used in the current scene (menu or battle).
  bool ItemUsableNow(int itemId) const;

  void AddGold(int32_t n);
  void RemoveGold(int32_t n);

  // The timer counts down frames; the extra 59 make the shown seconds start at
  // the value set.
  void SetTimerSeconds(int32_t seconds);
  void StartTimer(bool visible, bool inBattle);
  void StopTimer();
  // One frame of the count-down; stops itself when it shows 0 seconds.
  void UpdateTimer();
  int32_t TimerSeconds() const { return TimerFrames / 60; }

  void CountBattle() { ++BattleCount; }
  void CountWin() { ++WinCount; }
  void CountDefeat() { ++DefeatCount; }
  void CountEscape() { ++EscapeCount; }
  void ResetTurns() { TurnCount = 0; }
  void CountTurn() { ++TurnCount; }
  // interval 0: exactly turn start; otherwise from start on, every interval turns.
  bool TurnMatches(int interval, int start) const;
  void CountStep() { ++StepCount; }

  int32_t MemberCount;
  std::vector<uint16_t> Members;
  int32_t ItemKindCount;
  std::vector<uint16_t> ItemIDs;
  std::vector<uint8_t> ItemCounts;
  std::vector<uint8_t> ItemUses;
  int32_t Gold;
  std::array<std::unique_ptr<TOrlithSheet>, kMaxMembers> FaceSheets;  // Not saved.
  int32_t TimerFrames;
  bool TimerRunning;
  bool TimerVisible;
  bool TimerInBattle;
  int32_t BattleCount;
  int32_t WinCount;
  int32_t DefeatCount;
  int32_t EscapeCount;
  int32_t TurnCount;
  int32_t StepCount;

private:
  // The entry position of an item, or -1.
  int FindItem(int itemId) const;
  void EraseItemAt(int position);
};

// The one instance, created by the save-data container.
extern TRuxgPartyInfo* RuxgPartyInfo;
