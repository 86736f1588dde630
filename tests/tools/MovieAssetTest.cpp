// The demo's film: a compressed AVI that plays in the player's reader for its length,
// looking like the frames that were drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../tools/talmor-assets/Assets.h"
#include "device/OrlithMovie.h"

namespace {

TEST(MovieAsset, PuppetShowIsACompressedAviThatPlaysAsDrawn) {
  const art::TMovie movie = art::DrawPuppetShow();
  const art::TBytes file = art::EncodeMovie(movie);
  ASSERT_GT(file.size(), 12u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "AVI ");
  const size_t raw =
      movie.Frames.size() * size_t(movie.Frames[0].Width() * movie.Frames[0].Height());
  EXPECT_LT(file.size(), raw / 2) << "compressed";
  EXPECT_EQ(art::EncodeMovie(art::DrawPuppetShow()), file);  // The same film every time.

  const auto player = TOrlithMovie::FromBytes(file);
  const art::TPicture& first = movie.Frames.front();
  ASSERT_EQ(player->Width(), first.Width());
  ASSERT_EQ(player->Height(), first.Height());
  const uint64_t fps = uint64_t(movie.FramesPerSecond);
  uint64_t tick = 0;
  for (; player->AdvanceTo(tick, 60, {}); ++tick) {
    const size_t frame = size_t(tick * fps / 60);
    if ((frame * 60 + fps - 1) / fps != tick) continue;  // Not the tick on which it first shows.
    ASSERT_LT(frame, movie.Frames.size());
    // Each frame as drawn, within what the compression changes, on average over the
    // picture.
    const art::TPicture& drawn = movie.Frames[frame];
    double error = 0;
    for (int y = 0; y < drawn.Height(); ++y)
      for (int x = 0; x < drawn.Width(); ++x) {
        const art::TRgb& c = drawn.Palette[drawn.At(x, y)];
        const uint16_t shown = player->Picture()[size_t(y * drawn.Width() + x)];
        error += std::abs(int((shown >> 11) << 3) - c.R) +
                 std::abs(int(((shown >> 5) & 63) << 2) - c.G) +
                 std::abs(int((shown & 31) << 3) - c.B);
      }
    EXPECT_LT(error / (3.0 * drawn.Width() * drawn.Height()), 12.0) << "frame " << frame;
  }
  EXPECT_EQ(tick, (movie.Frames.size() * 60 + fps - 1) / fps);
}

}  // namespace
