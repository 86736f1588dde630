// Palette sheets, their tone-and-flash controls and the 16-bit screen board.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TOrlithBitmap;
class TOrlithSheet;

// A rectangle in pixels; Right and Bottom are exclusive.
struct TOrlithRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  // Without overflow for any corners, for rectangles that come from data.
  int64_t Width64() const { return int64_t{Right} - Left; }
  int64_t Height64() const { return int64_t{Bottom} - Top; }
  bool operator==(const TOrlithRect&) const = default;
};

// One palette entry in the system layout: red, green, blue and an ignored flags byte.
struct TOrlithPaletteEntry {
  uint8_t Red = 0, Green = 0, Blue = 0, Flags = 0;
  bool operator==(const TOrlithPaletteEntry&) const = default;
};

// Sine and cosine with 256 steps per full turn; any index is taken modulo 256.
double Sin256(int index);
double Cos256(int index);

// Tone (0..200 per channel and saturation, 100 neutral) and flash (colour 0..31
// per channel, strength 0..32) of one sheet. Values outside their ranges are
// clamped when stored: unclamped they would carry into the neighbouring colour
// channel of the RGB565 table.
class TOrlithColorControl {
public:
  explicit TOrlithColorControl(TOrlithSheet& sheet);
  TOrlithColorControl(const TOrlithColorControl&) = delete;
  TOrlithColorControl& operator=(const TOrlithColorControl&) = delete;

  // Each setter does nothing when every (clamped) value equals the current one;
  // otherwise it stores them and, with apply, recomputes the sheet's colours.
  void SetTone(int red, int green, int blue, int saturation, bool apply);
  void SetFlash(int flashRed, int flashGreen, int flashBlue, int strength, bool apply);
  void SetAll(int red, int green, int blue, int saturation, int flashRed, int flashGreen,
              int flashBlue, int strength, bool apply);
  void ResetColors(bool apply);

  int Red() const { return m_red; }
  int Green() const { return m_green; }
  int Blue() const { return m_blue; }
  int Saturation() const { return m_saturation; }
  int FlashRed() const { return m_flashRed; }
  int FlashGreen() const { return m_flashGreen; }
  int FlashBlue() const { return m_flashBlue; }
  int FlashStrength() const { return m_flashStrength; }
  TOrlithSheet& Sheet() const { return m_sheet; }

private:
  TOrlithSheet& m_sheet;
  int m_red = 100, m_green = 100, m_blue = 100, m_saturation = 100;
  int m_flashRed = 0, m_flashGreen = 0, m_flashBlue = 0, m_flashStrength = 0;
};

// An 8-bit palette picture with its ready RGB565 colour table. Index 0 is not
// drawn when Transparent is set. Pixels are row-major, top row first, with no
// gaps between rows.
class TOrlithSheet {
public:
  TOrlithSheet();
  TOrlithSheet(const TOrlithSheet&) = delete;
  TOrlithSheet& operator=(const TOrlithSheet&) = delete;

  std::array<TOrlithPaletteEntry, 256> Palette{};
  bool Transparent = false;
  // 255 or more replaces the board's pixels; 0..254 blends; below 0 counts as 0.
  int32_t Opacity = 255;
  bool AutoSize = false;
  TOrlithColorControl OwnTone;
  TOrlithColorControl ScreenTone;
  // The board brightness Colors was computed for; drawing keeps it in step.
  int32_t Brightness = 100;

  // RGB565 per index after tone, flash and brightness; valid after UpdateColors.
  const std::array<uint16_t, 256>& Colors() const { return m_colors; }
  // Sets one entry of the colour table as it is, until the next UpdateColors.
  void SetColor(int index, uint16_t rgb565);

  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  // Null when the sheet is empty. The writable pointers count as a change of the
  // pixels (the converted copy is dropped): write through them at once, and read
  // through a const sheet.
  uint8_t* Pixels() {
    Touch();
    return m_pixels.empty() ? nullptr : m_pixels.data();
  }
  const uint8_t* Pixels() const { return m_pixels.empty() ? nullptr : m_pixels.data(); }
  bool Empty() const { return m_pixels.empty(); }
  uint8_t* ScanLine(int y) {
    Touch();
    return m_pixels.data() + static_cast<size_t>(y) * m_width;
  }
  const uint8_t* ScanLine(int y) const {
    return m_pixels.data() + static_cast<size_t>(y) * m_width;
  }
  TOrlithRect GetRect() const { return {0, 0, m_width, m_height}; }

