// The code-page guess: decode with each candidate, score how much the result looks
// like text written by people.
#include "data/CodePageGuess.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>

#include "base/CodePage.h"
#include "base/GameFolders.h"
#include "base/IniFile.h"
#include "base/Warnings.h"
#include "data/DataBaseObj.h"
#include "data/LD_Event.h"
#include "data/LD_MapTree.h"
#include "device/OrlithCodePage.h"

namespace {

// Letters by writing system; Other is anything that is not a letter.
enum class TScript { Other, Latin, Greek, Cyrillic, Hebrew, Arabic, Thai, Japanese, Han, Hangul };

TScript ScriptOf(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return TScript::Latin;
  if (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) return TScript::Latin;
  if (c >= 0x386 && c <= 0x3CE && c != 0x387) return TScript::Greek;
  if (c >= 0x400 && c <= 0x4FF) return TScript::Cyrillic;
  if (c >= 0x5D0 && c <= 0x5EA) return TScript::Hebrew;
  if (c >= 0x621 && c <= 0x64A) return TScript::Arabic;
  if (c >= 0xE01 && c <= 0xE5B) return TScript::Thai;
  if ((c >= 0x3041 && c <= 0x30FF) || c == 0x30FC) return TScript::Japanese;
  if (c >= 0x4E00 && c <= 0x9FFF) return TScript::Han;
  if (c >= 0xAC00 && c <= 0xD7A3) return TScript::Hangul;
  return TScript::Other;
}

// Punctuation and spaces that text of any language may hold: neither for nor against.
bool IsCommonMark(char32_t c) {
  switch (c) {
  case 0xA0:
  case 0xA1:
  case 0xAB:
  case 0xBB:
  case 0xBF:
  case 0x2013:
  case 0x2014:
  case 0x2018:
  case 0x2019:
  case 0x201C:
  case 0x201D:
  case 0x2026: return true;
  default:
    // Ideographic punctuation and the full-width forms of ASCII belong to East Asian text.
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF5E);
  }
}

std::u32string CodePoints(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + size_t(k) < utf8.size(); ++k)
      c = c << 6 | (utf8[i + size_t(k)] & 0x3F);
    out.push_back(c);
    i += size_t(length);
  }
  return out;
}

// How much a decoded text looks like text; only what is not ASCII counts, as every
// candidate decodes ASCII alike.
int64_t Score(const std::u32string& text) {
  int64_t score = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char32_t c = text[i];
    const TScript script = ScriptOf(c);
    if (script == TScript::Other) {
      if (c >= 0x80 && !IsCommonMark(c))
        score -= (c >= 0xFF61 && c <= 0xFF9F) ? 1 : 4;  // Half-width kana are rare, not wrong.
      ++i;
      continue;
    }
    // A word: a run of letters.
    size_t end = i;
    int ascii = 0, accented = 0;
    bool alphabets[10] = {};
    while (end < text.size() && ScriptOf(text[end]) != TScript::Other) {
      const char32_t letter = text[end];
      const TScript s = ScriptOf(letter);
      if (letter < 0x80) {
        ++ascii;
      } else {
        // A point per byte, so that single- and double-byte readings weigh alike; kana
        // (only ever from Japanese text) a little more.
        switch (s) {
        case TScript::Japanese: score += 3; break;
        case TScript::Han:
        case TScript::Hangul: score += 2; break;
        default: score += 1; break;
        }
        if (s == TScript::Latin) ++accented;
        // Letters of Icelandic alone: in a Western reading they are more often the
        // Turkish or Central European letters of another code page.
        if (letter == 0xD0 || letter == 0xF0 || letter == 0xDE || letter == 0xFE ||
            letter == 0xDD || letter == 0xFD)
          score -= 2;
        // Thai vowel and tone marks sit on a consonant; a leading vowel comes before one.
        const char32_t before = end > i ? text[end - 1] : 0,
                       after = end + 1 < text.size() ? text[end + 1] : 0;
        const auto consonant = [](char32_t c) { return c >= 0xE01 && c <= 0xE2E; };
        const bool mark = letter == 0xE31 || (letter >= 0xE34 && letter <= 0xE3A) ||
                          (letter >= 0xE47 && letter <= 0xE4E);
        const bool beforeMark = before == 0xE31 || (before >= 0xE34 && before <= 0xE3A) ||
                                (before >= 0xE47 && before <= 0xE4E);
        if (mark && !consonant(before) && !beforeMark) score -= 4;
        if (letter >= 0xE40 && letter <= 0xE44 && !consonant(after)) score -= 4;
        // East Asian text may put capitals beside its characters ("HP"), hardly ever
        // small letters: those are a Latin word whose accented letter and the letter
        // after it were read as one double-byte character.
        const auto small = [](char32_t c) { return c >= 'a' && c <= 'z'; };
        if ((s == TScript::Han || s == TScript::Hangul || s == TScript::Japanese) &&
            (small(before) || small(after)))
          score -= 4;
      }
      alphabets[int(s)] = true;
      ++end;
    }
    // Latin letters inside a Greek, Cyrillic, Hebrew, Arabic or Thai word: a text in
    // one script read through another's code page.
    const bool otherAlphabet = alphabets[int(TScript::Greek)] ||
                               alphabets[int(TScript::Cyrillic)] ||
                               alphabets[int(TScript::Hebrew)] || alphabets[int(TScript::Arabic)] ||
                               alphabets[int(TScript::Thai)];
    if (otherAlphabet && alphabets[int(TScript::Latin)]) score -= 3 * int64_t(end - i);
    // Latin words are mostly plain letters with an accent here and there.
    if (accented >= 2 && accented > ascii) score -= 2 * accented;
    i = end;
  }
  return score;
}

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Every string field of a record and of the records and catalogs inside it, and the
// texts of the event commands it holds.
void CollectTexts(TCatalogBaseItem& record, std::vector<std::string>& texts);

