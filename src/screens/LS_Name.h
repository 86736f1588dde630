// The name-entry scene: an actor's new name of up to six letters, picked from a grid.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/LS_Base.h"
#include "device/OrlithSheet.h"
#include "ui/GameWindows.h"

// The name being typed: six slots of one character each, "__" for each free one, and
// a steady cursor on the first free slot.
class TRuxNameViewWindow : public TRuxWindow {
public:
  static constexpr int kSlots = 6;

  using TRuxWindow::TRuxWindow;

  // Keeps the first six characters of the text (whole characters of the game's code
  // page, one or two bytes each).
  void SetText(std::string_view text);
  // The name without its last character.
  void DeleteLast();
  int CharacterCount() const { return int(CharacterStarts().size()); }
  void Refresh() override;

  // The name as typed, in the game's bytes.
  std::string Text;

private:
  // Where each character of Text begins.
  std::vector<size_t> CharacterStarts() const;
};

// The letter grid: two pages of 9 rows x 10 columns. The cursor is placed by moving
// the margins; Index stays 0.
class TRuxNameInputWindow : public TRuxWindow {
public:
  static constexpr int kColumns = 10, kRows = 9;
  static constexpr int kPageSwitchColumn = 6, kDoneColumn = 8, kCommandRow = 8;
  // The cursor's item: a letter, or a command cell's six-byte text.
  static constexpr int kLetterWidth = 12, kCommandWidth = 36;

  using TRuxWindow::TRuxWindow;

  // The cell's text in the game's bytes: one letter, one blank, or the label of a
  // command cell; empty for cells that cannot hold the cursor. Page 1 holds the
  // Cyrillic letters when the game's code page has them, accented Latin letters when
  // it does not; a letter the code page lacks leaves a blank.
  static std::string CellText(int page, int row, int column);
  static bool IsCommandCell(int row, int column) {
    return row == kCommandRow && (column == kPageSwitchColumn || column == kDoneColumn);
  }
  static int CellX(int column) { return 24 * column + (column <= 4 ? 8 : 14); }

  void SetCursorCell(int column, int row);
  void SetPage(int page);
  void Refresh() override;
  void Update() override;

  int32_t Column = 0;
  int32_t Row = 0;
  int32_t Page = 0;
};

class TRuxNameScene : public TRuxScene {
public:
  static constexpr int kSceneNumber = 4;
  static constexpr int kFaceSize = 48;

  // The running game must outlive the scene.
  explicit TRuxNameScene(TRuxGame& game);

  void Reset() override;
  void Update() override;
  void Draw() override;

  bool Entered = false;
  TRuxWindow FaceWindow;
  TRuxNameViewWindow NameWindow;
  TRuxNameInputWindow LetterWindow;
  TOrlithSheet Face;
  int32_t ActorId = 0;
  int32_t Page = 0;
  bool ShowCurrentName = false;

private:
  void Enter();
  void Leave();
  void Decide();

  TRuxGame& m_game;
  TRuxSystemGraphic& m_graphic;
};
