// How the title and the save screen hand over to a game that is about to start or load.
#pragma once

#include <functional>

class TRuxGame;

// The decision that leaves for a game: its sound, the music fading out over 800 ms
// while `leave` fades the scene to black, then 48 frames, the music stopped, and 16
// frames more before the game state changes.
void LeaveForGame(TRuxGame& game, const std::function<void()>& leave);
