// The game map: the state of the map being played (scroll position, tile
// substitutions, per-game panorama and encounter settings), its tile-set and
// character-sheet graphics, the tile lookups and the passability test.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/Catalog.h"
#include "graphics/GR_CharSet.h"
#include "graphics/GR_ChipSet.h"
#include "world/LGD_Event.h"

class TRuxChipSetItem;
class TRuxMap;

class TRuxgMap final : public TCatalogBaseItem {
public:
  static constexpr int kSubstitutions = 144;
  static constexpr int32_t kCellUnits = 256;  // A tile in scroll units (1/16 pixel).
  static constexpr int32_t kScreenUnitsX = 20 * kCellUnits, kScreenUnitsY = 15 * kCellUnits;
  // Where the party's tile is drawn: 9 tiles from the left, 7 from the top.
  static constexpr int32_t kPartyOffsetX = 2304, kPartyOffsetY = 1792;
  static constexpr int32_t kLowerPlain = 5000, kUpper = 10000;

  TRuxgMap();

  // Fields to their new-game values.
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;

  // Enters the party's map: reads its file into the map object, its tile set
  // and character sheets, scrolls to the party, places the panorama and
  // creates the map's run-time events. Raises "Invalid Map" while the party
  // has no map.
  void Load(bool clear);
  // Scrolls so that the party stands at its standard screen place and places
  // the panorama to match, reloading its picture first when asked.
  void ScrollToParty(bool reloadPanorama);
  // A tile position in scroll units less an offset, kept within 32 bits: positions
  // set by events or read from saves may lie far off any map.
  static int32_t TileScroll(int32_t tile, int32_t offset);

  // Both return what the position became: on a looping axis the number of
  // whole map widths it wrapped by, otherwise the clamped position.
  int32_t SetScrollX(int32_t x);
  int32_t SetScrollY(int32_t y);
  // True when the position changed; the panorama then follows by the same amount.
  bool ScrollDown(int32_t amount);
  bool ScrollLeft(int32_t amount);
  bool ScrollRight(int32_t amount);
  bool ScrollUp(int32_t amount);

  int32_t GetEncounterSteps() const;
  void SetEncounterSteps(int32_t steps) { EncounterSteps = steps; }
  int32_t GetChipSetID() const;
  // Raises "Invalid ChipSet Name" for a tile set the database lacks.
  void SetChipSet(int32_t id);

  // The override when PanoramaName is set, else the map file's settings.
  bool UsesPanorama() const;
  std::string GetPanoramaName() const;
  bool GetPanoramaHScroll() const;
  bool GetPanoramaVScroll() const;
  bool GetPanoramaHAuto() const;
  int32_t GetPanoramaHSpeed() const;
  bool GetPanoramaVAuto() const;
  int32_t GetPanoramaVSpeed() const;
  // Reloads the panorama when the name in effect changes.
  void SetPanorama(const std::string& name);

  TRuxChipSetGraphic& ChipSetGraphic() { return m_chipSetGraphic; }
  TRuxCharSetGraphic& CharSetGraphic() { return m_charSetGraphic; }

  bool LoopsHorizontally() const;
  bool LoopsVertically() const;
  int32_t Width() const;
  int32_t Height() const;
  // The cell as play reads it: wrapped on looping maps, negative outside,
  // plain lower and upper tiles substituted.
  int LowerTileAt(int x, int y) const;
  int UpperTileAt(int x, int y) const;
  bool InBounds(int x, int y) const;
  int WrapX(int x) const;
  int WrapY(int y) const;
  // Whether a move may cross edge d (0 down, 1 left, 2 right, 3 up) of tile
  // (x, y), or for d = 4 whether the tile may be entered at all. A tile event
  // there other than characterId stands in for the upper tile.
  bool IsPassable(int x, int y, int characterId, int d) const;
  // For the party and the vehicles, whose ID no event has.
  bool IsPassable(int x, int y, int d) const { return IsPassable(x, y, 0, d); }
  // The last run-time event in list order standing at (x, y); 0 when none.
  int32_t EventIDAt(int x, int y) const;
  // The upper tile that the last blocking tile event below the characters at
  // (x, y), other than excludedId, shows; 0 when none.
  int TileEventAt(int x, int y, int32_t excludedId) const;
  // Places in Events (ascending) of the events standing on (x, y), a wrapped cell. The
  // index behind it follows every move through EventMoved and is checked against the
  // events themselves once a frame (SyncEventCells) and whenever the list changes size.
  const std::vector<int>& EventsAt(int x, int y) const;
  void EventMoved(const TRuxgCharacter& event) const;
  void SyncEventCells() const;
  // In one layer's table (0 lower, 1 upper) every entry equal to from becomes to.
  void SubstituteTile(int layer, int from, int to);

  int32_t ScrollX, ScrollY;                  // Screen's top-left corner on the map, 1/16 pixel.
  int32_t EncounterSteps;                    // -1: the map tree's.
  int32_t ChipSetID;                         // 0: the map's own.
  const TRuxChipSetItem* ChipSet = nullptr;  // Not saved.
  uint8_t LowerSubstitution[kSubstitutions];
  uint8_t UpperSubstitution[kSubstitutions];
  std::string PanoramaName;
  bool PanoramaHScroll, PanoramaVScroll, PanoramaHAuto;
  int32_t PanoramaHSpeed;
  bool PanoramaVAuto;
  int32_t PanoramaVSpeed;
  TRuxgEvent Events;  // Not touched by Clear; rebuilt by Load.

private:
  static TRuxMap& MapFile();
  uint8_t Flags(int tile) const;

  TRuxChipSetGraphic m_chipSetGraphic;
  TRuxCharSetGraphic m_charSetGraphic;

  static uint64_t CellKey(int x, int y) { return uint64_t(uint32_t(x)) << 32 | uint32_t(y); }
  void RebuildEventCells() const;
  // The index: event places by cell, and each indexed event with the cell it is filed in.
  struct TIndexed {
    const TRuxgEventItem* Event;
    int32_t X, Y;
  };
  mutable std::unordered_map<uint64_t, std::vector<int>> m_eventCells;
  mutable std::vector<TIndexed> m_indexed;
};

// The one instance, created by the save-data container.
// Whether what the game saved of the map's events (their lists) still fits the map
// file now loaded: false once the file was saved again after the game was. True
// while no map is loaded.
bool SavedOnLoadedMap();

extern TRuxgMap* RuxgMap;
