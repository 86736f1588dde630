#include "TestPaths.h"
#include "screens/LS_Debug.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "data/DataBaseObj.h"
#include "fixtures/MovementGame.h"
#include "fixtures/PlayerRun.h"
#include "graphics/SystemGraphicRig.h"
#include "shell/ShellRig.h"
#include "ui/RigGame.h"

namespace {

using VirtualKey::Down, VirtualKey::Enter, VirtualKey::Escape, VirtualKey::Left, VirtualKey::Right,
    VirtualKey::Up;

// A game with 250 named switches and 30 named variables.
class DebugScreen : public ::testing::Test {
protected:
  void SetUp() override {
    rig::Paint(shell.system.SystemGraphic);
    // Appended, not "S" + ...: a false restrict warning of GCC 12 at -O3.
    for (int id = 1; id <= 250; ++id)
      dataBase.Switch().GetOrCreate(id)->Name = std::string("S").append(std::to_string(id));
    for (int id = 1; id <= 30; ++id)
      dataBase.Variable().GetOrCreate(id)->Name = std::string("V").append(std::to_string(id));
    DataBase = &dataBase;
    shell.system.Scene = TRuxgSystem::kSceneDebug;
  }
  void TearDown() override { DataBase = nullptr; }

  // One frame with these keys newly pressed, all others released.
  void Frame(std::initializer_list<int> keys = {}) {
    for (int key : {Down, Up, Left, Right, Enter, Escape}) shell.host.SetKeyDown(key, false);
    shell.input.Sample();
    for (int key : keys) shell.host.SetKeyDown(key, true);
    shell.input.Sample();
    shell.input.Poll();
    scene.Update();
  }
  void Press(int key, int times = 1) {
    for (int i = 0; i < times; ++i) Frame({key});
  }
  // Whether row (0..9) of the right window shows any text.
  bool RightRowHasText(int row) {
    const TOrlithSheet& sheet = scene.RightWindow.WindowSheet;
    for (int y = 8 + 16 * row + 2; y < 8 + 16 * row + 14; ++y)
      for (int x = 8; x < sheet.Width() - 8; ++x)
        if (rig::SwatchColour(sheet.ScanLine(y)[x]) >= 0) return true;
    return false;
  }

