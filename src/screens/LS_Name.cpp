// The name-entry scene: the face, the six slots of the name and the two letter pages.
#include "screens/LS_Name.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "base/GameFolders.h"
#include "base/GamePictures.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithCodePage.h"
#include "device/OrlithDraw.h"
#include "graphics/GR_System.h"
#include "world/LGD_Player.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

// Face index 5 is column 5 % 4 = 1 and row 5 / 4 = 1, so it is read at (kFaceSize, kFaceSize).
constexpr int kFaceCells = 4;  // Columns of a face file.
constexpr double kFadeStep = 20;

bool Triggered(const TRuxWindowParts& parts, int button) {
  return (parts.Input().Trigger() >> button) & 1u;
}
// Repeat, unlike trigger, fires again while a button is held, so a held direction keeps the cursor
// moving.
bool Repeated(const TRuxWindowParts& parts, int button) {
  return (parts.Input().Repeat() >> button) & 1u;
}

// The letters as Unicode text, turned into the game's code page when a page is shown:
// "" marks an empty cell, " " a blank that types one blank; the command cells' labels
// are chosen apart.
using TPage = std::array<const char*, TRuxNameInputWindow::kRows * TRuxNameInputWindow::kColumns>;

// Each row of ten cells is a row of the grid. Cells with text "<>" get their label from
// LetterCells when they are command cells.
constexpr TPage kLatin = {
    "A", "B", "C", "D", "E", "F", "G",  "H", "I",  "J",  //
    "K", "L", "M", "N", "O", "P", "Q",  "R", "S",  "T",  //
    "U", "V", "W", "X", "Y", "Z", " ",  " ", " ",  " ",  //
    "a", "b", "c", "d", "e", "f", "g",  "h", "i",  "j",  //
    "k", "l", "m", "n", "o", "p", "q",  "r", "s",  "t",  //
    "u", "v", "w", "x", "y", "z", " ",  " ", " ",  " ",  //
    "1", "2", "3", "4", "5", "6", "7",  "8", "9",  "0",  //
    " ", " ", " ", " ", " ", ".", "!",  "*", "=",  "-",  //
    ",", "$", ";", "@", "&", "?", "<>", "",  "<>", "",
};

constexpr TPage kCyrillic = {
    "А", "Б", "В", "Г", "Д", "Е", "Ё",  "Ж", "З",  "И",  //
    "Й", "К", "Л", "М", "Н", "О", "П",  "Р", "С",  "Т",  //
    "У", "Ф", "Х", "Ц", "Ч", "Ш", "Щ",  "Ъ", "Ы",  "Ь",  //
    "Э", "Ю", "Я", " ", " ", " ", " ",  " ", " ",  " ",  //
    "а", "б", "в", "г", "д", "е", "ё",  "ж", "з",  "и",  //
    "й", "к", "л", "м", "н", "о", "п",  "р", "с",  "т",  //
    "у", "ф", "х", "ц", "ч", "ш", "щ",  "ъ", "ы",  "ь",  //
    "э", "ю", "я", " ", " ", ".", "!",  "*", "=",  "-",  //
    " ", " ", " ", " ", " ", "?", "<>", "",  "<>", "",
};

// For code pages without Cyrillic letters: the accented letters of Latin-1, which the
// game's font draws.
constexpr TPage kAccented = {
    "À", "Á", "Â", "Ã", "Ä", "Å", "Æ",  "Ç", "È",  "É",  //
    "Ê", "Ë", "Ì", "Í", "Î", "Ï", "Ð",  "Ñ", "Ò",  "Ó",  //
    "Ô", "Õ", "Ö", "Ø", "Ù", "Ú", "Û",  "Ü", "Ý",  "Þ",  //
    " ", " ", " ", " ", " ", " ", " ",  " ", " ",  " ",  //
    "à", "á", "â", "ã", "ä", "å", "æ",  "ç", "è",  "é",  //
    "ê", "ë", "ì", "í", "î", "ï", "ð",  "ñ", "ò",  "ó",  //
    "ô", "õ", "ö", "ø", "ù", "ú", "û",  "ü", "ý",  "þ",  //
    "ß", "ÿ", " ", " ", " ", ".", "!",  "*", "=",  "-",  //
    " ", " ", " ", " ", " ", "?", "<>", "",  "<>", "",
};

// What the page-switch cell of the first page says, by what the second page holds.
constexpr const char* kCyrillicLabel = "Русс";
constexpr const char* kAccentedLabel = "ÀÉÎÕ";
constexpr const char* kLatinLabel = "Engl";
constexpr const char* kDoneLabel = "Done";
// Every command cell's text is six bytes, brackets included: 36 pixels, whatever the code
// page. A label of double-byte letters keeps two of them.
constexpr size_t kLabelBytes = 6;

