// A headless world for the interpreter tests (the world rig with one map of
// 20 x 15 tiles, the party on it, the field scene current) and a small
// language for writing command lists.
#pragma once

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "data/LD_CmnEvent.h"
#include "data/LD_Event.h"
#include "data/Messages.h"
#include "device/Devices.h"
#include "interpreter/EventCode.h"
#include "interpreter/LGD_Scripter.h"
#include "world/LGD_CmnEvent.h"
#include "world/LGD_Event.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_ScriptState.h"
#include "world/LGD_Ship.h"
#include "world/SaveData.h"
#include "world/WorldRig.h"

namespace scriptertest {

inline TRuxEventScriptLine Cmd(int32_t code, int32_t indent, std::vector<int32_t> params = {},
                               std::string text = {}) {
  TRuxEventScriptLine line;
  line.Code = code;
  line.Indent = indent;
  line.Params = std::move(params);
  line.Text = std::move(text);
  return line;
}

// The lines, then the end of the list.
inline TRuxEventScriptList Script(std::initializer_list<TRuxEventScriptLine> lines) {
  TRuxEventScriptList list;
  for (const TRuxEventScriptLine& line : lines) list.Add(line);
  list.Add(Cmd(ecEndOfList, 0));
  return list;
}

// Variable commands on one variable with a constant.
inline TRuxEventScriptLine SetVar(int indent, int var, int value) {
  return Cmd(ecChangeVariables, indent, {0, var, 0, 0, 0, value});
}
inline TRuxEventScriptLine AddVar(int indent, int var, int value) {
  return Cmd(ecChangeVariables, indent, {0, var, 0, 1, 0, value});
}
inline TRuxEventScriptLine IfSwitch(int indent, int id, bool on = true) {
  return Cmd(ecConditionalBranch, indent, {0, id, on ? 0 : 1});
}
// Comparisons: 0 =, 1 >=, 2 <=, 3 >, 4 <, 5 !=.
inline TRuxEventScriptLine IfVar(int indent, int var, int comparison, int value) {
  return Cmd(ecConditionalBranch, indent, {1, var, 0, value, comparison});
}
inline TRuxEventScriptLine Else(int indent) { return Cmd(ecElseBranch, indent); }
// The closing line of a branch: a code the interpreter does not handle.
inline TRuxEventScriptLine EndIf(int indent) { return Cmd(ecEndBranch, indent); }
inline TRuxEventScriptLine Loop(int indent) { return Cmd(ecLoop, indent); }
inline TRuxEventScriptLine EndLoop(int indent) { return Cmd(ecEndLoop, indent); }
inline TRuxEventScriptLine Break(int indent) { return Cmd(ecBreakLoop, indent); }
inline TRuxEventScriptLine Label(int indent, int n) { return Cmd(ecLabel, indent, {n}); }
inline TRuxEventScriptLine Jump(int indent, int n) { return Cmd(ecJumpToLabel, indent, {n}); }
inline TRuxEventScriptLine Wait(int indent, int tenths) { return Cmd(ecWait, indent, {tenths}); }
inline TRuxEventScriptLine CallCommon(int indent, int id) {
  return Cmd(ecCallEvent, indent, {0, id});
}
inline TRuxEventScriptLine EndEvent(int indent) { return Cmd(ecEndEvent, indent); }

struct TScripterRig : worldtest::TWorldRig {
  TScripterRig() {
    WriteMap(1, 20, 15);
    mapTree.GetOrCreate(1);
    mapTree.StartLocation.PartyMapID = 1;
    mapTree.StartLocation.PartyX = 5;
    mapTree.StartLocation.PartyY = 5;
    OrlithDraw->ScreenBoard()->Brightness = 0;  // No transition to run.
    saveData->NewGame();
    RuxgSystem->Scene = TRuxgSystem::kSceneField;
  }

  // The keys held for the next frames (virtual key codes), sampled and latched.
  void Keys(const std::set<int>& keys) {
    for (int key : m_held)
      if (!keys.count(key)) host.SetKeyDown(key, false);
    for (int key : keys) host.SetKeyDown(key, true);
    m_held = keys;
    input.Sample();
    input.Poll();
  }

  // A common event of the database with these commands.
  TRuxCommonEventItem& CommonEvent(int id, const TRuxEventScriptList& list) {
    TRuxCommonEventItem& item = *dataBase.CommonEvent().GetOrCreate(id);
    item.Commands = list;
    return item;
  }

  // A map event on map 1 with one page (or a second page shown while switch
  // `secondPageSwitch` is on); the run-time events are made anew.
  TRuxgEventItem& AddEvent(int id, int x, int y, int trigger, const TRuxEventScriptList& list,
                           int secondPageSwitch = 0, const TRuxEventScriptList& second = {}) {
    TRuxEventItem& event = *map.Events.GetOrCreate(id);
    event.X = x;
    event.Y = y;
    TRuxEventPageItem& page = event.Pages.Get(1);
    page.Trigger = uint8_t(trigger);
    page.Commands = list;
    if (secondPageSwitch > 0) {
      TRuxEventPageItem& next = *event.Pages.GetOrCreate(2);
      next.Condition.Flags = TRuxEventCondition::kSwitchA;
      next.Condition.SwitchAId = secondPageSwitch;
      next.Trigger = uint8_t(trigger);
      next.Commands = second;
    }
    map.SaveMapFile(Folder() + "/" + TRuxMap::MapFileName(1));
    map.LoadMapFile(Folder() + "/" + TRuxMap::MapFileName(1));
    RuxgParty->MapSaveCount = map.FileSaveCount;
    RuxgMap->Events.CreateFromMap();
    return RuxgMap->Events.Get(id);
  }

  // One frame of the field scene.
  void Frame() { field->Update(); }

  // The interpreters that run a state: by default the game state's foreground and
  // battle lists.
  TRuxgScripter Main() { return TRuxgScripter(*game, saveData->Scripter()); }
  TRuxgScripter Main(TRuxgScriptState& state) { return TRuxgScripter(*game, state); }
  TRuxgBattleScripter Battle() { return TRuxgBattleScripter(*game, saveData->BattleScripter()); }
  TRuxgBattleScripter Battle(TRuxgBattleScriptState& state) {
    return TRuxgBattleScripter(*game, state);
  }
  TRuxgRegularScripter Parallel(TRuxgScriptState& state) {
    return TRuxgRegularScripter(*game, state);
  }

  static int32_t Var(int id) { return RuxgSystem->GetVariable(id); }

private:
  std::set<int> m_held;
};

}  // namespace scriptertest
