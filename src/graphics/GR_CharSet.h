// The cache of character sheets, keyed by file name, and the drawing of one
// 24 x 32 character picture with translucency and the bush effect.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/OrlithSheet.h"

class TRuxCharSetGraphic {
public:
  static constexpr int kSheetWidth = 288, kSheetHeight = 256;
  static constexpr int kWidth = 24, kHeight = 32;
  static constexpr int kCharacters = 8, kFacings = 4, kPatterns = 4;
  // EndUse frees unused sheets only while the cache holds this many names.
  static constexpr int kKeepBelow = 20;

  TRuxCharSetGraphic() = default;
  TRuxCharSetGraphic(const TRuxCharSetGraphic&) = delete;
  TRuxCharSetGraphic& operator=(const TRuxCharSetGraphic&) = delete;

  // Copied into each sheet when it is drawn: colour index 0 is not drawn.
  bool Transparent = false;
  // 0..7, set by the caller before each draw.
  int32_t Translucency = 0;
  // Draws characters in grey; only the shop sets it.
  bool Greyed = false;

  // Frees every sheet; flags and translucency to their defaults.
  void Clear();
  // Map loading: BeginUse, Use for every sheet the map names, EndUse.
  void BeginUse();
  // The index of the named sheet, marked in use. A name not cached yet is
  // added with a blank 288 x 256 sheet, then its picture is found through the
  // resource lookup and loaded, raising the loader's error; the name stays
  // cached, so a failed sheet is not tried again and draws nothing visible.
  int Use(const std::string& name);
  // From the first entry to the one before the last, frees the unmarked
  // entries while 20 or more names are cached; stops as soon as fewer are.
  void EndUse();
  // Names compare without regard to ASCII case; -1 when not cached.
  int IndexOf(const std::string& name) const;
  // Null for an index that is not cached. Indexes change at EndUse and Clear.
  TOrlithSheet* SheetAt(int index);
  const TOrlithSheet* SheetAt(int index) const;

  int Count() const { return static_cast<int>(m_names.size()); }
  const std::vector<std::string>& Names() const { return m_names; }
  bool InUse(int index) const { return m_inUse.at(index); }

  // The 24 x 32 picture of character 0..7 facing 0..3 (up, right, down, left)
  // at pattern 0..3 (columns 0, 1, 2, 1); an empty rectangle for values
  // outside those ranges.
  static TOrlithRect PictureRect(int character, int facing, int pattern);
  // Draws the picture with (x, y) its bottom centre. Bush depth 1 and 2 draw
  // the bottom 11 or 16 rows at half opacity, 3 the whole picture. Other
  // depths, sheet indexes that are not cached and characters, facings or
  // patterns out of range draw nothing.
  void DrawCharacter(TOrlithBoard& board, int x, int y, int bushDepth, int pattern, int facing,
                     int character, int sheetIndex);

private:
  std::vector<std::string> m_names;
  std::vector<std::unique_ptr<TOrlithSheet>> m_sheets;
  std::vector<bool> m_inUse;
};
