// An audio port that plays nothing: test rigs derive from it and override only
// the calls they record.
#pragma once

#include <string>

#include "world/LGD_System.h"

class TSilentAudioPort : public TRuxgAudioPort {
public:
  void PlayMusic(const std::string&) override {}
  void FadeInMusic(int) override {}
  void SetMusicVolume(int) override {}
  void SetMusicSpeed(int) override {}
  void SetMusicPanpot(int) override {}
  void FadeOutMusic(int) override {}
  void StopMusic() override {}
  void PlaySoundEx(const std::string&, int, int, int) override {}
  void ReserveSound(const std::string&) override {}
  void CancelSound(const std::string&) override {}
};
