// The message window as the interpreter sees it: whether a message is up, the
// gates of the commands that open it, and the lines queued outside event lists.
#include "interpreter/LGD_Scripter.h"
#include "ui/GameMessage.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

bool TRuxgBaseScripter::MessageVisible() { return MessageWindow && MessageWindow->IsVisible(); }

bool TRuxgBaseScripter::MessageClosing() { return MessageVisible() && MessageWindow->IsClosing(); }

bool TRuxgBaseScripter::MessageFollowsDismissed() {
  return MessageClosing() && MessageWindow->Continued;
}

void TRuxgBaseScripter::CloseMessageAnimated() {
  if (MessageWindow) MessageWindow->StartClosing();
}

bool TRuxgBaseScripter::ShowQueuedMessages() {
  if (!MessagePool || MessagePool->Count() == 0) return false;
  // A page waits for the window, unless the window was dismissed in this very frame.
  if (MessageVisible() && MessageWindow->CloseStep != 1) return true;
  m_game.State().System().MessageFromEvent = false;
  MessageWindow->Open();
  while (MessagePool->Count() > 0 && MessageWindow->LineCount() < TRuxMessageWindow::kMaxLines) {
    const std::string line = MessagePool->Pop();
    if (!line.empty()) MessageWindow->AddLine(line);
    else if (MessageWindow->LineCount() > 0) break;  // An empty line ends a page that has begun.
  }
  if (MessageWindow->LineCount() > 0) m_state.WaitingForMessage = true;
  else MessageWindow->Close();
  return true;
}
