// Event pictures: show, gradual moves, rotation and wave, drawing, map scrolling.
#include "world/LGD_Picture.h"

#include <cmath>
#include <limits>

#include "base/GameFolders.h"
#include "base/GamePictures.h"
#include "data/InputLimits.h"
#include "device/Extended.h"
#include "world/LGD_Screen.h"

TRuxgPicture* RuxgPicture = nullptr;

namespace {

// One step of a gradual change in extended precision; the last step lands on
// the target exactly.
double Approach(double current, double target, int32_t k) {
  // Each call closes 1/k of the gap. For example, from 0 toward 90 with k = 3, 2, 1, the value
  // goes 30, 60, 90.
  const TExtended c = current;
  return double(c + (static_cast<TExtended>(target) - c) / k);
}

// Nearest integer, ties to even. Values from a save can be anything: those
// beyond the integer range are held at its ends instead of overflowing.
int64_t Round(double value) {
  if (std::isnan(value)) return 0;
  // The limit lies inside the int64 range, so the conversion below is always defined, infinities
  // included.
  constexpr double kLimit = 4.0e18;
  if (value > kLimit) return int64_t(kLimit);
  if (value < -kLimit) return -int64_t(kLimit);
  return int64_t(std::nearbyint(value));
}

int RoundInt(double value) {
  const int64_t rounded = Round(value);
  constexpr int64_t kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  // After Round, the value is held to the int range the same way.
  return int(rounded < kMin ? kMin : rounded > kMax ? kMax : rounded);
}

}  // namespace

TRuxgPictureItem::TRuxgPictureItem(int32_t id) : TCatalogItem(id) {
  // AutoSize lets the sheet take the loaded image's dimensions.
  Sheet.AutoSize = true;
  Clear();
}

// These defaults match those declared in DescribeField.
void TRuxgPictureItem::Clear() {
  FileName.clear();
  StartX = StartY = X = Y = 0.0;
  ScrollsWithMap = false;
  Magnification = 100.0;
  Transparency = 0.0;
  UseTransparentColor = false;
  Red = Green = Blue = Saturation = 100.0;
  Effect = kEffectNone;
  EffectStrength = 0.0;
  TargetX = TargetY = 0.0;
  TargetMagnification = 100;
  TargetTransparency = 0;
  TargetRed = TargetGreen = TargetBlue = TargetSaturation = 100;
  TargetStrength = 0;
  FramesLeft = 0;
  Angle = 0.0;
  WavePhase = 0;
}

void TRuxgPictureItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareString("FileName", &FileName, true); break;
  case 2: field.DeclareDouble("StartX", &StartX, 0.0); break;
  case 3: field.DeclareDouble("StartY", &StartY, 0.0); break;
  case 4: field.DeclareDouble("X", &X, 0.0); break;
  case 5: field.DeclareDouble("Y", &Y, 0.0); break;
  case 6: field.DeclareBool("ScrollsWithMap", &ScrollsWithMap, false); break;
  case 7: field.DeclareDouble("Magnification", &Magnification, 100.0); break;
  case 8: field.DeclareDouble("Transparency", &Transparency, 0.0); break;
  case 9: field.DeclareBool("UseTransparentColor", &UseTransparentColor, false); break;
  case 11: field.DeclareDouble("Red", &Red, 100.0); break;
  case 12: field.DeclareDouble("Green", &Green, 100.0); break;
  case 13: field.DeclareDouble("Blue", &Blue, 100.0); break;
  case 14: field.DeclareDouble("Saturation", &Saturation, 100.0); break;
  case 15: field.DeclareInteger("Effect", &Effect, 0); break;
  case 16: field.DeclareDouble("EffectStrength", &EffectStrength, 0.0); break;
  case 31: field.DeclareDouble("TargetX", &TargetX, 0.0); break;
  case 32: field.DeclareDouble("TargetY", &TargetY, 0.0); break;
  case 33: field.DeclareInteger("TargetMagnification", &TargetMagnification, 100); break;
  case 34: field.DeclareInteger("TargetTransparency", &TargetTransparency, 0); break;
  case 41: field.DeclareInteger("TargetRed", &TargetRed, 100); break;
  case 42: field.DeclareInteger("TargetGreen", &TargetGreen, 100); break;
  case 43: field.DeclareInteger("TargetBlue", &TargetBlue, 100); break;
  case 44: field.DeclareInteger("TargetSaturation", &TargetSaturation, 100); break;
  case 46: field.DeclareInteger("TargetStrength", &TargetStrength, 0); break;
  case 51: field.DeclareInteger("FramesLeft", &FramesLeft, 0); break;
  case 52: field.DeclareDouble("Angle", &Angle, 0.0); break;
  case 53: field.DeclareInteger("WavePhase", &WavePhase, 0); break;
  }
}

