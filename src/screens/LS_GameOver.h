// The game-over scene: the game's game-over picture until a key, then a soft reset.
#pragma once

#include "base/LS_Base.h"
#include "device/OrlithSheet.h"

class TRuxGame;

class TRuxGameOverScene : public TRuxScene {
public:
  static constexpr int kSceneNumber = 7;

  // The running game must outlive the scene.
  explicit TRuxGameOverScene(TRuxGame& game) : m_game(game) {}

  void Reset() override;
  void Update() override;
  void Draw() override;

  bool Entered = false;
  TOrlithSheet Picture;

private:
  void Enter();
  [[noreturn]] void Leave();

  TRuxGame& m_game;
};
