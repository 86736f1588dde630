// The system graphic: window frames, cursors, text in twenty colours, the timer, arrows,
// symbols and the vehicle shadow, all from one 160 x 80 picture chosen by the game.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "device/OrlithFont.h"
#include "device/OrlithSheet.h"

// A window sheet takes the system graphic's palette, so frames, cursors and texts are
// copied into it as indices. Text bytes are in the game's code page (GameCodePage). Every
// pixel written is clipped to the target: nothing is written outside a sheet or board.
class TRuxSystemGraphic {
public:
  static constexpr int kWidth = 160, kHeight = 80;
  static constexpr int kExFontWidth = 156, kExFontHeight = 48, kExGlyphSize = 12;
  static constexpr int kColorCount = 20;
  // The byte that advances the pen by 3 pixels and draws nothing.
  static constexpr char kThinSpace = 1;

  // Loads the extra-font glyphs from the program's resource "EXFONT" and opens the fonts.
  TRuxSystemGraphic();
  TRuxSystemGraphic(const TRuxSystemGraphic&) = delete;
  TRuxSystemGraphic& operator=(const TRuxSystemGraphic&) = delete;

  // Always 160 x 80 and transparent (index 0 of its frame pieces is never copied).
  TOrlithSheet Graphic;
  TOrlithSheet ExFont;
  // 0: the window background is stretched; any other value: tiled.
  int32_t WallpaperMode = 0;
  // 0 the gothic face, anything else the mincho face.
  int32_t FontIndex = 0;

  // The image of that name (game folder, then runtime package); the loader's errors are
  // raised, and a name that is no plain file name raises its refusal. A larger picture
  // is cut, a smaller one leaves index 0 around it.
  void LoadGraphic(const std::string& name);
  // The same from a file path, for callers that resolved the name themselves.
  void LoadGraphicFile(const std::string& path);
  void SetFont(int fontIndex);

  // The colour scenes fill the screen with: the palette entry of pixel (0, 32).
  TOrlithPaletteEntry BackgroundColor() const;
  // Index of pixel (16, 32); 0 means text has no shadow.
  uint8_t ShadowIndex() const;

  void DrawWindowFrame(TOrlithSheet& target, int x, int y, int width, int height) const;
  // Frame 0 or 1 of the selection cursor; nothing for rectangles below 8 x 8.
  void DrawCursor(TOrlithSheet& target, const TOrlithRect& rect, int frame) const;
  // Draws text at (x, y) in colour 0..19; the character cells are 12 pixels high from
  // y + 2, 6 pixels wide per byte. Returns the pen position after the text.
  int DrawText(TOrlithSheet& target, int x, int y, int color, std::string_view text);

  // Onto a board (the screen board), with index 0 of the system graphic not drawn.
  void DrawUpArrow(TOrlithBoard& board, int x, int y);
  void DrawDownArrow(TOrlithBoard& board, int x, int y);
  // "mm:ss" of a frame count; the colon shows in the second half of every second.
  void DrawTimer(TOrlithBoard& board, int x, int y, int frames);
  // Symbol cell (column 0..3, row 0..3).
  void DrawSymbol(TOrlithBoard& board, int x, int y, int column, int row);
  // Both shadow cells at (x, y) with opacity strength div 4.
  void DrawVehicleShadow(TOrlithBoard& board, int x, int y, int strength);

  // The glyph DrawText uses for the character at the start of text (one or two bytes of
  // the game's code page; "$A".."$z" the extra font). For tests and the benchmark.
  TOrlithGlyph GlyphOf(std::string_view character);

private:
  void LoadExFont();
  // Graphic's index at (x, y); 0 outside the picture.
  uint8_t GraphicPixel(int x, int y) const;
  void DrawGlyph(TOrlithSheet& target, int x, int y, const TOrlithGlyph& glyph,
                 const std::array<uint8_t, 144>& swatch, uint8_t shadow) const;
  const TOrlithGlyph& CharacterGlyph(std::string_view character);

  TOrlithFont m_font;
  std::array<TOrlithGlyph, 52> m_exGlyphs{};
};
