// The game system state: the current scene, the frame counter and, as the game grows,
// everything global about a running game.
#include "world/LGD_System.h"

#include "data/DataBaseObj.h"

TRuxgSystem* RuxgSystem = nullptr;

void TRuxgSystem::Clear() {
  Scene = 0;
  FrameCount = 0;
  ApplySystemGraphic();
}

void TRuxgSystem::ApplySystemGraphic() {
  if (!DataBase) return;
  const TRuxSystem& system = DataBase->System();
  SystemGraphic.LoadGraphic(system.SystemGraphic);
  SystemGraphic.WallpaperMode = system.WindowTiling;
  SystemGraphic.SetFont(system.MessageFont);
}
