// Cost of one frame of the field scene: its update (panorama auto-scroll,
// teleport check) and its drawing (panorama behind see-through tiles, both
// tile passes with animated water and automatic tiles, the party), with the
// map scrolling one pixel a frame. budget_fraction is one frame's time over
// the 16.7 ms of a frame at 60 frames per second.
//
// Maps: a synthetic 500 x 500 map with 200 events on a panorama, and the
// largest map of the demo game (skipped when the demo has no maps).
#include "BenchPaths.h"
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/DataBaseObj.h"
#include "data/LD_ChipSet.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "data/SaveData.h"
#include "device/MultiInput.h"
#include "device/OrlithDraw.h"
#include "device/OrlithNullHost.h"
#include "device/PngWriter.h"
#include "shell/GameFolders.h"
#include "shell/GameMain.h"
#include "world/LGD_Map.h"
#include "world/LS_Field.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrameSeconds = 1.0 / 60.0;

// The program's objects around one game folder, as the player builds them.
class TFieldProgram {
public:
  explicit TFieldProgram(const std::string& folder) {
    SetGameFolder(folder);
    m_draw.SetFrameRate(60);
    m_draw.SetScreenMode(smWindow);
    m_draw.SetVirtualClock(true);
    m_draw.InitDevice();
    OrlithDraw = &m_draw;
    MultiInput = &m_input;
    m_mapTree.LoadTree(ExeFolder);
    m_dataBase.LoadFromFile(ExeFolder);
    MapTree = &m_mapTree;
    MapData = &m_map;
    DataBase = &m_dataBase;
    m_saveData = std::make_unique<TRuxgSaveData>();
    m_field = std::make_unique<TRuxFieldScene>();
    FieldScene = m_field.get();
  }
  ~TFieldProgram() {
    FieldScene = nullptr;
    m_field.reset();
    m_saveData.reset();
    OrlithDraw = nullptr;
    MultiInput = nullptr;
    MapTree = nullptr;
    MapData = nullptr;
    DataBase = nullptr;
  }
  // New game on the given map, the first frame (its fade-in) already run.
  void Start(int mapId, int x, int y) {
    m_mapTree.StartLocation.PartyMapID = mapId;
    m_mapTree.StartLocation.PartyX = x;
    m_mapTree.StartLocation.PartyY = y;
    m_saveData->NewGame();
    m_field->Update();
  }
  TRuxFieldScene& Field() { return *m_field; }

private:
  TOrlithNullHost m_host;
  TOrlithDraw m_draw{m_host};
  TMultiInput m_input{m_host, false};
  TRuxMapTree m_mapTree;
  TRuxMap m_map;
  TRuxDataBase m_dataBase;
  std::unique_ptr<TRuxgSaveData> m_saveData;
  std::unique_ptr<TRuxFieldScene> m_field;
};

void WriteBytes(const fs::path& path, const TMemoryStream& stream) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(stream.Bytes().data()), std::streamsize(stream.Bytes().size()));
}

