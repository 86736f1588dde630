// Which code page a game's texts were written in, when the game does not say: every
// candidate decodes the texts, and the one whose decoding looks most like text wins.
#pragma once

#include <string>
#include <vector>

class TIniFile;

struct TCodePageGuess {
  std::string Name;    // A name TCodePage and the player's code page accept.
  std::string Reason;  // One line for people: what decided it.
};

// The code pages tried, in order of preference when two score the same: Shift-JIS
// (the game files' default) first, then Windows-1252 and Windows-1251, then the
// other single- and double-byte code pages the converter knows, Thai last. A candidate
// the converter lacks is left out.
const std::vector<std::string>& CodePageCandidates();

// Texts as bytes from the game files. When every text beyond ASCII is valid UTF-8, the
// texts are UTF-8 (the candidates' text hardly ever is). Else a candidate that cannot decode one of
// them is out; among the rest the highest score wins, ties going to the earlier candidate. Letters
// count for it, a point per byte (kana a little more); against it count symbols, private-use and
// control characters, words that mix Latin letters with another alphabet, Latin words made mostly
// of accented letters, Icelandic-only letters, East Asian characters beside small Latin letters and
// Thai marks without their consonant. Texts of plain ASCII decide nothing: with no other text, the
// default stays.
TCodePageGuess GuessCodePage(const std::vector<std::string>& texts);

// The texts of a game's database ("data/$$$.b": every name, description, term and
// the event commands' texts) and map tree ("data/$$$.f": the map names). A file that
// cannot be read adds nothing; `unreadable` then names it.
std::vector<std::string> GameTexts(const std::string& gameFolder,
                                   std::vector<std::string>* unreadable = nullptr);

// The code page of a game's texts as the player, the chooser and the check choose it:
// `option` (the --encoding option) when it is not empty, else "Encoding" under [TALMOR]
// in the game's settings (its talmor.ini), else the guess from its texts. Names are taken
// in any spelling CodePageCanonicalName knows and come back in its spelling. An option
// the player cannot draw with raises EOrlithCodePage; such a talmor.ini setting is named
// in a warning and the guess is used. The reason tells people which: "from --encoding",
// "from talmor.ini", or "guessed: " and what decided it, with the files that could not
// be read.
TCodePageGuess ChooseGameCodePage(const std::string& gameFolder, const TIniFile& settings,
                                  const std::string& option);
