// The nine scene objects and the frame loop that runs the current one.
#pragma once

#include <memory>

#include "shell/LS_Base.h"

inline constexpr int kSceneCount = 9;

// The scene object of a Scene number; null for numbers outside 0..8 and for scenes the
// program does not have, which run no update and draw nothing.
TRuxScene* SceneObject(int scene);

// Creates the nine scenes in their order (field, menu, battle, shop, name, save-file,
// title, game over, debug), once; DestroyScenes frees them in the same order.
void CreateScenes();
void DestroyScenes();
// Installs a scene object (tests, and scenes built apart from CreateScenes).
void SetSceneObject(int scene, std::unique_ptr<TRuxScene> object);

// The frame loop: the display device runs it, and again after every soft reset. It
// returns only in a battle test, once the battle is over and the window is closed.
void OrlithDrawMain();
