// Screen effects: gradual tint, fading flash, shake and weather particles.
#include "world/LGD_Screen.h"

#include <algorithm>
#include <cmath>

#include "base/GameRandom.h"
#include "data/DataBaseObj.h"
#include "data/InputLimits.h"
#include "data/Messages.h"
#include "device/Extended.h"
#include "world/LGD_Character.h"
#include "world/LGD_Event.h"
#include "world/LGD_Map.h"
#include "world/LGD_Party.h"
#include "world/LGD_Ship.h"

TRuxgScreen* RuxgScreen = nullptr;

namespace {

// Lifetimes in frames. DrawWeather draws a particle only while its life is 1..this maximum, so one
// that Clear's random start set above it counts down unseen first.
constexpr int kRainLife = 12, kSnowLife = 30;
// Areas of WeatherSheet as left, top, right, bottom: the 6 x 24 raindrop and the 2 x 2 snowflake
// in rows 24..25.
constexpr TOrlithRect kRaindrop{0, 0, 6, 24};
constexpr TOrlithRect kSnowflake{0, 24, 2, 26};

// The stated ranges hold for any amount, however far one scroll goes.
int32_t FloorMod(int64_t value, int64_t size) {
  // C++ % keeps the sign of the dividend, so a negative remainder is moved up by one period:
  // FloorMod(-32, 2560) first gives -32, then 2528. The 64-bit value lets a caller add a full
  // int32 amount without overflow.
  const int64_t r = value % size;
  return int32_t(r < 0 ? r + size : r);
}

// One step of a gradual change, in extended precision: the remaining distance
// shared among the frames left, so the last step lands on the target exactly.
double Approach(double current, double target, int32_t framesLeft) {
  // Update lowers the count before calling, so a change from 100 to 0 over 4 frames steps by
  // 100/4, 75/3, 50/2 and 25/1, giving 75, 50, 25 and 0. Widening framesLeft keeps the +1 from
  // overflowing.
  const TExtended c = current;
  return double(c + (static_cast<TExtended>(target) - c) / (int64_t{framesLeft} + 1));
}

// Tones and strengths are small; a value from outside (a save, an event) that is not
// still rounds to an integer instead of overflowing one.
int Round(double value) {
  // NaN would pass through the clamp and has no int value; the clamp to plus or minus 1e9 keeps
  // the conversion within int.
  if (std::isnan(value)) return 0;
  return int(std::clamp(std::nearbyint(value), -1e9, 1e9));
}

}  // namespace

TRuxgScreen::TRuxgScreen() {
  WeatherSheet.SetSize(6, 26);
  WeatherSheet.SetPaletteEntry(1, 255, 255, 255);
  // A one-pixel diagonal runs from column 5 at rows 0..3 down to column 0 at rows 20..23. That is
  // one pixel left for every four down, the same slant as a raindrop's move in UpdateParticles.
  for (int row = 0; row < 24; ++row) WeatherSheet.ScanLine(row)[5 - row / 4] = 1;
  WeatherSheet.FillRect(kSnowflake, 1);
  WeatherSheet.UpdateColors();
  WeatherSheet.Transparent = true;
  Clear();
}

void TRuxgScreen::Clear() {
  // These defaults are the ones DescribeField declares.
  TintRed = TintGreen = TintBlue = TintSaturation = 100;
  CurrentRed = CurrentGreen = CurrentBlue = CurrentSaturation = 100.0;
  TintFrames = 0;
  FlashRed = FlashGreen = FlashBlue = 0;
  FlashStrength = 0.0;
  FlashFrames = 0;
  ShakePower = ShakeSpeed = ShakeX = ShakeY = ShakeFrames = 0;
  EffectScrollX = EffectScrollY = 0;
  AnimationID = AnimationTargetID = AnimationTick = 0;
  AnimationPlaying = AnimationTiled = false;
  AnimationCharacter = nullptr;
  WeatherKind = kWeatherNone;
  WeatherStrength = 0;
  for (TParticle& particle : Particles) {
    // Random lives spread the first respawns over many frames instead of starting every particle
    // together.
    particle.Life = RandomInt(40);
    particle.X = RandomInt(kFieldWidth);
    particle.Y = RandomInt(kFieldHeight);
  }
}