// The Unicode characters of UTF-8 text (the tables above are well formed).
std::u32string Characters(std::string_view utf8) {
  // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
  // otherwise four. For bytes D0 81, c = 0xD0 & 0x1F = 0x10, then 0x10 << 6 | 0x01 = 0x401.
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto byte = [&](size_t k) { return char32_t(static_cast<unsigned char>(utf8[k])); };
    const char32_t first = byte(i);
    const int length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
    char32_t c = length == 1   ? first
                 : length == 2 ? first & 0x1F
                 : length == 3 ? first & 0x0F
                               : first & 0x07;
    // A sequence cut short at the end of the text keeps the bits read so far, and i then passes
    // the end.
    for (int k = 1; k < length && i + size_t(k) < utf8.size(); ++k)
      c = c << 6 | (byte(i + size_t(k)) & 0x3F);
    out += c;
    i += size_t(length);
  }
  return out;
}

// The text in the code page, or empty when the code page lacks any of its characters.
std::string Encode(const TOrlithCodePage& codePage, std::string_view utf8) {
  std::string bytes;
  for (char32_t c : Characters(utf8)) {
    const std::string character = codePage.FromUnicode(c);
    if (character.empty()) return {};
    bytes += character;
  }
  return bytes;
}

// "<label>" with as many whole characters of the label as fit.
std::string Label(const TOrlithCodePage& codePage, std::string_view utf8) {
  std::string inside;
  for (char32_t c : Characters(utf8)) {
    const std::string character = codePage.FromUnicode(c);
    if (character.empty() || inside.size() + character.size() + 2 > kLabelBytes) break;
    inside += character;
  }
  return "<" + inside + ">";
}

// Empty cells count as held, so only the letters decide.
bool HoldsAll(const TOrlithCodePage& codePage, const TPage& page) {
  return std::all_of(page.begin(), page.end(), [&](const char* letter) {
    return !Encode(codePage, letter).empty() || !*letter;
  });
}

// Both pages' cells in the game's bytes, for the code page they were made for.
struct TLetterCells {
  std::string CodePageName;
  std::array<std::string, 2 * std::tuple_size_v<TPage>> Cells;
};

// The cells are built once per code page and rebuilt when its name changes. Cells[0] marks a
// finished build; it is never empty afterwards, because an unencodable letter falls back to a
// blank.
const TLetterCells& LetterCells() {
  static TLetterCells cells;
  const TOrlithCodePage& codePage = GameCodePage();
  if (cells.CodePageName == codePage.Name() && !cells.Cells[0].empty()) return cells;
  // The second page is Cyrillic only if every Cyrillic cell encodes; otherwise it holds the
  // accented letters.
  const bool cyrillic = HoldsAll(codePage, kCyrillic);
  const TPage* pages[2] = {&kLatin, cyrillic ? &kCyrillic : &kAccented};
  // The switch on the first page names the second page, and the switch on the second page names
  // the Latin one.
  const char* switchLabels[2] = {cyrillic ? kCyrillicLabel : kAccentedLabel, kLatinLabel};
  for (int page = 0; page < 2; ++page)
    for (int row = 0; row < TRuxNameInputWindow::kRows; ++row)
      for (int column = 0; column < TRuxNameInputWindow::kColumns; ++column) {
        const size_t cell = size_t(row * TRuxNameInputWindow::kColumns + column);
        // Page 1 starts after all cells of page 0, so cell (row, column) of page 1 is at
        // tuple_size + row * kColumns + column.
        std::string& text = cells.Cells[size_t(page) * std::tuple_size_v<TPage> + cell];
        const char* letter = (*pages[page])[cell];
        if (!TRuxNameInputWindow::IsCommandCell(row, column)) {
          text = *letter ? Encode(codePage, letter) : std::string();
          // Not text = " ": GCC 12 warns of a restrict overlap that cannot happen (its bug
          // 105329) when a one-letter literal is assigned in optimised builds.
          if (*letter && text.empty()) text.assign(1, ' ');
        } else {
          text = Label(codePage, column == TRuxNameInputWindow::kDoneColumn ? kDoneLabel
                                                                            : switchLabels[page]);
        }
      }
  // Recorded last, so a build interrupted part-way is not mistaken for a cached one.
  cells.CodePageName = codePage.Name();
  return cells;
}

}  // namespace

// ---- Name window ----

