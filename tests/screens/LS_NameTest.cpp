#include "screens/LS_Name.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "battle/LGD_Player.h"
#include "data/DataBaseObj.h"
#include "device/OrlithCodePage.h"
#include "graphics/SystemGraphicRig.h"
#include "shell/GameFolders.h"
#include "shell/ShellRig.h"
#include "world/SilentAudioPort.h"

namespace {

using VirtualKey::Down, VirtualKey::Enter, VirtualKey::Escape, VirtualKey::Left, VirtualKey::Right,
    VirtualKey::Up;

// System sounds by their file names.
class TSoundLog final : public TSilentAudioPort {
public:
  void PlaySoundEx(const std::string& path, int, int, int) override {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    Calls.push_back(name.substr(0, name.find('.')));
  }
  std::vector<std::string> Calls;
};

// Actor 1 "Hero" without a face, the name scene current.
class NameScene : public ::testing::Test {
protected:
  void SetUp() override {
    // Sounds resolve to paths only within a game folder.
    m_oldFolder = ExeFolder;
    SetGameFolder(testing::TempDir());
    rig::Paint(shell.system.SystemGraphic);
    dataBase.Player().GetOrCreate(1)->Name = "Hero";
    TRuxSystem& system = dataBase.System();
    system.CursorSound.Name = "Cursor";
    system.DecisionSound.Name = "Decide";
    system.CancelSound.Name = "Cancel";
    system.BuzzerSound.Name = "Buzzer";
    DataBase = &dataBase;
    player = std::make_unique<TRuxgPlayer>();
    RuxgPlayer = player.get();
    shell.system.SetAudioPort(&sounds);
    shell.system.Scene = TRuxgSystem::kSceneName;
    scene.ActorId = 1;
  }
  void TearDown() override {
    shell.system.SetAudioPort(nullptr);
    RuxgPlayer = nullptr;
    DataBase = nullptr;
    SetGameFolder(m_oldFolder.empty() ? "." : m_oldFolder);
  }

  // One frame with these keys newly pressed, all others released; the sounds of the
  // frame alone are kept.
  void Frame(std::initializer_list<int> keys = {}) {
    for (int key : {Down, Up, Left, Right, Enter, Escape}) shell.host.SetKeyDown(key, false);
    shell.input.Sample();
    for (int key : keys) shell.host.SetKeyDown(key, true);
    shell.input.Sample();
    shell.input.Poll();
    sounds.Calls.clear();
    scene.Update();
  }
  void Press(int key, int times = 1) {
    for (int i = 0; i < times; ++i) Frame({key});
  }
  // Puts the cursor on a cell and decides there.
  void Choose(int column, int row) {
    scene.LetterWindow.SetCursorCell(column, row);
    Press(Enter);
  }
  const std::string& Text() const { return scene.NameWindow.Text; }

