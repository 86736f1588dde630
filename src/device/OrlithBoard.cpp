// The screen board: fills, board copies and every way of drawing a sheet on it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "device/Extended.h"
#include "device/OrlithSheet.h"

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
  return static_cast<int>(
      std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Weights o and 257 - o (1 <= o <= 255) per 5/6/5-bit channel.
inline uint16_t Blend(uint16_t source, uint16_t target, int o) {
  const int p = 257 - o;
  const int r = (o * (source >> 11) + p * (target >> 11)) >> 8;
  const int g = (o * ((source >> 5) & 63) + p * ((target >> 5) & 63)) >> 8;
  const int b = (o * (source & 31) + p * (target & 31)) >> 8;
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// Eight pixels at a time in the compiler's portable vectors (SSE2 registers on x86-64).
// Every sum of the blend stays below 257 x 63, so 16-bit lanes give the scalar result.
using TLanes = uint16_t __attribute__((vector_size(16)));
using TIndexLanes = uint8_t __attribute__((vector_size(16)));
using TIndexTests = int8_t __attribute__((vector_size(16)));
constexpr int kLanes = 8;

inline TLanes LoadLanes(const uint16_t* p) {
  TLanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void StoreLanes(uint16_t* p, TLanes v) { std::memcpy(p, &v, sizeof v); }

// For sixteen indices: all bits set in the 16-bit lanes of those that are 0 (skipped),
// the first eight in low, the others in high.
inline void SkippedLanes(TIndexLanes indices, TLanes& low, TLanes& high) {
  const TIndexTests zero = indices == 0;
  low = reinterpret_cast<TLanes>(
      __builtin_shufflevector(zero, zero, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7));
  high = reinterpret_cast<TLanes>(__builtin_shufflevector(zero, zero, 8, 8, 9, 9, 10, 10, 11, 11,
                                                          12, 12, 13, 13, 14, 14, 15, 15));
}

inline TLanes BlendLanes(TLanes source, TLanes target, uint16_t o) {
  const uint16_t p = static_cast<uint16_t>(257 - o);
  const TLanes r = ((source >> 11) * o + (target >> 11) * p) >> 8;
  const TLanes g = (((source >> 5) & 63) * o + ((target >> 5) & 63) * p) >> 8;
  const TLanes b = ((source & 31) * o + (target & 31) * p) >> 8;
  return (r << 11) | (g << 5) | b;
}

// Eight pixels: colours (blended at opacity o) where skipped has no bits.
template <bool kTransparent, bool kBlend>
inline void PutLanes(uint16_t* target, const uint16_t* colors, TLanes skipped, uint16_t o) {
  TLanes color = LoadLanes(colors);
  if constexpr (kBlend) color = BlendLanes(color, LoadLanes(target), o);
  if constexpr (kTransparent) color = (LoadLanes(target) & skipped) | (color & ~skipped);
  StoreLanes(target, color);
}

// One run of pixels onto the board: colors[i] (the indices' colours) and indices[i]
// land on target[i]. Index 0 is skipped when transparent; opacity o below 256 blends.
template <bool kTransparent, bool kBlend>
inline void SpanOf(uint16_t* target, const uint16_t* colors, const uint8_t* indices, int count,
                   int o) {
  const uint16_t o16 = static_cast<uint16_t>(o);
  int i = 0;
  for (; i + 2 * kLanes <= count; i += 2 * kLanes) {
    TLanes low{}, high{};
    if constexpr (kTransparent) {
      TIndexLanes v;
      std::memcpy(&v, indices + i, sizeof v);
      SkippedLanes(v, low, high);
    }
    PutLanes<kTransparent, kBlend>(target + i, colors + i, low, o16);
    PutLanes<kTransparent, kBlend>(target + i + kLanes, colors + i + kLanes, high, o16);
  }
  if (i + kLanes <= count) {
    TLanes low{}, high{};
    if constexpr (kTransparent) {
      TIndexLanes v{};
      std::memcpy(&v, indices + i, kLanes);
      SkippedLanes(v, low, high);
    }
    PutLanes<kTransparent, kBlend>(target + i, colors + i, low, o16);
    i += kLanes;
  }
  for (; i < count; ++i) {
    if (kTransparent && indices[i] == 0) continue;
    target[i] = kBlend ? Blend(colors[i], target[i], o) : colors[i];
  }
}

// Samples (u, v), (u + du, v + dv), ... of 16.16 coordinates from the converted copy of a
// sheet whose sampled region holds nothing to skip, put on count board pixels from target
// on (blended at opacity o when kBlend); eight samples go straight into the lanes.
template <bool kBlend>
void PutSamples(uint16_t* target, const uint16_t* converted, size_t stride, uint32_t u, uint32_t v,
                uint32_t du, uint32_t dv, int64_t count, int o) {
  const uint16_t o16 = static_cast<uint16_t>(o);
  auto next = [&] {
    const uint16_t color = converted[(v >> 16) * stride + (u >> 16)];
    u += du;
    v += dv;
    return color;
  };
  int64_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    TLanes color;
    color[0] = next();
    color[1] = next();
    color[2] = next();
    color[3] = next();
    color[4] = next();
    color[5] = next();
    color[6] = next();
    color[7] = next();
    if constexpr (kBlend) color = BlendLanes(color, LoadLanes(target + i), o16);
    StoreLanes(target + i, color);
  }
  for (; i < count; ++i) {
    const uint16_t color = next();
    target[i] = kBlend ? Blend(color, target[i], o) : color;
  }
}

// A block of rows: each row's colours from the converted copy (kConverted) or looked up
// in the table, then put as SpanOf puts them.
struct TBlock {
  uint16_t* target;
  ptrdiff_t targetStride;
  const uint8_t* indices;
  ptrdiff_t indexStride;
  const uint16_t* colors;  // The converted copy at the first pixel, or the colour table.
  ptrdiff_t colorStride;
  int width, height;
};

constexpr int kRun = 256;

// Rows of the converted copy as they are; tiles and their quarters at a constant width.
template <int kWidth>
void CopyRows(const TBlock& b, int width) {
  const size_t bytes = static_cast<size_t>(kWidth > 0 ? kWidth : width) * sizeof(uint16_t);
  uint16_t* target = b.target;
  const uint16_t* colors = b.colors;
  for (int row = 0; row < b.height; ++row) {
    std::memcpy(target, colors, bytes);
    target += b.targetStride;
    colors += b.colorStride;
  }
}

template <bool kTransparent, bool kBlend, bool kConverted>
void DrawBlock(const TBlock& b, int o) {
  if constexpr (!kTransparent && !kBlend && kConverted) {
    switch (b.width) {
    case 8: CopyRows<8>(b, 8); return;
    case 16: CopyRows<16>(b, 16); return;
    default: CopyRows<0>(b, b.width); return;
    }
  }
  for (int row = 0; row < b.height; ++row) {
    uint16_t* target = b.target + row * b.targetStride;
    const uint8_t* indices = b.indices + row * b.indexStride;
    if constexpr (kConverted) {
      SpanOf<kTransparent, kBlend>(target, b.colors + row * b.colorStride, indices, b.width, o);
    } else if constexpr (!kTransparent && !kBlend) {
      for (int i = 0; i < b.width; ++i) target[i] = b.colors[indices[i]];
    } else {
      uint16_t colors[kRun];
      for (int done = 0; done < b.width; done += kRun) {
        const int n = std::min(kRun, b.width - done);
        for (int i = 0; i < n; ++i) colors[i] = b.colors[indices[done + i]];
        SpanOf<kTransparent, kBlend>(target + done, colors, indices + done, n, o);
      }
    }
  }
}

// The per-pixel rule every sheet drawing shares: index 0 skipped on a transparent
// sheet, the colour table (or the sheet's converted copy), and a blend below full
// opacity. Scaled drawing gathers its samples into short runs first.
class TPlotter {
public:
  // opaque: the pixels drawn hold no index 0, so nothing needs skipping.
  explicit TPlotter(const TOrlithSheet& sheet, bool opaque = false)
      : m_colors(sheet.Colors().data()),
        m_transparent(sheet.Transparent && !opaque),
        m_opacity(std::max(sheet.Opacity, 0) + 1) {}

  // A block whose colours are the converted copy's (converted true) or the table's.
  void Block(TBlock block, bool converted) const {
    if (!converted) {
      block.colors = m_colors;
      block.colorStride = 0;
    }
    const bool blend = m_opacity <= 255;
    const int mode = (m_transparent ? 4 : 0) + (blend ? 2 : 0) + (converted ? 1 : 0);
    switch (mode) {
    case 0: DrawBlock<false, false, false>(block, m_opacity); break;
    case 1: DrawBlock<false, false, true>(block, m_opacity); break;
    case 2: DrawBlock<false, true, false>(block, m_opacity); break;
    case 3: DrawBlock<false, true, true>(block, m_opacity); break;
    case 4: DrawBlock<true, false, false>(block, m_opacity); break;
    case 5: DrawBlock<true, false, true>(block, m_opacity); break;
    case 6: DrawBlock<true, true, false>(block, m_opacity); break;
    default: DrawBlock<true, true, true>(block, m_opacity); break;
    }
  }

  // A row of samples gathered by the caller: n at most kRun indices, whose colours
  // are given (the same samples of the converted copy) or come from the table.
  void Gathered(uint16_t* target, const uint8_t* indices, const uint16_t* colors, int n,
                bool colorsGiven) const {
    Block({target, 0, indices, 0, colors, 0, n, 1}, colorsGiven);
  }

private:
  const uint16_t* m_colors;
  bool m_transparent;
  int m_opacity;
};

// Collects samples for consecutive board pixels and hands them to the plotter a run
// at a time; a sample for any other pixel starts a new run.
class TRunWriter {
public:
  TRunWriter(const TPlotter& plotter, bool withColors)
      : m_plotter(plotter), m_withColors(withColors) {}
  TRunWriter(const TRunWriter&) = delete;
  TRunWriter& operator=(const TRunWriter&) = delete;
  ~TRunWriter() { Flush(); }

  // color is read only when the writer was made with colours.
  void Add(uint16_t* target, uint8_t index, uint16_t color) {
    if (target != m_start + m_count || m_count == kRun) {
      Flush();
      m_start = target;
    }
    m_indices[m_count] = index;
    m_colors[m_count] = color;
    ++m_count;
  }

  void Flush() {
    if (m_count > 0) m_plotter.Gathered(m_start, m_indices, m_colors, m_count, m_withColors);
    m_count = 0;
  }

private:
  const TPlotter& m_plotter;
  const bool m_withColors;
  uint16_t* m_start = nullptr;
  int m_count = 0;
  uint8_t m_indices[kRun];
  uint16_t m_colors[kRun];
};

int64_t FloorDiv(int64_t a, int64_t d) { return a >= 0 ? a / d : -((-a + d - 1) / d); }
int64_t CeilDiv(int64_t a, int64_t d) { return -FloorDiv(-a, d); }

// The steps k in [0, n) at which a 16.16 coordinate start + k x step (step taken as the
// signed 32-bit value it is; the sum wraps at 32 bits) has its whole part in [low, high):
// at most two runs, one on each side of a wrap. False when the coordinate sweeps more than
// the 32-bit range within the n steps.
struct TSteps {
  int Count = 0;
  int64_t First[2]{}, Last[2]{};
};

bool StepsInside(uint32_t start, uint32_t step, int64_t n, int64_t low, int64_t high,
                 TSteps& steps) {
  constexpr int64_t kTurn = int64_t{1} << 32;
  const int64_t u0 = start, d = static_cast<int32_t>(step);
  const int64_t end = u0 + d * (n - 1);
  const int64_t lowest = std::min(u0, end), highest = std::max(u0, end);
  if (highest - lowest >= kTurn) return false;
  const int64_t lo = low * 65536, hi = std::min(high * 65536, kTurn) - 1;
  steps.Count = 0;
  for (int64_t turn = FloorDiv(lowest, kTurn); turn <= FloorDiv(highest, kTurn); ++turn) {
    // Within one turn the coordinate is u0 + d k - turn x 2^32, without a wrap.
    const int64_t a = turn * kTurn + lo, b = turn * kTurn + hi;  // a <= u0 + d k <= b.
    int64_t first, last;
    if (d == 0) {
      first = 0;
      last = a <= u0 && u0 <= b ? n : 0;
    } else if (d > 0) {
      first = CeilDiv(a - u0, d);
      last = FloorDiv(b - u0, d) + 1;
    } else {
      first = CeilDiv(u0 - b, -d);
      last = FloorDiv(u0 - a, -d) + 1;
    }
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, n);
    if (first < last) {
      steps.First[steps.Count] = first;
      steps.Last[steps.Count] = last;
      ++steps.Count;
    }
  }
  return true;
}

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

TOrlithBoard::TPixels::TPixels(size_t count) : m_count(count) {
  if (count == 0) return;
  m_data = static_cast<uint16_t*>(std::calloc(count, sizeof(uint16_t)));
  if (!m_data) throw std::bad_alloc();
}

TOrlithBoard::TPixels::TPixels(const TPixels& other) : TPixels(other.m_count) {
  if (m_count) std::memcpy(m_data, other.m_data, m_count * sizeof(uint16_t));
}

TOrlithBoard::TPixels& TOrlithBoard::TPixels::operator=(const TPixels& other) {
  if (this != &other) {
    TPixels copy(other);
    Swap(copy);
  }
  return *this;
}

TOrlithBoard::TPixels::~TPixels() { std::free(m_data); }

void TOrlithBoard::TPixels::Swap(TPixels& other) noexcept {
  std::swap(m_data, other.m_data);
  std::swap(m_count, other.m_count);
}

TOrlithBoard::TOrlithBoard(int width, int height) { SetSize(width, height); }

void TOrlithBoard::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width != m_width || height != m_height) {
    TPixels pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    m_pixels.Swap(pixels);
    m_width = width;
    m_height = height;
    m_blank = true;
  }
  Clear();
}

