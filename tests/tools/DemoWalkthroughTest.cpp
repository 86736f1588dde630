// The demo played through by its committed walkthrough: the built player runs headless on a
// fresh copy of the game with the walkthrough's keys and seed, and the game is looked at through
// state dumps at the milestones the walkthrough marks. The story's switches come on in order,
// the party stands where each step of the story puts it, the golem falls to a party of the
// intended levels, the ending returns to the title, and nothing fails on the way.
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kWalkthrough =
    fs::path(TALMOR_TEST_DIR) / ".." / "games" / "demo" / "walkthrough.txt";
constexpr int kSeed = 7;
constexpr int kField = 0, kBattle = 2, kTitle = 6;
constexpr int kVillage = 1, kFields = 2, kCavern = 3, kStorehouse = 4;

// The story's switches in the order a player turns them on.
enum : int {
  kMetElder = 1,
  kStorehouseLever = 2,
  kStorehouseChest = 14,
  kBramJoined = 12,
  kCaveVisited = 22,
  kRunesOpen = 20,
  kPuzzleSolved = 18,
  kLakeFrozen = 21,
  kGolemAwake = 19,
  kBossBeaten = 5,
  kEnding = 10
};
const std::vector<int> kStory = {kMetElder,    kStorehouseLever, kStorehouseChest, kBramJoined,
                                 kCaveVisited, kRunesOpen,       kPuzzleSolved,    kLakeFrozen,
                                 kGolemAwake,  kBossBeaten,      kEnding};

struct TMilestone {
  const char* Name;
  int Scene;
  int Map;        // 0: not checked.
  int X, Y;       // -1: not checked.
  bool Beside;    // The party stands next to (X, Y), at the event it talks to, not on it.
  int StoryDone;  // How many of kStory are on; -1: not checked.
  int Members;    // Party size; 0: not checked.
};

// What the game must look like at each milestone of the walkthrough.
const std::vector<TMilestone> kMilestones = {
    {"opening", kField, kVillage, 15, 11, false, 0, 1},
    {"quest given", kField, kVillage, 17, 10, true, 1, 1},  // The elder.
    {"named", kField, kVillage, 16, 3, true, 1, 1},         // The registrar.
    {"Mira joined", kField, kVillage, 4, 7, true, 1, 2},
    {"inn", kField, kVillage, 7, 5, true, 1, 2},            // The innkeeper.
    {"shop", kField, kVillage, 23, 5, true, 1, 2},          // The merchant.
    {"puppet film", kField, kVillage, 27, 16, true, 1, 2},  // The puppeteer.
    {"storehouse", kField, kStorehouse, 9, 8, false, 2, 2},
    {"key found", kField, kVillage, 7, 17, false, 3, 2},
    {"saved", kField, kVillage, 12, 6, true, 3, 2},  // The save crystal.
    {"loaded", kField, kVillage, 12, 6, true, 3, 2},
    {"menu", kField, kVillage, 12, 6, true, 3, 2},
    {"aboard", kField, kVillage, 14, 22, false, 3, 2},  // The boat at the pier's end.
    {"islet", kField, kVillage, 20, 24, false, 3, 2},
    {"ashore", kField, kVillage, 14, 21, false, 3, 2},
    {"fields", kField, kFields, 27, 28, false, 3, 2},
    {"Bram joined", kField, kFields, 21, 13, true, 4, 3},
    {"fight", kBattle, 0, -1, -1, false, -1, 0},  // Random encounters: where the seed puts them.
    {"fight over", kField, 0, -1, -1, false, -1, 0},
    {"flee", kBattle, 0, -1, -1, false, -1, 0},
    {"flee over", kField, 0, -1, -1, false, -1, 0},
    {"cavern", kField, kCavern, 15, 22, false, 5, 3},
    {"runes open", kField, kCavern, 14, 18, true, 6, 3},  // The rune door.
    {"plates", kField, kCavern, 25, 15, false, 6, 3},
    {"gate open", kField, kCavern, 25, 15, false, 7, 3},
    {"Sela joined", kField, kCavern, 14, 10, true, 8, 4},
    {"golem", kBattle, kCavern, 14, 6, false, 9, 4},  // Where it wakes; it steps down to fight.
    {"lantern", kField, kCavern, 14, 6, false, 10, 4},
    {"escaped", kField, kFields, -1, -1, false, 10, 4},
    {"ending", kField, kVillage, 17, 10, true, 11, 4},  // The elder.
    {"title", kTitle, 0, -1, -1, false, -1, 0},
};

