// The cache of character sheets, keyed by file name, and the drawing of one
// 24 x 32 character picture with translucency and the bush effect.
#include "graphics/GR_CharSet.h"

#include <algorithm>

#include "base/GameFolders.h"
#include "base/GamePictures.h"

namespace {

bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char p, char q) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(p) == lower(q);
  });
}

}  // namespace

// The three vectors are parallel, one entry per cached name, so they are cleared together to keep
// index i pointing at the same name, sheet and mark.
void TRuxCharSetGraphic::Clear() {
  m_names.clear();
  m_sheets.clear();
  m_inUse.clear();
  Transparent = false;
  Translucency = 0;
  Greyed = false;
}

// Only the marks are cleared; every sheet stays cached, so Use finds those still named by the new
// map without loading them again.
void TRuxCharSetGraphic::BeginUse() { std::fill(m_inUse.begin(), m_inUse.end(), false); }

int TRuxCharSetGraphic::Use(const std::string& name) {
  const int found = IndexOf(name);
  if (found >= 0) {
    m_inUse[found] = true;
    return found;
  }
  // The reference is taken before the unique_ptr is moved into the vector. The sheet object itself
  // does not move, so the reference still points at the cached sheet when the picture is loaded
  // into it.
  auto sheet = std::make_unique<TOrlithSheet>();
  sheet->SetSize(kSheetWidth, kSheetHeight);
  TOrlithSheet& target = *sheet;
  // The entry is pushed before loading, so if LoadGamePicture throws, the name stays cached with
  // its blank sheet.
  m_names.push_back(name);
  m_sheets.push_back(std::move(sheet));
  m_inUse.push_back(true);
  LoadGamePicture(target, name);
  return Count() - 1;
}

void TRuxCharSetGraphic::EndUse() {
  // i only advances past marked entries; after an erase the next entry shifts into slot i. The
  // bound i + 1 < Count() never frees the last entry. With 21 names and the first three unmarked,
  // the first two are erased and the loop stops at 19 names.
  for (int i = 0; i + 1 < Count();) {
    if (Count() < kKeepBelow) break;
    if (m_inUse[i]) {
      ++i;
      continue;
    }
    m_names.erase(m_names.begin() + i);
    m_sheets.erase(m_sheets.begin() + i);
    m_inUse.erase(m_inUse.begin() + i);
  }
}

// Linear search; with two names differing only in case, the earlier one wins.
int TRuxCharSetGraphic::IndexOf(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameName(m_names[i], name)) return i;
  return -1;
}

TOrlithSheet* TRuxCharSetGraphic::SheetAt(int index) {
  return index >= 0 && index < Count() ? m_sheets[index].get() : nullptr;
}

const TOrlithSheet* TRuxCharSetGraphic::SheetAt(int index) const {
  return index >= 0 && index < Count() ? m_sheets[index].get() : nullptr;
}

TOrlithRect TRuxCharSetGraphic::PictureRect(int character, int facing, int pattern) {
  // Indexes come from game data: out of range they would cut a picture of
  // another character (or none) out of the sheet.
  if (character < 0 || character >= kCharacters || facing < 0 || facing >= kFacings ||
      pattern < 0 || pattern >= kPatterns)
    return {};
  // Each character occupies a block 72 pixels wide (3 columns of 24) and 128 tall (4 facings of
  // 32), four blocks per row. Character 5, facing 2, pattern 3 uses column 1: left 72 + 24 = 96,
  // top 128 + 64 = 192, giving {96, 192, 120, 224}.
  const int column = pattern == 3 ? 1 : pattern;
  const int left = (character % 4) * 72 + column * kWidth;
  const int top = (character / 4) * 128 + facing * kHeight;
  return {left, top, left + kWidth, top + kHeight};
}

void TRuxCharSetGraphic::DrawCharacter(TOrlithBoard& board, int x, int y, int bushDepth,
                                       int pattern, int facing, int character, int sheetIndex) {
  TOrlithSheet* sheet = SheetAt(sheetIndex);
  const TOrlithRect source = PictureRect(character, facing, pattern);
  if (!sheet || source.Width() == 0) return;
  // A sheet is shared by every character drawn from it, so its flags and tone are set anew on each
  // draw.
  sheet->Transparent = Transparent;
  sheet->OwnTone.SetTone(100, 100, 100, Greyed ? 0 : 100, true);
  // Translucency 2 gives full 195 and half 97.
  const int full = 255 - 30 * Translucency;
  const int half = full / 2;
  // (x, y) is the bottom centre, so the picture starts 12 pixels left of x and 32 above y.
  const int left = x - kWidth / 2, top = y - kHeight;
  // Rows of the picture drawn at full opacity; the rest at half.
  int fullRows;
  switch (bushDepth) {
  case 0: fullRows = kHeight; break;
  case 1: fullRows = 21; break;
  case 2: fullRows = 16; break;
  case 3: fullRows = 0; break;
  default: return;
  }
  // Depth 3 has no full-opacity rows and skips this draw; depth 0 skips the half-opacity draw
  // below.
  if (fullRows > 0) {
    sheet->Opacity = full;
    board.Draw(left, top, {source.Left, source.Top, source.Right, source.Top + fullRows}, *sheet);
  }
  if (fullRows < kHeight) {
    sheet->Opacity = half;
    board.Draw(left, top + fullRows,
               {source.Left, source.Top + fullRows, source.Right, source.Bottom}, *sheet);
  }
}