std::vector<size_t> TRuxNameViewWindow::CharacterStarts() const {
  // Byte offsets where each character begins; CharLength lets double-byte characters span two
  // bytes.
  const TOrlithCodePage& codePage = GameCodePage();
  std::vector<size_t> starts;
  for (size_t at = 0; at < Text.size(); at += size_t(codePage.CharLength(Text, at)))
    starts.push_back(at);
  return starts;
}

void TRuxNameViewWindow::SetText(std::string_view text) {
  // Whole characters only, so that a double-byte character is never split.
  const TOrlithCodePage& codePage = GameCodePage();
  size_t kept = 0;
  // Keeps at most kSlots characters. The name cursor then sits after the last one: 3 characters
  // give 48 + 16 * 3 = 96.
  for (int count = 0; kept < text.size() && count < kSlots; ++count)
    kept += size_t(codePage.CharLength(text, kept));
  Text.assign(text.substr(0, kept));
  LeftMargin = 48 + 16 * CharacterCount();
  Refresh();
}

void TRuxNameViewWindow::DeleteLast() {
  const std::vector<size_t> starts = CharacterStarts();
  // The text is cut where the last character begins; an empty name stays as it is.
  if (!starts.empty()) SetText(Text.substr(0, starts.back()));
}

void TRuxNameViewWindow::Refresh() {
  TRuxWindow::Refresh();
  const std::vector<size_t> starts = CharacterStarts();
  // Each slot, 16 pixels apart from x = 48, shows its character, or "__" when the name is shorter.
  for (size_t i = 0; i < size_t(kSlots); ++i) {
    std::string_view slot = "__";
    if (i < starts.size()) {
      const size_t end = i + 1 < starts.size() ? starts[i + 1] : Text.size();
      slot = std::string_view(Text).substr(starts[i], end - starts[i]);
    }
    DrawText(48 + 16 * int(i), 8, true, 0, slot);
  }
}

// ---- Letter window ----

std::string TRuxNameInputWindow::CellText(int page, int row, int column) {
  // Positions outside the grid read as empty, like an empty cell, which Update steps over.
  if (page < 0 || page > 1 || row < 0 || row >= kRows || column < 0 || column >= kColumns)
    return {};
  return LetterCells().Cells[size_t(page * kRows * kColumns + row * kColumns + column)];
}

void TRuxNameInputWindow::SetCursorCell(int column, int row) {
  Column = column;
  Row = row;
  ComposeItem(0, false);
  LeftMargin = CellX(column);
  TopMargin = 16 * row + 8;
  // Command cells, whose text begins with '<', get the wider cursor.
  ItemWidth = CellText(Page, row, column).starts_with('<') ? kCommandWidth : kLetterWidth;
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
      const std::string text = CellText(Page, row, column);
      if (!text.empty()) DrawText(CellX(column), 16 * row + 8, true, 0, text);
    }
}

void TRuxNameInputWindow::Update() {
  TRuxWindow::Update();
  int c = Column, r = Row;
  // Every direction wraps: Up from row 0 goes to row kRows - 1.
  if (Repeated(Parts, InputButton::Down)) r = (r + 1) % kRows;
  if (Repeated(Parts, InputButton::Up)) r = (r + kRows - 1) % kRows;
  if (Repeated(Parts, InputButton::Right)) c = (c + 1) % kColumns;
  if (Repeated(Parts, InputButton::Left)) c = (c + kColumns - 1) % kColumns;
  // Landing on an empty cell moves one cell further in the horizontal direction pressed. If the
  // cell is still empty, or the move was vertical, it steps one cell left.
  if (CellText(Page, r, c).empty()) {
    if (Repeated(Parts, InputButton::Right)) c = (c + 1) % kColumns;
    if (Repeated(Parts, InputButton::Left)) c = (c + kColumns - 1) % kColumns;
    if (CellText(Page, r, c).empty()) c = (c + kColumns - 1) % kColumns;
  }
  // The sound and the cursor move happen only when the cell changed.
  if (c != Column || r != Row) {
    Parts.State().System().PlaySystemSound(ssCursor);
    SetCursorCell(c, r);
  }
}

// ---- Scene ----

TRuxNameScene::TRuxNameScene(TRuxGame& game)
    : FaceWindow(game),
      NameWindow(game),
      LetterWindow(game),
      m_game(game),
      m_graphic(game.State().System().SystemGraphic) {
  // Reset leaves Entered false, so the first Update builds the screen.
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
  // The next entry starts on the first page with an empty name unless a caller sets Page and
  // ShowCurrentName after Reset.
  ShowCurrentName = false;
}

