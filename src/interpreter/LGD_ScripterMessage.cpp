// Message and choice commands: messages, message options, faces, choices, number
// input and the inn offer, all shown through the one message window.
#include <string>

#include "data/DataBaseObj.h"
#include "interpreter/EventCode.h"
#include "interpreter/LGD_Scripter.h"
#include "ui/GameMessage.h"
#include "world/FieldControl.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

// A case line at the choices' indent whose first parameter is this value or higher ends the list
// of choices that CmdShowChoices puts in the window.
constexpr int32_t kCancelCase = 4;
// Cancel behaviour 5 chooses the separate cancel case, whose line is never shown.
constexpr int32_t kCancelBySeparateCase = 5;

// Opens the window for a command that may share the page of the message before it.
void OpenUnlessShown(TRuxgSystem& system) {
  // If the window is shown and not closing, its page is kept, so choices or a number input go
  // under the text already there. Only otherwise is the window opened afresh and marked as opened
  // by an event.
  if (MessageWindow->IsVisible() && !MessageWindow->IsClosing()) return;
  system.MessageFromEvent = true;
  MessageWindow->Open();
}

}  // namespace

// Each entry ties an event code to its handler. The five window commands carry the MessageFollows
// wait, while the inn keeps the entry's default.
std::span<const TRuxgCommand> TRuxgBaseScripter::MessageCommands() {
  using T = TRuxgBaseScripter;
  static const TRuxgCommand commands[] = {
      {ecShowMessage, &T::CmdShowMessage, TRuxgCommandWait::MessageFollows},
      {ecMessageOptions, &T::CmdMessageOptions, TRuxgCommandWait::MessageFollows},
      {ecSelectFace, &T::CmdSelectFace, TRuxgCommandWait::MessageFollows},
      {ecShowChoices, &T::CmdShowChoices, TRuxgCommandWait::MessageFollows},
      {ecInputNumber, &T::CmdInputNumber, TRuxgCommandWait::MessageFollows},
      {ecInn, &T::CmdInn},
  };
  return commands;
}

void TRuxgBaseScripter::CmdShowMessage(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  m_game.State().System().MessageFromEvent = true;
  MessageWindow->Open();
  MessageWindow->AddLine(line.Text);
  const int count = frame.List.Count();
  // frame.Index already points past the command. Each following message line is therefore added
  // and consumed here, and the scripter will not run it again.
  while (frame.Index < count && frame.Line(frame.Index).Code == ecMessageLine) {
    MessageWindow->AddLine(frame.Line(frame.Index).Text);
    ++frame.Index;
  }
  m_state.WaitingForMessage = true;
  if (frame.Index >= count) return;

  // Choices or a number input that fit under the text share its page.
  const TRuxEventScriptLine& next = frame.Line(frame.Index);
  if (next.Code == ecShowChoices) {
    // Counts the case lines at the choices' indent and skips the deeper lines of each case's body.
    // The first other line at that indent ends the count.
    int cases = 0;
    for (int i = frame.Index + 1; i < count; ++i) {
      const TRuxEventScriptLine& other = frame.Line(i);
      if (other.Indent != next.Indent) continue;
      if (other.Code != ecChoiceCase) break;
      ++cases;
    }
    // The separate cancel case takes no line. For example, four cases with cancel behaviour 5 show
    // three, and under two lines of text they need five of kMaxLines.
    const int shown = cases - (next.Param(0) == kCancelBySeparateCase ? 1 : 0);
    // If they do not fit, the choices command stays unconsumed at frame.Index and is left for the
    // scripter to run on its own.
    if (shown + MessageWindow->LineCount() > TRuxMessageWindow::kMaxLines) return;
    // The index moves past the choices command first, because CmdShowChoices scans its case lines
    // from frame.Index.
    ++frame.Index;
    CmdShowChoices(frame, next);
  } else if (next.Code == ecInputNumber &&
             MessageWindow->LineCount() < TRuxMessageWindow::kMaxLines) {
    ++frame.Index;
    CmdInputNumber(frame, next);
  }
}

void TRuxgBaseScripter::CmdMessageOptions(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgSystem& system = m_game.State().System();
  system.MessageTransparent = line.Param(0);
  system.MessagePosition = line.Param(1);
  system.MessageAvoidPlayer = line.Param(2) != 0;
  system.MessageEventsContinue = line.Param(3) != 0;
}

