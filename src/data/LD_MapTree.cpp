// The map tree file and its records.
#include "data/LD_MapTree.h"

#include <filesystem>

#include "base/GameFolders.h"
#include "data/Messages.h"
#include "device/OrlithFileRead.h"

// Starts null; the shell assigns the one tree object at start.
TRuxMapTree* MapTree = nullptr;

// Only chunk 1 is described; any other id leaves the field as it was.
void TRuxEncountItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  if (id == 1) field.DeclareInteger("TroopID", &TroopID, 0);
}

// EncounterSteps 25 matches the default declared for chunk 44, so a cleared item and one read
// without that chunk agree. The three modes are reset to kInherit.
void TRuxMapTreeItem::Clear() {
  MusicMode = 0;
  Music.Clear();
  BackgroundMode = 0;
  BackgroundName.clear();
  TeleportMode = EscapeMode = SaveMode = kInherit;
  Encounters.Clear();
  EncounterSteps = 25;
}

// Each case ties a chunk ID to a member. IDs between the listed ones (8 to 10, 13 to 20 and so on)
// declare nothing. The Area array goes in whole as one block.
void TRuxMapTreeItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareString("Name", &Name, true); break;
  case 2: field.DeclareInteger("ParentID", &ParentID, 0); break;
  case 3: field.DeclareInteger("EditorValue1", &EditorValue1, 0); break;
  case 4: field.DeclareField("NodeType", fkBlock, &NodeType, 1); break;
  case 5: field.DeclareInteger("EditorValue2", &EditorValue2, 0); break;
  case 6: field.DeclareInteger("EditorValue3", &EditorValue3, 0); break;
  case 7: field.DeclareByte("EditorFlag", &EditorFlag, 0); break;
  case 11: field.DeclareField("MusicMode", fkBlock, &MusicMode, 1); break;
  case 12: field.DeclareRecord("Music", &Music); break;
  case 21: field.DeclareField("BackgroundMode", fkBlock, &BackgroundMode, 1); break;
  case 22: field.DeclareString("BackgroundName", &BackgroundName, true); break;
  case 31: field.DeclareField("TeleportMode", fkBlock, &TeleportMode, 1); break;
  case 32: field.DeclareField("EscapeMode", fkBlock, &EscapeMode, 1); break;
  case 33: field.DeclareField("SaveMode", fkBlock, &SaveMode, 1); break;
  case 41: field.DeclareCatalog("Encounters", &Encounters); break;
  case 44: field.DeclareInteger("EncounterSteps", &EncounterSteps, 25); break;
  case 51: field.DeclareBlock("Area", Area); break;
  }
}

void TRuxMapStartLocation::Clear() {
  PartyMapID = PartyX = PartyY = 0;
  BoatMapID = BoatX = BoatY = 0;
  ShipMapID = ShipX = ShipY = 0;
  AirshipMapID = AirshipX = AirshipY = 0;
}

void TRuxMapStartLocation::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareInteger("PartyMapID", &PartyMapID, 0); break;
  case 2: field.DeclareInteger("PartyX", &PartyX, 0); break;
  case 3: field.DeclareInteger("PartyY", &PartyY, 0); break;
  case 11: field.DeclareInteger("BoatMapID", &BoatMapID, 0); break;
  case 12: field.DeclareInteger("BoatX", &BoatX, 0); break;
  case 13: field.DeclareInteger("BoatY", &BoatY, 0); break;
  case 21: field.DeclareInteger("ShipMapID", &ShipMapID, 0); break;
  case 22: field.DeclareInteger("ShipX", &ShipX, 0); break;
  case 23: field.DeclareInteger("ShipY", &ShipY, 0); break;
  case 31: field.DeclareInteger("AirshipMapID", &AirshipMapID, 0); break;
  case 32: field.DeclareInteger("AirshipX", &AirshipX, 0); break;
  case 33: field.DeclareInteger("AirshipY", &AirshipY, 0); break;
  }
}

// Looks the item up by map ID; GetAt below goes by list position instead. Both raise the same
// "Invalid Map" error.
TRuxMapTreeItem& TRuxMapTree::Get(int32_t id) const {
  if (TRuxMapTreeItem* item = Find(id)) return *item;
  throw ERuxError(Msg::kInvalidMap);
}

TRuxMapTreeItem& TRuxMapTree::GetAt(int position) const {
  if (TRuxMapTreeItem* item = Items(position)) return *item;
  throw ERuxError(Msg::kInvalidMap);
}

// Both the read and the parse run inside ReadNamingFile's callback, so a failure in either one is
// reported against this path. The game folder is passed again so that ReadGameFolderFile can check
// where the file leads.
void TRuxMapTree::LoadTree(const std::string& gameFolder) {
  const std::filesystem::path path = std::filesystem::path(gameFolder) / "data" / "$$$.f";
  ReadNamingFile(path.string(), [&] {
    TMemoryStream stream(ReadGameFolderFile(path.string(), gameFolder, OrlithFileCap::kDataFile));
    LoadTreeFromStream(stream);
  });
}

// The order matters. The items are read before the tree order, because each tree-order ID is
// looked up with Get in the items just loaded. For example, with items 1 and 2 and a tree order of
// [1, 3], Get(3) raises "Invalid Map" and the catch resets everything.
void TRuxMapTree::LoadTreeFromStream(TMemoryStream& stream) {
  TreeOrder.clear();
  SelectedMap = 0;
  StartLocation.Clear();
  try {
    if (ReadBerString(stream) != kHeader) throw EStreamReadError();
    LoadFromStream(stream);
    // The count comes from the file: the list grows only by IDs actually read.
    const size_t count = ReadBerLength(stream);
    for (size_t i = 0; i < count; ++i) TreeOrder.push_back(Get(ReadBer(stream)).ID);
    // SelectedMap is taken as read, with no lookup in the tree.
    SelectedMap = ReadBer(stream);
    StartLocation.LoadFromStream(stream);
  } catch (...) {
    // Nothing half-read stays behind.
    Clear();
    TreeOrder.clear();
    SelectedMap = 0;
    StartLocation.Clear();
    // The original exception goes on unchanged, so the caller can name the file in front of its
    // message.
    throw;
  }
}

// Writes the same order LoadTreeFromStream reads: header, items, count, IDs, selected map, start
// location.
void TRuxMapTree::SaveTreeToStream(TMemoryStream& stream) {
  WriteBerString(stream, kHeader);
  SaveToStream(stream);
  WriteBer(stream, int32_t(TreeOrder.size()), false);
  for (int32_t id : TreeOrder) WriteBer(stream, id, false);
  WriteBer(stream, SelectedMap, false);
  StartLocation.SaveToStream(stream);
}
