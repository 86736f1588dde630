// Cost of one frame of the field scene: its update (panorama auto-scroll,
// teleport check) and its drawing (panorama behind see-through tiles, both
// tile passes with animated water and automatic tiles, the party), with the
// map scrolling one pixel a frame. budget_fraction is one frame's time over
// the 16.7 ms of a frame at 60 frames per second.
//
// Maps: a synthetic 500 x 500 map with 200 events on a panorama, the same map with
// 200 to 3,200 events walking at random (per_walker_us: the frame's cost over the
// walkers), and every map of the demo game (whose autoruns may open a message; none when
// the demo has no maps). The demo is the one the build makes: TALMOR_DEMO names its
// folder, else the source tree's build/ is assumed.
#include <benchmark/benchmark.h>
#include "BenchPaths.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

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
#include "world/LGD_PartyInfo.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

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
    // As in the player: the game state first, empty, then the game's files, then the
    // records cleared with them.
    m_saveData = std::make_unique<TRuxgSaveData>();
    m_mapTree.LoadTree(ExeFolder);
    m_dataBase.LoadFromFile(ExeFolder);
    MapTree = &m_mapTree;
    MapData = &m_map;
    DataBase = &m_dataBase;
    m_saveData->ClearAll();
    // An autorun may open a message at once.
    m_messagePool = std::make_unique<TRuxMessagePool>();
    MessagePool = m_messagePool.get();
    m_messageWindow = std::make_unique<TRuxMessageWindow>(
        TRuxWindowParts{m_saveData->System().SystemGraphic, m_draw, m_input, m_dataBase,
                        *m_saveData},
        false);
    MessageWindow = m_messageWindow.get();
    m_game = std::make_unique<TRuxGame>(m_draw, m_input, m_audio, m_dataBase, m_mapTree, m_map,
                                        *m_saveData, *m_messagePool, *m_messageWindow);
    m_scripts = std::make_unique<TRuxgScripts>(*m_game);
    m_saveData->SetScripts(m_scripts.get());
    m_field = std::make_unique<TRuxFieldScene>(*m_game);
    FieldScene = m_field.get();
  }
  ~TFieldProgram() {
    FieldScene = nullptr;
    m_field.reset();
    m_saveData->SetScripts(nullptr);
    m_scripts.reset();
    m_game.reset();
    MessageWindow = nullptr;
    m_messageWindow.reset();
    MessagePool = nullptr;
    m_messagePool.reset();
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
  TOrlithAudio m_audio{TOrlithAudio::TMode::Headless};
  std::unique_ptr<TRuxgSaveData> m_saveData;
  std::unique_ptr<TRuxGame> m_game;
  std::unique_ptr<TRuxgScripts> m_scripts;
  std::unique_ptr<TRuxMessagePool> m_messagePool;
  std::unique_ptr<TRuxMessageWindow> m_messageWindow;
  std::unique_ptr<TRuxFieldScene> m_field;
};

void WriteBytes(const fs::path& path, const TMemoryStream& stream) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(stream.Bytes().data()),
             std::streamsize(stream.Bytes().size()));
}

void WritePicture(const std::string& path, int width, int height, int holesEvery) {
  std::vector<uint8_t> pixels(size_t(width) * height);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = uint8_t(holesEvery && i % holesEvery == 0 ? 0 : 1 + i % 200);
  std::array<uint8_t, 768> palette{};
  for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i * 37);
  WritePalettePng(path, width, height, pixels.data(), palette);
}

// A 500 x 500 looping-free map of mixed water, automatic and plain tiles
// with upper tiles, `events` events (standing, or walking at random), a panorama
// scrolling by itself.
std::string WriteSyntheticGame(int events = 200, bool walking = false) {
  const fs::path folder =
      fs::temp_directory_path() / ("talmor_fieldbench_" + std::to_string(::getpid()));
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
  for (uint16_t& cell : map.UpperLayer.Cells())
    cell = uint16_t(next(5) < 2 ? 10001 + next(143) : 10000);
  map.PanoramaUsed = true;
  map.PanoramaName = "Sky";
  map.PanoramaScrollH = map.PanoramaAutoH = true;
  map.PanoramaSpeedH = 3;
  for (int id = 1; id <= events; ++id) {
    TRuxEventItem& event = *map.Events.GetOrCreate(id);
    event.X = next(500);
    event.Y = next(500);
    TRuxEventPageItem& page = *event.Pages.GetOrCreate(1);
    page.CharSetName = "Hero";
    if (walking) {
      page.MoveType = 1;       // At random.
      page.MoveFrequency = 8;  // As often as can be.
    }
  }
  map.SaveMapFile((folder / TRuxMap::MapFileName(1)).string());
  return folder.string();
}

void RunFrames(benchmark::State& state, TFieldProgram& program) {
  int direction = 1;
  for (auto _ : state) {
    // One pixel a frame, turning at the map's edges.
    if (!(direction > 0 ? RuxgMap->ScrollRight(16) : RuxgMap->ScrollLeft(16)))
      direction = -direction;
    program.Field().Update();
    program.Field().Draw();
    benchmark::DoNotOptimize(OrlithDraw->ScreenBoard()->Pixels());
  }
  state.counters["budget_fraction"] =
      benchmark::Counter(double(state.iterations()) * kFrameSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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

// Random walkers on the synthetic map: the frame should grow with their number, not
// with its square.
void BM_FieldFrameWalkers(benchmark::State& state) {
  const int walkers = int(state.range(0));
  const std::string folder = WriteSyntheticGame(walkers, true);
  {
    TFieldProgram program(folder);
    program.Start(1, 250, 250);
    // Past the first steps, when every walker starts at once.
    for (int frame = 0; frame < 120; ++frame) program.Field().Update();
    for (auto _ : state) {
      program.Field().Update();
      program.Field().Draw();
      benchmark::DoNotOptimize(OrlithDraw->ScreenBoard()->Pixels());
    }
  }
  fs::remove_all(folder);
  state.counters["budget_fraction"] =
      benchmark::Counter(double(state.iterations()) * kFrameSeconds,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["per_walker_us"] =
      benchmark::Counter(double(state.iterations()) * walkers * 1e-6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FieldFrameWalkers)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMicrosecond);

fs::path DemoFolder() {
  const char* named = std::getenv("TALMOR_DEMO");
  return named ? fs::path(named) : fs::path(TALMOR_SOURCE_DIR) / "build" / "games" / "demo";
}

// One benchmark per demo map, the party in its middle.
void BM_FieldFrameDemoMap(benchmark::State& state, int mapId, int width, int height) {
  TFieldProgram program(DemoFolder().string());
  program.Start(mapId, width / 2, height / 2);
  state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
  RunFrames(state, program);
}

const bool kDemoMapsRegistered = [] {
  std::error_code error;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(DemoFolder() / "data", error))
    if (entry.path().extension() == ".m") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    TRuxMap map;
    map.LoadMapFile(file.string());
    const int id = std::stoi(file.stem().string());
    benchmark::RegisterBenchmark(("BM_FieldFrameDemoMap/" + std::to_string(id)).c_str(),
                                 BM_FieldFrameDemoMap, id, int(map.Width), int(map.Height))
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
