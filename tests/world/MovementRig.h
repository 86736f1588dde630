// A small world in memory for the character and party tests: a database with
// one tile set and a few terrains, a map of plain floor, the game map, the
// system state, the party, its group record, the three vehicles and an input
// reader on a host whose keys the test sets. It takes the program-wide
// references for its lifetime and gives them back afterwards.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "base/ProgramFlags.h"
#include "data/DataBaseObj.h"
#include "data/LD_ChipSet.h"
#include "data/LD_Ground.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithHost.h"
#include "device/OrlithNullHost.h"
#include "world/LGD_Character.h"
#include "world/LGD_Map.h"
#include "world/LGD_Panorama.h"
#include "world/LGD_Party.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Picture.h"
#include "world/LGD_Player.h"
#include "world/LGD_Screen.h"
#include "world/LGD_Ship.h"
#include "world/LGD_System.h"

namespace movement_rig {

// Lower tile codes of the rig's tile set.
inline constexpr int kFloor = 5000;  // Walkable, terrain 1.
inline constexpr int kWall = 5001;   // Blocks every edge.
inline constexpr int kGrass = 5002;  // Walkable, terrain 4 (encounter rate 100).
inline constexpr int kWater = 0;     // Not walkable, terrain 2: boat and ship.
inline constexpr int kSea = 1000;    // Not walkable, terrain 3: ship only.

// A character that only moves along its forced route.
class TRouteWalker final : public TRuxgCharacter {
public:
  TRouteWalker() : TRuxgCharacter(1) {}
  void DecideMove() override { RunRoute(MoveRoute, RouteIndex, true); }
};

class TMovementRig {
public:
  explicit TMovementRig(int width = 20, int height = 15) {
    m_saved = {DataBase, MapTree, MapData};
    m_savedWorld = {RuxgMap, RuxgParty, RuxgPartyInfo, RuxgBoat, RuxgShip, RuxgAirship};
    m_savedSystem = RuxgSystem;
    m_savedPanorama = RuxgPanorama;
    m_savedScreen = RuxgScreen;
    m_savedPicture = RuxgPicture;
    m_savedPlayer = RuxgPlayer;
    m_savedInput = MultiInput;
    m_savedTestPlay = IsTestPlay;

    DataBase = &m_db;
    MapTree = &m_tree;
    MapData = &m_map;
    TRuxChipSetItem& tiles = m_db.ChipSet().Get(1);
    SetLower(tiles, kWall, 0, 1);
    SetLower(tiles, kGrass, 15, 4);
    SetLower(tiles, kWater, 0, 2);
    SetLower(tiles, kSea, 0, 3);
    m_db.Ground().GetOrCreate(1)->AirshipLand = true;
    m_db.Ground().Get(1).AirshipPass = true;
    TRuxGroundItem& water = *m_db.Ground().GetOrCreate(2);
    water.BoatPass = water.ShipPass = water.AirshipPass = true;
    TRuxGroundItem& sea = *m_db.Ground().GetOrCreate(3);
    sea.ShipPass = sea.AirshipPass = true;
    m_db.Ground().GetOrCreate(4)->EncounterRate = 100;
    m_db.Player().GetOrCreate(1)->CharSetName.clear();

    m_map.ChipSetID = 1;
    m_map.Width = width;
    m_map.Height = height;
    m_map.LowerLayer.Resize(width, height);
    m_map.UpperLayer.Resize(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) m_map.LowerLayer.SetTile(x, y, kFloor);
    TRuxMapTreeItem& entry = *m_tree.GetOrCreate(1);
    entry.EncounterSteps = 25;
    m_tree.TreeOrder = {1};

    m_system = std::make_unique<TRuxgSystem>();
    RuxgSystem = m_system.get();
    m_panorama = std::make_unique<TRuxgPanorama>();
    RuxgPanorama = m_panorama.get();
    m_screen = std::make_unique<TRuxgScreen>();
    RuxgScreen = m_screen.get();
    m_picture = std::make_unique<TRuxgPicture>();
    RuxgPicture = m_picture.get();
    m_player = std::make_unique<TRuxgPlayer>();
    RuxgPlayer = m_player.get();
    m_gameMap = std::make_unique<TRuxgMap>();
    RuxgMap = m_gameMap.get();
    RuxgMap->ChipSet = &m_db.ChipSet().Get(1);
    m_info = std::make_unique<TRuxgPartyInfo>();
    RuxgPartyInfo = m_info.get();
    m_party = std::make_unique<TRuxgParty>();
    RuxgParty = m_party.get();
    for (int type = 1; type <= 3; ++type)
      m_vehicles[size_t(type - 1)] = std::make_unique<TRuxgShip>(type);
    RuxgBoat = m_vehicles[0].get();
    RuxgShip = m_vehicles[1].get();
    RuxgAirship = m_vehicles[2].get();
    m_input = std::make_unique<TMultiInput>(m_host, false);
    MultiInput = m_input.get();
    IsTestPlay = false;
    Place(*RuxgParty, 0, 0);
  }

