// Palette sheets: pixels, palette, the colour table with tone, flash and
// brightness, hue shifts, loading and index copies; also the sine tables.
#include "device/OrlithSheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "device/Extended.h"
#include "device/OrlithBitmap.h"
#include "device/OrlithBmp.h"
#include "device/OrlithXyz.h"

namespace {

// The side of the cells of the opaque summary.
constexpr int kCell = 8;

// Entry i stands for the angle i * pi / 128, so 256 entries make a full turn: entry 64 is a
// quarter turn, with sine 1 and cosine 0.
struct TTrigTables {
  std::array<double, 256> sine{}, cosine{};
  TTrigTables() {
    // Extended precision, rounded once into the double entries.
    const TExtended pi = kExtendedPi;
    for (int i = 0; i < 256; ++i) {
      sine[i] = static_cast<double>(ExtSin(static_cast<TExtended>(i) * pi / 128));
      cosine[i] = static_cast<double>(ExtCos(static_cast<TExtended>(i) * pi / 128));
    }
  }
};

// The tables are built on the first call and shared by every later one; C++ makes the
// initialisation of a function-local static run once even when threads race.
const TTrigTables& Trig() {
  static const TTrigTables tables;
  return tables;
}

// Moves c toward its maximum above 100, toward 0 below: tone and brightness alike.
int Lighten(int c, int level, int maximum) {
  // Above 100 c moves toward maximum by the excess: c 10, level 150, maximum 31 gives 10 + 50 * 21
  // / 100 = 20. Below 100 it scales toward 0: level 50 gives 5. Level 200 reaches maximum and
  // level 0 reaches 0.
  if (level > 100) return c + (level - 100) * (maximum - c) / 100;
  if (level < 100) return level * c / 100;
  return c;
}

// Strength is in 32nds: 0 keeps c, 32 gives flash. For example, c 10, strength 16, flash 30 gives
// (480 + 160) / 32 = 20.
int Flash(int c, int strength, int flash) { return (strength * flash + (32 - strength) * c) / 32; }

int RoundInt(TExtended value) { return static_cast<int>(ExtNearbyInt(value)); }

}  // namespace

// The mask makes any int a valid index: -1 reads entry 255, 256 reads entry 0.
double Sin256(int index) { return Trig().sine[static_cast<unsigned>(index) & 255u]; }
double Cos256(int index) { return Trig().cosine[static_cast<unsigned>(index) & 255u]; }

bool OrlithDetail::ClipCopy(int& x, int& y, int& sx, int& sy, int& w, int& h,
                            const TOrlithRect& source, int sourceWidth, int sourceHeight,
                            int targetWidth, int targetHeight) {
  // 64-bit so that rectangles near the ends of the integer range cannot wrap.
  int64_t dx = x, dy = y, left = source.Left, top = source.Top;
  // The source is clipped first and the target second, and each cut moves the other corner by the
  // same amount. For example, Left -3, width 10, x 5 becomes left 0, width 7, dx 8; then a target
  // 12 wide cuts width to 4.
  int64_t width = int64_t{source.Right} - source.Left;
  int64_t height = int64_t{source.Bottom} - source.Top;
  if (left < 0) {
    width += left;
    dx -= left;
    left = 0;
  }
  if (left + width > sourceWidth) width = sourceWidth - left;
  if (top < 0) {
    height += top;
    dy -= top;
    top = 0;
  }
  if (top + height > sourceHeight) height = sourceHeight - top;
  if (dx < 0) {
    width += dx;
    left -= dx;
    dx = 0;
  }
  if (dx + width > targetWidth) width = targetWidth - dx;
  if (dy < 0) {
    height += dy;
    top -= dy;
    dy = 0;
  }
  if (dy + height > targetHeight) height = targetHeight - dy;
  // Every output is left untouched when nothing remains.
  if (width <= 0 || height <= 0) return false;
  x = static_cast<int>(dx);
  y = static_cast<int>(dy);
  sx = static_cast<int>(left);
  sy = static_cast<int>(top);
  w = static_cast<int>(width);
  h = static_cast<int>(height);
  return true;
}

