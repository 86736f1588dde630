// Checks on one command list or one page at a time.
#include "check/ListCheck.h"

#include <cctype>
#include <map>
#include <set>

#include "base/CodePage.h"
#include "data/DataBaseObj.h"
#include "data/LD_Event.h"
#include "data/LD_MonGroup.h"
#include "device/OrlithCodePage.h"
#include "interpreter/EventCode.h"
#include "ui/GameMessage.h"

namespace {

// Width in pixels of one glyph cell. A character that starts with a lead byte takes one cell per
// byte, so a two-byte character is 12 pixels wide.
constexpr int kGlyph = 6;
// Choice cases with these numbers are the cancel branches, not choices.
constexpr int32_t kCancelCase = 4;

}  // namespace

// Records where the glyph starts before adding its width. For example, after "ab" Total is 12 and
// LastStart is 6. The thin space adds to Total directly, so it never moves LastStart.
void TTextWidth::Glyph(int width) {
  LastStart = Total;
  Total += width;
}

TTextWidth MeasureLine(const std::string& text, const TOrlithCodePage& glyphs,
                       TRuxDataBase& dataBase) {
  TTextWidth width;
  // The index moves by the length of each unit it reads: a lead-byte character, a code with its
  // bracket, a "$" pair, or a single byte.
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<uint8_t>(text[i]);
    // The thin space moves the pen 3 pixels but draws nothing, so a trailing thin space cannot
    // make a line count as too wide.
    if (byte == kThinSpaceByte) {
      width.Total += kGlyph / 2;
      ++i;
      continue;
    }
    if (glyphs.IsLeadByte(byte)) {
      const int length = glyphs.CharLength(text, i);
      width.Glyph(length * kGlyph);
      i += size_t(length);
      continue;
    }
    // A trailing backslash reads its code as '\0' and matches no case. Codes not named here take
    // no room.
    if (byte == '\\') {
      const char code =
          i + 1 < text.size() ? char(std::toupper(static_cast<unsigned char>(text[i + 1]))) : '\0';
      size_t position = i + 2;
      if (code == 'N') {
        const int32_t actor = ReadBracketNumber(text, position);
        // The name counts one cell per byte. An actor the database lacks adds nothing.
        if (const TRuxPlayerItem* item = dataBase.Player().Find(actor))
          for (size_t k = 0; k < item->Name.size(); ++k) width.Glyph(kGlyph);
      } else if (code == 'V') {
        ReadBracketNumber(text, position);
        width.Glyph(kGlyph);  // At least one digit.
      } else if (code == 'C' || code == 'S') {
        ReadBracketNumber(text, position);
      } else if (code == '\\') {
        width.Glyph(kGlyph);
      } else if (code == '_') {
        width.Glyph(kGlyph / 2);
      }
      // This always skips at least the backslash and its code letter, even when no bracketed
      // number followed.
      i = std::max(position, i + 2);
      continue;
    }
    // A "$" at the end of the text, or before a lead byte or a backslash, falls through and counts
    // as an ordinary one-cell glyph.
    if (byte == '$' && i + 1 < text.size()) {
      const auto next = static_cast<uint8_t>(text[i + 1]);
      if (!glyphs.IsLeadByte(next) && next != '\\') {
        width.Glyph(next == '$' ? kGlyph : 2 * kGlyph);
        i += 2;
        continue;
      }
    }
    width.Glyph(kGlyph);
    ++i;
  }
  return width;
}

