// Actors of the database (section 11).
#include "data/LD_Player.h"

#include <algorithm>
#include <iterator>

#include "data/Messages.h"

namespace {

// Default curve for max HP and max SP, one entry per level: entry i is the value at level i + 1.
constexpr uint16_t kCurveH[TRuxPlayerItem::kMaxLevel] = {
    40,  43,  49,  55,  60,  66,  72,  79,  85,  92,  98,  105, 112, 120, 127, 135, 143,
    151, 160, 168, 177, 186, 195, 205, 215, 225, 236, 247, 258, 269, 281, 293, 305, 318,
    331, 345, 359, 373, 388, 404, 419, 436, 453, 471, 489, 508, 527, 547, 568, 600};
// Default curve for attack and defense, indexed like kCurveH.
constexpr uint16_t kCurveA[TRuxPlayerItem::kMaxLevel] = {
    15, 16, 18, 19, 20,  22,  23,  25,  26,  28,  30,  31,  33,  35,  37,  38, 40,
    42, 44, 47, 49, 51,  53,  55,  58,  60,  63,  65,  68,  71,  74,  77,  80, 83,
    86, 89, 93, 96, 100, 103, 107, 111, 115, 119, 124, 128, 133, 138, 143, 150};
// Default curve for spirit and agility, indexed like kCurveH.
constexpr uint16_t kCurveS[TRuxPlayerItem::kMaxLevel] = {
    20,  22,  25,  28,  31,  34,  37,  40,  43,  46,  50,  53,  57,  61,  64,  68,  72,
    76,  81,  85,  89,  94,  98,  103, 108, 113, 119, 124, 129, 135, 141, 147, 153, 160,
    166, 173, 180, 187, 194, 202, 210, 218, 227, 236, 245, 254, 264, 274, 284, 300};
// Max HP and max SP share one table, attack and defense another, spirit and agility the third.
constexpr const uint16_t* kDefaultCurves[TRuxPlayerItem::kParamCount] = {kCurveH, kCurveH, kCurveA,
                                                                         kCurveA, kCurveS, kCurveS};

}  // namespace

// A fresh learning entry teaches skill 1 at level 1, the same defaults DescribeField declares for
// chunks 1 and 2.
void TRuxPlayerLearningItem::Clear() {
  Level = 1;
  SkillID = 1;
}

void TRuxPlayerLearningItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareInteger("Level", &Level, 1); break;
  case 2: field.DeclareInteger("SkillID", &SkillID, 1); break;
  }
}

// Each scalar value set here equals the default DescribeField passes for the same field, so keep
// the two in step when changing either.
void TRuxPlayerItem::Clear() {
  Name.clear();
  Title.clear();
  CharSetName.clear();
  CharSetIndex = 0;
  Transparent = false;
  InitialLevel = 1;
  MaxLevel = 50;
  CanCritical = true;
  CriticalChance = 30;
  FaceName.clear();
  FaceIndex = 0;
  TwoWeapons = LockEquipment = AutoBattle = StrongDefense = false;
  // Fills ParamCurves one parameter at a time: parameter p gets kMaxLevel entries starting at p *
  // kMaxLevel. For example, attack (p = 2) copies kCurveA into entries 100 to 149.
  for (int p = 0; p < kParamCount; ++p)
    std::copy(kDefaultCurves[p], kDefaultCurves[p] + kMaxLevel, ParamCurves + p * kMaxLevel);
  ExpBase = 30;
  ExpIncrease = 30;
  ExpCorrection = 0;
  std::fill(std::begin(StartEquipment), std::end(StartEquipment), uint16_t(0));
  UnarmedAnimation = 1;
  Skills.Clear();
  UseSkillCommandName = false;
  SkillCommandName.clear();
  StateRanks.Clear();
  AttributeRanks.Clear();
}