// ---- TOrlithColorControl ----

TOrlithColorControl::TOrlithColorControl(TOrlithSheet& sheet) : m_sheet(sheet) {
  // The fields already hold these defaults, so SetAll finds nothing changed and returns. With
  // apply false, it would not call into the sheet that is still being constructed in any case.
  ResetColors(false);
}

// Keeps the current flash and replaces only the tone.
void TOrlithColorControl::SetTone(int red, int green, int blue, int saturation, bool apply) {
  SetAll(red, green, blue, saturation, m_flashRed, m_flashGreen, m_flashBlue, m_flashStrength,
         apply);
}

// Keeps the current tone and replaces only the flash.
void TOrlithColorControl::SetFlash(int flashRed, int flashGreen, int flashBlue, int strength,
                                   bool apply) {
  SetAll(m_red, m_green, m_blue, m_saturation, flashRed, flashGreen, flashBlue, strength, apply);
}

void TOrlithColorControl::SetAll(int red, int green, int blue, int saturation, int flashRed,
                                 int flashGreen, int flashBlue, int strength, bool apply) {
  // Flash colours stop at 31 because UpdateColors doubles flash green to fit the 6-bit channel,
  // and strength stops at 32, where Flash gives the flash colour alone.
  const int values[8] = {std::clamp(red, 0, 200),      std::clamp(green, 0, 200),
                         std::clamp(blue, 0, 200),     std::clamp(saturation, 0, 200),
                         std::clamp(flashRed, 0, 31),  std::clamp(flashGreen, 0, 31),
                         std::clamp(flashBlue, 0, 31), std::clamp(strength, 0, 32)};
  int* fields[8] = {&m_red,      &m_green,      &m_blue,      &m_saturation,
                    &m_flashRed, &m_flashGreen, &m_flashBlue, &m_flashStrength};
  bool same = true;
  for (int i = 0; i < 8; ++i) same = same && *fields[i] == values[i];
  // An unchanged set skips UpdateColors even with apply, so callers may repeat a setting every
  // frame for free.
  if (same) return;
  for (int i = 0; i < 8; ++i) *fields[i] = values[i];
  if (apply) m_sheet.UpdateColors();
}

void TOrlithColorControl::ResetColors(bool apply) { SetAll(100, 100, 100, 100, 0, 0, 0, 0, apply); }

// ---- TOrlithSheet ----

TOrlithSheet::TOrlithSheet() : OwnTone(*this), ScreenTone(*this) {}

// Only a real change of size touches the sheet and discards the old pixels; the same size keeps
// them and keeps the converted copy.
void TOrlithSheet::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == m_width && height == m_height) return;
  Touch();
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  m_pixels.swap(pixels);
  m_width = width;
  m_height = height;
}

void TOrlithSheet::Clear() {
  Touch();
  std::fill(m_pixels.begin(), m_pixels.end(), uint8_t{0});
  Palette.fill(TOrlithPaletteEntry{});
  m_colors.fill(0);
}

// Swapping with empty vectors gives their memory back, which clear() alone would keep as capacity.
void TOrlithSheet::Release() {
  Touch();
  std::vector<uint8_t>().swap(m_pixels);
  std::vector<uint16_t>().swap(m_converted);
  std::vector<uint8_t>().swap(m_opaqueCells);
  m_width = m_height = 0;
}

// Touches the sheet so that a converted copy made with the old entry is not reused.
void TOrlithSheet::SetColor(int index, uint16_t rgb565) {
  Touch();
  m_colors[static_cast<unsigned>(index) & 255u] = rgb565;
}

