// Battle animations: the frames of cells cut from an animation picture, and
// the sounds and flashes timed to them.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "data/LD_System.h"

// A sound and a flash at one frame of an animation.
class TRuxAnimationTimingItem : public TCatalogItem {
public:
  int32_t Frame;  // 1-based.
  TRuxSound Sound;
  uint8_t FlashScope;                       // 0 none, 1 the target, 2 the whole screen.
  int32_t FlashRed, FlashGreen, FlashBlue;  // 0..31.
  int32_t FlashStrength;                    // 0..31, fading out over 6 frames.
  int32_t Shake;

  explicit TRuxAnimationTimingItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

class TRuxAnimationTiming : public TCatalogOf<TRuxAnimationTimingItem> {};

// One cell of a frame: a 96 x 96 piece of the picture placed around the anchor.
class TRuxAnimationCellItem : public TCatalogItem {
public:
  bool Visible;
  int32_t CellIndex;                                 // Column CellIndex mod 5, row CellIndex div 5.
  int32_t X, Y;                                      // Offset from the anchor in pixels.
  int32_t Zoom;                                      // Percent.
  int32_t ToneRed, ToneGreen, ToneBlue, Saturation;  // Percent.
  int32_t Transparency;                              // Percent.

  explicit TRuxAnimationCellItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

class TRuxAnimationCell : public TCatalogOf<TRuxAnimationCellItem> {};

// One frame of an animation.
class TRuxAnimationPatternItem : public TCatalogItem {
public:
  TRuxAnimationCell Cells;

  explicit TRuxAnimationPatternItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override { Cells.Clear(); }
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

class TRuxAnimationPattern : public TCatalogOf<TRuxAnimationPatternItem> {};

class TRuxAnimationItem : public TCatalogItem {
public:
  static constexpr int kDefaultFrameCount = 20;

  std::string Name;
  std::string FileName;  // The animation picture: 96 x 96 cells, five per row.
  TRuxAnimationTiming Timings;
  uint8_t Scope;   // 0 plays on each target, any other value once for the screen.
  uint8_t Anchor;  // Vertical anchor on the target: 0 top, 1 middle, 2 bottom.
  TRuxAnimationPattern Frames;

  explicit TRuxAnimationItem(int32_t id) : TCatalogItem(id) { Clear(); }
  // Leaves 20 empty frames, IDs 1 to 20.
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

// Database section 19. Every load parses every animation afresh.
class TRuxAnimation : public TCatalogOf<TRuxAnimationItem> {
public:
  // Raise "Invalid Name Of Battle Animations" when there is no such animation.
  TRuxAnimationItem& Get(int32_t id) const;
  TRuxAnimationItem& GetAt(int position) const;
};
