// The fixture games under tests/fixtures: JSON sources build and dump back to the same text,
// the committed binary fixtures dump and build back to the same bytes.
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/DataVerbs.h"
#include "data/RecordJson.h"

namespace {

namespace fs = std::filesystem;

// The fixture games live under the test directory itself.
const fs::path kFixtures = fs::path(TALMOR_TEST_DIR) / "fixtures";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A per-process scratch folder, created on construction and removed with its contents on
// destruction. Removal still happens when an ASSERT returns from the test early.
struct TScratch {
  fs::path Dir = fs::temp_directory_path() / ("talmor-fixtures-" + std::to_string(::getpid()));
  TScratch() { fs::create_directories(Dir); }
  ~TScratch() { fs::remove_all(Dir); }
};

// Runs a converter verb in-process, discards its standard output and passes back its error text so
// a failed assertion can print it.
int Verb(const std::vector<std::string>& args, std::string& errors) {
  std::ostringstream out, err;
  const int status = RunDataVerb(args, out, err);
  errors = err.str();
  return status;
}

TEST(FixtureGames, JsonSourcesBuildAndDumpBackToThemselves) {
  TScratch scratch;
  int files = 0;
  // Two fixture games are scanned. Each game's expected.json is not a source and is skipped.
  for (const char* game : {"datacases", "script"}) {
    for (const fs::directory_entry& e : fs::directory_iterator(kFixtures / game)) {
      const std::string name = e.path().filename().string();
      if (e.path().extension() != ".json" || name == "expected.json") continue;
      SCOPED_TRACE(std::string(game) + "/" + name);
      ++files;
      const std::string built = (scratch.Dir / "built").string(),
                        dumped = (scratch.Dir / "dumped.json").string();
      std::string errors;
      ASSERT_EQ(Verb({"build", e.path().string(), "-o", built}, errors), 0) << errors;
      ASSERT_EQ(Verb({"dump", built, "-o", dumped}, errors), 0) << errors;
      EXPECT_EQ(ReadText(dumped), ReadText(e.path()));
    }
  }
  // Seven sources across both games. A different count means files were added or lost without this
  // test covering them.
  EXPECT_EQ(files, 7);
}

TEST(FixtureGames, BinaryFixturesDumpAndBuildBackToTheSameBytes) {
  TScratch scratch;
  // The reverse round trip: the committed binaries dump to JSON and must build back to identical
  // bytes.
  for (const char* name : {"$$$.b", "$$$.f", "0001.m"}) {
    SCOPED_TRACE(name);
    const fs::path original = kFixtures / "tiles" / "data" / name;
    const std::string dumped = (scratch.Dir / "dumped.json").string(),
                      built = (scratch.Dir / "built").string();
    std::string errors;
    ASSERT_EQ(Verb({"dump", original.string(), "-o", dumped}, errors), 0) << errors;
    ASSERT_EQ(Verb({"build", dumped, "-o", built}, errors), 0) << errors;
    EXPECT_EQ(ReadText(built), ReadText(original));
  }
}

// The values the script fixture must leave name variables and switches its database declares.
TEST(FixtureGames, ScriptExpectationsNameDeclaredVariablesAndSwitches) {
  // The variables in expected.json are keyed by ID written as a string. The switches are listed as
  // IDs under switches_on and switches_off.
  const TJson expected = TJson::parse(ReadText(kFixtures / "script" / "expected.json"));
  const TJson db = TJson::parse(ReadText(kFixtures / "script" / "database.json"));
  // A linear search of a section's records for one whose ID matches.
  auto declared = [&](const char* section, int id) {
    for (const TJson& r : db[section])
      if (r["ID"].get<int>() == id) return true;
    return false;
  };
  // Exactly thirty variables must be listed as expected.
  EXPECT_EQ(expected["variables"].size(), 30u);
  for (const auto& [id, value] : expected["variables"].items())
    EXPECT_TRUE(declared("Variables", std::stoi(id))) << id;
  for (const char* key : {"switches_on", "switches_off"})
    for (const TJson& id : expected[key]) EXPECT_TRUE(declared("Switches", id.get<int>())) << id;
}

}  // namespace
