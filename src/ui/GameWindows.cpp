// Windows: frame, text ring, cursor, scrolling, open and close animation; gold, help,
// item and skill lists.
#include "ui/GameWindows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/DataBaseObj.h"
#include "device/Devices.h"
#include "device/Extended.h"
#include "device/MultiInput.h"
#include "device/OrlithCodePage.h"
#include "device/OrlithDraw.h"
#include "graphics/GR_System.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

// Color numbers handed to DrawText for usable and greyed entries and for term labels.
constexpr int kUsableColor = 0, kUnusableColor = 3, kLabelColor = 1;
// The item and skill lists open taller in the menu than in battle.
constexpr int kMenuListHeight = 208, kSkillMenuListHeight = 176, kBattleListTop = 160,
              kBattleListHeight = 80;

bool InMenu(const TRuxgSystem& system) { return system.Scene == TRuxgSystem::kSceneMenu; }

// Formats one int into a 16-byte buffer, which snprintf cuts short if needed; for example ": %2d"
// with 5 gives ":  5".
std::string Format(const char* format, int value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// True when bit number `button` of the mask is set: mask 0b0100 with button 2 gives true.
bool Held(uint16_t buttons, int button) { return (buttons >> button) & 1u; }

}  // namespace

// Takes the system graphic from the game system in the game's state.
TRuxWindowParts::TRuxWindowParts(const TRuxGame& game)
    : TRuxWindowParts(game.State().System().SystemGraphic, game.Draw(), game.Input(),
                      game.DataBase(), game.State()) {}

TRuxgSystem& TRuxWindowParts::System() const { return m_state->System(); }

TRuxWindow::TRuxWindow(const TRuxWindowParts& parts) : Parts(parts), Graphic(parts.Graphic()) {}

// The row is counted from TopRow, so the rectangle lies on the visible page. Example: Columns 2,
// ColumnWidth 160, ItemWidth 144, TopRow 1 and index 5 give left 164, top 24 and the rectangle
// 164,24 to 316,40.
TOrlithRect TRuxWindow::GetCursorRect(int index) const {
  const int left = (index % Columns) * ColumnWidth + LeftMargin - 4;
  const int top = (index / Columns - TopRow) * RowHeight + TopMargin;
  return {left, top, left + ItemWidth + 8, top + CursorHeight};
}

// The row is taken modulo PageRows + 1, the number of rows in the ring, so a cell does not move
// when the list scrolls. Example: PageRows 4, Columns 2 and index 10 give row 5, which wraps to
// ring row 0 at top 8.
TOrlithRect TRuxWindow::GetItemRect(int index) const {
  const int left = (index % Columns) * ColumnWidth + LeftMargin - 4;
  const int top = ((index / Columns) % (PageRows + 1)) * RowHeight + TopMargin;
  return {left, top, left + ItemWidth + 8, top + CursorHeight};
}

void TRuxWindow::DrawItem(int, int, int) {}

// Columns must be set before this call, because ColumnWidth is derived from it. The rest of the
// layout is reset here: Height 80 gives PageRows (80 - 16) / 16 = 4. ItemCount starts as PageRows,
// so owners set their count after the call.
void TRuxWindow::Open(int x, int y, int width, int height, bool animate) {
  X = x;
  Y = y;
  Width = width;
  Height = height;
  ColumnWidth = Width / Columns;
  RowHeight = 16;
  PageRows = (Height - 16) / 16;
  LeftMargin = 8;
  TopMargin = 8;
  ItemWidth = ColumnWidth - 16;
  CursorHeight = 16;
  ItemCount = PageRows;
  Index = 0;
  TopRow = 0;
  CursorVisible = false;
  CursorActive = false;
  BlinkCounter = 0;
  FrameCounter = 0;

  for (TOrlithSheet* sheet : {&WindowSheet, &FrameSheet, &ContentSheet}) {
    sheet->Palette = Graphic.Graphic.Palette;
    sheet->UpdateColors();
  }
  WindowSheet.SetSize(Width, Height);
  Graphic.DrawWindowFrame(WindowSheet, 0, 0, Width, Height);
  FrameSheet.SetSize(Width, Height);
  // FrameSheet keeps a clean copy of the frame so that single cells, or the whole page, can later
  // be restored from it.
  FrameSheet.CopyRect(0, 0, WindowSheet.GetRect(), WindowSheet);
  // The sheet is one row taller than the window so that the ring holds PageRows + 1 rows.
  ContentSheet.SetSize(Width, Height + 16);
  ContentSheet.FillRect(ContentSheet.GetRect(), 0);
  ContentSheet.Transparent = true;

  OpenStep = animate ? 1 : 8;
  // A close that began in this frame (step 1) is called off, so the reopened window does not count
  // as closing. Later close steps are left as they are.
  if (CloseStep == 1) CloseStep = 0;
}