// m_convertedChange starts at all ones and m_changes at 0, so the first call always starts
// counting afresh. A 100 x 100 sheet drawn whole gets null the first time (0 counted, then 10000
// added) and is converted on the second draw of the same state.
const uint16_t* TOrlithSheet::ConvertedPixels(int64_t drawnPixels) {
  if (m_convertedChange != m_changes) {
    m_convertedChange = m_changes;
    m_convertedValid = false;
    m_drawnSinceChange = 0;
  }
  if (m_convertedValid) return m_converted.data();
  // Counted before this drawing: a sheet drawn whole once per change stays unconverted.
  if (m_pixels.empty() || m_drawnSinceChange < static_cast<int64_t>(m_pixels.size())) {
    m_drawnSinceChange += drawnPixels;
    return nullptr;
  }
  m_converted.resize(m_pixels.size());
  for (size_t i = 0; i < m_pixels.size(); ++i) m_converted[i] = m_colors[m_pixels[i]];
  // Cells round up: a width of 20 gives 3 cell columns, the last holding 4 pixels.
  m_cellColumns = (m_width + kCell - 1) / kCell;
  const int cellRows = (m_height + kCell - 1) / kCell;
  // Every cell starts opaque, and any index 0 inside it marks it otherwise.
  m_opaqueCells.assign(static_cast<size_t>(m_cellColumns) * cellRows, 1);
  for (int y = 0; y < m_height; ++y) {
    const uint8_t* row = m_pixels.data() + static_cast<size_t>(y) * m_width;
    uint8_t* cells = m_opaqueCells.data() + static_cast<size_t>(y / kCell) * m_cellColumns;
    for (int x = 0; x < m_width; ++x)
      if (row[x] == 0) cells[x / kCell] = 0;
  }
  m_convertedValid = true;
  return m_converted.data();
}

// A copy made before the latest change no longer describes the pixels, so it answers false just as
// a missing copy does. Cells are found by dividing the inclusive ends: x 6, width 4 checks columns
// 0 and 1.
bool TOrlithSheet::ConvertedOpaque(int x, int y, int width, int height) const {
  if (!m_convertedValid || m_convertedChange != m_changes || width <= 0 || height <= 0 || x < 0 ||
      y < 0 || x + width > m_width || y + height > m_height)
    return false;
  for (int row = y / kCell; row <= (y + height - 1) / kCell; ++row) {
    const uint8_t* cells = m_opaqueCells.data() + static_cast<size_t>(row) * m_cellColumns;
    for (int column = x / kCell; column <= (x + width - 1) / kCell; ++column)
      if (!cells[column]) return false;
  }
  return true;
}

// Values are truncated to 8 bits. The colour table keeps its old entries until UpdateColors runs.
void TOrlithSheet::SetPaletteEntry(int index, int red, int green, int blue) {
  TOrlithPaletteEntry& entry = Palette[static_cast<unsigned>(index) & 255u];
  entry.Red = static_cast<uint8_t>(red);
  entry.Green = static_cast<uint8_t>(green);
  entry.Blue = static_cast<uint8_t>(blue);
}