  TShellRig shell;
  TRuxDataBase dataBase;
  std::unique_ptr<TRuxgPlayer> player;
  TSoundLog sounds;
  TRuxNameScene scene{shell.system.SystemGraphic};

private:
  std::string m_oldFolder;
};

TEST_F(NameScene, CursorMovesAndWrapsAroundTheGrid) {
  struct Case {
    int page, column, row, key;
    int toColumn, toRow;
  };
  const Case cases[] = {
      {0, 0, 0, Left, 9, 0},   {0, 9, 0, Right, 0, 0},  {0, 0, 0, Up, 0, 8},
      {0, 3, 8, Down, 3, 0},   {0, 4, 2, Right, 5, 2},
      // Empty cells (8, 7) and (8, 9) step one to the left, or past them sideways.
      {0, 9, 7, Down, 8, 8},   {0, 7, 7, Down, 6, 8},   {0, 9, 0, Up, 8, 8},
      {0, 6, 8, Right, 8, 8},  {0, 8, 8, Right, 0, 8},  {0, 8, 8, Left, 6, 8},
      {0, 0, 8, Left, 8, 8},   {1, 6, 8, Right, 8, 8},  {1, 2, 3, Down, 2, 4},
  };
  Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "page " << c.page << " from (" << c.column << ", " << c.row
                                    << ") key " << c.key);
    scene.LetterWindow.SetPage(c.page);
    scene.LetterWindow.SetCursorCell(c.column, c.row);
    Press(c.key);
    EXPECT_EQ(scene.LetterWindow.Column, c.toColumn);
    EXPECT_EQ(scene.LetterWindow.Row, c.toRow);
    EXPECT_EQ(sounds.Calls, std::vector<std::string>{"Cursor"});
    // The cursor sits on the cell: wide over a command cell, one letter wide elsewhere.
    EXPECT_EQ(scene.LetterWindow.LeftMargin, TRuxNameInputWindow::CellX(c.toColumn));
    EXPECT_EQ(scene.LetterWindow.TopMargin, 16 * c.toRow + 8);
    EXPECT_EQ(scene.LetterWindow.ItemWidth, c.toRow == 8 && (c.toColumn == 6 || c.toColumn == 8) ? 36 : 12);
    EXPECT_EQ(scene.LetterWindow.Index, 0);
  }
}

TEST_F(NameScene, SixLettersFillTheNameAndMoveTheCursorToDone) {
  Frame();
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(scene.NameWindow.LeftMargin, 48);
  const char* expected[] = {"A\xA0", "A\xA0" "B ", "A\xA0" "B C ", "A\xA0" "B C D ",
                            "A\xA0" "B C D E ", "A\xA0" "B C D E F "};
  for (int i = 0; i < 6; ++i) {
    Choose(i, 0);
    EXPECT_EQ(Text(), expected[i]);
    EXPECT_EQ(sounds.Calls, std::vector<std::string>{"Decide"});
    EXPECT_EQ(scene.NameWindow.LeftMargin, 48 + 16 * (i + 1));
  }
  EXPECT_EQ(scene.LetterWindow.Column, 8);
  EXPECT_EQ(scene.LetterWindow.Row, 8);

  Choose(6, 0);
  EXPECT_EQ(sounds.Calls, std::vector<std::string>{"Buzzer"});
  EXPECT_EQ(Text(), expected[5]);

  // Cancel takes one slot off; on an empty name it only sounds.
  for (int i = 4; i >= 0; --i) {
    Press(Escape);
    EXPECT_EQ(Text(), expected[i]);
    EXPECT_EQ(sounds.Calls, std::vector<std::string>{"Cancel"});
  }
  Press(Escape);
  EXPECT_EQ(Text(), "");
  Press(Escape);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(sounds.Calls, std::vector<std::string>{"Cancel"});
  // A blank cell types two blanks.
  Choose(7, 2);
  EXPECT_EQ(Text(), "  ");
}

TEST_F(NameScene, PageSwitchTogglesTheLetters) {
  scene.Page = 1;
  Frame();
  EXPECT_EQ(scene.LetterWindow.Page, 1);
  EXPECT_EQ(TRuxNameInputWindow::CellText(1, 8, 6), "<Engl>");
  EXPECT_EQ(TRuxNameInputWindow::CellText(0, 8, 6), "<\xD0\xF3\xF1\xF1>");
  Choose(0, 0);
  EXPECT_EQ(Text(), "\xC0 ");
  Choose(6, 8);
  EXPECT_EQ(scene.Page, 0);
  EXPECT_EQ(scene.LetterWindow.Page, 0);
  EXPECT_EQ(Text(), "\xC0 ");
  Choose(3, 8);
  EXPECT_EQ(Text(), "\xC0 @ ");
  Choose(6, 8);
  EXPECT_EQ(scene.LetterWindow.Page, 1);
  Choose(6, 0);
  EXPECT_EQ(Text(), "\xC0 @ \xA8 ");

  // A page the tables do not have opens the first.
  scene.Reset();
  scene.ActorId = 1;
  scene.Page = 7;
  Frame();
  EXPECT_EQ(scene.LetterWindow.Page, 0);
}