  TShellRig shell;
  TRuxDataBase dataBase;
  TRigGame played{shell.draw, shell.input, dataBase, shell.state};
  TRuxDebugScene scene{played.game};
};

TEST_F(DebugScreen, DecisionFlipsTheSwitchUnderTheCursor) {
  Frame();
  EXPECT_TRUE(scene.Entered);
  EXPECT_TRUE(scene.LeftWindow.CursorActive);
  Press(Enter);  // To the right window.
  EXPECT_FALSE(scene.LeftWindow.CursorActive);
  EXPECT_TRUE(scene.RightWindow.CursorActive);
  Press(Enter);
  EXPECT_EQ(shell.system.GetSwitch(1), 1);
  Press(Enter);
  EXPECT_EQ(shell.system.GetSwitch(1), 0);
  Press(Down, 2);
  Press(Enter);
  EXPECT_EQ(shell.system.GetSwitch(3), 1);
  EXPECT_TRUE(scene.RightWindow.CursorActive);
  Press(Escape);
  EXPECT_TRUE(scene.LeftWindow.CursorActive);
  EXPECT_FALSE(scene.RightWindow.CursorVisible);
  // The left cursor chooses the group the right window shows.
  Press(Down);
  EXPECT_EQ(scene.Remembered.SwitchRange, 1);
  Press(Enter);
  Press(Enter);
  EXPECT_EQ(shell.system.GetSwitch(13), 1);
}

TEST_F(DebugScreen, RowsPastTheLastSwitchAreBlankAndIgnoreTheDecision) {
  scene.Remembered.SwitchRange = 24;  // 0241-0250: the last group.
  Frame();
  EXPECT_TRUE(RightRowHasText(9));
  Press(Down);  // 0251-0260: no switches.
  EXPECT_EQ(scene.Remembered.SwitchRange, 25);
  EXPECT_FALSE(RightRowHasText(0));
  Press(Enter);
  Press(Enter);
  EXPECT_EQ(shell.system.GetSwitch(251), 0);
  EXPECT_TRUE(scene.RightWindow.CursorActive);
}

TEST_F(DebugScreen, PagingRunsThroughSwitchesThenVariablesAndBack) {
  struct Step {
    int key;
    int mode, range;
  };
  scene.Remembered.SwitchRange = 4;
  const Step steps[] = {
      {Right, 0, 14},  // The next switch page, same row.
      {Right, 0, 24},  // The last switch page (0201-0300 holds 250).
      {Right, 1, 4},   // Past the last page: the variables' first page, same row.
      {Right, 0, 4},   // 30 variables have one page: back to the switches.
      {Left, 1, 4},    // Before the first switch page: the last variable page.
      {Left, 0, 24},   // Before the first variable page: the last switch page.
      {Left, 0, 14},
  };
  Frame();
  for (const Step& step : steps) {
    Press(step.key);
    EXPECT_EQ(scene.Remembered.DebugMode, step.mode);
    EXPECT_EQ(step.mode == 0 ? scene.Remembered.SwitchRange : scene.Remembered.VariableRange,
              step.range);
    EXPECT_TRUE(scene.LeftWindow.CursorActive);
    EXPECT_EQ(scene.LeftWindow.Index, 4);
  }
}

TEST_F(DebugScreen, VariablesAreTypedDigitByDigit) {
  scene.Remembered.DebugMode = 1;
  scene.Remembered.VariableRange = 1;  // Variables 11-20.
  scene.Remembered.RightRow = 1;       // Variable 12.
  shell.system.SetVariable(12, -12);
  Frame();
  Press(Enter);
  Press(Enter);
  ASSERT_TRUE(scene.ValueWindow.IsOpen());
  EXPECT_EQ(scene.ValueWindow.Index, 6);  // The last digit.
  EXPECT_EQ(scene.ValueWindow.Value, -12);
  EXPECT_FALSE(scene.RightWindow.CursorActive);

  struct Step {
    int key, value, cell;
  };
  const Step steps[] = {
      {Left, -12, 5},
      {Left, -12, 4},
      {Left, -12, 3},
      {Left, -12, 2},
      {Left, -12, 1},
      {Left, -12, 0},
      {Up, 12, 0},  // The sign cell negates: -000012 becomes
                    // +000012.
      {Down, -12, 0},
      {Down, 12, 0},
      {Right, 12, 1},
      {Down, 900012, 1},  // 0 wraps to 9.
      {Up, 12, 1},        // 9 wraps to 0.
      {Right, 12, 2},
      {Right, 12, 3},
      {Right, 12, 4},
      {Right, 12, 5},
      {Up, 22, 5},
      {Right, 22, 6},
      {Down, 21, 6},
  };
  for (const Step& step : steps) {
    Press(step.key);
    EXPECT_EQ(scene.ValueWindow.Value, step.value);
    EXPECT_EQ(scene.ValueWindow.Index, step.cell);
  }
  Press(Enter);
  EXPECT_FALSE(scene.ValueWindow.IsOpen());
  EXPECT_EQ(shell.system.GetVariable(12), 21);
  EXPECT_TRUE(scene.RightWindow.CursorActive);

  // Cancel leaves the variable as it was.
  Press(Enter);
  Press(Up);
  EXPECT_EQ(scene.ValueWindow.Value, 22);
  Press(Escape);
  EXPECT_FALSE(scene.ValueWindow.IsOpen());
  EXPECT_EQ(shell.system.GetVariable(12), 21);
  EXPECT_TRUE(scene.RightWindow.CursorActive);
}

TEST_F(DebugScreen, LeavingAndReopeningKeepsModePageAndRows) {
  scene.Remembered.DebugMode = 1;
  scene.Remembered.VariableRange = 2;
  Frame();
  Press(Enter);
  Press(Down, 3);
  Press(Escape);  // Back to the left window.
  Press(Escape);  // Leave.
  EXPECT_EQ(shell.system.Scene, TRuxgSystem::kSceneField);
  EXPECT_FALSE(scene.Entered);
  EXPECT_FALSE(scene.LeftWindow.IsOpen());
  EXPECT_EQ(scene.Remembered.RightRow, 3);

  scene.Reset();  // A reset leaves the remembered state alone.
  shell.system.Scene = TRuxgSystem::kSceneDebug;
  Frame();
  EXPECT_EQ(scene.Remembered.DebugMode, 1);
  EXPECT_EQ(scene.LeftWindow.Index, 2);
  EXPECT_EQ(scene.RightWindow.Index, 3);
  EXPECT_FALSE(scene.RightWindow.CursorVisible);
}

TEST_F(DebugScreen, DrawsNothingBeforeEnteringThenBackgroundAndWindows) {
  TOrlithBoard& board = *shell.draw.ScreenBoard();
  board.Clear();
  scene.Draw();
  EXPECT_EQ(board.Pixel(0, 0), 0);
  Frame();
  scene.Draw();
  // The background colour (10, 20, 30) outside the windows; the frames on them.
  EXPECT_EQ(board.Pixel(0, 0), uint16_t((10 >> 3) << 11 | (20 >> 2) << 5 | (30 >> 3)));
  EXPECT_EQ(board.Pixel(0, 239), board.Pixel(0, 0));
  EXPECT_NE(board.Pixel(0, 32), board.Pixel(0, 0));
  EXPECT_NE(board.Pixel(96, 32), board.Pixel(0, 0));
}

// The built player in test play: F9 on the field opens the debug screen, where
// the keys flip switch 1 and leave again.
TEST(DebugRun, F9FromTheFieldOpensTheDebugScreen) {
  namespace fs = std::filesystem;
  const fs::path player = fs::path(TALMOR_BINARY_DIR) / "talmor";
  ASSERT_TRUE(fs::exists(player));
  const fs::path root =
      fs::temp_directory_path() / ("talmor_debug_run_" + std::to_string(::getpid()));
  fs::remove_all(root);
  movement_game::Write(root / "game");
  player_run::MarkComplete(root / "game");
  {
    // Two named switches for the screen to list.
    TRuxDataBase db;
    db.LoadFromFile((root / "game").string() + "/");
    db.Switch().GetOrCreate(1)->Name = "Door";
    db.Switch().GetOrCreate(2)->Name = "Chest";
    TMemoryStream stream;
    db.SaveSections(stream, false);
    movement_game::WriteBytes(root / "game" / "data" / "$$$.b", stream.Bytes());
  }
  const auto run = [&](const std::string& script, int frames) {
    return player_run::RunTestPlay(root / "game", root, script, frames);
  };
  struct Case {
    const char* name;
    const char* script;
    int frames, scene;
    nlohmann::json switches;
  };
  // A new game from the title's first command at tick 60; the field runs by 250.
  const Case cases[] = {
      {"field", "60 decision\n", 300, 0, nlohmann::json::array()},
      {"opened", "60 decision\n250-252 f9\n", 300, 8, nlohmann::json::array()},
      {"flipped and left",
       "60 decision\n250-252 f9\n270 decision\n280 decision\n290 cancel\n300 cancel\n", 330, 0,
       nlohmann::json::array({1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const nlohmann::json dump = run(c.script, c.frames);
    ASSERT_TRUE(dump["error"].is_null()) << dump.dump();
    EXPECT_EQ(dump["scene"], c.scene) << dump.dump();
    EXPECT_EQ(dump["switches_on"], c.switches);
    EXPECT_EQ(dump["map_id"], 1);
  }
  fs::remove_all(root);
}

}  // namespace
