// A small world in memory for the character and party tests: a database with
// one tile set and a few terrains, a map of plain floor, the whole game state
// (game map, system state, party, its group record, the three vehicles...) and an
// input reader on a host whose keys the test sets. It takes the program-wide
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
#include "device/OrlithAudio.h"
#include "device/OrlithDraw.h"
#include "device/OrlithHost.h"
#include "device/OrlithNullHost.h"
#include "interpreter/LGD_Scripter.h"
#include "ui/GameMessage.h"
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
#include "world/RuxGame.h"
#include "world/SaveData.h"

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

    m_state = std::make_unique<TRuxgSaveData>();
    m_input = std::make_unique<TMultiInput>(m_host, false);
    m_messageWindow = std::make_unique<TRuxMessageWindow>(
        TRuxWindowParts{m_state->System().SystemGraphic, m_draw, *m_input, m_db, *m_state}, false);
    m_game = std::make_unique<TRuxGame>(m_draw, *m_input, m_audio, m_db, m_tree, m_map, *m_state,
                                        m_messagePool, *m_messageWindow);
    m_scripts = std::make_unique<TRuxgScripts>(*m_game);
    m_state->SetScripts(m_scripts.get());
    RuxgMap->ChipSet = &m_db.ChipSet().Get(1);
    MultiInput = m_input.get();
    IsTestPlay = false;
    Place(*RuxgParty, 0, 0);
  }

  ~TMovementRig() {
    m_state->SetScripts(nullptr);
    m_scripts.reset();
    m_game.reset();
    m_messageWindow.reset();
    m_state.reset();
    std::tie(DataBase, MapTree, MapData) = m_saved;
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
  TRuxgSaveData& State() { return *m_state; }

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
  TOrlithDraw m_draw{m_host};
  TOrlithAudio m_audio{TOrlithAudio::TMode::Headless};
  TRuxMessagePool m_messagePool;
  std::unique_ptr<TRuxgSaveData> m_state;
  std::unique_ptr<TMultiInput> m_input;
  std::unique_ptr<TRuxMessageWindow> m_messageWindow;
  // The running game made of the rig's parts, and the interpreter that runs on it.
  std::unique_ptr<TRuxGame> m_game;
  std::unique_ptr<TRuxgScripts> m_scripts;
  std::set<int> m_held;

  std::tuple<TRuxDataBase*, TRuxMapTree*, TRuxMap*> m_saved;
  TMultiInput* m_savedInput;
  bool m_savedTestPlay;
};

}  // namespace movement_rig
