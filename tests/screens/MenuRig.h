// The main menu over the battlers' rig and a headless shell, for the menu's tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <set>

#include "battle/BattleRig.h"
#include "graphics/SystemGraphicRig.h"
#include "screens/LS_Menu.h"
#include "shell/ShellRig.h"
#include "ui/RigGame.h"

namespace menutest {

using VirtualKey::Down, VirtualKey::Enter, VirtualKey::Escape, VirtualKey::Up;

// The menu over the battlers' rig: actors 1 and 2 in the party, items 1..12.
class MainMenu : public ::testing::Test {
protected:
  void SetUp() override {
    rig::Paint(battle.system->SystemGraphic);
    battle.SetScene(TRuxgSystem::kSceneMenu);
    battle.system->SaveAllowed = true;
  }

  // One frame with these keys newly pressed, all others released.
  void Frame(std::initializer_list<int> keys = {}) {
    for (int key : {Down, Up, Enter, Escape, int(VirtualKey::Left), int(VirtualKey::Right)})
      shell.host.SetKeyDown(key, false);
    shell.input.Sample();
    for (int key : keys) shell.host.SetKeyDown(key, true);
    shell.input.Sample();
    shell.input.Poll();
    scene->Update();
  }
  void Press(int key, int times = 1) {
    for (int i = 0; i < times; ++i) Frame({key});
  }
  // The command at index chosen from a freshly entered menu.
  void Choose(int index) {
    Frame();
    Press(Down, index);
    Press(Enter);
  }
  TRuxItemRecord& Medicine(int id) {
    TRuxItemRecord& item = battle.db.Item().Get(id);
    item.Type = TRuxItemRecord::kMedicine;
    return item;
  }

  TShellRig shell;
  battletest::TBattleRig battle;
  TRigGame played{shell.draw, shell.input, battle.db, *battle.state};
  std::unique_ptr<TRuxMenuScene> scene = std::make_unique<TRuxMenuScene>(played.game);
};

// The text colours seen in a rectangle of a window's picture.
inline std::set<int> ColoursIn(const TOrlithSheet& sheet, int left, int top, int width,
                               int height) {
  std::set<int> colours;
  for (int y = top; y < top + height; ++y)
    for (int x = left; x < left + width; ++x)
      if (int c = rig::SwatchColour(sheet.ScanLine(y)[x]); c >= 0) colours.insert(c);
  return colours;
}

}  // namespace menutest
