// Checks on the texts the player composes from the vocabulary and the database.
#include "check/TermCheck.h"

#include "base/CodePage.h"
#include "data/DataBaseObj.h"
#include "data/LD_Event.h"
#include "device/OrlithCodePage.h"
#include "interpreter/EventCode.h"

namespace {

// The battle's message window writes its lines at x 8 of a 320-pixel window, whose
// drawer leaves out a glyph that starts at 308 or later.
constexpr int kBattleLastX = 299;
// The party panel, 232 pixels wide, writes the class title at x 152: the last glyph
// drawn starts before 220.
constexpr int kTitleLastX = 67;

// Where a composed line is drawn, for the messages.
struct TWindow {
  const char* Name;
  int LastX;
};
constexpr TWindow kBattleWindow{"the battle's message window", kBattleLastX};
constexpr TWindow kMessageWindow{"the message window", kMessageLastX};
constexpr TWindow kMessageWindowWithFace{"the message window beside a face", kMessageLastXWithFace};
constexpr TWindow kPartyPanel{"the menu's party panel", kTitleLastX};

const std::string kThin(1, char(kThinSpaceByte));

// "<name>  ", thin space, a number, thin space, "<term>", as the battle and the
// level-up compose their lines.
std::string WithNumber(const std::string& lead, const std::string& term) {
  return lead + kThin + "0" + kThin + term;
}

// The message when `text` is too wide for `window`, or empty.
std::string Overflow(const char* what, const std::string& text, const TWindow& window,
                     const TOrlithCodePage& glyphs, const TCodePage& codePage,
                     TRuxDataBase& dataBase) {
  const TTextWidth width = MeasureLine(text, glyphs, dataBase);
  if (width.LastStart <= window.LastX) return {};
  std::string shown = text;
  for (char& c : shown)
    if (c == char(kThinSpaceByte)) c = ' ';
  return std::string(what) + " \"" + codePage.Readable(shown) + "\" is " +
         std::to_string(width.Total) + " pixels wide: " + window.Name + " draws " +
         std::to_string(window.LastX + 6) + " and cuts the rest";
}

}  // namespace

std::vector<TTermFinding> CheckComposedTexts(const TOrlithCodePage& glyphs,
                                             const TCodePage& codePage, TRuxDataBase& dataBase) {
  std::vector<TTermFinding> findings;
  const TRuxVocabulary& terms = dataBase.Vocabulary();
  const auto check = [&](const std::string& place, const char* what, const std::string& text,
                         const TWindow& window) {
    const std::string message = Overflow(what, text, window, glyphs, codePage, dataBase);
    if (!message.empty()) findings.push_back({place, message});
  };
  for (int i = 0; i < dataBase.Player().Count(); ++i) {
    const TRuxPlayerItem& actor = *dataBase.Player().Items(i);
    const std::string place =
        "actor " + std::to_string(actor.ID) + " \"" + codePage.Readable(actor.Name) + "\"";
    check(place, "the level-up line",
          actor.Name + "  " + terms.Term(TRuxTerm::Level) + kThin + "0" + kThin +
              terms.Term(TRuxTerm::LevelUp),
          kMessageWindow);
    check(place, "the damage line",
          WithNumber(actor.Name + "  ", terms.Term(TRuxTerm::ActorDamaged)), kBattleWindow);
    check(place, "the no-damage line", actor.Name + terms.Term(TRuxTerm::ActorUndamaged),
          kBattleWindow);
    check(place, "the class title", actor.Title, kPartyPanel);
  }
  for (int i = 0; i < dataBase.Monster().Count(); ++i) {
    const TRuxMonsterItem& monster = *dataBase.Monster().Items(i);
    const std::string place =
        "monster " + std::to_string(monster.ID) + " \"" + codePage.Readable(monster.Name) + "\"";
    check(place, "the damage line",
          WithNumber(monster.Name + "  ", terms.Term(TRuxTerm::MonsterDamaged)), kBattleWindow);
    check(place, "the no-damage line", monster.Name + terms.Term(TRuxTerm::MonsterUndamaged),
          kBattleWindow);
  }
  return findings;
}

std::vector<TListFinding> CheckComposedListTexts(const TRuxEventScriptList& list,
                                                 const TOrlithCodePage& glyphs,
                                                 const TCodePage& codePage,
                                                 TRuxDataBase& dataBase) {
  std::vector<TListFinding> findings;
  const TRuxVocabulary& terms = dataBase.Vocabulary();
  bool face = false;
  for (int n = 0; n < list.Count(); ++n) {
    const TRuxEventScriptLine& line = list.Lines(n);
    std::string message;
    if (line.Code == ecSelectFace) {
      face = !line.Text.empty();
    } else if (line.Code == ecInn && line.Param(1) != 0) {
      // A free inn makes no offer; a set the vocabulary lacks has no texts.
      if (const TRuxVocabularyInn* inn = terms.InnTerms(line.Param(0)))
        message =
            Overflow("the inn's offer",
                     "\\$" + inn->BeforePrice + kThin + std::to_string(line.Param(1)) +
                         terms.Term(TRuxTerm::Currency) + inn->AfterPrice,
                     face ? kMessageWindowWithFace : kMessageWindow, glyphs, codePage, dataBase);
    } else if (line.Code == ecChangeActorTitle) {
      message = Overflow("the class title", line.Text, kPartyPanel, glyphs, codePage, dataBase);
    }
    if (!message.empty()) findings.push_back({n + 1, true, message});
  }
  return findings;
}
