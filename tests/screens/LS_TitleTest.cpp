#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "base/GameFolders.h"
#include "base/ProgramFlags.h"
#include "base/Warnings.h"
#include "data/DataBaseObj.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "data/StreamUtils.h"
#include "device/PngWriter.h"
#include "fixtures/FixtureFiles.h"
#include "graphics/GR_System.h"
#include "graphics/ProgramResources.h"
#include "graphics/SystemGraphicRig.h"
#include "scenes/LS_Field.h"
#include "screens/LS_GameOver.h"
#include "screens/LS_Title.h"
#include "shell/ShellRig.h"
#include "ui/RigGame.h"
#include "world/LGD_Party.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kTitleRed = 0xF800;  // The title picture: pure red everywhere.

// The save header's time of saving, as the save file writes it.
class TSaveTime : public TCatalogBaseItem {
public:
  double Time = 0;
  void DescribeField(int id, TCatalogVarData& field, bool) override {
    if (id == 1) field.DeclareDouble("Time", &Time, 0);
  }
};

void WriteSave(const fs::path& path, double time) {
  TSaveTime header;
  header.Time = time;
  const std::vector<uint8_t> record = header.SaveToBytes();
  TMemoryStream stream;
  WriteBerString(stream, "RuxSaveData");
  WriteBer(stream, 100, false);
  WriteBer(stream, static_cast<int32_t>(record.size()), false);
  stream.Write(record.data(), record.size());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(stream.Bytes().data()),
             static_cast<std::streamsize>(stream.Size()));
}

void WriteOneColourPicture(const fs::path& path, uint8_t red, uint8_t green, uint8_t blue) {
  std::vector<uint8_t> pixels(320 * 240, 1);
  std::array<uint8_t, 768> palette{};
  palette[3] = red;
  palette[4] = green;
  palette[5] = blue;
  WritePalettePng(path.string(), 320, 240, pixels.data(), palette);
}

// The colour of a logo's pixel at full brightness.
uint16_t LogoColour(const char* name, int x, int y) {
  TOrlithSheet sheet;
  sheet.SetSize(320, 240);
  sheet.LoadFromXyzResource(ProgramResourceBytes(name), true);
  return sheet.Colors()[sheet.ScanLine(y)[x]];
}

class TitleScene : public ::testing::Test {
protected:
  void SetUp() override {
    rig::Paint(shell.system.SystemGraphic);
    m_root = fs::temp_directory_path() / ("talmor_title_" + std::to_string(::getpid()));
    fs::remove_all(m_root);
    fs::create_directories(m_root / "data");
    SetGameFolder(m_root.string());
    WriteOneColourPicture(m_root / "data" / "Title.png", 255, 0, 0);
    WriteOneColourPicture(m_root / "data" / "Over.png", 0, 0, 255);
    dataBase.System().TitlePicture = "Title";
    dataBase.System().GameOverPicture = "Over";
    dataBase.Vocabulary().SetTerm(114, "New Game");
    dataBase.Vocabulary().SetTerm(115, "Continue");
    dataBase.Vocabulary().SetTerm(117, "Shut Down");
    DataBase = &dataBase;
    Board().Brightness = 0;  // As the per-game reset leaves it.
    shell.draw.OnTickBegin = [this](uint64_t tick) {
      for (int key : {VirtualKey::Enter, VirtualKey::Up, VirtualKey::Down})
        shell.host.SetKeyDown(key, m_held.count(key) && tick >= m_held[key]);
      shell.input.Sample();
    };
    shell.draw.OnTickEnd = [this](uint64_t) {
      if (TOrlithBoard* board = shell.draw.ScreenBoard())
        m_ticks.push_back({board->Brightness, board->Pixel(5, 5)});
    };
  }
  void TearDown() override {
    DataBase = nullptr;
    fs::remove_all(m_root);
  }