void CollectCatalog(TCatalog& catalog, std::vector<std::string>& texts) {
  for (int i = 0; i < catalog.Count(); ++i) CollectTexts(*catalog.Items(i), texts);
}

void CollectTexts(TCatalogBaseItem& record, std::vector<std::string>& texts) {
  // Chunk IDs of the records in game files stay below 256.
  for (int id = 1; id < 256; ++id) {
    TCatalogVarData field;
    record.DescribeField(id, field, false);
    if (field.Kind == fkString) texts.push_back(*static_cast<std::string*>(field.Data));
    else if (field.Kind == fkCatalog) CollectCatalog(*static_cast<TCatalog*>(field.Data), texts);
    else if (field.Kind == fkRecord)
      CollectTexts(*static_cast<TCatalogBaseItem*>(field.Data), texts);
  }
  if (auto* page = dynamic_cast<TRuxBaseEventPageItem*>(&record))
    for (const TRuxEventScriptLine& line : page->Commands)
      if (!line.Text.empty()) texts.push_back(line.Text);
}

// Whole, shortest-form UTF-8 sequences only (no surrogates, nothing past U+10FFFF).
bool IsValidUtf8(const std::string& text) {
  static const TOrlithCodePage utf8("UTF-8");
  for (size_t at = 0; at < text.size();) {
    const int length = utf8.CharLength(text, at);
    if (utf8.ToUnicode(std::string_view(text).substr(at, size_t(length))) == 0) return false;
    at += size_t(length);
  }
  return true;
}

}  // namespace

const std::vector<std::string>& CodePageCandidates() {
  static const std::vector<std::string> candidates = [] {
    std::vector<std::string> known;
    for (const char* name :
         {"Shift-JIS", "WINDOWS-1252", "WINDOWS-1251", "WINDOWS-1250", "WINDOWS-1253",
          "WINDOWS-1254", "WINDOWS-1257", "CP949", "CP936", "CP950", "WINDOWS-874"}) {
      try {
        TCodePage probe(name);
        known.push_back(name);
      } catch (const std::runtime_error&) {
        // Not in this system's converter.
      }
    }
    return known;
  }();
  return candidates;
}