void TRuxgPictureItem::LoadSheet() {
  // Released first: a name the lookup refuses resolves to no path and leaves
  // no earlier picture behind.
  Sheet.Release();
  LoadGamePicture(Sheet, FileName);
  // Transparency is set after loading, so it applies to the newly loaded picture.
  Sheet.Transparent = UseTransparentColor;
}

void TRuxgPictureItem::LoadFromStream(TMemoryStream& stream) {
  TCatalogItem::LoadFromStream(stream);
  // The rotation speed is taken as a whole number.
  EffectStrength = InputLimits::Real(EffectStrength, 0.0);
  // An empty name releases the sheet without looking up any file.
  if (FileName.empty()) Sheet.Release();
  else LoadSheet();
}

void TRuxgPictureItem::Show(const std::string& fileName, double x, double y, bool scrollsWithMap,
                            double magnification, double transparency, bool useTransparentColor,
                            double red, double green, double blue, double saturation, int effect,
                            double strength) {
  FileName = fileName;
  StartX = X = x;
  StartY = Y = y;
  ScrollsWithMap = scrollsWithMap;
  Magnification = magnification;
  Transparency = transparency;
  UseTransparentColor = useTransparentColor;
  Red = red;
  Green = green;
  Blue = blue;
  Saturation = saturation;
  Effect = effect;
  // Without an effect, the strength is 0, so a later switch to no effect has no rotation left to
  // finish.
  EffectStrength = effect == kEffectNone ? 0.0 : strength;

  // Targets equal to the current values keep Update from moving anything until Move sets new ones.
  // The integer targets are rounded copies.
  TargetX = X;
  TargetY = Y;
  TargetMagnification = RoundInt(Magnification);
  TargetTransparency = RoundInt(Transparency);
  TargetRed = RoundInt(Red);
  TargetGreen = RoundInt(Green);
  TargetBlue = RoundInt(Blue);
  TargetSaturation = RoundInt(Saturation);
  TargetStrength = RoundInt(EffectStrength);

  FramesLeft = 0;
  Angle = 0.0;
  WavePhase = 0;
  LoadSheet();
}

void TRuxgPictureItem::Move(double x, double y, int magnification, int transparency, int red,
                            int green, int blue, int saturation, int effect, int strength,
                            int frames) {
  if (ScrollsWithMap) {
    // The map scrolling added to the previous target since Show stays in the new one.
    TargetX = x + TargetX - StartX;
    TargetY = y + TargetY - StartY;
  } else {
    TargetX = x;
    TargetY = y;
  }
  TargetMagnification = magnification;
  TargetTransparency = transparency;
  TargetRed = red;
  TargetGreen = green;
  TargetBlue = blue;
  TargetSaturation = saturation;

  const int32_t old = Effect;
  if (effect == old && effect != kEffectNone) {
    TargetStrength = strength;
  } else if (old == kEffectWave && effect == kEffectNone) {
    TargetStrength = 0;  // The wave calms down over the move.
  } else if (old == kEffectRotation && effect == kEffectNone) {
    // EffectStrength is kept here, because Update's no-effect case uses it as the speed for the
    // remaining turn.
    Effect = kEffectNone;  // The picture finishes its turn (Update).
  } else if ((old == kEffectWave && effect == kEffectRotation) ||
             (old == kEffectRotation && effect == kEffectWave)) {
    // Switching between wave and rotation is immediate, with no fade. Any other pair, such as
    // starting an effect from none, leaves the effect and its strength unchanged.
    Effect = effect;
    EffectStrength = strength;
    TargetStrength = strength;
  }
  FramesLeft = frames;
}

void TRuxgPictureItem::Erase() {
  FileName.clear();
  // A zero-size sheet makes Draw skip the picture. The other fields keep their values.
  Sheet.SetSize(0, 0);
}

void TRuxgPictureItem::Update() {
  if (FramesLeft > 0) --FramesLeft;
  // k is the number of frames left including this one. For example, Move with 2 frames gives k = 2
  // (halfway) and then k = 1 (on target). With no move pending, k stays 1 and values hold at their
  // targets.
  const int32_t k = FramesLeft + 1;
  X = Approach(X, TargetX, k);
  Y = Approach(Y, TargetY, k);
  Magnification = Approach(Magnification, TargetMagnification, k);
  Transparency = Approach(Transparency, TargetTransparency, k);
  Red = Approach(Red, TargetRed, k);
  Green = Approach(Green, TargetGreen, k);
  Blue = Approach(Blue, TargetBlue, k);
  Saturation = Approach(Saturation, TargetSaturation, k);

  switch (Effect) {
  case kEffectNone: {
    // Rotation switched off: keep turning at the last speed while the move
    // lasts longer than one turn, then finish the turn and stop upright.
    const int64_t t = int64_t(std::trunc(EffectStrength));
    if (t > 0) {
      // n is the number of frames one full turn takes. For example, speed 8 gives 32. While more
      // frames are left than that, the picture keeps turning. After that, it only continues until
      // the angle passes 256, which resets it to 0 and stops the turning.
      const int64_t n = 256 / t;
      if (n < FramesLeft || Angle > 0) {
        Angle -= std::trunc(Angle / 256) * 256;
        Angle += EffectStrength;
        if (n >= FramesLeft && Angle >= 256) Angle = 0;
      }
    }
    break;
  }
  case kEffectRotation:
    EffectStrength = Approach(EffectStrength, TargetStrength, k);
    // The angle grows without bound here. Draw reduces it modulo 256.
    Angle += EffectStrength;
    break;
  case kEffectWave:
    EffectStrength = Approach(EffectStrength, TargetStrength, k);
    WavePhase += 8;
    break;
  }
}