void TOrlithSheet::UpdateColors() {
  // Own and screen settings add around the neutral 100: own 120 with screen 90 gives 110.
  auto combine = [](int own, int screen) { return std::clamp(own + screen - 100, 0, 200); };
  const int toneRed = combine(OwnTone.Red(), ScreenTone.Red());
  const int toneGreen = combine(OwnTone.Green(), ScreenTone.Green());
  const int toneBlue = combine(OwnTone.Blue(), ScreenTone.Blue());
  const int sat = combine(OwnTone.Saturation(), ScreenTone.Saturation());
  const int light = std::clamp(Brightness, 0, 200);
  const TOrlithColorControl* flashes[2] = {&OwnTone, &ScreenTone};

  std::array<uint16_t, 256> colors;
  for (int i = 0; i < 256; ++i) {
    // Channels are cut to 5, 6 and 5 bits. grey is on the 5-bit scale, so green, which has one
    // more bit, mixes with twice grey. For example, saturation 0 gives r = b = grey and g = 2 *
    // grey.
    int r = Palette[i].Red / 8, g = Palette[i].Green / 4, b = Palette[i].Blue / 8;
    const int grey = (3 * r + 3 * g + b) / 10;
    if (sat < 100) {
      r = (grey * (100 - sat) + r * sat) / 100;
      g = (2 * grey * (100 - sat) + g * sat) / 100;
      b = (grey * (100 - sat) + b * sat) / 100;
    } else if (sat > 100) {
      // Above 100, saturation pushes each channel away from grey, up to triple its distance at
      // 200, clamped to the channel's range.
      r = std::clamp(((200 - sat) * r + (sat - 100) * (3 * r - 2 * grey)) / 100, 0, 31);
      g = std::clamp(((200 - sat) * g + (sat - 100) * (3 * g - 4 * grey)) / 100, 0, 63);
      b = std::clamp(((200 - sat) * b + (sat - 100) * (3 * b - 2 * grey)) / 100, 0, 31);
    }
    r = Lighten(r, toneRed, 31);
    g = Lighten(g, toneGreen, 63);
    b = Lighten(b, toneBlue, 31);
    // The own flash is applied first and the screen flash second, each acting on what the previous
    // one left.
    for (const TOrlithColorControl* control : flashes) {
      const int s = control->FlashStrength();
      if (s <= 0) continue;
      r = Flash(r, s, control->FlashRed());
      g = Flash(g, s, 2 * control->FlashGreen());
      b = Flash(b, s, control->FlashBlue());
    }
    r = Lighten(r, light, 31);
    g = Lighten(g, light, 63);
    b = Lighten(b, light, 31);
    // Multiplying by 2048 and 32 puts red in bits 15..11 and green in bits 10..5.
    colors[i] = static_cast<uint16_t>(r * 2048 + g * 32 + b);
  }
  // The same table again is no change: the converted copy stays.
  if (colors == m_colors) return;
  // Only a table that differs touches the sheet, which discards the converted copy.
  m_colors = colors;
  Touch();
}

void TOrlithSheet::ShiftHue(int degrees) {
  if (degrees != 0) {
    // Index 0 keeps its colour.
    for (int i = 1; i < 256; ++i) {
      TOrlithPaletteEntry& entry = Palette[i];
      const int red = entry.Red, green = entry.Green, blue = entry.Blue;
      const int top = std::max({red, green, blue});
      const int bottom = std::min({red, green, blue});
      // A grey entry, with all channels equal, has no hue to turn.
      const int saturation = top == 0 ? 0 : (top - bottom) * 255 / top;
      if (saturation == 0) {
        entry.Red = entry.Green = entry.Blue = static_cast<uint8_t>(top);
        continue;
      }
      const TExtended delta = top - bottom;
      TExtended hue;
      // This is the usual hue of the HSV model. Pure red (255, 0, 0) has hue 0; turned by 120,
      // case 2 below gives (0, 255, 0).
      if (red == top) hue = 60.0L * (green - blue) / delta;
      else if (green == top) hue = 60.0L * ((blue - red) / delta + 2);
      else hue = 60.0L * ((red - green) / delta + 4);
      if (hue < 0) hue += 360;
      // A negative shift turns the other way: the result is kept in 0..359.
      int turned = RoundInt(hue + degrees) % 360;
      // For example, hue 350 turned by -400 gives -50 % 360 = -50, which is stored as 310.
      if (turned < 0) turned += 360;

      // Chroma is rebuilt from the rounded integer saturation, so it can differ slightly from top
      // - bottom.
      const TExtended chroma = static_cast<TExtended>(saturation) * top / 255;
      const TExtended sixth = turned / 60.0L;
      // k is the part of the chroma reached within the current sixth of the circle, which rises or
      // falls depending on the case.
      const TExtended k = ExtNearbyInt((sixth - ExtFloor(sixth)) * chroma);
      const TExtended low = top - chroma;
      TExtended channels[3];
      // turned lies in 0..359, so the sixth is 0..5, and default handles 5.
      switch (turned / 60) {
      case 0:
        channels[0] = top;
        channels[1] = low + k;
        channels[2] = low;
        break;
      case 1:
        channels[0] = top - k;
        channels[1] = top;
        channels[2] = low;
        break;
      case 2:
        channels[0] = low;
        channels[1] = top;
        channels[2] = low + k;
        break;
      case 3:
        channels[0] = low;
        channels[1] = top - k;
        channels[2] = top;
        break;
      case 4:
        channels[0] = low + k;
        channels[1] = low;
        channels[2] = top;
        break;
      default:
        channels[0] = top;
        channels[1] = low;
        channels[2] = top - k;
        break;
      }
      auto store = [](TExtended v) {
        return static_cast<uint8_t>(std::clamp(RoundInt(v), 0, 255));
      };
      entry.Red = store(channels[0]);
      entry.Green = store(channels[1]);
      entry.Blue = store(channels[2]);
    }
  }
  // The colour table is rebuilt even for a turn of 0 degrees.
  UpdateColors();
}