void TRuxWindow::OpenAndRefresh(int x, int y, int width, int height, bool animate) {
  Open(x, y, width, height, animate);
  Refresh();
}

// The frame is restored at the page-relative cell first. Then comes the cursor: blink frame
// (BlinkCounter / 10) % 2 while it is active, frame 1 when it is only visible. Last, the item's
// ring cell is copied over it, so the text lies on top of the cursor.
void TRuxWindow::ComposeItem(int index, bool withCursor) {
  const TOrlithRect cell = GetCursorRect(index);
  WindowSheet.CopyRect(cell.Left, cell.Top, cell, FrameSheet);
  if (CursorVisible && withCursor)
    Graphic.DrawCursor(WindowSheet, cell, CursorActive ? (BlinkCounter / 10) % 2 : 1);
  WindowSheet.CopyRect(cell.Left, cell.Top, GetItemRect(index), ContentSheet);
}

// Rebuilds the page that starts at TopRow from the clean frame and an emptied ring. Cells are
// composed without the cursor; Update draws it again when BlinkCounter next reaches a multiple of
// 10.
void TRuxWindow::Refresh() {
  WindowSheet.CopyRect(0, 0, FrameSheet.GetRect(), FrameSheet);
  ContentSheet.FillRect(ContentSheet.GetRect(), 0);
  for (int n = 0; n < PageRows * Columns; ++n) {
    const int index = TopRow * Columns + n;
    // A negative index has no item: a list scrolled above its start draws nothing.
    if (index >= 0 && index < ItemCount) {
      const TOrlithRect cell = GetItemRect(index);
      DrawItem(cell.Left + 4, cell.Top, index);
    }
    ComposeItem(index, false);
  }
}

// Only at TopRow 0 do ring rows and page rows line up, so only then can the text be copied
// straight into the picture. Width is estimated as 6 pixels per byte plus 1, so "Gold" gives 25.
void TRuxWindow::DrawText(int x, int y, bool showNow, int color, std::string_view text) {
  Graphic.DrawText(ContentSheet, x, y, color, text);
  if (showNow && TopRow == 0) {
    const int width = 6 * static_cast<int>(text.size()) + 1;
    WindowSheet.CopyRect(x, y + 2, {x, y + 2, x + width, y + 2 + 13}, ContentSheet);
  }
}

// The old cell loses its cursor first. The index is clamped, and an empty list gives 0. The page
// moves, through a full Refresh, only when the new row lies off the page: PageRows 4, TopRow 0 and
// row 6 set TopRow to 3.
void TRuxWindow::SetIndex(int index) {
  ComposeItem(Index, false);
  Index = std::max(0, std::min(index, ItemCount - 1));
  const int row = Index / Columns;
  if (row < TopRow) SetTopRow(row);
  else if (row >= TopRow + PageRows) SetTopRow(row - PageRows + 1);
}

void TRuxWindow::SetTopRow(int row) {
  TopRow = row;
  Refresh();
}

// Hiding the cursor also deactivates it. Either way the blink restarts and the current cell is
// redrawn at once.
void TRuxWindow::SetCursorVisible(bool visible) {
  CursorVisible = visible;
  if (!visible) CursorActive = false;
  BlinkCounter = 0;
  ComposeItem(Index, true);
}

void TRuxWindow::SetCursorActive(bool active) {
  CursorActive = active;
  if (active) CursorVisible = true;
  BlinkCounter = 0;
  ComposeItem(Index, true);
}

