// The screen board: fills, board copies and every way of drawing a sheet on it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "device/OrlithSheet.h"
#include "device/Extended.h"

namespace {

// Products of lengths and positions taken from data may pass 64 bits.
using TWide = __int128;

// Real values to integers without undefined behaviour for values far out of range.
int64_t TruncL(TExtended value) {
  const TExtended kLimit = 4.0e18L;
  if (!(value == value)) return 0;
  return static_cast<int64_t>(std::clamp(value, -kLimit, kLimit));
}

int64_t RoundL(TExtended value) { return TruncL(ExtNearbyInt(value)); }

int ToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

// Weights o and 257 - o (1 <= o <= 255) per 5/6/5-bit channel.
inline uint16_t Blend(uint16_t source, uint16_t target, int o) {
  const int p = 257 - o;
  const int r = (o * (source >> 11) + p * (target >> 11)) >> 8;
  const int g = (o * ((source >> 5) & 63) + p * ((target >> 5) & 63)) >> 8;
  const int b = (o * (source & 31) + p * (target & 31)) >> 8;
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// The per-pixel rule every sheet drawing shares: index 0 skipped on a
// transparent sheet, the colour table, and a blend below full opacity.
class TPlotter {
public:
  explicit TPlotter(const TOrlithSheet& sheet)
      : m_colors(sheet.Colors.data()), m_transparent(sheet.Transparent),
        m_opacity(std::max(sheet.Opacity, 0) + 1) {}

  void Plot(uint16_t& target, uint8_t index) const {
    if (m_transparent && index == 0) return;
    target = m_opacity > 255 ? m_colors[index] : Blend(m_colors[index], target, m_opacity);
  }

  void Row(uint16_t* target, const uint8_t* source, int count) const {
    if (m_opacity > 255) {
      if (!m_transparent) {
        for (int i = 0; i < count; ++i) target[i] = m_colors[source[i]];
        return;
      }
      // A select instead of a branch: transparent and drawn pixels alternate too
      // irregularly for a branch to be guessed.
      for (int i = 0; i < count; ++i) {
        const uint8_t index = source[i];
        const uint16_t color = m_colors[index];
        target[i] = index != 0 ? color : target[i];
      }
      return;
    }
    for (int i = 0; i < count; ++i) Plot(target[i], source[i]);
  }

private:
  const uint16_t* m_colors;
  bool m_transparent;
  int m_opacity;
};

// The destination positions [first, first + samples.size()) of a scaled axis
// whose samples fall on the board and inside the source region and sheet.
struct TAxis {
  int64_t first = 0;
  std::vector<int> samples;
};

TAxis ScaleAxis(int64_t destStart, int64_t destLength, int64_t sourceStart, int64_t sourceLength,
                int64_t boardLength, int64_t sheetLength) {
  TAxis axis;
  const int64_t lowSource = std::max<int64_t>(sourceStart, 0);
  const int64_t highSource = std::min<int64_t>(sourceStart + sourceLength, sheetLength);
  const int64_t from = std::max<int64_t>(destStart, 0);
  const int64_t to = std::min<int64_t>(destStart + destLength, boardLength);
  for (int64_t d = from; d < to; ++d) {
    const int64_t sample =
        sourceStart + static_cast<int64_t>(TWide{d - destStart} * sourceLength / destLength);
    if (sample < lowSource || sample >= highSource) {
      if (!axis.samples.empty()) break;  // Samples only grow: the rest are past the end.
      continue;
    }
    if (axis.samples.empty()) axis.first = d;
    axis.samples.push_back(static_cast<int>(sample));
  }
  return axis;
}

}  // namespace

TOrlithBoard::TOrlithBoard(int width, int height) { SetSize(width, height); }

void TOrlithBoard::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width != m_width || height != m_height) {
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    m_pixels.swap(pixels);
    m_width = width;
    m_height = height;
  }
  Clear();
}