void TRuxgBaseScripter::CmdSelectFace(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgSystem& system = m_game.State().System();
  system.FaceName = line.Text;
  system.FaceIndex = line.Param(0);
  system.FaceRight = line.Param(1);
  system.FaceFlipped = line.Param(2) != 0;
  system.LoadFace();
}

// Adds each same-indent case line as a choice, starting at frame.Index, which must be the line
// after the command. The window's result is bound to this frame's branch slot for the command's
// indent.
void TRuxgBaseScripter::CmdShowChoices(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  OpenUnlessShown(m_game.State().System());
  MessageWindow->CancelChoice = line.Param(0);
  for (int i = frame.Index; i < frame.List.Count(); ++i) {
    const TRuxEventScriptLine& choice = frame.Line(i);
    if (choice.Indent != line.Indent) continue;
    if (choice.Code != ecChoiceCase || choice.Param(0) >= kCancelCase) break;
    MessageWindow->AddChoice(choice.Text);
  }
  m_state.WaitingForMessage = true;
  MessageWindow->ResultSlot = TRuxResultSlot(m_state.BranchSlotAccess(frame.ID, line.Indent));
}

void TRuxgBaseScripter::CmdInputNumber(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  OpenUnlessShown(m_game.State().System());
  MessageWindow->NumberDigits = line.Param(0);
  MessageWindow->NumberVariable = line.Param(1);
  m_state.WaitingForMessage = true;
}

void TRuxgBaseScripter::CmdInn(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  const int32_t price = line.Param(1);
  TRuxMessageWindow& window = *MessageWindow;
  if (price == 0) {  // Free: no offer, the stay applies at the next step.
    window.InnPending = true;
    window.InnPrice = 0;
    // Presetting the branch slot to 0 makes ApplyInn take the stay branch. It charges 0 gold and
    // calls StayAtInn once the window is not visible.
    frame.BranchSlot(line.Indent) = 0;
    window.ResultSlot = TRuxResultSlot(m_state.BranchSlotAccess(frame.ID, line.Indent));
    return;
  }
  m_game.State().System().MessageFromEvent = true;
  window.Open();
  const TRuxVocabulary& terms = m_game.DataBase().Vocabulary();
  // Only sets 0 and 1 exist; any other number offers the inn without its texts.
  static const TRuxVocabularyInn kNoTexts;
  const TRuxVocabularyInn* found = terms.InnTerms(line.Param(0));
  const TRuxVocabularyInn& texts = found ? *found : kNoTexts;
  // "\$" opens the gold window; the byte 1 is a half-width space.
  window.AddLine("\\$" + texts.BeforePrice + TRuxSystemGraphic::kThinSpace + std::to_string(price) +
                 terms.Term(TRuxTerm::Currency) + texts.AfterPrice);
  if (!texts.SecondLine.empty()) window.AddLine(texts.SecondLine);
  // Colour 3 marks a stay the party cannot pay for.
  window.AddChoice((m_game.State().PartyInfo().Gold < price ? "\\C[3]" : "\\C[0]") +
                   texts.StayCommand);
  window.AddChoice("\\C[0]" + texts.CancelCommand);
  window.CancelChoice = 2;
  // ApplyInn reads InnPending and InnPrice once the window is gone. Only a result of 0 there
  // removes the price and calls StayAtInn.
  window.InnPending = true;
  window.InnPrice = price;
  m_state.WaitingForMessage = true;
  window.ResultSlot = TRuxResultSlot(m_state.BranchSlotAccess(frame.ID, line.Indent));
}

// Returns false only while an inn offer is pending and the window is still visible. It returns
// true when nothing is pending or the offer has just been settled.
bool TRuxgBaseScripter::ApplyInn() {
  if (!MessageWindow || !MessageWindow->InnPending) return true;
  if (MessageWindow->IsVisible()) return false;
  // The flag is cleared before the stay is applied, so each pending offer is settled at most once.
  MessageWindow->InnPending = false;
  if (MessageWindow->ResultSlot.Read() == 0) {
    m_game.State().PartyInfo().RemoveGold(MessageWindow->InnPrice);
    if (FieldScene) FieldScene->StayAtInn();
  }
  return true;
}
