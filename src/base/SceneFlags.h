// What the command line asks of the scenes: the shell reads it once at start and hands
// it to the scenes it builds.
#pragma once

struct TRuxSceneFlags {
  // A battle test: the battle ends the game.
  bool BattleTest = false;
  // Test play: F9 in battle opens the debug screen.
  bool TestPlay = false;
  // The logos before the title (the title shows them once).
  bool WithLogos = true;
  // The title picture and its commands; without them the title starts a new game.
  bool WithTitle = true;
};
