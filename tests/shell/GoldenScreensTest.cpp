// Screens of the real player, run headless with a fixed seed and fixed keys, compared byte
// for byte (by a hash of each PNG) with tests/golden/screens.txt: drawing may get faster but
// never different. Screens come from the small "screens" fixture game (a map, a message,
// tone, flash, weather and pictures plain, see-through, enlarged, turning and waving) and
// from the demo (its title, each of its maps, a battle).
//
// After a change that is meant to alter the screens (new demo data), regenerate the list:
//   TALMOR_UPDATE_GOLDEN=1 build/talmor_tests --gtest_filter='GoldenScreens.*'
// Every run leaves its pictures in build/golden-screens/ to look at.
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "data/StreamUtils.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGoldenFile = fs::path(TALMOR_TEST_DIR) / "golden" / "screens.txt";
const fs::path kBinary = TALMOR_BINARY_DIR;
const fs::path kShots = kBinary / "golden-screens";
// New game from the title's window, then the message closed.
constexpr const char* kScreensKeys = "60 decision\n200 decision\n";
constexpr const char* kBattleKeys =
    "90 decision\n110 decision\n130 decision\n150 decision\n170 decision\n190 decision\n210 "
    "decision\n"
    "230 decision\n250 decision\n270 decision\n290 decision\n310 decision\n";

// 64-bit FNV-1a of the file's bytes, as 16 hex digits.
std::string HashFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return "missing";
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::map<std::string, std::string> ReadGolden() {
  std::map<std::string, std::string> golden;
  std::ifstream in(kGoldenFile);
  std::string name, hash;
  while (in >> name >> hash) golden[name] = hash;
  return golden;
}

struct TRun {
  std::string Name;  // Prefix of its screenshots' names.
  fs::path Game;
  std::string Words;  // Words and options before the common ones.
  std::string Keys;   // Scripted input.
  std::vector<int> Ticks;
};

// Runs the player and returns the hash of each screenshot, by name.
std::map<std::string, std::string> Shoot(const TRun& run) {
  const fs::path input = kShots / (run.Name + ".keys");
  std::ofstream(input) << run.Keys;
  int frames = 0;
  std::string shots;
  for (int tick : run.Ticks) {
    frames = std::max(frames, tick);
    shots += " --screenshot " + std::to_string(tick) + ":'" +
             (kShots / (run.Name + "-" + std::to_string(tick) + ".png")).string() + "'";
  }
  const std::string command = (kBinary / "talmor").string() + " " + run.Words + " --game '" +
                              run.Game.string() + "' --headless --seed 7 --frames " +
                              std::to_string(frames) + " --input '" + input.string() + "'" + shots;
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  std::map<std::string, std::string> hashes;
  for (int tick : run.Ticks) {
    const std::string name = run.Name + "-" + std::to_string(tick);
    hashes[name] = HashFile(kShots / (name + ".png"));
  }
  return hashes;
}

// A copy of the demo's data whose new game starts in the middle of the given map.
fs::path DemoStartingOn(const fs::path& demo, int mapId, const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy(demo / "data", folder / "data", fs::copy_options::recursive);
  TRuxMap map;
  char file[16];
  std::snprintf(file, sizeof file, "%04d.m", mapId);
  map.LoadMapFile((demo / "data" / file).string());
  TRuxMapTree tree;
  tree.LoadTree(demo.string());
  tree.StartLocation.PartyMapID = mapId;
  tree.StartLocation.PartyX = map.Width / 2;
  tree.StartLocation.PartyY = map.Height / 2;
  TMemoryStream stream;
  tree.SaveTreeToStream(stream);
  std::ofstream out(folder / "data" / "$$$.f", std::ios::binary);
  out.write(reinterpret_cast<const char*>(stream.Bytes().data()),
            std::streamsize(stream.Bytes().size()));
  return folder;
}

std::vector<int> DemoMaps(const fs::path& demo) {
  std::vector<int> ids;
  for (const fs::directory_entry& entry : fs::directory_iterator(demo / "data"))
    if (entry.path().extension() == ".m") ids.push_back(std::stoi(entry.path().stem().string()));
  std::sort(ids.begin(), ids.end());
  return ids;
}

TEST(GoldenScreens, EveryScreenIsTheSameAsBefore) {
  fs::create_directories(kShots);
  const fs::path fixture = kBinary / "fixtures" / "screens";
  const fs::path demo = kBinary / "games" / "demo";
  std::vector<TRun> runs = {
      // The map fading in, the message opening and open, then tone, flash and rain coming
      // in, and the pictures over all of it.
      {"screens",
       fixture,
       "TestPlay HideTitle Window",
       kScreensKeys,
       {100, 150, 180, 200, 215, 225, 240, 260, 280, 300, 340, 400}},
      {"demo-title", demo, "Window", "", {40, 200, 300, 400, 500}},
      // Fight, then every choice taken at once, until the round plays out.
      {"demo-battle",
       demo,
       "BattleTest Window --battle-test 1",
       kBattleKeys,
       {30, 80, 200, 300, 360, 420, 480}},
  };
  const fs::path copies = kShots / "games";
  for (int id : DemoMaps(demo))
    runs.push_back({"demo-map" + std::to_string(id),
                    DemoStartingOn(demo, id, copies / std::to_string(id)),
                    "TestPlay HideTitle Window",
                    "60 decision\n",
                    {130, 190}});

  std::map<std::string, std::string> actual;
  for (const TRun& run : runs) actual.merge(Shoot(run));
  fs::remove_all(copies);

  if (std::getenv("TALMOR_UPDATE_GOLDEN")) {
    fs::create_directories(kGoldenFile.parent_path());
    std::ofstream out(kGoldenFile);
    for (const auto& [name, hash] : actual) out << name << ' ' << hash << '\n';
    GTEST_SKIP() << "wrote " << kGoldenFile;
  }
  const std::map<std::string, std::string> golden = ReadGolden();
  for (const auto& [name, hash] : actual) {
    const auto found = golden.find(name);
    EXPECT_TRUE(found != golden.end() && found->second == hash)
        << name << ": " << hash << " against " << (found == golden.end() ? "none" : found->second)
        << " (see " << (kShots / (name + ".png")).string() << ")";
  }
  for (const auto& [name, hash] : golden)
    EXPECT_TRUE(actual.count(name)) << name << " was not taken";
}

// Two runs of one screen give the same bytes: the comparison above means something.
TEST(GoldenScreens, TheSameRunGivesTheSameBytes) {
  fs::create_directories(kShots);
  const fs::path fixture = kBinary / "fixtures" / "screens";
  TRun run{"repeat", fixture, "TestPlay HideTitle Window", kScreensKeys, {300}};
  const std::string first = Shoot(run).at("repeat-300");
  run.Name = "repeat-again";
  const std::string second = Shoot(run).at("repeat-again-300");
  EXPECT_NE(first, "missing");
  EXPECT_EQ(first, second);
}

}  // namespace
