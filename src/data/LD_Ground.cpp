// Terrains: what stepping on a tile costs, how often monsters appear there,
// and which vehicles may enter it.
#include "data/LD_Ground.h"

#include "data/Messages.h"

// Each field declared with a default in DescribeField is reset to that same default (EncounterRate
// 100, both airship flags true), so a freshly cleared terrain matches the declared defaults.
void TRuxGroundItem::Clear() {
  Name.clear();
  Damage = 0;
  EncounterRate = 100;
  BattleBackground.clear();
  BoatPass = false;
  ShipPass = false;
  AirshipPass = true;
  AirshipLand = true;
  BushDepth = 0;
}

void TRuxGroundItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  // IDs not listed, such as 8 and 10, fall through the switch and declare nothing.
  switch (id) {
  case 1: field.DeclareString("Name", &Name, true); break;
  case 2: field.DeclareInteger("Damage", &Damage, 0); break;
  case 3: field.DeclareInteger("EncounterRate", &EncounterRate, 100); break;
  case 4: field.DeclareString("BattleBackground", &BattleBackground, true); break;
  case 5: field.DeclareBool("BoatPass", &BoatPass, false); break;
  case 6: field.DeclareBool("ShipPass", &ShipPass, false); break;
  case 7: field.DeclareBool("AirshipPass", &AirshipPass, true); break;
  case 9: field.DeclareBool("AirshipLand", &AirshipLand, true); break;
  case 11: field.DeclareField("BushDepth", fkBlock, &BushDepth, 1); break;
  }
}

TRuxGroundItem& TRuxGround::Get(int32_t id) const {
  // Lookup is by terrain ID through Find, not by position.
  if (TRuxGroundItem* terrain = Find(id)) return *terrain;
  throw ERuxError(Msg::kInvalidTerrain);
}