  // A different size reallocates zero-filled pixels; the same size keeps them.
  // Negative sizes count as 0.
  void SetSize(int width, int height);
  // Pixels, palette and colour table all 0; the size stays.
  void Clear();
  void Release();
  void SetPaletteEntry(int index, int red, int green, int blue);
  void UpdateColors();
  // Turns the hue of palette entries 1..255; any number of degrees, negative
  // ones turning the other way.
  void ShiftHue(int degrees);

  // Copies an 8-bit palette picture whose corner (originX, originY) lands on
  // the sheet's corner; raises "An image format is illegal" for other pictures.
  void LoadFromBitmap(const TOrlithBitmap& bitmap, int originX, int originY);
  // Clears, then (for a non-empty path) decodes the file and loads it. With
  // raiseErrors false every failure leaves the sheet cleared.
  void LoadFromFile(const std::string& path, int originX, int originY, bool raiseErrors);
  void LoadFile(const std::string& path, bool raiseErrors) {
    LoadFromFile(path, 0, 0, raiseErrors);
  }
  // The same from a picture already in memory (the program's own resources).
  void LoadFromBytes(const std::vector<uint8_t>& bytes, int originX, int originY, bool raiseErrors);
  // The program's own pictures, built in: an XYZ picture read by the XYZ
  // reader alone, and a Windows bitmap read by the bitmap reader alone.
  void LoadFromXyzResource(const std::vector<uint8_t>& bytes, bool raiseErrors);
  void LoadFromBmpResource(const std::vector<uint8_t>& bytes, bool raiseErrors);

  void MirrorRows();
  bool SameRegion(const TOrlithRect& a, const TOrlithRect& b) const;
  bool IsEmptyRegion(const TOrlithRect& rect) const;
  bool IsFullRegion(const TOrlithRect& rect) const;
  void FillRect(const TOrlithRect& rect, uint8_t index);
  // Copies indices as they are (no colour conversion); index 0 is skipped when
  // the source is transparent. The source may be this sheet.
  void CopyRect(int x, int y, const TOrlithRect& source, const TOrlithSheet& sheet);

  // The pixels through the colour table, row by row like the indices, for sheets that
  // are drawn often: built when the pixels drawn before (drawnPixels added per call)
  // since the last change of pixels or colours reach the sheet's area, kept until the
  // next change; null until then. A sheet drawn whole once per change never pays for it.
  const uint16_t* ConvertedPixels(int64_t drawnPixels);
  // Whether the region (inside the sheet) holds no index 0, from a summary of 8 x 8 cells
  // made with the converted copy; false whenever there is no converted copy. Drawing
  // such a region of a transparent sheet skips nothing, so it needs no test per pixel.
  bool ConvertedOpaque(int x, int y, int width, int height) const;

private:
  // Any change of pixels or colour table.
  void Touch() { ++m_changes; }

  template <class TDecode>
  void LoadDecoded(TDecode decode, int originX, int originY, bool raiseErrors);
  template <class TTest>
  bool AllInRegion(const TOrlithRect& rect, TTest test) const;

  std::vector<uint8_t> m_pixels;
  int32_t m_width = 0, m_height = 0;
  std::array<uint16_t, 256> m_colors{};
  uint64_t m_changes = 0;
  // The converted copy and the change it was made for (or that drawing was counted for).
  std::vector<uint16_t> m_converted;
  // Per 8 x 8 cell (row-major, m_cellColumns a row): 1 when none of its pixels is index 0.
  std::vector<uint8_t> m_opaqueCells;
  int32_t m_cellColumns = 0;
  uint64_t m_convertedChange = ~uint64_t{0};
  bool m_convertedValid = false;
  int64_t m_drawnSinceChange = 0;
};

// The 16-bit RGB565 picture of the screen (red in bits 15..11, green 10..5,
// blue 4..0), top row first. Drawing never fails: everything outside either
// surface is clipped away and empty rectangles draw nothing.
class TOrlithBoard {
public:
  static constexpr int kScreenWidth = 320, kScreenHeight = 240;

