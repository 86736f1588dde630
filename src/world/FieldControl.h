// The field scene as the floors below it see it: the world, the windows, the battle,
// the menus and the interpreter ask it for teleports, battles, the inn and game over,
// and run its screen transitions, without reaching up to the scene itself.
#pragma once

#include <cstdint>

#include "base/LS_Base.h"
#include "world/BattleRequest.h"

class TRuxFieldControl : public TRuxScene {
public:
  void Reset() override;

  virtual void RequestTeleport(int32_t mapId, int32_t x, int32_t y) = 0;
  // Carries out a pending teleport: erase, move the party (loading the map),
  // show again unless the screen was black before.
  virtual void PerformTeleport() = 0;
  // Hands the request over to the battle scene and leaves for it: the battle's music
  // and sound, a flash unless the screen is black, the erase.
  virtual void StartBattle(TRuxBattleRequest request) = 0;
  // The rest at an inn: the music fades, the screen goes dark while the inn music
  // plays (at most 600 frames), then the map's music and picture come back.
  virtual void StayAtInn() = 0;
  // When the party has members and none of them can act: the message window
  // closes, the game-over music plays and the game-over scene follows.
  virtual void CheckGameOver() = 0;
  // The map's events take one frame by themselves, so that a new map shows
  // them on their pages' first step (after a teleport and after the menu used
  // an item or skill).
  virtual void UpdateMapEventsOnce() = 0;

  // Whether the field has faded in since it was last entered; a battle that showed
  // the field again sets it.
  bool Started = false;
};

// The field scene, set while it exists.
extern TRuxFieldControl* FieldScene;
