// The pause between the title or the save screen and the game they start.
#include "screens/GameEntry.h"

#include "device/Devices.h"
#include "device/OrlithDraw.h"
#include "world/LGD_System.h"

namespace {

constexpr int kMusicFadeMs = 800;
constexpr int kFramesBeforeStop = 48, kFramesAfterStop = 16;

}  // namespace

void LeaveForGame(const std::function<void()>& leave) {
  RuxgSystem->PlaySystemSound(ssDecision);
  RuxgSystem->FadeOutMusic(kMusicFadeMs);
  leave();
  for (int frame = 0; frame < kFramesBeforeStop; ++frame) OrlithDraw->WaitFrame();
  RuxgSystem->StopMusic();
  for (int frame = 0; frame < kFramesAfterStop; ++frame) OrlithDraw->WaitFrame();
}