// The party the golem is meant for, reached by a player who explores and fights what comes:
// Arlen and Mira at level 2, Bram at 4 (he joins a seasoned knight), Sela at 1 (she joins at
// the lake, just before); the automatic command wins with them.
const std::map<int, int> kLevelsAtGolem = {{1, 2}, {2, 2}, {3, 4}, {4, 1}};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "# milestone NAME at TICK" lines of the walkthrough.
std::map<std::string, int> Milestones(const std::string& script) {
  std::map<std::string, int> out;
  const std::regex line(R"(# milestone (.+) at (\d+))");
  for (auto it = std::sregex_iterator(script.begin(), script.end(), line);
       it != std::sregex_iterator(); ++it)
    out[(*it)[1]] = std::stoi((*it)[2]);
  return out;
}

class DemoWalkthrough : public testing::Test {
protected:
  void SetUp() override {
    fs::remove_all(m_root);
    fs::create_directories(m_root / "dumps");
    // A fresh copy: the walkthrough saves, and its Continue must find only that save.
    fs::copy(fs::path(TALMOR_BINARY_DIR) / "games" / "demo", m_root / "game",
             fs::copy_options::recursive);
    fs::remove_all(m_shots);
    fs::create_directories(m_shots);
  }
  void TearDown() override { fs::remove_all(m_root); }

