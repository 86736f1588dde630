/*
 * Tests the game's window classes on a headless shell: a plain TRuxWindow for geometry, the
 * opening and closing animation, cursor movement, scrolling, blinking and text layering, then the
 * help, gold, item and skill windows. The Windows fixture paints a system graphic and drives a
 * window one frame at a time through Frame, which makes the requested keys count as newly pressed.
 * Pixel checks work in two ways: TextLayer compares sheets with everything but shadow and swatch
 * indices zeroed, so frame art cannot differ; board checks read colours from the screen board
 * after Draw. ListWindows adds a battle rig whose database and state back the item and skill
 * lists.
 */
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "battle/BattleRig.h"
#include "data/DataBaseObj.h"
#include "device/PngWriter.h"
#include "graphics/SystemGraphicRig.h"
#include "shell/ShellRig.h"
#include "ui/GameWindows.h"

namespace {

// A list whose item n reads "Item n".
class TListWindow : public TRuxWindow {
public:
  using TRuxWindow::TRuxWindow;
  // Passes false, so the text goes only to the content layer and is composed by the window later,
  // as TextShownAtOnceOnlyWhenAsked checks.
  void DrawItem(int x, int y, int index) override {
    DrawText(x, y, false, 0, "Item " + std::to_string(index));
  }
};

class Windows : public ::testing::Test {
protected:
  // Paint runs before each test body, so every window opened in a test draws with the painted
  // pieces.
  void SetUp() override { rig::Paint(graphic); }

  // One frame of input with these keys newly pressed (all others released), then Update.
  void Frame(TRuxWindow& window, std::initializer_list<int> keys = {}) {
    // All keys are sampled released first, so the second Sample sees the requested keys as newly
    // pressed; a key still held at the next Frame call would not be new, which is why tests put an
    // empty Frame between two presses of the same key.
    for (int key :
         {VirtualKey::Down, VirtualKey::Up, VirtualKey::Left, VirtualKey::Right, VirtualKey::Enter})
      shell.host.SetKeyDown(key, false);
    shell.input.Sample();
    for (int key : keys) shell.host.SetKeyDown(key, true);
    shell.input.Sample();
    shell.input.Poll();
    window.Update();
  }
  TOrlithBoard& Board() { return *shell.draw.ScreenBoard(); }
  // Rows of the board column x that the window covers (not black).
  int DrawnRows(int x) {
    int rows = 0;
    // A cleared board is all zero, so any non-zero pixel in the column counts as covered by the
    // window.
    for (int y = 0; y < 240; ++y) rows += Board().Pixel(x, y) != 0;
    return rows;
  }
  // The window's first cursor piece: 0 or 1 for the animation frame, -1 for none.
  int CursorFrameAt(const TRuxWindow& window, int index) {
    const TOrlithRect cell = window.GetCursorRect(index);
    // Only the top-left pixel of the cursor cell in the composed window sheet is read; any other
    // index there means no cursor piece is drawn.
    const uint8_t pixel = window.WindowSheet.ScanLine(cell.Top)[cell.Left];
    if (pixel == rig::PieceIndex(64, 64, 0)) return 0;
    if (pixel == rig::PieceIndex(96, 96, 0)) return 1;
    return -1;
  }

  TShellRig shell;
  TRuxSystemGraphic graphic;
  TRuxDataBase dataBase;
  TRuxWindowParts parts{graphic, shell.draw, shell.input, dataBase, shell.state};
};

// Text pixels (shadow and swatch indices) of rows top..top+height of a sheet.
std::vector<uint8_t> TextLayer(const TOrlithSheet& sheet, int top, int height) {
  std::vector<uint8_t> layer;
  for (int y = top; y < top + height; ++y)
    for (int x = 0; x < sheet.Width(); ++x) {
      const uint8_t pixel = sheet.ScanLine(y)[x];
      // Shadow and indices of 100 and above are kept as text ink; frame, background and cursor
      // pixels become 0, so two sheets compare equal when their text matches.
      layer.push_back(pixel == rig::kShadow || pixel >= 100 ? pixel : 0);
    }
  return layer;
}

}  // namespace

