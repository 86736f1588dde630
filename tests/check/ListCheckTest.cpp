// The authors' check on single command lists and pages.
#include "check/ListCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "base/CodePage.h"
#include "data/DataBaseObj.h"
#include "data/LD_MonGroup.h"
#include "device/OrlithCodePage.h"
#include "fixtures/FixtureFiles.h"
#include "interpreter/EventCode.h"

using fixture_files::Line;
using fixture_files::Lines;

namespace {

// Gathers the Line of every finding, in order, so a test compares all reported lines as one
// vector; no findings give an empty vector, which is how a case says "nothing reported".
std::vector<int> LinesOf(const std::vector<TListFinding>& findings) {
  std::vector<int> lines;
  for (const TListFinding& finding : findings) lines.push_back(finding.Line);
  return lines;
}

}  // namespace

TEST(ListCheck, MessageLinesWiderThanTheWindow) {
  auto db = std::make_unique<TRuxDataBase>();
  // Actor 1's name is what \N[1] expands to: 11 letters plus the 40 that follow make 51, one more
  // than the 50 that fit, so that case is reported.
  db->Player().Get(1).Name = "Alexandrina";  // 11 letters.
  const TCodePage codePage("Shift-JIS");
  const TOrlithCodePage glyphs("Shift-JIS");
  // The dereference assumes the code page can encode the character; the case names count it as one
  // double-byte character.
  const std::string kanji = *codePage.Encode("森");
  // Joins n copies of piece; n of zero gives an empty string.
  const auto times = [](const std::string& piece, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
  };
  struct Case {
    const char* what;
    std::string face;  // A face chosen before the message; empty: none.
    std::string text;
    bool reported;
  };
  const Case cases[] = {
      {"50 letters fit", "", times("a", 50), false},
      {"51 do not", "", times("a", 51), true},
      {"codes take no room", "", "\\C[2]\\S[3]\\!" + times("a", 50) + "\\.", false},
      {"a doubled backslash is one glyph", "", times("a", 49) + "\\\\", false},
      {"a doubled dollar is one glyph", "", times("a", 49) + "$$", false},
      {"an actor's name counts", "", "\\N[1]" + times("a", 40), true},
      {"25 double-byte characters fit", "", times(kanji, 25), false},
      {"26 do not", "", times(kanji, 26), true},
      {"38 letters fit beside a face", "Faces", times("a", 38), false},
      {"39 do not", "Faces", times("a", 39), true},
  };
  // SCOPED_TRACE adds the case's name to any failure inside the loop, since every case runs the
  // same lines.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TRuxEventScriptList list =
        Lines({Line(ecSelectFace, 0, {0, 0, 0}, c.face), Line(ecShowMessage, 0, {}, "Hello"),
               Line(ecMessageLine, 0, {}, c.text)});
    // The database is passed so that name codes such as \N[1] can be replaced by the actor's name
    // before the width is measured.
    const std::vector<TListFinding> findings = CheckMessages(list, glyphs, codePage, *db);
    EXPECT_EQ(LinesOf(findings), c.reported ? std::vector<int>{3} : std::vector<int>{});
  }
}

