// The title scene: the logos on the first start, the title picture and its menu of new
// game, continue and shut down.
#pragma once

#include <string>

#include "base/LS_Base.h"
#include "device/OrlithSheet.h"
#include "ui/GameWindows.h"

class TRuxSystemGraphic;

class TRuxTitleScene : public TRuxScene {
public:
  static constexpr int kSceneNumber = 6;
  static constexpr int kNewGame = 0, kContinue = 1, kShutDown = 2;

  // The system graphic must outlive the scene.
  explicit TRuxTitleScene(TRuxSystemGraphic& graphic);

  void Reset() override;
  void Update() override;
  void Draw() override;

  // Built since the last Reset or Leave.
  bool Entered = false;
  // True after a Reset (start, soft reset); false once the title was left.
  bool FirstTime = true;
  bool HasSaves = false;
  TOrlithSheet Picture;
  TRuxWindow CommandWindow;

private:
  void Enter();
  void ShowLogo();
  void Leave();
  void NewGame();
  void Continue();
  void ShutDown();

  TRuxSystemGraphic& m_graphic;
};

// Whether any of the save slots 1..15 in the save folder holds a game saved at some time
// (its header's save time above 0); slots that cannot be read count as empty.
bool AnySaveExists(const std::string& saveFolder);
