// The shop command: hands the goods and the outcome slot to the shop scene.
#include "base/LS_Base.h"
#include "interpreter/EventCode.h"
#include "interpreter/LGD_Scripter.h"
#include "screens/LS_Shop.h"
#include "ui/GameMessage.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

std::span<const TRuxgCommand> TRuxgBaseScripter::ShopCommands() {
  static const TRuxgCommand commands[] = {
      {ecOpenShop, &TRuxgBaseScripter::CmdOpenShop, TRuxgCommandWait::MessageGone}};
  return commands;
}

void TRuxgBaseScripter::CmdOpenShop(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  TRuxgSystem& system = m_game.State().System();
  system.MessageFromEvent = true;
  if (auto* shop = dynamic_cast<TRuxShopScene*>(SceneObject(TRuxShopScene::kSceneNumber))) {
    shop->ShopKind = line.Param(0);
    shop->TermSet = line.Param(1);
    frame.BranchSlot(line.Indent);  // The slot exists before the shop writes it.
    shop->OutcomeSlot = TRuxResultSlot(m_state.BranchSlotAccess(frame.ID, line.Indent));
    shop->Goods.clear();
    for (int i = 4; i < line.ParamCount(); ++i) shop->Goods.push_back(line.Param(i));
  }
  if (MessageWindow) MessageWindow->Close();
  system.Scene = TRuxgSystem::kSceneShop;
}
