// A headless program with a small game written to a temporary folder: the
// database (one tile set), a map tree with a start position, map files, a
// panorama picture; the display on a virtual clock, the game-state records
// from the save-data container and the field scene.
#pragma once

#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "base/GameFolders.h"
#include "data/DataBaseObj.h"
#include "data/LD_ChipSet.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithAudio.h"
#include "device/OrlithDraw.h"
#include "device/OrlithNullHost.h"
#include "device/PngWriter.h"
#include "interpreter/LGD_Scripter.h"
#include "scenes/LS_Field.h"
#include "ui/GameMessage.h"
#include "world/LGD_Map.h"
#include "world/LGD_Panorama.h"
#include "world/LGD_Party.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace worldtest {

namespace fs = std::filesystem;

// Index i is colour (i, 255 - i, 7 * i) on every picture the rig writes.
inline std::array<uint8_t, 768> Palette() {
  std::array<uint8_t, 768> palette{};
  for (int i = 0; i < 256; ++i) {
    palette[3 * i] = uint8_t(i);
    palette[3 * i + 1] = uint8_t(255 - i);
    palette[3 * i + 2] = uint8_t(7 * i);
  }
  return palette;
}

class TWorldRig {
public:
  TWorldRig() {
    m_folder = fs::temp_directory_path() /
               ("talmor_world_" + std::to_string(::getpid()) + "_" + std::to_string(++Counter()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder / "data");
    SetGameFolder(m_folder.string());
    draw.SetFrameRate(60);
    draw.SetMaxLag(20);
    draw.SetScreenMode(smWindow);
    draw.SetVirtualClock(true);
    draw.InitDevice();
    OrlithDraw = &draw;
    MultiInput = &input;
    DataBase = &dataBase;
    MapTree = &mapTree;
    MapData = &map;
    // A tile set of blank tiles: "Tiles" (written by WriteTileSet).
    TRuxChipSetItem& chipSet = *dataBase.ChipSet().GetOrCreate(1);
    chipSet.FileName = "Tiles";
    WriteTileSet(3);
    saveData = std::make_unique<TRuxgSaveData>();
    messageWindow = std::make_unique<TRuxMessageWindow>(
        TRuxWindowParts{saveData->System().SystemGraphic, draw, input, dataBase, *saveData}, false);
    game = std::make_unique<TRuxGame>(draw, input, audio, dataBase, mapTree, map, *saveData,
                                      messagePool, *messageWindow);
    scripts = std::make_unique<TRuxgScripts>(*game);
    saveData->SetScripts(scripts.get());
    field = std::make_unique<TRuxFieldScene>(*game);
    FieldScene = field.get();
  }
  ~TWorldRig() {
    FieldScene = nullptr;
    field.reset();
    if (saveData) saveData->SetScripts(nullptr);
    scripts.reset();
    game.reset();
    messageWindow.reset();
    saveData.reset();
    OrlithDraw = nullptr;
    MultiInput = nullptr;
    DataBase = nullptr;
    MapTree = nullptr;
    MapData = nullptr;
    std::error_code error;
    fs::remove_all(m_folder, error);
  }

  std::string Folder() const { return m_folder.string(); }

  // A map file of that size; lower cells all `lower`, upper cells the fill.
  TRuxMap& WriteMap(int id, int width, int height, int lower = 5000,
                    uint8_t wrap = TRuxMap::kWrapNone) {
    TRuxMap file(id);
    file.ChipSetID = 1;
    file.Width = width;
    file.Height = height;
    file.WrapMode = wrap;
    file.LowerLayer.Resize(width, height);
    file.UpperLayer.Resize(width, height);
    for (uint16_t& cell : file.LowerLayer.Cells()) cell = uint16_t(lower);
    file.SaveMapFile(m_folder.string() + "/" + TRuxMap::MapFileName(id));
    map.LoadMap(Folder(), id);
    return map;
  }
  // Writes the picture named `name` with pixel (x, y) = pick(x, y).
  template <class TPick>
  void WritePicture(const std::string& name, int width, int height, TPick pick) {
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = uint8_t(pick(x, y));
    WritePalettePng(m_folder.string() + "/data/" + name + ".png", width, height, pixels.data(),
                    Palette());
  }
  void WriteTileSet(uint8_t index) {
    WritePicture("Tiles", 480, 256, [index](int, int) { return index; });
  }

  TOrlithNullHost host;
  TOrlithDraw draw{host};
  TMultiInput input{host, false};
  TRuxDataBase dataBase;
  TRuxMapTree mapTree;
  TRuxMap map;
  TOrlithAudio audio{TOrlithAudio::TMode::Headless};
  TRuxMessagePool messagePool;
  std::unique_ptr<TRuxgSaveData> saveData;
  std::unique_ptr<TRuxMessageWindow> messageWindow;
  // The running game made of the rig's parts, and the interpreter that runs on it.
  std::unique_ptr<TRuxGame> game;
  std::unique_ptr<TRuxgScripts> scripts;
  std::unique_ptr<TRuxFieldScene> field;

private:
  static int& Counter() {
    static int counter = 0;
    return counter;
  }
  fs::path m_folder;
};

}  // namespace worldtest
