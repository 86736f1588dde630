// The board draws sheets a run of pixels at a time, from the colour table or from the
// sheet's converted copy. Here every way of drawing is held against the plain rule, one
// pixel at a time: index 0 skipped on a transparent sheet, the colour, a blend below
// full opacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "device/OrlithBitmap.h"
#include "device/OrlithSheet.h"

namespace {

using TWide = __int128;

// Truncates toward zero, turns NaN into 0 and clamps to plus or minus 4e18, so the cast to int64
// is always defined even when a tiny zoom makes a quotient huge.
int64_t TruncL(long double value) {
  constexpr long double kLimit = 4.0e18L;
  if (!(value == value)) return 0;
  return static_cast<int64_t>(std::clamp(value, -kLimit, kLimit));
}

// The plain rule for one pixel, with the colour table the sheet holds.
void Plot(uint16_t& target, const TOrlithSheet& sheet, uint8_t index) {
  // o runs from 1 to 256 for opacities 0 to 255; negative opacities such as -7 act as 0, and
  // anything above 254, such as 400, copies the colour outright.
  if (sheet.Transparent && index == 0) return;
  const int o = std::max(sheet.Opacity, 0) + 1;
  const uint16_t source = sheet.Colors()[index];
  if (o > 255) {
    target = source;
    return;
  }
  // The two weights sum to 257 and the sum is shifted right by 8. Opacity 128 gives o = 129 and p
  // = 128: a red of 31 over a red of 0 gives (129 * 31) >> 8 = 15.
  const int p = 257 - o;
  const int r = (o * (source >> 11) + p * (target >> 11)) >> 8;
  const int g = (o * ((source >> 5) & 63) + p * ((target >> 5) & 63)) >> 8;
  const int b = (o * (source & 31) + p * (target & 31)) >> 8;
  target = static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// No bounds check: every caller clips i and j to the sheet first.
uint8_t IndexAt(const TOrlithSheet& sheet, int64_t x, int64_t y) {
  return sheet.ScanLine(static_cast<int>(y))[x];
}

// Walks every source pixel and moves it by (x - Left, y - Top); pixels off the sheet or off the
// board are skipped, so a rectangle that is inverted, empty or partly outside draws only its
// overlap, or nothing.
void PlainDraw(TOrlithBoard& board, int x, int y, const TOrlithRect& source,
               const TOrlithSheet& sheet) {
  for (int64_t j = source.Top; j < source.Bottom; ++j)
    for (int64_t i = source.Left; i < source.Right; ++i) {
      const int64_t bx = x + i - source.Left, by = y + j - source.Top;
      if (i < 0 || j < 0 || i >= sheet.Width() || j >= sheet.Height()) continue;
      if (bx < 0 || by < 0 || bx >= board.Width() || by >= board.Height()) continue;
      Plot(board.ScanLine(static_cast<int>(by))[bx], sheet, IndexAt(sheet, i, j));
    }
}

// Walks the board pixels inside both the destination and the board and picks each source pixel by
// integer proportion; the caller ensures that all four sizes are positive.
void PlainStretch(TOrlithBoard& board, const TOrlithRect& d, const TOrlithSheet& sheet,
                  const TOrlithRect& s) {
  for (int64_t by = std::max<int64_t>(d.Top, 0); by < std::min<int64_t>(d.Bottom, board.Height());
       ++by)
    for (int64_t bx = std::max<int64_t>(d.Left, 0); bx < std::min<int64_t>(d.Right, board.Width());
         ++bx) {
      // bx - d.Left is never negative here, so the division floors: a destination 6 wide over a
      // source 3 wide picks columns 0 0 1 1 2 2.
      const int64_t i = s.Left + (bx - d.Left) * s.Width64() / d.Width64();
      const int64_t j = s.Top + (by - d.Top) * s.Height64() / d.Height64();
      if (i < std::max(s.Left, 0) || i >= std::min(s.Right, sheet.Width())) continue;
      if (j < std::max(s.Top, 0) || j >= std::min(s.Bottom, sheet.Height())) continue;
      Plot(board.ScanLine(static_cast<int>(by))[bx], sheet, IndexAt(sheet, i, j));
    }
}

// pivotY comes before pivotX, the same order that DrawRotated is called with. The four corners of
// the zoomed, turned source give a bounding box clipped to the board; each row maps its first
// column back into the source in 16.16 fixed point and then steps by du and dv per column.
void PlainRotated(TOrlithBoard& board, int x, int y, double zoom, int angle, int pivotY, int pivotX,
                  const TOrlithRect& source, const TOrlithSheet& sheet) {
  const long double z = zoom, s = Sin256(angle), c = Cos256(angle);
  const long double pu = pivotX, pv = pivotY, w = source.Width64(), h = source.Height64();
  const int64_t p0x = TruncL(x - z * (pu * c - pv * s)), p0y = TruncL(y - z * (pu * s + pv * c));
  const int64_t p1x = TruncL(p0x + z * w * c), p1y = TruncL(p0y + z * w * s);
  const int64_t p2x = TruncL(p0x + -z * h * s), p2y = TruncL(p0y + z * h * c);
  const int64_t p3x = TruncL(p2x + z * w * c), p3y = TruncL(p2y + z * w * s);
  const int64_t left = std::max<int64_t>(std::min({p0x, p1x, p2x, p3x}), 0);
  const int64_t top = std::max<int64_t>(std::min({p0y, p1y, p2y, p3y}), 0);
  const int64_t right = std::min<int64_t>(std::max({p0x, p1x, p2x, p3x}), board.Width());
  const int64_t bottom = std::min<int64_t>(std::max({p0y, p1y, p2y, p3y}), board.Height());
  const int64_t sl = std::max(source.Left, 0), st = std::max(source.Top, 0);
  const int64_t sr = std::min(source.Right, sheet.Width()),
                sb = std::min(source.Bottom, sheet.Height());
  // One column to the right moves the source by (c, -s) / z. Only the low 32 bits are kept, and u
  // and v wrap the same way as they advance, which is the wrap that the tiny zooms of the first
  // test reach.
  const uint32_t du = static_cast<uint32_t>(TruncL(c * 65536 / z));
  const uint32_t dv = static_cast<uint32_t>(TruncL(-s * 65536 / z));
  const long double dx = static_cast<long double>(left - x);
  for (int64_t row = top; row < bottom; ++row) {
    const long double dy = static_cast<long double>(row - y);
    // A negative source coordinate wraps as well: -1.5 becomes -98304, then 2^32 - 98304, whose
    // top half is 65534, far above sr, so the pixel is skipped.
    uint32_t u = static_cast<uint32_t>(TruncL(((dx * c + dy * s) / z + pu + source.Left) * 65536));
    uint32_t v = static_cast<uint32_t>(TruncL(((dy * c - dx * s) / z + pv + source.Top) * 65536));
    for (int64_t column = left; column < right; ++column, u += du, v += dv) {
      const int64_t su = u >> 16, sv = v >> 16;
      if (su < sl || su >= sr || sv < st || sv >= sb) continue;
      Plot(board.ScanLine(static_cast<int>(row))[column], sheet, IndexAt(sheet, su, sv));
    }
  }
}

void PlainWaved(TOrlithBoard& board, int centreX, int centreY, double zoom, int phase, int period,
                int amplitude, double halfHeight, double halfWidth, const TOrlithRect& source,
                const TOrlithSheet& sheet) {
  // The destination box is the centre plus or minus the zoomed half sizes, while destWidth and
  // destHeight come from the zoomed source size; the two can differ, and any empty size draws
  // nothing.
  const long double z = zoom;
  const int64_t left = centreX - TruncL(halfWidth * z), right = centreX + TruncL(halfWidth * z);
  const int64_t top = centreY - TruncL(halfHeight * z), bottom = centreY + TruncL(halfHeight * z);
  const int64_t destWidth = TruncL(z * source.Width64()),
                destHeight = TruncL(z * source.Height64());
  const int64_t sw = source.Width64(), sh = source.Height64();
  if (right <= left || bottom <= top || destWidth <= 0 || destHeight <= 0 || sw <= 0 || sh <= 0)
    return;
  // Maps destination row j to a source row by its share of the box height, capped at the last
  // source row; the 128-bit product cannot overflow.
  auto sourceRow = [&](int64_t j) {
    return source.Top +
           std::min<int64_t>(sh - 1, static_cast<int64_t>(TWide{sh} * j / (bottom - top)));
  };
  int64_t first = -1, last = -1;
  // Rows start at the first one on the board and end at the board's bottom. Source rows never
  // decrease as j grows, so the first row below the sheet ends the search, while rows above the
  // sheet are only skipped.
  for (int64_t j = std::max<int64_t>(0, -top); j < destHeight && top + j < board.Height(); ++j) {
    const int64_t row = sourceRow(j);
    if (row < 0) continue;
    if (row >= sheet.Height()) break;
    if (first < 0) first = j;
    last = j;
  }
  if (first < 0) return;
  const int64_t clippedHeight = last - first + 1;
  // When rows were cut, the wave is spread over the source rows actually drawn instead of the
  // whole source height.
  const bool clipped = first > 0 || last < destHeight - 1;
  const int64_t clippedSourceHeight = clipped ? sourceRow(last) - sourceRow(first) + 1 : sh;
  for (int64_t j = 0; j < clippedHeight; ++j) {
    int64_t offset = 0;
    if (period > 0) {
      // Source height 10 drawn over 20 rows with period 5 gives, at j = 10, 10 * 10 * 256 / 20 / 5
      // = 256: one whole turn of the wave every 5 source rows. A period of 0 leaves every row
      // unshifted.
      const int64_t step =
          static_cast<int64_t>(TWide{clippedSourceHeight} * j * 256 / clippedHeight / period);
      offset = TruncL(z * (static_cast<long double>(amplitude) *
                           Sin256(static_cast<int>((phase + step) % 256))));
    }
    const int64_t x0 = left + offset;
    // Each row moves by its offset and is clipped so that x0 + i stays on the board; columns are
    // mapped by the box width right - left, not by destWidth.
    for (int64_t i = std::max<int64_t>(0, -x0);
         i < std::min<int64_t>(destWidth, board.Width() - x0); ++i) {
      const int64_t column =
          source.Left +
          std::min<int64_t>(sw - 1, static_cast<int64_t>(TWide{sw} * i / (right - left)));
      if (column < 0 || column >= sheet.Width()) continue;
      Plot(board.ScanLine(static_cast<int>(top + first + j))[x0 + i], sheet,
           IndexAt(sheet, column, sourceRow(first + j)));
    }
  }
}

// A linear congruential generator with a fixed seed, so each run repeats the same rounds and a
// failing round can be found again by its trace. Next uses the bits from 8 upward and needs n > 0;
// Between includes both ends, so Between(1, 40) gives 1 to 40.
struct TRandom {
  uint32_t seed;
  int Next(int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  }
  int Between(int low, int high) { return low + Next(high - low + 1); }
};

// A sheet of random indices, about a quarter of them 0, with runs of 0 and of drawn
// pixels, and a random palette.
void RandomSheet(TOrlithSheet& sheet, TRandom& random, int width, int height) {
  sheet.SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // About a third of the pixels after the first in a row repeat their left neighbour, which
      // makes runs of 0 and of drawn pixels.
      const bool run = random.Next(3) == 0 && x > 0;
      sheet.ScanLine(y)[x] =
          run ? sheet.ScanLine(y)[x - 1]
              : static_cast<uint8_t>(random.Next(4) == 0 ? 0 : random.Between(1, 255));
    }
  // UpdateColors runs once, after all 256 entries are set and before any drawing reads Colors().
  for (int i = 0; i < 256; ++i)
    sheet.SetPaletteEntry(i, random.Next(256), random.Next(256), random.Next(256));
  sheet.UpdateColors();
}

// Random 16-bit values make every blend and every skipped pixel show against the background.
void RandomBoard(TOrlithBoard& board, TRandom& random) {
  for (int y = 0; y < board.Height(); ++y)
    for (int x = 0; x < board.Width(); ++x)
      board.ScanLine(y)[x] = static_cast<uint16_t>(random.Next(65536));
}

// Where the boards first differ, for the failure message.
std::string FirstDifference(const TOrlithBoard& a, const TOrlithBoard& b) {
  // Returns the empty string when the boards match, so an assertion against "" prints the first
  // differing position with both values.
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) {
        char text[80];
        std::snprintf(text, sizeof text, "(%d, %d): %d instead of %d", x, y, a.Pixel(x, y),
                      b.Pixel(x, y));
        return text;
      }
  return "";
}