void TOrlithBoard::Clear() {
  if (m_blank) return;
  std::fill(m_pixels.Data(), m_pixels.Data() + m_pixels.Size(), uint16_t{0});
  m_blank = true;
}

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
  if (!OrlithDetail::ClipCopy(x, y, sx, sy, w, h, source, board.m_width, board.m_height, m_width,
                              m_height))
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
  int sx = source.Left, sy = source.Top;
  // Most drawings (tiles, characters) lie wholly inside the sheet and the board.
  const bool inside = sx >= 0 && sy >= 0 && x >= 0 && y >= 0 && source.Right > sx &&
                      source.Bottom > sy && source.Right <= sheet.Width() &&
                      source.Bottom <= sheet.Height() && source.Right - sx <= m_width - x &&
                      source.Bottom - sy <= m_height - y;
  int w = inside ? source.Right - sx : 0, h = inside ? source.Bottom - sy : 0;
  if (!inside && !OrlithDetail::ClipCopy(x, y, sx, sy, w, h, source, sheet.Width(), sheet.Height(),
                                         m_width, m_height))
    return;
  SyncBrightness(sheet);
  const TOrlithSheet& pixels = sheet;  // Reading is no change of the pixels.
  const uint16_t* converted = sheet.ConvertedPixels(int64_t{w} * h);
  const TPlotter plotter(sheet, sheet.Transparent && pixels.ConvertedOpaque(sx, sy, w, h));
  const ptrdiff_t sheetStride = pixels.Width();
  const ptrdiff_t first = sy * sheetStride + sx;
  plotter.Block({ScanLine(y) + x, m_width, pixels.Pixels() + first, sheetStride,
                 converted ? converted + first : nullptr, sheetStride, w, h},
                converted != nullptr);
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
  const TOrlithSheet& pixels = sheet;
  const uint16_t* converted =
      sheet.ConvertedPixels(static_cast<int64_t>(columns.samples.size() * rows.samples.size()));
  TRunWriter writer(plotter, converted != nullptr);
  for (size_t j = 0; j < rows.samples.size(); ++j) {
    uint16_t* target = ScanLine(static_cast<int>(rows.first + j)) + columns.first;
    const uint8_t* from = pixels.ScanLine(rows.samples[j]);
    const uint16_t* colors =
        converted ? converted + static_cast<size_t>(rows.samples[j]) * pixels.Width() : nullptr;
    for (size_t i = 0; i < columns.samples.size(); ++i) {
      const int column = columns.samples[i];
      writer.Add(target + i, from[column], colors ? colors[column] : 0);
    }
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
  const TOrlithSheet& pixels = sheet;
  const uint16_t* converted = sheet.ConvertedPixels((right - left) * (bottom - top));
  // Every sample lies in the clipped source region: when it holds no index 0, only the
  // colours are gathered.
  const bool opaque = sheet.Transparent &&
                      pixels.ConvertedOpaque(static_cast<int>(sl), static_cast<int>(st),
                                             static_cast<int>(sr - sl), static_cast<int>(sb - st));
  const TPlotter plotter(sheet, opaque);
  const uint8_t* base = pixels.Pixels();
  const uint16_t* table = sheet.Colors().data();
  const size_t stride = static_cast<size_t>(pixels.Width());
  // Samples (u, v), (u + du, v + dv), ... for count pixels from target on, all inside.
  const int o = std::max(sheet.Opacity, 0) + 1;
  auto run = [&](uint16_t* target, uint32_t u, uint32_t v, int64_t count) {
    if (converted && (opaque || !sheet.Transparent)) {
      if (o <= 255) PutSamples<true>(target, converted, stride, u, v, du, dv, count, o);
      else PutSamples<false>(target, converted, stride, u, v, du, dv, count, o);
      return;
    }
    uint8_t indices[kRun];
    uint16_t colors[kRun];
    for (int64_t done = 0; done < count; done += kRun) {
      const int n = static_cast<int>(std::min<int64_t>(kRun, count - done));
      if (converted) {
        for (int i = 0; i < n; ++i, u += du, v += dv) {
          const size_t at = (v >> 16) * stride + (u >> 16);
          indices[i] = base[at];
          colors[i] = converted[at];
        }
      } else {
        for (int i = 0; i < n; ++i, u += du, v += dv) {
          const uint8_t index = base[(v >> 16) * stride + (u >> 16)];
          indices[i] = index;
          colors[i] = table[index];
        }
      }
      plotter.Gathered(target + done, indices, colors, n, true);
    }
  };
  const TExtended dx = static_cast<TExtended>(left - x);
  const int64_t n = right - left;
  for (int64_t row = top; row < bottom; ++row) {
    const TExtended dy = static_cast<TExtended>(row - y);
    // 16.16 fixed point, wrapping like the 32-bit registers it steps.
    uint32_t u = static_cast<uint32_t>(TruncL(((dx * c + dy * s) / z + pu + source.Left) * 65536));
    uint32_t v = static_cast<uint32_t>(TruncL(((dy * c - dx * s) / z + pv + source.Top) * 65536));
    uint16_t* target = ScanLine(static_cast<int>(row)) + left;
    TSteps us, vs;
    if (StepsInside(u, du, n, sl, sr, us) && StepsInside(v, dv, n, st, sb, vs)) {
      // The samples inside the source lie in at most three runs of the row, found in order.
      for (int i = 0; i < us.Count; ++i)
        for (int j = 0; j < vs.Count; ++j) {
          const int64_t first = std::max(us.First[i], vs.First[j]);
          const int64_t last = std::min(us.Last[i], vs.Last[j]);
          if (first < last)
            run(target + first, u + du * static_cast<uint32_t>(first),
                v + dv * static_cast<uint32_t>(first), last - first);
        }
      continue;
    }
    for (int64_t k = 0; k < n; ++k, u += du, v += dv) {
      const int64_t su = u >> 16, sv = v >> 16;
      if (su < sl || su >= sr || sv < st || sv >= sb) continue;
      run(target + k, u, v, 1);
    }
  }
}

