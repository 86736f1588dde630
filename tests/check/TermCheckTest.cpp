// The authors' check on the texts the player composes from the vocabulary.
#include "check/TermCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "base/CodePage.h"
#include "data/DataBaseObj.h"
#include "device/OrlithCodePage.h"
#include "fixtures/FixtureFiles.h"
#include "interpreter/EventCode.h"

using fixture_files::Line;
using fixture_files::Lines;

namespace {

// Builds a string of n copies of c for the width limits below.
std::string Times(char c, int n) { return std::string(size_t(n), c); }

// An actor "Arlen" the Swordsman, a monster "Slime", and terms whose lines all fit.
std::unique_ptr<TRuxDataBase> WordedDataBase() {
  auto db = std::make_unique<TRuxDataBase>();
  db->Player().Get(1).Name = "Arlen";
  db->Player().Get(1).Title = "Swordsman";
  db->Monster().Get(1).Name = "Slime";
  TRuxVocabulary& terms = db->Vocabulary();
  // The tests below rely on these term numbers: 20 and 21 for a monster's damage and no-damage
  // lines, 22 and 23 for an actor's, 36 ending the level-up line, 80 and 81 around the inn's price
  // and 95 for the currency in "10G.".
  terms.SetTerm(20, "HP lost!");
  terms.SetTerm(21, " loses no HP.");
  terms.SetTerm(22, "HP lost!");
  terms.SetTerm(23, " loses no HP.");
  terms.SetTerm(36, "!");
  terms.SetTerm(123, "reaches level");
  terms.SetTerm(80, "A night's rest is");
  terms.SetTerm(81, ".");
  terms.SetTerm(95, "G");
  return db;
}

}  // namespace