using TDrawing = std::function<void(TOrlithBoard&, TOrlithSheet&)>;
using TPlainDrawing = std::function<void(TOrlithBoard&, const TOrlithSheet&)>;

// Draws several times over the same board (the sheet is converted along the way), each
// time beside the plain rule on a twin board.
void ExpectPlain(TOrlithSheet& sheet, const TDrawing& draw, const TPlainDrawing& plain,
                 TRandom& random, int boardWidth = 67, int boardHeight = 45) {
  // The twin starts as an exact copy of the board, and each of the four drawings goes onto the
  // result of the one before, so a wrong drawing shows at the first time it differs.
  TOrlithBoard board(boardWidth, boardHeight), twin(boardWidth, boardHeight);
  RandomBoard(board, random);
  twin.CopyBoard(0, 0, board.GetRect(), board);
  for (int time = 0; time < 4; ++time) {
    SCOPED_TRACE(time);
    draw(board, sheet);
    plain(twin, sheet);
    ASSERT_EQ(FirstDifference(board, twin), "");
  }
}

}  // namespace

// Opacities cover both ends, one step in from each, the middle, and the out-of-range -7 and 400.
// Source rectangles may be inverted, empty or partly off the sheet, and positions may put the
// drawing partly or wholly off the board.
TEST(OrlithBoardRuns, EveryDrawingMatchesThePlainRule) {
  TRandom random{2024};
  for (int round = 0; round < 160; ++round) {
    SCOPED_TRACE(round);
    TOrlithSheet sheet;
    RandomSheet(sheet, random, random.Between(1, 40), random.Between(1, 30));
    sheet.Transparent = random.Next(2) == 0;
    const int opacities[] = {255, 254, 128, 1, 0, -7, 400};
    sheet.Opacity = opacities[random.Next(7)];
    const TOrlithRect source{random.Between(-4, 10), random.Between(-4, 8), random.Between(-2, 45),
                             random.Between(-2, 34)};
    const int x = random.Between(-50, 70), y = random.Between(-35, 50);
    ExpectPlain(
        sheet, [&](TOrlithBoard& b, TOrlithSheet& s) { b.Draw(x, y, source, s); },
        [&](TOrlithBoard& b, const TOrlithSheet& s) { PlainDraw(b, x, y, source, s); }, random);

    const TOrlithRect destination{random.Between(-30, 60), random.Between(-20, 40),
                                  random.Between(-10, 120), random.Between(-10, 90)};
    ExpectPlain(
        sheet, [&](TOrlithBoard& b, TOrlithSheet& s) { b.StretchDraw(destination, s, source); },
        [&](TOrlithBoard& b, const TOrlithSheet& s) {
          // A stretch to the same size is a plain draw; any size that is not positive draws
          // nothing.
          if (destination.Width64() == source.Width64() &&
              destination.Height64() == source.Height64())
            PlainDraw(b, destination.Left, destination.Top, source, s);
          else if (destination.Width64() > 0 && destination.Height64() > 0 &&
                   source.Width64() > 0 && source.Height64() > 0)
            PlainStretch(b, destination, s, source);
        },
        random);

    // Zooms down to ones whose 16.16 steps wrap within a row.
    const double zooms[] = {1.0, 1.2, 0.5, 3.7, 0.02, 0.00003};
    const double zoom = zooms[random.Next(6)];
    const int angle = random.Between(-300, 300), pivotX = random.Between(-5, 30),
              pivotY = random.Between(-5, 30);
    ExpectPlain(
        sheet,
        [&](TOrlithBoard& b, TOrlithSheet& s) {
          b.DrawRotated(x, y, zoom, angle, pivotY, pivotX, source, s);
        },
        [&](TOrlithBoard& b, const TOrlithSheet& s) {
          if (zoom > 0) PlainRotated(b, x, y, zoom, angle, pivotY, pivotX, source, s);
        },
        random);

    // A period of 0 turns the wave off, a negative amplitude shifts rows the other way, and a half
    // size of 0 leaves an empty box.
    const int phase = random.Next(256), period = random.Between(0, 40),
              amplitude = random.Between(-12, 12);
    const double halfWidth = random.Between(0, 30), halfHeight = random.Between(0, 20);
    ExpectPlain(
        sheet,
        [&](TOrlithBoard& b, TOrlithSheet& s) {
          b.DrawWaved(x, y, zoom, phase, period, amplitude, halfHeight, halfWidth, source, s);
        },
        [&](TOrlithBoard& b, const TOrlithSheet& s) {
          PlainWaved(b, x, y, zoom, phase, period, amplitude, halfHeight, halfWidth, source, s);
        },
        random);
  }
}