// The row entering below goes into the ring cell it shares with row TopRow - 1, which is no longer
// shown. The offset of minus one row keeps the old view for now, and Update brings it to 0.
void TRuxWindow::ScrollDown() {
  for (int n = 0; n < Columns; ++n) {
    const int index = (TopRow + PageRows) * Columns + n;
    const TOrlithRect cell = GetItemRect(index);
    ContentSheet.FillRect(cell, 0);
    if (index < ItemCount) DrawItem(cell.Left + 4, cell.Top, index);
  }
  ++TopRow;
  ScrollOffset = -RowHeight;
}

// Works like ScrollDown for the row entering above. An index below 0 gets a cleared cell with no
// text.
void TRuxWindow::ScrollUp() {
  for (int n = 0; n < Columns; ++n) {
    const int index = (TopRow - 1) * Columns + n;
    const TOrlithRect cell = GetItemRect(index);
    ContentSheet.FillRect(cell, 0);
    if (index >= 0 && index < ItemCount) DrawItem(cell.Left + 4, cell.Top, index);
  }
  --TopRow;
  ScrollOffset = RowHeight;
}

// Copies the ring onto the page in two parts, because the first visible row can sit anywhere in
// the ring. Example: PageRows 4, TopRow 3 and ScrollOffset 0 copy ring rows 3 and 4 (from y 56) to
// y 8, then ring rows 0 and 1 to y 40. The double modulo keeps a negative TopRow in range.
void TRuxWindow::ComposeRows() {
  WindowSheet.CopyRect(0, 0, FrameSheet.GetRect(), FrameSheet);
  const int ring = PageRows + 1;
  const int first = ((TopRow % ring) + ring) % ring;
  const int upper =
      std::min(RowHeight * (PageRows - first + 1) - ScrollOffset, RowHeight * PageRows);
  const int start = ScrollOffset + RowHeight * first;
  WindowSheet.CopyRect(0, TopMargin, {0, start + TopMargin, Width, start + TopMargin + upper},
                       ContentSheet);
  WindowSheet.CopyRect(0, TopMargin + upper, {0, TopMargin, Width, TopMargin + start - RowHeight},
                       ContentSheet);
}

void TRuxWindow::MoveCursor() {
  // An empty list has nowhere to move (and the wrapping below would divide by zero).
  if (ItemCount <= 0) return;
  const uint16_t repeat = Parts.Input().Repeat();
  // A single column wraps around only when the whole list fits on the page; a longer list stops at
  // its ends.
  if (Columns == 1) {
    if (PageRows < ItemCount) {
      if (Held(repeat, InputButton::Down)) Index = std::min(Index + 1, ItemCount - 1);
      if (Held(repeat, InputButton::Up)) Index = std::max(Index - 1, 0);
    } else {
      if (Held(repeat, InputButton::Down)) Index = (Index + 1) % ItemCount;
      if (Held(repeat, InputButton::Up)) Index = (Index + ItemCount - 1) % ItemCount;
    }
  } else {
    // Down moves one row and stops at the last item: with Columns 2 and 5 items, index 2 goes to
    // 4. It is allowed while the cursor is not in the last row, or while rows remain below the
    // page.
    if (Held(repeat, InputButton::Down) &&
        (Index < ItemCount - Columns || Columns * (TopRow + PageRows) < ItemCount))
      Index = std::min(Index + Columns, ItemCount - 1);
    if (Held(repeat, InputButton::Up) && Index >= Columns) Index = std::max(Index - Columns, 0);
    if (Held(repeat, InputButton::Right)) Index = std::min(Index + 1, ItemCount - 1);
    if (Held(repeat, InputButton::Left)) Index = std::max(Index - 1, 0);
  }
  if (Index < 0) Index = 0;
  if (Index < TopRow * Columns) ScrollUp();
  else if (Index >= (TopRow + PageRows) * Columns) ScrollDown();
}

void TRuxWindow::Close() {
  SetCursorVisible(false);
  OpenStep = 0;
  CloseStep = 0;
  WindowSheet.Release();
  FrameSheet.Release();
  ContentSheet.Release();
}

