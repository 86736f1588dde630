// The field scene: one frame of the world on the current map, the map drawn
// in its layers, and the teleport that moves the party between maps.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/GR_ChipSetView.h"
#include "world/FieldControl.h"

class TRuxgCharacter;
class TRuxGame;
class TRuxgSaveData;

class TRuxFieldScene final : public TRuxFieldControl {
public:
  static constexpr int kTransitionNone = 20;  // Teleport erase role that keeps the picture.

  explicit TRuxFieldScene(TRuxGame& game) : m_game(game) {}

  // Both boards cleared, no fade-in done, no teleport pending.
  void Reset() override;
  // One frame, in a fixed order. Parts of the world that the game does not
  // have yet take no place in it.
  void Update() override;
  void Draw() override;
  bool ForcesDraw() const override { return ForceDraw; }

  void RequestTeleport(int32_t mapId, int32_t x, int32_t y) override;
  // Carries out a pending teleport: erase, move the party (loading the map),
  // show again unless the screen was black before.
  void PerformTeleport() override;
  // Hands the request over to the battle scene and leaves for it: the battle's music
  // and sound, a flash unless the screen is black, the erase.
  void StartBattle(TRuxBattleRequest request) override;
  // The rest at an inn: the music fades, the screen goes dark while the inn music
  // plays (at most 600 frames), then the map's music and picture come back.
  void StayAtInn() override;
  // When the party has members and none of them can act: the message window
  // closes, the game-over music plays and the game-over scene follows.
  void CheckGameOver() override;
  // The map's events take one frame by themselves, so that a new map shows
  // them on their pages' first step (after a teleport and after the menu used
  // an item or skill).
  void UpdateMapEventsOnce() override;

  bool TeleportQueued = false;
  int32_t TeleportMapID = 0, TeleportX = 0, TeleportY = 0;
  // Draw the next frame even while the frame loop lags; cleared by Draw.
  bool ForceDraw = false;

private:
  TRuxgSaveData& State() const;
  // The characters on screen into the three layer lists, each in drawing order.
  void CollectCharacters();
  void DrawFlyingAirship(TOrlithBoard& board);
  // The party timer over everything, while it is shown.
  void DrawTimer(TOrlithBoard& board);
  // The band of the bottom pass that the message window hides.
  TRuxCoveredRows CoveredRows() const;
  // One frame of every parallel common event, in ID order.
  void RunParallelCommonEvents();

  TRuxGame& m_game;
  TRuxMapCells m_cells;
  std::vector<TRuxgCharacter*> m_below, m_middle, m_above;
};