TEST_F(Windows, OpenSetsGeometryAndDrawsTheFrame) {
  TRuxWindow window(parts);
  EXPECT_FALSE(window.IsOpen());
  // With width 100 and height 64 the expected values match 100 - 16 = 84 for the item width and
  // (64 - 16) / 16 = 3 rows; the content sheet is 16 rows taller than the window.
  window.Open(10, 20, 100, 64, false);
  EXPECT_EQ(window.ColumnWidth, 100);
  EXPECT_EQ(window.PageRows, 3);
  EXPECT_EQ(window.ItemWidth, 84);
  EXPECT_EQ(window.ItemCount, 3);
  EXPECT_TRUE(window.IsActive());
  EXPECT_EQ(window.ContentSheet.Height(), 80);
  EXPECT_TRUE(window.ContentSheet.Transparent);
  TOrlithSheet expected;
  rig::MakeTarget(expected, graphic, 100, 64);
  // The window's own sheet must equal a frame drawn directly by the system graphic, pixel for
  // pixel over all 100 * 64 bytes.
  graphic.DrawWindowFrame(expected, 0, 0, 100, 64);
  EXPECT_TRUE(
      std::equal(expected.Pixels(), expected.Pixels() + 100 * 64, window.WindowSheet.Pixels()));
  // Row 2 starts at 8 + 2 * 16 = 40 and is 16 high; the cursor spans x 4 to 96, four pixels inside
  // each edge.
  EXPECT_EQ(window.GetCursorRect(2), (TOrlithRect{4, 40, 96, 56}));
}

TEST_F(Windows, OpeningGrowsFromTheMiddleOverSevenFrames) {
  TRuxWindow window(parts);
  window.Open(0, 40, 320, 64, true);
  // The window becomes active only at step 8, after seven Frame calls.
  for (int step = 1; step <= 8; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(window.OpenStep, step);
    EXPECT_EQ(window.IsActive(), step == 8);
    Board().Clear();
    window.Draw();
    // Expected band for step s is 64 - 2 * trunc(64 * (1 - (s - 1) / 7) / 2): step 1 gives 0 rows,
    // step 4 gives 64 - 2 * 18 = 28, step 8 the full 64.
    const long double squeeze = (1 - static_cast<long double>(step - 1) / 7) / 2;
    EXPECT_EQ(DrawnRows(160), 64 - 2 * static_cast<int>(std::trunc(64 * squeeze)));
    Frame(window);
  }
}

TEST_F(Windows, ClosingShrinksOverSevenFramesThenReleases) {
  TRuxWindow window(parts);
  window.Open(0, 40, 320, 64, false);
  // StartClosing ends activity at once; each of the seven following frames must draw fewer rows
  // than the one before.
  window.StartClosing();
  EXPECT_FALSE(window.IsActive());
  int previous = 64;
  for (int frame = 1; frame <= 7; ++frame) {
    SCOPED_TRACE(frame);
    Board().Clear();
    window.Draw();
    const int rows = DrawnRows(160);
    EXPECT_LT(rows, previous);
    previous = rows;
    Frame(window);
  }
  EXPECT_FALSE(window.IsOpen());
  // After the last closing frame the frame and content sheets hold no pixels.
  EXPECT_EQ(window.FrameSheet.Pixels(), nullptr);
  EXPECT_EQ(window.ContentSheet.Pixels(), nullptr);
}