// The picture is redrawn without the cursor before it shrinks. Update advances CloseStep and
// closes the window when it reaches 8.
void TRuxWindow::StartClosing() {
  if (!IsOpen()) return;
  Refresh();
  SetCursorVisible(false);
  OpenStep = 0;
  CloseStep = 1;
}

// Opening advances only while the window is not closing. When closing reaches 8 the window is
// closed, unless it was reopened in the meantime (OpenStep not 0); in that case only the closing
// ends.
void TRuxWindow::Update() {
  ++FrameCounter;
  if (!IsClosing()) {
    if (OpenStep >= 1 && OpenStep <= 7) ++OpenStep;
  } else {
    ++CloseStep;
  }
  if (CloseStep >= 8) {
    if (OpenStep == 0) Close();
    CloseStep = 0;
  }
  if (!IsActive() || !CursorVisible) return;

  // The cursor follows keys only while no scroll is running. A move plays the cursor sound, clears
  // the old cell and restarts the blink.
  if (ScrollOffset == 0) {
    if (CursorActive) {
      const int previous = Index;
      MoveCursor();
      if (Index != previous) {
        Parts.System().PlaySystemSound(ssCursor);
        ComposeItem(previous, false);
        BlinkCounter = 0;
      }
    }
    // The cursor's animation frame changes every 10 frames.
    if (BlinkCounter % 10 == 0) ComposeItem(Index, true);
    ++BlinkCounter;
  }
  // A scroll started just above already moves in this frame: 16 pixels take 4 frames.
  if (ScrollOffset != 0) {
    // Never past 0: a row height that is no multiple of 4 would swing around it forever.
    ScrollOffset = ScrollOffset < 0 ? std::min(ScrollOffset + 4, 0) : std::max(ScrollOffset - 4, 0);
    // At rest the page is composed once more and the cursor cell cleared; the reset BlinkCounter
    // makes the next frame draw the cursor.
    if (ScrollOffset == 0) {
      ComposeRows();
      BlinkCounter = 0;
      ComposeItem(Index, false);
    }
  }
}

void TRuxWindow::Draw() {
  if (!IsOpen()) return;
  TOrlithBoard* board = Parts.Draw().ScreenBoard();
  if (!board) return;
  // While a scroll runs, the page is composed every frame from the moving offset.
  if (ScrollOffset != 0) ComposeRows();

  // Squeezed toward the middle line while opening or closing; computed in extended
  // precision like every real-valued formula of the game.
  TExtended squeeze;
  // Example: Height 80 and OpenStep 4 give (1 - 3/7) / 2 ≈ 0.286 and a shrink of 22, so rows Y+22
  // to Y+58 are drawn. OpenStep 1 gives a shrink of 40, and nothing is drawn. CloseStep k looks
  // the same as OpenStep 8 - k.
  if (CloseStep == 8) squeeze = 0.5L;
  else if (CloseStep >= 1 && CloseStep <= 7) squeeze = static_cast<TExtended>(CloseStep) / 7 / 2;
  else if (OpenStep >= 1 && OpenStep <= 8)
    squeeze = (1 - static_cast<TExtended>(OpenStep - 1) / 7) / 2;
  else squeeze = 0.5L;
  const int shrink = static_cast<int>(ExtTrunc(Height * squeeze));
  if (Height - 2 * shrink > 0)
    board->StretchDraw({X, Y + shrink, X + Width, Y + Height - shrink}, WindowSheet,
                       WindowSheet.GetRect());

  // The arrows blink, 20 frames on and 20 off: up when rows lie above the page, down when items
  // lie below it.
  if ((FrameCounter / 20) % 2 == 0) {
    if (TopRow > 0) Graphic.DrawUpArrow(*board, X + Width / 2 - 8, Y);
    if ((TopRow + PageRows) * Columns < ItemCount)
      Graphic.DrawDownArrow(*board, X + Width / 2 - 8, Y + Height - 8);
  }
}

// ---- TRuxGoldWindow ----

TRuxGoldWindow::TRuxGoldWindow(const TRuxWindowParts& parts, const int32_t& gold)
    : TRuxWindow(parts), m_gold(gold) {}

