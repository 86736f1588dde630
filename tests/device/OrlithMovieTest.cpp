// The movie reader: the uncompressed and run-length frame forms of hand-made files, the
// compressed codecs games carry, its clock, its sound, and files that are damaged in
// the ways files get damaged.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "device/MovieFiles.h"
#include "device/OrlithMovie.h"
#include "device/OrlithMovieWriter.h"

namespace {

using namespace movietest;

// Distinct colours for the pixels of a small picture.
uint32_t ColourAt(int x, int y) {
  return uint32_t(0x20 + 40 * x) << 16 | uint32_t(0x10 + 70 * y) << 8 |
         uint32_t(0x80 + 30 * (x ^ y));
}

std::vector<uint16_t> Expected(int width, int height,
                               const std::function<uint16_t(int, int)>& pixel) {
  std::vector<uint16_t> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.push_back(pixel(x, y));
  return out;
}

// What a movie shows tick by tick until it ends, and the sound it gives.
struct TPlayback {
  std::vector<std::vector<uint16_t>> Pictures;  // One per tick.
  std::vector<int16_t> Sound;                   // 44.1 kHz stereo.
};

TPlayback Play(TOrlithMovie& movie, int fps, uint64_t limit = 100000) {
  TPlayback out;
  const TMovieSoundSink sink = [&](std::span<const int16_t> s) {
    out.Sound.insert(out.Sound.end(), s.begin(), s.end());
  };
  for (uint64_t tick = 0; tick < limit && movie.AdvanceTo(tick, fps, sink); ++tick)
    out.Pictures.push_back(movie.Picture());
  return out;
}

TEST(OrlithMovie, PlainFrameFormsBecomeTheSamePicture) {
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
      {"8-bit with its palette",
       8,
       0,
       1,
       [](int x, int y) { return uint32_t(y * kWidth + x); },
       rgb565,
       {},
       false},
      {"24-bit", 24, 0, 3, ColourAt, rgb565, {}, false},
      {"24-bit, rows top first", 24, 0, 3, ColourAt, rgb565, {}, true},
      {"32-bit", 32, 0, 4, ColourAt, rgb565, {}, false},
      {"16-bit 555",
       16,
       0,
       2,
       as555,
       [&](int x, int y) {
         const uint32_t v = as555(x, y), g = (v >> 5) & 31;
         return uint16_t((v >> 10) << 11 | ((g << 1) | (g >> 4)) << 5 | (v & 31));
       },
       {},
       false},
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
      for (int i = 0; i < kWidth * kHeight; ++i)
        spec.Palette.push_back(ColourAt(i % kWidth, i / kWidth));
    Bytes frame = PlainFrame(kWidth, kHeight, c.bytes, c.pick);
    if (c.topDown) {
      // The same rows in the other order.
      const size_t stride = frame.size() / kHeight;
      Bytes flipped;
      for (int row = kHeight - 1; row >= 0; --row)
        flipped.insert(flipped.end(), frame.begin() + long(row * stride),
                       frame.begin() + long((row + 1) * stride));
      frame = flipped;
    }
    spec.Frames = {frame};
    const auto movie = TOrlithMovie::FromBytes(WriteMovie(spec));
    ASSERT_EQ(movie->Width(), kWidth);
    ASSERT_EQ(movie->Height(), kHeight);
    movie->AdvanceTo(0, 60, {});
    EXPECT_EQ(movie->Picture(), Expected(kWidth, kHeight, c.expected));
  }
}

TEST(OrlithMovie, RunLengthFramesDecodeAndPaletteChangesRecolourTheFramesAfterThem) {
  const uint16_t red = Rgb565(0xFF0000), green = Rgb565(0x00FF00), blue = Rgb565(0x0000FF),
                 white = 0xFFFF;
  TMovieSpec rle;
  rle.Width = 4;
  rle.Height = 2;
  rle.Compression = 1;
  rle.Palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
  // Bottom row four of colour 1; top row an absolute run 2 3 2 and one more 1.
  rle.Frames = {{4, 1, 0, 0, 0, 3, 2, 3, 2, 0, 1, 1, 0, 1}};
  const auto runs = TOrlithMovie::FromBytes(WriteMovie(rle));
  runs->AdvanceTo(0, 10, {});
  EXPECT_EQ(runs->Picture(), (std::vector<uint16_t>{green, blue, green, red, red, red, red, red}));

  // The same 8-bit frame twice, colour 1 turned white between them.
  TMovieSpec plain;
  plain.Width = 4;
  plain.Height = 1;
  plain.Palette = rle.Palette;
  plain.Frames.assign(2, PlainFrame(4, 1, 1, [](int x, int) { return uint32_t(x); }));
  plain.PaletteChanges = {{1, Bytes{1, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0}}};
  const auto recoloured = TOrlithMovie::FromBytes(WriteMovie(plain));
  recoloured->AdvanceTo(0, 10, {});
  EXPECT_EQ(recoloured->Picture(), (std::vector<uint16_t>{0, red, green, blue}));
  recoloured->AdvanceTo(1, 10, {});
  EXPECT_EQ(recoloured->Picture(), (std::vector<uint16_t>{0, white, green, blue}));
}

