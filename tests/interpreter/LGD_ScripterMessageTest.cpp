// Message and choice commands through the foreground interpreter and the one message
// window, frame by frame as the field runs them.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "device/Devices.h"
#include "interpreter/ScripterRig.h"
#include "ui/GameMessage.h"

namespace {

using namespace scriptertest;

TRuxEventScriptLine Message(int indent, const std::string& text) {
  return Cmd(ecShowMessage, indent, {}, text);
}
TRuxEventScriptLine More(int indent, const std::string& text) {
  return Cmd(ecMessageLine, indent, {}, text);
}
TRuxEventScriptLine Choices(int indent, int cancel) { return Cmd(ecShowChoices, indent, {cancel}); }
TRuxEventScriptLine ChoiceCase(int indent, int k, const std::string& text = "") {
  return Cmd(ecChoiceCase, indent, {k}, text);
}

// The interpreter rig with the program's message window and pool, and a frame that
// runs what the field runs for them: the window, then the foreground interpreter.
struct TMessageRig : TScripterRig {
  TMessageRig()
      : window({saveData->System().SystemGraphic, draw, input, dataBase, *saveData}, false) {
    MessageWindow = &window;
    MessagePool = &pool;
    dataBase.Vocabulary().SetTerm(95, "G");
  }
  ~TMessageRig() {
    MessageWindow = nullptr;
    MessagePool = nullptr;
  }

  void Start(const TRuxEventScriptList& list) { RuxgScripter->StartList(0, list); }
  void Frame(const std::set<int>& keys = {}) {
    Keys(keys);
    if (window.IsClosing()) window.Continued = false;
    window.Update();
    Main().UpdateMain();
  }
  // Frames until the window waits for the player (cursor, digits or arrow), at most 200.
  void UntilAsked() {
    for (int frame = 0; frame < 200; ++frame) {
      Frame();
      if (window.IsActive() && window.TextComplete() && window.TypeWait == 0) return;
    }
    ADD_FAILURE() << "the window never asked";
  }
  // A key pressed for one frame, then released for one.
  void Press(int key) {
    Frame({key});
    Frame();
  }

  TRuxMessageWindow window;
  TRuxMessagePool pool;
};

}  // namespace

TEST(LGD_ScripterMessage, ChoicesShareTheMessageWindowOnlyWhenTheyFit) {
  // Two lines and two shown cases (the third is the cancel case): 2 + 3 - 1 = 4.
  {
    TMessageRig rig;
    rig.Start(Script({Message(0, "One"), More(0, "Two"), Choices(0, 5), ChoiceCase(0, 0, "Yes"),
                      ChoiceCase(0, 1, "No"), ChoiceCase(0, 4), Cmd(ecEndChoices, 0)}));
    rig.Frame();
    EXPECT_EQ(rig.window.Lines, (std::vector<std::string>{"One", "Two", "  Yes", "  No"}));
    EXPECT_EQ(rig.window.ItemCount, 2);
    EXPECT_EQ(rig.window.CancelChoice, 5);
    EXPECT_TRUE(RuxgScripter->WaitingForMessage);
  }
  // Three lines and two cases: 3 + 2 = 5. The choices come in a window of their own,
  // in the very frame the message is dismissed, without the opening animation.
  {
    TMessageRig rig;
    rig.Start(Script({Message(0, "One"), More(0, "Two"), More(0, "Three"), Choices(0, 1),
                      ChoiceCase(0, 0, "Yes"), ChoiceCase(0, 1, "No"), Cmd(ecEndChoices, 0)}));
    rig.Frame();
    EXPECT_EQ(rig.window.LineCount(), 3);
    EXPECT_EQ(rig.window.ItemCount, 0);
    rig.UntilAsked();
    rig.Frame({VirtualKey::Enter});
    EXPECT_EQ(rig.window.Lines, (std::vector<std::string>{"  Yes", "  No"}));
    EXPECT_EQ(rig.window.OpenStep, 8);
    EXPECT_FALSE(rig.window.IsClosing());
  }
}

