// A whole running game for tests: a null host and headless devices, empty game files
// (no database records, no maps), the game state, the message pool and window. The
// scenes are not built; a test that needs them builds its own and sets them.
#pragma once

#include "data/DataBaseObj.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "device/MultiInput.h"
#include "device/OrlithAudio.h"
#include "device/OrlithDraw.h"
#include "device/OrlithNullHost.h"
#include "ui/GameMessage.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

struct TRuxGameRig {
  TOrlithNullHost host;
  TOrlithDraw draw{host};
  TMultiInput input{host, false};
  TOrlithAudio audio{TOrlithAudio::TMode::Headless};
  TRuxDataBase dataBase;
  TRuxMapTree mapTree;
  TRuxMap map;
  TRuxgSaveData state;
  TRuxMessagePool messagePool;
  TRuxMessageWindow messageWindow{{state.System().SystemGraphic, draw, input, dataBase, state},
                                  false};
  TRuxGame game{draw, input, audio, dataBase, mapTree, map, state, messagePool, messageWindow};
};