  TOrlithBoard& Board() { return *shell.draw.ScreenBoard(); }
  // One pass of the frame loop: input, update, then draw and wait as the loop does.
  void Pass(TRuxScene& scene, std::initializer_list<int> keys = {}) {
    for (int key : {VirtualKey::Enter, VirtualKey::Up, VirtualKey::Down})
      shell.host.SetKeyDown(key, false);
    shell.input.Sample();
    for (int key : keys) shell.host.SetKeyDown(key, true);
    shell.input.Sample();
    shell.input.Poll();
    scene.Update();
    if (shell.draw.ScreenBoard()) scene.Draw();
  }
  int TicksWhere(int brightness, uint16_t pixel) const {
    int count = 0;
    for (const auto& tick : m_ticks) count += tick.first == brightness && tick.second == pixel;
    return count;
  }
  // Text colours found in the command window's row of item index.
  std::set<int> RowColours(const TRuxTitleScene& title, int index) {
    std::set<int> colours;
    const TOrlithSheet& sheet = title.CommandWindow.WindowSheet;
    for (int y = 8 + 16 * index; y < 24 + 16 * index; ++y)
      for (int x = 0; x < sheet.Width(); ++x)
        if (const int colour = rig::SwatchColour(sheet.ScanLine(y)[x]); colour >= 0)
          colours.insert(colour);
    return colours;
  }

  TShellRig shell;
  TRuxDataBase dataBase;
  TRigGame played{shell.draw, shell.input, dataBase, shell.state};
  TRuxSceneFlags flags{.WithLogos = false};
  fs::path m_root;
  std::map<int, uint64_t> m_held;                 // Key -> first tick it is held.
  std::vector<std::pair<int, uint16_t>> m_ticks;  // Brightness and pixel (5, 5) per tick.
};

}  // namespace

TEST_F(TitleScene, LogosShowOnceEachEightyFramesAtFullBrightness) {
  flags.WithLogos = true;
  TRuxTitleScene title(played.game, flags);
  Pass(title);
  for (const char* logo : {"LOGO1", "LOGO2", "LOGO3"}) {
    SCOPED_TRACE(logo);
    // The fade's last frame, 20 frames, then 60 frames waiting for the decision key.
    EXPECT_EQ(TicksWhere(100, LogoColour(logo, 5, 5)), 81);
  }
  EXPECT_FALSE(title.LogosPending);
  // 10 frames, three logos of 10 + 80 + 10, and the title's 34-frame fade.
  EXPECT_EQ(m_ticks.size(), 10u + 3 * 100 + 34);
  EXPECT_EQ(Board().Pixel(5, 5), kTitleRed);

  // A soft reset does not bring them back.
  title.Reset();
  m_ticks.clear();
  Pass(title);
  EXPECT_EQ(TicksWhere(100, LogoColour("LOGO1", 5, 5)), 0);
}

TEST_F(TitleScene, HoldingDecisionCutsEachLogoToTwentyFrames) {
  flags.WithLogos = true;
  m_held[VirtualKey::Enter] = 1;
  TRuxTitleScene title(played.game, flags);
  Pass(title);
  for (const char* logo : {"LOGO1", "LOGO2", "LOGO3"})
    EXPECT_EQ(TicksWhere(100, LogoColour(logo, 5, 5)), 21) << logo;
  // The key held through the fades never chose a command.
  EXPECT_TRUE(title.Entered);
  EXPECT_EQ(shell.system.Scene, 0);
}

TEST_F(TitleScene, TitleFadesInThenOpensTheMenuAnimatedAtTheBottom) {
  TRuxTitleScene title(played.game, flags);
  Pass(title);
  EXPECT_EQ(m_ticks.size(), 34u);  // FadeIn with step 3.
  const TRuxWindow& window = title.CommandWindow;
  // "Shut Down" is the longest term: 9 bytes.
  EXPECT_EQ(window.Width, 6 * 9 + 16);
  EXPECT_EQ(window.X, 160 - (6 * 9 + 16) / 2);
  EXPECT_EQ(window.Y, 148);
  EXPECT_EQ(window.OpenStep, 2);  // Opened animated, then one Update of this pass.
  for (int frame = 0; frame < 6; ++frame) Pass(title);
  EXPECT_TRUE(window.IsActive());
  EXPECT_EQ(Board().Pixel(5, 5), kTitleRed);
}