void TRuxgPictureItem::Draw(TOrlithBoard& board) {
  if (Sheet.Width() == 0) return;
  const TRuxgScreen& screen = *RuxgScreen;
  Sheet.ScreenTone.SetAll(RoundInt(Red), RoundInt(Green), RoundInt(Blue), RoundInt(Saturation),
                          screen.FlashRed, screen.FlashGreen, screen.FlashBlue, screen.FlashLevel(),
                          true);
  // For example, Transparency 25 gives 255 - 63.75 = 191.25, which rounds to opacity 191.
  const TExtended opacity = 255.0L - static_cast<TExtended>(Transparency) * 255 / 100;
  Sheet.Opacity = RoundInt(double(opacity));

  const int x = RoundInt(X) + screen.ShakeX;
  const int y = RoundInt(Y) + screen.ShakeY;
  const int halfWidth = Sheet.Width() / 2, halfHeight = Sheet.Height() / 2;
  const double zoom = double(static_cast<TExtended>(Magnification) / 100);
  const int angle = int(Round(Angle) % 256);
  // For example, strength 5 gives a wave amplitude of 20.
  const int amplitude = RoundInt(EffectStrength * 4);
  const TOrlithRect whole = Sheet.GetRect();

  // A picture with no effect but a nonzero angle is still finishing a turn, so it goes through the
  // rotated path. Any other Effect value draws nothing.
  if (Effect == kEffectNone && angle == 0)
    board.DrawZoomed(x, y, zoom, halfHeight, halfWidth, whole, Sheet);
  else if (Effect == kEffectNone || Effect == kEffectRotation)
    board.DrawRotated(x, y, zoom, angle, halfHeight, halfWidth, whole, Sheet);
  else if (Effect == kEffectWave)
    board.DrawWaved(x, y, zoom, WavePhase, kWavePeriod, amplitude, halfHeight, halfWidth, whole,
                    Sheet);
}

void TRuxgPictureItem::ScrollWithMap(int64_t dx, int64_t dy) {
  if (!ScrollsWithMap) return;
  // The map's shift is divided by 16. For example, dx 24 moves the picture 1.5 left. The target
  // moves with it, so a move in progress keeps its course. StartX stays put, which is what Move's
  // offset relies on.
  const double ddx = dx / 16.0, ddy = dy / 16.0;
  X -= ddx;
  TargetX -= ddx;
  Y -= ddy;
  TargetY -= ddy;
}

// ---- TRuxgPicture ----

TRuxgPicture::TRuxgPicture() { EnsurePictures(); }

void TRuxgPicture::EnsurePictures() {
  // Every id from 1 to kCount exists after construction and after a load, even when a save holds
  // only some of them.
  for (int id = 1; id <= kCount; ++id) GetOrCreate(id);
}

void TRuxgPicture::LoadFromStream(TMemoryStream& stream) {
  TCatalogOf<TRuxgPictureItem>::LoadFromStream(stream);
  EnsurePictures();
}

template <class TAction>
void TRuxgPicture::ForEach(TAction action) {
  // Ids are visited in ascending order and missing items are skipped, so higher ids are drawn
  // later.
  for (int id = 1; id <= kCount; ++id)
    if (TRuxgPictureItem* picture = Find(id)) action(*picture);
}

void TRuxgPicture::Update() {
  ForEach([](TRuxgPictureItem& picture) { picture.Update(); });
}

void TRuxgPicture::Draw(TOrlithBoard& board) {
  ForEach([&board](TRuxgPictureItem& picture) { picture.Draw(board); });
}

void TRuxgPicture::EraseAll() {
  ForEach([](TRuxgPictureItem& picture) { picture.Erase(); });
}

void TRuxgPicture::ScrollWithMap(int64_t dx, int64_t dy) {
  ForEach([dx, dy](TRuxgPictureItem& picture) { picture.ScrollWithMap(dx, dy); });
}
