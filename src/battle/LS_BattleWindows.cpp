// The battle scene's own windows: the party's status rows, the monster target list
// and the four message lines.
#include <cstdio>

#include "battle/LS_Battle.h"
#include "data/DataBaseObj.h"
#include "world/LGD_Monster.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/SaveData.h"

namespace {

// All three windows share this top edge and height. The monster window sits at the left, and the
// message window uses the full 320 width.
constexpr int kWindowTop = 160, kWindowHeight = 80;
constexpr int kMonsterWindowWidth = 136, kMessageWindowWidth = 320;
constexpr int kLabelColor = 1;

// Formats one int into a 16-byte buffer, and snprintf cuts off anything longer. "%3d" pads to
// three columns, so 7 becomes "  7" and 42 becomes " 42", which keeps the HP and SP digits lined
// up from row to row.
std::string Format(const char* format, int value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// ---- TRuxBattleStatusWindow ----

void TRuxBattleStatusWindow::Rebuild(int x) {
  Open(x, kWindowTop, kWidth, kHeight, false);
  // Setting PageRows equal to ItemCount puts every party member on one page, so the list never
  // scrolls. It must be set before Refresh draws the rows.
  ItemCount = PageRows = Parts.State().PartyInfo().MemberCount;
  Refresh();
}

void TRuxBattleStatusWindow::DrawItem(int x, int y, int index) {
  const TRuxgPlayerItem* member = Parts.State().PartyInfo().Member(index);
  // A null member leaves its row blank instead of stopping the redraw.
  if (!member) return;
  const TRuxVocabulary& terms = Parts.DataBase().Vocabulary();
  // Window columns 8, 90, 146, 158, 176, 206 and 218; x is column 8.
  DrawText(x, y, false, 0, member->GetName());
  DrawText(x + 82, y, false, member->ConditionColor(), member->ConditionName());
  DrawText(x + 138, y, false, kLabelColor, terms.Term(TRuxTerm::HitPointsShort));
  // The HP value has its own colour, while the "/max" part is always drawn in colour 0.
  DrawText(x + 150, y, false, member->HpColor(), Format("%3d", member->Hp));
  DrawText(x + 168, y, false, 0, Format("/%3d", member->MaxHp()));
  DrawText(x + 198, y, false, kLabelColor, terms.Term(TRuxTerm::SkillPointsShort));
  DrawText(x + 210, y, false, member->SpColor(), Format("%3d", member->Sp));
}

// ---- TRuxBattleMonsterWindow ----

void TRuxBattleMonsterWindow::OpenTargets() {
  Open(0, kWindowTop, kMonsterWindowWidth, kWindowHeight, false);
  Positions.clear();
  // Only monsters that are shown and whose Hp is not zero become targets. Positions maps list rows
  // to monster positions: if position 0 is dead, row 0 holds position 1.
  for (int i = 0; i < Parts.State().Monster().Count(); ++i) {
    const TRuxgMonsterItem& monster = *Parts.State().Monster().Items(i);
    if (monster.Shown && monster.Hp != 0) Positions.push_back(monster.Position());
  }
  // The count comes from Positions, so an empty list leaves nothing to select.
  ItemCount = static_cast<int32_t>(Positions.size());
  Refresh();
  SetCursorActive(true);
}

void TRuxBattleMonsterWindow::DrawItem(int x, int y, int index) {
  // The row index goes through Positions, so the name drawn is that of the monster at the stored
  // position, not the monster at Items(index).
  DrawText(x, y, false, 0, Parts.State().Monster().At(Positions[size_t(index)]).GetName());
}

int TRuxBattleMonsterWindow::Selected() const {
  // Gives the monster position under the cursor. It gives -1 when Index is negative or past the
  // list, for example when no monster is targetable.
  return Index >= 0 && size_t(Index) < Positions.size() ? Positions[size_t(Index)] : -1;
}

// ---- TRuxBattleMessageWindow ----

void TRuxBattleMessageWindow::ClearLines() {
  Open(0, kWindowTop, kMessageWindowWidth, kWindowHeight, false);
  for (std::string& line : Lines) line.clear();
  // The count is fixed at kLines, so blank lines are still drawn as rows.
  ItemCount = kLines;
  Refresh();
}

void TRuxBattleMessageWindow::SetLine(int line, const std::string& text) {
  // Line numbers outside 0 to kLines-1 are ignored without a message.
  if (line < 0 || line >= kLines) return;
  Lines[size_t(line)] = text;
  // While the window is closed the text is only stored. ClearLines empties it again when the
  // window next opens.
  if (IsOpen()) Refresh();
}

void TRuxBattleMessageWindow::DrawItem(int x, int y, int index) {
  if (index >= 0 && index < kLines) DrawText(x, y, false, 0, Lines[size_t(index)]);
}
