// The movie reader: every frame form it plays, its clock, its sound, and files that are
// damaged in the ways files get damaged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "device/MovieFiles.h"
#include "device/OrlithAvi.h"

namespace {

using namespace movietest;

// Distinct colours for the pixels of a small picture.
uint32_t ColourAt(int x, int y) { return uint32_t(0x20 + 40 * x) << 16 | uint32_t(0x10 + 70 * y) << 8 | uint32_t(0x80 + 30 * (x ^ y)); }

std::vector<uint16_t> Expected(int width, int height, const std::function<uint16_t(int, int)>& pixel) {
  std::vector<uint16_t> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.push_back(pixel(x, y));
  return out;
}

TEST(OrlithAvi, PlainFrameFormsBecomeTheSamePicture) {
  constexpr int kWidth = 3, kHeight = 2;  // Odd widths make padded rows.
  const auto rgb565 = [](int x, int y) { return Rgb565(ColourAt(x, y)); };
  // 16-bit forms keep 5 or 6 bits a channel: the expected picture drops the same bits.
  const auto as555 = [](int x, int y) {
    const uint32_t c = ColourAt(x, y);
    return uint32_t((c >> 19) & 31) << 10 | uint32_t((c >> 11) & 31) << 5 | ((c >> 3) & 31);
  };
  const auto as565 = [](int x, int y) { return uint32_t(Rgb565(ColourAt(x, y))); };
  Bytes masks565;
  for (uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) Le32(masks565, m);
  struct Case {
    const char* name;
    int bits;
    uint32_t compression;
    int bytes;
    std::function<uint32_t(int, int)> pick;
    std::function<uint16_t(int, int)> expected;
    Bytes extra;
    bool topDown;
  };
  const Case cases[] = {
      {"8-bit with its palette", 8, 0, 1, [](int x, int y) { return uint32_t(y * kWidth + x); }, rgb565, {}, false},
      {"24-bit", 24, 0, 3, ColourAt, rgb565, {}, false},
      {"24-bit, rows top first", 24, 0, 3, ColourAt, rgb565, {}, true},
      {"32-bit", 32, 0, 4, ColourAt, rgb565, {}, false},
      {"16-bit 555", 16, 0, 2, as555,
       [&](int x, int y) {
         const uint32_t v = as555(x, y), g = (v >> 5) & 31;
         return uint16_t((v >> 10) << 11 | ((g << 1) | (g >> 4)) << 5 | (v & 31));
       },
       {}, false},
      {"16-bit with 565 masks", 16, 3, 2, as565, rgb565, masks565, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMovieSpec spec;
    spec.Width = kWidth;
    spec.Height = c.topDown ? -kHeight : kHeight;
    spec.Bits = c.bits;
    spec.Compression = c.compression;
    spec.ExtraFormat = c.extra;
    if (c.bits == 8)
      for (int i = 0; i < kWidth * kHeight; ++i) spec.Palette.push_back(ColourAt(i % kWidth, i / kWidth));
    Bytes frame = PlainFrame(kWidth, kHeight, c.bytes, c.pick);
    if (c.topDown) {
      // The same rows in the other order.
      const size_t stride = frame.size() / kHeight;
      Bytes flipped;
      for (int row = kHeight - 1; row >= 0; --row)
        flipped.insert(flipped.end(), frame.begin() + long(row * stride), frame.begin() + long((row + 1) * stride));
      frame = flipped;
    }
    spec.Frames = {frame};
    const auto movie = TOrlithAvi::FromBytes(WriteMovie(spec));
    ASSERT_EQ(movie->Width(), kWidth);
    ASSERT_EQ(movie->Height(), kHeight);
    movie->SeekFrame(0);
    EXPECT_EQ(movie->Picture(), Expected(kWidth, kHeight, c.expected));
  }
}

TEST(OrlithAvi, RunLengthFramesBuildOnTheOneBeforeAndPaletteChangesRecolour) {
  TMovieSpec spec;
  spec.Width = 4;
  spec.Height = 2;
  spec.Compression = 1;
  spec.Palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  spec.Frames = {
      // Bottom row four of colour 1; top row an absolute run 2 3 2 and one more 1.
      {4, 1, 0, 0, 0, 3, 2, 3, 2, 0, 1, 1, 0, 1},
      // Move right 2 on the bottom row, write one 3; the rest stays.
      {0, 2, 2, 0, 1, 3, 0, 1},
      {},  // Repeats the picture, in the colours changed before it.
  };
  spec.PaletteChanges = {{2, Bytes{1, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0}}};  // Colour 1 becomes white.
  const auto movie = TOrlithAvi::FromBytes(WriteMovie(spec));
  ASSERT_EQ(movie->FrameCount(), 3);
  const uint16_t red = Rgb565(0xFF0000), green = Rgb565(0x00FF00), blue = Rgb565(0x0000FF), white = 0xFFFF;
  movie->SeekFrame(0);
  EXPECT_EQ(movie->Picture(), (std::vector<uint16_t>{green, blue, green, red, red, red, red, red}));
  // Seeking past frame 1 still applies it.
  movie->SeekFrame(2);
  EXPECT_EQ(movie->Picture(), (std::vector<uint16_t>{green, blue, green, white, white, white, blue, white}));
}

TEST(OrlithAvi, ClockFollowsTheRateAndTheLongerOfPicturesAndSound) {
  TMovieSpec spec;
  spec.Width = 2;
  spec.Height = 1;
  spec.Palette = {0, 0xFFFFFF};
  spec.Frames.assign(10, PlainFrame(2, 1, 1, [](int, int) { return 1u; }));
  const auto ten = TOrlithAvi::FromBytes(WriteMovie(spec));
  EXPECT_EQ(ten->DurationInTicks(60), 60u);  // 10 frames at 10 a second.
  for (uint64_t tick : {0u, 5u, 6u, 59u}) EXPECT_EQ(ten->FrameAtTick(tick, 60), int64_t(tick / 6)) << tick;
  EXPECT_EQ(ten->FrameAtTick(600, 60), 9);
  EXPECT_EQ(ten->Sound(), nullptr);

  spec.Rate = 15;  // 7.5 frames a second: 3 frames last 0.4 s.
  spec.Scale = 2;
  spec.Frames.resize(3);
  EXPECT_EQ(TOrlithAvi::FromBytes(WriteMovie(spec))->DurationInTicks(60), 24u);

  // Two frames at 10 a second with one second of sound: the sound decides.
  spec.Rate = 10;
  spec.Scale = 1;
  spec.Frames.resize(2);
  spec.SoundRate = 8000;
  Bytes samples;
  for (int i = 0; i < 4000; ++i) Le16(samples, uint32_t(i));
  spec.SoundChunks = {samples, samples};
  const auto sounding = TOrlithAvi::FromBytes(WriteMovie(spec));
  ASSERT_NE(sounding->Sound(), nullptr);
  EXPECT_EQ(sounding->Sound()->SampleRate, 8000);
  EXPECT_EQ(sounding->Sound()->Frames(), 8000);
  EXPECT_EQ(sounding->Sound()->Samples[4001], 1);  // The second chunk follows the first.
  EXPECT_EQ(sounding->DurationInTicks(60), 60u);
}

TMovieSpec SmallMovie() {
  TMovieSpec spec;
  spec.Width = 3;
  spec.Height = 2;
  spec.Bits = 24;
  for (uint32_t colour : {0x102030u, 0x405060u, 0x708090u})
    spec.Frames.push_back(PlainFrame(3, 2, 3, [colour](int, int) { return colour; }));
  spec.SoundRate = 8000;
  spec.SoundChunks.assign(3, Bytes(200, 7));
  return spec;
}

TEST(OrlithAvi, DamagedFilesFailWithTheirCodeOrPlayWhatIsWhole) {
  const Bytes good = WriteMovie(SmallMovie());
  struct Case {
    const char* name;
    Bytes bytes;
    const char* code;  // Null: opens.
  };
  TMovieSpec huge = SmallMovie();
  huge.Width = 5000;
  TMovieSpec compressed = SmallMovie();
  compressed.Compression = 0x64697663;  // "cvid"
  TMovieSpec noRate = SmallMovie();
  noRate.Rate = 0;  // And the main header's frame time is 0 as well.
  Bytes hugeHeader = good;
  hugeHeader[16] = 0xFF, hugeHeader[17] = 0xFF, hugeHeader[18] = 0xFF, hugeHeader[19] = 0x7F;  // "hdrl" size.
  const Case cases[] = {
      {"not a movie", Bytes(64, 'x'), EOrlithAviError::kUnknownFileType},
      {"too short", Bytes{'R', 'I', 'F', 'F'}, EOrlithAviError::kUnknownFileType},
      {"MPEG", Bytes{0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 1, 0x89}, EOrlithAviError::kUnsupportedStream},
      {"a picture too large", WriteMovie(huge), EOrlithAviError::kUnsupportedVideo},
      {"a compression without decoder", WriteMovie(compressed), EOrlithAviError::kNoDecompressor},
      {"no frame rate", WriteMovie(noRate), EOrlithAviError::kInvalidFileFormat},
      {"headers claiming two gigabytes", hugeHeader, EOrlithAviError::kInvalidFileFormat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      TOrlithAvi::FromBytes(c.bytes);
      ADD_FAILURE() << "opened";
    } catch (const EOrlithAviError& error) {
      EXPECT_STREQ(error.Code(), c.code);
    }
  }

  // Cut anywhere, a file either fails as a whole or plays the frames that are whole
  // (under the address sanitizer this also shows that no read runs past the bytes).
  int64_t framesBefore = 0;
  for (size_t size = 0; size <= good.size(); ++size) {
    SCOPED_TRACE(size);
    std::unique_ptr<TOrlithAvi> movie;
    try {
      movie = TOrlithAvi::FromBytes(Bytes(good.begin(), good.begin() + long(size)));
    } catch (const EOrlithAviError& error) {
      ASSERT_EQ(framesBefore, 0) << error.Code();  // Once frames play, more bytes never fail.
      continue;
    }
    ASSERT_GE(movie->FrameCount(), framesBefore);
    framesBefore = movie->FrameCount();
    movie->SeekFrame(movie->FrameCount() - 1);
  }
  EXPECT_EQ(framesBefore, 3);

  // A frame chunk whose size claims nearly 4 GB is not whole: it and what follows drop.
  const Bytes frame = SmallMovie().Frames[1];
  Bytes lying = good;
  const auto at = std::search(lying.begin(), lying.end(), frame.begin(), frame.end()) - lying.begin();
  lying[size_t(at - 4)] = 0xF0, lying[size_t(at - 3)] = 0xFF, lying[size_t(at - 2)] = 0xFF, lying[size_t(at - 1)] = 0xFF;
  const auto cut = TOrlithAvi::FromBytes(lying);
  EXPECT_EQ(cut->FrameCount(), 1);

  // A frame shorter than its picture leaves the picture before it.
  TMovieSpec shortFrame = SmallMovie();
  shortFrame.Frames[1].resize(5);
  const auto movie = TOrlithAvi::FromBytes(WriteMovie(shortFrame));
  movie->SeekFrame(0);
  const std::vector<uint16_t> first = movie->Picture();
  movie->SeekFrame(1);
  EXPECT_EQ(movie->Picture(), first);
  movie->SeekFrame(2);
  EXPECT_EQ(movie->Picture()[0], Rgb565(0x708090));
}

TEST(OrlithAvi, OpensFilesAndReportsTheSystemsTextForOnesThatCannotBe) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("talmor_movie_" + std::to_string(::getpid()) + ".avi");
  WriteFile(path, WriteMovie(SmallMovie()));
  EXPECT_EQ(TOrlithAvi::OpenFile(path.string())->FrameCount(), 3);
  std::filesystem::remove(path);
  try {
    TOrlithAvi::OpenFile(path.string());
    ADD_FAILURE() << "opened";
  } catch (const EOrlithAviError& error) {
    EXPECT_STREQ(error.Code(), "No such file or directory");
  }
}

}  // namespace
