// Map files: size, tile set, the two tile layers, the panorama and the map's events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/LD_Event.h"

// A grid of 16-bit tile codes, row-major.
class TRuxMapLayer {
public:
  static constexpr int32_t kDefaultWidth = 20, kDefaultHeight = 15;
  // Sizes come from map files: anything outside 1..kMaxSide per side is
  // refused before a cell is allocated.
  static constexpr int32_t kMaxSide = 5000;

  // fillValue: 0 for the lower layer, 10000 for the upper layer.
  explicit TRuxMapLayer(int32_t fillValue) : m_fillValue(fillValue) { Reset(); }

  static bool IsValidSize(int64_t width, int64_t height) {
    return width >= 1 && width <= kMaxSide && height >= 1 && height <= kMaxSide;
  }

  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  int32_t FillValue() const { return m_fillValue; }
  bool HorizontalWrap = false;
  bool VerticalWrap = false;

  // The code at (x, y) after wrapping the coordinates that wrap; -1 outside.
  int Tile(int x, int y) const;
  // Ignored outside the layer.
  void SetTile(int x, int y, uint16_t code);
  // Keeps the cells that lie inside both sizes; new cells take the fill value.
  // Raises EStreamReadError for a size IsValidSize refuses.
  void Resize(int32_t width, int32_t height);
  // 20 x 15, every cell the fill value.
  void Reset();

  std::vector<uint16_t>& Cells() { return m_cells; }
  const std::vector<uint16_t>& Cells() const { return m_cells; }

private:
  int32_t m_width = 0, m_height = 0;
  std::vector<uint16_t> m_cells;
  int32_t m_fillValue;
};

// What map files share: the file header and the file name of a map ID.
class TRuxBaseMapUnit : public TCatalogItem {
public:
  static constexpr const char* kHeader = "$$$m";

  explicit TRuxBaseMapUnit(int32_t id) : TCatalogItem(id) {}

  // "data/%.4d.m": at least four digits, so map 12345 is "data/12345.m".
  static std::string MapFileName(int32_t mapId);

  // Loads the game folder's file of that map, then takes its ID. A file that leads
  // outside the game folder (a symbolic link) is refused as unreadable.
  void LoadMap(const std::string& gameFolder, int32_t mapId);
  // Every failure (unreadable, wrong header, malformed map) raises EGameFileError
  // naming the file before the reader's message ("data/0001.m: Stream read error").
  void LoadMapFile(const std::string& path);
  // Clear, then the header and the record.
  virtual void LoadMapFromStream(TMemoryStream& stream);
  // The header "$$$m" and the record, exactly what LoadMapFromStream reads.
  void SaveMapToStream(TMemoryStream& stream);
  // Counts the save, then writes the file; the file is only replaced when the
  // whole map could be written to memory first.
  void SaveMapFile(const std::string& path);

  bool Modified = false;

protected:
  // Called by SaveMapFile before writing.
  virtual void CountSave() {}
};

class TRuxMap final : public TRuxBaseMapUnit {
public:
  static constexpr int32_t kLowerFill = 0, kUpperFill = 10000;
  // Values of WrapMode; any other value wraps neither way.
  enum : uint8_t { kWrapNone = 0, kWrapVertical = 1, kWrapHorizontal = 2, kWrapBoth = 3 };

  int32_t ChipSetID;
  int32_t Width;
  int32_t Height;
  uint8_t WrapMode;
  bool PanoramaUsed;
  std::string PanoramaName;
  bool PanoramaScrollH;  // scrolls with the map
  bool PanoramaScrollV;
  bool PanoramaAutoH;  // scrolls by itself
  int32_t PanoramaSpeedH;
  bool PanoramaAutoV;
  int32_t PanoramaSpeedV;
  TRuxMapLayer LowerLayer{kLowerFill};
  TRuxMapLayer UpperLayer{kUpperFill};
  TRuxEvent Events;
  int32_t FileSaveCount;

  explicit TRuxMap(int32_t id = 0) : TRuxBaseMapUnit(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  // Refuses a width or height outside the layer's limits with EStreamReadError.
  void LoadFromStream(TMemoryStream& stream) override;
  // Also sets the layers' wrap flags from WrapMode. Looking up the tile set
  // and loading its graphics is the game map's part.
  void LoadMapFromStream(TMemoryStream& stream) override;

protected:
  void CountSave() override { ++FileSaveCount; }

private:
  void DescribeLayer(const char* name, TRuxMapLayer& layer, TCatalogVarData& field,
                     bool forReading);
};

// The one map object that holds the current map, set at start by the shell.
extern TRuxMap* MapData;
