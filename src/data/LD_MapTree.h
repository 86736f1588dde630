// The map tree: every map and area with the settings children inherit, the
// random encounters, and the start positions of the party and the vehicles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/LD_System.h"

// One troop of a map's random encounters.
class TRuxEncountItem final : public TCatalogItem {
public:
  int32_t TroopID;

  explicit TRuxEncountItem(int32_t id) : TCatalogItem(id) { Clear(); }
  // Troop 1, while the declared default is 0: an entry with troop 0 is not
  // written and reads back as troop 1.
  void Clear() override { TroopID = 1; }
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

class TRuxEncount final : public TCatalogOf<TRuxEncountItem> {};

class TRuxMapTreeItem final : public TCatalogItem {
public:
  static constexpr uint8_t kArea = 2;  // NodeType of an area; any other value is a map
  // Values of TeleportMode, EscapeMode and SaveMode.
  enum : uint8_t { kInherit = 0, kAllowed = 1, kForbidden = 2 };

  // Clear leaves the name, the parent, the node type, the editor values and
  // the area alone: reading the item again keeps them where the record lacks
  // their chunks. A new item starts with them empty.
  std::string Name;
  int32_t ParentID = 0;      // 0 or less: the top of the tree
  int32_t EditorValue1 = 0;  // editor layout values, kept but not used in play
  uint8_t NodeType = 0;
  int32_t EditorValue2 = 0;
  int32_t EditorValue3 = 0;
  uint8_t EditorFlag = 0;
  uint8_t MusicMode;  // 0 inherit, 1 keep the current music, 2 play Music
  TRuxMusic Music;
  uint8_t BackgroundMode;  // 0 inherit, 1 the terrain's, 2 BackgroundName
  std::string BackgroundName;
  uint8_t TeleportMode;
  uint8_t EscapeMode;
  uint8_t SaveMode;
  TRuxEncount Encounters;
  int32_t EncounterSteps;
  int32_t Area[4] = {};  // left, top, right, bottom in tiles; right and bottom exclusive

  explicit TRuxMapTreeItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;

  bool IsArea() const { return NodeType == kArea; }
  bool AreaContains(int x, int y) const {
    return Area[0] <= x && x < Area[2] && Area[1] <= y && y < Area[3];
  }
};

// Where a new game places the party and the three vehicles.
class TRuxMapStartLocation final : public TCatalogBaseItem {
public:
  int32_t PartyMapID, PartyX, PartyY;  // a map of 0: the game has no start position
  int32_t BoatMapID, BoatX, BoatY;
  int32_t ShipMapID, ShipX, ShipY;
  int32_t AirshipMapID, AirshipX, AirshipY;

  TRuxMapStartLocation() { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

// The file "data/$$$.f": header, the items, the editor's tree order and
// selected map, the start positions.
class TRuxMapTree final : public TCatalogOf<TRuxMapTreeItem> {
public:
  static constexpr const char* kHeader = "$$$f";

  // Raise "Invalid Map" when there is no such item.
  TRuxMapTreeItem& Get(int32_t id) const;
  TRuxMapTreeItem& GetAt(int position) const;

  // Reads "data/$$$.f" under the game folder. Every failure raises EGameFileError
  // naming the file before the reader's message: "Stream read error" when it is
  // malformed, "Invalid Map" when the tree order names a map the tree does not hold,
  // "leads outside the game folder" for a symbolic link out of it.
  void LoadTree(const std::string& gameFolder);
  void LoadTreeFromStream(TMemoryStream& stream);
  // Writes what LoadTreeFromStream reads.
  void SaveTreeToStream(TMemoryStream& stream);

  // Map IDs in the order of the editor's tree view; each is in the tree after
  // a load.
  std::vector<int32_t> TreeOrder;
  int32_t SelectedMap = 0;
  TRuxMapStartLocation StartLocation;
};

// The map tree, loaded at start by the shell.
extern TRuxMapTree* MapTree;
