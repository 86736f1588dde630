// The pictures of the twenty screen transitions, pass by pass.
#include "base/ScreenTransition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <utility>

#include "base/GameRandom.h"

namespace ScreenTransition {

namespace {

// The code below uses literal halves of this size: 160 across and 120 down.
constexpr int kWidth = TOrlithBoard::kScreenWidth;
constexpr int kHeight = TOrlithBoard::kScreenHeight;

// Turns (x, y, width, height) into the corner form TOrlithRect takes: (x, y, x + width, y +
// height).
TOrlithRect Rect(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

// Copies the rectangle (x, y, width, height) of source to the same place on screen.
void CopyInPlace(TOrlithBoard& screen, const TOrlithBoard& source, int x, int y, int width,
                 int height) {
  // Returns at once for empty sizes, which transitions 8, 13 and 14 reach at an end pass: 240 - 6
  // * 40 = 0.
  if (width <= 0 || height <= 0) return;
  screen.CopyBoard(x, y, Rect(x, y, width, height), source);
}

// The whole source goes with its top-left at (x, y); offsets may lie off screen, which makes the
// slides.
void CopyWhole(TOrlithBoard& screen, int x, int y, const TOrlithBoard& source) {
  screen.CopyBoard(x, y, Rect(0, 0, kWidth, kHeight), source);
}

// A plain nearest-sample scaling of a part of source onto the whole screen. An empty
// part draws nothing.
void StretchOnto(TOrlithBoard& screen, const TOrlithBoard& source, int left, int top, int width,
                 int height) {
  // Screen pixel (x, y) takes source (left + x * width / 320, top + y * height / 240); with width
  // 160, every source column fills two screen columns.
  if (width <= 0 || height <= 0) return;
  for (int y = 0; y < kHeight; ++y) {
    const uint16_t* from = source.ScanLine(top + y * height / kHeight);
    uint16_t* to = screen.ScanLine(y);
    for (int x = 0; x < kWidth; ++x) to[x] = from[left + x * width / kWidth];
  }
}

// 13 splits the picture into top and bottom halves, 14 into left and right, and 15 into quarters.
// Showing slides the new halves in from the edges over the shrinking middle of the old; hiding
// slides the old halves out to uncover the new from the middle. Steps are 3 rows or 4 columns a
// pass, so pass 40 has moved each half by 120 or 160.
void ComposeSplit(int transition, bool showing, int i, const TOrlithBoard& oldScreen,
                  const TOrlithBoard& newScreen, TOrlithBoard& screen) {
  if (transition == 13) {
    if (showing) {
      // The top half of new starts at y = -120 on pass 0 and reaches y = 0 on pass 40.
      screen.CopyBoard(0, 3 * i - 120, Rect(0, 0, kWidth, 120), newScreen);
      screen.CopyBoard(0, 240 - 3 * i, Rect(0, 120, kWidth, 120), newScreen);
      CopyInPlace(screen, oldScreen, 0, 3 * i, kWidth, 240 - 6 * i);
    } else {
      screen.CopyBoard(0, -3 * i, Rect(0, 0, kWidth, 120), oldScreen);
      screen.CopyBoard(0, 120 + 3 * i, Rect(0, 120, kWidth, 120), oldScreen);
      CopyInPlace(screen, newScreen, 0, 120 - 3 * i, kWidth, 6 * i);
    }
  } else if (transition == 14) {
    if (showing) {
      screen.CopyBoard(4 * i - 160, 0, Rect(0, 0, 160, kHeight), newScreen);
      screen.CopyBoard(320 - 4 * i, 0, Rect(160, 0, 160, kHeight), newScreen);
      CopyInPlace(screen, oldScreen, 4 * i, 0, 320 - 8 * i, kHeight);
    } else {
      screen.CopyBoard(-4 * i, 0, Rect(0, 0, 160, kHeight), oldScreen);
      screen.CopyBoard(160 + 4 * i, 0, Rect(160, 0, 160, kHeight), oldScreen);
      CopyInPlace(screen, newScreen, 160 - 4 * i, 0, 8 * i, kHeight);
    }
  } else {  // 15: four quarters.
    const TOrlithBoard& background = showing ? oldScreen : newScreen;
    const TOrlithBoard& quarters = showing ? newScreen : oldScreen;
    CopyWhole(screen, 0, 0, background);
    // Each quarter moves diagonally by (4, 3) a pass, inward when showing and outward when hiding.
    const std::array<std::pair<int, int>, 4> places =
        showing ? std::to_array<std::pair<int, int>>({{4 * i - 160, 3 * i - 120},
                                                      {320 - 4 * i, 3 * i - 120},
                                                      {4 * i - 160, 240 - 3 * i},
                                                      {320 - 4 * i, 240 - 3 * i}})
                : std::to_array<std::pair<int, int>>({{-4 * i, -3 * i},
                                                      {160 + 4 * i, -3 * i},
                                                      {-4 * i, 120 + 3 * i},
                                                      {160 + 4 * i, 120 + 3 * i}});
    const TOrlithRect parts[4] = {Rect(0, 0, 160, 120), Rect(160, 0, 160, 120),
                                  Rect(0, 120, 160, 120), Rect(160, 120, 160, 120)};
    for (int q = 0; q < 4; ++q)
      screen.CopyBoard(places[q].first, places[q].second, parts[q], quarters);
  }
}

// With m = 40 - i, showing stretches an 8i x 6i window of new, whose centre goes from the focus at
// pass 0 to (160, 120) at pass 40. Hiding stretches a window of old that shrinks from the whole
// screen to nothing as its centre moves toward the focus. At showing pass 0 the window is empty,
// so nothing is drawn.
void ComposeZoom(bool showing, int i, const TOrlithBoard& oldScreen, const TOrlithBoard& newScreen,
                 int focusX, int focusY, TOrlithBoard& screen) {
  const int m = 40 - i;
  if (showing) {
    const int cx = (2 * m * focusX + 160 * i) / (80 - i);
    const int cy = (120 * i + 2 * m * (focusY - 8)) / (80 - i);
    // Clamping keeps the window inside the picture when the focus lies near an edge.
    const int left = std::clamp(cx - 4 * i, 0, 320 - 8 * i);
    const int top = std::clamp(cy - 3 * i, 0, 240 - 6 * i);
    StretchOnto(screen, newScreen, left, top, 8 * i, 6 * i);
  } else {
    const int cx = (2 * i * focusX + 160 * m) / (i + 40);
    const int cy = (2 * i * (focusY - 8) + 120 * m) / (i + 40);
    const int left = std::clamp(cx + 4 * i - 160, 0, 8 * i);
    const int top = std::clamp(cy - (120 - 3 * i), 0, 6 * i);
    StretchOnto(screen, oldScreen, left, top, 320 - 8 * i, 240 - 6 * i);
  }
}

// The cell size s goes from 41 down to 1 over the showing passes and from 1 up to 41 over the
// hiding ones. Each pixel copies one sample of its cell, and a fresh random offset r moves the
// grid each pass. With s = 4, r = 0 and h = 2, columns 2..5 all copy column 2.
void ComposeMosaic(bool showing, int i, const TOrlithBoard& oldScreen,
                   const TOrlithBoard& newScreen, TOrlithBoard& screen) {
  const int s = showing ? 41 - i : i + 1;
  const TOrlithBoard& source = showing ? newScreen : oldScreen;
  const int r = RandomInt(s);
  const int h = s / 2;
  // Computed once, since every row uses the same column mapping.
  int columns[kWidth];
  for (int x = 0; x < kWidth; ++x)
    columns[x] = std::clamp(s * ((r + h + x) / s) - h, 0, kWidth - 1);
  for (int y = 0; y < kHeight; ++y) {
    const uint16_t* from = source.ScanLine(std::clamp(s * ((r + h + y) / s) - h, 0, kHeight - 1));
    uint16_t* to = screen.ScanLine(y);
    for (int x = 0; x < kWidth; ++x) to[x] = from[columns[x]];
  }
}

// Each row is shifted left by c, which Sin256 gives from an index that rises 8 a row and 16 a step
// of s, wrapped to 0..255, scaled by 2s. The sway therefore grows with s.
void ComposeWave(bool showing, int i, const TOrlithBoard& oldScreen, const TOrlithBoard& newScreen,
                 TOrlithBoard& screen) {
  const int s = showing ? 41 - i : i + 1;
  const TOrlithBoard& source = showing ? newScreen : oldScreen;
  for (int y = 0; y < kHeight; ++y) {
    const int c = static_cast<int>(std::trunc(Sin256((16 * s + 8 * y) % 256) * 2 * s));
    const uint16_t* from = source.ScanLine(y);
    uint16_t* to = screen.ScanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      const int sx = x + c;  // Moved left by c: the far end is uncovered and black.
      to[x] = (sx >= 0 && sx < kWidth) ? from[sx] : 0;
    }
  }
}

}  // namespace

// Blocks are numbered by rows, 80 to a row, and run 0..4799 for down and 4799..0 for up. Random
// swaps every place with a random one, while the others only shuffle places 800..3999 among their
// neighbours.
std::vector<int> BlockOrder(int transition) {
  std::vector<int> order(kBlockCount);
  if (transition == kBlocksUp) std::iota(order.rbegin(), order.rend(), 0);
  else std::iota(order.begin(), order.end(), 0);
  if (transition == kRandomBlocks) {
    for (int p = 0; p < kBlockCount; ++p) std::swap(order[p], order[RandomInt(kBlockCount)]);
  } else {
    // Loosely shuffled: each block moves at most 1600 places, so the order still travels
    // down (or up) the screen.
    for (int p = 800; p < 4000; ++p) std::swap(order[p], order[p - 800 + RandomInt(1600)]);
  }
  return order;
}

void CopyPart(int transition, bool showing, int i, const std::vector<int>& blockOrder,
              const TOrlithBoard& newScreen, TOrlithBoard& screen) {
  switch (transition) {
  case 1:
  case 2:
  case 3:
    if (i >= 40) return;
    // 120 blocks a pass over 40 passes is 4800, so pass 39 copies the last block and later passes
    // copy nothing.
    for (int n = kBlocksPerPass * i; n < kBlocksPerPass * (i + 1); ++n) {
      const int block = blockOrder[n];
      // Block 81, for example, is at (4, 4).
      const int x = 4 * (block % 80);
      const int y = 4 * (block / 80);
      screen.CopyBoard(x, y, Rect(x, y, 4, 4), newScreen);
    }
    return;
  case 4:
    for (int k = 0; k < 60; ++k) {
      // Sixty bands 8 lines tall each gain a line every five passes, from the bottom up when
      // showing and from the top down when hiding; earlier lines stay because the copies build up.
      const int y = showing ? 8 * k + 7 - i / 5 : 8 * k + i / 5;
      screen.CopyBoard(0, y, Rect(0, y, kWidth, 1), newScreen);
    }
    return;
  case 5:
    // Top strips start at multiples of 6 and bottom strips at 3 more than a multiple of 6, so
    // after 40 passes every row has been copied.
    screen.CopyBoard(0, 6 * i, Rect(0, 6 * i, kWidth, 3), newScreen);
    screen.CopyBoard(0, 237 - 6 * i, Rect(0, 237 - 6 * i, kWidth, 3), newScreen);
    return;
  case 6:
    // In the same way, left strips start at multiples of 8 and right strips at 4 more, and between
    // them they cover every column.
    screen.CopyBoard(8 * i, 0, Rect(8 * i, 0, 4, kHeight), newScreen);
    screen.CopyBoard(316 - 8 * i, 0, Rect(316 - 8 * i, 0, 4, kHeight), newScreen);
    return;
  case 7:
    // Rows close in 3 a pass from top and bottom while columns close in 4 a pass from the sides.
    screen.CopyBoard(0, 3 * i, Rect(0, 3 * i, kWidth, 3), newScreen);
    screen.CopyBoard(0, 240 - 3 * i, Rect(0, 240 - 3 * i, kWidth, 3), newScreen);
    screen.CopyBoard(4 * i, 0, Rect(4 * i, 0, 4, kHeight), newScreen);
    screen.CopyBoard(320 - 4 * i, 0, Rect(320 - 4 * i, 0, 4, kHeight), newScreen);
    return;
  // A centred rectangle grows by 8 x 6 a pass, from nothing at pass 0 to the whole screen at pass
  // 40.
  case 8: CopyInPlace(screen, newScreen, 160 - 4 * i, 120 - 3 * i, 8 * i, 6 * i); return;
  default: return;
  }
}

// In 9..12 both pictures slide 6 rows or 8 columns a pass, so new lies exactly in place at pass
// 40.
void Compose(int transition, bool showing, int i, const TOrlithBoard& oldScreen,
             const TOrlithBoard& newScreen, int focusX, int focusY, TOrlithBoard& screen) {
  switch (transition) {
  case 9:
    // The old picture slides up, and the new follows it from below.
    CopyWhole(screen, 0, -6 * i, oldScreen);
    CopyWhole(screen, 0, 240 - 6 * i, newScreen);
    return;
  case 10:
    // The new picture slides down from above, pushing the old one down.
    CopyWhole(screen, 0, 6 * i - 240, newScreen);
    CopyWhole(screen, 0, 6 * i, oldScreen);
    return;
  case 11:
    // The old picture slides left, and the new follows it from the right.
    CopyWhole(screen, -8 * i, 0, oldScreen);
    CopyWhole(screen, 320 - 8 * i, 0, newScreen);
    return;
  case 12:
    // The new picture slides right from the left, pushing the old one right.
    CopyWhole(screen, 8 * i - 320, 0, newScreen);
    CopyWhole(screen, 8 * i, 0, oldScreen);
    return;
  case 13:
  case 14:
  case 15: ComposeSplit(transition, showing, i, oldScreen, newScreen, screen); return;
  case kZoom: ComposeZoom(showing, i, oldScreen, newScreen, focusX, focusY, screen); return;
  case kMosaic: ComposeMosaic(showing, i, oldScreen, newScreen, screen); return;
  case kWave: ComposeWave(showing, i, oldScreen, newScreen, screen); return;
  default: return;
  }
}

// e = 32i/5, so pass 40 gives e = 256, w = 0 and new weighted 257: (257b)/256 = b for any channel
// of 63 or less, which yields new exactly. At pass 0, w = 256 and (256a + b)/256 = a.
void ComposeCrossFade(int i, const TOrlithBoard& oldScreen, const TOrlithBoard& newScreen,
                      TOrlithBoard& screen) {
  const int e = 32 * i / 5;
  const unsigned w = static_cast<unsigned>(256 - e);
  const auto mix = [w](unsigned a, unsigned b) { return (w * a + (257 - w) * b) / 256; };
  for (int y = 0; y < kHeight; ++y) {
    const uint16_t* from = oldScreen.ScanLine(y);
    const uint16_t* to = newScreen.ScanLine(y);
    uint16_t* out = screen.ScanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      // The pixels are 5-6-5: red in the top 5 bits, green in the middle 6 and blue in the low 5.
      const unsigned red = mix(from[x] >> 11, to[x] >> 11);
      const unsigned green = mix((from[x] >> 5) & 63, (to[x] >> 5) & 63);
      const unsigned blue = mix(from[x] & 31, to[x] & 31);
      out[x] = static_cast<uint16_t>((red << 11) | (green << 5) | blue);
    }
  }
}

}  // namespace ScreenTransition
