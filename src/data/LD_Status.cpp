// States of the database (section 18).
#include "data/LD_Status.h"

#include "data/Messages.h"

// The defaults depend on ID through IsIncapacitation, which works here because TCatalogItem(id)
// sets ID before the constructor body calls Clear. State 1 gets duration 1, restriction 1, colour
// 5 and priority 100; any other state gets 0, 0, 6 and 50.
void TRuxStatusItem::Clear() {
  Name.clear();
  Duration = IsIncapacitation() ? 1 : 0;
  Color = DefaultColor();
  Priority = DefaultPriority();
  Restriction = IsIncapacitation() ? 1 : 0;
  // Inflict chances start at kDefaultInflictChance: 100, 80, 60, 30 and 0 percent for ranks A to
  // E.
  for (int rank = 0; rank < kRankCount; ++rank) InflictChance[rank] = kDefaultInflictChance[rank];
  RecoveryTurns = RecoveryChance = DamageRecovery = 0;
  HalveAttack = HalveDefense = HalveSpirit = HalveAgility = false;
  // HitRate starts at 100, matching the default declared for chunk 35.
  HitRate = 100;
  SealAttackSkills = false;
  AttackSealThreshold = 0;
  SealSpiritSkills = false;
  SpiritSealThreshold = 0;
  ActorMessage.clear();
  MonsterMessage.clear();
  AlreadyMessage.clear();
  TurnMessage.clear();
  RecoverMessage.clear();
  HpLossPercent = HpLossAmount = MapHpSteps = MapHpLoss = 0;
  SpLossPercent = SpLossAmount = MapSpSteps = MapSpLoss = 0;
}

void TRuxStatusItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  // Names of the five chance chunks, indexed by rank.
  static constexpr const char* kChanceNames[kRankCount] = {"ChanceA", "ChanceB", "ChanceC",
                                                           "ChanceD", "ChanceE"};
  switch (id) {
  case 1: field.DeclareString("Name", &Name, true); break;
  // Duration and Restriction are one-byte blocks, so each is written as a single byte whatever its
  // value.
  case 2: field.DeclareField("Duration", fkBlock, &Duration, 1); break;
  // Declared with the ID's own default, so that a state 1 colour of 6 is
  // written and does not read back as 5.
  case 3: field.DeclareInteger("Color", &Color, DefaultColor()); break;
  // Priority also uses the ID-dependent default: 100 for state 1 and 50 for any other state.
  case 4: field.DeclareInteger("Priority", &Priority, DefaultPriority()); break;
  case 5: field.DeclareField("Restriction", fkBlock, &Restriction, 1); break;
  // Chunks 11 to 15 share one case where id - 11 is the rank. For example, chunk 13 is ChanceC,
  // stored in InflictChance[2], with default 60.
  case 11:
  case 12:
  case 13:
  case 14:
  case 15:
    field.DeclareInteger(kChanceNames[id - 11], &InflictChance[id - 11],
                         kDefaultInflictChance[id - 11]);
    break;
  case 21: field.DeclareInteger("RecoveryTurns", &RecoveryTurns, 0); break;
  case 22: field.DeclareInteger("RecoveryChance", &RecoveryChance, 0); break;
  case 23: field.DeclareInteger("DamageRecovery", &DamageRecovery, 0); break;
  case 31: field.DeclareBool("HalveAttack", &HalveAttack, false); break;
  case 32: field.DeclareBool("HalveDefense", &HalveDefense, false); break;
  case 33: field.DeclareBool("HalveSpirit", &HalveSpirit, false); break;
  case 34: field.DeclareBool("HalveAgility", &HalveAgility, false); break;
  case 35: field.DeclareInteger("HitRate", &HitRate, 100); break;
  case 41: field.DeclareBool("SealAttackSkills", &SealAttackSkills, false); break;
  case 42: field.DeclareInteger("AttackSealThreshold", &AttackSealThreshold, 0); break;
  case 43: field.DeclareBool("SealSpiritSkills", &SealSpiritSkills, false); break;
  case 44: field.DeclareInteger("SpiritSealThreshold", &SpiritSealThreshold, 0); break;
  case 51: field.DeclareString("ActorMessage", &ActorMessage, true); break;
  case 52: field.DeclareString("MonsterMessage", &MonsterMessage, true); break;
  case 53: field.DeclareString("AlreadyMessage", &AlreadyMessage, true); break;
  case 54: field.DeclareString("TurnMessage", &TurnMessage, true); break;
  case 55: field.DeclareString("RecoverMessage", &RecoverMessage, true); break;
  case 61: field.DeclareInteger("HpLossPercent", &HpLossPercent, 0); break;
  case 62: field.DeclareInteger("HpLossAmount", &HpLossAmount, 0); break;
  case 63: field.DeclareInteger("MapHpSteps", &MapHpSteps, 0); break;
  case 64: field.DeclareInteger("MapHpLoss", &MapHpLoss, 0); break;
  case 65: field.DeclareInteger("SpLossPercent", &SpLossPercent, 0); break;
  case 66: field.DeclareInteger("SpLossAmount", &SpLossAmount, 0); break;
  case 67: field.DeclareInteger("MapSpSteps", &MapSpSteps, 0); break;
  case 68: field.DeclareInteger("MapSpLoss", &MapSpLoss, 0); break;
  }
}

void TRuxStatusItem::LoadFromStream(TMemoryStream& stream) {
  // The clearing runs after the base load, so for state 1 any already-has or per-turn message read
  // from the stream is dropped. Other states keep theirs.
  TCatalogItem::LoadFromStream(stream);
  if (IsIncapacitation()) {
    AlreadyMessage.clear();
    TurnMessage.clear();
  }
}

int TRuxStatusItem::InflictChanceFor(int rank) const {
  // Ranks outside 0..4 read as a 0 percent chance.
  if (rank < 0 || rank >= kRankCount) return 0;
  return InflictChance[rank];
}

TRuxStatusItem& TRuxStatus::Get(int32_t id) const {
  // An unknown ID raises ERuxError with the invalid-condition message.
  if (TRuxStatusItem* item = Find(id)) return *item;
  throw ERuxError(Msg::kInvalidCondition);
}