  TOrlithBoard() : TOrlithBoard(kScreenWidth, kScreenHeight) {}
  TOrlithBoard(int width, int height);

  // 0..200: 100 normal, 0 black, 200 white; applied when sheets are drawn and
  // by FillColor. Values outside are taken as the nearest end.
  int32_t Brightness = 100;

  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  // Bytes from row 0 to row 1; 0 for heights below 2.
  int32_t RowStride() const { return m_height >= 2 ? m_width * 2 : 0; }
  // The writable pointers count as drawing: write through them, and read through a
  // const board.
  uint16_t* ScanLine(int y) {
    m_blank = false;
    return m_pixels.Data() + static_cast<size_t>(y) * m_width;
  }
  const uint16_t* ScanLine(int y) const {
    return m_pixels.Data() + static_cast<size_t>(y) * m_width;
  }
  uint16_t* Pixels() {
    m_blank = false;
    return m_pixels.Data();
  }
  const uint16_t* Pixels() const { return m_pixels.Data(); }
  uint16_t Pixel(int x, int y) const {
    return m_pixels.Data()[static_cast<size_t>(y) * m_width + x];
  }
  TOrlithRect GetRect() const { return {0, 0, m_width, m_height}; }

  // Recreates the pixels when the size differs; clears in every case.
  void SetSize(int width, int height);
  void Clear();
  // Fills with an 8-bit colour after brightness, dropping the low bits.
  void FillColor(const TOrlithRect& rect, int red, int green, int blue);
  // 16-bit copy: no transparency, no brightness. The source may be this board.
  void CopyBoard(int x, int y, const TOrlithRect& source, const TOrlithBoard& board);

  void Draw(int x, int y, const TOrlithRect& source, TOrlithSheet& sheet);
  void StretchDraw(const TOrlithRect& destination, TOrlithSheet& sheet, const TOrlithRect& source);
  void DrawZoomed(double centreX, double centreY, double zoom, double halfHeight, double halfWidth,
                  const TOrlithRect& source, TOrlithSheet& sheet);
  void DrawRotated(int x, int y, double zoom, int angle, int pivotY, int pivotX,
                   const TOrlithRect& source, TOrlithSheet& sheet);
  void DrawWaved(int centreX, int centreY, double zoom, int phase, int period, int amplitude,
                 double halfHeight, double halfWidth, const TOrlithRect& source,
                 TOrlithSheet& sheet);

  // Scales the whole board by nearest sample into destination, a 32-bit
  // 0x00RRGGBB picture of destWidth x destHeight with destPitch pixels a row,
  // each 5- or 6-bit channel widened by repeating its top bits.
  void PaintTo(uint32_t* destination, int destWidth, int destHeight, int destPitch,
               const TOrlithRect& rect) const;

private:
  // Brings the sheet's colour table to this board's brightness.
  void SyncBrightness(TOrlithSheet& sheet) const;

  // Zero-filled memory from the system: a board that is never drawn on (most scenes'
  // transition boards in most runs) never makes its pages resident.
  class TPixels {
  public:
    TPixels() = default;
    explicit TPixels(size_t count);
    TPixels(const TPixels& other);
    TPixels& operator=(const TPixels& other);
    TPixels(TPixels&& other) noexcept { Swap(other); }
    TPixels& operator=(TPixels&& other) noexcept {
      Swap(other);
      return *this;
    }
    ~TPixels();
    void Swap(TPixels& other) noexcept;
    uint16_t* Data() const { return m_data; }
    size_t Size() const { return m_count; }

  private:
    uint16_t* m_data = nullptr;
    size_t m_count = 0;
  };

  TPixels m_pixels;
  int32_t m_width = 0, m_height = 0;
  // Every pixel is known to be 0: clearing has nothing to write.
  bool m_blank = true;
};

namespace OrlithDetail {
// An unscaled copy of source (sx, sy, w, h) to (x, y), clipped first to the
// source surface, then to the target; false when nothing is left to copy.
bool ClipCopy(int& x, int& y, int& sx, int& sy, int& w, int& h, const TOrlithRect& source,
              int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);
}  // namespace OrlithDetail

// RGB565 to 8-bit channels, each widened by repeating its top bits.
inline uint8_t Widen5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
inline uint8_t Widen6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }
