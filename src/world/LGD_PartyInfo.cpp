// Members, items, gold, timer and counters of the party as a group.
#include "world/LGD_PartyInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "base/GameFolders.h"
#include "base/GamePictures.h"
#include "data/DataBaseObj.h"
#include "data/InputLimits.h"
#include "device/Extended.h"
#include "world/LGD_Map.h"
#include "world/LGD_Party.h"
#include "world/LGD_Player.h"
#include "world/LGD_System.h"
#include "world/LGD_Teleport.h"

static_assert(kExtendedDigits == 64, "party figures are computed with a 64-bit mantissa");

TRuxgPartyInfo* RuxgPartyInfo = nullptr;

namespace {
constexpr int32_t kAlways = 2147483647;  // Default that keeps a chunk always written.
}  // namespace

// Each of the kMaxMembers face sheets is created at kFaceSize square before Clear runs, because
// Clear adds the starting members and AddMember loads each face into the sheet at its position.
TRuxgPartyInfo::TRuxgPartyInfo() {
  for (auto& sheet : FaceSheets) {
    sheet = std::make_unique<TOrlithSheet>();
    sheet->SetSize(kFaceSize, kFaceSize);
    sheet->Transparent = true;
  }
  Clear();
}

// Members is emptied and MemberCount zeroed before the starting party is added, so AddMember's
// full and duplicate checks start from nothing. Without a database the party simply stays empty.
void TRuxgPartyInfo::Clear() {
  MemberCount = 0;
  Members.clear();
  if (DataBase) {
    const TRuxSystem& system = DataBase->System();
    const int actorCount = DataBase->Player().Count();
    // The database lists starting members until the first 0 entry. IDs above the database's actor
    // count are skipped, and AddMember drops duplicates and anything past four members.
    for (int i = 0; system.PartyMember(i) != 0; ++i) {
      const int32_t actor = system.PartyMember(i);
      if (actor <= actorCount) AddMember(actor);
    }
  }
  ItemKindCount = 0;
  ItemIDs.clear();
  ItemCounts.clear();
  ItemUses.clear();
  Gold = 0;
  TimerFrames = 0;
  TimerRunning = TimerVisible = TimerInBattle = false;
  BattleCount = WinCount = DefeatCount = EscapeCount = TurnCount = StepCount = 0;
}

// Each id binds one member to its named chunk by pointer, so reading and writing go through the
// same fields. An id without a case declares nothing.
void TRuxgPartyInfo::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareInteger("MemberCount", &MemberCount, kAlways); break;
  case 2: field.DeclareDynBlock("Members", &Members); break;
  case 11: field.DeclareInteger("ItemKindCount", &ItemKindCount, kAlways); break;
  case 12: field.DeclareDynBlock("ItemIDs", &ItemIDs); break;
  case 13: field.DeclareDynBlock("ItemCounts", &ItemCounts); break;
  case 14: field.DeclareDynBlock("ItemUses", &ItemUses); break;
  case 21: field.DeclareInteger("Gold", &Gold, 0); break;
  case 23: field.DeclareInteger("TimerFrames", &TimerFrames, 0); break;
  case 24: field.DeclareBool("TimerRunning", &TimerRunning, false); break;
  case 25: field.DeclareBool("TimerVisible", &TimerVisible, false); break;
  case 26: field.DeclareBool("TimerInBattle", &TimerInBattle, false); break;
  case 32: field.DeclareInteger("BattleCount", &BattleCount, 0); break;
  case 33: field.DeclareInteger("DefeatCount", &DefeatCount, 0); break;
  case 34: field.DeclareInteger("EscapeCount", &EscapeCount, 0); break;
  case 35: field.DeclareInteger("WinCount", &WinCount, 0); break;
  case 41: field.DeclareInteger("TurnCount", &TurnCount, 0); break;
  case 42: field.DeclareInteger("StepCount", &StepCount, 0); break;
  }
}

void TRuxgPartyInfo::LoadFromStream(TMemoryStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  // A save is outside input: the counts and the arrays they describe come
  // from separate chunks. Keep only what both cover, within the limits, so
  // that no lookup by position reads past an array.
  MemberCount =
      std::clamp<int32_t>(MemberCount, 0, int32_t(std::min<size_t>(Members.size(), kMaxMembers)));
  // For example, MemberCount 6 with 3 saved members gives min(3, 4) = 3, so the count is 3 and the
  // array keeps 3 entries.
  Members.resize(size_t(MemberCount));
  // For example, 5 IDs, 4 counts and ItemKindCount 7 give 4 kinds. ItemUses is then cut or padded
  // with 0 to match, so all three arrays stay parallel.
  const size_t kinds =
      std::min({ItemIDs.size(), ItemCounts.size(), size_t(std::max(ItemKindCount, 0))});
  ItemKindCount = int32_t(kinds);
  ItemIDs.resize(kinds);
  ItemCounts.resize(kinds);
  ItemUses.resize(kinds, 0);
  Gold = std::clamp(Gold, 0, kMaxGold);
  TimerFrames = std::clamp(TimerFrames, 0, kMaxTimerFrames);
  // LoadMemberFace ignores positions past the party, so only sheets of members that exist are
  // reloaded.
  for (int position = 0; position < kMaxMembers; ++position) LoadMemberFace(position);
  // This runs after Members is settled, so the party's picture follows the loaded leader.
  RuxgParty->RefreshGraphic();
}

void TRuxgPartyInfo::LoadMemberFace(int position) {
  if (position < 0 || position >= MemberCount) return;
  const int id = Members[size_t(position)];
  // The actor's face with what events gave it; the database's before the
  // actor states exist.
  std::string name;
  int cell;
  if (const TRuxgPlayerItem* actor = RuxgPlayer->Find(id)) {
    name = actor->ActorFaceName();
    cell = actor->ActorFaceIndex();
  } else {
    const TRuxPlayerItem& record = DataBase->Player().Get(id);
    name = record.FaceName;
    cell = InputLimits::PictureCell(record.FaceIndex);
  }
  TOrlithSheet& sheet = *FaceSheets[size_t(position)];
  // The sheet is cut as four cells per row. For example, cell 6 is taken from x = (6 % 4) x 48 =
  // 96 and y = (6 / 4) x 48 = 48.
  LoadGamePicture(sheet, name, (cell % 4) * kFaceSize, (cell / 4) * kFaceSize);
}

void TRuxgPartyInfo::AddMember(int actorId) {
  // A new member always goes to the end, so the face loaded next belongs to the last position.
  if (MemberCount >= kMaxMembers || IsMember(actorId)) return;
  Members.push_back(uint16_t(actorId));
  ++MemberCount;
  LoadMemberFace(MemberCount - 1);
}

void TRuxgPartyInfo::RemoveMember(int actorId) {
  const auto it = std::find(Members.begin(), Members.end(), uint16_t(actorId));
  if (actorId <= 0 || it == Members.end()) return;
  const int removed = int(it - Members.begin());
  Members.erase(it);
  --MemberCount;
  // Only positions from the removed one onward change their actor, so only those faces are
  // reloaded. For example, removing actor 5 from [3, 5, 7] leaves [3, 7], and position 1 gets
  // actor 7's face.
  for (int position = removed; position < MemberCount; ++position) LoadMemberFace(position);
}

bool TRuxgPartyInfo::IsMember(int actorId) const {
  // The range check comes before the narrowing cast. Without it, 65537 would become 1 and match
  // actor 1.
  return actorId > 0 && actorId <= 0xFFFF &&
         std::find(Members.begin(), Members.end(), uint16_t(actorId)) != Members.end();
}

int TRuxgPartyInfo::MemberID(int position) const {
  if (position < 0 || position >= MemberCount) return 0;
  return Members[size_t(position)];
}

TRuxgPlayerItem* TRuxgPartyInfo::Member(int position) const {
  if (position < 0 || position >= MemberCount) return nullptr;
  // Get is used rather than Find, so the result is never null for a position inside the party.
  return &RuxgPlayer->Get(Members[size_t(position)]);
}

bool TRuxgPartyInfo::AnyoneTakesCommands() const {
  for (int i = 0; i < MemberCount; ++i)
    if (Member(i)->TakesCommands()) return true;
  return false;
}

int32_t TRuxgPartyInfo::AverageAgility() const {
  // The sum is taken in 64 bits so that many large values cannot overflow. For example, agilities
  // 10 and 11 give 21 / 2 = 10.
  int64_t sum = 0;
  for (int i = 0; i < MemberCount; ++i) sum += Member(i)->Agility();
  const int32_t average = MemberCount > 0 ? int32_t(sum / MemberCount) : 0;
  // A mean of 0 (or no members) becomes 1.
  return average == 0 ? 1 : average;
}

int32_t TRuxgPartyInfo::AverageLevel() const {
  int64_t sum = 0;
  for (int i = 0; i < MemberCount; ++i) sum += Member(i)->Level;
  const int32_t average = MemberCount > 0 ? int32_t(sum / MemberCount) : 0;
  return average == 0 ? 1 : average;
}

int32_t TRuxgPartyInfo::Exhaustion() const {
  int64_t hp = 0, maxHp = 0, sp = 0, maxSp = 0;
  for (int i = 0; i < MemberCount; ++i) {
    const TRuxgPlayerItem& actor = *Member(i);
    hp += actor.Hp;
    maxHp += actor.MaxHp();
    sp += actor.Sp;
    maxSp += actor.MaxSp();
  }
  return ExhaustionOf(hp, maxHp, sp, maxSp);
}

int32_t TRuxgPartyInfo::ExhaustionOf(int64_t hp, int64_t maxHp, int64_t sp, int64_t maxSp) {
  // No hit points in total (an empty party) is as exhausted as it gets,
  // rather than a division by zero.
  if (maxHp <= 0) return 100;
  // For example, hp 50 of 100 and no SP pool (sp 0, pool counted as 1) gives (0.5 x 2 + 0) x 100 /
  // 3 = 33.33. That truncates to 33, so the result is 67. Full HP and SP give 100 / 100 fresh,
  // which is 0.
  const TExtended spPool = maxSp == 0 ? 1.0L : static_cast<TExtended>(maxSp);
  const TExtended fresh = (static_cast<TExtended>(hp) / static_cast<TExtended>(maxHp) * 2.0L +
                           static_cast<TExtended>(sp) / spPool) *
                          100.0L / 3.0L;
  return 100 - static_cast<int32_t>(ExtTrunc(fresh));
}

int TRuxgPartyInfo::FindItem(int itemId) const {
  // The scan is bounded by ItemKindCount, which LoadFromStream, AddItem and EraseItemAt keep equal
  // to the arrays' sizes.
  for (int i = 0; i < ItemKindCount; ++i)
    if (ItemIDs[size_t(i)] == itemId) return i;
  return -1;
}

int TRuxgPartyInfo::ItemIDAt(int position) const {
  return position >= 0 && position < ItemKindCount ? ItemIDs[size_t(position)] : 0;
}

int TRuxgPartyInfo::ItemCountAt(int position) const {
  return position >= 0 && position < ItemKindCount ? ItemCounts[size_t(position)] : 0;
}

void TRuxgPartyInfo::AddItem(int itemId, int n) {
  if (itemId <= 0 || itemId > 0xFFFF || n <= 0) return;
  const int found = FindItem(itemId);
  if (found >= 0) {
    // The sum is capped before narrowing to a byte. For example, 95 + 10 is stored as 99.
    ItemCounts[size_t(found)] = uint8_t(std::min(kMaxQuantity, ItemCounts[size_t(found)] + n));
    return;
  }
  size_t at = 0;
  while (at < ItemIDs.size() && ItemIDs[at] < itemId) ++at;
  ItemIDs.insert(ItemIDs.begin() + ptrdiff_t(at), uint16_t(itemId));
  ItemCounts.insert(ItemCounts.begin() + ptrdiff_t(at), uint8_t(std::min(kMaxQuantity, n)));
  ItemUses.insert(ItemUses.begin() + ptrdiff_t(at), 0);
  ++ItemKindCount;
}

// The position must be valid. All three arrays lose the same index so they stay parallel.
void TRuxgPartyInfo::EraseItemAt(int position) {
  ItemIDs.erase(ItemIDs.begin() + position);
  ItemCounts.erase(ItemCounts.begin() + position);
  ItemUses.erase(ItemUses.begin() + position);
  --ItemKindCount;
}

void TRuxgPartyInfo::RemoveItem(int itemId, int n) {
  if (n <= 0) return;
  const int found = FindItem(itemId);
  if (found < 0) return;
  // The count never goes below 0. For example, 3 held and 5 removed leaves 0, which erases the
  // entry.
  const int left = std::max(0, ItemCounts[size_t(found)] - n);
  ItemCounts[size_t(found)] = uint8_t(left);
  ItemUses[size_t(found)] = 0;
  if (left == 0) EraseItemAt(found);
}

void TRuxgPartyInfo::CountItemUse(int itemId) {
  const int found = FindItem(itemId);
  if (found < 0) return;
  const int uses = DataBase->Item().Get(itemId).Uses;
  // A Uses value of 0 means the item is never consumed by use.
  if (uses == 0) return;
  ItemUses[size_t(found)] = uint8_t(ItemUses[size_t(found)] + 1);
  // For example, with Uses 3 the third use reaches 3 and removes one unit. RemoveItem then resets
  // the entry's uses to 0, or erases the entry if that was the last unit.
  if (ItemUses[size_t(found)] >= uses) RemoveItem(itemId, 1);
}

int TRuxgPartyInfo::QuantityOf(int itemId) const {
  const int found = FindItem(itemId);
  return found < 0 ? 0 : ItemCounts[size_t(found)];
}

int TRuxgPartyInfo::EquippedCount(int itemId) const {
  int count = 0;
  for (int i = 0; i < MemberCount; ++i)
    for (int slot = 0; slot < TRuxgPlayerItem::kSlotCount; ++slot)
      count += Member(i)->EquipmentAt(slot) == itemId;
  return count;
}

bool TRuxgPartyInfo::HasItem(int itemId) const {
  return QuantityOf(itemId) > 0 || EquippedCount(itemId) > 0;
}