void TOrlithBoard::Clear() { std::fill(m_pixels.begin(), m_pixels.end(), uint16_t{0}); }

void TOrlithBoard::FillColor(const TOrlithRect& rect, int red, int green, int blue) {
  const int light = std::clamp(Brightness, 0, 200);
  auto lighten = [light](int c) {
    c = std::clamp(c, 0, 255);
    if (light < 100) return c * light / 100;
    if (light > 100) return c + (light - 100) * (255 - c) / 100;
    return c;
  };
  const uint16_t color = static_cast<uint16_t>(((lighten(red) >> 3) << 11) |
                                               ((lighten(green) >> 2) << 5) | (lighten(blue) >> 3));
  const int left = std::max(rect.Left, 0), right = std::min(rect.Right, m_width);
  const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, m_height);
  for (int y = top; y < bottom && left < right; ++y)
    std::fill(ScanLine(y) + left, ScanLine(y) + right, color);
}

void TOrlithBoard::CopyBoard(int x, int y, const TOrlithRect& source, const TOrlithBoard& board) {
  int sx, sy, w, h;
  if (!OrlithDetail::ClipCopy(x, y, sx, sy, w, h, source, board.m_width, board.m_height,
                              m_width, m_height))
    return;
  if (&board == this) {
    // Overlapping rows within one board: walk rows away from the overlap.
    const size_t bytes = static_cast<size_t>(w) * 2;
    if (y > sy) {
      for (int row = h - 1; row >= 0; --row)
        std::memmove(ScanLine(y + row) + x, ScanLine(sy + row) + sx, bytes);
    } else {
      for (int row = 0; row < h; ++row)
        std::memmove(ScanLine(y + row) + x, ScanLine(sy + row) + sx, bytes);
    }
    return;
  }
  for (int row = 0; row < h; ++row)
    std::memcpy(ScanLine(y + row) + x, board.ScanLine(sy + row) + sx, static_cast<size_t>(w) * 2);
}

void TOrlithBoard::SyncBrightness(TOrlithSheet& sheet) const {
  if (sheet.Brightness == Brightness) return;
  sheet.Brightness = Brightness;
  sheet.UpdateColors();
}

void TOrlithBoard::Draw(int x, int y, const TOrlithRect& source, TOrlithSheet& sheet) {
  int sx, sy, w, h;
  if (!OrlithDetail::ClipCopy(x, y, sx, sy, w, h, source, sheet.Width(), sheet.Height(),
                              m_width, m_height))
    return;
  SyncBrightness(sheet);
  const TPlotter plotter(sheet);
  for (int row = 0; row < h; ++row) plotter.Row(ScanLine(y + row) + x, sheet.ScanLine(sy + row) + sx, w);
}

void TOrlithBoard::StretchDraw(const TOrlithRect& destination, TOrlithSheet& sheet,
                               const TOrlithRect& source) {
  if (destination.Width64() == source.Width64() && destination.Height64() == source.Height64()) {
    Draw(destination.Left, destination.Top, source, sheet);
    return;
  }
  // A source of zero width or height has no pixel to sample.
  if (destination.Width64() <= 0 || destination.Height64() <= 0 || source.Width64() <= 0 ||
      source.Height64() <= 0)
    return;
  const TAxis columns = ScaleAxis(destination.Left, destination.Width64(), source.Left,
                                  source.Width64(), m_width, sheet.Width());
  const TAxis rows = ScaleAxis(destination.Top, destination.Height64(), source.Top,
                               source.Height64(), m_height, sheet.Height());
  if (columns.samples.empty() || rows.samples.empty()) return;
  SyncBrightness(sheet);
  const TPlotter plotter(sheet);
  for (size_t j = 0; j < rows.samples.size(); ++j) {
    uint16_t* target = ScanLine(static_cast<int>(rows.first + j)) + columns.first;
    const uint8_t* from = sheet.ScanLine(rows.samples[j]);
    for (size_t i = 0; i < columns.samples.size(); ++i) plotter.Plot(target[i], from[columns.samples[i]]);
  }
}