void TOrlithBoard::DrawWaved(int centreX, int centreY, double zoom, int phase, int period,
                             int amplitude, double halfHeight, double halfWidth,
                             const TOrlithRect& source, TOrlithSheet& sheet) {
  const TExtended z = zoom;
  const int64_t left = centreX - TruncL(halfWidth * z), right = centreX + TruncL(halfWidth * z);
  const int64_t top = centreY - TruncL(halfHeight * z), bottom = centreY + TruncL(halfHeight * z);
  const int64_t destWidth = TruncL(z * source.Width64()),
                destHeight = TruncL(z * source.Height64());
  const int64_t sourceWidth = source.Width64(), sourceHeight = source.Height64();
  if (right <= left || bottom <= top || destWidth <= 0 || destHeight <= 0 || sourceWidth <= 0 ||
      sourceHeight <= 0)
    return;

  // Vertical clipping: the rows of the destination whose sample row lies on
  // the sheet and which lie on the board (they form one run).
  auto sourceRow = [&](int64_t j) {
    return source.Top +
           std::min<int64_t>(sourceHeight - 1,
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
  const int64_t clippedSourceHeight =
      clipped ? sourceRow(last) - sourceRow(first) + 1 : sourceHeight;

  const TPlotter plotter(sheet);
  const TOrlithSheet& pixels = sheet;
  const uint16_t* converted =
      sheet.ConvertedPixels(clippedHeight * std::min<int64_t>(destWidth, m_width));
  TRunWriter writer(plotter, converted != nullptr);
  const int64_t span = right - left;
  for (int64_t j = 0; j < clippedHeight; ++j) {
    int64_t offset = 0;
    if (period > 0) {
      const int64_t step =
          static_cast<int64_t>(TWide{clippedSourceHeight} * j * 256 / clippedHeight / period);
      offset = TruncL(
          z * (static_cast<TExtended>(amplitude) * Sin256(static_cast<int>((phase + step) % 256))));
    }
    const int64_t x0 = left + offset;
    const int64_t from = std::max<int64_t>(0, -x0);
    const int64_t to = std::min<int64_t>(destWidth, m_width - x0);
    if (from >= to) continue;
    uint16_t* target = ScanLine(static_cast<int>(top + first + j));
    const int sourceY = static_cast<int>(sourceRow(first + j));
    const uint8_t* row = pixels.ScanLine(sourceY);
    const uint16_t* colors =
        converted ? converted + static_cast<size_t>(sourceY) * pixels.Width() : nullptr;
    // The sample column sourceWidth x i div span, stepped without a division per pixel.
    const TWide start = TWide{sourceWidth} * from;
    int64_t quotient = static_cast<int64_t>(start / span),
            remainder = static_cast<int64_t>(start % span);
    const int64_t wholeStep = sourceWidth / span, partStep = sourceWidth % span;
    for (int64_t i = from; i < to; ++i) {
      const int64_t column = source.Left + std::min<int64_t>(sourceWidth - 1, quotient);
      if (column >= 0 && column < pixels.Width())
        writer.Add(target + x0 + i, row[column], colors ? colors[column] : 0);
      quotient += wholeStep;
      remainder += partStep;
      if (remainder >= span) {
        ++quotient;
        remainder -= span;
      }
    }
  }
}

void TOrlithBoard::PaintTo(uint32_t* destination, int destWidth, int destHeight, int destPitch,
                           const TOrlithRect& rect) const {
  if (rect.Width64() <= 0 || rect.Height64() <= 0 || m_width == 0 || m_height == 0) return;
  const int left = std::max(rect.Left, 0), right = std::min(rect.Right, destWidth);
  const int top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, destHeight);
  for (int y = top; y < bottom; ++y) {
    const uint16_t* from =
        ScanLine(static_cast<int>((int64_t{y} - rect.Top) * m_height / rect.Height64()));
    uint32_t* to = destination + static_cast<size_t>(y) * destPitch;
    for (int x = left; x < right; ++x) {
      const uint16_t p = from[(int64_t{x} - rect.Left) * m_width / rect.Width64()];
      to[x] = (uint32_t{Widen5(p >> 11)} << 16) | (uint32_t{Widen6((p >> 5) & 63)} << 8) |
              Widen5(p & 31);
    }
  }
}