TEST_F(TitleScene, HiddenTitleShowsTheMenuInTheMiddleOverTheBackground) {
  flags.WithTitle = false;
  TRuxTitleScene title(played.game, flags);
  Pass(title);
  EXPECT_EQ(m_ticks.size(), 5u);  // Only the FadeIn with step 20.
  EXPECT_EQ(title.CommandWindow.Y, 88);
  EXPECT_TRUE(title.CommandWindow.IsActive());
  TOrlithBoard expected(1, 1);
  expected.FillColor(expected.GetRect(), 10, 20, 30);  // The rig's background colour.
  EXPECT_EQ(Board().Pixel(5, 5), expected.Pixel(0, 0));
}

TEST_F(TitleScene, ContinueIsGreyedAndRefusedWithoutSaves) {
  flags.WithTitle = false;
  TRuxTitleScene title(played.game, flags);
  Pass(title);
  EXPECT_FALSE(title.HasSaves);
  EXPECT_EQ(RowColours(title, 0), std::set<int>{0});
  EXPECT_EQ(RowColours(title, 1), std::set<int>{3});
  Pass(title, {VirtualKey::Down});
  EXPECT_EQ(title.CommandWindow.Index, 1);
  Pass(title, {VirtualKey::Enter});
  EXPECT_EQ(shell.system.Scene, 0);  // The rig starts at 0; the title did not leave.
  EXPECT_TRUE(title.Entered);
}

// Saves that are there but cannot be read still grey Continue; the player is told why,
// on standard error at once and on the screen when choosing it.
TEST_F(TitleScene, ContinueSaysWhyWhenEverySaveIsDamaged) {
  std::vector<std::string> warnings;
  SetWarningSink([&](const std::string& text) { warnings.push_back(text); });
  std::ofstream(m_root / "Save02.qsv") << "not a save";
  std::ofstream(m_root / "Save05.qsv").flush();
  flags.WithTitle = false;
  TRuxTitleScene title(played.game, flags);
  Pass(title);
  EXPECT_FALSE(title.HasSaves);
  EXPECT_EQ(RowColours(title, 1), std::set<int>{3});
  EXPECT_EQ(warnings, (std::vector<std::string>{"Save02.qsv: Stream read error",
                                                "Save05.qsv: Stream read error",
                                                "Continue is greyed: every save file is damaged"}));
  EXPECT_FALSE(title.NoticeWindow.IsOpen());
  Pass(title, {VirtualKey::Down});
  Pass(title, {VirtualKey::Enter});
  EXPECT_EQ(shell.system.Scene, 0);
  EXPECT_TRUE(title.Entered);
  ASSERT_TRUE(title.NoticeWindow.IsOpen());
  std::string notice = title.NoticeWindow.Text;
  std::replace(notice.begin(), notice.end(), TRuxSystemGraphic::kThinSpace, ' ');
  EXPECT_EQ(notice, "Every save file is damaged");
  // Drawn over the top of the title, the menu where it was.
  Pass(title);
  EXPECT_EQ(title.CommandWindow.Y, 88);
  // It goes when the cursor leaves Continue.
  Pass(title, {VirtualKey::Up});
  EXPECT_FALSE(title.NoticeWindow.IsOpen());
  EXPECT_EQ(warnings.size(), 3u);
  SetWarningSink(nullptr);
}

TEST_F(TitleScene, ContinueWithASaveLeavesForTheLoadScreen) {
  WriteSave(m_root / "Save03.qsv", 0.0);  // Never saved: does not count.
  WriteSave(m_root / "Save07.qsv", 45000.5);
  std::ofstream(m_root / "Save01.qsv") << "not a save";
  const TSaveSlotSurvey survey = SurveySaveSlots(shell.state);
  EXPECT_TRUE(survey.HasSaves);
  EXPECT_EQ(survey.DamagedSlots, std::vector<int>{1});
  flags.WithTitle = false;
  TRuxTitleScene title(played.game, flags);
  Pass(title);
  EXPECT_TRUE(title.HasSaves);
  EXPECT_EQ(RowColours(title, 1), std::set<int>{0});
  Pass(title, {VirtualKey::Down});
  Pass(title, {VirtualKey::Enter});
  EXPECT_EQ(shell.system.Scene, 5);
  EXPECT_FALSE(title.Entered);
  EXPECT_FALSE(title.FirstTime);
}