TEST(LGD_ScripterMessage, TheChosenCaseRunsAndTheOthersAreSkipped) {
  struct Case {
    const char* name;
    int cancel;
    std::vector<int> keys;
    int chosen;  // Variable 1: 10, 20 or 40 for the case that ran, 0 for none yet.
  };
  const Case cases[] = {
      {"first", 0, {VirtualKey::Enter}, 10},
      {"second", 0, {VirtualKey::Down, VirtualKey::Enter}, 20},
      {"cancel does nothing", 0, {VirtualKey::Escape}, 0},
      {"cancel chooses the second", 2, {VirtualKey::Escape}, 20},
      {"cancel case", 5, {VirtualKey::Escape}, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMessageRig rig;
    rig.Start(Script({Message(0, "Pick"), Choices(0, c.cancel), ChoiceCase(0, 0, "A"),
                      SetVar(1, 1, 10), ChoiceCase(0, 1, "B"), SetVar(1, 1, 20), ChoiceCase(0, 4),
                      SetVar(1, 1, 40), Cmd(ecEndChoices, 0), SetVar(0, 2, 1)}));
    rig.UntilAsked();
    for (int key : c.keys) rig.Press(key);
    for (int frame = 0; frame < 10; ++frame) rig.Frame();
    EXPECT_EQ(TMessageRig::Var(1), c.chosen);
    EXPECT_EQ(TMessageRig::Var(2), c.chosen ? 1 : 0);  // The list goes on after the block.
  }
}

TEST(LGD_ScripterMessage, NumberInputSharesAWindowOfAtMostThreeLines) {
  for (int lines : {3, 4}) {
    SCOPED_TRACE(lines);
    TMessageRig rig;
    TRuxEventScriptList list;
    list.Add(Message(0, "How many?"));
    for (int line = 1; line < lines; ++line) list.Add(More(0, "..."));
    list.Add(Cmd(ecInputNumber, 0, {2, 3}));
    list.Add(SetVar(0, 2, 1));
    list.Add(Cmd(ecEndOfList, 0));
    rig.Start(list);
    rig.Frame();
    EXPECT_EQ(rig.window.NumberDigits, lines == 3 ? 2 : 0);
    if (lines == 4) {  // Its own window after the message.
      rig.UntilAsked();
      rig.Frame({VirtualKey::Enter});
      EXPECT_EQ(rig.window.NumberDigits, 2);
      EXPECT_EQ(rig.window.LineCount(), 0);
    }
    rig.UntilAsked();
    rig.Frame();  // The digits' cursor appears.
    rig.Press(VirtualKey::Up);
    rig.Press(VirtualKey::Enter);
    for (int frame = 0; frame < 10; ++frame) rig.Frame();
    EXPECT_EQ(TMessageRig::Var(3), 10);
    EXPECT_EQ(TMessageRig::Var(2), 1);
  }
}

TEST(LGD_ScripterMessage, InnOffersItsTermsAndTakesThePriceOnlyForAStay) {
  struct Case {
    const char* name;
    int price, gold;
    int key;
    int outcome, goldAfter;  // Variable 1: 1 stayed, 2 left.
  };
  const Case cases[] = {
      {"free", 0, 10, 0, 1, 10},
      {"stay", 50, 100, VirtualKey::Enter, 1, 50},
      {"too little gold buzzes, then leave", 50, 10, VirtualKey::Enter, 0, 10},
      {"leave by cancel", 50, 10, VirtualKey::Escape, 2, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMessageRig rig;
    rig.dataBase.Vocabulary().SetTerm(80, "One night, ");
    rig.dataBase.Vocabulary().SetTerm(81, " please.");
    rig.dataBase.Vocabulary().SetTerm(83, "Stay");
    rig.dataBase.Vocabulary().SetTerm(84, "Leave");
    RuxgPartyInfo->Gold = c.gold;
    rig.Start(Script({Cmd(ecInn, 0, {0, c.price}), Cmd(ecInnStayCase, 0), SetVar(1, 1, 1),
                      Cmd(ecInnLeaveCase, 0), SetVar(1, 1, 2), Cmd(ecEndInnCases, 0)}));
    if (c.price == 0) {
      rig.Frame();
      rig.Frame();
      EXPECT_FALSE(rig.window.IsVisible());  // A free inn shows nothing.
    } else {
      rig.UntilAsked();
      const std::string stayColour = c.gold < c.price ? "\\C[3]" : "\\C[0]";
      EXPECT_EQ(rig.window.Lines,
                (std::vector<std::string>{"\\$One night, \x01"
                                          "50G please.",
                                          "  " + stayColour + "Stay", "  \\C[0]Leave"}));
      EXPECT_TRUE(rig.window.GoldWindow.IsOpen());
      rig.Press(c.key);
      for (int frame = 0; frame < 10; ++frame) rig.Frame();
    }
    EXPECT_EQ(TMessageRig::Var(1), c.outcome);
    EXPECT_EQ(RuxgPartyInfo->Gold, c.goldAfter);
    if (c.outcome == 0) {
      EXPECT_TRUE(rig.window.IsActive());  // Still offered.
      rig.Press(VirtualKey::Escape);
      for (int frame = 0; frame < 10; ++frame) rig.Frame();
      EXPECT_EQ(TMessageRig::Var(1), 2);
    }
  }
}

TEST(LGD_ScripterMessage, OptionsAndFaceApplyToTheNextMessages) {
  TMessageRig rig;
  rig.Start(Script({Cmd(ecMessageOptions, 0, {1, 0, 0, 1}), Cmd(ecSelectFace, 0, {5, 1, 1}, ""),
                    Message(0, "Hello")}));
  rig.Frame();
  EXPECT_EQ(RuxgSystem->MessageTransparent, 1);
  EXPECT_EQ(RuxgSystem->MessagePosition, 0);
  EXPECT_FALSE(RuxgSystem->MessageAvoidPlayer);
  EXPECT_TRUE(RuxgSystem->MessageEventsContinue);
  EXPECT_EQ(RuxgSystem->FaceIndex, 5);
  EXPECT_EQ(RuxgSystem->FaceRight, 1);
  EXPECT_TRUE(RuxgSystem->FaceFlipped);
  EXPECT_FALSE(RuxgSystem->FaceVisible());  // No face file: no face.
  EXPECT_TRUE(RuxgSystem->MessageFromEvent);
  EXPECT_EQ(rig.window.Y, 0);
  EXPECT_TRUE(rig.window.WindowSheet.Transparent);
}

// A face cell whose left half is index 20 and right half index 30, shown mirrored on
// the left of a message: the right half comes first.
TEST(LGD_ScripterMessage, AMirroredFaceIsDrawnBesideTheText) {
  TMessageRig rig;
  rig.WritePicture("Faces", 192, 192, [](int x, int) { return x % 48 < 24 ? 20 : 30; });
  rig.Start(Script({Cmd(ecMessageOptions, 0, {0, 2, 0, 0}),
                    Cmd(ecSelectFace, 0, {5, 0, 1}, "Faces"), Message(0, "Hello")}));
  rig.UntilAsked();
  EXPECT_TRUE(RuxgSystem->FaceVisible());
  TOrlithBoard& board = *OrlithDraw->ScreenBoard();
  board.Brightness = 100;
  board.Clear();
  rig.window.Draw();
  const TOrlithSheet& face = RuxgSystem->FaceSheet;
  EXPECT_EQ(board.Pixel(16 + 2, 160 + 16 + 2), face.Colors()[30]);
  EXPECT_EQ(board.Pixel(16 + 45, 160 + 16 + 2), face.Colors()[20]);
}

TEST(LGD_ScripterMessage, AMessageDismissedInAFrameIsFollowedInPlace) {
  TMessageRig rig;
  rig.Start(Script({Message(0, "First"), Message(0, "Second"), Wait(0, 10), Message(0, "Third")}));
  rig.UntilAsked();
  rig.Frame({VirtualKey::Enter});
  EXPECT_EQ(rig.window.Lines, std::vector<std::string>{"Second"});
  EXPECT_EQ(rig.window.OpenStep, 8);  // Taken over, not reopened.
  rig.UntilAsked();
  rig.Frame({VirtualKey::Enter});
  EXPECT_TRUE(rig.window.IsClosing());  // The wait keeps the next message back.
  for (int frame = 0; frame < 10; ++frame) rig.Frame();
  EXPECT_FALSE(rig.window.IsVisible());
  for (int frame = 0; frame < 60 && !rig.window.IsVisible(); ++frame) rig.Frame();
  EXPECT_EQ(rig.window.Lines, std::vector<std::string>{"Third"});
  EXPECT_EQ(rig.window.OpenStep, 1);  // A window that was gone opens with its animation.
}

TEST(LGD_ScripterMessage, QueuedLinesShowInOrderAPageAtATime) {
  TMessageRig rig;
  for (const char* line : {"", "Ren grew!", "HP up.", "", "SP up.", "a", "b", "c", "d", "e"})
    rig.pool.Push(line);
  std::vector<std::vector<std::string>> pages;
  for (int frame = 0; frame < 400 && (rig.pool.Count() > 0 || rig.window.IsVisible()); ++frame) {
    rig.Frame();
    if (rig.window.IsActive() && rig.window.TextComplete() && rig.window.TypeWait == 0) {
      pages.push_back(rig.window.Lines);
      rig.Frame({VirtualKey::Enter});
    }
  }
  EXPECT_EQ(pages, (std::vector<std::vector<std::string>>{
                       {"Ren grew!", "HP up."}, {"SP up.", "a", "b", "c"}, {"d", "e"}}));
  EXPECT_FALSE(RuxgSystem->MessageFromEvent);
}
