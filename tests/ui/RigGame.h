// The running game over objects a test's rigs already hold (the display, the input
// reader, the database, the game state, and the map tree and map when the rig has them),
// with its own headless audio, message pool and window, for the units handed the game.
#pragma once

#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "device/OrlithAudio.h"
#include "ui/GameMessage.h"
#include "ui/GameWindows.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

struct TRigGame {
  TRigGame(TOrlithDraw& draw, TMultiInput& input, TRuxDataBase& dataBase, TRuxMapTree& mapTree,
           TRuxMap& map, TRuxgSaveData& state, bool testPlay = false)
      : messageWindow({state.System().SystemGraphic, draw, input, dataBase, state}, testPlay),
        game(draw, input, audio, dataBase, mapTree, map, state, messagePool, messageWindow) {}
  // A rig without map files gets an empty map tree and map of the game's own.
  TRigGame(TOrlithDraw& draw, TMultiInput& input, TRuxDataBase& dataBase, TRuxgSaveData& state,
           bool testPlay = false)
      : TRigGame(draw, input, dataBase, ownMapTree, ownMap, state, testPlay) {}

  TOrlithAudio audio{TOrlithAudio::TMode::Headless};
  TRuxMapTree ownMapTree;
  TRuxMap ownMap;
  TRuxMessagePool messagePool;
  TRuxMessageWindow messageWindow;
  TRuxGame game;
};