// Transparent sheets with stretches that hold no index 0 (tiles, pictures without a
// see-through colour) are drawn without a test per pixel; the result must not change,
// whether a drawn region lies wholly in such a stretch, crosses its edge, or is narrower
// than eight pixels.
TEST(OrlithBoardRuns, TransparentSheetsWithoutIndexZeroMatchThePlainRule) {
  TRandom random{4242};
  for (int round = 0; round < 120; ++round) {
    SCOPED_TRACE(round);
    TOrlithSheet sheet;
    const int width = random.Between(1, 48), height = random.Between(1, 40);
    RandomSheet(sheet, random, width, height);
    // No index 0 in a random rectangle, or (every third round) anywhere.
    const bool whole = random.Next(3) == 0;
    // The rectangle may be empty, since right and bottom may equal left and top. Each 0 inside it
    // becomes 1 + x % 7, a value from 1 to 7.
    const int left = whole ? 0 : random.Next(width), top = whole ? 0 : random.Next(height);
    const int right = whole ? width : random.Between(left, width);
    const int bottom = whole ? height : random.Between(top, height);
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (sheet.ScanLine(y)[x] == 0) sheet.ScanLine(y)[x] = static_cast<uint8_t>(1 + x % 7);
    sheet.Transparent = true;
    const int opacities[] = {255, 254, 128, 0};
    sheet.Opacity = opacities[random.Next(4)];
    // Half the rounds draw exactly the stretch without index 0; the others use a random rectangle
    // that may cross its edges or the sheet's.
    const TOrlithRect source =
        random.Next(2) == 0
            ? TOrlithRect{left, top, right, bottom}
            : TOrlithRect{random.Between(-2, width), random.Between(-2, height),
                          random.Between(0, width + 2), random.Between(0, height + 2)};
    const int x = random.Between(-20, 60), y = random.Between(-20, 40);
    ExpectPlain(
        sheet, [&](TOrlithBoard& b, TOrlithSheet& s) { b.Draw(x, y, source, s); },
        [&](TOrlithBoard& b, const TOrlithSheet& s) { PlainDraw(b, x, y, source, s); }, random);
    const double zooms[] = {1.0, 1.2, 0.5, 3.7};
    const double zoom = zooms[random.Next(4)];
    const int angle = random.Between(-300, 300), pivotX = random.Between(-5, 30),
              pivotY = random.Between(-5, 30);
    ExpectPlain(
        sheet,
        [&](TOrlithBoard& b, TOrlithSheet& s) {
          b.DrawRotated(x, y, zoom, angle, pivotY, pivotX, source, s);
        },
        [&](TOrlithBoard& b, const TOrlithSheet& s) {
          PlainRotated(b, x, y, zoom, angle, pivotY, pivotX, source, s);
        },
        random);
  }
}

