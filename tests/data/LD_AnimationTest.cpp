/*
 * Checks the animation record and its catalog. A new or chunkless animation has twenty empty
 * frames, and timings and cells survive a save and load with identical bytes. Each catalog load
 * rebuilds items from the bytes alone, and failed lookups raise one message. SaveCatalog and
 * LoadCatalog move a whole catalog through a memory stream.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "data/LD_Animation.h"
#include "data/Messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes SaveCatalog(TCatalog& catalog) {
  TMemoryStream stream;
  catalog.SaveToStream(stream);
  return stream.TakeBytes();
}

// The bytes are taken by value so they can be moved into the stream. The position check catches a
// load that stops before the end of the saved data.
void LoadCatalog(TCatalog& catalog, Bytes bytes) {
  TMemoryStream stream(std::move(bytes));
  catalog.LoadFromStream(stream);
  EXPECT_EQ(stream.Position(), stream.Size());
}

}  // namespace

TEST(LD_Animation, NewAndChunklessAnimationsHaveTwentyEmptyFrames) {
  TRuxAnimationItem animation(1);
  // Frame IDs start at 1, so the twentieth frame, at position 19, has ID 20.
  ASSERT_EQ(animation.Frames.Count(), 20);
  EXPECT_EQ(animation.Frames.Items(19)->ID, 20);
  EXPECT_EQ(animation.Anchor, 2);

  // The list is first cut to one frame holding a cell. The checks below then show that a load with
  // no frames chunk rebuilds all twenty frames empty instead of keeping it.
  animation.Frames.Clear();
  animation.Frames.AddNew()->Cells.AddNew();
  animation.LoadFromBytes({0x00});  // No frames chunk.
  ASSERT_EQ(animation.Frames.Count(), 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(animation.Frames.Items(i)->Cells.Count(), 0);
}

TEST(LD_Animation, AnimationRoundTripsWithTimingsAndCells) {
  TRuxAnimationItem animation(4);
  animation.Name = "Fire";
  animation.FileName = "fire1";
  animation.Scope = 1;
  animation.Anchor = 0;
  TRuxAnimationTimingItem& timing = *animation.Timings.AddNew();
  timing.Frame = 3;
  timing.Sound.Name = "Flame";
  timing.Sound.Volume = 80;
  timing.FlashScope = 2;
  timing.FlashRed = 31;
  timing.FlashGreen = 10;
  timing.FlashBlue = 0;
  timing.FlashStrength = 20;
  timing.Shake = 1;
  TRuxAnimationCellItem& cell = *animation.Frames.Items(2)->Cells.AddNew();
  cell.Visible = false;
  cell.CellIndex = 7;
  cell.X = -40;
  cell.Y = 12;
  cell.Zoom = 150;
  cell.ToneRed = 200;
  cell.ToneGreen = 0;
  cell.ToneBlue = 50;
  cell.Saturation = 10;
  cell.Transparency = 60;

  const Bytes bytes = animation.SaveToBytes();
  TRuxAnimationItem copy(4);
  copy.LoadFromBytes(bytes);
  EXPECT_EQ(copy.Name, "Fire");
  EXPECT_EQ(copy.FileName, "fire1");
  EXPECT_EQ(copy.Scope, 1);
  EXPECT_EQ(copy.Anchor, 0);
  ASSERT_EQ(copy.Timings.Count(), 1);
  const TRuxAnimationTimingItem& t = *copy.Timings.Items(0);
  EXPECT_EQ(t.Frame, 3);
  EXPECT_EQ(t.Sound.Name, "Flame");
  EXPECT_EQ(t.Sound.Volume, 80);
  EXPECT_EQ(t.FlashScope, 2);
  EXPECT_EQ(t.FlashRed, 31);
  EXPECT_EQ(t.FlashGreen, 10);
  EXPECT_EQ(t.FlashBlue, 0);
  EXPECT_EQ(t.FlashStrength, 20);
  EXPECT_EQ(t.Shake, 1);
  ASSERT_EQ(copy.Frames.Count(), 20);
  ASSERT_EQ(copy.Frames.Items(2)->Cells.Count(), 1);
  const TRuxAnimationCellItem& c = *copy.Frames.Items(2)->Cells.Items(0);
  EXPECT_FALSE(c.Visible);
  EXPECT_EQ(c.CellIndex, 7);
  EXPECT_EQ(c.X, -40);
  EXPECT_EQ(c.Y, 12);
  EXPECT_EQ(c.Zoom, 150);
  EXPECT_EQ(c.ToneRed, 200);
  EXPECT_EQ(c.ToneGreen, 0);
  EXPECT_EQ(c.ToneBlue, 50);
  EXPECT_EQ(c.Saturation, 10);
  EXPECT_EQ(c.Transparency, 60);
  // Saving the loaded copy must give the same bytes, so no field is lost or reordered in the round
  // trip.
  EXPECT_EQ(copy.SaveToBytes(), bytes);
}

// A second load never reuses what the first one parsed: a changed database
// whose records have the same sizes reads as it is.
TEST(LD_Animation, EveryLoadParsesAfresh) {
  TRuxAnimation first, second;
  first.GetOrCreate(1)->Name = "Ice";
  first.GetOrCreate(2)->Name = "Bolt";
  second.GetOrCreate(1)->Name = "Fir";
  second.GetOrCreate(2)->Name = "Wind";
  const Bytes firstBytes = SaveCatalog(first), secondBytes = SaveCatalog(second);
  // Names of equal lengths, Ice with Fir and Bolt with Wind, keep both catalogs the same size, so
  // only their content differs.
  ASSERT_EQ(firstBytes.size(), secondBytes.size());

  TRuxAnimation animations;
  LoadCatalog(animations, firstBytes);
  animations.Get(1).Frames.Items(0)->Cells.AddNew();  // A change in memory only.
  LoadCatalog(animations, secondBytes);
  EXPECT_EQ(animations.Get(1).Name, "Fir");
  EXPECT_EQ(animations.Get(2).Name, "Wind");
  EXPECT_EQ(animations.Get(1).Frames.Items(0)->Cells.Count(), 0);
  LoadCatalog(animations, firstBytes);
  EXPECT_EQ(animations.GetAt(0).Name, "Ice");
}

TEST(LD_Animation, LookupsRaiseInvalidNameOfBattleAnimations) {
  TRuxAnimation animations;
  animations.GetOrCreate(1);
  // Covers a missing ID, a position one past the last item and a negative position; all three
  // raise the same message.
  const std::function<void()> lookups[] = {[&] { animations.Get(2); }, [&] { animations.GetAt(1); },
                                           [&] { animations.GetAt(-1); }};
  for (const auto& lookup : lookups) {
    try {
      lookup();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), Msg::kInvalidNameOfBattleAnimations);
    }
  }
}
