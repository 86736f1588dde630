// The parts of the authors' check that read one event command list or one page by
// itself: message widths, choices, lists cut short by their own page change, and
// battle pages whose conditions cannot hold.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TCodePage;
class TOrlithCodePage;
class TRuxDataBase;
class TRuxEventItem;
class TRuxEventPageItem;
class TRuxEventScriptList;
class TRuxBattleEventPageItem;
class TRuxMonGroupItem;

struct TListFinding {
  int Line = 0;  // From 1.
  bool Warning = true;
  std::string Message;
};

// The last pen position (from the text's start) at which the message window still
// draws a glyph; a face takes 72 pixels of the line.
inline constexpr int kMessageLastX = 298, kMessageLastXWithFace = 226;
// The byte the text drawer takes as a thin space of 3 pixels.
inline constexpr uint8_t kThinSpaceByte = 1;

struct TTextWidth {
  int Total = 0;
  int LastStart = -1;  // Where the last glyph starts; -1 without glyphs.
  void Glyph(int width);
};

// A line as the message window types it: codes take no room, "$$" is one dollar
// sign, "$" and another character one symbol of two cells, "\_" and the thin space
// half a cell; an actor's name counts as the database names it, a variable as one
// digit. Other windows draw the same glyphs, without the codes.
TTextWidth MeasureLine(const std::string& text, const TOrlithCodePage& glyphs,
                       TRuxDataBase& dataBase);

// "event 5 \"Gate\" (14, 12)", with ", page 2" when pageId is not 0.
std::string EventPlace(const TCodePage& codePage, const TRuxEventItem& event, int pageId);

// Message lines (and their continuations) wider than the message window shows: the
// window draws no glyph that starts past its last column, narrower when a face shows.
// A face counts only when the list itself chose one before the message. Widths count
// as the window types them; an actor's name as the database names it, a variable as
// one digit, so that a line is reported only when it is too wide whatever the values.
std::vector<TListFinding> CheckMessages(const TRuxEventScriptList& list,
                                        const TOrlithCodePage& glyphs, const TCodePage& codePage,
                                        TRuxDataBase& dataBase);

// Branches of a choice that no answer leads to: a cancel branch where cancelling is
// not allowed or chooses a choice, a case numbered past the choices shown.
std::vector<TListFinding> CheckChoices(const TRuxEventScriptList& list, const TCodePage& codePage);

// The first command of a page's list that changes the switches, variables, items or
// party so that its event shows another page (or this page's own conditions fail)
// while commands remain after it. A parallel page is started afresh on its new page,
// so those commands never run. Nothing when that cannot be told from the list alone.
std::optional<TListFinding> SwitchedAway(const TRuxEventItem& event, const TRuxEventPageItem& page);

// Why a battle event page with commands can never run, or nothing.
std::optional<std::string> BattlePageNeverRuns(const TRuxBattleEventPageItem& page);
