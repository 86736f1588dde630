// The nine scene objects and the frame loop that runs the current one.
#pragma once

#include <memory>

#include "base/LS_Base.h"

class TRuxGame;
struct TRuxSceneFlags;

// Creates the nine scenes in their order (field, menu, battle, shop, name, save-file,
// title, game over, debug), once, each handed the running game and what the command
// line asks of it, and joins the field and battle scenes to the game; DestroyScenes frees
// them in the same order.
void CreateScenes(TRuxGame& game, const TRuxSceneFlags& flags);
void DestroyScenes();

// The frame loop: the display device runs it, and again after every soft reset. It
// returns only in a battle test, once the battle is over and the window is closed.
void OrlithDrawMain();