  // Plays `script`, dumping the state at each milestone; a screenshot of each goes to
  // build/walkthrough/ for whoever wants to look. Returns the exit status.
  int Play(const fs::path& script, const std::map<std::string, int>& ticks, int frames) {
    std::string command =
        "env HOME='" + m_root.string() + "' XDG_DATA_HOME='" + (m_root / "share").string() + "' '" +
        (fs::path(TALMOR_BINARY_DIR) / "talmor").string() + "' --game '" +
        (m_root / "game").string() + "' --headless --seed " + std::to_string(kSeed) + " --input '" +
        script.string() + "' --frames " + std::to_string(frames) + " --dump-state '" +
        (m_root / "end.json").string() + "'";
    for (const auto& [name, tick] : ticks) {
      std::string file = name;
      std::replace(file.begin(), file.end(), ' ', '-');
      command += " --dump-state-at " + std::to_string(tick) + ":'" +
                 (m_root / "dumps" / (file + ".json")).string() + "' --screenshot " +
                 std::to_string(tick) + ":'" + (m_shots / (file + ".png")).string() + "'";
    }
    const int status =
        std::system((command + " 2>'" + (m_root / "stderr.txt").string() + "'").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  nlohmann::json Dump(const std::string& name) {
    std::string file = name;
    std::replace(file.begin(), file.end(), ' ', '-');
    const std::string text = ReadText(m_root / "dumps" / (file + ".json"));
    return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
  }

  const fs::path m_root =
      fs::temp_directory_path() / ("talmor_walkthrough_" + std::to_string(::getpid()));
  const fs::path m_shots = fs::path(TALMOR_BINARY_DIR) / "walkthrough";
};

// Every milestone of the table, checked against its dump; returns the failures as text.
std::vector<std::string> CheckMilestones(
    const std::map<std::string, int>& ticks,
    const std::function<nlohmann::json(const std::string&)>& dump) {
  std::vector<std::string> failures;
  auto fail = [&](const std::string& name, const std::string& what) {
    failures.push_back(name + ": " + what);
  };
  for (const TMilestone& m : kMilestones) {
    if (!ticks.count(m.Name)) {
      fail(m.Name, "not in the walkthrough");
      continue;
    }
    const nlohmann::json d = dump(m.Name);
    if (d.is_null()) {
      fail(m.Name,
           "no state dump (the player ended before tick " + std::to_string(ticks.at(m.Name)) + ")");
      continue;
    }
    if (!d["error"].is_null()) fail(m.Name, "error " + d["error"].dump());
    if (d["scene"] != m.Scene) fail(m.Name, "scene " + d["scene"].dump());
    if (m.Map && d["map_id"] != m.Map) fail(m.Name, "map " + d["map_id"].dump());
    if (m.X >= 0) {
      const int x = d["party"]["x"], y = d["party"]["y"];
      if (std::abs(x - m.X) + std::abs(y - m.Y) != (m.Beside ? 1 : 0))
        fail(m.Name, "party at " + std::to_string(x) + ", " + std::to_string(y));
    }
    if (m.StoryDone >= 0) {
      const std::set<int> on = d["switches_on"].get<std::set<int>>();
      for (size_t i = 0; i < kStory.size(); ++i)
        if (on.count(kStory[i]) != (int(i) < m.StoryDone ? 1u : 0u))
          fail(m.Name, "story switch " + std::to_string(kStory[i]) +
                           (on.count(kStory[i]) ? " on" : " off"));
    }
    if (m.Members && d["members"].size() != size_t(m.Members))
      fail(m.Name, "party " + d["members"].dump());
  }
  return failures;
}

TEST_F(DemoWalkthrough, PlaysFromTheTitleThroughTheStoryBackToTheTitle) {
  const std::string script = ReadText(kWalkthrough);
  const std::map<std::string, int> ticks = Milestones(script);
  ASSERT_TRUE(ticks.count("title")) << kWalkthrough;
  EXPECT_EQ(Play(kWalkthrough, ticks, ticks.at("title") + 1), 0) << ReadText(m_root / "stderr.txt");
  for (const std::string& failure :
       CheckMilestones(ticks, [&](const std::string& n) { return Dump(n); }))
    ADD_FAILURE() << failure;

  // The side things on the way.
  const nlohmann::json shop = Dump("shop"), inn = Dump("inn"), before = Dump("Mira joined");
  EXPECT_LT(inn["gold"].get<int>(), before["gold"].get<int>());  // A night at the inn is paid...
  EXPECT_TRUE(shop["items"].contains("2"));                      // ...a Potion bought...
  EXPECT_LT(shop["items"].value("1", 0), inn["items"].value("1", 0));  // ...and a Herb sold.
  const nlohmann::json saved = Dump("saved"), loaded = Dump("loaded");
  EXPECT_EQ(loaded["switches_on"],
            saved["switches_on"]);  // The save, loaded from the title's Continue.
  EXPECT_EQ(loaded["items"], saved["items"]);
  // The boat: aboard at the pier, ashore on the islet, its chest opened, back on the pier.
  EXPECT_TRUE(Dump("aboard")["party"]["aboard"].get<bool>());
  EXPECT_FALSE(Dump("islet")["party"]["aboard"].get<bool>());
  const nlohmann::json ashore = Dump("ashore");
  EXPECT_FALSE(ashore["party"]["aboard"].get<bool>());
  EXPECT_TRUE(ashore["items"].contains("16"));  // The islet chest's Power Seed.
  auto experience = [](const nlohmann::json& d) {
    int sum = 0;
    for (const nlohmann::json& a : d["actors"]) sum += a["exp"].get<int>();
    return sum;
  };
  EXPECT_GT(experience(Dump("fight over")),
            experience(Dump("fight")));           // A random encounter won...
  EXPECT_EQ(Dump("flee")["scene"], kBattle);      // ...and one fled from:
  EXPECT_EQ(Dump("flee over")["scene"], kField);  // no experience for it.
  EXPECT_EQ(experience(Dump("flee over")), experience(Dump("flee")));
  // The plates' message shows before the switch that ends their list.
  const nlohmann::json plates = Dump("plates");
  ASSERT_FALSE(plates["message"].is_null());
  EXPECT_EQ(plates["message"]["lines"][0], "Both plates sink. Somewhere a gate opens.");
  // The golem meets the party it is meant for, and falls.
  const nlohmann::json golem = Dump("golem");
  ASSERT_EQ(golem["battle"]["troop"], 5);
  for (const nlohmann::json& actor : golem["actors"]) {
    const int id = actor["id"].get<int>();
    EXPECT_GE(actor["level"].get<int>(), kLevelsAtGolem.at(id)) << "actor " << id;
  }
  EXPECT_TRUE(Dump("lantern")["items"].contains("15"));  // The Lantern.
  // The ending's picture is up and the title follows it.
  EXPECT_EQ(Dump("title")["scene"], kTitle);
  const nlohmann::json end = nlohmann::json::parse(ReadText(m_root / "end.json"));
  EXPECT_TRUE(end["error"].is_null()) << end["error"];
  EXPECT_EQ(end["scene"], kTitle);
}

}  // namespace
