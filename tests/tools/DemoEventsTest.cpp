// The demo game's event scripts: together they use every command code the interpreter runs,
// every teleport lands on a cell of an existing map, and every file a command names is made by
// the asset generator.
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "../../tools/talmor-assets/Assets.h"
#include "data/RecordJson.h"
#include "interpreter/EventCode.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(TALMOR_TEST_DIR) / ".." / "games" / "demo";

TJson ReadJson(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TJson::parse(
      std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

// One command line with the place it comes from, for messages.
struct TCommand {
  std::string Where;
  int Code;
  int Level;
  std::vector<int> Params;
  std::string Text;
  int Param(size_t i) const { return i < Params.size() ? Params[i] : 0; }
};

void AddList(const TJson& list, const std::string& where, std::vector<TCommand>& out) {
  for (const TJson& line : list) {
    TCommand c{where,
               line["Code"].get<int>(),
               line.value("Indent", 0),
               {},
               line.value("Text", std::string())};
    if (line.contains("Params")) c.Params = line["Params"].get<std::vector<int>>();
    out.push_back(c);
  }
}

// The demo's maps by ID, read from their sources.
std::map<int, TJson> Maps() {
  std::map<int, TJson> maps;
  for (const fs::directory_entry& e : fs::directory_iterator(kDemo)) {
    const std::string name = e.path().filename().string();
    if (name.size() == 12 && name.rfind("map", 0) == 0 && name.substr(7) == ".json" &&
        std::isdigit(static_cast<unsigned char>(name[3])))
      maps[std::stoi(name.substr(3, 4))] = ReadJson(e.path())["Map"];
  }
  return maps;
}

// Every command of every list: map event pages, common events and battle event pages.
std::vector<TCommand> AllCommands() {
  std::vector<TCommand> out;
  for (const auto& [id, map] : Maps())
    for (const TJson& event : map["Events"])
      for (const TJson& page : event["Pages"])
        AddList(page["Commands"],
                "map " + std::to_string(id) + " event " + std::to_string(event["ID"].get<int>()) +
                    " " + event["Name"].get<std::string>() + " page " +
                    std::to_string(page["ID"].get<int>()),
                out);
  const TJson db = ReadJson(kDemo / "database.json");
  for (const TJson& ce : db["CommonEvents"])
    AddList(ce["Commands"], "common event " + ce["Name"].get<std::string>(), out);
  for (const TJson& troop : db["Troops"])
    if (troop.contains("Pages"))
      for (const TJson& page : troop["Pages"])
        AddList(page["Commands"],
                "troop " + troop["Name"].get<std::string>() + " page " +
                    std::to_string(page["ID"].get<int>()),
                out);
  return out;
}

// Every code of the player's table: the commands, their case and continuation lines, and the
// closing lines of blocks.
std::set<int> InterpreterCodes() {
  return {
#define EVENT_CODE(name, number) name,
#include "interpreter/EventCodes.def"
#undef EVENT_CODE
  };
}

// The interpreter trusts lists: a case or a failed branch looks for the next line at its own
// indent, and a stray end-of-list line ends the list early. So every list ends with its only
// code 0 at indent 0, and the indent rises by one only into a block's body and falls one step
// at a time.
TEST(DemoEvents, ListsAreWellFormed) {
  const std::set<int> bodies = {
      ecConditionalBranch, ecElseBranch,  ecLoop,        ecBattleBranch, ecBattleElseBranch,
      ecChoiceCase,        ecVictoryCase, ecEscapeCase,  ecDefeatCase,   ecShopTradedCase,
      ecShopNoTradeCase,   ecInnStayCase, ecInnLeaveCase};
  std::vector<TCommand> all = AllCommands();
  for (size_t i = 0; i < all.size(); ++i) {
    const TCommand& c = all[i];
    const bool last = i + 1 == all.size() || all[i + 1].Where != c.Where;
    if (c.Code == 0) {
      EXPECT_TRUE(last) << c.Where << ": an end-of-list line inside the list";
      continue;
    }
    ASSERT_FALSE(last) << c.Where << ": no end-of-list line";
    const TCommand& next = all[i + 1];
    const int rise = next.Level - c.Level;
    EXPECT_LE(rise, bodies.count(c.Code) ? 1 : 0)
        << c.Where << ": line " << c.Code << " then " << next.Code;
    EXPECT_GE(rise, -1) << c.Where << ": line " << c.Code << " then " << next.Code;
    if (next.Code == 0) {
      EXPECT_EQ(c.Level, 0) << c.Where << ": the list ends inside a block";
    }
  }
}

TEST(DemoEvents, UseEveryCommandCode) {
  std::set<int> used;
  for (const TCommand& c : AllCommands()) used.insert(c.Code);
  const std::set<int> codes = InterpreterCodes();
  ASSERT_GT(codes.size(), 100u);
  for (int code : codes) EXPECT_TRUE(used.count(code)) << "no event uses code " << code;
}

// The lower-table index of a lower-layer tile code.
int LowerIndex(int code) {
  if (code < 3000) return code / 1000;
  if (code < 4000) return (code - 3000) / 50 + 3;
  if (code < 5000) return (code - 4000) / 50 + 6;
  return code - 4982;
}

// Whether a character may stand on the cell: the upper tile lets it in, and when the upper
// tile is marked to take the lower tile's passage, so does the lower one.
bool Walkable(const TJson& map, const TJson& chipSet, int x, int y) {
  const int lower = map["LowerLayer"][y][x].get<int>(), upper = map["UpperLayer"][y][x].get<int>();
  const int u = chipSet["UpperPassageTable"][std::clamp(upper - 10000, 0, 143)].get<int>();
  if ((u & 15) == 0) return false;
  return (u & 16) == 0 || (chipSet["LowerPassageTable"][LowerIndex(lower)].get<int>() & 15) != 0;
}

TEST(DemoEvents, TeleportsLandOnCellsOfExistingMaps) {
  const std::map<int, TJson> maps = Maps();
  const TJson db = ReadJson(kDemo / "database.json");
  auto chipSet = [&](int id) {
    for (const TJson& c : db["ChipSets"])
      if (c["ID"].get<int>() == id) return c;
    return TJson();
  };
  auto expectCell = [&](const std::string& where, int map, int x, int y, bool stand = false) {
    SCOPED_TRACE(where);
    auto it = maps.find(map);
    ASSERT_NE(it, maps.end()) << "map " << map;
    ASSERT_TRUE(x >= 0 && y >= 0 && x < it->second["Width"].get<int>() &&
                y < it->second["Height"].get<int>())
        << "map " << map << " cell " << x << ", " << y;
    if (stand) {
      const TJson tiles = chipSet(it->second["ChipSetID"].get<int>());
      ASSERT_FALSE(tiles.is_null());
      EXPECT_TRUE(Walkable(it->second, tiles, x, y)) << "map " << map << " cell " << x << ", " << y;
    }
  };
  int teleports = 0;
  for (const TCommand& c : AllCommands()) {
    if (c.Code == ecTeleport)
      expectCell(c.Where, c.Param(0), c.Param(1), c.Param(2), true), ++teleports;
    if (c.Code == ecEditTeleportList && c.Param(0) == 0)
      expectCell(c.Where, c.Param(1), c.Param(2), c.Param(3), true);
    if (c.Code == ecSetEscapeTarget) expectCell(c.Where, c.Param(0), c.Param(1), c.Param(2), true);
    if (c.Code == ecSetVehiclePosition && c.Param(1) == 0)
      expectCell(c.Where, c.Param(2), c.Param(3), c.Param(4));
  }
  EXPECT_GT(teleports, 4);
  const TJson tree = ReadJson(kDemo / "maptree.json");
  const TJson& start = tree["StartLocation"];
  expectCell("party start", start["PartyMapID"].get<int>(), start["PartyX"].get<int>(),
             start["PartyY"].get<int>(), true);
  for (const char* vehicle : {"Boat", "Ship", "Airship"}) {
    const std::string v = vehicle;
    expectCell(v, start[v + "MapID"].get<int>(), start[v + "X"].get<int>(),
               start[v + "Y"].get<int>());
  }
  for (const TJson& node : tree["Maps"]) {
    const std::string name = node["Name"].get<std::string>();
    if (node["NodeType"].get<int>() == 2) {  // An area lies inside its parent map.
      const std::vector<int> area = node["Area"].get<std::vector<int>>();
      expectCell(name, node["ParentID"].get<int>(), area[0], area[1]);
      expectCell(name, node["ParentID"].get<int>(), area[2] - 1, area[3] - 1);
    } else {
      EXPECT_TRUE(maps.count(node["ID"].get<int>())) << name << " has no map file";
    }
  }
}

// The message window clips, never wraps: beside a face a line shows about 38 characters, without
// one about 50. Names and numbers (\\N[n], \\V[n]) are counted as six characters.
TEST(DemoEvents, MessageLinesFitTheWindow) {
  const std::regex insert(R"(\\[NV]\[\d+\])");
  bool face = false;
  std::string list;
  for (const TCommand& c : AllCommands()) {
    if (c.Where != list) list = c.Where, face = false;  // A face lasts until its list ends.
    if (c.Code == ecSelectFace) face = !c.Text.empty();
    if (c.Code != ecShowMessage && c.Code != ecMessageLine) continue;
    const size_t length = std::regex_replace(c.Text, insert, "NNNNNN").size();
    EXPECT_LE(length, face ? 38u : 50u) << c.Where << ": " << c.Text;
  }
}

// Names that commands and map pages give to pictures, music and sounds.
TEST(DemoEvents, NameOnlyGeneratedAssets) {
  std::set<std::string> pictures, music, sounds, movies;
  for (const art::TPictureAsset& a : art::DrawAllPictures()) pictures.insert(a.Name);
  for (const art::TMovieAsset& m : art::DrawAllMovies()) movies.insert(m.Name);
  for (const art::TSongPlan& s : art::SongPlans()) music.insert(s.Name);
  for (const art::TSoundPlan& s : art::SoundPlans()) sounds.insert(s.Name);
  auto expectIn = [](const std::set<std::string>& names, const std::string& name,
                     const std::string& where) {
    EXPECT_TRUE(names.count(name)) << where << " names " << name;
  };
  for (const TCommand& c : AllCommands()) {
    switch (c.Code) {
    case ecSelectFace:
    case ecChangeActorFace:
      if (!c.Text.empty()) expectIn(pictures, c.Text, c.Where);
      break;
    case ecChangeActorSprite:
    case ecChangeVehicleSprite:
    case ecChangeSystemGraphic:
    case ecShowPicture:
    case ecChangePanorama:
    case ecChangeBattleBackground: expectIn(pictures, c.Text, c.Where); break;
    case ecStartBattle:
      if (c.Param(2) == 1) expectIn(pictures, c.Text, c.Where);
      break;
    case ecChangeSystemMusic:
    case ecPlayMusic: expectIn(music, c.Text, c.Where); break;
    case ecPlayMovie: expectIn(movies, c.Text, c.Where); break;
    case ecChangeSystemSound:
    case ecPlaySound: expectIn(sounds, c.Text, c.Where); break;
    case ecSetMoveRoute: {  // Route bytes from parameter 4 on; the demo's codes and numbers fit a
                            // byte.
      const std::vector<int> bytes(c.Params.begin() + std::min<size_t>(4, c.Params.size()),
                                   c.Params.end());
      for (size_t i = 0; i < bytes.size();) {
        const int code = bytes[i++];
        if (code == 32 || code == 33) ++i;
        if (code != 34 && code != 35) continue;
        ASSERT_LT(i, bytes.size()) << c.Where;
        const size_t length = size_t(bytes[i++]);
        ASSERT_LE(i + length, bytes.size()) << c.Where;
        expectIn(code == 34 ? pictures : sounds,
                 std::string(bytes.begin() + i, bytes.begin() + i + length), c.Where);
        i += length + (code == 34 ? 1 : 3);
      }
      break;
    }
    }
  }
  for (const auto& [id, map] : Maps()) {
    if (map.value("PanoramaUsed", false))
      expectIn(pictures, map["PanoramaName"].get<std::string>(), "panorama");
    for (const TJson& event : map["Events"])
      for (const TJson& page : event["Pages"]) {
        const std::string where =
            "map " + std::to_string(id) + " " + event["Name"].get<std::string>();
        if (!page.value("CharSetName", std::string()).empty())
          expectIn(pictures, page["CharSetName"].get<std::string>(), where);
        if (page.contains("MoveRoute"))
          for (const TJson& step : page["MoveRoute"]["Commands"]) {
            if (step.contains("CharSetName"))
              expectIn(pictures, step["CharSetName"].get<std::string>(), where);
            if (step.contains("SoundName"))
              expectIn(sounds, step["SoundName"].get<std::string>(), where);
          }
      }
  }
  const TJson tree = ReadJson(kDemo / "maptree.json");
  for (const TJson& node : tree["Maps"]) {
    const std::string name = node["Name"].get<std::string>(),
                      tune = node["Music"]["Name"].get<std::string>();
    if (tune != "(OFF)") expectIn(music, tune, name);
    if (node.contains("BackgroundName"))
      expectIn(pictures, node["BackgroundName"].get<std::string>(), name);
  }
}

}  // namespace
