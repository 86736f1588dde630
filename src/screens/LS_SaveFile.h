// The save and load screen: fifteen slots in a scrolling list, each with the leader
// and up to four faces, saving the game into a slot or loading it from one.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "base/LS_Base.h"
#include "device/OrlithSheet.h"
#include "ui/GameWindows.h"

class TRuxSystemGraphic;

// One slot: its number, and the header of the save it holds.
class TRuxSaveFileWindow : public TRuxWindow {
public:
  static constexpr int kFaceSize = 48;

  using TRuxWindow::TRuxWindow;

  // The faces follow the frame while the window is open.
  void Draw() override;

  std::array<TOrlithSheet, 4> Faces;
  int Slot = 1;
  double SaveTime = 0;  // 0 for an empty slot.
  bool HasSave = false;
  // The slot has a file that cannot be read: why, else empty.
  std::string Damage;
};

class TRuxSaveFileScene : public TRuxScene {
public:
  static constexpr int kSceneNumber = 5;
  static constexpr int kSlots = 15;
  static constexpr int kSlotHeight = 64;
  static constexpr int kVisibleRows = 3;

  // The running game must outlive the scene.
  explicit TRuxSaveFileScene(TRuxGame& game);

  void Reset() override;
  void Update() override;
  void Draw() override;

  // Builds slot window s (1..15) from its file's header.
  void RefreshSlot(int slot);
  TRuxSaveFileWindow& SlotWindow(int slot) { return *m_slots[size_t(slot - 1)]; }

  // Set by whoever opens the screen (OpenSaveFileScene).
  bool SaveMode = false;
  bool ReturnToMenu = false;
  bool Entered = false;
  int SlotCursor = 1;
  int TopSlot = 1;
  int ScrollOffset = 0;  // Pixels; moves toward 0 by 8 per frame.
  int BlinkCounter = 0;
  TRuxHelpWindow HelpWindow;
  // Shown in the help window instead of the usual text the next time the screen is
  // entered (a load that failed after the screen had closed); cleared then.
  std::string Notice;
  // The player has been told, in this run, where saves go when the game folder cannot
  // be written. A soft reset does not clear it.
  bool ToldSaveFolder = false;

private:
  void Enter();
  void Leave();
  void MoveCursorTo(int slot);
  void SaveGame();
  // The reason in the help window (the screen stays) and, naming the file, on
  // standard error.
  void Tell(const std::string& reason, const std::string& path);
  void LoadGame();
  // The scene after saving or cancelling.
  int ReturnScene() const;

  TRuxGame& m_game;
  TRuxSystemGraphic& m_graphic;
  std::array<std::unique_ptr<TRuxSaveFileWindow>, kSlots> m_slots;
};

// Opens the save and load screen: the menu's save command (returnToMenu), the save
// event command (saving, back to the field) and the title's continue (loading). The
// screen becomes current at the next frame.
void OpenSaveFileScene(bool saveMode, bool returnToMenu);
