// A battle asked for by an encounter or an event command: everything the battle scene
// needs to begin, handed to the field scene's StartBattle as one value.
#pragma once

#include <cstdint>
#include <string>

#include "base/ResultSlot.h"

struct TRuxBattleRequest {
  int32_t TroopId = 0;
  std::string BackgroundName;  // A picture name, as the game's files give it.
  uint8_t CanEscape = 0;
  uint8_t DefeatContinues = 0;  // Defeat goes back to the map instead of game over.
  uint8_t FirstStrike = 0;
  TRuxResultSlot OutcomeSlot;  // Unset: nobody waits for the outcome.
};

// The scene that fights the battle. The field scene finds it in the scene slots and
// hands the request over as it leaves, with whether the screen was already black.
class TRuxBattleRecipient {
public:
  virtual void TakeRequest(TRuxBattleRequest request, bool screenWasBlack) = 0;

protected:
  ~TRuxBattleRecipient() = default;
};
