/*
 * Tests the battle animation graphic. SetAnimation builds per-frame screen and target flash tables
 * from the animation's timings, PlayFrameSounds hands each frame's sounds to the PlaySound
 * callback, and DrawFrame draws the frame's visible cells from a picture sheet loaded by the
 * animation's file name. The graphic reads the animation through the pointer it is given, so
 * timings added after SetAnimation still change BattleFrameCount and the sounds that are played.
 */
#include "graphics/GR_Animation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/LD_Animation.h"
#include "world/WorldRig.h"

namespace {

// The flash colour is fixed at (31, 2, 3); scope picks the table, 1 for target and 2 for screen in
// the cases below, and 0 writes to neither.
TRuxAnimationTimingItem& AddTiming(TRuxAnimationItem& animation, int frame, uint8_t scope,
                                   int strength, const std::string& sound = "(OFF)") {
  TRuxAnimationTimingItem& timing = *animation.Timings.AddNew();
  timing.Frame = frame;
  timing.FlashScope = scope;
  timing.FlashRed = 31;
  timing.FlashGreen = 2;
  timing.FlashBlue = 3;
  timing.FlashStrength = strength;
  timing.Sound.Name = sound;
  return timing;
}

std::vector<int> Strengths(const std::vector<TRuxAnimationFlash>& flashes) {
  std::vector<int> strengths;
  for (const TRuxAnimationFlash& flash : flashes) strengths.push_back(flash.Strength);
  return strengths;
}

TEST(GR_Animation, FlashesBeginStrongAndFadeOverSixFrames) {
  struct Case {
    const char* name;
    std::vector<std::array<int, 3>> timings;  // frame, scope, strength
    std::vector<int> screen, target;          // 30 entries: 20 frames + 10
  };
  auto table = [](std::initializer_list<std::pair<int, int>> set) {
    std::vector<int> values(30, 0);
    for (const auto& [index, value] : set) values[size_t(index)] = value;
    return values;
  };
  // A timing at frame f with strength s fills entries f - 1 to f + 4 with s * (7 - k) / 6 for k =
  // 0 to 5, capped at 31. For example, s = 18 at frame 3 gives 21, 18, 15, 12, 9, 6 from entry 2,
  // and s = 31 gives 36 capped to 31, then 31, 25, 20, 15, 10. Later timings overwrite earlier
  // ones, and entries past 29 are dropped.
  const Case cases[] = {
      {"screen on frame 3",
       {{3, 2, 18}},
       table({{2, 21}, {3, 18}, {4, 15}, {5, 12}, {6, 9}, {7, 6}}),
       table({})},
      {"capped at 31",
       {{1, 1, 31}},
       table({}),
       table({{0, 31}, {1, 31}, {2, 25}, {3, 20}, {4, 15}, {5, 10}})},
      {"later overwrites",
       {{2, 2, 12}, {4, 2, 6}},
       table({{1, 14}, {2, 12}, {3, 7}, {4, 6}, {5, 5}, {6, 4}, {7, 3}, {8, 2}}),
       table({})},
      {"type 0 writes nothing", {{5, 0, 20}}, table({}), table({})},
      {"past the end", {{29, 2, 12}, {40, 1, 12}}, table({{28, 14}, {29, 12}}), table({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRuxAnimationItem animation(1);
    for (const auto& [frame, scope, strength] : c.timings)
      AddTiming(animation, frame, uint8_t(scope), strength);
    TRuxAnimationGraphic graphic;
    graphic.SetAnimation(&animation, false);
    EXPECT_EQ(Strengths(graphic.ScreenFlashes), c.screen);
    EXPECT_EQ(Strengths(graphic.TargetFlashes), c.target);
    graphic.BuildFlashes(true);  // Without flashes: all zero.
    EXPECT_EQ(Strengths(graphic.ScreenFlashes), table({}));
  }
  TRuxAnimationItem animation(1);
  AddTiming(animation, 3, 2, 18);
  TRuxAnimationGraphic graphic;
  graphic.SetAnimation(&animation, false);
  // Entry 2 carries the timing's colour with the raised strength 21; an index outside the table
  // gives an empty flash.
  EXPECT_EQ(graphic.ScreenFlashAt(2), (TRuxAnimationFlash{31, 2, 3, 21}));
  EXPECT_EQ(graphic.ScreenFlashAt(-1), TRuxAnimationFlash{});
}

TEST(GR_Animation, SoundsPlayOnTheirFrameAndBattleFrameCount) {
  worldtest::TWorldRig rig;
  TRuxAnimationItem animation(1);
  TRuxAnimationGraphic graphic;
  std::vector<std::string> played;
  graphic.PlaySound = [&](const std::string& path, int volume, int, int) {
    played.push_back(std::filesystem::path(path).stem().string() + "@" + std::to_string(volume));
  };
  graphic.SetAnimation(&animation, false);
  EXPECT_EQ(graphic.BattleFrameCount(), 0);
  // Volume defaults to 100 unless it is set, and "(OFF)" plays nothing.
  AddTiming(animation, 1, 0, 0, "Swish").Sound.Volume = 80;
  AddTiming(animation, 2, 0, 0, "(OFF)");
  AddTiming(animation, 2, 0, 0, "Clang");
  AddTiming(animation, 2, 0, 0, "Boom");
  for (int frame = 0; frame < 3; ++frame) graphic.PlayFrameSounds(frame);
  EXPECT_EQ(played, (std::vector<std::string>{"Swish@80", "Clang@100", "Boom@100"}));
  // The count follows the highest timing frame, 2 here, and stops at 20 for a timing at frame 25.
  EXPECT_EQ(graphic.BattleFrameCount(), 2);
  AddTiming(animation, 25, 0, 0);
  EXPECT_EQ(graphic.BattleFrameCount(), 20);
}

TEST(GR_Animation, FrameCellsAreDrawnZoomedAroundThePointAndThePictureLoadsOnce) {
  worldtest::TWorldRig rig;
  // Cell 0 of index 5, cell 1 of index 9 (the second 96 x 96 square).
  rig.WritePicture("Burst", 192, 96, [](int x, int) { return x < 96 ? 5 : 9; });
  TRuxAnimationItem animation(1);
  animation.FileName = "Burst";
  TRuxAnimationCellItem& first = *animation.Frames.Items(0)->Cells.AddNew();
  first.Visible = true;
  first.CellIndex = 1;
  first.Zoom = 50;
  TRuxAnimationCellItem& hidden = *animation.Frames.Items(0)->Cells.AddNew();
  hidden.Visible = false;
  hidden.Zoom = 100;
  TRuxAnimationGraphic graphic;
  graphic.SetAnimation(&animation, false);
  TOrlithBoard board;
  graphic.DrawFrame(board, 100, 0, 80);
  // Half size: 48 x 48 around (100, 80), from (76, 56).
  int lit = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) lit += board.Pixel(x, y) != 0;
  // Only the zoomed visible cell lights pixels; the hidden cell adds none.
  EXPECT_EQ(lit, 48 * 48);
  EXPECT_NE(board.Pixel(76, 56), 0);
  EXPECT_EQ(board.Pixel(75, 56), 0);
  const uint16_t secondCell = board.Pixel(100, 80);

  // The same picture again is not read again: a removed file goes unnoticed.
  std::filesystem::remove(rig.Folder() + "/data/Burst.png");
  EXPECT_NO_THROW(graphic.SetAnimation(&animation, false));
  // A missing picture is a warning: nothing is drawn, the battle goes on.
  animation.FileName = "Gone";
  EXPECT_NO_THROW(graphic.SetAnimation(&animation, false));
  EXPECT_TRUE(graphic.Sheet.IsEmptyRegion(graphic.Sheet.GetRect()));

  // A screen flash in the frame flashes the cells too.
  animation.FileName = "Burst";
  // The file was removed above and the name was switched to "Gone", so the picture is written
  // again before it is set.
  rig.WritePicture("Burst", 192, 96, [](int x, int) { return x < 96 ? 5 : 9; });
  // Frame 1 maps to entry 0, so frame 0, drawn below, carries the full-strength screen flash.
  AddTiming(animation, 1, 2, 31);
  graphic.SetAnimation(&animation, false);
  board.Clear();
  graphic.DrawFrame(board, 100, 0, 80);
  EXPECT_NE(board.Pixel(100, 80), secondCell);
  board.Clear();
  // Drawn directly with these arguments, the cell skips the flash and keeps its plain colour.
  graphic.DrawAnimCell(board, 100, false, 0, 0, 80);
  EXPECT_EQ(board.Pixel(100, 80), secondCell);
}

}  // namespace