TEST(OrlithMovie, ClockFollowsTheRateAndTheLongerOfPicturesAndSound) {
  TMovieSpec spec;
  spec.Width = 2;
  spec.Height = 1;
  for (uint32_t i = 0; i < 10; ++i) spec.Palette.push_back(0x100000 * (i + 1));
  for (uint32_t i = 0; i < 10; ++i)
    spec.Frames.push_back(PlainFrame(2, 1, 1, [i](int, int) { return i; }));
  const auto ten = TOrlithMovie::FromBytes(WriteMovie(spec));
  EXPECT_FALSE(ten->HasSound());
  const TPlayback shown = Play(*ten, 60);
  ASSERT_EQ(shown.Pictures.size(), 60u);  // 10 frames at 10 a second.
  for (uint64_t tick : {0u, 5u, 6u, 59u})
    EXPECT_EQ(shown.Pictures[tick][0], Rgb565(spec.Palette[tick / 6])) << tick;
  EXPECT_TRUE(shown.Sound.empty());
  EXPECT_FALSE(ten->AdvanceTo(600, 60, {}));
  EXPECT_EQ(ten->Picture()[0], Rgb565(spec.Palette[9]));  // The last picture stays.

  spec.Rate = 15;  // 7.5 frames a second: 3 frames last 0.4 s.
  spec.Scale = 2;
  spec.Frames.resize(3);
  EXPECT_EQ(Play(*TOrlithMovie::FromBytes(WriteMovie(spec)), 60).Pictures.size(), 24u);

  // Two frames at 10 a second with one second of sound: the sound decides.
  spec.Rate = 10;
  spec.Scale = 1;
  spec.Frames.resize(2);
  spec.SoundRate = 8000;
  Bytes samples;
  for (int i = 0; i < 4000; ++i) Le16(samples, uint32_t(i % 2 ? 8000 : -8000));
  spec.SoundChunks = {samples, samples};
  const auto sounding = TOrlithMovie::FromBytes(WriteMovie(spec));
  ASSERT_TRUE(sounding->HasSound());
  const TPlayback heard = Play(*sounding, 60);
  EXPECT_EQ(heard.Pictures.size(), 60u);
  // One second at 44.1 kHz, both channels alike, and loud.
  EXPECT_NEAR(double(heard.Sound.size()) / 2, 44100.0, 64.0);
  int peak = 0;
  for (size_t i = 0; i + 1 < heard.Sound.size(); i += 2) {
    ASSERT_EQ(heard.Sound[i], heard.Sound[i + 1]);
    peak = std::max(peak, std::abs(int(heard.Sound[i])));
  }
  EXPECT_GT(peak, 4000);
}

// A clip whose first picture is a red left half on blue, the last a green top half on
// white, and the ones between grey steps; with a tone of 440 Hz.
TMovieClip TestClip(int width, int height, int fps, int frames, int sampleRate, int seconds100) {
  TMovieClip clip;
  clip.Width = width;
  clip.Height = height;
  clip.FramesPerSecond = fps;
  for (int f = 0; f < frames; ++f) {
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint32_t c = 0x808080;
        if (f == 0) c = x < width / 2 ? 0xFF0000 : 0x0000FF;
        if (f == frames - 1) c = y < height / 2 ? 0x00FF00 : 0xFFFFFF;
        pixels[size_t(y) * size_t(width) + size_t(x)] = c;
      }
    clip.Frames.push_back(pixels);
  }
  clip.SampleRate = sampleRate;
  clip.Channels = 1;
  const int count = sampleRate * seconds100 / 100;
  for (int i = 0; i < count; ++i)
    clip.Sound.push_back(int16_t(12000 * std::sin(2 * 3.14159265358979 * 440 * i / sampleRate)));
  return clip;
}

