#include "screens/LS_Name.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/GameFolders.h"
#include "data/DataBaseObj.h"
#include "device/OrlithCodePage.h"
#include "graphics/SystemGraphicRig.h"
#include "shell/ShellRig.h"
#include "ui/RigGame.h"
#include "world/LGD_Player.h"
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
    shell.state.Player().ResetActors();
    shell.system.SetAudioPort(&sounds);
    shell.system.Scene = TRuxgSystem::kSceneName;
    scene.ActorId = 1;
  }
  void TearDown() override {
    shell.system.SetAudioPort(nullptr);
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
  TSoundLog sounds;
  TRigGame played{shell.draw, shell.input, dataBase, shell.state};
  TRuxNameScene scene{played.game};

private:
  std::string m_oldFolder;
};

TEST_F(NameScene, CursorMovesAndWrapsAroundTheGrid) {
  struct Case {
    int page, column, row, key;
    int toColumn, toRow;
    int itemWidth;  // The cursor's: a letter, or a command cell's six bytes.
  };
  const Case cases[] = {
      {0, 0, 0, Left, 9, 0, 12},
      {0, 9, 0, Right, 0, 0, 12},
      {0, 0, 0, Up, 0, 8, 12},
      {0, 3, 8, Down, 3, 0, 12},
      {0, 4, 2, Right, 5, 2, 12},
      // Empty cells (8, 7) and (8, 9) step one to the left, or past them sideways.
      {0, 9, 7, Down, 8, 8, 36},
      {0, 7, 7, Down, 6, 8, 36},
      {0, 9, 0, Up, 8, 8, 36},
      {0, 6, 8, Right, 8, 8, 36},
      {0, 8, 8, Right, 0, 8, 12},
      {0, 8, 8, Left, 6, 8, 36},
      {0, 0, 8, Left, 8, 8, 36},
      {1, 6, 8, Right, 8, 8, 36},
      {1, 2, 3, Down, 2, 4, 12},
      {1, 8, 8, Left, 6, 8, 36},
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
    EXPECT_EQ(scene.LetterWindow.LeftMargin, TRuxNameInputWindow::CellX(c.toColumn));
    EXPECT_EQ(scene.LetterWindow.TopMargin, 16 * c.toRow + 8);
    EXPECT_EQ(scene.LetterWindow.ItemWidth, c.itemWidth);
    EXPECT_EQ(scene.LetterWindow.Index, 0);
  }
}

TEST_F(NameScene, SixLettersFillTheNameAndMoveTheCursorToDone) {
  Frame();
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(scene.NameWindow.LeftMargin, 48);
  // The name is the letters typed: the first cell is "A" alone.
  const char* expected[] = {"A", "AB", "ABC", "ABCD", "ABCDE", "ABCDEF"};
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

  // Cancel takes one letter off; on an empty name it only sounds.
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
  // A blank cell types one blank, which takes a slot like a letter.
  Choose(7, 2);
  Choose(1, 4);  // l
  EXPECT_EQ(Text(), " l");
  EXPECT_EQ(scene.NameWindow.LeftMargin, 48 + 16 * 2);
}

TEST_F(NameScene, PageSwitchTogglesTheLetters) {
  scene.Page = 1;
  Frame();
  EXPECT_EQ(scene.LetterWindow.Page, 1);
  EXPECT_EQ(TRuxNameInputWindow::CellText(1, 8, 6), "<Engl>");
  Choose(0, 0);
  EXPECT_EQ(Text(), "\x84\x40");  // Cyrillic A in Shift-JIS.
  Choose(6, 8);
  EXPECT_EQ(scene.Page, 0);
  EXPECT_EQ(scene.LetterWindow.Page, 0);
  EXPECT_EQ(Text(), "\x84\x40");
  Choose(3, 8);
  EXPECT_EQ(Text(), "\x84\x40@");
  Choose(6, 8);
  EXPECT_EQ(scene.LetterWindow.Page, 1);
  Choose(6, 0);
  EXPECT_EQ(Text(), "\x84\x40@\x84\x46");  // And Cyrillic Yo.
  EXPECT_EQ(scene.NameWindow.LeftMargin, 48 + 16 * 3);

  // A page the tables do not have opens the first.
  scene.Reset();
  scene.ActorId = 1;
  scene.Page = 7;
  Frame();
  EXPECT_EQ(scene.LetterWindow.Page, 0);
}

