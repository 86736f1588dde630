// Pictures a game names but does not carry (or carries broken): a warning naming each
// once, nothing drawn, and the game goes on; the system graphic still ends it.
#include "base/GamePictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/GameFolders.h"
#include "base/Warnings.h"
#include "data/DataBaseObj.h"
#include "data/LD_Event.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "device/OrlithSheet.h"
#include "fixtures/FixtureFiles.h"
#include "fixtures/PlayerRun.h"
#include "interpreter/EventCode.h"

namespace fs = std::filesystem;

namespace {

using namespace fixture_files;

// One map whose autorun event shows a missing picture and a broken one, twice, then
// sets variable 1 and erases itself. The one actor's face is missing too.
void WriteGame(const fs::path& folder) {
  const fs::path data = folder / "data";
  fs::create_directories(data);
  TRuxDataBase db;
  SetUpOneActor(db, "Ren");
  db.Player().Get(1).FaceName = "NoFace";
  WriteDatabase(data, db);
  TRuxMapTree tree;
  SetUpOneMapTree(tree, "Gallery", 5, 7);
  WriteTree(data, tree);
  // The start of a PNG signature, then nonsense.
  WriteBytes(data / "Broken.png", {137, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8});
  TRuxMap map(1);
  SetUpFloor(map, 20, 15, 5000);
  TRuxEventItem& event = *map.Events.GetOrCreate(1);
  event.X = 2;
  event.Y = 2;
  TRuxEventPageItem& page = event.Pages.Get(1);
  page.Trigger = 3;  // Autorun.
  const auto show = [](int number, const char* name) {
    return Line(ecShowPicture, 0, {number, 0, 160, 120, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0},
                name);
  };
  page.Commands =
      Lines({show(1, "Nowhere"), show(2, "Broken"), show(3, "Nowhere"), show(4, "Broken"),
             Line(ecChangeVariables, 0, {0, 1, 0, 0, 0, 1}), Line(ecEraseEvent, 0)});
  map.SaveMapFile((folder / TRuxBaseMapUnit::MapFileName(1)).string());
}

class GamePictures : public player_run::TGameRun<WriteGame> {
protected:
  std::string RunCapturingErrors(int frames, int& status) {
    const fs::path game = m_root / "game", errors = m_root / "errors.txt";
    const std::string command =
        player_run::PlayerPath().string() + " TestPlay HideTitle Window --game '" + game.string() +
        "' --headless --seed 5 --frames " + std::to_string(frames) + " --input '" +
        (m_root / "input.txt").string() + "' --dump-state '" + (m_root / "dump.json").string() +
        "' 2>'" + errors.string() + "'";
    // New game from the title's menu.
    std::ofstream(m_root / "input.txt") << "60 decision\n";
    status = std::system(command.c_str());
    std::ifstream file(errors);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  nlohmann::json Dump() {
    std::ifstream file(m_root / "dump.json");
    return nlohmann::json::parse(file);
  }
};

TEST_F(GamePictures, MissingAndBrokenPicturesWarnOnceAndThePlayGoesOn) {
  int status = 0;
  const std::string errors = RunCapturingErrors(200, status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
  const nlohmann::json dump = Dump();
  EXPECT_TRUE(dump["error"].is_null());
  EXPECT_EQ(dump["variables"]["1"], 1);  // The event ran past the pictures.
  const std::string missing =
      " not found in the game's or the runtime package's data folder (bmp, png or xyz): nothing is "
      "drawn\n";
  EXPECT_EQ(errors, "talmor: warning: picture \"NoFace\"" + missing +
                        "talmor: warning: picture \"Nowhere\"" + missing +
                        "talmor: warning: data/Broken.png: Invalid PNG Image: nothing is drawn\n");
}

TEST_F(GamePictures, WithoutTheSystemGraphicNothingCanBeShown) {
  // The database names a system graphic whose file is broken.
  TRuxDataBase db;
  db.LoadFromFile((m_root / "game").string());
  db.System().SystemGraphic = "Broken";
  TMemoryStream bytes;
  db.SaveSections(bytes, false);
  WriteBytes(m_root / "game" / "data" / "$$$.b", bytes.Bytes());
  int status = 0;
  const std::string errors = RunCapturingErrors(100, status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(errors.find("data/Broken.png: Invalid PNG Image\n"), std::string::npos) << errors;
  EXPECT_EQ(Dump()["error"], "data/Broken.png: Invalid PNG Image");
}

// In-process: the sheet is cleared, and an empty name is no picture at all.
TEST(GamePicturesLoad, AFailedPictureLeavesTheSheetBlank) {
  const fs::path game =
      fs::temp_directory_path() / ("talmor_gamepictures_" + std::to_string(::getpid()));
  fs::create_directories(game / "data");
  SetGameFolder(game.string());
  std::vector<std::string> warnings;
  SetWarningSink([&](const std::string& text) { warnings.push_back(text); });
  TOrlithSheet sheet;
  sheet.SetSize(4, 4);
  sheet.FillRect(sheet.GetRect(), 7);
  EXPECT_FALSE(LoadGamePicture(sheet, "Gone"));
  EXPECT_TRUE(sheet.IsEmptyRegion(sheet.GetRect()));
  EXPECT_EQ(warnings.size(), 1u);
  sheet.FillRect(sheet.GetRect(), 7);
  EXPECT_TRUE(LoadGamePicture(sheet, ""));
  EXPECT_TRUE(sheet.IsEmptyRegion(sheet.GetRect()));
  EXPECT_EQ(warnings.size(), 1u);
  SetWarningSink(nullptr);
  fs::remove_all(game);
}

}  // namespace
