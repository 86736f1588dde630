// The parts of the authors' check that read the texts the player composes by itself
// from the vocabulary and the database: the battle's damage lines, the level-up line,
// the inn's offer, and the class titles of the menu's party panel. Each is measured
// against the window that draws it, with the message check's width rule.
#pragma once

#include <string>
#include <vector>

#include "check/ListCheck.h"

class TCodePage;
class TOrlithCodePage;
class TRuxDataBase;
class TRuxEventScriptList;

// A finding about a record of the database: Place names the record ("actor 1 \"Arlen\"").
struct TTermFinding {
  std::string Place;
  std::string Message;
};

// The lines composed for each actor and monster of the database: damage and no
// damage (the battle's message window), the level-up line (the message window), and
// the actor's class title (the party panel). A number counts as one digit, so that a
// line is reported only when it is too wide whatever the values.
std::vector<TTermFinding> CheckComposedTexts(const TOrlithCodePage& glyphs,
                                             const TCodePage& codePage, TRuxDataBase& dataBase);

// In one command list: the inn's offer as the inn command composes it (narrower beside
// a face the list chose), and the class titles that the list gives actors.
std::vector<TListFinding> CheckComposedListTexts(const TRuxEventScriptList& list,
                                                 const TOrlithCodePage& glyphs,
                                                 const TCodePage& codePage, TRuxDataBase& dataBase);
