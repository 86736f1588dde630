// The debug screen: pages of switch and variable groups, switch flips and the
// digit-by-digit value editor.
#include "screens/LS_Debug.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/DataBaseObj.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithDraw.h"
#include "graphics/GR_System.h"
#include "world/LGD_Event.h"
#include "world/LGD_Map.h"
#include "world/LGD_Monster.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

// Modes stay 0 and 1 because UpdateLeft switches with 1 minus the current mode. Every test here
// compares against this value alone, so any other mode would be shown as variables.
constexpr int kSwitchMode = 0;  // The other mode, 1, lists variables.
constexpr char kThin = TRuxSystemGraphic::kThinSpace;

// Reads bit `button` of a mask from Repeat() or Trigger(). Repeat is used for cursor and digit
// keys so that holding them repeats; Trigger is used for decision and cancel so that one press
// acts once.
bool Held(uint16_t buttons, int button) { return (buttons >> button) & 1u; }

int32_t ModeRange(const TRuxDebugState& shown, int mode) {
  return mode == kSwitchMode ? shown.SwitchRange : shown.VariableRange;
}

// Division toward zero, as the page arithmetic expects for an empty list too.
int32_t LastPage(int count) { return (count - 1) / 100; }

// Returns an empty name when the database has no record for the number, so the row shows its
// number label alone.
std::string Name(TRuxDataBase& dataBase, int mode, int32_t number) {
  if (mode == kSwitchMode) {
    const TRuxSwitchItem* item = dataBase.Switch().Find(number);
    return item ? item->Name : std::string();
  }
  const TRuxVariableItem* item = dataBase.Variable().Find(number);
  return item ? item->Name : std::string();
}

}  // namespace

// ---- Windows ----

void TRuxDebugLeftWindow::DrawItem(int x, int y, int index) {
  // The page's first group plus the row: a remembered range of 37 gives page start 30, so row 4 is
  // group 34, printed with four-digit padding as 0341-0350.
  const int32_t group = 10 * (ModeRange(m_shown, m_shown.DebugMode) / 10) + index;
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, "%.4d-%.4d", int(10 * group + 1), int(10 * group + 10));
  std::string text = m_shown.DebugMode == kSwitchMode ? "S" : "V";
  text += kThin;
  text += '[';
  text += kThin;
  text += numbers;
  text += kThin;
  text += ']';
  DrawText(x, y, false, 0, text);
}

void TRuxDebugRightWindow::DrawItem(int x, int y, int index) {
  const int mode = m_shown.DebugMode;
  // Widened to 64 bits so that ten times a large range plus the row cannot overflow before it is
  // compared with the record count. Range 34 on row 0 gives number 341; numbers above the count
  // leave their row blank.
  const int64_t number = 10 * int64_t{ModeRange(m_shown, mode)} + index + 1;
  const int count =
      mode == kSwitchMode ? Parts.DataBase().Switch().Count() : Parts.DataBase().Variable().Count();
  if (number > count) return;
  const int32_t n = int32_t(number);
  char label[16];
  std::snprintf(label, sizeof label, "%.4d:", int(n));
  DrawText(x, y, false, 0, std::string(label) + Name(Parts.DataBase(), mode, n));
  // x is 8 on the window: the values stand at 180 and 168.
  if (mode == kSwitchMode) {
    const std::string off = std::string("[") + kThin + "OFF" + kThin + "]";
    DrawText(x + 172, y, false, 0,
             Parts.State().System().GetSwitch(n) ? std::string("[ ON ]") : off);
  } else {
    char value[16];
    std::snprintf(value, sizeof value, "%8d", int(Parts.State().System().GetVariable(n)));
    DrawText(x + 160, y, false, 0, value);
  }
}

TRuxDebugValueWindow::TRuxDebugValueWindow(const TRuxWindowParts& parts) : TRuxWindow(parts) {
  // Seven cells in one row, the sign and six digits, so the base window's column movement steps
  // the cursor across them.
  Columns = kCells;
}

void TRuxDebugValueWindow::OpenWith(int32_t value) {
  // Set before Refresh so the redraw shows the new digits; the cursor then starts on index 6, the
  // lowest digit.
  Value = value;
  Open(120, 104, 94, 32, false);
  ColumnWidth = kCellWidth;
  ItemWidth = 6;
  ItemCount = kCells;
  Refresh();
  SetIndex(kCells - 1);
  SetCursorActive(true);
}

void TRuxDebugValueWindow::Digits(char text[8]) const {
  // Taken as long long so that the most negative 32-bit value still has a positive magnitude; -42
  // becomes "-000042" and 0 becomes "+000000".
  const long long magnitude = std::llabs(static_cast<long long>(Value));
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%c%.6lld", Value < 0 ? '-' : '+', magnitude);
  // A value of more than six digits shows its first six; only an edit reads them back.
  for (int i = 0; i < kCells; ++i) text[i] = buffer[i];
  text[kCells] = '\0';
}

