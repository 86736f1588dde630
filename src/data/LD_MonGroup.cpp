// Troops: the monster groups that the party fights, where they may be met,
// and the battle event pages that run during their battles.
#include "data/LD_MonGroup.h"

#include "data/Messages.h"

// Each value matches the default declared for its chunk, so a cleared member and one read with no
// chunks are the same.
void TRuxMonGroupMonsterItem::Clear() {
  MonsterId = 1;
  X = 0;
  Y = 0;
  Hidden = false;
}

void TRuxMonGroupMonsterItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareInteger("MonsterId", &MonsterId, 1); break;
  case 2: field.DeclareInteger("X", &X, 0); break;
  case 3: field.DeclareInteger("Y", &Y, 0); break;
  case 4: field.DeclareBool("Hidden", &Hidden, false); break;
  }
}

// With Flags 0 no condition is enabled. The ranges 0..100 cover every percentage, and each default
// matches its declared one.
void TRuxBattleEventTrigger::Clear() {
  Flags = 0;
  SwitchAId = 1;
  SwitchBId = 1;
  VariableId = 1;
  VariableValue = 0;
  TurnA = 0;
  TurnB = 0;
  ExhaustionMin = 0;
  ExhaustionMax = 100;
  MonsterIndex = 0;
  MonsterHpMin = 0;
  MonsterHpMax = 100;
  ActorId = 1;
  ActorHpMin = 0;
  ActorHpMax = 100;
}

void TRuxBattleEventTrigger::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareField("Flags", fkBlock, &Flags, 1); break;
  case 2: field.DeclareInteger("SwitchAId", &SwitchAId, 1); break;
  case 3: field.DeclareInteger("SwitchBId", &SwitchBId, 1); break;
  case 4: field.DeclareInteger("VariableId", &VariableId, 1); break;
  case 5: field.DeclareInteger("VariableValue", &VariableValue, 0); break;
  case 6: field.DeclareInteger("TurnA", &TurnA, 0); break;
  case 7: field.DeclareInteger("TurnB", &TurnB, 0); break;
  case 8: field.DeclareInteger("ExhaustionMin", &ExhaustionMin, 0); break;
  case 9: field.DeclareInteger("ExhaustionMax", &ExhaustionMax, 100); break;
  case 10: field.DeclareInteger("MonsterIndex", &MonsterIndex, 0); break;
  case 11: field.DeclareInteger("MonsterHpMin", &MonsterHpMin, 0); break;
  case 12: field.DeclareInteger("MonsterHpMax", &MonsterHpMax, 100); break;
  case 13: field.DeclareInteger("ActorId", &ActorId, 1); break;
  case 14: field.DeclareInteger("ActorHpMin", &ActorHpMin, 0); break;
  case 15: field.DeclareInteger("ActorHpMax", &ActorHpMax, 100); break;
  }
}

// The base page state is reset first, then the trigger. The trigger is a member, not a chunk list.
void TRuxBattleEventPageItem::Clear() {
  TRuxBaseEventPageItem::Clear();
  Trigger.Clear();
}

void TRuxBattleEventPageItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  // DescribeCommands gets the first say for the id, using 11 and 12. When it returns true the id
  // is handled there. Otherwise only chunk 2, the trigger, is described.
  if (DescribeCommands(id, 11, 12, field)) return;
  if (id == 2) field.DeclareRecord("Trigger", &Trigger);
}

TRuxBattleEventPageItem& TRuxBattleEventPage::Get(int32_t id) const {
  if (TRuxBattleEventPageItem* page = Find(id)) return *page;
  throw ERuxError(Msg::kInvalidEventPage);
}

// GetOrCreate(1) runs after Pages.Clear, so a cleared troop always holds page 1.
void TRuxMonGroupItem::Clear() {
  Name.clear();
  Members.Clear();
  TerrainListSize = 0;
  TerrainList.clear();
  Pages.Clear();
  Pages.GetOrCreate(1);
}

void TRuxMonGroupItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareString("Name", &Name, true); break;
  case 2: field.DeclareCatalog("Members", &Members); break;
  case 4: field.DeclareInteger("TerrainListSize", &TerrainListSize, 0); break;
  case 5: field.DeclareDynBlock("TerrainList", &TerrainList); break;
  case 11: field.DeclareCatalog("Pages", &Pages); break;
  }
}

// The size is set from the list before the base class writes, so chunk 4 agrees with chunk 5. For
// example, a list of 3 entries writes TerrainListSize 3, whatever was read earlier.
void TRuxMonGroupItem::SaveToStream(TMemoryStream& stream) {
  TerrainListSize = int32_t(TerrainList.size());
  TCatalogItem::SaveToStream(stream);
}

// Terrain IDs are 1-based. With the list {1, 0}: terrain 1 reads entry 0 and gives true. Terrain 2
// reads entry 1, which is 0, and gives false. Terrain 0 and terrain 3 fall outside the list and
// give true.
bool TRuxMonGroupItem::TerrainAllowed(int32_t terrainId) const {
  if (terrainId < 1 || size_t(terrainId) > TerrainList.size()) return true;
  return TerrainList[size_t(terrainId - 1)] != 0;
}

// Looks the troop up by ID and raises "Invalid Monsters Group" when it is missing.
TRuxMonGroupItem& TRuxMonGroup::Get(int32_t id) const {
  if (TRuxMonGroupItem* troop = Find(id)) return *troop;
  throw ERuxError(Msg::kInvalidMonstersGroup);
}
