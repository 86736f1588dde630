// The pause between the title or the save screen and the game they start.
#include "screens/GameEntry.h"

#include "device/Devices.h"
#include "device/OrlithDraw.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

constexpr int kMusicFadeMs = 800;
constexpr int kFramesBeforeStop = 48, kFramesAfterStop = 16;

}  // namespace

void LeaveForGame(TRuxGame& game, const std::function<void()>& leave) {
  TRuxgSystem& system = game.State().System();
  system.PlaySystemSound(ssDecision);
  system.FadeOutMusic(kMusicFadeMs);
  leave();
  for (int frame = 0; frame < kFramesBeforeStop; ++frame) game.Draw().WaitFrame();
  system.StopMusic();
  for (int frame = 0; frame < kFramesAfterStop; ++frame) game.Draw().WaitFrame();
}
