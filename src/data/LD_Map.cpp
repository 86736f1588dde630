// Map files and their tile layers.
#include "data/LD_Map.h"
#include "base/GameFolders.h"
#include "device/OrlithFileRead.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

TRuxMap* MapData = nullptr;

// Wrapping shifts a coordinate by one width or height only: on a 20-wide wrapping layer x = -1
// reads column 19, but x = -21 becomes -1 and still returns -1. That negative code is what
// IsPassable treats as outside the map.
int TRuxMapLayer::Tile(int x, int y) const {
  // The size checks keep an empty layer from wrapping a coordinate into an index.
  if (HorizontalWrap && m_width > 0) {
    if (x < 0) x += m_width;
    else if (x >= m_width) x -= m_width;
  }
  if (VerticalWrap && m_height > 0) {
    if (y < 0) y += m_height;
    else if (y >= m_height) y -= m_height;
  }
  if (x < 0 || x >= m_width || y < 0 || y >= m_height) return -1;
  // Cells are stored row by row: cell (x, y) sits at y * width + x.
  return m_cells[size_t(y) * size_t(m_width) + size_t(x)];
}

void TRuxMapLayer::SetTile(int x, int y, uint16_t code) {
  // Out-of-range writes are dropped, and unlike Tile they never wrap.
  if (x < 0 || x >= m_width || y < 0 || y >= m_height) return;
  m_cells[size_t(y) * size_t(m_width) + size_t(x)] = code;
}

void TRuxMapLayer::Resize(int32_t width, int32_t height) {
  // An invalid size raises before anything changes, so the layer keeps its old cells and size.
  if (!IsValidSize(width, height)) throw EStreamReadError();
  // The new grid starts filled with m_fillValue, and the overlapping top-left rectangle is copied
  // into it: a 20 by 15 layer resized to 30 by 10 keeps columns 0..19 of rows 0..9 and fills
  // columns 20..29.
  std::vector<uint16_t> cells(size_t(width) * size_t(height), uint16_t(m_fillValue));
  const size_t columns = size_t(std::min(width, m_width));
  const size_t rows = size_t(std::min(height, m_height));
  for (size_t y = 0; y < rows; ++y)
    std::copy_n(m_cells.begin() + ptrdiff_t(y * size_t(m_width)), columns,
                cells.begin() + ptrdiff_t(y * size_t(width)));
  m_cells = std::move(cells);
  m_width = width;
  m_height = height;
}

void TRuxMapLayer::Reset() {
  m_width = kDefaultWidth;
  m_height = kDefaultHeight;
  m_cells.assign(size_t(m_width) * size_t(m_height), uint16_t(m_fillValue));
}

std::string TRuxBaseMapUnit::MapFileName(int32_t mapId) {
  char name[32];
  // The precision pads the ID to at least four digits: map 7 gives data/0007.m, and map 12345
  // gives data/12345.m.
  std::snprintf(name, sizeof name, "data/%.4d.m", mapId);
  return name;
}

void TRuxBaseMapUnit::LoadMap(const std::string& gameFolder, int32_t mapId) {
  // The path is built under the game folder from mapId, and the same mapId becomes the map's ID
  // once loading returns.
  const std::string path = (std::filesystem::path(gameFolder) / MapFileName(mapId)).string();
  ReadNamingFile(path, [&] {
    TMemoryStream stream(ReadGameFolderFile(path, gameFolder, OrlithFileCap::kDataFile));
    LoadMapFromStream(stream);
  });
  SetID(mapId);
}

void TRuxBaseMapUnit::LoadMapFile(const std::string& path) {
  // Reads the given path directly and, unlike LoadMap, sets no ID.
  ReadNamingFile(path, [&] {
    TMemoryStream stream = TMemoryStream::FromFile(path);
    LoadMapFromStream(stream);
  });
}

void TRuxBaseMapUnit::LoadMapFromStream(TMemoryStream& stream) {
  // Cleared first, so chunks the file leaves out keep their defaults rather than values from a map
  // loaded earlier. The header string must match kHeader before any chunk is read.
  Clear();
  if (ReadBerString(stream) != kHeader) throw EStreamReadError();
  LoadFromStream(stream);
}

void TRuxBaseMapUnit::SaveMapToStream(TMemoryStream& stream) {
  WriteBerString(stream, kHeader);
  SaveToStream(stream);
}

