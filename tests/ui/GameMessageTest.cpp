#include "ui/GameMessage.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "data/DataBaseObj.h"
#include "data/Messages.h"
#include "device/Devices.h"
#include "device/OrlithCodePage.h"
#include "graphics/SystemGraphicRig.h"
#include "shell/ShellRig.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/WorldRig.h"

namespace {

constexpr int kKeys[] = {VirtualKey::Down,  VirtualKey::Up,    VirtualKey::Left,
                         VirtualKey::Right, VirtualKey::Enter, VirtualKey::Escape};

// A message window on a headless program: actors 1 "Ren", 2 "Aya", 3 "Kit" (renamed
// "Kip" in the game) with Aya leading the party, 100 gold, the field scene.
class MessageWindowTest : public ::testing::Test {
protected:
  MessageWindowTest() {
    rig::Paint(graphic);
    dataBase.Player().GetOrCreate(1)->Name = "Ren";
    dataBase.Player().GetOrCreate(2)->Name = "Aya";
    dataBase.Player().GetOrCreate(3)->Name = "Kit";
    dataBase.Vocabulary().SetTerm(95, "G");
    DataBase = &dataBase;
    actors->ResetActors();
    actors->Get(3).SetName("Kip");
    partyInfo->AddMember(2);
    partyInfo->Gold = 100;
    // No map here: the window stays where the page places it (the party's place on a
    // map moving it is tested with a map below).
    shell.system.MessageAvoidPlayer = false;
    Build(false);
  }
  ~MessageWindowTest() override { DataBase = nullptr; }

  // A new window, for test play or not.
  void Build(bool testPlay) {
    window = std::make_unique<TRuxMessageWindow>(
        TRuxWindowParts{graphic, shell.draw, shell.input, dataBase, shell.state}, testPlay);
  }

  // One frame with these keys newly pressed (and held), then the window's Update.
  void Frame(const std::vector<int>& keys = {}) {
    for (int key : kKeys) shell.host.SetKeyDown(key, false);
    shell.host.SetKeyDown(VirtualKey::Shift, false);
    shell.input.Sample();
    for (int key : keys) shell.host.SetKeyDown(key, true);
    shell.input.Sample();
    shell.input.Poll();
    window->Update();
  }
  // Frames until the page is typed and input is taken (the idle frame after the last
  // glyph included); at most `limit`.
  int TypeAll(int limit = 400) {
    int frames = 0;
    while ((!window->TextComplete() || window->TypeWait > 0) && frames < limit) {
      Frame();
      ++frames;
    }
    return frames;
  }
  // A page of these lines, fully open at once.
  void Page(std::initializer_list<std::string> lines) {
    window->Continued = true;
    window->Open();
    for (const std::string& line : lines) window->AddLine(line);
  }
  // Colour of the first text pixel in the text layer's cell at (x, y), or -1.
  int InkColour(int x, int y) {
    for (int i = y; i < y + 16; ++i)
      for (int j = x; j < x + 6; ++j) {
        const int colour = rig::SwatchColour(window->ContentSheet.ScanLine(i)[j]);
        if (colour >= 0) return colour;
      }
    return -1;
  }

  TShellRig shell;
  TRuxSystemGraphic graphic;
  TRuxDataBase dataBase;
  TRuxgPlayer* const actors = &shell.state.Player();
  TRuxgPartyInfo* const partyInfo = &shell.state.PartyInfo();
  std::unique_ptr<TRuxMessageWindow> window;
};

}  // namespace