// A sheet drawn often keeps a converted copy of its pixels; every change of its pixels
// or colours must show in the next drawing.
TEST(OrlithBoardRuns, ChangesOfADrawnSheetShowAtOnce) {
  struct Case {
    const char* name;
    std::function<void(TOrlithSheet&, TOrlithBoard&)> change;
  };
  // The other sheet uses the same generator as the sheets of the cases, so each case starts from
  // different pixels.
  TOrlithSheet other;
  TRandom random{7};
  RandomSheet(other, random, 20, 12);
  const Case cases[] = {
      {"pixel written", [](TOrlithSheet& s, TOrlithBoard&) { s.ScanLine(3)[4] = 77; }},
      {"rectangle filled",
       [](TOrlithSheet& s, TOrlithBoard&) {
         s.FillRect({2, 2, 9, 6}, 5);
       }},
      {"copied from another sheet",
       [&](TOrlithSheet& s, TOrlithBoard&) { s.CopyRect(1, 1, other.GetRect(), other); }},
      {"copied within",
       [](TOrlithSheet& s, TOrlithBoard&) {
         // Source and target overlap: 8 columns copied 3 to the right within the same sheet.
         s.CopyRect(3, 0, {0, 0, 8, 8}, s);
       }},
      {"mirrored", [](TOrlithSheet& s, TOrlithBoard&) { s.MirrorRows(); }},
      {"cleared", [](TOrlithSheet& s, TOrlithBoard&) { s.Clear(); }},
      {"resized", [](TOrlithSheet& s, TOrlithBoard&) { s.SetSize(11, 7); }},
      {"hue turned", [](TOrlithSheet& s, TOrlithBoard&) { s.ShiftHue(90); }},
      {"toned", [](TOrlithSheet& s, TOrlithBoard&) { s.OwnTone.SetTone(150, 60, 100, 40, true); }},
      {"flashed",
       [](TOrlithSheet& s, TOrlithBoard&) { s.ScreenTone.SetFlash(31, 0, 9, 20, true); }},
      {"colour set", [](TOrlithSheet& s, TOrlithBoard&) { s.SetColor(s.ScanLine(0)[0], 0x1234); }},
      {"board darkened", [](TOrlithSheet&, TOrlithBoard& b) { b.Brightness = 40; }},
      {"made transparent", [](TOrlithSheet& s, TOrlithBoard&) { s.Transparent = true; }},
      {"made translucent", [](TOrlithSheet& s, TOrlithBoard&) { s.Opacity = 90; }},
      {"loaded",
       [&](TOrlithSheet& s, TOrlithBoard&) {
         TOrlithBitmap bitmap;
         // Indices x * 12 + y and a palette that falls from 255 replace both the pixels and the
         // colours at once.
         bitmap.SetFormat(8, 20, 12, "test picture");
         for (int y = 0; y < 12; ++y)
           for (int x = 0; x < 20; ++x) bitmap.ScanLine(y)[x] = static_cast<uint8_t>(x * 12 + y);
         for (int i = 0; i < 768; ++i) bitmap.Palette[i] = static_cast<uint8_t>(255 - i / 3);
         s.LoadFromBitmap(bitmap, 0, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOrlithSheet sheet;
    RandomSheet(sheet, random, 20, 12);
    TOrlithBoard board(24, 16);
    for (int time = 0; time < 3; ++time)
      board.Draw(0, 0, sheet.GetRect(), sheet);  // Converted by now.
    c.change(sheet, board);
    // The twin copies this result and draws the sheet plainly on top; for an opaque sheet that
    // leaves it unchanged only if this drawing already showed the change.
    board.Draw(0, 0, sheet.GetRect(), sheet);
    TOrlithBoard twin(24, 16);
    twin.CopyBoard(0, 0, board.GetRect(), board);
    PlainDraw(twin, 0, 0, sheet.GetRect(), sheet);  // Drawing again changes nothing.
    if (sheet.Opacity < 255) {
      // A blend is not idempotent: compare one more drawing of each instead.
      board.Draw(0, 0, sheet.GetRect(), sheet);
    }
    EXPECT_EQ(FirstDifference(board, twin), "");
  }
}
