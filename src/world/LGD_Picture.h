// Event pictures: twenty numbered pictures that events show, move, rotate,
// wave and erase over the map.
#pragma once

#include <cstdint>
#include <string>

#include "data/Catalog.h"
#include "device/OrlithSheet.h"

class TRuxgPictureItem final : public TCatalogItem {
public:
  enum : int32_t { kEffectNone = 0, kEffectRotation = 1, kEffectWave = 2 };
  static constexpr int kWavePeriod = 32;

  explicit TRuxgPictureItem(int32_t id);

  // Saved fields to their defaults; the sheet is left as it is.
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  // The record read, then the picture file loaded again (its errors pass on).
  void LoadFromStream(TMemoryStream& stream) override;

  // Sets every value and loads the file through the resource lookup; a file
  // that cannot be found or read raises the loader's error. A name that the
  // lookup refuses (a path reaching outside the data folders) shows nothing.
  void Show(const std::string& fileName, double x, double y, bool scrollsWithMap,
            double magnification, double transparency, bool useTransparentColor, double red,
            double green, double blue, double saturation, int effect, double strength);
  // A gradual change over frames; the effect changes only as the rules of
  // Update allow (a move cannot start an effect on a picture shown without one).
  void Move(double x, double y, int magnification, int transparency, int red, int green, int blue,
            int saturation, int effect, int strength, int frames);
  // No file and an empty sheet; every other value stays.
  void Erase();
  // Every frame, with or without a file.
  void Update();
  // With the screen's flash (not its tint) and its shake.
  void Draw(TOrlithBoard& board);

  // The map scrolled by (dx, dy), 1/16 pixel, right and down positive: a picture fixed
  // to the map moves the other way, its target with it; others stay.
  void ScrollWithMap(int64_t dx, int64_t dy);

  bool IsShown() const { return !FileName.empty(); }

  TOrlithSheet Sheet;  // AutoSize; not saved, reloaded from FileName.
  std::string FileName;
  double StartX, StartY;
  double X, Y;  // The centre, screen pixels.
  bool ScrollsWithMap;
  double Magnification;  // Percent.
  double Transparency;   // Percent: 0 opaque, 100 invisible.
  bool UseTransparentColor;
  double Red, Green, Blue, Saturation;
  int32_t Effect;
  double EffectStrength;  // Rotation speed (angle units per frame) or wave strength.
  double TargetX, TargetY;
  int32_t TargetMagnification;
  int32_t TargetTransparency;
  int32_t TargetRed, TargetGreen, TargetBlue, TargetSaturation;
  int32_t TargetStrength;
  int32_t FramesLeft;
  double Angle;  // 256 units per turn.
  int32_t WavePhase;

private:
  void LoadSheet();
};

class TRuxgPicture final : public TCatalogOf<TRuxgPictureItem> {
public:
  static constexpr int kCount = 20;

  // Pictures 1..20.
  TRuxgPicture();

  // Clearing the game state keeps the pictures as they are and only makes sure
  // that 1..20 exist; the first teleport of a new game erases them.
  void EnsurePictures();
  // After a read the twenty pictures exist whatever the save held.
  void LoadFromStream(TMemoryStream& stream) override;

  // Pictures 1..20 in ID order: a higher ID is drawn over a lower one.
  void Update();
  void Draw(TOrlithBoard& board);
  void EraseAll();
  void ScrollWithMap(int64_t dx, int64_t dy);

private:
  template <class TAction>
  void ForEach(TAction action);
};

// The one instance, created by the save-data container.
extern TRuxgPicture* RuxgPicture;