// Only the part of each message before its first quoted text is compared, so the numbers in the
// message do not matter. At 6 pixels a letter, the 28th letter of a level-up term starts at 132 +
// 27 × 6 = 294, within 298, while the 29th starts at 300. The 41st letter of a damage term starts
// at 54 + 40 × 6 = 294, and the 42nd at 300, past 299.
TEST(TermCheck, ComposedLinesWiderThanTheirWindows) {
  const TCodePage codePage("Windows-1252");
  const TOrlithCodePage glyphs("Windows-1252");
  struct Case {
    const char* what;
    std::function<void(TRuxDataBase&)> change;
    std::vector<std::string> reported;  // "place: the start of the message".
  };
  // Pixels before each term: "Arlen  reaches level" (20 cells), a thin space, a digit
  // and a thin space make 132; the level-up line's last glyph may start at 298.
  // "Slime  ", thin, digit, thin make 54; the battle window draws a glyph up to 299.
  const Case cases[] = {
      {"the demo's wording fits", [](TRuxDataBase&) {}, {}},
      {"a level-up term of 28 letters fits",
       [](TRuxDataBase& db) { db.Vocabulary().SetTerm(36, Times('x', 28)); },
       {}},
      {"29 do not",
       [](TRuxDataBase& db) { db.Vocabulary().SetTerm(36, Times('x', 29)); },
       {"actor 1 \"Arlen\": the level-up line"}},
      {"a monster's damage term of 41 letters fits",
       [](TRuxDataBase& db) { db.Vocabulary().SetTerm(20, Times('x', 41)); },
       {}},
      {"42 do not",
       [](TRuxDataBase& db) { db.Vocabulary().SetTerm(20, Times('x', 42)); },
       {"monster 1 \"Slime\": the damage line"}},
      {"an actor's damage term too wide",
       [](TRuxDataBase& db) { db.Vocabulary().SetTerm(22, Times('x', 42)); },
       {"actor 1 \"Arlen\": the damage line"}},
      {"the no-damage lines: the name and 45 letters fit",
       [](TRuxDataBase& db) {
         db.Vocabulary().SetTerm(21, Times('x', 45));
         db.Vocabulary().SetTerm(23, Times('x', 45));
       },
       {}},
      {"46 do not",
       [](TRuxDataBase& db) {
         db.Vocabulary().SetTerm(21, Times('x', 46));
         db.Vocabulary().SetTerm(23, Times('x', 46));
       },
       {"actor 1 \"Arlen\": the no-damage line", "monster 1 \"Slime\": the no-damage line"}},
      {"a long name makes every line of its actor wider",
       [](TRuxDataBase& db) { db.Player().Get(1).Name = Times('A', 40); },
       {"actor 1 \"" + Times('A', 40) + "\": the level-up line",
        "actor 1 \"" + Times('A', 40) + "\": the damage line",
        "actor 1 \"" + Times('A', 40) + "\": the no-damage line"}},
      {"a title of 12 letters fits",
       [](TRuxDataBase& db) { db.Player().Get(1).Title = "Lantern Bear"; },
       {}},
      {"13 do not",
       [](TRuxDataBase& db) { db.Player().Get(1).Title = "Lantern Beare"; },
       {"actor 1 \"Arlen\": the class title"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto db = WordedDataBase();
    c.change(*db);
    std::vector<std::string> reported;
    // Findings come in the order actor lines, then monster lines; the expected vectors follow that
    // order.
    for (const TTermFinding& finding : CheckComposedTexts(glyphs, codePage, *db)) {
      const size_t colon = finding.Message.find(" \"");
      reported.push_back(finding.Place + ": " + finding.Message.substr(0, colon));
    }
    EXPECT_EQ(reported, c.reported);
  }
}

// By the formula below, 46 letters put the last glyph at 297 and 47 at 303; beside a face, 34 give
// 225 and 35 give 231. A price of 0 composes no offer at all, so even 60 letters are not reported.
TEST(TermCheck, TheInnsOfferAndTitlesGivenByAList) {
  const TCodePage codePage("Windows-1252");
  const TOrlithCodePage glyphs("Windows-1252");
  struct Case {
    const char* what;
    std::string face;  // Chosen before the inn; empty: none.
    int beforePrice;   // Letters of the text before the price ("10G." follows).
    int32_t price;
    bool reported;
  };
  // n letters, a thin space and "10G.": the last glyph starts at 6n + 21.
  const Case cases[] = {
      {"46 letters fit", "", 46, 10, false},
      {"47 do not", "", 47, 10, true},
      {"34 fit beside a face", "Faces", 34, 10, false},
      {"35 do not", "Faces", 35, 10, true},
      {"a free inn offers nothing", "", 60, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto db = WordedDataBase();
    db->Vocabulary().SetTerm(80, Times('x', c.beforePrice));
    const TRuxEventScriptList list =
        Lines({Line(ecSelectFace, 0, {0, 0, 0}, c.face), Line(ecInn, 0, {0, c.price, 0})});
    const std::vector<TListFinding> findings = CheckComposedListTexts(list, glyphs, codePage, *db);
    ASSERT_EQ(findings.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(findings[0].Line, 2);
      EXPECT_NE(findings[0].Message.find("the inn's offer"), std::string::npos);
    }
  }

  // At 6 pixels a letter, "Lightbearer" is 66 pixels wide and fits the 73 drawn, while "Lantern
  // Bearer" is 14 × 6 = 84 and is the only title reported.
  auto db = WordedDataBase();
  const TRuxEventScriptList titles = Lines({Line(ecChangeActorTitle, 0, {1}, "Lightbearer"),
                                            Line(ecChangeActorTitle, 0, {1}, "Lantern Bearer")});
  const std::vector<TListFinding> findings = CheckComposedListTexts(titles, glyphs, codePage, *db);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].Line, 2);
  EXPECT_EQ(findings[0].Message,
            "the class title \"Lantern Bearer\" is 84 pixels wide: the menu's party panel draws "
            "73 and cuts the rest");
}