void TOrlithBoard::DrawZoomed(double centreX, double centreY, double zoom, double halfHeight,
                              double halfWidth, const TOrlithRect& source, TOrlithSheet& sheet) {
  const TExtended cx = centreX, cy = centreY, z = zoom, hh = halfHeight, hw = halfWidth;
  if (zoom == 1.0) {
    Draw(ToInt(RoundL(cx - hw)), ToInt(RoundL(cy - hh)), source, sheet);
    return;
  }
  const TOrlithRect destination{ToInt(RoundL(cx - z * hw)), ToInt(RoundL(cy - z * hh)),
                                ToInt(RoundL(cx + z * hw)), ToInt(RoundL(cy + z * hh))};
  StretchDraw(destination, sheet, source);
}

void TOrlithBoard::DrawRotated(int x, int y, double zoom, int angle, int pivotY, int pivotX,
                               const TOrlithRect& source, TOrlithSheet& sheet) {
  if (!(zoom > 0)) return;
  SyncBrightness(sheet);
  const TExtended z = zoom, s = Sin256(angle), c = Cos256(angle);
  const TExtended pu = pivotX, pv = pivotY;
  const TExtended w = source.Width64(), h = source.Height64();
  // Each corner from the truncated previous one.
  const int64_t p0x = TruncL(x - z * (pu * c - pv * s)), p0y = TruncL(y - z * (pu * s + pv * c));
  const int64_t p1x = TruncL(p0x + z * w * c), p1y = TruncL(p0y + z * w * s);
  const int64_t p2x = TruncL(p0x + -z * h * s), p2y = TruncL(p0y + z * h * c);
  const int64_t p3x = TruncL(p2x + z * w * c), p3y = TruncL(p2y + z * w * s);
  const int64_t left = std::max<int64_t>(std::min({p0x, p1x, p2x, p3x}), 0);
  const int64_t top = std::max<int64_t>(std::min({p0y, p1y, p2y, p3y}), 0);
  const int64_t right = std::min<int64_t>(std::max({p0x, p1x, p2x, p3x}), m_width);
  const int64_t bottom = std::min<int64_t>(std::max({p0y, p1y, p2y, p3y}), m_height);
  // Samples must lie inside the source region and inside the sheet.
  const int64_t sl = std::max(source.Left, 0), st = std::max(source.Top, 0);
  const int64_t sr = std::min(source.Right, sheet.Width());
  const int64_t sb = std::min(source.Bottom, sheet.Height());
  if (left >= right || top >= bottom || sl >= sr || st >= sb) return;

  const uint32_t du = static_cast<uint32_t>(TruncL(c * 65536 / z));
  const uint32_t dv = static_cast<uint32_t>(TruncL(-s * 65536 / z));
  const TPlotter plotter(sheet);
  const TExtended dx = static_cast<TExtended>(left - x);
  for (int64_t row = top; row < bottom; ++row) {
    const TExtended dy = static_cast<TExtended>(row - y);
    // 16.16 fixed point, wrapping like the 32-bit registers it steps.
    uint32_t u = static_cast<uint32_t>(TruncL(((dx * c + dy * s) / z + pu + source.Left) * 65536));
    uint32_t v = static_cast<uint32_t>(TruncL(((dy * c - dx * s) / z + pv + source.Top) * 65536));
    uint16_t* target = ScanLine(static_cast<int>(row));
    for (int64_t column = left; column < right; ++column, u += du, v += dv) {
      const int64_t su = u >> 16, sv = v >> 16;
      if (su < sl || su >= sr || sv < st || sv >= sb) continue;
      plotter.Plot(target[column], sheet.ScanLine(static_cast<int>(sv))[su]);
    }
  }
}

