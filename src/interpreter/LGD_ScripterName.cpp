// The name-entry command: hands the actor to the name-entry scene.
#include "base/LS_Base.h"
#include "interpreter/EventCode.h"
#include "interpreter/LGD_Scripter.h"
#include "screens/LS_Name.h"
#include "ui/GameMessage.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

std::span<const TRuxgCommand> TRuxgBaseScripter::NameCommands() {
  static const TRuxgCommand commands[] = {
      {ecInputName, &TRuxgBaseScripter::CmdInputName, TRuxgCommandWait::MessageGone},
  };
  return commands;
}

void TRuxgBaseScripter::CmdInputName(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  // Without the scene object the program would sit in a scene that never updates: the
  // command then only closes the message window.
  if (MessageWindow) MessageWindow->Close();
  auto* scene = dynamic_cast<TRuxNameScene*>(SceneObject(TRuxNameScene::kSceneNumber));
  if (!scene) return;
  scene->ActorId = line.Param(0);
  scene->Page = line.Param(1);
  scene->ShowCurrentName = line.Param(2) != 0;
  m_game.State().System().Scene = TRuxgSystem::kSceneName;
}