TEST(MessageText, ReadBracketNumberTakesTheLongestLeadingInteger) {
  struct Case {
    const char* text;
    int32_t value;
    size_t end;
  };
  const Case cases[] = {
      {"[12]z", 12, 4},
      {"[3x]", 3, 4},
      {"[x]", -1, 3},
      {"[-7]", -7, 4},
      {"[]", -1, 2},
      {"[-]", -1, 3},
      {"x[5]", -1, 0},
      {"[42", 42, 3},
      {"", -1, 0},
      // Digits stop where the next one would leave 32 bits.
      {"[99999999999]", 999999999, 13},
      {"[-2147483648]", -2147483647 - 1, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    size_t position = 0;
    EXPECT_EQ(ReadBracketNumber(c.text, position), c.value);
    EXPECT_EQ(position, c.end);
  }
}

TEST_F(MessageWindowTest, AddLineExpandsNamesVariablesAndEscapes) {
  shell.system.SetVariable(5, -42);
  struct Case {
    std::string text, line;
  };
  const Case cases[] = {
      {"Hi \\N[3]!", "Hi Kip!"},           // Actor 3, in the party or not.
      {"\\n[0] here", "Aya here"},         // 0 is the leader; any case.
      {"\\V[5] and \\v[x]", "-42 and 0"},  // Variable -1 reads 0.
      {"a\\\\N[1]", "a\\\\N[1]"},          // A doubled backslash stays as two.
      {"a\\_b",
       "a\x01"
       "b"},                             // Thin space.
      {"\\C[2]\\.x\\", "\\C[2]\\.x\\"},  // Typing codes stay in the line.
      {"\x82\\N[1]", "\x82\\N[1]"},      // A lead byte takes its pair along.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Page({c.text});
    ASSERT_EQ(window->LineCount(), 1);
    EXPECT_EQ(window->Lines[0], c.line);
  }
  Page({"1", "2", "3", "4", "5"});
  EXPECT_EQ(window->Lines, (std::vector<std::string>{"1", "2", "3", "4"}));

  for (const char* missing : {"\\N[9]", "\\N", "\\N[x]"}) {
    SCOPED_TRACE(missing);
    Page({});
    try {
      window->AddLine(missing);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), Msg::kInvalidHero);
    }
  }
  partyInfo->RemoveMember(2);
  Page({});
  EXPECT_THROW(window->AddLine("\\N[0]"), std::runtime_error);
}

