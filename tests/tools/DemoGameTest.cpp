// The demo game's data source: it builds, dumps back to the very same text, and every picture,
// tune, sound and record it names exists.
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../tools/talmor-assets/Assets.h"
#include "data/DataVerbs.h"

namespace {

namespace fs = std::filesystem;

// The demo game's committed sources, found relative to the test directory. Every test in this file
// reads from here.
const fs::path kDemo = fs::path(TALMOR_TEST_DIR) / ".." / "games" / "demo";
const fs::path kSource = kDemo / "database.json";

// Reads the whole file as raw bytes, so comparisons are byte for byte with no newline translation.
// A file that cannot be opened reads as an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test parses its own copy of the database source.
TJson Source() { return TJson::parse(ReadText(kSource)); }

TEST(DemoGame, DataBuildsAndDumpsBackToItsSource) {
  // Every source file of the game: the database, the map tree and each map.
  std::vector<std::string> names;
  // Collects every .json file in the demo folder, in whatever order the directory yields them: the
  // database, the map tree and each map.
  for (const fs::directory_entry& e : fs::directory_iterator(kDemo))
    if (e.path().extension() == ".json") names.push_back(e.path().filename().string());
  // Keeps the loop from passing with too few files, for example when the folder is empty or the
  // path is wrong.
  ASSERT_GE(names.size(), 6u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // The scratch folder is named after the process id, so separate test processes do not share
    // it. It is created and removed once for each source file.
    const fs::path dir = fs::temp_directory_path() / ("talmor-demo-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ostringstream out, err;
    const std::string built = (dir / "db.b").string(), dumped = (dir / "db.json").string();
    // The round trip: build the JSON into binary, dump that binary back to JSON, then compare the
    // texts. The verb's error text is printed with a failed assertion.
    ASSERT_EQ(RunDataVerb({"build", (kDemo / name).string(), "-o", built}, out, err), 0)
        << err.str();
    ASSERT_EQ(RunDataVerb({"dump", built, "-o", dumped}, out, err), 0) << err.str();
    // The source is kept in the converter's own layout, so a rebuild never shows a diff.
    EXPECT_EQ(ReadText(dumped), ReadText(kDemo / name));
    // Building the dumped text must give the same bytes as the first build, so a rebuild from the
    // converter's own output changes nothing.
    ASSERT_EQ(RunDataVerb({"build", dumped, "-o", (dir / "again.b").string()}, out, err), 0)
        << err.str();
    EXPECT_EQ(ReadText(dir / "again.b"), ReadText(built));
    fs::remove_all(dir);
  }
}

TEST(DemoGame, EveryAssetItNamesIsGenerated) {
  // The names of everything the asset tool generates. Each name the data refers to must be found
  // among these.
  std::set<std::string> pictures, music, sounds;
  for (const art::TPictureAsset& a : art::DrawAllPictures()) pictures.insert(a.Name);
  for (const art::TSongPlan& s : art::SongPlans()) music.insert(s.Name);
  for (const art::TSoundPlan& s : art::SoundPlans()) sounds.insert(s.Name);
  const TJson db = Source();
  // An absent key passes. Only a picture the record actually names has to be among the drawn ones.
  auto picture = [&](const TJson& record, const char* key) {
    if (record.contains(key)) {
      EXPECT_TRUE(pictures.count(record[key].get<std::string>())) << key << " " << record[key];
    }
  };
  for (const TJson& a : db["Actors"]) picture(a, "CharSetName"), picture(a, "FaceName");
  for (const TJson& m : db["Monsters"]) picture(m, "BattlerName");
  const TJson& sys = db["System"];
  for (const char* key : {"BoatCharSet", "ShipCharSet", "AirshipCharSet", "TitlePicture",
                          "GameOverPicture", "SystemGraphic", "TestBattleBackground"})
    picture(sys, key);
  // Each System entry that is an object with a Name is an audio reference. A key containing
  // "Music" is checked against the songs and one containing "Sound" against the sounds; a key
  // containing both is checked against both, and any other key is skipped.
  for (const auto& [key, value] : sys.items()) {
    if (!value.is_object() || !value.contains("Name")) continue;
    const std::string name = value["Name"].get<std::string>();
    if (key.find("Music") != std::string::npos) {
      EXPECT_TRUE(music.count(name)) << key << " " << name;
    }
    if (key.find("Sound") != std::string::npos) {
      EXPECT_TRUE(sounds.count(name)) << key << " " << name;
    }
  }
  for (const TJson& t : db["Terrains"]) picture(t, "BattleBackground");
  for (const TJson& c : db["ChipSets"]) picture(c, "FileName");
  for (const TJson& a : db["Animations"]) {
    picture(a, "FileName");
    // Every cell shown must lie inside the sheet: five 96 x 96 cells to a row.
    int cells = 0;
    // Finds the sheet's height by matching its name among the drawn pictures. A 192-pixel-high
    // sheet gives 5 * (192 / 96) = 10 cells, so each CellIndex must be 0 to 9. If no picture
    // matches, cells stays 0 and every cell fails.
    for (const art::TPictureAsset& p : art::DrawAllPictures())
      if (p.Name == a["FileName"].get<std::string>()) cells = 5 * (p.Picture.Height() / 96);
    for (const TJson& frame : a["Frames"])
      for (const TJson& cell : frame["Cells"])
        EXPECT_LT(cell["CellIndex"].get<int>(), cells) << a["Name"];
    for (const TJson& timing : a["Timings"])
      EXPECT_TRUE(sounds.count(timing["Sound"]["Name"].get<std::string>()));
  }
  // Only map0001 is checked for event graphics and for its chip set.
  const TJson town = TJson::parse(ReadText(kDemo / "map0001.json"));
  for (const TJson& event : town["Map"]["Events"])
    for (const TJson& page : event["Pages"])
      if (!page.value("CharSetName", std::string()).empty()) picture(page, "CharSetName");
  bool chipSetFound = false;
  // The town's ChipSetID must equal the ID of some record in ChipSets.
  for (const TJson& c : db["ChipSets"])
    chipSetFound = chipSetFound || c["ID"] == town["Map"]["ChipSetID"];
  EXPECT_TRUE(chipSetFound);
  // Only skills that carry a Sound entry are checked.
  for (const TJson& s : db["Skills"])
    if (s.contains("Sound")) {
      EXPECT_TRUE(sounds.count(s["Sound"]["Name"].get<std::string>())) << s["Name"];
    }
}

TEST(DemoGame, RecordsReferToRecordsThatExist) {
  const TJson db = Source();
  // Gathers the ID of every record in a section. Duplicate IDs collapse into one entry of the set.
  auto ids = [&](const char* section) {
    std::set<int> out;
    for (const TJson& r : db[section]) out.insert(r["ID"].get<int>());
    return out;
  };
  const std::set<int> actors = ids("Actors"), skills = ids("Skills"), items = ids("Items"),
                      monsters = ids("Monsters");
  const std::set<int> animations = ids("Animations");
  for (const char* section : {"Skills", "Items"})
    for (const TJson& r : db[section]) {
      if (r.contains("Animation")) {
        EXPECT_TRUE(animations.count(r["Animation"].get<int>())) << r["Name"];
      }
    }
  // An actor without UnarmedAnimation counts as animation 1, which must then exist.
  for (const TJson& a : db["Actors"]) EXPECT_TRUE(animations.count(a.value("UnarmedAnimation", 1)));
  for (const TJson& a : db["Actors"]) {
    SCOPED_TRACE(a["Name"].get<std::string>());
    // An equipment slot of 0 is empty and passes.
    for (int item : a["InitialEquipment"]) EXPECT_TRUE(item == 0 || items.count(item)) << item;
    for (const TJson& learn : a["Skills"]) EXPECT_TRUE(skills.count(learn["SkillID"].get<int>()));
  }
  for (const TJson& m : db["Monsters"]) {
    SCOPED_TRACE(m["Name"].get<std::string>());
    if (m.contains("DropItem")) {
      EXPECT_TRUE(items.count(m["DropItem"].get<int>()));
    }
    for (const TJson& act : m["Actions"])
      if (act.value("Kind", 0) == 1) {
        EXPECT_TRUE(skills.count(act["SkillID"].get<int>()));
      }
  }
  for (const TJson& t : db["Troops"])
    for (const TJson& member : t["Members"])
      EXPECT_TRUE(monsters.count(member["MonsterId"].get<int>())) << t["Name"];
  for (const TJson& i : db["Items"])
    if (i.contains("SkillID")) {
      EXPECT_TRUE(skills.count(i["SkillID"].get<int>())) << i["Name"];
    }
  // The start party and the test party both refer to actors by ID.
  for (int id : db["System"]["StartParty"]) EXPECT_TRUE(actors.count(id));
  for (const TJson& p : db["System"]["TestParty"])
    EXPECT_TRUE(actors.count(p["ActorId"].get<int>()));
}

}  // namespace