void TOrlithSheet::LoadFromBitmap(const TOrlithBitmap& bitmap, int originX, int originY) {
  // Only 8-bit indexed pictures are accepted, because their indices are copied as they are.
  if (!bitmap.Indexed()) throw EOrlithInvalidGraphic(OrlithMsg::kFormatIllegal);
  // Without AutoSize the sheet keeps its size and only the overlap is copied; pixels outside it
  // keep their old values.
  if (AutoSize) SetSize(bitmap.Width(), bitmap.Height());
  // Only the part of the picture that exists is copied, whatever the origin.
  const int firstColumn = std::max(0, -originX), firstRow = std::max(0, -originY);
  const int width = std::min(bitmap.Width() - originX, m_width);
  const int height = std::min(bitmap.Height() - originY, m_height);
  for (int row = firstRow; row < height; ++row) {
    const uint8_t* source = bitmap.ScanLine(originY + row) + originX;
    if (width > firstColumn)
      std::memcpy(ScanLine(row) + firstColumn, source + firstColumn, width - firstColumn);
  }
  // The bitmap palette is read as red, green, blue byte triples, one per index.
  for (int i = 0; i < 256; ++i) {
    Palette[i].Red = bitmap.Palette[i * 3];
    Palette[i].Green = bitmap.Palette[i * 3 + 1];
    Palette[i].Blue = bitmap.Palette[i * 3 + 2];
  }
  UpdateColors();
}

template <class TDecode>
void TOrlithSheet::LoadDecoded(TDecode decode, int originX, int originY, bool raiseErrors) {
  // Clearing first means that loading a smaller picture leaves no old pixels behind.
  Clear();
  try {
    const TOrlithBitmap bitmap = decode();
    // An empty picture fails through the same path as a decoding error.
    if (bitmap.Empty()) throw EOrlithInvalidGraphic(OrlithMsg::kBitmapEmpty);
    LoadFromBitmap(bitmap, originX, originY);
  } catch (const std::exception&) {
    // With raiseErrors the exception goes on, leaving the sheet as the failure left it; otherwise
    // the sheet is cleared again, because the failure may have come after pixels were written.
    if (raiseErrors) throw;
    Clear();
  }
}

void TOrlithSheet::LoadFromFile(const std::string& path, int originX, int originY,
                                bool raiseErrors) {
  // An empty path clears the sheet without reporting an error, whatever raiseErrors says.
  if (path.empty()) {
    Clear();
    return;
  }
  LoadDecoded([&] { return DecodePictureFile(path); }, originX, originY, raiseErrors);
}

void TOrlithSheet::LoadFromBytes(const std::vector<uint8_t>& bytes, int originX, int originY,
                                 bool raiseErrors) {
  LoadDecoded([&] { return DecodePicture(bytes); }, originX, originY, raiseErrors);
}

void TOrlithSheet::LoadFromXyzResource(const std::vector<uint8_t>& bytes, bool raiseErrors) {
  LoadDecoded(
      [&] {
        TOrlithBitmap bitmap;
        ReadXyz(bitmap, bytes.data(), bytes.size());
        return bitmap;
      },
      0, 0, raiseErrors);
}