void TRuxgScreen::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareInteger("TintRed", &TintRed, 100); break;
  case 2: field.DeclareInteger("TintGreen", &TintGreen, 100); break;
  case 3: field.DeclareInteger("TintBlue", &TintBlue, 100); break;
  case 4: field.DeclareInteger("TintSaturation", &TintSaturation, 100); break;
  case 11: field.DeclareDouble("CurrentRed", &CurrentRed, 100.0); break;
  case 12: field.DeclareDouble("CurrentGreen", &CurrentGreen, 100.0); break;
  case 13: field.DeclareDouble("CurrentBlue", &CurrentBlue, 100.0); break;
  case 14: field.DeclareDouble("CurrentSaturation", &CurrentSaturation, 100.0); break;
  case 15: field.DeclareInteger("TintFrames", &TintFrames, 0); break;
  case 21: field.DeclareInteger("FlashRed", &FlashRed, 0); break;
  case 22: field.DeclareInteger("FlashGreen", &FlashGreen, 0); break;
  case 23: field.DeclareInteger("FlashBlue", &FlashBlue, 0); break;
  case 24: field.DeclareDouble("FlashStrength", &FlashStrength, 0.0); break;
  case 25: field.DeclareInteger("FlashFrames", &FlashFrames, 0); break;
  case 31: field.DeclareInteger("ShakePower", &ShakePower, 0); break;
  case 32: field.DeclareInteger("ShakeSpeed", &ShakeSpeed, 0); break;
  case 33: field.DeclareInteger("ShakeX", &ShakeX, 0); break;
  case 34: field.DeclareInteger("ShakeY", &ShakeY, 0); break;
  case 35: field.DeclareInteger("ShakeFrames", &ShakeFrames, 0); break;
  case 41: field.DeclareInteger("EffectScrollX", &EffectScrollX, 0); break;
  case 42: field.DeclareInteger("EffectScrollY", &EffectScrollY, 0); break;
  case 43: field.DeclareInteger("AnimationID", &AnimationID, 0); break;
  case 44: field.DeclareInteger("AnimationTargetID", &AnimationTargetID, 0); break;
  case 45: field.DeclareInteger("AnimationTick", &AnimationTick, 0); break;
  case 46: field.DeclareBool("AnimationPlaying", &AnimationPlaying, false); break;
  case 47: field.DeclareBool("AnimationTiled", &AnimationTiled, false); break;
  case 48: field.DeclareInteger("WeatherKind", &WeatherKind, 0); break;
  case 49: field.DeclareInteger("WeatherStrength", &WeatherStrength, 0); break;
  }
}

void TRuxgScreen::SetTint(int red, int green, int blue, int saturation, int frames) {
  TintRed = red;
  TintGreen = green;
  TintBlue = blue;
  TintSaturation = saturation;
  TintFrames = frames;
  // Only 0 jumps. For any other count, Update moves the current values towards the targets, and
  // its first step covers one part in the count of the distance.
  if (frames == 0) {
    CurrentRed = red;
    CurrentGreen = green;
    CurrentBlue = blue;
    CurrentSaturation = saturation;
  }
}

// The strength is held as given and Update fades it to 0 over the frames. With 0 frames the very
// next Update clears it, so the flash lasts only until then.
void TRuxgScreen::SetFlash(int red, int green, int blue, double strength, int frames) {
  FlashRed = red;
  FlashGreen = green;
  FlashBlue = blue;
  FlashStrength = strength;
  FlashFrames = frames;
}

void TRuxgScreen::SetShake(int power, int speed, int frames) {
  ShakePower = power;
  ShakeSpeed = speed;
  ShakeFrames = frames;
}

