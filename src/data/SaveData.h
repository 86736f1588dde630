// The save-data container: owns every game-state record of the running game,
// clears them all for a new game and places the party at its start.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/Catalog.h"

class TRuxgSystem;
class TRuxgParty;
class TRuxgShip;
class TRuxgPlayer;
class TRuxgPartyInfo;
class TRuxgTeleport;
class TRuxgMap;
class TRuxgPanorama;
class TRuxgScripter;
class TRuxgCommonEvent;
class TRuxgBattleScripter;

// The small record at the front of every save that the load screen shows.
class TRuxgSaveHeader final : public TCatalogBaseItem {
public:
  static constexpr int kFaces = 4;

  TRuxgSaveHeader() { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;

  double SaveTime;  // Days since 30 December 1899; the fraction is the time of day.
  std::string LeaderName;
  int32_t LeaderLevel;
  int32_t LeaderHP;
  std::string FaceNames[kFaces];
  int32_t FaceIndexes[kFaces];
};

// Creates the records in their save order and sets the program-wide
// references to them; frees them in the same order and clears the references.
// Records of parts the game does not have yet are not part of it.
class TRuxgSaveData final {
public:
  TRuxgSaveData();
  ~TRuxgSaveData();
  TRuxgSaveData(const TRuxgSaveData&) = delete;
  TRuxgSaveData& operator=(const TRuxgSaveData&) = delete;

  // Clears every game-state record, in save order.
  void ClearAll();
  // ClearAll, then the party goes to the map tree's start position through
  // the field scene's teleport. Raises "Create Start Party Position" when the
  // map tree has none.
  void NewGame();

  TRuxgSaveHeader& Header() { return *m_header; }

private:
  // Declared in creation order; freed explicitly in the same order.
  std::unique_ptr<TRuxgSaveHeader> m_header;
  std::unique_ptr<TRuxgSystem> m_system;
  std::unique_ptr<TRuxgParty> m_party;
  std::unique_ptr<TRuxgShip> m_boat, m_ship, m_airship;
  std::unique_ptr<TRuxgPlayer> m_player;
  std::unique_ptr<TRuxgPartyInfo> m_partyInfo;
  std::unique_ptr<TRuxgTeleport> m_teleport;
  std::unique_ptr<TRuxgMap> m_map;
  std::unique_ptr<TRuxgPanorama> m_panorama;
  std::unique_ptr<TRuxgScripter> m_scripter;
  std::unique_ptr<TRuxgCommonEvent> m_commonEvent;
  std::unique_ptr<TRuxgBattleScripter> m_battleScripter;  // Never saved.
};

// The one container, created at start.
extern TRuxgSaveData* RuxgSaveData;