void TOrlithBoard::DrawWaved(int centreX, int centreY, double zoom, int phase, int period,
                             int amplitude, double halfHeight, double halfWidth,
                             const TOrlithRect& source, TOrlithSheet& sheet) {
  const TExtended z = zoom;
  const int64_t left = centreX - TruncL(halfWidth * z), right = centreX + TruncL(halfWidth * z);
  const int64_t top = centreY - TruncL(halfHeight * z), bottom = centreY + TruncL(halfHeight * z);
  const int64_t destWidth = TruncL(z * source.Width64()), destHeight = TruncL(z * source.Height64());
  const int64_t sourceWidth = source.Width64(), sourceHeight = source.Height64();
  if (right <= left || bottom <= top || destWidth <= 0 || destHeight <= 0 || sourceWidth <= 0 ||
      sourceHeight <= 0)
    return;

  // Vertical clipping: the rows of the destination whose sample row lies on
  // the sheet and which lie on the board (they form one run).
  auto sourceRow = [&](int64_t j) {
    return source.Top + std::min<int64_t>(sourceHeight - 1,
                                          static_cast<int64_t>(TWide{sourceHeight} * j / (bottom - top)));
  };
  int64_t first = -1, last = -1;
  for (int64_t j = std::max<int64_t>(0, -top); j < destHeight && top + j < m_height; ++j) {
    const int64_t row = sourceRow(j);
    if (row < 0) continue;
    if (row >= sheet.Height()) break;
    if (first < 0) first = j;
    last = j;
  }
  if (first < 0) return;
  SyncBrightness(sheet);
  const int64_t clippedHeight = last - first + 1;
  const bool clipped = first > 0 || last < destHeight - 1;
  const int64_t clippedSourceHeight = clipped ? sourceRow(last) - sourceRow(first) + 1 : sourceHeight;

  const TPlotter plotter(sheet);
  for (int64_t j = 0; j < clippedHeight; ++j) {
    int64_t offset = 0;
    if (period > 0) {
      const int64_t step =
          static_cast<int64_t>(TWide{clippedSourceHeight} * j * 256 / clippedHeight / period);
      offset = TruncL(z * (static_cast<TExtended>(amplitude) *
                           Sin256(static_cast<int>((phase + step) % 256))));
    }
    const int64_t x0 = left + offset;
    const int64_t from = std::max<int64_t>(0, -x0);
    const int64_t to = std::min<int64_t>(destWidth, m_width - x0);
    uint16_t* target = ScanLine(static_cast<int>(top + first + j));
    const uint8_t* row = sheet.ScanLine(static_cast<int>(sourceRow(first + j)));
    for (int64_t i = from; i < to; ++i) {
      const int64_t column =
          source.Left + std::min<int64_t>(sourceWidth - 1,
                                          static_cast<int64_t>(TWide{sourceWidth} * i / (right - left)));
      if (column < 0 || column >= sheet.Width()) continue;
      plotter.Plot(target[x0 + i], row[column]);
    }
  }
}

void TOrlithBoard::PaintTo(uint32_t* destination, int destWidth, int destHeight, int destPitch,
                           const TOrlithRect& rect) const {
  if (rect.Width64() <= 0 || rect.Height64() <= 0 || m_width == 0 || m_height == 0) return;
  const int left = std::max(rect.Left, 0), right = std::min(rect.Right, destWidth);
  const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, destHeight);
  for (int y = top; y < bottom; ++y) {
    const uint16_t* from = ScanLine(static_cast<int>((int64_t{y} - rect.Top) * m_height / rect.Height64()));
    uint32_t* to = destination + static_cast<size_t>(y) * destPitch;
    for (int x = left; x < right; ++x) {
      const uint16_t p = from[(int64_t{x} - rect.Left) * m_width / rect.Width64()];
      to[x] = (uint32_t{Widen5(p >> 11)} << 16) | (uint32_t{Widen6((p >> 5) & 63)} << 8) |
              Widen5(p & 31);
    }
  }
}
