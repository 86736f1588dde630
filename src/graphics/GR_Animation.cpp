// Battle animation graphic: picture, flash tables, frame drawing and sounds.
#include "graphics/GR_Animation.h"

#include <algorithm>

#include "base/GameFolders.h"
#include "base/GamePictures.h"
#include "data/LD_Animation.h"
#include "device/Devices.h"
#include "device/OrlithAudio.h"

namespace {

// Entries past the last frame, so that a flash begun near the end can fade out.
constexpr int kFlashTail = 10;
constexpr int kFlashLength = 6;  // Positions F - 1 .. F + 4 of a timing on frame F.
// FlashScope values that choose the target table and the screen table; any other scope adds no
// flash.
constexpr uint8_t kFlashTarget = 1, kFlashScreen = 2;

// A frame below zero or past the table, tail included, reads as an empty flash.
TRuxAnimationFlash At(const std::vector<TRuxAnimationFlash>& flashes, int frame) {
  return frame >= 0 && size_t(frame) < flashes.size() ? flashes[size_t(frame)]
                                                      : TRuxAnimationFlash{};
}

}  // namespace

TRuxAnimationGraphic::TRuxAnimationGraphic() {
  Sheet.AutoSize = true;
  Sheet.Transparent = true;
}

// The sheet is reloaded only when the file name changes, but the flash tables are rebuilt on every
// call.
void TRuxAnimationGraphic::SetAnimation(const TRuxAnimationItem* animation, bool withoutFlashes) {
  Animation = animation;
  LoadSheet(animation ? animation->FileName : std::string());
  BuildFlashes(withoutFlashes);
}

// Clearing FileName makes the next LoadSheet reload even the same name.
void TRuxAnimationGraphic::Unload() {
  FileName.clear();
  Sheet.Clear();
}

void TRuxAnimationGraphic::LoadSheet(const std::string& name) {
  if (name == FileName) return;
  FileName = name;
  Sheet.Clear();
  LoadGamePicture(Sheet, name);
}

int TRuxAnimationGraphic::FrameCount() const { return Animation ? Animation->Frames.Count() : 0; }

void TRuxAnimationGraphic::BuildFlashes(bool withoutFlashes) {
  if (!Animation) return;
  // Both tables get one zeroed entry per frame plus the tail, so every frame reads as no flash
  // until a timing writes there.
  const size_t m = size_t(FrameCount()) + kFlashTail;
  TargetFlashes.assign(m, {});
  ScreenFlashes.assign(m, {});
  if (withoutFlashes) return;
  for (int t = 0; t < Animation->Timings.Count(); ++t) {
    const TRuxAnimationTimingItem& timing = *Animation->Timings.Items(t);
    std::vector<TRuxAnimationFlash>* table = timing.FlashScope == kFlashTarget   ? &TargetFlashes
                                             : timing.FlashScope == kFlashScreen ? &ScreenFlashes
                                                                                 : nullptr;
    if (!table) continue;
    // The flash's own frame gets 7/6 of its strength (at most 31), then 6/6 down to 2/6.
    const int64_t first = int64_t{timing.Frame} - 1;
    for (int64_t j = first; j < first + kFlashLength; ++j) {
      if (j < 0 || j >= int64_t(m)) continue;
      const int64_t strength = int64_t{timing.FlashStrength} * (int64_t{timing.Frame} + 6 - j) / 6;
      (*table)[size_t(j)] = {timing.FlashRed, timing.FlashGreen, timing.FlashBlue,
                             int32_t(std::min<int64_t>(31, strength))};
    }
  }
}

TRuxAnimationFlash TRuxAnimationGraphic::TargetFlashAt(int frame) const {
  return At(TargetFlashes, frame);
}

TRuxAnimationFlash TRuxAnimationGraphic::ScreenFlashAt(int frame) const {
  return At(ScreenFlashes, frame);
}

void TRuxAnimationGraphic::DrawFrame(TOrlithBoard& board, int x, int frame, int y) {
  if (!Animation) return;
  const TRuxAnimationPatternItem* pattern = Animation->Frames.Items(frame);
  if (!pattern) return;
  for (int i = 0; i < pattern->Cells.Count(); ++i)
    if (pattern->Cells.Items(i)->Visible) DrawAnimCell(board, x, true, i, frame, y);
}

void TRuxAnimationGraphic::DrawAnimCell(TOrlithBoard& board, int x, bool withFlash, int cell,
                                        int frame, int y) {
  if (!Animation) return;
  const TRuxAnimationPatternItem* pattern = Animation->Frames.Items(frame);
  const TRuxAnimationCellItem* c = pattern ? pattern->Cells.Items(cell) : nullptr;
  if (!c) return;
  // The screen flash is set or reset for every cell, so a cell never keeps the tone of a frame
  // drawn earlier.
  if (withFlash && frame >= 0 && size_t(frame) < ScreenFlashes.size()) {
    const TRuxAnimationFlash& flash = ScreenFlashes[size_t(frame)];
    Sheet.ScreenTone.SetFlash(flash.Red, flash.Green, flash.Blue, flash.Strength, true);
  } else {
    Sheet.ScreenTone.ResetColors(true);
  }
  Sheet.OwnTone.SetTone(c->ToneRed, c->ToneGreen, c->ToneBlue, c->Saturation, true);
  // Transparency is a percentage turned into 0..255 opacity: 0 gives 255, 50 gives 127, 100 gives
  // 0.
  Sheet.Opacity = int32_t((100 - int64_t{c->Transparency}) * 255 / 100);
  // Cells lie in rows of kCellsPerRow on the sheet: index i reads the square at column i mod
  // kCellsPerRow and row i div kCellsPerRow.
  const int left = (c->CellIndex % kCellsPerRow) * kCellSize,
            top = (c->CellIndex / kCellsPerRow) * kCellSize;
  // Zoom is a percentage, and the cell is scaled about its centre.
  board.DrawZoomed(double(x) + c->X, double(y) + c->Y, c->Zoom / 100.0, kCellSize / 2,
                   kCellSize / 2, {left, top, left + kCellSize, top + kCellSize}, Sheet);
}

void TRuxAnimationGraphic::PlayFrameSounds(int frame) {
  if (!Animation) return;
  for (int t = 0; t < Animation->Timings.Count(); ++t) {
    const TRuxAnimationTimingItem& timing = *Animation->Timings.Items(t);
    // Timing frames count from 1, so a sound set on frame F plays when zero-based frame F - 1 is
    // shown.
    if (int64_t{timing.Frame} != int64_t{frame} + 1 || timing.Sound.Name == TRuxSound::kOff)
      continue;
    const std::string path = FindResourceFile(timing.Sound.Name, TResourceKind::Sound);
    if (path.empty()) continue;  // A refused name, named in a warning by the lookup.
    // A PlaySound hook, when set, takes the place of the audio device.
    if (PlaySound) PlaySound(path, timing.Sound.Volume, timing.Sound.Tempo, timing.Sound.Balance);
    else if (OrlithAudio)
      OrlithAudio->PlaySoundEx(path, timing.Sound.Volume, timing.Sound.Tempo, timing.Sound.Balance);
  }
}

int TRuxAnimationGraphic::BattleFrameCount() const {
  if (!Animation || Animation->Timings.Count() == 0) return 0;
  // The last timing's frame, capped at 20, or 0 when there are no timings.
  return std::min(20, Animation->Timings.Items(Animation->Timings.Count() - 1)->Frame);
}
