// Windows: the base of every box on screen (frame, text layer, list with a blinking
// cursor, open and close animation) and the small gold and help windows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "device/OrlithSheet.h"

class TOrlithDraw;
class TMultiInput;
class TRuxDataBase;
class TRuxGame;
class TRuxgSaveData;
class TRuxgSystem;
class TRuxSystemGraphic;

// What every window works with: the system graphic it is drawn with, the display it
// draws onto, the input reader its cursor follows, the database whose names and terms
// it shows and the game state it reads (the scene it opens in, the system sounds it
// plays, the party it lists). Each part must outlive the windows given it. The running
// game gives all of them, the system graphic being the game system's.
class TRuxWindowParts {
public:
  TRuxWindowParts(TRuxSystemGraphic& graphic, TOrlithDraw& draw, TMultiInput& input,
                  TRuxDataBase& dataBase, TRuxgSaveData& state)
      : m_graphic(&graphic),
        m_draw(&draw),
        m_input(&input),
        m_dataBase(&dataBase),
        m_state(&state) {}
  // A scene hands its running game to the windows it builds.
  TRuxWindowParts(const TRuxGame& game);  // NOLINT(google-explicit-constructor)

  TRuxSystemGraphic& Graphic() const { return *m_graphic; }
  TOrlithDraw& Draw() const { return *m_draw; }
  TMultiInput& Input() const { return *m_input; }
  TRuxDataBase& DataBase() const { return *m_dataBase; }
  TRuxgSaveData& State() const { return *m_state; }
  TRuxgSystem& System() const;

private:
  TRuxSystemGraphic* m_graphic;
  TOrlithDraw* m_draw;
  TMultiInput* m_input;
  TRuxDataBase* m_dataBase;
  TRuxgSaveData* m_state;
};

// A window owns three sheets with the system graphic's palette: the finished picture,
// a clean copy of frame and background, and a text layer that is a ring of one page plus
// one row, so that scrolling by a row draws only the new row. Scenes create a window once
// and then only open and close it; the owning scene calls Update every frame and Draw
// from its own Draw. Reads its parts' input reader in Update and draws onto their
// display's screen board in Draw.
class TRuxWindow {
public:
  explicit TRuxWindow(const TRuxWindowParts& parts);
  virtual ~TRuxWindow() = default;
  TRuxWindow(const TRuxWindow&) = delete;
  TRuxWindow& operator=(const TRuxWindow&) = delete;

  int32_t Columns = 1;
  TOrlithSheet WindowSheet;
  TOrlithSheet FrameSheet;
  TOrlithSheet ContentSheet;
  int32_t X = 0, Y = 0;
  int32_t Width = 0, Height = 0;
  int32_t ColumnWidth = 0;
  // Owners may change the row and cursor heights after Open.
  int32_t RowHeight = 16;
  int32_t PageRows = 0;
  int32_t LeftMargin = 8, TopMargin = 8;
  int32_t ItemWidth = 0;
  int32_t CursorHeight = 16;
  int32_t ItemCount = 0;
  int32_t Index = 0;
  int32_t TopRow = 0;
  // Pixels of the running row scroll; 0 when still.
  int32_t ScrollOffset = 0;
  bool CursorVisible = false;
  // The cursor follows the keys and blinks.
  bool CursorActive = false;
  int32_t BlinkCounter = 0;
  // 1..7 opening, 8 open, 0 closed.
  int32_t OpenStep = 0;
  // 1..7 closing, 0 not closing.
  int32_t CloseStep = 0;
  int32_t FrameCounter = 0;