void TRuxDebugValueWindow::DrawItem(int x, int y, int index) {
  char text[8];
  Digits(text);
  DrawText(x, y, false, 0, std::string(1, text[index]));
}

void TRuxDebugValueWindow::Update() {
  TRuxWindow::Update();
  // Edits only while this window has the input with its cursor on and not scrolled. The base
  // Update has already moved the cursor left or right this frame.
  if (!IsActive() || !CursorActive || ScrollOffset != 0) return;
  const uint16_t repeat = Parts.Input().Repeat();
  const bool up = Held(repeat, InputButton::Up), down = Held(repeat, InputButton::Down);
  if (!up && !down) return;
  char text[8];
  Digits(text);
  // Up and down both flip the sign cell; a value of zero stays zero and shows "+" again.
  if (Index == 0) {
    // Wraps like the 32-bit value it edits: the most negative value stays as it is.
    Value = int32_t(-int64_t{Value});
  } else {
    // The digit cycles, so 9 up becomes 0 and 0 down becomes 9. The six cells are then read back:
    // "+000042" with its last digit raised gives 43, while 1234567 shows "+123456" and an edit
    // there leaves a six-digit value such as 123457.
    int digit = text[Index] - '0';
    if (up) digit = (digit + 1) % 10;
    if (down) digit = (digit + 9) % 10;
    text[Index] = char('0' + digit);
    const int32_t magnitude = std::atoi(text + 1);
    Value = text[0] == '-' ? -magnitude : magnitude;
  }
  Parts.State().System().PlaySystemSound(ssCursor);
  Refresh();
  ComposeItem(Index, true);
}

// ---- The scene ----

TRuxDebugScene::TRuxDebugScene(TRuxGame& game)
    : LeftWindow(game, Remembered),
      RightWindow(game, Remembered),
      ValueWindow(game),
      m_game(game),
      m_graphic(game.State().System().SystemGraphic) {}

int32_t& TRuxDebugScene::Range() {
  // Returns a reference so callers move the remembered group of the mode on screen, which Enter
  // uses when the screen is reopened.
  return Remembered.DebugMode == kSwitchMode ? Remembered.SwitchRange : Remembered.VariableRange;
}

int TRuxDebugScene::RecordCount(int mode) const {
  return mode == kSwitchMode ? m_game.DataBase().Switch().Count()
                             : m_game.DataBase().Variable().Count();
}

int32_t TRuxDebugScene::SelectedNumber() const {
  // Numbered the same way as the right window's rows, so the row under the cursor is the switch or
  // variable acted on.
  return 10 * ModeRange(Remembered, Remembered.DebugMode) + RightWindow.Index + 1;
}

void TRuxDebugScene::RefreshRight() {
  RightWindow.Refresh();
  RightWindow.ComposeItem(RightWindow.Index, true);
}

void TRuxDebugScene::RefreshBoth() {
  LeftWindow.Refresh();
  LeftWindow.ComposeItem(LeftWindow.Index, true);
  RefreshRight();
}

void TRuxDebugScene::Reset() {
  TRuxScene::Reset();
  // Cleared so the next Update opens the windows again through Enter; Remembered is left as it is.
  Entered = false;
  LeftWindow.Close();
  RightWindow.Close();
  // An edit cut short by a reset does not come back with the screen.
  ValueWindow.Close();
}

void TRuxDebugScene::Enter() {
  Entered = true;
  LeftWindow.Open(0, 32, 96, 176, false);
  // The left cursor goes back to the remembered group's row and the right window to its remembered
  // row; only the left cursor is active.
  LeftWindow.SetIndex(Range() % 10);
  LeftWindow.SetCursorActive(true);
  RightWindow.Open(96, 32, 224, 176, false);
  RightWindow.SetIndex(Remembered.RightRow);
  RefreshBoth();
}

void TRuxDebugScene::Leave() {
  // Saved before Reset closes the windows, so the next Enter puts the right cursor back on this
  // row.
  Remembered.RightRow = RightWindow.Index;
  Reset();
  // A troop with members means the screen was opened from a battle.
  const bool inBattle = m_game.State().Monster().Count() > 0;
  m_game.State().System().Scene = inBattle ? TRuxgSystem::kSceneBattle : TRuxgSystem::kSceneField;
  // Changed switches and variables take effect on the map's events at once.
  m_game.State().Map().Events.RefreshAll();
}