void TRuxNameScene::Enter() {
  TRuxgPlayerItem& actor = m_game.State().Player().Get(ActorId);
  const std::string faceName = actor.ActorFaceName();
  if (!faceName.empty()) {
    const int index = actor.ActorFaceIndex();
    Face.SetSize(kFaceSize, kFaceSize);
    LoadGamePicture(Face, faceName, (index % kFaceCells) * kFaceSize,
                    (index / kFaceCells) * kFaceSize);
    Face.Transparent = true;
  }
  // The screen board can be absent; then nothing is cleared.
  if (TOrlithBoard* board = m_game.Draw().ScreenBoard()) board->Clear();
  m_game.Draw().Present();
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
  LetterWindow.Open(32, 72, 256, 160, false);
  LetterWindow.SetCursorActive(true);
  LetterWindow.LeftMargin = 8;
  LetterWindow.TopMargin = 8;
  LetterWindow.ItemWidth = 12;
  LetterWindow.CursorHeight = 16;
  LetterWindow.ItemCount = 1;
  LetterWindow.Column = 0;
  LetterWindow.Row = 0;
  // The window's page is set to 0 before SetPage gives it the scene's page and draws the grid.
  LetterWindow.Page = 0;
  LetterWindow.SetPage(Page);
  NameWindow.SetText(ShowCurrentName ? actor.GetName() : std::string());
  FadeIn(kFadeStep);
}

void TRuxNameScene::Leave() {
  FadeOut(kFadeStep);
  if (TOrlithBoard* board = m_game.Draw().ScreenBoard()) board->Clear();
  m_game.Draw().Present();
  // Reset after the fade closes the windows and lets the next entry build everything afresh.
  Reset();
  m_game.State().System().Scene = TRuxgSystem::kSceneField;
}

void TRuxNameScene::Decide() {
  const int row = LetterWindow.Row, column = LetterWindow.Column;
  const bool commandRow = row == TRuxNameInputWindow::kCommandRow;
  if (commandRow && column == TRuxNameInputWindow::kDoneColumn) {
    m_game.State().System().PlaySystemSound(ssDecision);
    TRuxgPlayerItem& actor = m_game.State().Player().Get(ActorId);
    // Done on an empty name does not leave; it puts the actor's current name back for editing.
    if (NameWindow.Text.empty()) {
      NameWindow.SetText(actor.GetName());
      return;
    }
    actor.SetName(NameWindow.Text);
    Leave();
  } else if (commandRow && column == TRuxNameInputWindow::kPageSwitchColumn) {
    m_game.State().System().PlaySystemSound(ssDecision);
    // Flips between pages 0 and 1.
    Page = 1 - Page;
    LetterWindow.SetPage(Page);
  } else if (NameWindow.CharacterCount() >= TRuxNameViewWindow::kSlots) {
    m_game.State().System().PlaySystemSound(ssBuzzer);
  } else {
    m_game.State().System().PlaySystemSound(ssDecision);
    // LetterWindow.Page is always the page SetPage last drew, so the typed cell is the one shown.
    NameWindow.SetText(NameWindow.Text +
                       TRuxNameInputWindow::CellText(LetterWindow.Page, row, column));
    // Filling the last slot moves the cursor to Done.
    if (NameWindow.CharacterCount() == TRuxNameViewWindow::kSlots)
      LetterWindow.SetCursorCell(TRuxNameInputWindow::kDoneColumn,
                                 TRuxNameInputWindow::kCommandRow);
  }
}

void TRuxNameScene::Update() {
  if (!Entered) Enter();
  FaceWindow.Update();
  NameWindow.Update();
  LetterWindow.Update();
  if (Triggered(m_game, InputButton::Decision)) {
    Decide();
    // Done with a name ends the scene; nothing of it is left to cancel into.
    if (!Entered) return;
  }
  // Cancel deletes one character and plays the sound even when the name is already empty.
  if (Triggered(m_game, InputButton::Cancel)) {
    m_game.State().System().PlaySystemSound(ssCancel);
    NameWindow.DeleteLast();
  }
}

void TRuxNameScene::Draw() {
  // Before Enter there are no windows to draw.
  if (!Entered) return;
  TOrlithBoard* board = m_game.Draw().ScreenBoard();
  const TOrlithPaletteEntry background = m_graphic.BackgroundColor();
  board->FillColor({0, 0, 320, 240}, background.Red, background.Green, background.Blue);
  FaceWindow.Draw();
  NameWindow.Draw();
  LetterWindow.Draw();
  // The face is drawn last, 8 pixels inside the face window at (32, 8).
  if (!Face.Empty()) board->Draw(40, 16, Face.GetRect(), Face);
}
