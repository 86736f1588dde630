// The main menu's teleport list: where a teleport skill or item takes the party.
#include "data/DataBaseObj.h"
#include "data/LD_MapTree.h"
#include "data/LD_Skill.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "screens/LS_Menu.h"
#include "world/FieldControl.h"
#include "world/LGD_System.h"
#include "world/LGD_Teleport.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

constexpr double kFadeStep = 20, kLongFadeStep = 4, kFieldFadeStep = 2;

bool Pressed(const TRuxWindowParts& parts, int button) {
  return (parts.Input().Trigger() >> button) & 1u;
}

}  // namespace

void TRuxTeleportWindow::OpenList() {
  Columns = 2;
  Open(0, 160, 320, 80, false);
  // Position 0 is the escape destination, which is not offered here.
  ItemCount = Parts.State().Teleport().Count() - 1;
  SetCursorActive(true);
  Refresh();
}

void TRuxTeleportWindow::DrawItem(int x, int y, int index) {
  // A position with no entry leaves its cell blank.
  if (const TRuxgTeleportItem* destination = Parts.State().Teleport().At(index + 1))
    DrawText(x, y, false, 0, m_mapTree.Get(destination->MapID).Name);
}

void TRuxMenuScene::FadeToTeleportList() {
  FadeOut(kFadeStep);
  // Both list places survive, so that a cancel returns to whichever list led here.
  if (ItemWindow.IsOpen()) {
    ItemTopRow = ItemWindow.TopRow;
    ItemIndex = ItemWindow.Index;
  }
  if (SkillWindow.IsOpen()) {
    SkillTopRow = SkillWindow.TopRow;
    SkillIndex = SkillWindow.Index;
  }
  ItemWindow.Close();
  SkillWindow.Close();
  SubScreen = kTeleportList;
  TeleportWindow.OpenList();
  FadeIn(kFadeStep);
}

void TRuxMenuScene::UpdateTeleportList() {
  TeleportWindow.Update();
  if (!TeleportWindow.IsActive()) return;
  if (Pressed(m_game, InputButton::Cancel)) {
    m_game.State().System().PlaySystemSound(ssCancel);
    TeleportWindow.Close();
    // A nonzero UsedItem means the item list led here; either list reopens at its saved place.
    UsedItem ? FadeToItemList(true) : FadeToSkillList(true);
    return;
  }
  // A cursor on a cell past the last destination, or on an empty list, ignores the decision.
  if (!Pressed(m_game, InputButton::Decision) || TeleportWindow.Index >= TeleportWindow.ItemCount)
    return;
  TRuxgTeleportItem* destination = m_game.State().Teleport().At(TeleportWindow.Index + 1);
  m_game.State().System().PlaySound(m_game.DataBase().Skill().Get(UsedSkill).Sound);
  // The cost is paid before LeaveToMap drops the menu's windows. PaySkillCost reads the member
  // chosen in the party panel.
  PaySkillCost();
  LeaveToMap(kLongFadeStep);
  destination->UseDestination();
  // The field scene, when there is one, updates its map events once before fading in.
  if (FieldScene) {
    FieldScene->UpdateMapEventsOnce();
    FieldScene->FadeIn(kFieldFadeStep);
  }
}