void TOrlithSheet::LoadFromBmpResource(const std::vector<uint8_t>& bytes, bool raiseErrors) {
  LoadDecoded(
      [&] {
        TOrlithBitmap bitmap;
        ReadBmp(bitmap, bytes.data(), bytes.size());
        return bitmap;
      },
      0, 0, raiseErrors);
}

// Reverses the pixel order within each row, which mirrors the sheet left to right.
void TOrlithSheet::MirrorRows() {
  for (int y = 0; y < m_height; ++y) std::reverse(ScanLine(y), ScanLine(y) + m_width);
}

bool TOrlithSheet::SameRegion(const TOrlithRect& a, const TOrlithRect& b) const {
  // The 64-bit sizes compare correctly even for corners whose 32-bit difference would overflow.
  // Empty regions of equal size count as the same, wherever they lie.
  if (a.Width64() != b.Width64() || a.Height64() != b.Height64()) return false;
  if (a.Height64() <= 0 || a.Width64() <= 0) return true;
  // Regions reaching outside the sheet hold no pixels to compare.
  auto inside = [this](const TOrlithRect& r) {
    return r.Left >= 0 && r.Top >= 0 && r.Right <= m_width && r.Bottom <= m_height;
  };
  if (!inside(a) || !inside(b)) return false;
  for (int row = 0; row < a.Height(); ++row) {
    if (std::memcmp(ScanLine(a.Top + row) + a.Left, ScanLine(b.Top + row) + b.Left, a.Width()) != 0)
      return false;
  }
  return true;
}

template <class TTest>
bool TOrlithSheet::AllInRegion(const TOrlithRect& rect, TTest test) const {
  const int left = std::max(rect.Left, 0), right = std::min(rect.Right, m_width);
  const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, m_height);
  for (int y = top; y < bottom; ++y) {
    const uint8_t* row = ScanLine(y);
    for (int x = left; x < right; ++x)
      if (!test(row[x])) return false;
  }
  return true;
}

bool TOrlithSheet::IsEmptyRegion(const TOrlithRect& rect) const {
  return AllInRegion(rect, [](uint8_t p) { return p == 0; });
}

bool TOrlithSheet::IsFullRegion(const TOrlithRect& rect) const {
  return AllInRegion(rect, [](uint8_t p) { return p != 0; });
}

void TOrlithSheet::FillRect(const TOrlithRect& rect, uint8_t index) {
  const int left = std::max(rect.Left, 0), right = std::min(rect.Right, m_width);
  const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, m_height);
  // An empty clipped height makes the row loop below run zero times.
  if (left >= right) return;
  for (int y = top; y < bottom; ++y) std::memset(ScanLine(y) + left, index, right - left);
}

void TOrlithSheet::CopyRect(int x, int y, const TOrlithRect& source, const TOrlithSheet& sheet) {
  int sx, sy, w, h;
  // Clipping uses the source sheet's size first and this sheet's size second.
  if (!OrlithDetail::ClipCopy(x, y, sx, sy, w, h, source, sheet.m_width, sheet.m_height, m_width,
                              m_height))
    return;
  // A copy within one sheet reads the region before any of it is overwritten.
  std::vector<uint8_t> copy;
  const uint8_t* rows = sheet.ScanLine(sy) + sx;
  size_t stride = sheet.m_width;
  // For a copy within one sheet, the region is first copied row by row into a separate buffer, so
  // that overlapping source and target rows are read before any of them is overwritten.
  if (&sheet == this) {
    copy.resize(static_cast<size_t>(w) * h);
    for (int row = 0; row < h; ++row)
      std::memcpy(copy.data() + static_cast<size_t>(row) * w, rows + row * stride, w);
    rows = copy.data();
    stride = w;
  }
  for (int row = 0; row < h; ++row) {
    const uint8_t* from = rows + row * stride;
    uint8_t* to = ScanLine(y + row) + x;
    // Transparency is taken from the source sheet, not from this one.
    if (!sheet.Transparent) {
      std::memcpy(to, from, w);
      continue;
    }
    for (int i = 0; i < w; ++i)
      if (from[i] != 0) to[i] = from[i];
  }
}