TCodePageGuess GuessCodePage(const std::vector<std::string>& texts) {
  std::vector<const std::string*> telling;
  size_t bytes = 0;
  for (const std::string& text : texts)
    if (!IsAscii(text)) {
      telling.push_back(&text);
      bytes += text.size();
    }
  const std::string fallback =
      CodePageCandidates().empty() ? TCodePage::kDefaultName : CodePageCandidates()[0];
  if (telling.empty())
    return {fallback,
            "no text beyond ASCII among " + std::to_string(texts.size()) + " texts: the default"};
  // Text in the other code pages is hardly ever valid UTF-8 as a whole: their letters
  // beyond ASCII do not come in UTF-8's lead-and-continuation pattern.
  if (std::all_of(telling.begin(), telling.end(),
                  [](const std::string* text) { return IsValidUtf8(*text); }))
    return {"UTF-8", std::to_string(telling.size()) + " of " + std::to_string(texts.size()) +
                         " texts hold bytes beyond ASCII (" + std::to_string(bytes) +
                         " bytes); all of them are valid UTF-8"};

  std::optional<std::pair<int64_t, std::string>> best, second;
  std::vector<std::string> unclean;
  for (const std::string& name : CodePageCandidates()) {
    const TCodePage codePage(name);
    int64_t score = 0;
    bool clean = true;
    for (const std::string* text : telling) {
      const std::optional<std::string> decoded = codePage.Decode(*text);
      if (!decoded) {
        clean = false;
        break;
      }
      score += Score(CodePoints(*decoded));
    }
    if (!clean) {
      unclean.push_back(name);
      continue;
    }
    if (!best || score > best->first) {
      second = best;
      best = std::pair(score, name);
    } else if (!second || score > second->first) {
      second = std::pair(score, name);
    }
  }
  std::ostringstream reason;
  reason << telling.size() << " of " << texts.size() << " texts hold bytes beyond ASCII (" << bytes
         << " bytes); ";
  if (!best) {
    reason << "no code page decodes them all: the default";
    return {fallback, reason.str()};
  }
  reason << best->second << " decodes them cleanly and scores " << best->first;
  if (second) reason << ", ahead of " << second->second << " (" << second->first << ")";
  if (!unclean.empty()) {
    reason << "; these do not decode them:";
    for (const std::string& name : unclean) reason << " " << name;
  }
  return {best->second, reason.str()};
}

std::vector<std::string> GameTexts(const std::string& gameFolder,
                                   std::vector<std::string>* unreadable) {
  std::vector<std::string> texts;
  try {
    auto dataBase = std::make_unique<TRuxDataBase>();
    dataBase->LoadFromFile(gameFolder);
    for (const TRuxDataBase::TSection& section : dataBase->Sections()) {
      if (section.Catalog) CollectCatalog(*section.Catalog, texts);
      if (section.Record) CollectTexts(*section.Record, texts);
    }
  } catch (const std::exception&) {
    if (unreadable) unreadable->push_back("data/$$$.b");
  }
  try {
    TRuxMapTree tree;
    tree.LoadTree(gameFolder);
    for (int i = 0; i < tree.Count(); ++i) texts.push_back(tree.Items(i)->Name);
  } catch (const std::exception&) {
    if (unreadable) unreadable->push_back("data/$$$.f");
  }
  return texts;
}

TCodePageGuess ChooseGameCodePage(const std::string& gameFolder, const TIniFile& settings,
                                  const std::string& option) {
  if (!option.empty()) {
    // Built only to see whether the player can draw with it: EOrlithCodePage passes.
    const TOrlithCodePage chosen(option);
    return {chosen.Name(), "from --encoding"};
  }
  const std::string settingsPath = WithTrailingSlash(gameFolder) + "talmor.ini";
  const std::string set = settings.ReadString("TALMOR", "Encoding", "");
  std::string refused;
  if (!set.empty()) {
    try {
      const TOrlithCodePage chosen(set);
      return {chosen.Name(), "from talmor.ini"};
    } catch (const EOrlithCodePage& error) {
      refused = error.what();
    }
  }
  // Nothing says (or what says means nothing): the texts of the database and the map
  // tree tell. A file that cannot be read is reported when the game loads it.
  std::vector<std::string> unreadable;
  TCodePageGuess guess = GuessCodePage(GameTexts(gameFolder, &unreadable));
  guess.Reason = "guessed: " + guess.Reason;
  for (const std::string& file : unreadable) guess.Reason += "; " + file + " could not be read";
  if (!refused.empty())
    Warn(ShownPath(settingsPath) + ": " + refused + "; the guessed code page " + guess.Name +
         " is used");
  return guess;
}
