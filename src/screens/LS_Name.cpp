// The name-entry scene: the face, the six slots of the name and the two letter pages.
#include "screens/LS_Name.h"

#include <array>

#include "battle/LGD_Player.h"
#include "device/MultiInput.h"
#include "device/OrlithCodePage.h"
#include "device/OrlithDraw.h"
#include "graphics/GR_System.h"
#include "shell/GameFolders.h"
#include "shell/GameMain.h"
#include "world/LGD_System.h"
#include "shell/GamePictures.h"

namespace {

constexpr int kFaceCells = 4;  // Columns of a face file.
constexpr double kFadeStep = 20;

bool Triggered(int button) { return (MultiInput->Trigger() >> button) & 1u; }
bool Repeated(int button) { return (MultiInput->Repeat() >> button) & 1u; }

// Letter cells are the letter and a blank; ".." cells are two blanks that can be typed;
// "" cells are empty. Page 1 holds letters of the Windows-1251 code page.
using TPage = std::array<std::string_view, TRuxNameInputWindow::kRows * TRuxNameInputWindow::kColumns>;

constexpr TPage kLatin = {
    "A\xA0", "B ", "C ", "D ", "E ", "F ", "G ", "H ", "I ", "J ",  //
    "K ", "L ", "M ", "N ", "O ", "P ", "Q ", "R ", "S ", "T ",     //
    "U ", "V ", "W ", "X ", "Y ", "Z ", "  ", "  ", "  ", "  ",     //
    "a ", "b ", "c ", "d ", "e ", "f ", "g ", "h ", "i ", "j ",     //
    "k ", "l ", "m ", "n ", "o ", "p ", "q ", "r ", "s ", "t ",     //
    "u ", "v ", "w ", "x ", "y ", "z ", "  ", "  ", "  ", "  ",     //
    "1 ", "2 ", "3 ", "4 ", "5 ", "6 ", "7 ", "8 ", "9 ", "0 ",     //
    "  ", "  ", "  ", "  ", "  ", ". ", "! ", "* ", "= ", "- ",     //
    ", ", "$ ", "; ", "\x40 ", "& ", "? ", "<\xD0\xF3\xF1\xF1>", "", "<Done>", "",
};

constexpr TPage kCyrillic = {
    "\xC0 ", "\xC1 ", "\xC2 ", "\xC3 ", "\xC4 ", "\xC5 ", "\xA8 ", "\xC6 ", "\xC7 ", "\xC8 ",  //
    "\xC9 ", "\xCA ", "\xCB ", "\xCC ", "\xCD ", "\xCE ", "\xCF ", "\xD0 ", "\xD1 ", "\xD2 ",  //
    "\xD3 ", "\xD4 ", "\xD5 ", "\xD6 ", "\xD7 ", "\xD8 ", "\xD9 ", "\xDA ", "\xDB ", "\xDC ",  //
    "\xDD ", "\xDE ", "\xDF ", "  ", "  ", "  ", "  ", "  ", "  ", "  ",                      //
    "\xE0 ", "\xE1 ", "\xE2 ", "\xE3 ", "\xE4 ", "\xE5 ", "\xB8 ", "\xE6 ", "\xE7 ", "\xE8 ",  //
    "\xE9 ", "\xEA ", "\xEB ", "\xEC ", "\xED ", "\xEE ", "\xEF ", "\xF0 ", "\xF1 ", "\xF2 ",  //
    "\xF3 ", "\xF4 ", "\xF5 ", "\xF6 ", "\xF7 ", "\xF8 ", "\xF9 ", "\xFA ", "\xFB ", "\xFC ",  //
    "\xFD ", "\xFE ", "\xFF ", "  ", "  ", ". ", "! ", "* ", "= ", "- ",                     //
    "  ", "  ", "  ", "  ", "  ", "? ", "<Engl>", "", "<Done>", "",
};

}  // namespace

// ---- Name window ----

