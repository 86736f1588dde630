// The system graphic: frames, cursors, text, timer, arrows, symbols, vehicle shadow.
#include "graphics/GR_System.h"

#include <algorithm>
#include <cstdio>

#include "base/GameFolders.h"
#include "base/GamePictures.h"
#include "device/OrlithCodePage.h"
#include "graphics/ProgramResources.h"

namespace {

// Each frame and cursor frame is a 32 x 32 block of four 8-pixel columns: the frame at x 32,
// cursor frame 0 at x 64 and frame 1 at x 96.
constexpr int kFrameLeft = 32, kCursorLeft = 64, kCursorStride = 32;
// Text colour c has its 16 x 16 swatch at column c % 10 and row c / 10 from y 48, so the 20
// colours fill y 48..79.
constexpr int kSwatchTop = 48, kSwatchSize = 16;
constexpr int kTimerTop = 32;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Row 0 "A".."M", row 1 "N".."Z", row 2 "a".."m", row 3 "n".."z": 13 a row, so the
// glyph number is simply the letter's place in "A".."Z" "a".."z".
int ExGlyphNumber(char letter) { return letter <= 'Z' ? letter - 'A' : 26 + (letter - 'a'); }

// The full-width comma and full stop may end exactly at the right margin.
bool MayTouchMargin(char32_t codePoint) {
  return codePoint == U'\u3001' || codePoint == U'\u3002' || codePoint == U'\uFF0C' ||
         codePoint == U'\uFF0E';
}

// The number of 8-pixel cells that cover value, counting a partial cell: 20 gives 3, 16 gives 2.
int CeilDiv8(int value) { return (value + 7) / 8; }

}  // namespace

TRuxSystemGraphic::TRuxSystemGraphic() {
  Graphic.SetSize(kWidth, kHeight);
  Graphic.Transparent = true;
  LoadExFont();
}

void TRuxSystemGraphic::LoadExFont() {
  ExFont.SetSize(kExFontWidth, kExFontHeight);
  ExFont.LoadFromBmpResource(ProgramResourceBytes("EXFONT"), true);
  // The 52 glyphs lie 13 to a row of 12 x 12 cells, 156 x 48 in all; number 27 (the letter 'b') is
  // read from left 12, top 24.
  for (int number = 0; number < 52; ++number) {
    const int left = kExGlyphSize * (number % 13), top = kExGlyphSize * (number / 13);
    TOrlithGlyph& glyph = m_exGlyphs[number];
    // A glyph pixel is set wherever the colour of the sheet's index there is nonzero; j is the
    // column and i the row.
    for (int i = 0; i < kExGlyphSize; ++i)
      for (int j = 0; j < kExGlyphSize; ++j)
        if (ExFont.Colors()[ExFont.ScanLine(top + i)[left + j]] != 0) glyph.Set(j, i);
  }
}

void TRuxSystemGraphic::LoadGraphic(const std::string& name) {
  // Nothing can be shown without it: a refused name ends the game as a missing file does.
  if (!IsPlainResourceName(name))
    throw std::runtime_error(RefusedNameMessage(name, TResourceKind::Image));
  LoadGraphicFile(FindResourceFile(name, TResourceKind::Image));
}

void TRuxSystemGraphic::LoadGraphicFile(const std::string& path) {
  // The size is set before loading, so the picture is fitted to 160 x 80 rather than to its own
  // size.
  Graphic.SetSize(kWidth, kHeight);
  LoadRequiredPicture(Graphic, path);
  // Set after the load, so the sheet is transparent whatever the loader left.
  Graphic.Transparent = true;
}

// Any nonzero index selects face 1, so only two faces are ever used.
void TRuxSystemGraphic::SetFont(int fontIndex) { FontIndex = fontIndex == 0 ? 0 : 1; }

uint8_t TRuxSystemGraphic::GraphicPixel(int x, int y) const {
  // Reads outside the picture yield index 0, so a swatch or cell placed past the edge draws as
  // transparent.
  if (x < 0 || y < 0 || x >= Graphic.Width() || y >= Graphic.Height()) return 0;
  return Graphic.ScanLine(y)[x];
}

TOrlithPaletteEntry TRuxSystemGraphic::BackgroundColor() const {
  return Graphic.Palette[GraphicPixel(0, 32)];
}