  // The cursor's rectangle in window coordinates, for the visible page.
  virtual TOrlithRect GetCursorRect(int index) const;
  // The item's cell in the text ring.
  virtual TOrlithRect GetItemRect(int index) const;
  // Subclasses draw item index's text into ContentSheet at (x, y).
  virtual void DrawItem(int x, int y, int index);
  virtual void ScrollDown();
  virtual void ScrollUp();
  virtual void MoveCursor();
  // The page drawn from the text ring, shifted by ScrollOffset.
  virtual void ComposeRows();
  // Frame, items and their cells drawn afresh.
  virtual void Refresh();
  // At once: the cursor hidden and the pixels of all three sheets released.
  virtual void Close();
  // Animated: the window shrinks over 7 frames, then closes.
  virtual void StartClosing();
  virtual void Update();
  virtual void Draw();
  // Text into the text layer; with showNow (and the list not scrolled) also into the
  // finished picture, so that it is seen at once.
  virtual void DrawText(int x, int y, bool showNow, int color, std::string_view text);

  void Open(int x, int y, int width, int height, bool animate);
  void OpenAndRefresh(int x, int y, int width, int height, bool animate);
  bool IsOpen() const { return WindowSheet.Pixels() != nullptr; }
  bool IsClosing() const { return CloseStep >= 1 && CloseStep <= 8; }
  // Open, not closing and fully grown: only then does the window read keys.
  bool IsActive() const { return IsOpen() && !IsClosing() && OpenStep == 8; }
  bool IsOpaqueAndActive() const { return IsActive() && !WindowSheet.Transparent; }
  // Restores the item's cell from the frame, draws the cursor on it when asked and
  // visible, then the item's text.
  void ComposeItem(int index, bool withCursor);
  void SetIndex(int index);
  void SetTopRow(int row);
  void SetCursorVisible(bool visible);
  void SetCursorActive(bool active);

protected:
  TRuxWindowParts Parts;
  TRuxSystemGraphic& Graphic;
};

// The party's gold and the currency term, right-aligned on one line. The amount is read
// from a value that its owner (the party information) keeps.
class TRuxGoldWindow : public TRuxWindow {
public:
  TRuxGoldWindow(const TRuxWindowParts& parts, const int32_t& gold);

  void Refresh() override;
  void Update() override;

private:
  const int32_t& m_gold;
  bool m_wasActive = false;
};

// One line of help; single-byte spaces are drawn as thin spaces.
class TRuxHelpWindow : public TRuxWindow {
public:
  using TRuxWindow::TRuxWindow;

  std::string Text;

  void SetText(std::string_view text);
  void Refresh() override;
  void Close() override;
};

// The party's inventory in two columns over a help line with the description of
// the item under the cursor. Items that cannot be used now are greyed: by the
// party's test, or by the actor's when the window is opened for one. Reads the
// party information and the actor states.
class TRuxItemWindow : public TRuxWindow {
public:
  explicit TRuxItemWindow(const TRuxWindowParts& parts) : TRuxWindow(parts), HelpWindow(parts) {}

  int32_t ActorId = 0;  // 0: no actor.
  TRuxHelpWindow HelpWindow;

  // Opens list and help line at once, placed for the menu or the battle.
  void OpenFor(int actorId);
  void DrawItem(int x, int y, int index) override;
  void Update() override;
  void Draw() override;
  void Close() override;

private:
  void UpdateHelp();
};

// An actor's skills in two columns with their SP costs, over a help line; in
// the menu also a status line of the actor. Skills the actor cannot use now are
// greyed.
class TRuxSkillWindow : public TRuxWindow {
public:
  explicit TRuxSkillWindow(const TRuxWindowParts& parts)
      : TRuxWindow(parts), HelpWindow(parts), StatusWindow(parts) {}

  int32_t ActorId = 0;
  TRuxHelpWindow HelpWindow;
  TRuxWindow StatusWindow;  // Menu only.

  void OpenFor(int actorId);
  void DrawItem(int x, int y, int index) override;
  // The cursor goes to the skill when the actor knows it.
  void SelectSkill(int skillId);
  void Update() override;
  void Draw() override;
  void Close() override;

private:
  void UpdateHelp();
  void WriteStatus();
};
