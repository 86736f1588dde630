// The title scene: the logos on the first start, the title picture and its menu of new
// game, continue and shut down.
#pragma once

#include <string>
#include <vector>

#include "base/LS_Base.h"
#include "base/SceneFlags.h"
#include "device/OrlithSheet.h"
#include "ui/GameWindows.h"

class TRuxSystemGraphic;
class TRuxgSaveData;

class TRuxTitleScene : public TRuxScene {
public:
  static constexpr int kSceneNumber = 6;
  static constexpr int kNewGame = 0, kContinue = 1, kShutDown = 2;

  // The running game must outlive the scene.
  TRuxTitleScene(TRuxGame& game, const TRuxSceneFlags& flags);

  void Reset() override;
  void Update() override;
  void Draw() override;

  // Built since the last Reset or Leave.
  bool Entered = false;
  // True after a Reset (start, soft reset); false once the title was left.
  bool FirstTime = true;
  // The logos are still to be shown: asked for, and not shown since the start.
  bool LogosPending;
  bool HasSaves = false;
  // Some slot holds a file that cannot be read.
  bool HasDamagedSaves = false;
  TOrlithSheet Picture;
  TRuxWindow CommandWindow;
  // Says why Continue is greyed when it is chosen with only damaged saves; closed when
  // the cursor leaves Continue.
  TRuxHelpWindow NoticeWindow;

private:
  void Enter();
  void ShowLogo();
  void Leave();
  void NewGame();
  void Continue();
  void ShutDown();

  TRuxGame& m_game;
  const bool m_showTitle;
  TRuxSystemGraphic& m_graphic;
};

// The save slots as the title sees them.
struct TSaveSlotSurvey {
  // Some slot holds a game saved at some time (its header's save time above 0).
  bool HasSaves = false;
  // The slots whose file is there but cannot be read.
  std::vector<int> DamagedSlots;
};
// Reads the header of each slot 1..15, of the file that the load list reads (for a
// read-only game, the newer one of the two folders), and names each damaged file once
// on standard error, with why.
TSaveSlotSurvey SurveySaveSlots(TRuxgSaveData& state);