TEST_F(Windows, OneColumnCursorWrapsWhenTheListFitsAndStopsWhenItScrolls) {
  TListWindow window(parts);
  // Three items fit in four rows, so Up from 0 wraps to 2 and Down from 2 wraps to 0.
  window.Open(0, 0, 120, 80, false);  // Four rows.
  window.ItemCount = 3;
  window.Refresh();
  window.SetCursorActive(true);
  Frame(window, {VirtualKey::Up});
  EXPECT_EQ(window.Index, 2);
  Frame(window);
  Frame(window, {VirtualKey::Down});
  EXPECT_EQ(window.Index, 0);

  // Six items exceed the page, so the cursor stops at the ends; four Downs reach index 4, the
  // fifth row, which scrolls the top row to 1.
  window.ItemCount = 6;
  window.Refresh();
  Frame(window);
  Frame(window, {VirtualKey::Up});
  EXPECT_EQ(window.Index, 0);  // No wrap: the list is longer than the page.
  for (int press = 0; press < 4; ++press) {
    Frame(window);
    Frame(window, {VirtualKey::Down});
  }
  EXPECT_EQ(window.Index, 4);
  EXPECT_EQ(window.TopRow, 1);
}

TEST_F(Windows, TwoColumnCursorMovesByRowsWithoutWrapping) {
  struct Case {
    int from;
    int key;
    int to;
  };
  // Items run row by row, two to a row: Down from 3 would reach 5, which does not exist, so it
  // stays; 4 is alone on the last row, so Down and Right leave it; Left from 1 reaches 0 and from
  // 0 stays.
  const Case cases[] = {
      {2, VirtualKey::Down, 4}, {3, VirtualKey::Down, 3}, {4, VirtualKey::Down, 4},
      {1, VirtualKey::Up, 1},   {3, VirtualKey::Up, 1},   {4, VirtualKey::Right, 4},
      {0, VirtualKey::Left, 0}, {1, VirtualKey::Left, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.key));
    TListWindow window(parts);
    window.Columns = 2;
    window.Open(0, 0, 320, 64, false);  // Three rows.
    window.ItemCount = 5;
    window.Refresh();
    window.SetIndex(c.from);
    window.SetCursorActive(true);
    Frame(window, {c.key});
    EXPECT_EQ(window.Index, c.to);
  }
}

TEST_F(Windows, RowScrollTakesFourFramesWithoutCursorOrKeys) {
  TListWindow window(parts);
  window.Open(0, 0, 120, 64, false);  // Three rows.
  window.ItemCount = 6;
  window.Refresh();
  window.SetIndex(2);
  window.SetCursorActive(true);
  // Down from 2 on a three-row page moves to 3 and scrolls one row; the offset starts at -12 and
  // rises by 4 each frame: -8, -4, then 0 on the fourth frame.
  Frame(window, {VirtualKey::Down});
  EXPECT_EQ(window.Index, 3);
  EXPECT_EQ(window.TopRow, 1);
  EXPECT_EQ(window.ScrollOffset, -12);

  // Half-way the page shows rows 0..3 shifted up by 8 pixels.
  Frame(window, {VirtualKey::Down});
  EXPECT_EQ(window.ScrollOffset, -8);
  EXPECT_EQ(window.Index, 3);  // Keys are not read while scrolling.
  window.Draw();
  // An 80-pixel-high window shows rows 0 to 3 unscrolled, so its rows 16..64 must match rows 8..56
  // of the scrolling window.
  TListWindow tall(parts);
  tall.Open(0, 0, 120, 80, false);
  tall.ItemCount = 6;
  tall.Refresh();
  EXPECT_EQ(TextLayer(window.WindowSheet, 8, 48), TextLayer(tall.WindowSheet, 16, 48));

  Frame(window);
  Frame(window);
  EXPECT_EQ(window.ScrollOffset, 0);
  EXPECT_EQ(CursorFrameAt(window, 3), -1);  // The cursor comes back a frame later.
  TListWindow reference(parts);
  reference.Open(0, 0, 120, 64, false);
  reference.ItemCount = 6;
  // A window set straight to top row 1 gives the layout the scroll must end in.
  reference.SetTopRow(1);
  EXPECT_EQ(TextLayer(window.WindowSheet, 0, 64), TextLayer(reference.WindowSheet, 0, 64));
  Frame(window);
  EXPECT_EQ(CursorFrameAt(window, 3), 0);
}

