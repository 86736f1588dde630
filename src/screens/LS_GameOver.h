// The game-over scene: the game's game-over picture until a key, then a soft reset.
#pragma once

#include "base/LS_Base.h"
#include "device/OrlithSheet.h"

class TRuxGameOverScene : public TRuxScene {
public:
  static constexpr int kSceneNumber = 7;

  void Reset() override;
  void Update() override;
  void Draw() override;

  bool Entered = false;
  TOrlithSheet Picture;

private:
  void Enter();
  [[noreturn]] void Leave();
};
