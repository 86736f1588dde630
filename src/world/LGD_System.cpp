// The game system state: the current scene, the frame counter and, as the game grows,
// everything global about a running game.
#include "world/LGD_System.h"

TRuxgSystem* RuxgSystem = nullptr;

void TRuxgSystem::Clear() {
  Scene = 0;
  FrameCount = 0;
}