TEST_F(Windows, ActiveCursorBlinksEveryTenFramesAndAnInactiveOneShowsFrameOne) {
  TListWindow window(parts);
  window.Open(0, 0, 120, 64, false);
  window.SetCursorActive(true);
  EXPECT_EQ(CursorFrameAt(window, 0), 0);
  // For example frame 11 composes with counter 10, so it shows (10 / 10) % 2 = 1; frame 21 shows 0
  // again.
  for (int frame = 1; frame <= 40; ++frame) {
    Frame(window);
    // Update n composes with BlinkCounter n - 1 when that is a multiple of 10.
    EXPECT_EQ(CursorFrameAt(window, 0), ((frame - 1) / 10) % 2) << frame;
  }
  // Made inactive, the cursor shows frame 1 without waiting for a frame; made invisible, no piece
  // is drawn.
  window.SetCursorActive(false);
  EXPECT_EQ(CursorFrameAt(window, 0), 1);
  window.SetCursorVisible(false);
  EXPECT_EQ(CursorFrameAt(window, 0), -1);
}

TEST_F(Windows, DownArrowBlinksOnlyWhileRowsLieBelow) {
  TListWindow window(parts);
  window.Open(0, 0, 120, 64, false);
  window.ItemCount = 5;
  window.Refresh();
  // Five items on a three-row page leave rows below, so the arrow near the bottom centre shows for
  // counter 0 to 19 of each 40.
  const int arrowX = 60 - 8 + 1, arrowY = 64 - 8;
  for (int frame = 0; frame < 40; ++frame) {
    Board().Clear();
    window.Draw();
    const bool shown = Board().Pixel(arrowX, arrowY) == graphic.Graphic.Colors()[rig::kDownArrow];
    EXPECT_EQ(shown, frame < 20) << frame;
    Frame(window);
  }
  // With three items nothing lies below, so even at counter 0 the arrow is not drawn.
  window.ItemCount = 3;
  window.FrameCounter = 0;
  Board().Clear();
  window.Draw();
  EXPECT_NE(Board().Pixel(arrowX, arrowY), graphic.Graphic.Colors()[rig::kDownArrow]);
}

TEST_F(Windows, TextShownAtOnceOnlyWhenAsked) {
  TRuxWindow window(parts);
  window.Open(0, 0, 120, 64, false);
  // The sheet's text layer with only the frame drawn, to show that deferred text changes nothing.
  const std::vector<uint8_t> frameOnly = TextLayer(window.WindowSheet, 0, 64);
  window.DrawText(8, 8, false, 0, "Later");
  EXPECT_EQ(TextLayer(window.WindowSheet, 0, 64), frameOnly);
  window.DrawText(8, 24, true, 0, "Now");
  // Text shown at once reaches the composed window sheet and matches the content layer, while the
  // frame sheet keeps no text there.
  EXPECT_NE(TextLayer(window.WindowSheet, 24, 16), TextLayer(window.FrameSheet, 24, 16));
  EXPECT_EQ(TextLayer(window.WindowSheet, 24, 16), TextLayer(window.ContentSheet, 24, 16));
}

TEST_F(Windows, HelpWindowTurnsSingleByteSpacesIntoThinSpaces) {
  TRuxHelpWindow help(parts);
  help.Open(0, 0, 320, 32, false);
  // Single-byte spaces become \x01; 0x20 after the lead byte 0x82 belongs to the pair and stays.
  help.SetText("ab cd \x82\x20x");  // The byte after a lead byte is no space.
  EXPECT_EQ(help.Text,
            "ab\x01"
            "cd\x01\x82\x20x");
  TOrlithSheet expected;
  rig::MakeTarget(expected, graphic, 320, 48);
  graphic.DrawText(expected, 8, 8, 0, "ab");
  // The thin space is 3 wide: "cd" starts at 8 + 12 + 3 = 23, and "x" at 23 + 12 + 3 + 12 = 50.
  graphic.DrawText(expected, 23, 8, 0, "cd");
  graphic.DrawText(expected, 50, 8, 0, "x");  // After the thin space and the two-byte pair.
  EXPECT_EQ(TextLayer(help.ContentSheet, 0, 30), TextLayer(expected, 0, 30));
  help.Close();
  EXPECT_TRUE(help.Text.empty());
}