TEST_F(TitleScene, NewGameLeavesForTheFieldAndAReturnStartsOnContinue) {
  // A game of one map, whose start the new game takes the party to through the field.
  TRuxMapTree tree;
  fixture_files::SetUpOneMapTree(tree, "Start", 2, 3);
  TRuxMap mapFile(1);
  fixture_files::SetUpFloor(mapFile, 20, 15, 5000);
  mapFile.SaveMapFile((m_root / TRuxMap::MapFileName(1)).string());
  dataBase.ChipSet().GetOrCreate(1)->FileName = "Tiles";
  WriteOneColourPicture(m_root / "data" / "Tiles.png", 0, 255, 0);
  TRuxMap map;
  TRuxFieldScene field(played.game);
  MapTree = &tree;
  MapData = &map;
  FieldScene = &field;

  TRuxTitleScene title(played.game, flags);
  Pass(title);
  for (int frame = 0; frame < 7; ++frame) Pass(title);
  m_ticks.clear();
  Pass(title, {VirtualKey::Enter});
  EXPECT_EQ(shell.system.Scene, 0);
  EXPECT_EQ(shell.state.Party().MapID, 1);
  EXPECT_EQ(shell.state.Party().X, 2);
  EXPECT_EQ(shell.state.Party().Y, 3);
  EXPECT_FALSE(title.Entered);
  EXPECT_FALSE(title.FirstTime);
  // Fade out with step 20, then 48 and 16 frames of waiting (the last ones not drawn).
  EXPECT_EQ(m_ticks.size(), 5u + 48 + 16);

  // Back at the title without a reset: no fade before the menu, no animation, continue.
  m_ticks.clear();
  Pass(title);
  EXPECT_EQ(m_ticks.size(), 5u);
  EXPECT_TRUE(title.CommandWindow.IsActive());
  EXPECT_EQ(title.CommandWindow.Index, 1);
  FieldScene = nullptr;
  MapData = nullptr;
  MapTree = nullptr;
}

TEST_F(TitleScene, ShutDownFadesOutAndClosesTheProgram) {
  flags.WithTitle = false;
  TRuxTitleScene title(played.game, flags);
  Pass(title);
  Pass(title, {VirtualKey::Up});  // Wraps to the last command.
  EXPECT_EQ(title.CommandWindow.Index, 2);
  m_ticks.clear();
  Pass(title, {VirtualKey::Enter});
  EXPECT_EQ(m_ticks.size(), 25u);  // Fade out with step 4.
  EXPECT_EQ(shell.draw.ScreenBoard(), nullptr);
  EXPECT_TRUE(shell.host.Closed());
  EXPECT_TRUE(shell.draw.Terminated());
}

TEST_F(TitleScene, GameOverIgnoresKeysDuringItsFadeAndResetsOnAKey) {
  TRuxGameOverScene over(played.game);
  m_held[VirtualKey::Enter] = 1;
  Pass(over);
  EXPECT_TRUE(over.Entered);
  EXPECT_EQ(m_ticks.size(), 100u);  // FadeIn with step 1.
  m_held.clear();
  Pass(over);
  EXPECT_TRUE(over.Entered);  // The key pressed during the fade did not count.
  EXPECT_EQ(Board().Pixel(5, 5), 0x001F);
  m_ticks.clear();
  EXPECT_THROW(Pass(over, {VirtualKey::Enter}), EOrlithDrawReset);
  EXPECT_EQ(m_ticks.size(), 100u);  // FadeOut with step 1.
  EXPECT_FALSE(over.Entered);
}