// Within a lossy codec's reach of the colour (each channel of RGB565 back in 8 bits).
bool Near(uint16_t pixel, uint32_t colour, int tolerance = 40) {
  const int r = (pixel >> 11) << 3, g = ((pixel >> 5) & 63) << 2, b = (pixel & 31) << 3;
  return std::abs(r - int(colour >> 16)) <= tolerance &&
         std::abs(g - int((colour >> 8) & 255)) <= tolerance &&
         std::abs(b - int(colour & 255)) <= tolerance;
}

TEST(OrlithMovie, EveryCodecGamesCarryPlaysForItsLengthWithItsPicturesAndSound) {
  struct Case {
    const char* name;
    TMovieEncoding encoding;
    int fps;
  };
  const Case cases[] = {
      {"MPEG-1 with MPEG audio in a program stream",
       {TMovieContainer::Mpeg, TMovieVideoCodec::Mpeg1, TMovieSoundCodec::Mp2},
       25},
      {"Motion JPEG with PCM",
       {TMovieContainer::Avi, TMovieVideoCodec::Mjpeg, TMovieSoundCodec::Pcm16},
       10},
      {"Cinepak with IMA ADPCM",
       {TMovieContainer::Avi, TMovieVideoCodec::Cinepak, TMovieSoundCodec::ImaAdpcm},
       10},
      {"Microsoft Video 1 with Microsoft ADPCM",
       {TMovieContainer::Avi, TMovieVideoCodec::MsVideo1, TMovieSoundCodec::MsAdpcm},
       12},
      {"raw with 8-bit PCM",
       {TMovieContainer::Avi, TMovieVideoCodec::Raw, TMovieSoundCodec::Pcm8},
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    constexpr int kFrames = 20;
    const TMovieClip clip = TestClip(64, 48, c.fps, kFrames, 22050, 100 * kFrames / c.fps);
    const auto movie = TOrlithMovie::FromBytes(EncodeOrlithMovie(clip, c.encoding));
    ASSERT_EQ(movie->Width(), 64);
    ASSERT_EQ(movie->Height(), 48);
    ASSERT_TRUE(movie->HasSound());
    const TPlayback shown = Play(*movie, 60);
    // Its length on the 60 Hz clock: the sound may run a coder's block (up to about
    // 0.1 s of silence) longer than the pictures.
    const size_t ticks = size_t(kFrames * 60 / c.fps);
    EXPECT_GE(shown.Pictures.size(), ticks);
    EXPECT_LE(shown.Pictures.size(), ticks + 7);
    ASSERT_FALSE(shown.Pictures.empty());
    const std::vector<uint16_t>& first = shown.Pictures.front();
    const std::vector<uint16_t>& last = shown.Pictures.back();
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{60, 44}, std::pair{20, 30}}) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      const size_t at = size_t(y) * 64 + size_t(x);
      EXPECT_TRUE(Near(first[at], x < 32 ? 0xFF0000 : 0x0000FF)) << std::hex << first[at];
      EXPECT_TRUE(Near(last[at], y < 24 ? 0x00FF00 : 0xFFFFFF)) << std::hex << last[at];
    }
    // The middle shows grey, and the frame before the last is still grey.
    EXPECT_TRUE(Near(shown.Pictures[ticks / 2][0], 0x808080));
    EXPECT_TRUE(Near(shown.Pictures[ticks - 60 / c.fps - 1][64 * 47], 0x808080));
    // The tone: its length, its level, and a wave that crosses zero 880 times a second.
    const double seconds = double(kFrames) / c.fps;
    EXPECT_GE(double(shown.Sound.size()) / 2 / 44100, seconds - 0.03);
    EXPECT_LE(double(shown.Sound.size()) / 2 / 44100, seconds + 0.11);
    int peak = 0, crossings = 0, side = 0;
    for (size_t i = 0; i < shown.Sound.size(); i += 2) {
      const int sample = shown.Sound[i];
      peak = std::max(peak, std::abs(sample));
      // A crossing counts once the wave is well past zero: coder noise does not count.
      const int now = sample > 3000 ? 1 : sample < -3000 ? -1 : side;
      if (side != 0 && now != side) ++crossings;
      side = now;
    }
    EXPECT_GT(peak, 9000);
    EXPECT_LT(peak, 15000);
    EXPECT_NEAR(crossings / seconds, 880, 40);
  }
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