// Maps each chunk ID to the member it reads or writes. IDs without a case declare nothing.
void TRuxPlayerItem::DescribeField(int id, TCatalogVarData& field, bool forReading) {
  switch (id) {
  case 1: field.DeclareString("Name", &Name, true); break;
  case 2: field.DeclareString("Title", &Title, true); break;
  case 3: field.DeclareString("CharSetName", &CharSetName, true); break;
  case 4: field.DeclareInteger("CharSetIndex", &CharSetIndex, 0); break;
  case 5: field.DeclareBool("Transparent", &Transparent, false); break;
  case 7: field.DeclareInteger("InitialLevel", &InitialLevel, 1); break;
  case 8: field.DeclareInteger("MaxLevel", &MaxLevel, 50); break;
  case 9: field.DeclareBool("CanCritical", &CanCritical, true); break;
  case 10: field.DeclareInteger("CriticalChance", &CriticalChance, 30); break;
  case 15: field.DeclareString("FaceName", &FaceName, true); break;
  case 16: field.DeclareInteger("FaceIndex", &FaceIndex, 0); break;
  case 21: field.DeclareBool("TwoWeapons", &TwoWeapons, false); break;
  case 22: field.DeclareBool("LockEquipment", &LockEquipment, false); break;
  case 23: field.DeclareBool("AutoBattle", &AutoBattle, false); break;
  case 24: field.DeclareBool("StrongDefense", &StrongDefense, false); break;
  // The whole 300-entry curve array is a single block chunk, laid out parameter-major in the order
  // ParamCurve indexes it.
  case 31: field.DeclareBlock("ParamCurves", ParamCurves); break;
  case 41: field.DeclareInteger("ExpBase", &ExpBase, 30); break;
  case 42: field.DeclareInteger("ExpIncrease", &ExpIncrease, 30); break;
  case 43: field.DeclareInteger("ExpCorrection", &ExpCorrection, 0); break;
  case 51: field.DeclareBlock("InitialEquipment", StartEquipment); break;
  case 56: field.DeclareInteger("UnarmedAnimation", &UnarmedAnimation, 1); break;
  case 63: field.DeclareCatalog("Skills", &Skills); break;
  case 66: field.DeclareBool("UseSkillCommandName", &UseSkillCommandName, false); break;
  case 67: field.DeclareString("SkillCommandName", &SkillCommandName, true); break;
  // Each rank list is described by a count chunk and a data chunk. Both get m_bounds, which stays
  // null until SetListBounds is called.
  case 71: StateRanks.DescribeCount("StateRankCount", field, forReading, m_bounds); break;
  case 72: StateRanks.DescribeBlock("StateRank", field, forReading, m_bounds); break;
  case 73: AttributeRanks.DescribeCount("AttributeRankCount", field, forReading, m_bounds); break;
  case 74: AttributeRanks.DescribeBlock("AttributeRank", field, forReading, m_bounds); break;
  }
}

void TRuxPlayerItem::LoadFromStream(TMemoryStream& stream) {
  // Loaded runs on each rank list only after the base load returns, so by then the count and data
  // chunks of that list have both been read if the stream had them.
  TCatalogItem::LoadFromStream(stream);
  StateRanks.Loaded();
  AttributeRanks.Loaded();
}

int TRuxPlayerItem::ParamCurve(int p, int level) const {
  // A parameter outside 0..5 or a level outside 1..50 reads as 0. For example, p = 1 (max SP) at
  // level 10 reads entry 1 * 50 + 10 - 1 = 59.
  if (p < 0 || p >= kParamCount || level < 1 || level > kMaxLevel) return 0;
  return ParamCurves[p * kMaxLevel + level - 1];
}

void TRuxPlayerItem::SetParamCurve(int p, int level, int value) {
  // Out-of-range requests are ignored. The value is stored as uint16_t, so it wraps modulo 65536:
  // 70000 is stored as 4464, and -1 as 65535.
  if (p < 0 || p >= kParamCount || level < 1 || level > kMaxLevel) return;
  ParamCurves[p * kMaxLevel + level - 1] = uint16_t(value);
}

int TRuxPlayerItem::InitialEquipment(int slot) const {
  // Slots outside 0..4 read as 0, the same as an empty slot.
  if (slot < 0 || slot >= kSlotCount) return 0;
  return StartEquipment[slot];
}

TRuxPlayerItem& TRuxPlayer::Get(int32_t id) const {
  // Find yields null for an unknown ID, and that case raises ERuxError with the invalid-hero
  // message instead of returning a reference.
  if (TRuxPlayerItem* item = Find(id)) return *item;
  throw ERuxError(Msg::kInvalidHero);
}
