// A small game for save tests: the world rig with one map, a start position
// and a party of one whose header fields are known, the clock of saving stopped.
#pragma once

#include <filesystem>
#include <fstream>
#include <vector>

#include "data/LD_Player.h"
#include "world/SaveData.h"
#include "world/WorldRig.h"

namespace savetest {

namespace fs = std::filesystem;

// A one-map game whose party is Ann (level 3, 42 HP, face 5 of "Faces"),
// started at (5, 4) on map 1, with the clock of saving stopped.
struct TSaveRig : worldtest::TWorldRig {
  static constexpr double kTime = 45000.25;

  TSaveRig() {
    WriteMap(1, 20, 15);
    WritePicture("Faces", 192, 192, [](int x, int y) { return 1 + x / 48 + 4 * (y / 48); });
    mapTree.GetOrCreate(1);
    mapTree.StartLocation.PartyMapID = 1;
    mapTree.StartLocation.PartyX = 5;
    mapTree.StartLocation.PartyY = 4;
    dataBase.System().StartPartyCount = 1;
    dataBase.System().StartParty = {1};
    TRuxPlayerItem& ann = *dataBase.Player().GetOrCreate(1);
    ann.Name = "Ann";
    ann.FaceName = "Faces";
    ann.FaceIndex = 5;
    ann.InitialLevel = 3;
    ann.SetParamCurve(0, 3, 42);
    saveData->Now = [] { return kTime; };
    saveData->NewGame();
  }

  fs::path Slot(int slot) const { return TRuxgSaveData::SlotPath(slot); }
  std::vector<uint8_t> SaveBytes() {
    TMemoryStream stream;
    saveData->WriteTo(stream);
    return stream.TakeBytes();
  }
  static void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
};

}  // namespace savetest