void TRuxDebugScene::Update() {
  // Enter runs lazily on the first Update after a reset. All three windows then update, so their
  // cursors move before the input below is read.
  if (!Entered) Enter();
  LeftWindow.Update();
  RightWindow.Update();
  ValueWindow.Update();
  // One window reacts per frame: a key that hands the cursor over is not seen twice.
  if (ValueWindow.IsOpen() && ValueWindow.CursorActive) UpdateValue();
  else if (RightWindow.CursorActive) UpdateRight();
  else if (LeftWindow.CursorActive) UpdateLeft();
}

void TRuxDebugScene::UpdateLeft() {
  int32_t& range = Range();
  const int row = LeftWindow.Index;
  // When the left cursor moved this frame, the range follows it within the page: range 37 with the
  // cursor moved to row 2 becomes 32, and the right window shows the new group.
  if (row != range % 10) {
    range = 10 * (range / 10) + row;
    RefreshRight();
  }
  const uint16_t repeat = m_game.Input().Repeat();
  const uint16_t trigger = m_game.Input().Trigger();
  const int other = 1 - Remembered.DebugMode;
  if (Held(repeat, InputButton::Right)) {
    m_game.State().System().PlaySystemSound(ssCursor);
    // Right goes to the next page of ten groups. From the last page it switches mode and lands on
    // that mode's first page at the same row: with 250 switches LastPage is 2, so range 27 flips
    // to variables with range 7.
    if (range / 10 < LastPage(RecordCount(Remembered.DebugMode))) {
      range += 10;
    } else {
      Remembered.DebugMode = other;
      Range() = row;
    }
    RefreshBoth();
    LeftWindow.SetCursorActive(true);
  } else if (Held(repeat, InputButton::Left)) {
    m_game.State().System().PlaySystemSound(ssCursor);
    // Left goes back a page. From the first page it switches mode and lands on the other mode's
    // last page: 120 variables on row 7 give range 17.
    if (range / 10 > 0) {
      range -= 10;
    } else {
      Remembered.DebugMode = other;
      Range() = LastPage(RecordCount(other)) * 10 + row;
    }
    RefreshBoth();
    LeftWindow.SetCursorActive(true);
  } else if (Held(trigger, InputButton::Decision)) {
    m_game.State().System().PlaySystemSound(ssDecision);
    LeftWindow.SetCursorActive(false);
    RightWindow.SetCursorActive(true);
  } else if (Held(trigger, InputButton::Cancel)) {
    m_game.State().System().PlaySystemSound(ssCancel);
    Leave();
  }
}

void TRuxDebugScene::UpdateRight() {
  const uint16_t trigger = m_game.Input().Trigger();
  const int mode = Remembered.DebugMode;
  const int32_t n = SelectedNumber();
  if (Held(trigger, InputButton::Decision)) {
    // Rows past the last switch or variable are blank and take no decision.
    if (n > RecordCount(mode)) return;
    m_game.State().System().PlaySystemSound(ssDecision);
    if (mode == kSwitchMode) {
      m_game.State().System().SetSwitch(n, m_game.State().System().GetSwitch(n) ? 0 : 1);
      RefreshRight();
    } else {
      // Turning the right cursor off sends input to UpdateValue while the editor is open. The
      // variable is written back only on a decision there.
      RightWindow.SetCursorActive(false);
      ValueWindow.OpenWith(m_game.State().System().GetVariable(n));
    }
  } else if (Held(trigger, InputButton::Cancel)) {
    m_game.State().System().PlaySystemSound(ssCancel);
    RightWindow.SetCursorVisible(false);
    LeftWindow.SetCursorActive(true);
  }
}

void TRuxDebugScene::UpdateValue() {
  const uint16_t trigger = m_game.Input().Trigger();
  if (Held(trigger, InputButton::Decision)) {
    m_game.State().System().PlaySystemSound(ssDecision);
    ValueWindow.Close();
    // The editor's Value goes to the number still under the right cursor, since that row cannot
    // move while the editor holds the input. Cancel below drops the edit.
    m_game.State().System().SetVariable(SelectedNumber(), ValueWindow.Value);
    RefreshRight();
    RightWindow.SetCursorActive(true);
  } else if (Held(trigger, InputButton::Cancel)) {
    m_game.State().System().PlaySystemSound(ssCancel);
    ValueWindow.Close();
    RightWindow.SetCursorActive(true);
  }
}

void TRuxDebugScene::Draw() {
  if (!Entered) return;
  TOrlithBoard* board = m_game.Draw().ScreenBoard();
  const TOrlithPaletteEntry background = m_graphic.BackgroundColor();
  // The background is filled first and the windows are drawn in order, so the value editor lies
  // over the right window.
  board->FillColor(board->GetRect(), background.Red, background.Green, background.Blue);
  LeftWindow.Draw();
  RightWindow.Draw();
  ValueWindow.Draw();
}