void TRuxgScreen::SetWeather(int kind, int strength) {
  WeatherKind = kind;
  WeatherStrength = strength;
}

TRuxgCharacter* TRuxgScreen::TargetCharacter(int32_t targetID) {
  switch (targetID) {
  case kTargetParty: return RuxgParty;
  case kTargetBoat: return RuxgBoat;
  case kTargetShip: return RuxgShip;
  case kTargetAirship: return RuxgAirship;
  }
  return &RuxgMap->Events.Get(targetID);
}

void TRuxgScreen::ShowAnimation(int32_t animationID, int32_t targetID, bool tiled) {
  AnimationID = animationID;
  AnimationTargetID = targetID;
  // From tick 0 the first Update makes it 1, which shows frame 0 and plays that frame's sounds.
  AnimationTick = 0;
  AnimationGraphic.SetAnimation(&DataBase->Animation().Get(animationID), false);
  AnimationCharacter = TargetCharacter(targetID);
  AnimationPlaying = true;
  AnimationTiled = tiled;
}

void TRuxgScreen::RebindAnimation() {
  // Neither the graphic nor the character pointer is saved, so only this links the read IDs back
  // to a record and a character. A finished or empty animation has nothing to bind.
  if (!AnimationPlaying || AnimationID <= 0) return;
  AnimationGraphic.SetAnimation(&DataBase->Animation().Get(AnimationID), false);
  AnimationCharacter = TargetCharacter(AnimationTargetID);
}

void TRuxgScreen::LoadFromStream(TMemoryStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  // The tones move by division towards their targets; the animation's tick grows by
  // one a frame.
  CurrentRed = InputLimits::Real(CurrentRed, 100.0);
  CurrentGreen = InputLimits::Real(CurrentGreen, 100.0);
  CurrentBlue = InputLimits::Real(CurrentBlue, 100.0);
  CurrentSaturation = InputLimits::Real(CurrentSaturation, 100.0);
  FlashStrength = InputLimits::Real(FlashStrength, 0.0);
  TintFrames = InputLimits::Count(TintFrames);
  FlashFrames = InputLimits::Count(FlashFrames);
  AnimationTick = InputLimits::Count(AnimationTick);
}

int TRuxgScreen::ToneRed() const { return Round(CurrentRed); }
int TRuxgScreen::ToneGreen() const { return Round(CurrentGreen); }
int TRuxgScreen::ToneBlue() const { return Round(CurrentBlue); }
int TRuxgScreen::ToneSaturation() const { return Round(CurrentSaturation); }
int TRuxgScreen::FlashLevel() const { return Round(FlashStrength); }

void TRuxgScreen::ApplyScreenTone(TOrlithSheet& sheet) const {
  // DrawWeather calls this on WeatherSheet, so the particles take the current tint and flash too.
  sheet.ScreenTone.SetAll(ToneRed(), ToneGreen(), ToneBlue(), ToneSaturation(), FlashRed,
                          FlashGreen, FlashBlue, FlashLevel(), true);
}

void TRuxgScreen::ScrollDown(int32_t amount) {
  // Scrolling the map down moves the layer up, and the reverse. The period of 2560 sixteenths is
  // 160 pixels, the height of the field the drawings repeat over, so a wrap lines up with the
  // repeat.
  EffectScrollY = FloorMod(int64_t{EffectScrollY} - amount, kEffectPeriodY);
}

void TRuxgScreen::ScrollLeft(int32_t amount) {
  // 5120 sixteenths are 320 pixels, the field width, so the horizontal wrap also lines up with the
  // repeat.
  EffectScrollX = FloorMod(int64_t{EffectScrollX} + amount, kEffectPeriodX);
}

void TRuxgScreen::ScrollRight(int32_t amount) {
  EffectScrollX = FloorMod(int64_t{EffectScrollX} - amount, kEffectPeriodX);
}

