// A headless program for scene tests: null host, display on a virtual clock, input
// sampled by hand, the whole game state (no database: its records start empty);
// installed as the program-wide references.
#pragma once

#include <functional>
#include <memory>

#include "base/LS_Base.h"
#include "base/ProgramFlags.h"
#include "data/DataBaseObj.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithAudio.h"
#include "device/OrlithDraw.h"
#include "device/OrlithNullHost.h"
#include "interpreter/LGD_Scripter.h"
#include "shell/GameScenes.h"
#include "ui/GameMessage.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

struct TShellRig {
  TShellRig() {
    draw.SetFrameRate(60);
    draw.SetMaxLag(20);
    draw.SetScreenMode(smWindow);
    draw.SetVirtualClock(true);
    draw.InitDevice();
    OrlithDraw = &draw;
    MultiInput = &input;
    OrlithAudio = &audio;
    IsBattleTest = false;
    state.SetScripts(&scripts);
  }
  ~TShellRig() {
    DestroyScenes();
    OrlithDraw = nullptr;
    MultiInput = nullptr;
    OrlithAudio = nullptr;
    IsBattleTest = false;
  }
  TOrlithNullHost host;
  TOrlithDraw draw{host};
  TMultiInput input{host, false};
  TOrlithAudio audio{TOrlithAudio::TMode::Headless};
  TRuxgSaveData state;
  TRuxgSystem& system = state.System();
  // The other parts of a running game, and the interpreter that runs on it.
  TRuxDataBase dataBase;
  TRuxMapTree mapTree;
  TRuxMap map;
  TRuxMessagePool messagePool;
  TRuxMessageWindow messageWindow{{system.SystemGraphic, draw, input, dataBase, state}, false};
  TRuxGame game{draw, input, audio, dataBase, mapTree, map, state, messagePool, messageWindow};
  TRuxgScripts scripts{game};
};

// A scene that paints its whole picture in one colour (after brightness) and counts.
class TPlainScene : public TRuxScene {
public:
  explicit TPlainScene(uint8_t red = 255, uint8_t green = 0, uint8_t blue = 0)
      : m_red(red), m_green(green), m_blue(blue) {}
  void Draw() override {
    ++Draws;
    OrlithDraw->ScreenBoard()->FillColor({0, 0, 320, 240}, m_red, m_green, m_blue);
    if (Pattern) Pattern(*OrlithDraw->ScreenBoard());
  }
  void Update() override {
    ++Updates;
    if (OnUpdate) OnUpdate();
  }
  bool ForcesDraw() const override { return ForceDraw; }
  using TRuxScene::NewScreen;
  using TRuxScene::OldScreen;

  int Draws = 0;
  int Updates = 0;
  bool ForceDraw = false;
  std::function<void()> OnUpdate;
  // Drawn over the plain colour, for pictures that are not uniform.
  std::function<void(TOrlithBoard&)> Pattern;

private:
  uint8_t m_red, m_green, m_blue;
};