TEST_F(Windows, GoldWindowRightAlignsAmountAndCurrencyOnceActive) {
  dataBase.Vocabulary().SetTerm(95, "G");
  int32_t gold = 0;
  TRuxGoldWindow window(parts, gold);
  window.Open(0, 0, 160, 32, true);
  window.Refresh();
  auto inkColumns = [&](int from, int to) {
    int count = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = from; x < to; ++x) count += window.ContentSheet.ScanLine(y)[x] >= 100;
    return count;
  };
  EXPECT_EQ(inkColumns(0, 160), 0);  // Not active while opening: nothing written.
  // Seven frames finish the opening; Refresh's text appears only once the window is active.
  for (int frame = 0; frame < 7; ++frame) Frame(window);
  EXPECT_TRUE(window.IsActive());
  // "%6d" of 0 at 160 - 6 - 44 = 110: five spaces, then the digit at 140; "G" at 146.
  EXPECT_EQ(inkColumns(110, 140), 0);
  EXPECT_GT(inkColumns(140, 146), 0);
  EXPECT_GT(inkColumns(146, 152), 0);
}

// The screen as a player sees it: a window holding a line in every text colour, each
// with an extra-font glyph and a double-byte character, drawn onto the screen board.
TEST_F(Windows, EveryTextColourReachesTheScreenInItsCells) {
  TRuxWindow window(parts);
  window.Open(0, 32, 320, 176, false);
  const std::string line = "Ab$C\x82\xA0";  // "A", "b", extra glyph C, hiragana a.
  // Two columns 160 apart and rows 16 apart: colour 5 goes to x 168, y 40.
  auto cellOf = [](int colour) { return std::pair{8 + 160 * (colour % 2), 8 + 16 * (colour / 2)}; };
  for (int colour = 0; colour < TRuxSystemGraphic::kColorCount; ++colour) {
    const auto [x, y] = cellOf(colour);
    window.DrawText(x, y, true, colour, line);
  }
  Board().Clear();
  window.Draw();
  // The picture is written to the build folder for viewing; nothing reads it back.
  WriteBoardPng(std::string(TALMOR_BINARY_DIR) + "/screens_text_colours.png", Board());

  struct Piece {
    const char* character;
    int offset;  // Pixels from the start of the text: 6 per byte.
  };
  const Piece pieces[] = {{"A", 0}, {"b", 6}, {"$C", 12}, {"\x82\xA0", 24}};
  for (int colour = 0; colour < TRuxSystemGraphic::kColorCount; ++colour) {
    SCOPED_TRACE(colour);
    const auto [x, y] = cellOf(colour);
    for (const Piece& piece : pieces) {
      const TOrlithGlyph glyph = graphic.GlyphOf(piece.character);
      ASSERT_FALSE(glyph.Empty());
      // Each glyph cell is 12 by 12; where the glyph is clear but its pixel up and left is set,
      // the board must show the shadow colour.
      for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
          // Window (0, 32); the cell starts 2 pixels below the text's y.
          const uint16_t pixel = Board().Pixel(x + piece.offset + j, 32 + y + 2 + i);
          if (glyph.Pixel(j, i)) {
            EXPECT_EQ(pixel, graphic.Graphic.Colors()[rig::SwatchIndex(colour, j, i)])
                << piece.character;
          } else if (i > 0 && j > 0 && glyph.Pixel(j - 1, i - 1)) {
            EXPECT_EQ(pixel, graphic.Graphic.Colors()[rig::kShadow]) << piece.character;
          }
        }
    }
  }
}

