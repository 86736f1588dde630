// The debug screen of test play: the game's switches and variables ten at a
// time, switches flipped and variables typed digit by digit.
#pragma once

#include <cstdint>

#include "base/LS_Base.h"
#include "ui/GameWindows.h"

class TRuxSystemGraphic;

// What the debug screen shows, kept for the whole run: resets leave it alone,
// so reopening the screen finds the mode, the pages and the rows as they were.
struct TRuxDebugState {
  int32_t DebugMode = 0;  // 0 switches, 1 variables.
  // Group g covers numbers 10g + 1 .. 10g + 10; the left window shows the ten
  // groups of page g div 10 with its cursor on g mod 10.
  int32_t SwitchRange = 0;
  int32_t VariableRange = 0;
  int32_t RightRow = 0;
};

// The ten groups of the page.
class TRuxDebugLeftWindow : public TRuxWindow {
public:
  // The screen's remembered state must outlive the window.
  TRuxDebugLeftWindow(const TRuxWindowParts& parts, const TRuxDebugState& shown)
      : TRuxWindow(parts), m_shown(shown) {}
  void DrawItem(int x, int y, int index) override;

private:
  const TRuxDebugState& m_shown;
};

// The switches or variables of the selected group, with names and values.
class TRuxDebugRightWindow : public TRuxWindow {
public:
  // The screen's remembered state must outlive the window.
  TRuxDebugRightWindow(const TRuxWindowParts& parts, const TRuxDebugState& shown)
      : TRuxWindow(parts), m_shown(shown) {}
  void DrawItem(int x, int y, int index) override;

private:
  const TRuxDebugState& m_shown;
};

// A variable's value being typed: a sign cell and six digit cells.
class TRuxDebugValueWindow : public TRuxWindow {
public:
  static constexpr int kCells = 7, kCellWidth = 12;

  explicit TRuxDebugValueWindow(const TRuxWindowParts& parts);

  // Opens at its place with the cursor active on the last digit.
  void OpenWith(int32_t value);
  void DrawItem(int x, int y, int index) override;
  // The cursor's normal movement between the cells, then up and down change
  // the sign or the digit under the cursor.
  void Update() override;

  int32_t Value = 0;

private:
  // "+" or "-" and the six digits of the absolute value.
  void Digits(char text[8]) const;
};

class TRuxDebugScene : public TRuxScene {
public:
  static constexpr int kSceneNumber = 8;

  // The running game must outlive the scene.
  explicit TRuxDebugScene(TRuxGame& game);

  void Reset() override;
  void Update() override;
  void Draw() override;

  // Kept for the whole run: resets leave it alone.
  TRuxDebugState Remembered;
  TRuxDebugLeftWindow LeftWindow;
  TRuxDebugRightWindow RightWindow;
  TRuxDebugValueWindow ValueWindow;
  bool Entered = false;

private:
  void Enter();
  void Leave();
  void UpdateLeft();
  void UpdateRight();
  void UpdateValue();
  // The range of the mode shown.
  int32_t& Range();
  // Switch or variable names in the database for the mode.
  int RecordCount(int mode) const;
  // The number on the right window's cursor row.
  int32_t SelectedNumber() const;
  void RefreshBoth();
  void RefreshRight();

  TRuxGame& m_game;
  TRuxSystemGraphic& m_graphic;
};
