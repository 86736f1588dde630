/*
 * Tests a screen transition module that works on 320 x 240 boards of 16-bit pixels. The module has
 * three kinds of call. BlockOrder gives a shuffled order of 4 x 4 blocks, and CopyPart copies one
 * pass's share of the new picture onto the screen. Compose and ComposeCrossFade redraw the whole
 * screen from an old and a new board at a given pass, where pass 0 starts the transition and pass
 * 40 ends it. Each random-dependent test seeds GameRandom first so its shuffles repeat.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

#include "base/GameRandom.h"
#include "base/ScreenTransition.h"

namespace {

using namespace ScreenTransition;

// A board whose every pixel differs from its neighbours: shifted or scaled copies show.
TOrlithBoard Gradient(uint16_t salt) {
  // The value is (y * 320 + x) * 7 + salt, truncated to 16 bits, so neighbouring pixels always
  // differ by 7. For example, pixel (1, 0) with salt 3 holds 10.
  TOrlithBoard board;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      board.ScanLine(y)[x] = static_cast<uint16_t>((y * 320 + x) * 7 + salt);
  return board;
}

bool Same(const TOrlithBoard& a, const TOrlithBoard& b) {
  // Compares all 76800 pixels in scan order, so even a one-pixel shift fails.
  return std::equal(a.Pixels(), a.Pixels() + 320 * 240, b.Pixels());
}

TEST(ScreenTransition, BlockOrdersArePermutationsThatTravel) {
  RandomSeed(7);
  for (int transition : {1, 2, 3}) {
    SCOPED_TRACE(transition);
    // Block k is row k / 80 and column k % 80 of the 80 x 60 grid of 4 x 4 blocks. For example,
    // block 85 is in row 1, column 5.
    const std::vector<int> order = BlockOrder(transition);
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(kBlockCount);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
    // The order of transition 1 is only checked for being a permutation, not for where it starts.
    if (transition == 1) continue;
    // The first 40 passes' worth stays in the top (2) or bottom (3) part of the screen.
    for (int p = 0; p < 800; ++p) {
      const int row = order[p] / 80;
      // Rows 0..29 are the top half of the 60 block rows.
      EXPECT_TRUE(transition == 2 ? row < 30 : row >= 30) << p;
    }
  }
}

TEST(ScreenTransition, IncrementalTransitionsCopyEveryBlockOnceAndEndOnTheNewPicture) {
  RandomSeed(99);
  const TOrlithBoard newScreen = Gradient(3);
  for (int transition = 1; transition <= 8; ++transition)
    for (bool showing : {true, false}) {
      SCOPED_TRACE(testing::Message() << transition << (showing ? " showing" : " erasing"));
      // Only transitions 1..3 take a block order; the others get an empty vector.
      const std::vector<int> order = transition <= 3 ? BlockOrder(transition) : std::vector<int>();
      TOrlithBoard screen;  // Black: any pixel not copied stays 0 (the gradient has none).
      // Records the first pass in which each pixel became non-zero, with -1 meaning never.
      std::vector<int> copiedAt(320 * 240, -1);
      for (int pass = 0; pass < kPasses; ++pass) {
        // Every pass draws onto the same screen, so the result after pass kPasses - 1 is the
        // finished transition.
        CopyPart(transition, showing, pass, order, newScreen, screen);
        for (int n = 0; n < 320 * 240; ++n)
          if (copiedAt[n] < 0 && screen.Pixels()[n] != 0) copiedAt[n] = pass;
      }
      // Checked for every transition and for both directions, whether showing or erasing.
      EXPECT_TRUE(Same(screen, newScreen));
      if (transition <= 3) {
        // 120 whole blocks a pass, each once: block k lands in pass order.index(k) / 120.
        for (int p = 0; p < kBlockCount; ++p) {
          const int block = order[p];
          // This is the top-left pixel of the block. For block 85 it is 4 * 1 * 320 + 4 * 5 =
          // 1300.
          const int pixel = 4 * (block / 80) * 320 + 4 * (block % 80);
          // For example, with 120 blocks per pass, the block at position 250 of the order is
          // expected to appear in pass 2.
          ASSERT_EQ(copiedAt[pixel], p / kBlocksPerPass) << block;
        }
      }
    }
}

TEST(ScreenTransition, BlindsFillEachBandFromItsBottomWhenShowingAndTopWhenErasing) {
  const TOrlithBoard newScreen = Gradient(5);
  for (bool showing : {true, false}) {
    TOrlithBoard screen;
    // Runs only passes 0..4, so each 8-row band has just its first row filled.
    for (int pass = 0; pass < 5; ++pass) CopyPart(kBlinds, showing, pass, {}, newScreen, screen);
    for (int y = 0; y < 16; ++y) {
      const bool copied = screen.ScanLine(y)[0] != 0;
      // Showing fills rows 7 and 15 first; erasing fills rows 0 and 8 first.
      EXPECT_EQ(copied, y % 8 == (showing ? 7 : 0)) << y;
    }
  }
}

TEST(ScreenTransition, ComposedTransitionsEndOnTheNewPicture) {
  const TOrlithBoard oldScreen = Gradient(11);
  const TOrlithBoard newScreen = Gradient(29);
  for (int transition = 9; transition <= 17; ++transition)
    for (bool showing : {true, false}) {
      SCOPED_TRACE(testing::Message() << transition << (showing ? " showing" : " erasing"));
      TOrlithBoard screen;
      // The values 160, 120 are the focus point passed to Compose; the zoom test below derives its
      // source rectangle from it.
      Compose(transition, showing, 0, oldScreen, newScreen, 160, 120, screen);
      // Pass 0 still shows the old picture...
      if ((transition != kZoom && transition != kMosaic) || !showing) {
        EXPECT_TRUE(Same(screen, oldScreen));
      }
      Compose(transition, showing, 40, oldScreen, newScreen, 160, 120, screen);
      // ...and pass 40 the new one, except the zoom's erase, whose last source is empty.
      if (transition == kZoom && !showing) {
        EXPECT_FALSE(Same(screen, newScreen));
      } else if (transition != kMosaic || showing) {
        EXPECT_TRUE(Same(screen, newScreen));
      }
    }
}

TEST(ScreenTransition, ZoomWithAnEmptySourceDrawsNothing) {
  const TOrlithBoard oldScreen = Gradient(1);
  const TOrlithBoard newScreen = Gradient(2);
  // The screen starts as a gradient rather than black, so the test can tell that nothing was drawn
  // over it.
  TOrlithBoard screen = Gradient(3);
  const TOrlithBoard before = screen;
  Compose(kZoom, true, 0, oldScreen, newScreen, 40, 200, screen);  // Width 8 x 0.
  EXPECT_TRUE(Same(screen, before));
  Compose(kZoom, false, 40, oldScreen, newScreen, 300, 10, screen);  // Width 0.
  EXPECT_TRUE(Same(screen, before));
  // Halfway the zoom shows a 160 x 120 part doubled, around the focus point 8 pixels up
  // (the character's feet): cy = (2400 + 40 x 112) div 60 = 114, top = 114 - 60.
  Compose(kZoom, true, 20, oldScreen, newScreen, 160, 120, screen);
  // At pass 20 the source is 160 x 120 with left edge 160 - 80 = 80 and top edge 54. Each source
  // pixel covers 2 x 2 screen pixels, so screen pixels (0, 0) and (1, 1) both show source pixel
  // (80, 54).
  EXPECT_EQ(screen.Pixel(0, 0), newScreen.Pixel(80, 54));
  EXPECT_EQ(screen.Pixel(1, 1), newScreen.Pixel(80, 54));
  // The far corner maps to (80 + 159, 54 + 119) = (239, 173).
  EXPECT_EQ(screen.Pixel(319, 239), newScreen.Pixel(239, 173));
}

TEST(ScreenTransition, MosaicAndWave) {
  const TOrlithBoard oldScreen = Gradient(1);
  const TOrlithBoard newScreen = Gradient(2);
  TOrlithBoard screen;
  RandomSeed(5);
  Compose(kMosaic, false, 3, oldScreen, newScreen, 160, 120, screen);  // Blocks of 4.
  // With one colour per 4 x 4 block, a row shows 320 / 4 = 80 distinct values.
  std::set<uint16_t> firstRow(screen.ScanLine(0), screen.ScanLine(0) + 320);
  EXPECT_GE(firstRow.size(), 80u);
  EXPECT_LE(firstRow.size(), 81u);
  std::set<std::vector<uint16_t>> rows;
  for (int y = 0; y < 240; ++y)
    rows.insert(std::vector<uint16_t>(screen.ScanLine(y), screen.ScanLine(y) + 320));
  // Likewise the 240 rows fall into 240 / 4 = 60 distinct row patterns.
  EXPECT_GE(rows.size(), 60u);
  EXPECT_LE(rows.size(), 61u);

  // Wave of strength 21 at pass 20: row 0 moves by trunc(Sin256(80) * 42).
  Compose(kWave, true, 20, oldScreen, newScreen, 160, 120, screen);
  // 16 * 21 % 256 is 336 - 256 = 80.
  const int c = static_cast<int>(std::trunc(Sin256(16 * 21 % 256) * 42));
  ASSERT_GT(c, 0);
  // Row 0 is shifted left by c, so screen column 0 shows source column c.
  EXPECT_EQ(screen.Pixel(0, 0), newScreen.Pixel(c, 0));
  EXPECT_EQ(screen.Pixel(319 - c, 0), newScreen.Pixel(319, 0));
  // The c columns uncovered at the right edge of the row come out black.
  EXPECT_EQ(screen.Pixel(320 - c, 0), 0);
  EXPECT_EQ(screen.Pixel(319, 0), 0);
}

TEST(ScreenTransition, CrossFadeWeights) {
  TOrlithBoard oldScreen;
  TOrlithBoard newScreen;
  std::fill(oldScreen.Pixels(), oldScreen.Pixels() + 320 * 240, uint16_t(0xFFFF));
  TOrlithBoard screen;
  ComposeCrossFade(0, oldScreen, newScreen, screen);
  EXPECT_EQ(screen.Pixel(5, 5), 0xFFFF);
  // With the old board white and the new board black, the result keeps half of each channel: red
  // 15 of 31, green 31 of 63 and blue 15 of 31.
  ComposeCrossFade(20, oldScreen, newScreen, screen);  // e = 128: (128 x 31) div 256 = 15.
  EXPECT_EQ(screen.Pixel(5, 5), (15 << 11) | (31 << 5) | 15);
  ComposeCrossFade(40, oldScreen, newScreen, screen);
  EXPECT_EQ(screen.Pixel(5, 5), 0);
  // Swapping the boards at pass 40 gives full weight to the white picture.
  ComposeCrossFade(40, newScreen, oldScreen, screen);  // 257 x 31 div 256 stays 31.
  EXPECT_EQ(screen.Pixel(5, 5), 0xFFFF);
}

}  // namespace
