// The built player playing movies from a map event: a compressed movie found under its
// second extension, shown at twice its size for its length with its sound in the audio
// output, and a broken movie skipped with a warning while the list goes on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "data/DataBaseObj.h"
#include "data/LD_Event.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "device/OrlithBitmap.h"
#include "device/OrlithMovieWriter.h"
#include "device/OrlithPng.h"
#include "fixtures/FileText.h"
#include "fixtures/FixtureFiles.h"
#include "fixtures/PlayerRun.h"
#include "interpreter/EventCode.h"

namespace fs = std::filesystem;
using namespace fixture_files;

namespace {

constexpr int kFps = 25, kFrames = 25;  // One second.
constexpr int kLeft = 80, kTop = 60, kWidth = 80, kHeight = 60;

// First picture: red left half, blue right half; last: green top, white bottom; grey
// between. A 440 Hz tone for the whole second.
TMovieClip Clip() {
  TMovieClip clip;
  clip.Width = kWidth;
  clip.Height = kHeight;
  clip.FramesPerSecond = kFps;
  for (int f = 0; f < kFrames; ++f) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        pixels.push_back(f == 0             ? (x < kWidth / 2 ? 0xFF0000u : 0x0000FFu)
                         : f == kFrames - 1 ? (y < kHeight / 2 ? 0x00FF00u : 0xFFFFFFu)
                                            : 0x808080u);
    clip.Frames.push_back(pixels);
  }
  clip.SampleRate = 22050;
  clip.Channels = 1;
  for (int i = 0; i < 22050; ++i)
    clip.Sound.push_back(int16_t(12000 * std::sin(2 * 3.14159265358979 * 440 * i / 22050)));
  return clip;
}

// One map whose autorun event sets variable 1, plays "Clip" twice as large as it is,
// sets variable 2, plays "Broken", sets variable 3 and erases itself.
void WriteGame(const fs::path& folder) {
  const fs::path data = folder / "data";
  fs::create_directories(data);
  const auto set = [](int variable, int value) {
    return Line(ecChangeVariables, 0, {0, variable, 0, 0, 0, value});
  };
  TRuxDataBase db;
  SetUpOneActor(db, "Ren");
  WriteDatabase(data, db);
  TRuxMapTree tree;
  SetUpOneMapTree(tree, "Cinema", 5, 5);
  WriteTree(data, tree);
  TRuxMap map(1);
  SetUpFloor(map, 20, 15, 5000);
  TRuxEventItem& event = *map.Events.GetOrCreate(1);
  event.X = 1;
  event.Y = 1;
  TRuxEventPageItem& page = event.Pages.Get(1);
  page.Trigger = 3;  // Autorun.
  page.Commands =
      Lines({set(1, 1), Line(ecPlayMovie, 0, {0, kLeft, kTop, 2 * kWidth, 2 * kHeight}, "Clip"),
             set(2, 2), Line(ecPlayMovie, 0, {0, 0, 0, 320, 240}, "Broken"), set(3, 3),
             Line(ecEraseEvent, 0)});
  map.SaveMapFile((folder / TRuxBaseMapUnit::MapFileName(1)).string());
  WriteBytes(data / "Clip.mpg",
             EncodeOrlithMovie(
                 Clip(), {TMovieContainer::Mpeg, TMovieVideoCodec::Mpeg1, TMovieSoundCodec::Mp2}));
  WriteBytes(data / "Broken.avi", std::vector<uint8_t>(300, 'x'));
}

std::array<int, 3> PixelAt(const fs::path& png, int x, int y) {
  const std::string bytes = ReadFile(png);
  TOrlithPng picture;
  picture.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  const uint8_t* pixel = picture.Pixels().data() + size_t(y) * picture.RowBytes() + size_t(x) * 3;
  return {pixel[2], pixel[1], pixel[0]};
}

bool Near(const std::array<int, 3>& pixel, uint32_t colour) {
  return std::abs(pixel[0] - int(colour >> 16)) <= 40 &&
         std::abs(pixel[1] - int((colour >> 8) & 255)) <= 40 &&
         std::abs(pixel[2] - int(colour & 255)) <= 40;
}

class MoviePlayback : public testing::Test {
protected:
  void SetUp() override {
    fs::remove_all(m_root);
    WriteGame(m_root / "game");
    player_run::MarkComplete(m_root / "game");
  }
  void TearDown() override { fs::remove_all(m_root); }
  const fs::path m_root =
      fs::temp_directory_path() / ("talmor_movie_run_" + std::to_string(::getpid()));
};

