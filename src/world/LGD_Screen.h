// The screen effects of the map: tint, flash, horizontal shake, weather and a
// battle animation played on the map, shared by every drawing of map graphics.
#pragma once

#include <array>
#include <cstdint>

#include "data/Catalog.h"
#include "device/OrlithSheet.h"
#include "graphics/GR_Animation.h"

class TRuxgCharacter;

class TRuxgScreen final : public TCatalogBaseItem {
public:
  static constexpr int kParticleCount = 100;
  static constexpr int kFieldWidth = 320, kFieldHeight = 160;             // The particle field.
  static constexpr int32_t kEffectPeriodX = 5120, kEffectPeriodY = 2560;  // 1/16 pixel.
  // Character references of animation targets; any other value is a map event.
  static constexpr int32_t kTargetParty = 10001, kTargetBoat = 10002, kTargetShip = 10003,
                           kTargetAirship = 10004;
  enum : int32_t { kWeatherNone = 0, kWeatherRain = 1, kWeatherSnow = 2 };

  struct TParticle {
    int32_t Life = 0;
    int32_t X = 0, Y = 0;
  };

  // Builds the weather sheet, then clears.
  TRuxgScreen();

  // Every saved value to its default and every particle to a random life and
  // place (three random draws per particle, in particle order: life, x, y).
  // The weather sheet is left as it is.
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  void LoadFromStream(TMemoryStream& stream) override;

  // With 0 frames the current tint becomes the target at once.
  void SetTint(int red, int green, int blue, int saturation, int frames);
  // (0, 0, 0, 0, 0) stops a flash.
  void SetFlash(int red, int green, int blue, double strength, int frames);
  // The offset keeps its value; Update moves it.
  void SetShake(int power, int speed, int frames);
  void SetWeather(int kind, int strength);
  // Starts the database's battle animation on the target (or over the whole
  // screen, tiled), replacing one still running. Raises "Invalid Name Of Battle
  // Animations" for an animation the database lacks and "Invalid Event Name"
  // for a target that is no character of the map.
  void ShowAnimation(int32_t animationID, int32_t targetID, bool tiled);
  // After a saved game is read: a running animation takes its record and its
  // target again.
  void RebindAnimation();

  // The current values rounded to the nearest integer (ties to even).
  int ToneRed() const;
  int ToneGreen() const;
  int ToneBlue() const;
  int ToneSaturation() const;
  int FlashLevel() const;
  // Copies the current tint and flash onto the sheet's screen tone.
  void ApplyScreenTone(TOrlithSheet& sheet) const;

  // Map scroll amounts in 1/16 pixel: the weather layer keeps its place on the map.
  void ScrollDown(int32_t amount);
  void ScrollLeft(int32_t amount);
  void ScrollRight(int32_t amount);
  void ScrollUp(int32_t amount);

  // One frame: tint, flash, shake, the map animation, then the weather particles.
  void Update();
  // The running map animation's frame: tiled over the screen, at the screen's
  // centre for an animation on the whole screen, or on its target.
  void DrawAnimation(TOrlithBoard& board);
  // The particles of the weather, repeated over the screen and moving with the map.
  void DrawWeather(TOrlithBoard& board);
  // How many particles the weather strength shows: 20, 60, 100, kept within 0..100.
  int ShownParticles() const;

  int32_t TintRed, TintGreen, TintBlue, TintSaturation;
  double CurrentRed, CurrentGreen, CurrentBlue, CurrentSaturation;
  int32_t TintFrames;
  int32_t FlashRed, FlashGreen, FlashBlue;
  double FlashStrength;
  int32_t FlashFrames;
  int32_t ShakePower, ShakeSpeed;
  int32_t ShakeX;
  // Every update sets it to 0; drawings add it all the same.
  int32_t ShakeY;
  int32_t ShakeFrames;
  int32_t EffectScrollX, EffectScrollY;  // 0..5119 and 0..2559, 1/16 pixel.
  // The battle animation shown on the map; kept and saved, played by its graphic.
  int32_t AnimationID;
  int32_t AnimationTargetID;
  int32_t AnimationTick;
  bool AnimationPlaying;
  bool AnimationTiled;
  int32_t WeatherKind;
  int32_t WeatherStrength;
  // Not saved.
  TRuxAnimationGraphic AnimationGraphic;
  TRuxgCharacter* AnimationCharacter = nullptr;  // Bound from AnimationTargetID.
  TOrlithSheet WeatherSheet;  // 6 x 26: a raindrop in rows 0..23, a snowflake below.
  std::array<TParticle, kParticleCount> Particles;

private:
  void UpdateAnimation();
  void UpdateParticles();
  static TRuxgCharacter* TargetCharacter(int32_t targetID);
};

// The one instance, created by the save-data container.
extern TRuxgScreen* RuxgScreen;