void TRuxgScreen::ScrollUp(int32_t amount) {
  EffectScrollY = FloorMod(int64_t{EffectScrollY} + amount, kEffectPeriodY);
}

void TRuxgScreen::Update() {
  // Counts fall before the steps, so each step divides by the frames then left, and the frame that
  // reaches 0 lands on the target.
  if (TintFrames > 0) --TintFrames;
  if (FlashFrames > 0) --FlashFrames;
  if (ShakeFrames > 0) --ShakeFrames;

  CurrentRed = Approach(CurrentRed, TintRed, TintFrames);
  CurrentGreen = Approach(CurrentGreen, TintGreen, TintFrames);
  CurrentBlue = Approach(CurrentBlue, TintBlue, TintFrames);
  CurrentSaturation = Approach(CurrentSaturation, TintSaturation, TintFrames);

  // A fade to 0 over the frames left, the flash's own rule of gradual change.
  FlashStrength = Approach(FlashStrength, 0.0, FlashFrames);

  // When the shake ends, the offset snaps to 0 at once.
  if (ShakeFrames <= 0) {
    ShakeX = 0;
  } else {
    // Only the low 8 bits of the product choose the sine: unsigned arithmetic
    // wraps where signed would overflow, and keeps the same low bits.
    const uint32_t index = uint32_t(ShakeFrames) * (uint32_t(ShakeSpeed) + 2u) * 4u;
    const TExtended wave =
        static_cast<TExtended>(Sin256(int(index & 255u))) * (int64_t{ShakePower} * 2 + 1);
    const int64_t d = int64_t(ExtTrunc(wave));
    // The offset chases d, which is Sin256's value for the index scaled by 2 x power + 1, but it
    // moves at most f a frame. Power 5 and speed 4 give a factor of 11 and f = 6, so from 0
    // towards d = 9 the offset reaches 6.
    const int64_t f = int64_t{ShakePower} * ShakeSpeed / 4 + 1;
    ShakeX = int32_t(std::max<int64_t>(ShakeX - f, std::min<int64_t>(ShakeX + f, d)));
  }
  // The shake is horizontal only.
  ShakeY = 0;

  // This runs after the flash fade, so an animation's flash, set with 0 frames, replaces the faded
  // one for this frame and is cleared by the next Update.
  UpdateAnimation();
  UpdateParticles();
}

void TRuxgScreen::UpdateAnimation() {
  if (!AnimationPlaying) return;
  // The tick rises before the test. With 3 frames, ticks 1..5 show frames 0, 1, 1, 2, 2 and tick 6
  // ends the animation. Sounds play on the odd ticks 1, 3 and 5, once for each frame.
  ++AnimationTick;
  // Two game frames per animation frame; the animation's flashes stand in
  // for the screen's own while it plays.
  if (AnimationTick < 2 * int64_t{AnimationGraphic.FrameCount()}) {
    const int frame = AnimationTick / 2;
    const TRuxAnimationFlash screen = AnimationGraphic.ScreenFlashAt(frame);
    SetFlash(screen.Red, screen.Green, screen.Blue, screen.Strength, 0);
    if (AnimationCharacter) {
      const TRuxAnimationFlash target = AnimationGraphic.TargetFlashAt(frame);
      AnimationCharacter->SetFlash(target.Red, target.Green, target.Blue, target.Strength, 0);
    }
    if (AnimationTick % 2 == 1) AnimationGraphic.PlayFrameSounds(frame);
  } else {
    // The tick stays where it stopped; DrawAnimation draws nothing once this is false.
    AnimationPlaying = false;
  }
}