TEST_F(NameScene, DoneStoresTheNameOnTheActorAndLeaves) {
  Frame();
  // Done on an empty name shows the current one and stays.
  Choose(8, 8);
  EXPECT_EQ(Text(), "Hero");
  EXPECT_EQ(shell.system.Scene, TRuxgSystem::kSceneName);
  Press(Escape, 2);
  Choose(1, 3);  // b
  Choose(4, 0);  // E
  Choose(8, 8);
  EXPECT_EQ(RuxgPlayer->Get(1).GetName(), "b E ");
  EXPECT_EQ(shell.system.Scene, TRuxgSystem::kSceneField);
  EXPECT_FALSE(scene.Entered);
  EXPECT_EQ(scene.ActorId, 0);

  // Starting from the current name.
  scene.ActorId = 1;
  scene.ShowCurrentName = true;
  shell.system.Scene = TRuxgSystem::kSceneName;
  Frame();
  EXPECT_EQ(Text(), "b E ");
  Press(Escape, 2);
  Choose(8, 8);
  EXPECT_EQ(Text(), "b E ");  // Emptied: done shows the current name again.
  EXPECT_EQ(shell.system.Scene, TRuxgSystem::kSceneName);
}

TEST_F(NameScene, TheGridShowsTextOnlyInCellsThatHoldIt) {
  // Whether the cell's place in the letter window's picture shows any text.
  auto cellHasText = [&](int column, int row) {
    const TOrlithSheet& sheet = scene.LetterWindow.WindowSheet;
    const int left = TRuxNameInputWindow::CellX(column);
    for (int y = 16 * row + 8 + 2; y < 16 * row + 8 + 14; ++y)
      for (int x = left; x < left + 12; ++x)
        if (rig::SwatchColour(sheet.ScanLine(y)[x]) >= 0) return true;
    return false;
  };
  Frame();
  struct Case {
    int column, row;
    bool text;
  };
  // Blank cells draw nothing; the empty cells of row 8 lie under the wide command texts.
  const Case cases[] = {{0, 0, true}, {9, 7, true}, {5, 8, true}, {8, 8, true},
                        {6, 2, false}, {9, 5, false}, {4, 7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.column << ", " << c.row << ")");
    EXPECT_EQ(cellHasText(c.column, c.row), c.text);
  }
}

TEST_F(NameScene, TheNameKeepsWholeCharactersInSixSlots) {
  struct Case {
    const char* codePage;
    std::string in, out;
  };
  const std::string kana = "\x82\xA0";  // One double-byte character in Shift-JIS.
  const Case cases[] = {
      {"Shift-JIS", "ABCDEFGHIJKLMN", "ABCDEFGHIJKL"},
      {"Shift-JIS", "Bob", "Bob "},
      {"Shift-JIS", kana + kana + kana + kana + kana + kana + kana, kana + kana + kana + kana + kana + kana},
      // The sixth character would end past byte 12: it is left out, not split.
      {"Shift-JIS", "A" + kana + kana + kana + kana + kana + kana, "A" + kana + kana + kana + kana + kana + " "},
      {"WINDOWS-1251", "A" + kana + kana + kana + kana + kana + kana, ("A" + kana + kana + kana + kana + kana + kana).substr(0, 12)},
      {"WINDOWS-1251", "\xC0\xC1\xC2", "\xC0\xC1\xC2 "},
  };
  Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage + (" " + c.in));
    SetGameCodePage(c.codePage);
    scene.NameWindow.SetText(c.in);
    EXPECT_EQ(Text(), c.out);
    EXPECT_EQ(scene.NameWindow.LeftMargin, 48 + 16 * int(c.out.size() / 2));
  }
  SetGameCodePage("Shift-JIS");
}

}  // namespace