TEST_F(MoviePlayback, ACompressedMoviePlaysForItsLengthWithItsSoundAndABrokenOneIsSkipped) {
  ASSERT_TRUE(fs::exists(player_run::PlayerPath()));
  // A screenshot of every tick, to find where the movie begins and ends.
  constexpr int kTicks = 240;
  std::string options = "--audio-out '" + (m_root / "out.wav").string() + "' 2>'" +
                        (m_root / "errors.txt").string() + "'";
  for (int tick = 1; tick <= kTicks; ++tick)
    options += " --screenshot " + std::to_string(tick) + ":'" +
               (m_root / std::string("s").append(std::to_string(tick)).append(".png")).string() +
               "'";
  const nlohmann::json dump =
      player_run::RunTestPlay(m_root / "game", m_root, "60 decision\n", kTicks, options);
  ASSERT_TRUE(dump["error"].is_null()) << dump.dump();
  // The list went on past the movie that could not be played, which was named.
  EXPECT_EQ(dump["variables"], nlohmann::json::parse(R"({"1": 1, "2": 2, "3": 3})")) << dump.dump();
  const std::string errors = ReadFile(m_root / "errors.txt");
  EXPECT_NE(errors.find("cannot play movie \"data/Broken.avi\": "), std::string::npos) << errors;

  // Inside the rectangle: the first picture at once, twice as large, then grey, then the
  // last picture, for 60 ticks in all; outside it the map stays.
  // Appended, not "s" + ...: a false restrict warning of GCC 12 at -O3.
  const auto shot = [&](int tick) {
    return m_root / std::string("s").append(std::to_string(tick)).append(".png");
  };
  int first = 0;
  for (int tick = 1; tick <= kTicks && !first; ++tick)
    if (Near(PixelAt(shot(tick), kLeft + 10, kTop + 10), 0xFF0000)) first = tick;
  ASSERT_GT(first, 0) << "the movie never showed";
  EXPECT_TRUE(Near(PixelAt(shot(first), kLeft + 2 * kWidth - 10, kTop + 10), 0x0000FF));
  EXPECT_TRUE(Near(PixelAt(shot(first + 30), kLeft + 10, kTop + 10), 0x808080));
  // The movie lasts its second (60 ticks), or a few ticks more while the sound coder's
  // last block plays out under the last picture.
  int end = first + 30;
  while (end <= kTicks && (Near(PixelAt(shot(end), kLeft + 10, kTop + 10), 0x808080) ||
                           Near(PixelAt(shot(end), kLeft + 10, kTop + 10), 0x00FF00)))
    ++end;
  const int last = end - 1;
  EXPECT_GE(end - first, 60);
  EXPECT_LE(end - first, 64);
  ASSERT_LT(end, kTicks);
  EXPECT_TRUE(Near(PixelAt(shot(last), kLeft + 10, kTop + 10), 0x00FF00));
  EXPECT_TRUE(Near(PixelAt(shot(last), kLeft + 10, kTop + 2 * kHeight - 10), 0xFFFFFF));
  // Frame 23 shows until 2.4 x 24 ticks in, then the last one.
  EXPECT_TRUE(Near(PixelAt(shot(first + 57), kLeft + 10, kTop + 10), 0x808080));
  EXPECT_TRUE(Near(PixelAt(shot(first + 58), kLeft + 10, kTop + 10), 0x00FF00));
  EXPECT_EQ(PixelAt(shot(first), kLeft - 1, kTop - 1),
            PixelAt(shot(first - 1), kLeft - 1, kTop - 1));

  // The tone sounds while the movie shows, and only then: 440 Hz, both channels.
  const std::string wave = ReadFile(m_root / "out.wav");
  ASSERT_EQ(wave.size(), 44u + size_t(kTicks) * 735 * 4);
  const auto sample = [&](size_t frame, int channel) {
    const size_t at = 44 + frame * 4 + size_t(channel) * 2;
    return int(int16_t(uint16_t(uint8_t(wave[at]) | uint8_t(wave[at + 1]) << 8)));
  };
  int peakBefore = 0, peak = 0, crossings = 0, side = 0;
  for (size_t frame = 0; frame < size_t(first - 1) * 735; ++frame)
    peakBefore = std::max(peakBefore, std::abs(sample(frame, 0)));
  const size_t start = size_t(first - 1) * 735 + 2000, stop = size_t(first + 59) * 735 - 2000;
  for (size_t frame = start; frame < stop; ++frame) {
    peak = std::max(peak, std::abs(sample(frame, 1)));
    // A crossing counts once the wave is well past zero: coder noise does not count.
    const int now = sample(frame, 0) > 3000 ? 1 : sample(frame, 0) < -3000 ? -1 : side;
    if (side != 0 && now != side) ++crossings;
    side = now;
  }
  EXPECT_EQ(peakBefore, 0);
  EXPECT_GT(peak, 9000);
  EXPECT_NEAR(crossings * 44100.0 / double(stop - start), 880, 40);
  int peakAfter = 0;
  for (size_t frame = size_t(end + 1) * 735; frame < size_t(kTicks) * 735; ++frame)
    peakAfter = std::max(peakAfter, std::abs(sample(frame, 0)));
  EXPECT_EQ(peakAfter, 0);
}

}  // namespace