void TRuxgScreen::DrawAnimation(TOrlithBoard& board) {
  if (!AnimationPlaying || !AnimationGraphic.Animation) return;
  const int frame = AnimationTick / 2;
  if (AnimationTiled) {
    // Four rows by three columns of copies, one field apart, move with the scroll layer as the
    // weather does.
    for (int i = -1; i <= 2; ++i)
      for (int j = -1; j <= 1; ++j)
        AnimationGraphic.DrawFrame(board, EffectScrollX / 16 + j * kFieldWidth + ShakeX, frame,
                                   EffectScrollY / 16 + i * kFieldHeight + ShakeY);
  } else if (AnimationGraphic.Animation->Scope == 1) {
    AnimationGraphic.DrawFrame(board, 160 + ShakeX, frame, 120 + ShakeY);
  } else if (AnimationCharacter) {
    // Above the bottom edge of the character's tile by the anchor: top, middle, bottom.
    const int lift = AnimationGraphic.Animation->Anchor == 0   ? 24
                     : AnimationGraphic.Animation->Anchor == 1 ? 12
                                                               : 0;
    // Without a bound character nothing is drawn.
    AnimationGraphic.DrawFrame(board, AnimationCharacter->ScreenX() + ShakeX, frame,
                               AnimationCharacter->ScreenY() + ShakeY - lift);
  }
}

void TRuxgScreen::UpdateParticles() {
  // Every particle updates whatever the strength, so the random draws depend only on the kind and
  // the lives. Any other kind leaves the particles as they are.
  if (WeatherKind == kWeatherRain) {
    for (TParticle& particle : Particles) {
      if (particle.Life != 0) {
        --particle.Life;
        // Over its 12 frames a drop moves 12 pixels left and 48 down; X and Y are not wrapped
        // here.
        particle.X -= 1;
        particle.Y += 4;
      } else if (RandomInt(10) == 0) {
        particle.Life = kRainLife;
        particle.X = RandomInt(kFieldWidth);
        particle.Y = RandomInt(kFieldHeight);
      }
    }
  } else if (WeatherKind == kWeatherSnow) {
    for (TParticle& particle : Particles) {
      if (particle.Life != 0) {
        --particle.Life;
        particle.X -= RandomInt(2);
        particle.Y += RandomInt(2) + 2;
      } else if (RandomInt(20) == 0) {
        particle.Life = kSnowLife;
        particle.X = RandomInt(kFieldWidth);
        particle.Y = RandomInt(kFieldHeight);
      }
    }
  }
}

int TRuxgScreen::ShownParticles() const {
  // Strengths outside 0..2 come only from odd data; the count stays within the particles kept.
  return int(std::clamp<int64_t>(int64_t{WeatherStrength} * 40 + 20, 0, kParticleCount));
}

void TRuxgScreen::DrawWeather(TOrlithBoard& board) {
  if (WeatherKind != kWeatherRain && WeatherKind != kWeatherSnow) return;
  ApplyScreenTone(WeatherSheet);
  const bool rain = WeatherKind == kWeatherRain;
  const int maxLife = rain ? kRainLife : kSnowLife;
  // Opacity is life times fade, clamped to 0..255. Rain at strength 0 fades by 5 per life, from 60
  // at life 12 down to 5 at life 1. Snow at strength 2 gives 9 x 30 = 270, clamped to 255.
  const int64_t fade = int64_t{WeatherStrength} + (rain ? 5 : 7);
  const TOrlithRect& image = rain ? kRaindrop : kSnowflake;
  // Only the first n particles are drawn, so a stronger weather adds particles rather than
  // changing the ones shown.
  const int n = ShownParticles();
  for (int p = 0; p < n; ++p) {
    const TParticle& particle = Particles[size_t(p)];
    // Life 0 marks a particle waiting to respawn.
    if (particle.Life <= 0 || particle.Life > maxLife) continue;
    WeatherSheet.Opacity = int32_t(std::clamp<int64_t>(particle.Life * fade, 0, 255));
    for (int i = -1; i <= 2; ++i)
      for (int j = -1; j <= 1; ++j)
        board.Draw(EffectScrollX / 16 + j * kFieldWidth + particle.X + ShakeX,
                   EffectScrollY / 16 + i * kFieldHeight + particle.Y + ShakeY, image,
                   WeatherSheet);
  }
}