bool TRuxgPartyInfo::ItemUsableNow(int itemId) const {
  if (itemId == 0) return false;
  const TRuxItemRecord& item = DataBase->Item().Get(itemId);
  switch (RuxgSystem->Scene) {
  case TRuxgSystem::kSceneMenu: {
    switch (item.Type) {
    case TRuxItemRecord::kMedicine:
    case TRuxItemRecord::kSkillBook:
    case TRuxItemRecord::kSeed: return true;
    case TRuxItemRecord::kSwitch: return item.UsableOnMap;
    case TRuxItemRecord::kSpecial: break;
    default: return false;
    }
    const TRuxSkillItem& skill = DataBase->Skill().Get(item.SkillID);
    const bool flying = RuxgParty->Flying;
    switch (skill.Type) {
    case TRuxSkillItem::kTeleport:
      // Teleport needs more than one registered destination and the party not flying.
      return RuxgSystem->TeleportAllowed && RuxgTeleport->Count() > 1 && !flying;
    case TRuxSkillItem::kEscape:
      return RuxgSystem->EscapeAllowed && RuxgTeleport->EscapeDestination().MapID > 0 && !flying;
    case TRuxSkillItem::kSwitch: return skill.UsableOnMap;
    case TRuxSkillItem::kNormal: {
      // Only scopes 2 to 4 are accepted. Beyond that, the skill must change a state, HP or SP, and
      // some member must both be allowed the item and be able to act.
      if (skill.Scope < 2 || skill.Scope > 4) return false;
      const std::vector<uint8_t>& states = skill.States.Entries();
      const bool changesState =
          std::any_of(states.begin(), states.end(), [](uint8_t v) { return v != 0; });
      if (!changesState && !skill.AffectHp && !skill.AffectSp) return false;
      for (int i = 0; i < MemberCount; ++i) {
        const TRuxgPlayerItem& actor = *Member(i);
        if (item.UsableBy(actor.ID) && actor.CanAct()) return true;
      }
      return false;
    }
    default: return false;
    }
  }
  // Every path of the menu case returns, so control never reaches the battle case from it.
  case TRuxgSystem::kSceneBattle:
    switch (item.Type) {
    case TRuxItemRecord::kMedicine: return !item.OutsideBattleOnly;
    case TRuxItemRecord::kSwitch: return item.UsableInBattle;
    case TRuxItemRecord::kSpecial: {
      const TRuxSkillItem& skill = DataBase->Skill().Get(item.SkillID);
      return skill.Type == TRuxSkillItem::kNormal ||
             (skill.Type == TRuxSkillItem::kSwitch && skill.UsableInBattle);
    }
    default: return false;
    }
  // Scenes other than menu and battle never allow item use.
  default: return false;
  }
}

void TRuxgPartyInfo::AddGold(int32_t n) {
  // The sum is formed in 64 bits so adding near the cap cannot overflow. For example, 999990 + 20
  // becomes 999999.
  Gold = int32_t(std::min<int64_t>(kMaxGold, int64_t{Gold} + n));
}

void TRuxgPartyInfo::RemoveGold(int32_t n) {
  // The difference is formed in 64 bits and floored at 0, so a party never ends with negative gold
  // from a removal.
  Gold = int32_t(std::max<int64_t>(0, int64_t{Gold} - n));
}

void TRuxgPartyInfo::SetTimerSeconds(int32_t seconds) {
  // For example, 10 seconds gives 659 frames, which shows 10 until frame 599. 6000 seconds gives
  // 360059, which is held at 359999, and negative seconds give 0.
  TimerFrames = int32_t(std::clamp<int64_t>(int64_t{seconds} * 60 + 59, 0, kMaxTimerFrames));
}

void TRuxgPartyInfo::StartTimer(bool visible, bool inBattle) {
  TimerRunning = true;
  TimerVisible = visible;
  TimerInBattle = inBattle;
}

void TRuxgPartyInfo::StopTimer() { TimerRunning = TimerVisible = TimerInBattle = false; }

void TRuxgPartyInfo::UpdateTimer() {
  if (!TimerRunning || TimerFrames <= 0) return;
  --TimerFrames;
  // Frames ending in 59 modulo 60 are the frames where the shown second has just dropped. For
  // example, going from 600 to 599 changes the display from 10 to 9, so events are refreshed once
  // per shown second.
  if (TimerFrames % 60 != 59) return;
  // Pages may depend on the timer.
  RuxgMap->Events.RefreshAll();
  // The timer stops with 59 frames left, the first frame that shows 0 seconds.
  if (TimerSeconds() == 0) StopTimer();
}

bool TRuxgPartyInfo::TurnMatches(int interval, int start) const {
  if (interval == 0) return TurnCount == start;
  // For example, interval 3 and start 2 match turns 2, 5, 8 and so on.
  return TurnCount >= start && TurnCount % interval == start % interval;
}