namespace {

// Codes that only close a block. A page change followed only by these leaves no command unrun.
const std::set<int32_t> kClosers = {ecEndOfList,    ecEndChoices,     ecEndBattleCases,
                                    ecEndShopCases, ecEndInnCases,    ecEndBranch,
                                    ecEndLoop,      ecEndBattleBranch};

// What a list knows of the game's state as it runs: a value is known, or it is absent
// (nothing can be told).
struct TKnown {
  // A missing id means unknown. For switches true is on; for items and actors true means held or
  // in the party.
  std::map<int32_t, bool> Switches, Items, Actors;
  std::map<int32_t, int32_t> Variables;
};

// Gives nothing for an id the map does not hold, so unknown stays distinct from false.
template <class T>
std::optional<T> Lookup(const std::map<int32_t, T>& values, int32_t id) {
  const auto found = values.find(id);
  return found == values.end() ? std::nullopt : std::optional<T>(found->second);
}

// True when every condition of the page is known to hold, false when one is known to
// fail, nothing when the list alone cannot tell.
std::optional<bool> PageHolds(const TRuxEventPageItem& page, const TKnown& known) {
  // A page with no condition flags collects no answers and so holds: true.
  const TRuxEventCondition& c = page.Condition;
  std::vector<std::optional<bool>> answers;
  if (c.Flags & TRuxEventCondition::kSwitchA)
    answers.push_back(Lookup(known.Switches, c.SwitchAId));
  if (c.Flags & TRuxEventCondition::kSwitchB)
    answers.push_back(Lookup(known.Switches, c.SwitchBId));
  if (c.Flags & TRuxEventCondition::kVariable) {
    const std::optional<int32_t> value = Lookup(known.Variables, c.VariableId);
    // A variable condition holds when the value is at least VariableValue. For example, a known 7
    // against a threshold of 5 gives true.
    answers.push_back(value ? std::optional<bool>(*value >= c.VariableValue) : std::nullopt);
  }
  if (c.Flags & TRuxEventCondition::kItem) answers.push_back(Lookup(known.Items, c.ItemId));
  if (c.Flags & TRuxEventCondition::kActor) answers.push_back(Lookup(known.Actors, c.ActorId));
  // Any flag outside the five tracked here is unknown, so such a page is never reported as
  // holding.
  if (c.Flags &
      ~(TRuxEventCondition::kSwitchA | TRuxEventCondition::kSwitchB |
        TRuxEventCondition::kVariable | TRuxEventCondition::kItem | TRuxEventCondition::kActor))
    answers.push_back(std::nullopt);  // The timer.
  bool all = true;
  for (const std::optional<bool>& answer : answers) {
    // One known failure decides the page even when other answers are unknown.
    if (answer == false) return false;
    all = all && answer == true;
  }
  return all ? std::optional<bool>(true) : std::nullopt;
}

// A running page knows that its own conditions hold.
TKnown Assume(const TRuxEventPageItem& page) {
  TKnown known;
  const TRuxEventCondition& c = page.Condition;
  if (c.Flags & TRuxEventCondition::kSwitchA) known.Switches[c.SwitchAId] = true;
  if (c.Flags & TRuxEventCondition::kSwitchB) known.Switches[c.SwitchBId] = true;
  // The variable is recorded as exactly its threshold, the least value the condition admits.
  if (c.Flags & TRuxEventCondition::kVariable) known.Variables[c.VariableId] = c.VariableValue;
  if (c.Flags & TRuxEventCondition::kItem) known.Items[c.ItemId] = true;
  if (c.Flags & TRuxEventCondition::kActor) known.Actors[c.ActorId] = true;
  return known;
}

// Updates what is known after one command; returns whether the command changes any
// of what page conditions read.
bool Apply(const TRuxEventScriptLine& line, TKnown& known) {
  // When P[0] is 0 the command targets the single id P[1]; otherwise it targets P[1] through P[2].
  const auto range = [&](int32_t& first, int32_t& last) {
    first = line.Param(1);
    last = line.Param(0) == 0 ? line.Param(1) : line.Param(2);
  };
  int32_t first = 0, last = 0;
  switch (line.Code) {
  case ecChangeSwitches:
    // When a variable picks the switch, any switch may change, so all switch knowledge is dropped.
    if (line.Param(0) == 2) {  // Switch chosen by a variable.
      known.Switches.clear();
      return true;
    }
    range(first, last);
    // The cap of 100000 bounds the loop on huge ranges. When first is greater than last, nothing
    // runs.
    for (int32_t s = first; s <= last && s - first < 100000; ++s) {
      // P[3] of 2 flips only switches already known; an unknown switch stays unknown. Otherwise, 0
      // sets on and anything else sets off.
      if (line.Param(3) == 2) {
        const auto before = known.Switches.find(s);
        if (before != known.Switches.end()) before->second = !before->second;
      } else {
        known.Switches[s] = line.Param(3) == 0;
      }
    }
    return true;
  case ecChangeVariables:
    range(first, last);
    for (int32_t v = first; v <= last && v - first < 100000; ++v) {
      // Only the combination P[3] 0 with P[4] 0 leaves the value known, as the constant P[5].
      // Every other operation or operand forgets it.
      if (line.Param(3) == 0 && line.Param(4) == 0) known.Variables[v] = line.Param(5);
      else known.Variables.erase(v);
    }
    return true;
  case ecChangeItems:
    // With P[1] 0 the item P[2] is marked held when P[0] is 0 and not held otherwise. An item
    // chosen by a variable clears all item knowledge.
    if (line.Param(1) == 0) known.Items[line.Param(2)] = line.Param(0) == 0;
    else known.Items.clear();
    return true;
  case ecChangeParty:
    if (line.Param(1) == 0) known.Actors[line.Param(2)] = line.Param(0) == 0;
    else known.Actors.clear();
    return true;
  // Other commands change nothing that page conditions read, as far as this tracking goes.
  default: return false;
  }
}

}  // namespace