void TRuxNameViewWindow::SetText(std::string_view text) {
  // Only whole characters are kept, so that a double-byte character is never split at
  // the end; an odd length is padded so that every slot has its two bytes.
  const TOrlithCodePage& codePage = GameCodePage();
  size_t kept = 0;
  while (kept < text.size()) {
    const size_t length = size_t(codePage.CharLength(text, kept));
    if (kept + length > kMaxBytes) break;
    kept += length;
  }
  Text.assign(text.substr(0, kept));
  if (Text.size() % 2 != 0) Text += ' ';
  LeftMargin = 48 + 16 * int(Text.size() / 2);
  Refresh();
}

void TRuxNameViewWindow::Refresh() {
  TRuxWindow::Refresh();
  for (int i = 0; i < kSlots; ++i) {
    const size_t start = 2 * size_t(i);
    const std::string_view slot = Text.size() >= start + 2 ? std::string_view(Text).substr(start, 2) : "__";
    DrawText(48 + 16 * i, 8, true, 0, slot);
  }
}

// ---- Letter window ----

std::string_view TRuxNameInputWindow::CellText(int page, int row, int column) {
  if (page < 0 || page > 1 || row < 0 || row >= kRows || column < 0 || column >= kColumns) return {};
  return (page == 0 ? kLatin : kCyrillic)[size_t(row * kColumns + column)];
}

void TRuxNameInputWindow::SetCursorCell(int column, int row) {
  Column = column;
  Row = row;
  ComposeItem(0, false);
  LeftMargin = CellX(column);
  TopMargin = 16 * row + 8;
  ItemWidth = CellText(Page, row, column).starts_with('<') ? 36 : 12;
  BlinkCounter = 0;
  ComposeItem(0, false);
}

void TRuxNameInputWindow::SetPage(int page) {
  Page = page;
  Refresh();
}

void TRuxNameInputWindow::Refresh() {
  TRuxWindow::Refresh();
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      const std::string_view text = CellText(Page, row, column);
      if (!text.empty()) DrawText(CellX(column), 16 * row + 8, true, 0, text);
    }
}

void TRuxNameInputWindow::Update() {
  TRuxWindow::Update();
  int c = Column, r = Row;
  if (Repeated(InputButton::Down)) r = (r + 1) % kRows;
  if (Repeated(InputButton::Up)) r = (r + kRows - 1) % kRows;
  if (Repeated(InputButton::Right)) c = (c + 1) % kColumns;
  if (Repeated(InputButton::Left)) c = (c + kColumns - 1) % kColumns;
  if (CellText(Page, r, c).empty()) {
    if (Repeated(InputButton::Right)) c = (c + 1) % kColumns;
    if (Repeated(InputButton::Left)) c = (c + kColumns - 1) % kColumns;
    if (CellText(Page, r, c).empty()) c = (c + kColumns - 1) % kColumns;
  }
  if (c != Column || r != Row) {
    if (RuxgSystem) RuxgSystem->PlaySystemSound(ssCursor);
    SetCursorCell(c, r);
  }
}

// ---- Scene ----

TRuxNameScene::TRuxNameScene(TRuxSystemGraphic& graphic)
    : FaceWindow(graphic), NameWindow(graphic), LetterWindow(graphic), m_graphic(graphic) {
  Reset();
}

void TRuxNameScene::Reset() {
  TRuxScene::Reset();
  Entered = false;
  FaceWindow.Close();
  NameWindow.Close();
  LetterWindow.Close();
  Face.Release();
  ActorId = 0;
  Page = 0;
  ShowCurrentName = false;
}