uint8_t TRuxSystemGraphic::ShadowIndex() const { return GraphicPixel(16, 32); }

void TRuxSystemGraphic::DrawWindowFrame(TOrlithSheet& target, int x, int y, int width,
                                        int height) const {
  // Only the rows and columns that land inside the target are visited.
  const int firstRow = std::max(0, -y), lastRow = std::min(height, target.Height() - y);
  const int firstColumn = std::max(0, -x), lastColumn = std::min(width, target.Width() - x);
  // The background comes from the 32 x 32 block at (0, 0). Mode 0 stretches it: with width 64,
  // column 10 reads x 10 * 32 / 64 = 5. Any other mode tiles it, so column 40 reads x 8.
  for (int i = firstRow; i < lastRow; ++i) {
    // The pointer starts at x, which may be negative; j then begins at firstColumn, so with x = -5
    // the first write is row[5], column 0 of the target.
    uint8_t* row = target.ScanLine(y + i) + x;
    for (int j = firstColumn; j < lastColumn; ++j)
      row[j] = WallpaperMode == 0 ? GraphicPixel(j * 32 / width, i * 32 / height)
                                  : GraphicPixel(j % 32, i % 32);
  }
  // Below 8 pixels in either direction only the background is drawn, because a corner piece alone
  // needs 8.
  if (width <= 7 || height <= 7) return;

  auto piece = [&](int toX, int toY, int fromX, int fromY) {
    target.CopyRect(toX, toY, {fromX, fromY, fromX + 8, fromY + 8}, Graphic);
  };
  // Edge cells alternate between the sources at +16 (odd k) and +8 (even k). For width 40,
  // CeilDiv8 gives 5, so k = 1..3 fills x + 8..x + 31 and the corners take x and x + 32.
  for (int k = 1; k <= CeilDiv8(width) - 2; ++k) {
    const int from = kFrameLeft + (k % 2 ? 16 : 8);
    piece(x + 8 * k, y, from, 0);
    piece(x + 8 * k, y + height - 8, from, 24);
  }
  for (int k = 1; k <= CeilDiv8(height) - 2; ++k) {
    const int from = k % 2 ? 16 : 8;
    piece(x, y + 8 * k, kFrameLeft, from);
    piece(x + width - 8, y + 8 * k, kFrameLeft + 24, from);
  }
  // Corners go last. When the width is not a multiple of 8 (say 36), the last edge cell at x + 24
  // overlaps the corner at x + 28, and the corner must win.
  piece(x, y, kFrameLeft, 0);
  piece(x + width - 8, y, kFrameLeft + 24, 0);
  piece(x, y + height - 8, kFrameLeft, 24);
  piece(x + width - 8, y + height - 8, kFrameLeft + 24, 24);
}

void TRuxSystemGraphic::DrawCursor(TOrlithSheet& target, const TOrlithRect& rect, int frame) const {
  const int width = rect.Width(), height = rect.Height();
  if (width < 8 || height < 8) return;
  // Any nonzero frame selects the second cursor block, at x 96.
  const int cx = kCursorLeft + kCursorStride * (frame == 0 ? 0 : 1);
  const int left = rect.Left, top = rect.Top;
  auto piece = [&](int toX, int toY, int fromX, int fromY) {
    target.CopyRect(toX, toY, {fromX, fromY, fromX + 8, fromY + 8}, Graphic);
  };
  // The interior is tiled first, then the edges, then the corners, so that at sizes that are not
  // multiples of 8 each later layer covers the overlap of the earlier one.
  const int columns = CeilDiv8(width) - 2, rows = CeilDiv8(height) - 2;
  for (int k = 1; k <= rows; ++k)
    for (int m = 1; m <= columns; ++m)
      piece(left + 8 * m, top + 8 * k, cx + (m % 2 ? 16 : 8), k % 2 ? 16 : 8);
  for (int m = 1; m <= columns; ++m) {
    piece(left + 8 * m, top, cx + (m % 2 ? 16 : 8), 0);
    piece(left + 8 * m, top + height - 8, cx + (m % 2 ? 16 : 8), 24);
  }
  for (int k = 1; k <= rows; ++k) {
    piece(left, top + 8 * k, cx, k % 2 ? 16 : 8);
    piece(left + width - 8, top + 8 * k, cx + 24, k % 2 ? 16 : 8);
  }
  piece(left, top, cx, 0);
  piece(left + width - 8, top, cx + 24, 0);
  piece(left, top + height - 8, cx, 24);
  piece(left + width - 8, top + height - 8, cx + 24, 24);
}

