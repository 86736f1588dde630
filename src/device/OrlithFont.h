// The message fonts: glyphs of 12 pixels from the system's bitmap fonts, through FreeType.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

// A 12 x 12 one-bit glyph; bit j of Rows[i] is pixel (j, i), row 0 at the top of the
// character cell.
struct TOrlithGlyph {
  static constexpr int kSize = 12;
  std::array<uint16_t, kSize> Rows{};

  bool Pixel(int x, int y) const { return (Rows[y] >> x) & 1u; }
  void Set(int x, int y) { Rows[y] = static_cast<uint16_t>(Rows[y] | (1u << x)); }
  bool Empty() const;
  bool operator==(const TOrlithGlyph&) const = default;
};

// Two faces: 0 gothic, 1 mincho. Both take their 6 x 12 half-width characters from the
// same fonts (ISO 8859-1 and JIS X 0201) and their 12 x 12 full-width characters from a
// JIS X 0208 font of their own. A font file that is missing is replaced by the other
// face's; with none at all every glyph is blank. Font files are read when a glyph first
// needs them, and rendered glyphs are kept.
class TOrlithFont {
public:
  TOrlithFont();
  ~TOrlithFont();
  TOrlithFont(const TOrlithFont&) = delete;
  TOrlithFont& operator=(const TOrlithFont&) = delete;

  // The glyph of a Unicode character. halfWidth (a single-byte character) looks in the
  // half-width fonts first, else the full-width font is tried first; either falls back to
  // the other. A character no font has gives a blank glyph.
  const TOrlithGlyph& Glyph(int face, char32_t codePoint, bool halfWidth);
  // False when not even one font file could be opened.
  bool HasFonts();

private:
  class TImpl;
  TImpl& Impl();
  std::unique_ptr<TImpl> m_impl;
  std::unordered_map<uint64_t, TOrlithGlyph> m_cache;
};