namespace {

// The item and skill lists over the battle rig's party (actors 1 and 2).
class ListWindows : public Windows {
protected:
  // The text layer that drawing these texts at their places gives.
  struct TText {
    int x, y, color;
    std::string text;
  };
  // Rows top..top + rows of it (all rows by default).
  std::vector<uint8_t> Expected(int width, int height, const std::vector<TText>& texts, int top = 0,
                                int rows = -1) {
    TOrlithSheet sheet;
    rig::MakeTarget(sheet, graphic, width, height);
    for (const TText& t : texts) graphic.DrawText(sheet, t.x, t.y, t.color, t.text);
    // A negative row count means the whole sheet height.
    return TextLayer(sheet, top, rows < 0 ? height : rows);
  }

  battletest::TBattleRig battle;
  TRuxWindowParts battleParts{graphic, shell.draw, shell.input, battle.db, *battle.state};
};

}  // namespace

TEST_F(ListWindows, ItemListShowsTheInventoryAndGreysWhatCannotBeUsed) {
  TRuxDataBase& db = battle.db;
  db.Item().Get(2).Type = TRuxItemRecord::kMedicine;
  db.Item().Get(2).Description = "Heals";
  db.Item().Get(5).Description = "Junk";
  db.Item().Get(9).Type = TRuxItemRecord::kSeed;
  db.Item().Get(9).Actors.Set(1, 0);  // Not for the hero.
  battle.partyInfo->AddItem(9, 1);
  battle.partyInfo->AddItem(5, 12);
  battle.partyInfo->AddItem(2, 3);
  battle.SetScene(TRuxgSystem::kSceneMenu);

  TRuxItemWindow window(battleParts);
  // Items were added as 9, 5, 2 but the expected text lists them as 2, 5, 9; item 5, with no type
  // set, is drawn in colour 3.
  window.OpenFor(0);
  EXPECT_EQ(window.Y, 32);
  EXPECT_EQ(window.Height, 208);
  EXPECT_EQ(window.ItemCount, 3);
  EXPECT_TRUE(window.IsActive());
  EXPECT_TRUE(window.HelpWindow.IsOpen());
  EXPECT_EQ(window.HelpWindow.Text, "Heals");
  // Two columns of 160 pixels; the count 120 pixels after the name.
  EXPECT_EQ(TextLayer(window.ContentSheet, 0, 224), Expected(320, 224,
                                                             {{8, 8, 0, "Item2"},
                                                              {128, 8, 0, ":  3"},
                                                              {168, 8, 3, "Item5"},
                                                              {288, 8, 3, ": 12"},
                                                              {8, 24, 0, "Item9"},
                                                              {128, 24, 0, ":  1"}}));

  // Right moves to item 5 in the second column and the help text follows; Left returns to 0, and
  // Down from 0 reaches index 2 on the next row.
  Frame(window, {VirtualKey::Right});
  EXPECT_EQ(window.HelpWindow.Text, "Junk");
  Frame(window);
  Frame(window, {VirtualKey::Left});
  Frame(window);
  Frame(window, {VirtualKey::Down});
  EXPECT_EQ(window.Index, 2);
  EXPECT_EQ(window.HelpWindow.Text, "");  // Item 9 has no description.

  // For the hero, the seed it may not use is greyed.
  window.Close();
  EXPECT_FALSE(window.HelpWindow.IsOpen());
  window.OpenFor(1);
  EXPECT_EQ(TextLayer(window.ContentSheet, 24, 16),
            Expected(320, 224, {{8, 24, 3, "Item9"}, {128, 24, 3, ":  1"}}, 24, 16));

  // In battle the list is four rows at the bottom of the screen.
  window.Close();
  battle.SetScene(TRuxgSystem::kSceneBattle);
  // In the battle scene the same list opens lower, at y 160, with a four-row page.
  window.OpenFor(0);
  EXPECT_EQ(window.Y, 160);
  EXPECT_EQ(window.PageRows, 4);
}

