// The field scene's part in the screen effects and pictures: their frame, their
// layers, what a teleport ends, and F9 in test play.
#include <gtest/gtest.h>

#include "base/ProgramFlags.h"
#include "device/Devices.h"
#include "graphics/SystemGraphicRig.h"
#include "scenes/LS_Field.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Picture.h"
#include "world/LGD_Screen.h"
#include "world/LGD_System.h"
#include "world/WorldRig.h"

namespace {

// Packs palette entry i into the board's 16-bit RGB565 pixel: the top 5 bits of red, 6 of green
// and 5 of blue, so white (255, 255, 255) gives 31 << 11 | 63 << 5 | 31 = 0xFFFF.
uint16_t Colour(int i) {
  const std::array<uint8_t, 768> palette = worldtest::Palette();
  const int r = palette[3 * i], g = palette[3 * i + 1], b = palette[3 * i + 2];
  return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Maps 1 (40 x 30) and 2 (20 x 15) of opaque tiles of index 3; the party
// starts on map 1; a picture "Red" of index 5.
struct TEffectsRig : worldtest::TWorldRig {
  TEffectsRig() {
    WriteMap(1, 40, 30);
    WriteMap(2, 20, 15);
    WritePicture("Red", 8, 8, [](int, int) { return 5; });
    mapTree.GetOrCreate(1);
    mapTree.GetOrCreate(2)->ParentID = 1;
    mapTree.StartLocation.PartyMapID = 1;
    mapTree.StartLocation.PartyX = 25;
    mapTree.StartLocation.PartyY = 20;
    dataBase.System().StartPartyCount = 1;
    dataBase.System().StartParty = {1};
    dataBase.Player().GetOrCreate(1);
    saveData->NewGame();
    // Both teleport transitions are set to 20 before the first frame, so the teleports in these
    // tests finish within one call, as in the field tests.
    RuxgSystem->SetTransition(stTeleportErase, 20);
    RuxgSystem->SetTransition(stTeleportShow, 20);
    // One field frame here makes the scene started before any test acts on it.
    field->Update();
  }
  // IsTestPlay is global; clearing it keeps a test that turns it on from changing later tests.
  ~TEffectsRig() { IsTestPlay = false; }
  // Shows the picture with this id at (x, y); the fourth argument false leaves it unmoved by map
  // scrolling, unlike the true of the scrolling test.
  TRuxgPictureItem& ShowRed(int id, double x, double y) {
    TRuxgPictureItem& picture = *RuxgPicture->Find(id);
    picture.Show("Red", x, y, false, 100, 0, false, 100, 100, 100, 100, 0, 0);
    return picture;
  }
};

// A two-frame tint to red 0 and a two-frame move to x 20 advance by half each frame: red 100
// becomes 50, then 0, and x goes 0, 10, 20. A second advance anywhere else in the frame would skip
// the halfway values.
TEST(LS_FieldEffects, EachFieldFrameAdvancesScreenAndPicturesOnce) {
  TEffectsRig rig;
  RuxgScreen->SetTint(0, 0, 0, 100, 2);
  TRuxgPictureItem& picture = rig.ShowRed(4, 0, 0);
  picture.Move(20, 0, 100, 0, 100, 100, 100, 100, 0, 0, 2);
  rig.field->Update();
  EXPECT_EQ(RuxgScreen->CurrentRed, 50);
  EXPECT_EQ(picture.X, 10);
  rig.field->Update();
  EXPECT_EQ(RuxgScreen->CurrentRed, 0);
  EXPECT_EQ(picture.X, 20);
}

// A zero-frame tint of (0, 0, 0) blacks out the map at once, while the picture drawn at (160, 120)
// keeps its own colour.
TEST(LS_FieldEffects, TintColoursTheMapAndPicturesLieOverIt) {
  TEffectsRig rig;
  TOrlithBoard& board = *OrlithDraw->ScreenBoard();
  rig.field->Draw();
  EXPECT_EQ(board.Pixel(0, 0), Colour(3));
  RuxgScreen->SetTint(0, 0, 0, 100, 0);
  rig.ShowRed(1, 160, 120);
  rig.field->Draw();
  EXPECT_EQ(board.Pixel(0, 0), 0);
  EXPECT_EQ(board.Pixel(160, 120), Colour(5));  // Pictures take no tint.
  // Snow over the map, tinted like it.
  RuxgScreen->SetWeather(TRuxgScreen::kWeatherSnow, 2);
  for (TRuxgScreen::TParticle& particle : RuxgScreen->Particles) particle = {30, 10, 10};
  rig.field->Draw();
  EXPECT_EQ(board.Pixel(10, 10), 0);
  RuxgScreen->SetTint(100, 100, 100, 100, 0);
  rig.field->Draw();
  // Under a full tint the snow at (10, 10) shows white, and two pixels to the right the map shows
  // again, so the particle covers only a few pixels.
  EXPECT_EQ(board.Pixel(10, 10), 0xFFFF);
  EXPECT_EQ(board.Pixel(12, 10), Colour(3));
}

// A teleport within the same map keeps the flash, pictures and animation. A teleport to another
// map clears them, but the tint (red already 50) and the weather stay.
TEST(LS_FieldEffects, TeleportToAnotherMapEndsFlashPicturesAndAnimation) {
  TEffectsRig rig;
  rig.ShowRed(2, 50, 50);
  RuxgScreen->SetFlash(31, 0, 0, 20, 30);
  RuxgScreen->SetTint(50, 60, 70, 80, 0);
  RuxgScreen->SetWeather(TRuxgScreen::kWeatherRain, 1);
  RuxgScreen->AnimationPlaying = true;

  rig.field->RequestTeleport(1, 5, 5);  // The same map: everything goes on.
  rig.field->PerformTeleport();
  EXPECT_EQ(RuxgParty->X, 5);
  EXPECT_EQ(RuxgScreen->FlashStrength, 20);
  EXPECT_TRUE(RuxgPicture->Find(2)->IsShown());
  EXPECT_TRUE(RuxgScreen->AnimationPlaying);

  rig.field->RequestTeleport(2, 3, 4);
  rig.field->PerformTeleport();
  EXPECT_EQ(RuxgParty->MapID, 2);
  EXPECT_EQ(RuxgScreen->FlashStrength, 0);
  EXPECT_EQ(RuxgScreen->FlashRed, 0);
  EXPECT_FALSE(RuxgPicture->Find(2)->IsShown());
  EXPECT_FALSE(RuxgScreen->AnimationPlaying);
  EXPECT_EQ(RuxgScreen->CurrentRed, 50);
  EXPECT_EQ(RuxgScreen->WeatherKind, TRuxgScreen::kWeatherRain);
}

TEST(LS_FieldEffects, MapScrollingMovesPicturesFixedToTheMapAndTheWeather) {
  TEffectsRig rig;
  TRuxgPictureItem& picture = *RuxgPicture->Find(1);
  picture.Show("Red", 100, 100, true, 100, 0, false, 100, 100, 100, 100, 0, 0);
  // A scroll of 64 units moves the map-fixed picture by 4 pixels, from 100 to 96, and moves the
  // weather's scroll back by the same 64.
  ASSERT_TRUE(RuxgMap->ScrollRight(64));
  EXPECT_EQ(picture.X, 96);
  EXPECT_EQ(RuxgScreen->EffectScrollX, 5120 - 64);
  // A map that cannot scroll moves neither.
  RuxgMap->SetScrollX(0);
  EXPECT_FALSE(RuxgMap->ScrollLeft(64));
  EXPECT_EQ(picture.X, 96);
}

// The timer's digits and colon lie over the map in the top left corner, or in the bottom
// left one while messages are set to show at the top.
TEST(LS_FieldEffects, TheShownTimerIsDrawnInTheCornerAwayFromMessages) {
  TEffectsRig rig;
  TRuxSystemGraphic& graphic = RuxgSystem->SystemGraphic;
  rig::Paint(graphic);
  const auto colour = [&](uint8_t index) { return graphic.Graphic.Colors()[index]; };
  TOrlithBoard& board = *OrlithDraw->ScreenBoard();
  struct Case {
    int frames;
    int digits[4];
    bool colon;
  };
  // At 60 frames a second, 3599 frames read 00:59 and 3600 read 01:00. The colon is hidden for the
  // first half of each second, so it shows at 3599 and 3630 but not at 3600.
  const Case cases[] = {
      {3599, {0, 0, 5, 9}, true},
      {3600, {0, 1, 0, 0}, false},
      {3630, {0, 1, 0, 0}, true},
  };
  RuxgPartyInfo->SetTimerSeconds(61);
  RuxgPartyInfo->StartTimer(true, false);
  // Positions 1 and 2 put the timer at the top (y 4); position 0 moves it to the bottom (y 220).
  for (int position : {2, 1, 0})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "position " << position << ", " << c.frames << " frames");
      RuxgSystem->MessagePosition = position;
      RuxgPartyInfo->TimerFrames = c.frames;
      rig.field->Draw();
      const int y = position == 0 ? 220 : 4, otherY = position == 0 ? 4 : 220;
      // The four digits take 8-pixel cells 0, 1, 3 and 4; cell 2 holds the colon. Each digit is
      // checked at two opposite corners of its 8 x 16 cell.
      const int positions[4] = {0, 1, 3, 4};
      for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(board.Pixel(4 + 8 * positions[n], y), colour(rig::DigitIndex(c.digits[n])));
        EXPECT_EQ(board.Pixel(4 + 8 * positions[n] + 7, y + 15),
                  colour(rig::DigitIndex(c.digits[n])));
        EXPECT_EQ(board.Pixel(4 + 8 * positions[n], otherY), Colour(3));
      }
      EXPECT_EQ(board.Pixel(4 + 16 + 3, y + 8), c.colon ? colour(rig::kColon) : Colour(3));
      // The pixels just left of the first cell and just right of the fifth still show the map.
      EXPECT_EQ(board.Pixel(3, y), Colour(3));
      EXPECT_EQ(board.Pixel(4 + 40, y), Colour(3));
    }
  // Hidden, it is not drawn even while it runs.
  RuxgPartyInfo->StartTimer(false, false);
  rig.field->Draw();
  EXPECT_EQ(board.Pixel(4, 220), Colour(3));
  EXPECT_EQ(board.Pixel(4, 4), Colour(3));
}

// In both passes Started stays true after F9, so a scene change to the debug screen does not end
// the field.
TEST(LS_FieldEffects, F9OpensTheDebugScreenInTestPlayOnly) {
  for (bool testPlay : {false, true}) {
    SCOPED_TRACE(testPlay);
    TEffectsRig rig;
    IsTestPlay = testPlay;
    rig.host.SetKeyDown(VirtualKey::F9, true);
    rig.field->Update();
    EXPECT_EQ(RuxgSystem->Scene, testPlay ? TRuxgSystem::kSceneDebug : TRuxgSystem::kSceneField);
    EXPECT_TRUE(rig.field->Started);  // No fade on the way to the debug screen.
  }
}

}  // namespace
