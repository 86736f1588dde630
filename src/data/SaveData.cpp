// The save-data container and the save header record.
#include "data/SaveData.h"

#include "battle/LGD_Player.h"
#include "data/LD_MapTree.h"
#include "data/Messages.h"
#include "interpreter/LGD_Scripter.h"
#include "shell/GameMain.h"
#include "world/LGD_CmnEvent.h"
#include "world/LGD_Map.h"
#include "world/LGD_Panorama.h"
#include "world/LGD_Party.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Ship.h"
#include "world/LGD_Teleport.h"
#include "world/LGD_System.h"
#include "world/LS_Field.h"

// Starts null; the constructor below does not set it.
TRuxgSaveData* RuxgSaveData = nullptr;

// The constructor calls this, because none of these fields has an initializer of its own.
void TRuxgSaveHeader::Clear() {
  SaveTime = 0.0;
  LeaderName.clear();
  LeaderLevel = LeaderHP = 0;
  for (int i = 0; i < kFaces; ++i) {
    FaceNames[i].clear();
    FaceIndexes[i] = 0;
  }
}

// forReading is ignored, so reading and writing declare the same field for each id, and an id not
// handled here declares nothing.
void TRuxgSaveHeader::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  static const char* const kFaceNameKeys[kFaces] = {"FaceName1", "FaceName2", "FaceName3", "FaceName4"};
  static const char* const kFaceIndexKeys[kFaces] = {"FaceIndex1", "FaceIndex2", "FaceIndex3", "FaceIndex4"};
  // Ids 21 to 28 are four name/index pairs, with member = (id - 21) / 2. For example, id 23 gives
  // member 1 and, being odd, FaceName2; id 24 gives member 1 and FaceIndex2.
  if (id >= 21 && id <= 28) {
    const int member = (id - 21) / 2;
    if (id % 2 == 1)
      field.DeclareString(kFaceNameKeys[member], &FaceNames[member], true);
    else
      field.DeclareInteger(kFaceIndexKeys[member], &FaceIndexes[member], 0);
    return;
  }
  switch (id) {
  case 1: field.DeclareDouble("SaveTime", &SaveTime, 0.0); break;
  case 11: field.DeclareString("LeaderName", &LeaderName, true); break;
  case 12: field.DeclareInteger("LeaderLevel", &LeaderLevel, 0); break;
  case 13: field.DeclareInteger("LeaderHP", &LeaderHP, 0); break;
  }
}

// The header gets no program-wide reference. Every other record's reference is set right after
// that record is created, in member declaration order.
TRuxgSaveData::TRuxgSaveData() {
  m_header = std::make_unique<TRuxgSaveHeader>();
  m_system = std::make_unique<TRuxgSystem>();
  RuxgSystem = m_system.get();
  m_party = std::make_unique<TRuxgParty>();
  RuxgParty = m_party.get();
  m_boat = std::make_unique<TRuxgShip>(TRuxgShip::kBoat);
  RuxgBoat = m_boat.get();
  m_ship = std::make_unique<TRuxgShip>(TRuxgShip::kShip);
  RuxgShip = m_ship.get();
  m_airship = std::make_unique<TRuxgShip>(TRuxgShip::kAirship);
  RuxgAirship = m_airship.get();
  m_player = std::make_unique<TRuxgPlayer>();
  RuxgPlayer = m_player.get();
  m_partyInfo = std::make_unique<TRuxgPartyInfo>();
  RuxgPartyInfo = m_partyInfo.get();
  m_teleport = std::make_unique<TRuxgTeleport>();
  RuxgTeleport = m_teleport.get();
  m_map = std::make_unique<TRuxgMap>();
  RuxgMap = m_map.get();
  m_panorama = std::make_unique<TRuxgPanorama>();
  RuxgPanorama = m_panorama.get();
  m_scripter = std::make_unique<TRuxgScripter>();
  RuxgScripter = m_scripter.get();
  m_commonEvent = std::make_unique<TRuxgCommonEvent>();
  RuxgCommonEvent = m_commonEvent.get();
  m_battleScripter = std::make_unique<TRuxgBattleScripter>();
  RuxgBattleScripter = m_battleScripter.get();
}

// Each reference is cleared before its record is freed, so no global points at a record while it
// is destroyed. The explicit resets free in creation order, the reverse of what implicit member
// destruction would do.
TRuxgSaveData::~TRuxgSaveData() {
  m_header.reset();
  RuxgSystem = nullptr;
  m_system.reset();
  RuxgParty = nullptr;
  m_party.reset();
  RuxgBoat = RuxgShip = RuxgAirship = nullptr;
  m_boat.reset();
  m_ship.reset();
  m_airship.reset();
  RuxgPlayer = nullptr;
  m_player.reset();
  RuxgPartyInfo = nullptr;
  m_partyInfo.reset();
  RuxgTeleport = nullptr;
  m_teleport.reset();
  RuxgMap = nullptr;
  m_map.reset();
  RuxgPanorama = nullptr;
  m_panorama.reset();
  RuxgScripter = nullptr;
  m_scripter.reset();
  RuxgCommonEvent = nullptr;
  m_commonEvent.reset();
  RuxgBattleScripter = nullptr;
  m_battleScripter.reset();
}

// Needs a constructed container, since every member is dereferenced. The player uses ResetActors
// and the common event uses Reset instead of Clear.
void TRuxgSaveData::ClearAll() {
  m_header->Clear();
  m_system->Clear();
  m_party->Clear();
  m_boat->Clear();
  m_ship->Clear();
  m_airship->Clear();
  m_player->ResetActors();
  m_partyInfo->Clear();
  m_teleport->Clear();
  m_map->Clear();
  m_panorama->Clear();
  m_scripter->Clear();
  m_commonEvent->Reset();
  m_battleScripter->Clear();
}

// Needs MapTree and FieldScene to be set. The records are cleared before the check, so a missing
// start position still leaves them cleared when the error is raised.
void TRuxgSaveData::NewGame() {
  ClearAll();
  const TRuxMapStartLocation& start = MapTree->StartLocation;
  // A PartyMapID of 0 counts as no start position.
  if (start.PartyMapID == 0) throw ERuxError(Msg::kCreateStartPartyPosition);
  // The party is placed by requesting the teleport and then performing it at once.
  FieldScene->RequestTeleport(start.PartyMapID, start.PartyX, start.PartyY);
  FieldScene->PerformTeleport();
}
