// A battle animation's graphic: its picture, the flashes each frame gives its
// target and the screen, one frame drawn at a point, and the frame's sounds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/OrlithSheet.h"

class TRuxAnimationItem;

// A flash: colour 0..31 per channel and strength 0..31; strength 0 is none.
struct TRuxAnimationFlash {
  int32_t Red = 0, Green = 0, Blue = 0, Strength = 0;
  bool operator==(const TRuxAnimationFlash&) const = default;
};

// The owner counts the game frames (two per animation frame), gives the
// flashes to its target and the screen and chooses where frames are drawn.
class TRuxAnimationGraphic {
public:
  static constexpr int kCellSize = 96, kCellsPerRow = 5;
  // Plays a sound file at volume, tempo and balance; the audio module's when
  // not set (nothing when the program has none).
  using TSoundPlayer =
      std::function<void(const std::string& path, int volume, int tempo, int balance)>;

  TRuxAnimationGraphic();
  TRuxAnimationGraphic(const TRuxAnimationGraphic&) = delete;
  TRuxAnimationGraphic& operator=(const TRuxAnimationGraphic&) = delete;

  // The record is not owned and must outlive its use here. Loads its picture
  // (unless it is the one loaded; the loader's errors pass on) and builds the
  // flash tables.
  void SetAnimation(const TRuxAnimationItem* animation, bool withoutFlashes);
  void Unload();
  void LoadSheet(const std::string& name);
  void BuildFlashes(bool withoutFlashes);
  // The caller keeps the frame within 0 .. frame count - 1; outside the table
  // the flash is none.
  TRuxAnimationFlash TargetFlashAt(int frame) const;
  TRuxAnimationFlash ScreenFlashAt(int frame) const;
  // The cells of the frame, centred on (x, y), later cells over earlier ones.
  void DrawFrame(TOrlithBoard& board, int x, int frame, int y);
  void DrawAnimCell(TOrlithBoard& board, int x, bool withFlash, int cell, int frame, int y);
  // The sounds timed to the frame (0-based), straight to the audio module.
  void PlayFrameSounds(int frame);
  // 0 without timings, else the last timing's frame, at most 20.
  int BattleFrameCount() const;
  // Frames of the animation set; 0 without one.
  int FrameCount() const;

  const TRuxAnimationItem* Animation = nullptr;
  std::string FileName;
  TOrlithSheet Sheet;
  std::vector<TRuxAnimationFlash> TargetFlashes;
  std::vector<TRuxAnimationFlash> ScreenFlashes;
  TSoundPlayer PlaySound;
};
