// The message window through which the game talks to the player (typed text with
// control codes, faces, choices, number input, the inn offer, the gold display) and
// the queue of message lines produced outside event lists.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ResultSlot.h"
#include "ui/GameWindows.h"

// Reads the number after a control-code letter: with a "[" at `position`, the text up to
// the next "]" (or the end) gives the value of its longest leading part that is a valid
// 32-bit decimal integer (optional minus), -1 when there is none; `position` then stands
// after the "]". Without a "[" nothing is consumed and the value is -1.
int32_t ReadBracketNumber(std::string_view text, size_t& position);

// The game's one message window. Reads, through its parts, the game system state
// (scene, message and face settings), the party's screen position and gold, the
// actors' names, the database's terms and the input reader; the field and battle
// scenes call Update once per frame and Draw from their own Draw.
class TRuxMessageWindow : public TRuxWindow {
public:
  static constexpr int kMaxLines = 4;
  static constexpr int kWidth = 320, kHeight = 80;

  // In test play Shift held types a page at once.
  TRuxMessageWindow(const TRuxWindowParts& parts, bool testPlay);

  TRuxGoldWindow GoldWindow;
  std::vector<std::string> Lines;
  int32_t TypeLine = 0;
  int32_t TypePos = 0;
  int32_t TypeX = 0;
  int32_t Position = 2;  // 0 top, 1 middle, 2 bottom.
  int32_t TextColor = 0;
  int32_t TextSpeed = 1;  // 1 is fastest.
  int32_t TypeWait = 0;
  bool WaitForKey = false;
  bool CloseWithoutKey = false;
  // 0: cancel does nothing; k > 0: cancel chooses case k - 1.
  int32_t CancelChoice = 0;
  TRuxResultSlot ResultSlot;
  int32_t NumberValue = 0;
  int32_t NumberDigits = 0;  // 0: no number input.
  int32_t NumberVariable = 0;
  // An inn offer is up; the interpreter applies it once the window is gone.
  bool InnPending = false;
  int32_t InnPrice = 0;
  // A message opened while the window is in its first closing frame takes it over
  // fully open.
  bool Continued = false;

  // Places the window for a new page and resets the typing state.
  void Open();
  // Expands "\N[n]", "\V[n]", "\\" and "\_" and appends the line; a fifth line is
  // dropped. Raises "Invalid Hero" for an actor that does not exist.
  void AddLine(std::string_view text);
  // A choice line under the lines held so far.
  void AddChoice(std::string_view text);
  int LineCount() const { return static_cast<int>(Lines.size()); }
  void ShowGold();
  // Visible: from Open until Close has freed the sheets.
  bool IsVisible() const { return IsOpen(); }
  // The whole page typed.
  bool TextComplete() const { return TypeLine >= LineCount(); }

  void StartClosing() override;
  void Close() override;
  void Update() override;
  void Draw() override;

private:
  bool FaceShown() const;
  bool FaceOnLeft() const;
  // Types what this frame allows, up to the page's end.
  void Type();
  void TakeInput();
  void EditNumber();
  // NumberValue written with NumberDigits digits, zero-padded.
  std::string PaddedNumber() const;

  const int32_t& m_gold;
  const bool m_testPlay;
};

// Lines shown in the message window that come from outside event lists (level-up and
// battle texts), first in, first out.
class TRuxMessagePool {
public:
  int Count() const { return static_cast<int>(Lines.size()); }
  void Clear() { Lines.clear(); }
  void Push(std::string text) { Lines.push_back(std::move(text)); }
  void PushAll(std::vector<std::string> texts) {
    for (std::string& text : texts) Lines.push_back(std::move(text));
  }
  // The first line, removed; empty when the pool is empty.
  std::string Pop();

  std::deque<std::string> Lines;
};

// The program-wide instances, set while the program runs.
extern TRuxMessageWindow* MessageWindow;
extern TRuxMessagePool* MessagePool;