// After each frame: line * 1000 + pen x, until the page and its idle frame are done.
TEST_F(MessageWindowTest, TypingFramesFollowTheSpeed) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<int> frames;
  };
  const Case cases[] = {
      // Speed 1: two single-byte characters per frame.
      {"speed 1", "\\S[1]abcd", {12, 1000, 2000}},
      // Speed s: s div 2 idle frames after a single-byte character.
      {"speed 3", "\\S[3]ab", {6, 6, 1000, 1000, 2000}},
      {"speed 4", "\\S[4]ab", {6, 6, 6, 1000, 1000, 1000, 2000}},
      // A double-byte character is followed by s idle frames.
      {"double byte",
       "\\S[4]\x82\xA0"
       "b",
       {12, 12, 12, 12, 12, 1000, 1000, 1000, 2000}},
      // "$A" is one symbol of 12 pixels, "$$" one dollar of 6, even at speed 1.
      {"symbols", "$A$$x", {12, 18, 1000, 2000}},
      // The thin space advances 3.
      {"thin space", "a\\_b", {9, 1000, 2000}},
      // A doubled backslash prints one; at speed 1 it pairs with the next character.
      {"backslash", "\\\\ab", {12, 1000, 2000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Page({c.line, "z"});
    std::vector<int> frames;
    while (!window->TextComplete() && frames.size() < 50) {
      Frame();
      frames.push_back(window->TypeLine * 1000 + window->TypeX);
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(window->TypeWait, 1);  // One idle frame before input is taken.
  }
}

// In a UTF-8 game a character is as long as its lead byte says, and 6 pixels a byte wide.
TEST_F(MessageWindowTest, Utf8CharactersTypeWholeAtSixPixelsAByte) {
  SetGameCodePage("UTF-8");
  Page({"\xE3\x81\x82\\N[1]"});
  EXPECT_EQ(window->Lines[0],
            "\xE3\x81\x82"
            "Ren");
  // A sequence cut short takes only its continuation bytes: the code after it still works.
  Page({"\xE3\x81\\N[1]"});
  EXPECT_EQ(window->Lines[0],
            "\xE3\x81"
            "Ren");
  Page(
      {"\\S[1]\xE3\x81\x82"
       "b\xD0\x98",
       "z"});
  std::vector<int> frames;
  while (!window->TextComplete() && frames.size() < 50) {
    Frame();
    frames.push_back(window->TypeLine * 1000 + window->TypeX);
  }
  // "あ" alone (18), then "b" alone before a lead byte (24), then "И" (36, the line's end).
  EXPECT_EQ(frames, (std::vector<int>{18, 24, 1000, 2000}));
  SetGameCodePage("Shift-JIS");
}

TEST_F(MessageWindowTest, ColourAndSpeedCodesTakeNoFrameAndClampTheirValues) {
  struct Case {
    std::string codes;
    int colour, speed;
  };
  const Case cases[] = {
      {"\\C[3]", 3, 1},        {"\\c[19]", 19, 1},     {"\\C[3]\\C[25]", 3, 1},
      {"\\C[3]\\C[-1]", 3, 1}, {"\\C[3]\\C[x]", 3, 1}, {"\\S[0]", 0, 1},
      {"\\s[99]", 0, 20},      {"\\S[7]\\S[x]", 0, 1}, {"\\S[7]", 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes);
    Page({c.codes + "abcd"});
    Frame();
    EXPECT_EQ(window->TextColor, c.colour);
    EXPECT_EQ(window->TextSpeed, c.speed);
    EXPECT_EQ(window->TypeX, c.speed == 1 ? 12 : 6);  // Typing went on in the same frame.
    EXPECT_EQ(InkColour(8, 8), c.colour);
  }
}

TEST_F(MessageWindowTest, PausesWaitsAndInstantTyping) {
  // "\." waits 15 frames, "\|" 60: the next glyph comes that many frames later.
  for (auto [code, pause] : {std::pair{".", 15}, std::pair{"|", 60}}) {
    SCOPED_TRACE(code);
    Page({std::string("a\\") + code + "b"});
    Frame();  // "a" at speed 1 alone, since the backslash ends the group.
    EXPECT_EQ(window->TypeX, 6);
    Frame();  // The code ends the frame's typing.
    for (int frame = 0; frame < pause; ++frame) Frame();
    EXPECT_EQ(window->TypeX, 6);
    Frame();
    EXPECT_TRUE(window->TextComplete());
  }

  // "\!" holds the typing until decision or cancel.
  Page({"a\\!b"});
  Frame();
  Frame();
  EXPECT_TRUE(window->WaitForKey);
  for (int frame = 0; frame < 30; ++frame) Frame();
  EXPECT_EQ(window->TypeX, 6);
  Frame({VirtualKey::Escape});
  EXPECT_FALSE(window->WaitForKey);
  EXPECT_TRUE(window->TextComplete());

  // "\>" types the rest of its line at once, and with it the next line's first glyph;
  // that line types at its speed again.
  Page({"\\S[4]a\\>bcdef", "\\S[4]xy"});
  std::vector<int> frames;
  while (!window->TextComplete() && frames.size() < 20) {
    Frame();
    frames.push_back(window->TypeLine * 1000 + window->TypeX);
  }
  EXPECT_EQ(frames, (std::vector<int>{6, 6, 6, 1006, 1006, 1006, 2000}));

  // "\<" ends an instant run within the line.
  Page({"\\>ab\\<cd"});
  Frame();
  EXPECT_EQ(window->TypeX, 12);
  Frame();
  EXPECT_TRUE(window->TextComplete());
}

TEST_F(MessageWindowTest, ShiftTypesAtOnceOnlyInTestPlay) {
  for (bool testPlay : {false, true}) {
    SCOPED_TRACE(testPlay);
    Build(testPlay);
    Page({"\\S[20]abcdef", "ghij"});
    for (int key : kKeys) shell.host.SetKeyDown(key, false);
    shell.host.SetKeyDown(VirtualKey::Shift, true);
    shell.input.Sample();
    shell.input.Poll();
    window->Update();
    EXPECT_EQ(window->TextComplete(), testPlay);
  }
}

TEST_F(MessageWindowTest, LinesAreClippedAtTheRightMarginNeverWrapped) {
  const std::string sixty(60, 'x');
  for (bool face : {false, true}) {
    SCOPED_TRACE(face);
    shell.system.FaceName = face ? "Faces" : "";
    shell.system.MessageFromEvent = true;
    shell.system.FaceRight = 1;  // On the right, so text still starts at 8.
    Page({sixty});
    TypeAll();
    const int last = face ? 37 : 49;  // Pen x 222 with a face, 294 without.
    EXPECT_EQ(InkColour(8 + 6 * last, 8), 0);
    EXPECT_EQ(InkColour(8 + 6 * (last + 1), 8), -1);
  }
  shell.system.FaceRight = 0;  // On the left, text starts at 80.
  Page({"ab"});
  TypeAll();
  EXPECT_EQ(InkColour(8, 8), -1);
  EXPECT_EQ(InkColour(80, 8), 0);
}

TEST_F(MessageWindowTest, PlainMessageClosesOnAKeyOrByItself) {
  Page({"ab"});
  EXPECT_EQ(TypeAll(), 2);  // One frame of typing and one idle frame.
  for (int frame = 0; frame < 10; ++frame) Frame();
  EXPECT_TRUE(window->IsActive());
  Frame({VirtualKey::Enter});
  EXPECT_TRUE(window->IsClosing());
  EXPECT_EQ(window->CloseStep, 1);
  for (int frame = 0; frame < 7; ++frame) Frame();
  EXPECT_FALSE(window->IsVisible());
  EXPECT_TRUE(window->Lines.empty());
  EXPECT_FALSE(window->Continued);

  Page({"ab\\^"});
  TypeAll();
  Frame();
  EXPECT_TRUE(window->IsClosing());
}

TEST_F(MessageWindowTest, ChoicesWriteTheCursorOrTheCancelCase) {
  uint8_t slot = 200;
  struct Case {
    const char* name;
    int cancelChoice;
    std::vector<std::vector<int>> keys;
    int result;
    bool closing;
  };
  const Case cases[] = {
      {"decide first", 0, {{VirtualKey::Enter}}, 0, true},
      {"down then decide", 0, {{VirtualKey::Down}, {}, {VirtualKey::Enter}}, 1, true},
      {"up wraps to last", 0, {{VirtualKey::Up}, {}, {VirtualKey::Enter}}, 2, true},
      {"cancel does nothing", 0, {{VirtualKey::Escape}}, 200, false},
      {"cancel chooses case 1", 2, {{VirtualKey::Escape}}, 1, true},
      {"separate cancel case", 5, {{VirtualKey::Down}, {}, {VirtualKey::Escape}}, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    slot = 200;
    Page({"Which?"});
    for (const char* choice : {"Red", "Green", "Blue"}) window->AddChoice(choice);
    window->CancelChoice = c.cancelChoice;
    window->ResultSlot = TRuxResultSlot([&slot] { return &slot; });
    EXPECT_EQ(window->TopMargin, 24);  // The cursor list starts under the one line.
    EXPECT_EQ(window->Lines[1], "  Red");
    TypeAll();
    EXPECT_TRUE(window->CursorActive);
    EXPECT_EQ(window->GetCursorRect(1), (TOrlithRect{10, 40, 310, 56}));
    for (const std::vector<int>& keys : c.keys) Frame(keys);
    EXPECT_EQ(slot, c.result);
    EXPECT_EQ(window->IsClosing(), c.closing);
  }

  // A face on the left moves the cursor list right of it.
  shell.system.FaceName = "Faces";
  shell.system.MessageFromEvent = true;
  shell.system.FaceRight = 0;
  Page({"Which?"});
  window->AddChoice("Yes");
  TypeAll();
  EXPECT_EQ(window->GetCursorRect(0), (TOrlithRect{82, 24, 310, 40}));
}

TEST_F(MessageWindowTest, InnOfferBuzzesWhenTheGoldIsShort) {
  uint8_t slot = 200;
  for (int32_t gold : {10, 100}) {
    SCOPED_TRACE(gold);
    partyInfo->Gold = gold;
    slot = 200;
    Page({"Stay for 50 G?"});
    window->AddChoice("Stay");
    window->AddChoice("Leave");
    window->CancelChoice = 2;
    window->InnPending = true;
    window->InnPrice = 50;
    window->ResultSlot = TRuxResultSlot([&slot] { return &slot; });
    TypeAll();
    Frame({VirtualKey::Enter});
    if (gold < 50) {
      EXPECT_EQ(slot, 200);
      EXPECT_TRUE(window->IsActive());
      Frame({VirtualKey::Escape});
      EXPECT_EQ(slot, 1);
    } else {
      EXPECT_EQ(slot, 0);
    }
    EXPECT_TRUE(window->IsClosing());
    EXPECT_TRUE(window->InnPending);  // The interpreter applies it once the window is gone.
  }
}

TEST_F(MessageWindowTest, NumberInputEditsDigitsUnderTheCursor) {
  Page({"How many?"});
  window->NumberDigits = 3;
  window->NumberVariable = 7;
  TypeAll();
  Frame();  // Input begins: the digits' cursor.
  EXPECT_EQ(window->Columns, 3);
  EXPECT_EQ(window->GetCursorRect(2), (TOrlithRect{40, 24, 54, 40}));
  Frame({VirtualKey::Up});  // 100
  Frame();
  Frame({VirtualKey::Right});
  Frame();
  Frame({VirtualKey::Right});
  Frame();
  Frame({VirtualKey::Down});  // 109: down from 0 wraps to 9.
  EXPECT_EQ(window->NumberValue, 109);
  EXPECT_EQ(shell.system.GetVariable(7), 0);
  window->Draw();
  // The digits in colour 0 at 20, 32 and 44 on the row under the text.
  EXPECT_EQ(InkColour(20, 24), 0);
  EXPECT_EQ(InkColour(44, 24), 0);
  Frame();
  Frame({VirtualKey::Enter});
  EXPECT_EQ(shell.system.GetVariable(7), 109);
  EXPECT_TRUE(window->IsClosing());
}

TEST_F(MessageWindowTest, ANumberInputOfMillionsOfDigitsOffersWhatTheWindowHolds) {
  // Found by the event fuzzer: every frame built and drew a text of that many digits.
  Page({"How many?"});
  window->NumberDigits = 9999999;
  TypeAll();
  Frame();
  EXPECT_EQ(window->Columns, 32);  // More than the window's width holds.
  Frame({VirtualKey::Up});         // The first digit: far beyond a 32-bit value.
  EXPECT_EQ(window->NumberValue, 2147483647);
  window->Draw();
  EXPECT_EQ(InkColour(20, 24), 0);
}

TEST_F(MessageWindowTest, OpenPlacesThePageAndTakesOverAClosingWindow) {
  shell.system.MessagePosition = 1;
  window->Open();
  EXPECT_EQ(window->Y, 80);
  EXPECT_EQ(window->OpenStep, 1);  // Animated: the window was not in use.
  for (int frame = 0; frame < 7; ++frame) Frame();
  EXPECT_TRUE(window->IsActive());
  window->AddLine("x");
  TypeAll();
  Frame({VirtualKey::Enter});
  ASSERT_EQ(window->CloseStep, 1);
  // A message in the same frame takes the window over, fully open, placed anew.
  shell.system.MessagePosition = 0;
  window->Open();
  EXPECT_EQ(window->CloseStep, 0);
  EXPECT_EQ(window->OpenStep, 8);
  EXPECT_EQ(window->Y, 0);

  // Transparent: frame and background are gone, text and face remain.
  shell.system.MessageTransparent = 1;
  window->Close();
  window->Open();
  EXPECT_TRUE(window->WindowSheet.Transparent);
  EXPECT_FALSE(window->IsOpaqueAndActive());
  EXPECT_EQ(window->FrameSheet.ScanLine(0)[0], 0);
  EXPECT_EQ(window->FrameSheet.ScanLine(40)[160], 0);
}

TEST_F(MessageWindowTest, GoldWindowOpensOnRequestOnlyOnTheField) {
  shell.system.MessagePosition = 0;
  Page({"\\$Price"});
  EXPECT_TRUE(window->GoldWindow.IsOpen());
  EXPECT_EQ(window->GoldWindow.Y, 208);  // Under a window at the top.
  window->Close();
  EXPECT_FALSE(window->GoldWindow.IsOpen());

  shell.system.MessagePosition = 2;
  Page({"a\\$b"});
  EXPECT_FALSE(window->GoldWindow.IsOpen());  // Only when typed.
  TypeAll();
  EXPECT_TRUE(window->GoldWindow.IsOpen());
  EXPECT_EQ(window->GoldWindow.Y, 0);
  EXPECT_EQ(window->GoldWindow.X, 232);

  // In battle: at the bottom fully open, no gold, and closing removes it at once.
  window->Close();
  shell.system.Scene = TRuxgSystem::kSceneBattle;
  shell.system.MessagePosition = 0;
  window->Open();
  EXPECT_EQ(window->Y, 160);
  EXPECT_EQ(window->OpenStep, 8);
  window->AddLine("\\$Loot");
  EXPECT_FALSE(window->GoldWindow.IsOpen());
  window->StartClosing();
  EXPECT_FALSE(window->IsVisible());
}

TEST_F(MessageWindowTest, DrawShowsFaceAndABlinkingArrowWhenTheTextIsDone) {
  shell.system.FaceName = "Faces";
  shell.system.MessageFromEvent = true;
  shell.system.FaceRight = 1;
  shell.system.FaceSheet.Palette = graphic.Graphic.Palette;
  shell.system.FaceSheet.FillRect(shell.system.FaceSheet.GetRect(), 5);
  shell.system.FaceSheet.UpdateColors();
  shell.system.MessagePosition = 2;
  Page({"ab"});
  TOrlithBoard& board = *shell.draw.ScreenBoard();
  auto arrowShown = [&] {
    board.Clear();
    window->Draw();
    return board.Pixel(160 - 8 + 4, 240 - 8 + 4) == graphic.Graphic.Colors()[rig::kDownArrow];
  };
  EXPECT_FALSE(arrowShown());  // Still typing.
  EXPECT_EQ(board.Pixel(256 + 10, 160 + 16 + 10), shell.system.FaceSheet.Colors()[5]);
  TypeAll();
  std::vector<bool> blinks;
  for (int frame = 0; frame < 41; ++frame) {
    blinks.push_back(arrowShown());
    Frame();
  }
  // Frame counter 0 when the text was done; one idle frame has passed since.
  EXPECT_TRUE(blinks[0]);
  EXPECT_TRUE(blinks[18]);
  EXPECT_FALSE(blinks[19]);
  EXPECT_FALSE(blinks[38]);
  EXPECT_TRUE(blinks[39]);
}

TEST(MessagePool, LinesComeOutInTheOrderTheyWentIn) {
  TRuxMessagePool pool;
  for (const char* line : {"Ren grew to level 2!", "", "HP rose."}) pool.Push(line);
  EXPECT_EQ(pool.Count(), 3);
  EXPECT_EQ(pool.Pop(), "Ren grew to level 2!");
  EXPECT_EQ(pool.Pop(), "");
  EXPECT_EQ(pool.Pop(), "HP rose.");
  EXPECT_EQ(pool.Pop(), "");  // Empty pool.
  pool.Push("x");
  pool.Clear();
  EXPECT_EQ(pool.Count(), 0);
}

// The message window on the field: updated in the field's frame, placed away from
// the party, drawn over the map, and hiding the map rows behind it only while opaque.
TEST(MessageOnField, FieldFrameTypesPlacesAndDrawsTheWindow) {
  worldtest::TWorldRig rig;
  rig.WriteTileSet(0);  // Every tile transparent: the panorama shows through.
  TRuxMap& map = rig.WriteMap(1, 20, 40);
  map.PanoramaUsed = true;
  map.PanoramaName = "Back";
  map.SaveMapFile(rig.Folder() + "/" + TRuxMap::MapFileName(1));
  rig.WritePicture("Back", 64, 64, [](int, int) { return 9; });
  rig.mapTree.GetOrCreate(1);
  rig.mapTree.StartLocation.PartyMapID = 1;
  rig.mapTree.StartLocation.PartyX = 10;
  rig.mapTree.StartLocation.PartyY = 2;
  rig.saveData->NewGame();
  TRuxMessageWindow window(
      {rig.saveData->System().SystemGraphic, rig.draw, rig.input, rig.dataBase, *rig.saveData},
      false);
  MessageWindow = &window;
  rig.saveData->System().MessagePosition = 1;

  // Near the top of the map the party stands high on the screen: the window goes down.
  ASSERT_LE(rig.saveData->Party().ScreenY(), 112);
  window.Open();
  EXPECT_EQ(window.Position, 2);
  window.Close();
  rig.saveData->Party().PlaceAt(1, 10, 38);
  ASSERT_GE(rig.saveData->Party().ScreenY(), 152);
  window.Open();
  EXPECT_EQ(window.Position, 0);
  window.Close();
  rig.saveData->System().MessageAvoidPlayer = false;
  window.Open();
  EXPECT_EQ(window.Position, 1);
  window.AddLine("ab");

  for (int frame = 0; frame < 6; ++frame) rig.field->Update();  // The opening.
  EXPECT_FALSE(window.IsActive());
  EXPECT_TRUE(window.Lines[0] == "ab" && window.TypeX == 0);
  rig.field->Update();  // Fully open, and typing starts in the same frame.
  EXPECT_TRUE(window.IsActive());
  EXPECT_TRUE(window.TextComplete());

  const TOrlithBoard& board = *rig.draw.ScreenBoard();
  const uint16_t panorama = board.Pixel(0, 0);
  rig.field->Draw();
  EXPECT_EQ(board.Pixel(2, 2), panorama);
  EXPECT_NE(board.Pixel(2, 120), panorama);  // Inside the middle window.

  rig.saveData->System().MessageTransparent = 1;
  window.Close();
  window.Open();
  for (int frame = 0; frame < 8; ++frame) rig.field->Update();
  rig.field->Draw();
  EXPECT_EQ(board.Pixel(2, 120), panorama);  // The map shows through.

  // Closing: the window is no longer continued once a frame begins with it closing,
  // and the last closing frame is drawn even when the loop lags.
  window.StartClosing();
  EXPECT_TRUE(window.Continued);
  rig.field->Update();
  EXPECT_FALSE(window.Continued);
  bool forced = false;
  for (int frame = 0; frame < 7; ++frame) {
    rig.field->Update();
    forced = forced || rig.field->ForceDraw;
  }
  EXPECT_TRUE(forced);
  EXPECT_FALSE(window.IsVisible());
  MessageWindow = nullptr;
}

TEST(MessageOnField, PartyStandsAndNoMenuOpensWhileAMessageIsShown) {
  worldtest::TWorldRig rig;
  rig.WriteMap(1, 20, 15);
  rig.mapTree.GetOrCreate(1);
  rig.mapTree.StartLocation.PartyMapID = 1;
  rig.mapTree.StartLocation.PartyX = 5;
  rig.mapTree.StartLocation.PartyY = 5;
  rig.saveData->NewGame();
  TRuxMessageWindow window(
      {rig.saveData->System().SystemGraphic, rig.draw, rig.input, rig.dataBase, *rig.saveData},
      false);
  MessageWindow = &window;
  // Pressed on every other frame, so that cancel counts as newly pressed again.
  auto frames = [&](int key, int count) {
    for (int frame = 0; frame < count; ++frame) {
      rig.host.SetKeyDown(key, frame % 2 == 0);
      rig.input.Sample();
      rig.input.Poll();
      rig.field->Update();
    }
    rig.host.SetKeyDown(key, false);
  };
  window.Open();
  window.AddLine("Wait.");
  frames(VirtualKey::Escape, 6);  // Still opening: cancel neither closes it nor asks for the menu.
  EXPECT_TRUE(window.IsVisible());
  EXPECT_FALSE(rig.saveData->Party().MenuRequested);
  frames(VirtualKey::Down, 30);
  EXPECT_EQ(rig.saveData->Party().Y, 5);
  window.Close();
  frames(VirtualKey::Down, 30);
  EXPECT_GT(rig.saveData->Party().Y, 5);
  MessageWindow = nullptr;
}

// The inn rest that follows a stay: the music fades, the screen goes dark for the inn
// music and the party recovers, then the map's music and picture come back; the message
// window is gone.
TEST(MessageOnField, InnRestFadesToTheInnMusicAndBack) {
  worldtest::TWorldRig rig;
  rig.WriteMap(1, 20, 15);
  rig.mapTree.GetOrCreate(1);
  rig.mapTree.StartLocation.PartyMapID = 1;
  rig.dataBase.Player().GetOrCreate(1);
  rig.saveData->NewGame();
  rig.saveData->PartyInfo().AddMember(1);
  rig.saveData->Player().Get(1).MaxHpBonus = 50;
  rig.saveData->Player().Get(1).Hp = 1;
  TRuxMessageWindow window(
      {rig.saveData->System().SystemGraphic, rig.draw, rig.input, rig.dataBase, *rig.saveData},
      false);
  MessageWindow = &window;
  TRuxMusic field, inn;
  field.Name = "Field";
  inn.Name = "Inn";
  rig.saveData->System().PlayMusic(field);
  rig.saveData->System().SetSystemMusic(smInn, inn);
  window.Open();
  window.AddLine("Good night.");
  const uint64_t before = rig.draw.Ticks();
  rig.field->StayAtInn();
  EXPECT_GT(rig.saveData->Player().Get(1).MaxHp(), 1);
  EXPECT_EQ(rig.saveData->Player().Get(1).Hp,
            rig.saveData->Player().Get(1).MaxHp());  // Fully recovered.
  EXPECT_FALSE(window.IsVisible());
  EXPECT_EQ(rig.saveData->System().CurrentMusic.Name, "Field");
  EXPECT_EQ(rig.draw.ScreenBoard()->Brightness, 100);
  // Two fades of 34 frames at step 3; without an audio module nothing plays, so the
  // dark pause is one frame.
  EXPECT_EQ(rig.draw.Ticks(), before + 34 + 1 + 34);
  MessageWindow = nullptr;
}