// The text is drawn only while the window is active, so an inactive refresh leaves just the frame.
// The amount, 6 characters of 6 pixels, ends where the currency begins: Width 96 with a one-byte
// currency puts the amount at 46 and the currency at 82.
void TRuxGoldWindow::Refresh() {
  TRuxWindow::Refresh();
  if (!IsActive()) return;
  const std::string& currency = Parts.DataBase().Vocabulary().Term(TRuxTerm::Currency);
  const int unit = 6 * static_cast<int>(currency.size());
  char amount[16];
  std::snprintf(amount, sizeof amount, "%6d", static_cast<int>(m_gold));
  DrawText(Width - unit - 44, 8, true, 0, amount);
  DrawText(Width - unit - 8, 8, true, 1, currency);
}

void TRuxGoldWindow::Update() {
  TRuxWindow::Update();
  // Refreshes when the window's activity changes, so the gold appears once opening ends and is
  // wiped when closing begins.
  if (IsActive() != m_wasActive) {
    m_wasActive = IsActive();
    Refresh();
  }
}

// ---- TRuxHelpWindow ----

void TRuxHelpWindow::SetText(std::string_view text) {
  std::string thin(text);
  const TOrlithCodePage& codePage = GameCodePage();
  // Steps by the code page's character length, so only a lone space byte is replaced and never a
  // byte inside a longer character.
  for (size_t position = 0; position < thin.size();) {
    const int length = codePage.CharLength(thin, position);
    if (length == 1 && thin[position] == ' ') thin[position] = TRuxSystemGraphic::kThinSpace;
    position += static_cast<size_t>(length);
  }
  // Redraws only when the text changes, because the list windows set it every frame.
  if (thin != Text) {
    Text = std::move(thin);
    Refresh();
  }
}

void TRuxHelpWindow::Refresh() {
  TRuxWindow::Refresh();
  DrawText(8, 8, true, 0, Text);
}

void TRuxHelpWindow::Close() {
  TRuxWindow::Close();
  // Cleared so that the same text, set again after reopening, is still drawn.
  Text.clear();
}

// ---- TRuxItemWindow ----

void TRuxItemWindow::OpenFor(int actorId) {
  ActorId = actorId;
  // Columns is set before Open, which derives the column width from it; ItemCount is set after
  // Open, which resets it. The menu list has (208 - 16) / 16 = 12 rows of two items, the battle
  // list 4 rows.
  Columns = 2;
  HelpWindow.Open(0, 0, 320, 32, false);
  if (InMenu(Parts.System())) Open(0, 32, 320, kMenuListHeight, false);
  else Open(0, kBattleListTop, 320, kBattleListHeight, false);
  ItemCount = Parts.State().PartyInfo().ItemKindCount;
  SetCursorActive(true);
  Refresh();
  UpdateHelp();
}

void TRuxItemWindow::DrawItem(int x, int y, int index) {
  const TRuxgPartyInfo& party = Parts.State().PartyInfo();
  const int id = party.ItemIDAt(index);
  // With ActorId 0 the party's test decides which items are greyed; otherwise the actor's test
  // does.
  const bool usable =
      ActorId == 0 ? party.ItemUsableNow(id) : Parts.State().Player().Get(ActorId).CanUseItem(id);
  const int color = usable ? kUsableColor : kUnusableColor;
  DrawText(x, y, false, color, Parts.DataBase().Item().Get(id).Name);
  DrawText(x + 120, y, false, color, Format(": %2d", party.ItemCountAt(index)));
}

void TRuxItemWindow::UpdateHelp() {
  // An index past the end, as in an empty list, shows an empty help line; so does an item ID of 0.
  const int id = Index < ItemCount ? Parts.State().PartyInfo().ItemIDAt(Index) : 0;
  HelpWindow.SetText(id ? Parts.DataBase().Item().Get(id).Description : std::string());
}

void TRuxItemWindow::Update() {
  TRuxWindow::Update();
  HelpWindow.Update();
  if (IsActive()) UpdateHelp();
}

void TRuxItemWindow::Draw() {
  TRuxWindow::Draw();
  HelpWindow.Draw();
}