TEST_F(NameScene, TheSecondPageHoldsLettersOfTheGamesCodePage) {
  struct Case {
    const char* codePage;
    std::string label;         // The first page's switch cell.
    std::string first, sixth;  // Cells (0, 0) and (6, 0) of the second page.
    std::string firstOfRow7;   // Cell (0, 7).
  };
  const Case cases[] = {
      // Cyrillic, double-byte: the label keeps the two letters that fit its six bytes.
      {"Shift-JIS", "<\x84\x51\x84\x85>", "\x84\x40", "\x84\x46", "\x84\x8F"},
      {"WINDOWS-1251", "<\xD0\xF3\xF1\xF1>", "\xC0", "\xA8", "\xFD"},
      // No Cyrillic: accented Latin letters, and a label of them.
      {"WINDOWS-1252", "<\xC0\xC9\xCE\xD5>", "\xC0", "\xC6", "\xDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    SetGameCodePage(c.codePage);
    EXPECT_EQ(TRuxNameInputWindow::CellText(0, 8, 6), c.label);
    EXPECT_EQ(TRuxNameInputWindow::CellText(1, 0, 0), c.first);
    EXPECT_EQ(TRuxNameInputWindow::CellText(1, 0, 6), c.sixth);
    EXPECT_EQ(TRuxNameInputWindow::CellText(1, 7, 0), c.firstOfRow7);
    EXPECT_EQ(TRuxNameInputWindow::CellText(0, 0, 0), "A");
    EXPECT_EQ(TRuxNameInputWindow::CellText(1, 8, 6), "<Engl>");
    EXPECT_EQ(TRuxNameInputWindow::CellText(1, 8, 8), "<Done>");
    EXPECT_EQ(TRuxNameInputWindow::CellText(1, 8, 7), "");
  }
  SetGameCodePage("Shift-JIS");
}

// Every command cell is six bytes in a 36-pixel item with a cursor 8 wider, whatever the
// code page draws in it; its text stays inside the item, clear of the next command.
TEST_F(NameScene, CommandCellsFitTheirItemsInEveryCodePage) {
  const auto inkIn = [&](int row, int left, int right) {
    const TOrlithSheet& sheet = scene.LetterWindow.WindowSheet;
    for (int y = 16 * row + 8 + 2; y < 16 * row + 8 + 14; ++y)
      for (int x = left; x < right; ++x)
        if (rig::SwatchColour(sheet.ScanLine(y)[x]) >= 0) return true;
    return false;
  };
  Frame();
  for (const char* codePage : {"Shift-JIS", "WINDOWS-1251", "WINDOWS-1252"})
    for (int page : {0, 1})
      for (int column :
           {TRuxNameInputWindow::kPageSwitchColumn, TRuxNameInputWindow::kDoneColumn}) {
        SCOPED_TRACE(testing::Message() << codePage << " page " << page << " column " << column);
        SetGameCodePage(codePage);
        scene.LetterWindow.SetPage(page);
        scene.LetterWindow.SetCursorCell(column, 8);
        EXPECT_EQ(TRuxNameInputWindow::CellText(page, 8, column).size(), 6u);
        EXPECT_EQ(scene.LetterWindow.ItemWidth, 36);
        EXPECT_EQ(scene.LetterWindow.GetCursorRect(0).Width(), 44);
        const int left = TRuxNameInputWindow::CellX(column);
        EXPECT_TRUE(inkIn(8, left, left + 6));
        EXPECT_TRUE(inkIn(8, left + 30, left + 36));  // The closing bracket.
        EXPECT_FALSE(inkIn(8, left + 36, left + 48));
      }
  // A letter's item stays one full-width character.
  scene.LetterWindow.SetCursorCell(5, 8);
  EXPECT_EQ(scene.LetterWindow.ItemWidth, 12);
  SetGameCodePage("Shift-JIS");
}

TEST_F(NameScene, DoneStoresTheNameOnTheActorAndLeaves) {
  Frame();
  // Done on an empty name shows the current one and stays.
  Choose(8, 8);
  EXPECT_EQ(Text(), "Hero");
  EXPECT_EQ(shell.system.Scene, TRuxgSystem::kSceneName);
  Press(Escape, 4);
  Choose(1, 3);  // b
  Choose(4, 0);  // E
  Choose(8, 8);
  EXPECT_EQ(shell.state.Player().Get(1).GetName(), "bE");
  EXPECT_EQ(shell.system.Scene, TRuxgSystem::kSceneField);
  EXPECT_FALSE(scene.Entered);
  EXPECT_EQ(scene.ActorId, 0);

  // Starting from the current name.
  scene.ActorId = 1;
  scene.ShowCurrentName = true;
  shell.system.Scene = TRuxgSystem::kSceneName;
  Frame();
  EXPECT_EQ(Text(), "bE");
  EXPECT_EQ(scene.NameWindow.LeftMargin, 48 + 16 * 2);
  Press(Escape, 2);
  Choose(8, 8);
  EXPECT_EQ(Text(), "bE");  // Emptied: done shows the current name again.
  EXPECT_EQ(shell.system.Scene, TRuxgSystem::kSceneName);
  // Done again keeps the name as it was: it round-trips.
  Choose(8, 8);
  EXPECT_EQ(shell.state.Player().Get(1).GetName(), "bE");
  EXPECT_EQ(shell.system.Scene, TRuxgSystem::kSceneField);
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
  const Case cases[] = {{0, 0, true},  {9, 7, true},  {5, 8, true}, {8, 8, true},
                        {6, 2, false}, {9, 5, false}, {4, 7, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.column << ", " << c.row << ")");
    EXPECT_EQ(cellHasText(c.column, c.row), c.text);
  }
}

TEST_F(NameScene, TheNameKeepsWholeCharactersOnePerSlot) {
  struct Case {
    const char* codePage;
    std::string in, out;
    int characters;
  };
  const std::string kana = "\x82\xA0";  // One double-byte character in Shift-JIS.
  const Case cases[] = {
      {"Shift-JIS", "ABCDEFGHIJKLMN", "ABCDEF", 6},
      {"Shift-JIS", "Bob", "Bob", 3},
      {"Shift-JIS", kana + kana + kana + kana + kana + kana + kana,
       kana + kana + kana + kana + kana + kana, 6},
      {"Shift-JIS", "A" + kana + kana + kana + kana + kana + kana,
       "A" + kana + kana + kana + kana + kana, 6},
      // A lead byte at the very end stands alone.
      {"Shift-JIS", "Bo\x82", "Bo\x82", 3},
      {"WINDOWS-1251", "A" + kana + kana + kana, ("A" + kana + kana + kana).substr(0, 6), 6},
      {"WINDOWS-1251", "\xC0\xC1\xC2", "\xC0\xC1\xC2", 3},
  };
  Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage + (" " + c.in));
    SetGameCodePage(c.codePage);
    scene.NameWindow.SetText(c.in);
    EXPECT_EQ(Text(), c.out);
    EXPECT_EQ(scene.NameWindow.CharacterCount(), c.characters);
    EXPECT_EQ(scene.NameWindow.LeftMargin, 48 + 16 * c.characters);
  }
  SetGameCodePage("Shift-JIS");

  // Each slot shows one character: of "Alex", the first slot holds "A" alone, not
  // "Al", and the fifth shows the free slot's underline.
  const auto inkIn = [&](int left, int right) {
    const TOrlithSheet& sheet = scene.NameWindow.WindowSheet;
    for (int y = 8 + 2; y < 8 + 16; ++y)
      for (int x = left; x < right; ++x)
        if (rig::SwatchColour(sheet.ScanLine(y)[x]) >= 0) return true;
    return false;
  };
  scene.NameWindow.SetText("Alex");
  EXPECT_TRUE(inkIn(48, 54));
  EXPECT_FALSE(inkIn(54, 64));
  EXPECT_TRUE(inkIn(48 + 16, 48 + 22));
  EXPECT_FALSE(inkIn(48 + 22, 48 + 32));
  EXPECT_TRUE(inkIn(48 + 64, 48 + 76));
}

}  // namespace
