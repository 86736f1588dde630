// The built player on the movement fixture game with its two map events: the
// person drawn on the screenshot, the party stopped by it, the sign started by
// the decision key, all seen through the state dump.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "device/OrlithBitmap.h"
#include "device/OrlithPng.h"
#include "fixtures/FileText.h"
#include "fixtures/MovementGame.h"
#include "fixtures/PlayerRun.h"

namespace fs = std::filesystem;

namespace {

// Red, green, blue of a screenshot pixel (the reader keeps truecolour as BGR).
std::array<int, 3> PixelAt(const TOrlithBitmap& picture, int x, int y) {
  const uint8_t* pixel = picture.Pixels().data() + size_t(y) * picture.RowBytes() + size_t(x) * 3;
  return {pixel[2], pixel[1], pixel[0]};
}

}  // namespace

TEST(LGD_EventRun, PersonIsDrawnAndBlocksAndTheDecisionKeyStartsTheSign) {
  const fs::path root =
      fs::temp_directory_path() / ("talmor_event_run_" + std::to_string(::getpid()));
  fs::remove_all(root);
  movement_game::Write(root / "game");
  player_run::MarkComplete(root / "game");
  // New game at 60; left from (5, 7) until the person at (3, 7) stops the
  // party; the decision key at the person (no commands) starts nothing; down
  // until the sign at (4, 9) stops it; the decision key starts the sign.
  ASSERT_TRUE(fs::exists(player_run::PlayerPath()));
  const nlohmann::json dump = player_run::RunTestPlay(
      root / "game", root, "60 decision\n250-300 left\n320 decision\n340-400 down\n420 decision\n",
      460, "--screenshot 240:'" + (root / "shot.png").string() + "'");
  ASSERT_TRUE(dump["error"].is_null()) << dump.dump();
  EXPECT_EQ(dump["party"]["x"], movement_game::kPersonX + 1) << dump.dump();
  EXPECT_EQ(dump["party"]["y"], movement_game::kSignY - 1);
  EXPECT_EQ(dump["party"]["facing"], 2);
  const nlohmann::json expected = nlohmann::json::parse(R"([
    {"id": 1, "x": 3, "y": 7, "page": 1, "started": false, "running": false, "active": true},
    {"id": 2, "x": 4, "y": 9, "page": 1, "started": false, "running": false, "active": true}
  ])");
  EXPECT_EQ(dump["events"], expected) << dump.dump();
  // The interpreter took the sign's list and ran it to its end.
  EXPECT_EQ(dump["variables"], nlohmann::json::parse(R"({"1": 1})"));

  // The person's 24 x 32 figure stands with its bottom centre at (56, 128).
  const std::string png = ReadFile(root / "shot.png");
  TOrlithPng picture;
  picture.LoadFromBytes(reinterpret_cast<const uint8_t*>(png.data()), png.size());
  ASSERT_EQ(picture.Width(), 320);
  const std::array<int, 3> red = {255, 0, 0};
  EXPECT_EQ(PixelAt(picture, 56, 112), red);
  EXPECT_EQ(PixelAt(picture, 44, 96), red);
  EXPECT_EQ(PixelAt(picture, 67, 127), red);
  EXPECT_NE(PixelAt(picture, 43, 112), red);
  EXPECT_NE(PixelAt(picture, 56, 128), red);
  fs::remove_all(root);
}