void TRuxItemWindow::Close() {
  TRuxWindow::Close();
  HelpWindow.Close();
}

// ---- TRuxSkillWindow ----

void TRuxSkillWindow::OpenFor(int actorId) {
  ActorId = actorId;
  Columns = 2;
  HelpWindow.Open(0, 0, 320, 32, false);
  // In the menu the status line sits between the help line and the list. The list starts at 64
  // with (176 - 16) / 16 = 10 rows.
  if (InMenu(Parts.System())) {
    StatusWindow.Open(0, 32, 320, 32, false);
    WriteStatus();
    Open(0, 64, 320, kSkillMenuListHeight, false);
  } else {
    Open(0, kBattleListTop, 320, kBattleListHeight, false);
  }
  ItemCount = Parts.State().Player().Get(ActorId).SkillCount;
  SetCursorActive(true);
  Refresh();
  UpdateHelp();
}

// One line at fixed x positions. The status window has no items, so every part is drawn with
// showNow.
void TRuxSkillWindow::WriteStatus() {
  const TRuxgPlayerItem& actor = Parts.State().Player().Get(ActorId);
  const TRuxVocabulary& terms = Parts.DataBase().Vocabulary();
  StatusWindow.DrawText(8, 8, true, 0, actor.GetName());
  StatusWindow.DrawText(88, 8, true, kLabelColor, terms.Term(TRuxTerm::LevelShort));
  StatusWindow.DrawText(100, 8, true, 0, Format("%2d", actor.Level));
  StatusWindow.DrawText(132, 8, true, actor.ConditionColor(), actor.ConditionName());
  StatusWindow.DrawText(192, 8, true, kLabelColor, terms.Term(TRuxTerm::HitPointsShort));
  StatusWindow.DrawText(204, 8, true, actor.HpColor(), Format("%3d", actor.Hp));
  StatusWindow.DrawText(222, 8, true, 0, Format("/%3d", actor.MaxHp()));
  StatusWindow.DrawText(258, 8, true, kLabelColor, terms.Term(TRuxTerm::SkillPointsShort));
  StatusWindow.DrawText(270, 8, true, actor.SpColor(), Format("%3d", actor.Sp));
  StatusWindow.DrawText(288, 8, true, 0, Format("/%3d", actor.MaxSp()));
}

void TRuxSkillWindow::DrawItem(int x, int y, int index) {
  const TRuxgPlayerItem& actor = Parts.State().Player().Get(ActorId);
  const int id = actor.SkillAt(index);
  const TRuxSkillItem& skill = Parts.DataBase().Skill().Get(id);
  // Halving rounds up: a cost of 7 shows as 4, and 0 stays 0.
  const int32_t cost = actor.HalfSpCost() ? (skill.SpCost + 1) / 2 : skill.SpCost;
  const int color = actor.CanUseSkill(id) ? kUsableColor : kUnusableColor;
  DrawText(x, y, false, color, skill.Name);
  DrawText(x + 120, y, false, color, Format("-%3d", cost));
}

void TRuxSkillWindow::SelectSkill(int skillId) {
  const TRuxgPlayerItem& actor = Parts.State().Player().Get(ActorId);
  // The first position that holds the skill is chosen. An unknown skill leaves the cursor where it
  // is.
  for (int position = 0; position < actor.SkillCount; ++position)
    if (actor.SkillAt(position) == skillId) {
      SetIndex(position);
      return;
    }
}

void TRuxSkillWindow::UpdateHelp() {
  const int id = Index < ItemCount ? Parts.State().Player().Get(ActorId).SkillAt(Index) : 0;
  HelpWindow.SetText(id ? Parts.DataBase().Skill().Get(id).Description : std::string());
}

void TRuxSkillWindow::Update() {
  TRuxWindow::Update();
  HelpWindow.Update();
  StatusWindow.Update();
  if (IsActive()) UpdateHelp();
}

void TRuxSkillWindow::Draw() {
  TRuxWindow::Draw();
  HelpWindow.Draw();
  StatusWindow.Draw();
}

void TRuxSkillWindow::Close() {
  TRuxWindow::Close();
  HelpWindow.Close();
  StatusWindow.Close();
}