TEST_F(ListWindows, SkillListShowsCostsAndTheActorsStatusInTheMenu) {
  TRuxDataBase& db = battle.db;
  for (auto [term, text] : {std::pair{128, "L"}, {129, "H"}, {130, "S"}, {126, "Fine"}})
    db.Vocabulary().SetTerm(term, text);
  TRuxSkillItem& heal = db.Skill().Get(1);
  heal.Scope = 3;
  heal.AffectHp = true;
  heal.SpCost = 5;
  heal.Description = "Cure";
  TRuxSkillItem& big = db.Skill().Get(2);
  big.Scope = 3;
  big.AffectHp = true;
  big.SpCost = 50;               // More than the hero has.
  db.Skill().Get(3).SpCost = 7;  // An attack: not for the menu.
  TRuxgPlayerItem& hero = battle.Actor(1);
  hero.LearnSkill(2);
  hero.LearnSkill(3);
  hero.Hp = 9;
  battle.SetScene(TRuxgSystem::kSceneMenu);

  TRuxSkillWindow window(battleParts);
  // Skill 2 costs more SP than the hero's 40 and skill 3 has no scope set, so both are drawn in
  // colour 3 in the menu.
  window.OpenFor(1);
  EXPECT_EQ(window.Y, 64);
  EXPECT_EQ(window.Height, 176);
  EXPECT_EQ(window.ItemCount, 3);
  EXPECT_EQ(window.HelpWindow.Text, "Cure");
  EXPECT_EQ(TextLayer(window.ContentSheet, 0, 40), Expected(320, 192,
                                                            {{8, 8, 0, "Skill1"},
                                                             {128, 8, 0, "-  5"},
                                                             {168, 8, 3, "Skill2"},
                                                             {288, 8, 3, "- 50"},
                                                             {8, 24, 3, "Skill3"},
                                                             {128, 24, 3, "-  7"}},
                                                            0, 40));
  // Name, level, condition, HP (low: colour 4) and SP with their maxima.
  ASSERT_TRUE(window.StatusWindow.IsOpen());
  EXPECT_EQ(TextLayer(window.StatusWindow.WindowSheet, 0, 32), Expected(320, 32,
                                                                        {{8, 8, 0, "Hero"},
                                                                         {88, 8, 1, "L"},
                                                                         {100, 8, 0, " 1"},
                                                                         {132, 8, 0, "Fine"},
                                                                         {192, 8, 1, "H"},
                                                                         {204, 8, 4, "  9"},
                                                                         {222, 8, 0, "/ 40"},
                                                                         {258, 8, 1, "S"},
                                                                         {270, 8, 0, " 40"},
                                                                         {288, 8, 0, "/ 40"}}));

  // SelectSkill takes a skill id and moves the cursor to that skill's row.
  window.SelectSkill(3);
  EXPECT_EQ(window.Index, 2);
  window.SelectSkill(4);  // Not known: the cursor stays.
  EXPECT_EQ(window.Index, 2);

  // Half-cost armor halves the shown cost, rounding up.
  db.Item().Get(5).Type = TRuxItemRecord::kArmor;
  db.Item().Get(5).HalfSpCost = true;
  hero.SetEquipmentRaw(2, 5);
  window.Close();
  EXPECT_FALSE(window.StatusWindow.IsOpen());
  battle.SetScene(TRuxgSystem::kSceneBattle);
  // In battle no status window opens, every skill is drawn in colour 0, and the halved costs round
  // up: 5 to 3, 50 to 25 and 7 to 4.
  window.OpenFor(1);
  EXPECT_EQ(window.Y, 160);
  EXPECT_FALSE(window.StatusWindow.IsOpen());
  EXPECT_EQ(TextLayer(window.ContentSheet, 0, 40), Expected(320, 96,
                                                            {{8, 8, 0, "Skill1"},
                                                             {128, 8, 0, "-  3"},
                                                             {168, 8, 0, "Skill2"},
                                                             {288, 8, 0, "- 25"},
                                                             {8, 24, 0, "Skill3"},
                                                             {128, 24, 0, "-  4"}},
                                                            0, 40));
}