const TOrlithGlyph& TRuxSystemGraphic::CharacterGlyph(std::string_view character) {
  const TOrlithCodePage& codePage = GameCodePage();
  // The last argument is whether the character is a single byte, the same flag DrawText passes for
  // its code-page characters.
  return m_font.Glyph(FontIndex, codePage.ToUnicode(character), character.size() == 1);
}

TOrlithGlyph TRuxSystemGraphic::GlyphOf(std::string_view character) {
  // Empty input gives an empty glyph.
  if (character.empty()) return {};
  if (character[0] == '$' && character.size() > 1 && IsAsciiLetter(character[1]))
    return m_exGlyphs[ExGlyphNumber(character[1])];
  // A '$' that is not followed by a letter gives the '$' glyph, matching DrawText's choice for
  // both "$" and "$$".
  if (character[0] == '$') return CharacterGlyph("$");
  return CharacterGlyph(character.substr(0, GameCodePage().CharLength(character, 0)));
}

void TRuxSystemGraphic::DrawGlyph(TOrlithSheet& target, int x, int y, const TOrlithGlyph& glyph,
                                  const std::array<uint8_t, 144>& swatch, uint8_t shadow) const {
  // Every write is bounds-checked here, so glyphs near or past the sheet's edges are clipped pixel
  // by pixel.
  auto put = [&target](int px, int py, uint8_t index) {
    if (px >= 0 && py >= 0 && px < target.Width() && py < target.Height())
      target.ScanLine(py)[px] = index;
  };
  // The shadow of a pixel lies one down and right, where a later glyph pixel of the same
  // character may stand: that glyph pixel wins, so shadows go first.
  if (shadow != 0)
    for (int i = 0; i < TOrlithGlyph::kSize; ++i)
      for (int j = 0; j < TOrlithGlyph::kSize; ++j)
        if (glyph.Pixel(j, i)) put(x + 1 + j, y + 3 + i, shadow);
  // Each glyph pixel takes the swatch pixel at the same place in the 12 x 12 cell, so a colour may
  // vary across a character. The text sits at y + 2 and the shadow at y + 3, one pixel right.
  for (int i = 0; i < TOrlithGlyph::kSize; ++i)
    for (int j = 0; j < TOrlithGlyph::kSize; ++j)
      if (glyph.Pixel(j, i)) put(x + j, y + 2 + i, swatch[i * TOrlithGlyph::kSize + j]);
}