TEST(ListCheck, ChoiceBranchesNoAnswerLeadsTo) {
  const TCodePage codePage("Shift-JIS");
  constexpr int32_t kCancel = 4;  // The case number of the cancel branch.
  struct Case {
    const char* what;
    int32_t cancelChoice;  // 0 cannot cancel, 1..4 cancel picks that choice, 5 the cancel branch.
    std::vector<int32_t> caseNumbers;
    std::vector<int> reportedLines;
  };
  const Case cases[] = {
      {"a cancel branch that cancelling reaches", 5, {0, 1, kCancel}, {}},
      {"a cancel branch where cancelling is not allowed", 0, {0, 1, kCancel}, {4}},
      {"a cancel branch where cancelling picks choice 2", 2, {0, 1, kCancel}, {4}},
      {"a case numbered past the choices", 0, {0, 1, 3}, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRuxEventScriptList list;
    // The first parameter is the case's cancel setting; the kCancel branch is reached only when it
    // is 5.
    list.Add(Line(ecShowChoices, 0, {c.cancelChoice}, "yes/no"));
    for (int32_t number : c.caseNumbers) list.Add(Line(ecChoiceCase, 0, {number}, "x"));
    list.Add(Line(ecEndChoices, 0));
    list.Add(Line(ecEndOfList, 0));
    EXPECT_EQ(LinesOf(CheckChoices(list, codePage)), c.reportedLines);
  }
}

// Page 1 of the built event has no conditions, and its commands come from each case. A finding
// names the line after which a higher page's condition holds while commands of page 1 still
// follow. The message placed before the switch, a variable set below 3, a variable added to
// (unknown value) and a switch followed only by end lines all give no finding.
TEST(ListCheck, ParallelPagesThatShowAnotherPageBeforeTheirListEnds) {
  // Page 1 (no conditions) runs in parallel; page 2 shows while switch 5 is on, page 3
  // while variable 2 is 3 or more.
  const auto event = [](TRuxEventScriptList commands) {
    auto item = std::make_unique<TRuxEventItem>(1);
    item->Name = "Plates";
    item->Pages.Items(0)->Commands = std::move(commands);
    // Page 1 already exists as Items(0); pages 2 and 3 are created here so that they outrank it.
    TRuxEventPageItem& second = *item->Pages.GetOrCreate(2);
    second.Condition.Flags = TRuxEventCondition::kSwitchA;
    second.Condition.SwitchAId = 5;
    TRuxEventPageItem& third = *item->Pages.GetOrCreate(3);
    third.Condition.Flags = TRuxEventCondition::kVariable;
    third.Condition.VariableId = 2;
    third.Condition.VariableValue = 3;
    return item;
  };
  const TRuxEventScriptLine message = Line(ecShowMessage, 0, {}, "The plates sink.");
  struct Case {
    const char* what;
    TRuxEventScriptList commands;
    std::optional<int> line;
    std::string says;
  };
  const Case cases[] = {
      {"the switch before the message", Lines({Line(ecChangeSwitches, 0, {0, 5, 5, 0}), message}),
       1, "page 2 shows"},
      {"the message before the switch",
       Lines({message, Line(ecChangeSwitches, 0, {0, 5, 5, 0})}),
       {},
       ""},
      {"a variable set to a number",
       Lines({Line(ecChangeVariables, 0, {0, 2, 2, 0, 0, 3}), message}), 1, "page 3 shows"},
      {"a variable set below the page's value",
       Lines({Line(ecChangeVariables, 0, {0, 2, 2, 0, 0, 2}), message}),
       {},
       ""},
      {"a variable added to: the value is unknown",
       Lines({Line(ecChangeVariables, 0, {0, 2, 2, 1, 0, 3}), message}),
       {},
       ""},
      {"a switch range that holds switch 5",
       Lines({Line(ecChangeSwitches, 0, {1, 4, 6, 0}), message}), 1, "page 2 shows"},
      {"only end lines after the switch",
       Lines({Line(ecConditionalBranch, 0, {0, 1, 0}), Line(ecChangeSwitches, 1, {0, 5, 5, 0}),
              Line(ecEndOfList, 1), Line(ecEndBranch, 0)}),
       {},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto item = event(c.commands);
    // The check is run on page 1, the only page with commands.
    const std::optional<TListFinding> found = SwitchedAway(*item, *item->Pages.Items(0));
    // ASSERT rather than EXPECT, so the dereference of c.line below never runs when the expected
    // and actual presence differ.
    ASSERT_EQ(found.has_value(), c.line.has_value());
    if (!found) continue;
    EXPECT_EQ(found->Line, *c.line);
    EXPECT_NE(found->Message.find(c.says), std::string::npos) << found->Message;
  }

  // A page that turns off its own switch.
  auto own = event(Lines({Line(ecChangeSwitches, 0, {0, 7, 7, 1}), message}));
  // Page 1 now needs switch 7, and its first command turns switch 7 off (last parameter 1) while
  // the message still follows, so the finding is about page 1's own conditions, not a higher page.
  own->Pages.Items(0)->Condition.Flags = TRuxEventCondition::kSwitchA;
  own->Pages.Items(0)->Condition.SwitchAId = 7;
  const std::optional<TListFinding> found = SwitchedAway(*own, *own->Pages.Items(0));
  ASSERT_TRUE(found);
  EXPECT_NE(found->Message.find("its own conditions no longer hold"), std::string::npos)
      << found->Message;
}

// BattlePageNeverRuns returns a reason only when the page can never run. A page with no condition
// is reported only if it has commands. A third monster in a troop and an actor missing from the
// database are left to the reference check, so they are not reported here. An actor HP range from
// 60 down to 40 holds no value and is reported.
TEST(ListCheck, BattlePagesThatCanNeverRun) {
  using T = TRuxBattleEventTrigger;
  struct Case {
    const char* what;
    uint8_t flags;
    std::function<void(T&)> set;
    bool withCommands;
    const char* says;  // Null: the page can run.
  };
  const Case cases[] = {
      {"no condition", 0, [](T&) {}, true, "no condition"},
      {"no condition and nothing to run", 0, [](T&) {}, false, nullptr},
      {"turn 1", T::kTurn, [](T& t) { t.TurnB = 1; }, true, nullptr},
      {"the second monster", T::kMonsterHp,
       [](T& t) {
         // The case name counts this index from zero: index 1 is the second monster.
         t.MonsterIndex = 1;
         t.MonsterHpMin = 0;
         t.MonsterHpMax = 50;
       },
       true, nullptr},
      {"a third monster", T::kMonsterHp,
       [](T& t) {
         t.MonsterIndex = 2;
         t.MonsterHpMax = 50;
       },
       true, nullptr},  // Its lookup ends the game: the reference check's error.
      {"an actor the database lacks", T::kActorHp,
       [](T& t) {
         t.ActorId = 9;
         t.ActorHpMax = 50;
       },
       true, nullptr},
      {"an empty HP range", T::kActorHp,
       [](T& t) {
         t.ActorId = 1;
         t.ActorHpMin = 60;
         t.ActorHpMax = 40;
       },
       true, "between 60 and 40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRuxBattleEventPageItem page(1);
    page.Trigger.Flags = c.flags;
    // The case's fields are set after Flags, so each lambda fills only the fields of the condition
    // its flag turns on.
    c.set(page.Trigger);
    // Cases without commands leave the page's list as built, which is what separates the two "no
    // condition" cases.
    if (c.withCommands) page.Commands = Lines({Line(ecShowMessage, 0, {}, "Ha!")});
    const std::optional<std::string> why = BattlePageNeverRuns(page);
    ASSERT_EQ(why.has_value(), c.says != nullptr);
    if (why) {
      EXPECT_NE(why->find(c.says), std::string::npos) << *why;
    }
  }
}
