// The built player on a game whose actor has a Shift-JIS name and whose one event
// opens name entry at the start: the state dump shows the name before and after
// the player types a new one.
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

#include "data/DataBaseObj.h"
#include "fixtures/FixtureFiles.h"
#include "fixtures/PlayerRun.h"
#include "interpreter/EventCode.h"

namespace fs = std::filesystem;

namespace {

using namespace fixture_files;

// "Ren" in katakana, Shift-JIS bytes and UTF-8.
const std::string kShiftJisName = "\x83\x8c\x83\x93";
const std::string kUtf8Name = "\xe3\x83\xac\xe3\x83\xb3";

// Actor 1 alone in the party; an event on map 1 opens name entry for it once.
void WriteNameGame(const fs::path& folder) {
  const fs::path data = folder / "data";
  fs::create_directories(data);
  TRuxDataBase db;
  SetUpOneActor(db, kShiftJisName);
  WriteDatabase(data, db);
  TRuxMapTree tree;
  SetUpOneMapTree(tree, "Registry", 5, 5);
  WriteTree(data, tree);
  TRuxMap map(1);
  SetUpFloor(map, 20, 15, 5000);
  TRuxEventItem& event = *map.Events.GetOrCreate(1);
  event.X = 2;
  event.Y = 2;
  TRuxEventPageItem& page = event.Pages.Get(1);
  page.Trigger = 3;  // Autorun: name entry for actor 1 on the first page, then gone.
  page.Commands = Lines({Line(ecInputName, 0, {1, 0, 0}), Line(ecEraseEvent, 0)});
  map.SaveMapFile((folder / TRuxBaseMapUnit::MapFileName(1)).string());
}

class NameRun : public player_run::TGameRun<WriteNameGame> {};

// Keys one at a time, ten ticks apart from `tick`.
std::string Keys(int tick, std::initializer_list<const char*> keys) {
  std::string script;
  for (const char* key : keys) {
    script += std::to_string(tick) + " " + key + "\n";
    tick += 10;
  }
  return script;
}

}  // namespace

TEST_F(NameRun, TheDumpShowsTheNameAsTypedAndTheGameNameInUtf8) {
  ASSERT_TRUE(fs::exists(player_run::PlayerPath()));
  struct Case {
    const char* what;
    std::string script;
    std::string name;
    int scene;
  };
  const Case cases[] = {
      // The title's new game; name entry waits with the database name unchanged.
      {"untouched", "60 decision\n", kUtf8Name, 4},
      // The first cell, then done (left from column 0 of the command row wraps past the
      // empty last cell to done).
      {"first cell", "60 decision\n" + Keys(200, {"decision", "up", "left", "decision"}), "A", 0},
      // "A", then "l" (four down, one right), then down to the command row and right to done.
      {"A and l",
       "60 decision\n" + Keys(200, {"decision", "down", "down", "down", "down", "right", "decision",
                                    "down", "down", "down", "down", "right", "right", "right",
                                    "right", "right", "right", "decision"}),
       "Al", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const nlohmann::json dump = Run(c.script, 500);
    ASSERT_TRUE(dump["error"].is_null()) << dump.dump();
    EXPECT_EQ(dump["scene"], c.scene);
    ASSERT_EQ(dump["actors"].size(), 1u) << dump.dump();
    EXPECT_EQ(dump["actors"][0]["name"], c.name);
  }
}