std::string EventPlace(const TCodePage& codePage, const TRuxEventItem& event, int pageId) {
  std::string place = "event " + std::to_string(event.ID) + " \"" + codePage.Readable(event.Name) +
                      "\" (" + std::to_string(event.X) + ", " + std::to_string(event.Y) + ")";
  if (pageId != 0) place += ", page " + std::to_string(pageId);
  return place;
}

std::vector<TListFinding> CheckMessages(const TRuxEventScriptList& list,
                                        const TOrlithCodePage& glyphs, const TCodePage& codePage,
                                        TRuxDataBase& dataBase) {
  std::vector<TListFinding> findings;
  // The face state starts off for each list and carries across messages until a face command with
  // empty text clears it.
  bool face = false;
  for (int n = 0; n < list.Count(); ++n) {
    const TRuxEventScriptLine& line = list.Lines(n);
    if (line.Code == ecSelectFace) face = !line.Text.empty();
    if (line.Code != ecShowMessage && line.Code != ecMessageLine) continue;
    const TTextWidth width = MeasureLine(line.Text, glyphs, dataBase);
    const int limit = face ? kMessageLastXWithFace : kMessageLastX;
    // Only where the last glyph starts matters, because the window draws a glyph that starts in
    // time in full. Without a face, 50 cells start the last at 294 and pass; 51 cells start it at
    // 300 and are reported as 306 wide, against 304 drawn.
    if (width.LastStart > limit)
      findings.push_back({n + 1, true,
                          "the message line \"" + codePage.Readable(line.Text) + "\" is " +
                              std::to_string(width.Total) + " pixels wide: the window draws " +
                              std::to_string(limit + kGlyph) + (face ? " beside a face" : "") +
                              " and cuts the rest"});
  }
  return findings;
}

std::vector<TListFinding> CheckChoices(const TRuxEventScriptList& list, const TCodePage& codePage) {
  std::vector<TListFinding> findings;
  for (int n = 0; n < list.Count(); ++n) {
    const TRuxEventScriptLine& line = list.Lines(n);
    if (line.Code != ecShowChoices) continue;
    // The branch values the window can give: the position of each choice shown (every
    // case below the cancel case, in order), and on cancel the choice it names, or the
    // cancel case itself.
    std::vector<int> cases;
    int shown = 0;
    // Lines at other indents are branch bodies and are skipped. The first line at the same indent
    // that is not a case ends the scan.
    for (int k = n + 1; k < list.Count(); ++k) {
      const TRuxEventScriptLine& choice = list.Lines(k);
      if (choice.Indent != line.Indent) continue;
      if (choice.Code != ecChoiceCase) break;
      cases.push_back(k);
      if (choice.Param(0) < kCancelCase) ++shown;
    }
    const int32_t cancel = line.Param(0);
    for (int k : cases) {
      const TRuxEventScriptLine& choice = list.Lines(k);
      const int32_t value = choice.Param(0);
      // A value in [0, shown) is a shown choice. P[0] of 0 means no cancel; otherwise cancelling
      // gives P[0] - 1. For example, P[0] of 5 reaches case 4, the cancel branch, while P[0] of 2
      // reaches choice 2. With cases 0, 1 and 3, shown is 3, so case 3 is reported as choice 4.
      if ((value >= 0 && value < shown) || (cancel > 0 && value == cancel - 1)) continue;
      const std::string what = value >= kCancelCase
                                   ? "the cancel branch"
                                   : "the branch of choice " + std::to_string(value + 1);
      const std::string why =
          value >= kCancelCase
              ? (cancel == 0 ? "the choices cannot be cancelled"
                             : "cancelling chooses choice " + std::to_string(cancel))
              : "only " + std::to_string(shown) + " choices are shown";
      findings.push_back(
          {k + 1, true, what + " \"" + codePage.Readable(choice.Text) + "\" never runs: " + why});
    }
  }
  return findings;
}