void WritePicture(const std::string& path, int width, int height, int holesEvery) {
  std::vector<uint8_t> pixels(size_t(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(holesEvery && i % holesEvery == 0 ? 0 : 1 + i % 200);
  std::array<uint8_t, 768> palette{};
  for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i * 37);
  WritePalettePng(path, width, height, pixels.data(), palette);
}

// A 500 x 500 looping-free map of mixed water, automatic and plain tiles
// with upper tiles, 200 events, a panorama scrolling by itself.
std::string WriteSyntheticGame() {
  const fs::path folder = fs::temp_directory_path() / ("talmor_fieldbench_" + std::to_string(::getpid()));
  fs::create_directories(folder / "data");
  WritePicture((folder / "data" / "Tiles.png").string(), 480, 256, 5);
  WritePicture((folder / "data" / "Sky.png").string(), 640, 480, 0);
  WritePicture((folder / "data" / "Hero.png").string(), 288, 256, 3);

  TRuxDataBase dataBase;
  dataBase.ChipSet().GetOrCreate(1)->FileName = "Tiles";
  dataBase.Player().GetOrCreate(1)->CharSetName = "Hero";
  dataBase.System().StartPartyCount = 1;
  dataBase.System().StartParty = {1};
  TMemoryStream base;
  dataBase.SaveSections(base, false);
  WriteBytes(folder / "data" / "$$$.b", base);

  TRuxMapTree tree;
  tree.GetOrCreate(1);
  tree.TreeOrder = {1};
  TMemoryStream treeStream;
  tree.SaveTreeToStream(treeStream);
  WriteBytes(folder / "data" / "$$$.f", treeStream);

  TRuxMap map(1);
  map.ChipSetID = 1;
  map.Width = map.Height = 500;
  map.LowerLayer.Resize(500, 500);
  map.UpperLayer.Resize(500, 500);
  uint32_t seed = 77;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % n);
  };
  for (uint16_t& cell : map.LowerLayer.Cells()) {
    switch (next(4)) {
    case 0: cell = uint16_t(1000 * next(3) + 50 * next(16) + next(50)); break;
    case 1: cell = uint16_t(3000 + next(150)); break;
    case 2: cell = uint16_t(4000 + next(600)); break;
    default: cell = uint16_t(5000 + next(144)); break;
    }
  }
  for (uint16_t& cell : map.UpperLayer.Cells()) cell = uint16_t(next(5) < 2 ? 10001 + next(143) : 10000);
  map.PanoramaUsed = true;
  map.PanoramaName = "Sky";
  map.PanoramaScrollH = map.PanoramaAutoH = true;
  map.PanoramaSpeedH = 3;
  for (int id = 1; id <= 200; ++id) {
    TRuxEventItem& event = *map.Events.GetOrCreate(id);
    event.X = next(500);
    event.Y = next(500);
    event.Pages.GetOrCreate(1)->CharSetName = "Hero";
  }
  map.SaveMapFile((folder / TRuxMap::MapFileName(1)).string());
  return folder.string();
}

void RunFrames(benchmark::State& state, TFieldProgram& program) {
  int direction = 1;
  for (auto _ : state) {
    // One pixel a frame, turning at the map's edges.
    if (!(direction > 0 ? RuxgMap->ScrollRight(16) : RuxgMap->ScrollLeft(16))) direction = -direction;
    program.Field().Update();
    program.Field().Draw();
    benchmark::DoNotOptimize(OrlithDraw->ScreenBoard()->Pixels());
  }
  state.counters["budget_fraction"] = benchmark::Counter(
      double(state.iterations()) * kFrameSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FieldFrameSynthetic(benchmark::State& state) {
  const std::string folder = WriteSyntheticGame();
  {
    TFieldProgram program(folder);
    program.Start(1, 250, 250);
    RunFrames(state, program);
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_FieldFrameSynthetic)->Unit(benchmark::kMicrosecond);

void BM_FieldFrameDemoLargestMap(benchmark::State& state) {
  // The demo as the build makes it: TALMOR_DEMO names its folder, else the
  // source tree's build/ is assumed.
  const char* named = std::getenv("TALMOR_DEMO");
  const fs::path demo = named ? fs::path(named) : fs::path(TALMOR_SOURCE_DIR) / "build" / "games" / "demo";
  int largest = 0;
  int64_t largestCells = 0;
  int width = 0, height = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(demo / "data", error)) {
    if (entry.path().extension() != ".m") continue;
    TRuxMap map;
    map.LoadMapFile(entry.path().string());
    const int id = std::stoi(entry.path().stem().string());
    if (int64_t{map.Width} * map.Height > largestCells) {
      largestCells = int64_t{map.Width} * map.Height;
      largest = id;
      width = map.Width;
      height = map.Height;
    }
  }
  if (largest == 0) {
    state.SkipWithError("the demo game has no maps");
    return;
  }
  TFieldProgram program(demo.string());
  program.Start(largest, width / 2, height / 2);
  state.SetLabel("map " + std::to_string(largest) + " " + std::to_string(width) + "x" + std::to_string(height));
  RunFrames(state, program);
}
BENCHMARK(BM_FieldFrameDemoLargestMap)->Unit(benchmark::kMicrosecond);

}  // namespace
