// The demo's film: a well-formed uncompressed AVI whose frames, index and sizes agree.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../../tools/talmor-assets/Assets.h"
#include "device/OrlithAvi.h"

namespace {

uint32_t Le32(const art::TBytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
std::string FourCc(const art::TBytes& b, size_t at) { return std::string(b.begin() + long(at), b.begin() + long(at) + 4); }

// Finds a chunk or list by its code (for lists, the list kind) from a position on.
size_t Find(const art::TBytes& b, const std::string& code, size_t from = 12) {
  for (size_t at = from; at + 4 <= b.size(); ++at)
    if (FourCc(b, at) == code) return at;
  return std::string::npos;
}

TEST(MovieAsset, PuppetShowIsAnIndexedUncompressedAvi) {
  const art::TMovie movie = art::DrawPuppetShow();
  const art::TBytes avi = art::EncodeAvi(movie);
  ASSERT_GT(avi.size(), 12u);
  EXPECT_EQ(FourCc(avi, 0), "RIFF");
  EXPECT_EQ(Le32(avi, 4), avi.size() - 8);
  EXPECT_EQ(FourCc(avi, 8), "AVI ");
  const size_t avih = Find(avi, "avih");
  ASSERT_NE(avih, std::string::npos);
  const uint32_t frames = Le32(avi, avih + 8 + 16), width = Le32(avi, avih + 8 + 32), height = Le32(avi, avih + 8 + 36);
  EXPECT_EQ(frames, movie.Frames.size());
  EXPECT_EQ(Le32(avi, avih + 8), 1000000u / uint32_t(movie.FramesPerSecond));
  EXPECT_EQ(width, uint32_t(movie.Frames[0].Width()));
  EXPECT_EQ(height, uint32_t(movie.Frames[0].Height()));
  const size_t strf = Find(avi, "strf");
  ASSERT_NE(strf, std::string::npos);
  EXPECT_EQ(Le32(avi, strf + 4), 40u + 1024u);
  EXPECT_EQ(avi[strf + 8 + 14], 8);  // Bits per pixel.
  const size_t movi = Find(avi, "movi");
  const size_t idx1 = Find(avi, "idx1", movi);
  ASSERT_NE(movi, std::string::npos);
  ASSERT_NE(idx1, std::string::npos);
  const uint32_t stride = (width + 3) & ~3u;
  ASSERT_EQ(Le32(avi, idx1 + 4), frames * 16);
  for (uint32_t i = 0; i < frames; ++i) {
    SCOPED_TRACE(i);
    const size_t entry = idx1 + 8 + 16 * i;
    EXPECT_EQ(FourCc(avi, entry), "00db");
    const size_t chunk = movi + Le32(avi, entry + 8);
    ASSERT_LT(chunk + 8, avi.size());
    EXPECT_EQ(FourCc(avi, chunk), "00db");
    EXPECT_EQ(Le32(avi, chunk + 4), stride * height);
    // The bottom row comes first.
    EXPECT_EQ(avi[chunk + 8 + 5], movie.Frames[i].At(5, int(height) - 1));
  }
  EXPECT_EQ(idx1 + 8 + frames * 16, avi.size());
  EXPECT_EQ(art::EncodeAvi(art::DrawPuppetShow()), avi);  // The same film every time.
}

TEST(MovieAsset, PuppetShowPlaysInThePlayersReader) {
  const art::TMovie movie = art::DrawPuppetShow();
  const auto avi = TOrlithAvi::FromBytes(art::EncodeAvi(movie));
  const art::TPicture& last = movie.Frames.back();
  ASSERT_EQ(avi->Width(), last.Width());
  ASSERT_EQ(avi->Height(), last.Height());
  EXPECT_EQ(avi->FrameCount(), int64_t(movie.Frames.size()));
  EXPECT_EQ(avi->DurationInTicks(60), movie.Frames.size() * 60 / size_t(movie.FramesPerSecond));
  avi->SeekFrame(avi->FrameCount() - 1);
  for (int y : {0, last.Height() / 2, last.Height() - 1}) {
    for (int x : {0, last.Width() / 2, last.Width() - 1}) {
      const art::TRgb c = last.Palette[last.At(x, y)];
      const uint16_t expected = uint16_t((c.R >> 3) << 11 | (c.G >> 2) << 5 | (c.B >> 3));
      EXPECT_EQ(avi->Picture()[size_t(y * last.Width() + x)], expected) << x << "," << y;
    }
  }
}

}  // namespace
