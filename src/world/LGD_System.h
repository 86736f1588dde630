// The game system state: the current scene, the frame counter and, as the game grows,
// everything global about a running game.
#pragma once

#include <cstdint>

#include "graphics/GR_System.h"

class TRuxgSystem {
public:
  TRuxgSystem() { Clear(); }

  // Sets every field to its value for a new game.
  void Clear();
  // Loads the database's system graphic, window wallpaper mode and font into
  // SystemGraphic; does nothing before the database exists.
  void ApplySystemGraphic();

  // 0 field, 1 menu, 2 battle, 3 shop, 4 name entry, 5 save and load, 6 title,
  // 7 game over, 8 debug; any other value runs no scene.
  uint8_t Scene;
  // Frames run since the game began; counted by the frame loop.
  int32_t FrameCount;
  // The live system graphic; owned, not saved.
  TRuxSystemGraphic SystemGraphic;
};

// The one instance, set at start.
extern TRuxgSystem* RuxgSystem;