int TRuxSystemGraphic::DrawText(TOrlithSheet& target, int x, int y, int color,
                                std::string_view text) {
  std::array<uint8_t, 144> swatch{};
  // For colour 13: column 3 and row 1 give left 16 * 3 + 2 = 50 and top 48 + 16 + 4 = 68. The 12 x
  // 12 swatch is read from (50, 68).
  const int swatchLeft = kSwatchSize * (color % 10) + 2;
  const int swatchTop = kSwatchTop + kSwatchSize * (color / 10) + 4;
  for (int i = 0; i < TOrlithGlyph::kSize; ++i)
    for (int j = 0; j < TOrlithGlyph::kSize; ++j)
      swatch[i * TOrlithGlyph::kSize + j] = GraphicPixel(swatchLeft + j, swatchTop + i);
  // A shadow index of 0 makes DrawGlyph skip the shadow pass.
  const uint8_t shadow = ShadowIndex();
  const TOrlithCodePage& codePage = GameCodePage();

  size_t position = 0;
  while (position < text.size()) {
    const char byte = text[position];
    // The thin-space byte is consumed alone and never reaches the code page.
    if (byte == kThinSpace) {
      x += 3;
      ++position;
      continue;
    }
    const TOrlithGlyph* glyph;
    int bytes;  // The width in bytes, 6 pixels each.
    size_t consumed;
    bool mayTouchMargin = false;
    const bool hasNext = position + 1 < text.size();
    // "$" with a letter is an extra-font glyph that takes two bytes of width (12 pixels) and
    // consumes both bytes.
    if (byte == '$' && hasNext && IsAsciiLetter(text[position + 1])) {
      glyph = &m_exGlyphs[ExGlyphNumber(text[position + 1])];
      bytes = 2;
      consumed = 2;
    } else if (byte == '$') {
      // "$$" is one "$" drawn in the width of one byte.
      glyph = &CharacterGlyph("$");
      bytes = 1;
      // A lone '$', or one followed by a non-letter, consumes only itself.
      consumed = hasNext && text[position + 1] == '$' ? 2 : 1;
    } else {
      // The code page's length of the character at position sets both the advance and the number
      // of bytes consumed.
      bytes = codePage.CharLength(text, position);
      consumed = static_cast<size_t>(bytes);
      const char32_t codePoint = codePage.ToUnicode(text.substr(position, consumed));
      mayTouchMargin = MayTouchMargin(codePoint);
      glyph = &m_font.Glyph(FontIndex, codePoint, bytes == 1);
    }
    // A glyph is drawn only if it ends at least 6 pixels before the right edge. On a 320-wide
    // sheet a two-byte glyph has margin 302. At x 300 it draws. At x 302, where it ends exactly 6
    // from the edge, it draws only for the four full-width punctuation marks.
    const int margin = target.Width() - 6 * bytes - 6;
    if (x < margin || (x == margin && mayTouchMargin))
      DrawGlyph(target, x, y, *glyph, swatch, shadow);
    // The pen advances even for glyphs that were not drawn, so the returned x counts clipped text
    // too.
    x += 6 * bytes;
    position += consumed;
  }
  return x;
}

void TRuxSystemGraphic::DrawUpArrow(TOrlithBoard& board, int x, int y) {
  // Set before each board draw so that index 0 stays undrawn whatever an earlier user of Graphic
  // left.
  Graphic.Transparent = true;
  // The arrows are 16 x 8 cells, up at (40, 8) and down at (40, 16).
  board.Draw(x, y, {40, 8, 56, 16}, Graphic);
}

void TRuxSystemGraphic::DrawDownArrow(TOrlithBoard& board, int x, int y) {
  Graphic.Transparent = true;
  board.Draw(x, y, {40, 16, 56, 24}, Graphic);
}

void TRuxSystemGraphic::DrawTimer(TOrlithBoard& board, int x, int y, int frames) {
  Graphic.Transparent = true;
  char text[32];
  // At 60 frames a second, 7290 frames give 7290 / 3600 = 2 minutes and (7290 / 60) % 60 = 1
  // second, "02:01".
  std::snprintf(text, sizeof text, "%.2d:%.2d", frames / 3600, (frames / 60) % 60);
  for (int position : {0, 1, 3, 4}) {
    // ASCII '0' (48) maps to x 32 and '9' to x 104, so the digit cells run from x 32, 8 pixels
    // apart; position 2, the colon, is skipped here.
    const int from = 8 * static_cast<unsigned char>(text[position]) - 352;
    board.Draw(x + 8 * position, y, {from, kTimerTop, from + 8, kTimerTop + 16}, Graphic);
  }
  // The colon cell at x 112 shows only in frames 30..59 of each second, so it blinks.
  if (frames % 60 >= 30) board.Draw(x + 16, y, {112, kTimerTop, 120, kTimerTop + 16}, Graphic);
}

void TRuxSystemGraphic::DrawSymbol(TOrlithBoard& board, int x, int y, int column, int row) {
  Graphic.Transparent = true;
  // Symbols are 8 x 8 cells from x 128, column by column and row by row.
  const int left = 128 + 8 * column, top = 8 * row;
  board.Draw(x, y, {left, top, left + 8, top + 8}, Graphic);
}

void TRuxSystemGraphic::DrawVehicleShadow(TOrlithBoard& board, int x, int y, int strength) {
  Graphic.Transparent = true;
  // A strength of 512 gives opacity 128.
  Graphic.Opacity = strength / 4;
  board.Draw(x, y, {128, 32, 144, 48}, Graphic);
  board.Draw(x, y, {144, 32, 160, 48}, Graphic);
  // Restored so that later draws of Graphic are opaque.
  Graphic.Opacity = 255;
}