  ~TMovementRig() {
    std::tie(DataBase, MapTree, MapData) = m_saved;
    std::tie(RuxgMap, RuxgParty, RuxgPartyInfo, RuxgBoat, RuxgShip, RuxgAirship) = m_savedWorld;
    RuxgSystem = m_savedSystem;
    RuxgPanorama = m_savedPanorama;
    RuxgScreen = m_savedScreen;
    RuxgPicture = m_savedPicture;
    RuxgPlayer = m_savedPlayer;
    MultiInput = m_savedInput;
    IsTestPlay = m_savedTestPlay;
  }

  TMovementRig(const TMovementRig&) = delete;
  TMovementRig& operator=(const TMovementRig&) = delete;

  void SetTile(int x, int y, int lower) { m_map.LowerLayer.SetTile(x, y, uint16_t(lower)); }
  void SetUpper(int x, int y, int upper) { m_map.UpperLayer.SetTile(x, y, uint16_t(upper)); }

  // Puts a character on map 1 at (x, y), standing.
  void Place(TRuxgCharacter& character, int x, int y) {
    character.TRuxgCharacter::PlaceAt(1, x, y);
  }
  // The party also brings the camera to its standard place.
  void Place(TRuxgParty& party, int x, int y) {
    Place(static_cast<TRuxgCharacter&>(party), x, y);
    RuxgMap->SetScrollX(x * 256 - party.PanX);
    RuxgMap->SetScrollY(y * 256 - party.PanY);
  }

  // One field frame: the keys held (virtual key codes) are sampled and
  // latched, then every character of the map is updated once, extra ones
  // (not on the map's list) after them.
  void Frame(const std::set<int>& keys = {}, const std::vector<TRuxgCharacter*>& extra = {}) {
    for (int key : m_held)
      if (!keys.count(key)) m_host.SetKeyDown(key, false);
    for (int key : keys) m_host.SetKeyDown(key, true);
    m_held = keys;
    m_input->Sample();
    m_input->Poll();
    RuxgMap->SyncEventCells();  // As the field scene does at the start of a frame.
    std::vector<TRuxgCharacter*> characters = MapCharacters();
    characters.insert(characters.end(), extra.begin(), extra.end());
    for (TRuxgCharacter* character : characters) character->Updated = false;
    for (TRuxgCharacter* character : characters) character->Update();
  }

  void Frames(int count, const std::set<int>& keys = {},
              const std::vector<TRuxgCharacter*>& extra = {}) {
    for (int i = 0; i < count; ++i) Frame(keys, extra);
  }

  TRuxDataBase& Db() { return m_db; }
  TRuxMap& Map() { return m_map; }
  TRuxMapTree& Tree() { return m_tree; }

private:
  static void SetLower(TRuxChipSetItem& tiles, int code, uint8_t passage, uint16_t terrain) {
    const int index = TRuxChipSetItem::TileIndex(code);
    tiles.LowerPassageTable[index] = passage;
    tiles.TerrainTable[index] = terrain;
  }

  TRuxDataBase m_db;
  TRuxMapTree m_tree;
  TRuxMap m_map{1};
  TOrlithNullHost m_host;
  std::unique_ptr<TRuxgSystem> m_system;
  std::unique_ptr<TRuxgPanorama> m_panorama;
  std::unique_ptr<TRuxgScreen> m_screen;
  std::unique_ptr<TRuxgPicture> m_picture;
  std::unique_ptr<TRuxgPlayer> m_player;
  std::unique_ptr<TRuxgMap> m_gameMap;
  std::unique_ptr<TRuxgPartyInfo> m_info;
  std::unique_ptr<TRuxgParty> m_party;
  std::array<std::unique_ptr<TRuxgShip>, 3> m_vehicles;
  std::unique_ptr<TMultiInput> m_input;
  std::set<int> m_held;

  std::tuple<TRuxDataBase*, TRuxMapTree*, TRuxMap*> m_saved;
  std::tuple<TRuxgMap*, TRuxgParty*, TRuxgPartyInfo*, TRuxgShip*, TRuxgShip*, TRuxgShip*>
      m_savedWorld;
  TRuxgSystem* m_savedSystem;
  TRuxgPanorama* m_savedPanorama;
  TRuxgScreen* m_savedScreen;
  TRuxgPicture* m_savedPicture;
  TRuxgPlayer* m_savedPlayer;
  TMultiInput* m_savedInput;
  bool m_savedTestPlay;
};

}  // namespace movement_rig