void TRuxNameScene::Enter() {
  TRuxgPlayerItem& actor = RuxgPlayer->Get(ActorId);
  const std::string faceName = actor.ActorFaceName();
  if (!faceName.empty()) {
    const int index = actor.ActorFaceIndex();
    Face.SetSize(kFaceSize, kFaceSize);
    LoadGamePicture(Face, faceName, (index % kFaceCells) * kFaceSize, (index / kFaceCells) * kFaceSize);
    Face.Transparent = true;
  }
  if (TOrlithBoard* board = OrlithDraw->ScreenBoard()) board->Clear();
  OrlithDraw->Present();
  Entered = true;
  // The tables have two pages; any other page would show an empty grid to be stuck in.
  if (Page != 1) Page = 0;

  FaceWindow.Open(32, 8, 64, 64, false);
  NameWindow.Open(96, 40, 192, 32, false);
  NameWindow.SetCursorVisible(true);
  NameWindow.LeftMargin = 48;
  NameWindow.TopMargin = 8;
  NameWindow.ItemWidth = 12;
  NameWindow.CursorHeight = 16;
  NameWindow.ItemCount = 1;
  NameWindow.Text.clear();
  LetterWindow.Open(32, 72, 256, 160, false);
  LetterWindow.SetCursorActive(true);
  LetterWindow.LeftMargin = 8;
  LetterWindow.TopMargin = 8;
  LetterWindow.ItemWidth = 12;
  LetterWindow.CursorHeight = 16;
  LetterWindow.ItemCount = 1;
  LetterWindow.Column = 0;
  LetterWindow.Row = 0;
  LetterWindow.Page = 0;
  LetterWindow.SetPage(Page);
  NameWindow.SetText(ShowCurrentName ? actor.GetName() : std::string());
  FadeIn(kFadeStep);
}

void TRuxNameScene::Leave() {
  FadeOut(kFadeStep);
  if (TOrlithBoard* board = OrlithDraw->ScreenBoard()) board->Clear();
  OrlithDraw->Present();
  Reset();
  RuxgSystem->Scene = TRuxgSystem::kSceneField;
}

void TRuxNameScene::Decide() {
  const int row = LetterWindow.Row, column = LetterWindow.Column;
  const bool commandRow = row == TRuxNameInputWindow::kCommandRow;
  if (commandRow && column == TRuxNameInputWindow::kDoneColumn) {
    RuxgSystem->PlaySystemSound(ssDecision);
    TRuxgPlayerItem& actor = RuxgPlayer->Get(ActorId);
    if (NameWindow.Text.empty()) {
      NameWindow.SetText(actor.GetName());
      return;
    }
    actor.SetName(NameWindow.Text);
    Leave();
  } else if (commandRow && column == TRuxNameInputWindow::kPageSwitchColumn) {
    RuxgSystem->PlaySystemSound(ssDecision);
    Page = 1 - Page;
    LetterWindow.SetPage(Page);
  } else if (NameWindow.Text.size() > TRuxNameViewWindow::kMaxBytes - 2) {
    RuxgSystem->PlaySystemSound(ssBuzzer);
  } else {
    RuxgSystem->PlaySystemSound(ssDecision);
    NameWindow.SetText(NameWindow.Text + std::string(TRuxNameInputWindow::CellText(LetterWindow.Page, row, column)));
    if (NameWindow.Text.size() == TRuxNameViewWindow::kMaxBytes)
      LetterWindow.SetCursorCell(TRuxNameInputWindow::kDoneColumn, TRuxNameInputWindow::kCommandRow);
  }
}

void TRuxNameScene::Update() {
  if (!Entered) Enter();
  FaceWindow.Update();
  NameWindow.Update();
  LetterWindow.Update();
  if (Triggered(InputButton::Decision)) {
    Decide();
    // Done with a name ends the scene; nothing of it is left to cancel into.
    if (!Entered) return;
  }
  if (Triggered(InputButton::Cancel)) {
    RuxgSystem->PlaySystemSound(ssCancel);
    if (NameWindow.Text.size() >= 2) NameWindow.SetText(NameWindow.Text.substr(0, NameWindow.Text.size() - 2));
  }
}

void TRuxNameScene::Draw() {
  if (!Entered) return;
  TOrlithBoard* board = OrlithDraw->ScreenBoard();
  const TOrlithPaletteEntry background = m_graphic.BackgroundColor();
  board->FillColor({0, 0, 320, 240}, background.Red, background.Green, background.Blue);
  FaceWindow.Draw();
  NameWindow.Draw();
  LetterWindow.Draw();
  if (Face.Pixels()) board->Draw(40, 16, Face.GetRect(), Face);
}