std::optional<TListFinding> SwitchedAway(const TRuxEventItem& event,
                                         const TRuxEventPageItem& page) {
  // Tracking starts from the page's own conditions, so a command that turns them off is known to
  // fail them.
  TKnown known = Assume(page);
  const TRuxEventScriptList& lines = page.Commands;
  for (int n = 0; n < lines.Count(); ++n) {
    if (!Apply(lines.Lines(n), known)) continue;
    bool rest = false;
    // Here rest is true when any later line is not a closer.
    for (int k = n + 1; k < lines.Count() && !rest; ++k)
      rest = !kClosers.count(lines.Lines(k).Code);
    // If only closers follow, no later command can change anything, so the search ends here.
    if (!rest) return std::nullopt;
    const std::string at = "code " + std::to_string(lines.Lines(n).Code);
    if (PageHolds(page, known) == false)
      return TListFinding{
          n + 1, true,
          "(" + at +
              ") its own conditions no longer hold, so the lines after it never run in a "
              "parallel page; move them before it"};
    // Another page is reported only when its ID is higher and all its conditions are known to
    // hold. When neither case is known, the loop continues with the knowledge gathered so far.
    for (int p = 0; p < event.Pages.Count(); ++p) {
      const TRuxEventPageItem& other = *event.Pages.Items(p);
      if (other.ID > page.ID && PageHolds(other, known) == true)
        return TListFinding{
            n + 1, true,
            "(" + at + ") page " + std::to_string(other.ID) +
                " shows, so the lines after it never run in a parallel page; move them before it"};
    }
  }
  return std::nullopt;
}

std::optional<std::string> BattlePageNeverRuns(const TRuxBattleEventPageItem& page) {
  // A page whose list is only its end has nothing to run anyway.
  if (page.Commands.Count() <= 1) return std::nullopt;
  const TRuxBattleEventTrigger& t = page.Trigger;
  // A page without any trigger flag never starts.
  if (t.Flags == 0) return "it has no condition, so it never runs";
  // A minimum above the maximum admits no value, for example HP 50 to 30. Equal bounds still admit
  // one value.
  const auto range = [](const char* what, int32_t low, int32_t high) -> std::optional<std::string> {
    if (low <= high) return std::nullopt;
    return std::string(what) + " must lie between " + std::to_string(low) + " and " +
           std::to_string(high) + ", which no value does: the page never runs";
  };
  // A monster the troop lacks and an actor the database lacks do not keep the page
  // from running: their lookups end the game (the reference check's errors).
  if (t.Flags & TRuxBattleEventTrigger::kMonsterHp)
    if (auto why = range("the monster's HP", t.MonsterHpMin, t.MonsterHpMax)) return why;
  // The checks run in this order, and the first impossible range is the one reported.
  if (t.Flags & TRuxBattleEventTrigger::kActorHp)
    if (auto why = range("the actor's HP", t.ActorHpMin, t.ActorHpMax)) return why;
  if (t.Flags & TRuxBattleEventTrigger::kExhaustion)
    if (auto why = range("the party's exhaustion", t.ExhaustionMin, t.ExhaustionMax)) return why;
  return std::nullopt;
}