TEST(OrlithMovie, DamagedFilesFailWithTheReasonOrPlayWhatIsWhole) {
  const Bytes good = WriteMovie(SmallMovie());
  TMovieSpec huge = SmallMovie();
  huge.Width = 5000;
  TMovieSpec wide = SmallMovie();
  wide.Width = 60000;
  wide.Height = 60000;
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"not a movie", Bytes(64, 'x')},          {"empty", Bytes{}},
      {"too short", Bytes{'R', 'I', 'F', 'F'}}, {"a picture too large", WriteMovie(huge)},
      {"60000 x 60000", WriteMovie(wide)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      TOrlithMovie::FromBytes(c.bytes);
      ADD_FAILURE() << "opened";
    } catch (const EOrlithMovieError& error) {
      EXPECT_GT(std::string(error.what()).size(), 3u) << "a reason";
    }
  }

  // Cut anywhere, a file either fails as a whole or plays what is whole (under the
  // address sanitizer this also shows that no read runs past the bytes).
  for (size_t size = 0; size <= good.size(); size += 7) {
    SCOPED_TRACE(size);
    std::unique_ptr<TOrlithMovie> movie;
    try {
      movie = TOrlithMovie::FromBytes(Bytes(good.begin(), good.begin() + long(size)));
    } catch (const EOrlithMovieError&) {
      continue;
    }
    EXPECT_LE(Play(*movie, 60).Pictures.size(), 18u);
  }
  const auto whole = TOrlithMovie::FromBytes(good);
  const TPlayback shown = Play(*whole, 60);
  ASSERT_EQ(shown.Pictures.size(), 18u);
  EXPECT_EQ(shown.Pictures[17][0], Rgb565(0x708090));

  // A frame shorter than its picture leaves the picture before it.
  TMovieSpec shortFrame = SmallMovie();
  shortFrame.Frames[1].resize(5);
  const TPlayback damaged = Play(*TOrlithMovie::FromBytes(WriteMovie(shortFrame)), 60);
  ASSERT_EQ(damaged.Pictures.size(), 18u);
  EXPECT_EQ(damaged.Pictures[6], damaged.Pictures[0]);
  EXPECT_EQ(damaged.Pictures[12][0], Rgb565(0x708090));
}

// A header may claim any sound rate: one far from what files use leaves the movie silent
// (resampling it would cost seconds or gigabytes) and its pictures play as ever.
TEST(OrlithMovie, SoundAtARateNoFileUsesIsLeftOut) {
  const struct {
    int rate;
    bool heard;
  } cases[] = {{1, false},     {999, false},    {1000, true},     {8000, true},
               {384000, true}, {384001, false}, {33576482, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    TMovieSpec spec = SmallMovie();
    spec.SoundRate = c.rate;
    const auto movie = TOrlithMovie::FromBytes(WriteMovie(spec));
    EXPECT_EQ(movie->HasSound(), c.heard);
    const TPlayback shown = Play(*movie, 60);
    EXPECT_EQ(!shown.Sound.empty(), c.heard);
    ASSERT_GE(shown.Pictures.size(), 18u);
    EXPECT_EQ(shown.Pictures[17][0], Rgb565(0x708090));
  }
}

TEST(OrlithMovie, OpensFilesAndReportsTheSystemsTextForOnesThatCannotBe) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("talmor_movie_" + std::to_string(::getpid()) + ".avi");
  WriteFile(path, WriteMovie(SmallMovie()));
  EXPECT_EQ(Play(*TOrlithMovie::OpenFile(path.string()), 60).Pictures.size(), 18u);
  std::filesystem::remove(path);
  for (const std::string& name :
       {path.string(), std::string(), std::filesystem::temp_directory_path().string()}) {
    SCOPED_TRACE(name);
    try {
      TOrlithMovie::OpenFile(name);
      ADD_FAILURE() << "opened";
    } catch (const EOrlithMovieError& error) {
      EXPECT_TRUE(std::string(error.what()) == "No such file or directory" ||
                  std::string(error.what()) == "Is a directory")
          << error.what();
    }
  }
}

}  // namespace