void TRuxBaseMapUnit::SaveMapFile(const std::string& path) {
  CountSave();
  TMemoryStream stream;
  SaveMapToStream(stream);
  // Written beside the target and moved over it, so a failed write leaves the
  // old file whole.
  const std::string temporary = path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(stream.Bytes().data()),
               std::streamsize(stream.Size()));
    // A failed write leaves the stream failed, which the flush result also reports, so this one
    // check covers both the write and the flush.
    if (!file.flush()) {
      file.close();
      std::remove(temporary.c_str());
      throw std::runtime_error("Cannot write file \"" + path + "\"");
    }
  }
  // The non-throwing rename overload lets a failure remove the temporary file before raising.
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::remove(temporary.c_str());
    throw std::runtime_error("Cannot write file \"" + path + "\"");
  }
  // Modified is cleared only after the rename has succeeded.
  Modified = false;
}

void TRuxMap::Clear() {
  ChipSetID = 1;
  // Width and Height go back to the same defaults the layers' Reset uses, so the map's size fields
  // and its layer sizes agree after a Clear.
  Width = TRuxMapLayer::kDefaultWidth;
  Height = TRuxMapLayer::kDefaultHeight;
  WrapMode = 0;
  PanoramaUsed = false;
  PanoramaName.clear();
  PanoramaScrollH = PanoramaScrollV = false;
  PanoramaAutoH = false;
  PanoramaSpeedH = 0;
  PanoramaAutoV = false;
  PanoramaSpeedV = 0;
  LowerLayer.Reset();
  UpperLayer.Reset();
  Events.Clear();
  FileSaveCount = 0;
  Modified = false;
}

void TRuxMap::DescribeLayer(const char* name, TRuxMapLayer& layer, TCatalogVarData& field,
                            bool forReading) {
  // Width and height precede the layers in the file. The layer takes them
  // before its block is read, so the block must have exactly its size.
  if (forReading) layer.Resize(Width, Height);
  // The field points straight into the layer's cells at 2 bytes per cell, so a 20 by 15 layer
  // declares a 600-byte block.
  std::vector<uint16_t>& cells = layer.Cells();
  field.DeclareField(name, fkBlock, cells.data(), int32_t(cells.size() * sizeof(uint16_t)),
                     TFieldElement::Int16);
}

void TRuxMap::DescribeField(int id, TCatalogVarData& field, bool forReading) {
  switch (id) {
  case 1: field.DeclareInteger("ChipSetID", &ChipSetID, 1); break;
  case 2: field.DeclareInteger("Width", &Width, TRuxMapLayer::kDefaultWidth); break;
  case 3: field.DeclareInteger("Height", &Height, TRuxMapLayer::kDefaultHeight); break;
  case 11: field.DeclareField("WrapMode", fkBlock, &WrapMode, 1); break;
  case 31: field.DeclareBool("PanoramaUsed", &PanoramaUsed, false); break;
  case 32: field.DeclareString("PanoramaName", &PanoramaName, true); break;
  case 33: field.DeclareBool("PanoramaScrollH", &PanoramaScrollH, false); break;
  case 34: field.DeclareBool("PanoramaScrollV", &PanoramaScrollV, false); break;
  case 35: field.DeclareBool("PanoramaAutoH", &PanoramaAutoH, false); break;
  case 36: field.DeclareInteger("PanoramaSpeedH", &PanoramaSpeedH, 0); break;
  case 37: field.DeclareBool("PanoramaAutoV", &PanoramaAutoV, false); break;
  case 38: field.DeclareInteger("PanoramaSpeedV", &PanoramaSpeedV, 0); break;
  case 71: DescribeLayer("LowerLayer", LowerLayer, field, forReading); break;
  case 72: DescribeLayer("UpperLayer", UpperLayer, field, forReading); break;
  case 81: field.DeclareCatalog("Events", &Events); break;
  case 91: field.DeclareInteger("FileSaveCount", &FileSaveCount, 0); break;
  }
}

void TRuxMap::LoadFromStream(TMemoryStream& stream) {
  TRuxBaseMapUnit::LoadFromStream(stream);
  // Also without layer chunks: the game scrolls and wraps by these values.
  if (!TRuxMapLayer::IsValidSize(Width, Height)) throw EStreamReadError();
}

void TRuxMap::LoadMapFromStream(TMemoryStream& stream) {
  TRuxBaseMapUnit::LoadMapFromStream(stream);
  for (TRuxMapLayer* layer : {&LowerLayer, &UpperLayer}) {
    // Both layers get the same flags from WrapMode after the whole map is read. Reset and Resize
    // leave the flags alone, and Tile wraps by them.
    layer->HorizontalWrap = WrapMode == kWrapHorizontal || WrapMode == kWrapBoth;
    layer->VerticalWrap = WrapMode == kWrapVertical || WrapMode == kWrapBoth;
  }
}
