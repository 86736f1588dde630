#include "scenes/LS_Field.h"

#include <gtest/gtest.h>

#include "data/LD_Event.h"
#include "device/Devices.h"
#include "interpreter/EventCode.h"
#include "world/LGD_Event.h"
#include "world/WorldRig.h"

namespace {

using worldtest::TWorldRig;

uint16_t Colour(int i) {
  const std::array<uint8_t, 768> palette = worldtest::Palette();
  const int r = palette[3 * i], g = palette[3 * i + 1], b = palette[3 * i + 2];
  return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// A game with two maps: map 1 (40 x 30, a panorama of index 9 behind
// transparent tiles) and map 2 (20 x 15, opaque tiles of index 3); the party
// starts on map 1 at (25, 20); its leader's sheet is "Hero" (index 12).
struct TFieldRig : TWorldRig {
  TFieldRig() {
    WriteTileSet(0);  // Every tile transparent.
    TRuxMap& first = WriteMap(1, 40, 30);
    first.PanoramaUsed = true;
    first.PanoramaName = "Back";
    first.SaveMapFile(Folder() + "/" + TRuxMap::MapFileName(1));
    WriteMap(2, 20, 15);
    WritePicture("Back", 64, 64, [](int, int) { return 9; });
    WritePicture("Hero", 288, 256, [](int, int) { return 12; });
    WritePicture("Opaque", 480, 256, [](int, int) { return 3; });
    mapTree.GetOrCreate(1)->Music.Name = "Field";
    mapTree.GetOrCreate(1)->MusicMode = 2;
    mapTree.GetOrCreate(1)->SaveMode = TRuxMapTreeItem::kForbidden;
    mapTree.GetOrCreate(2)->ParentID = 1;
    mapTree.StartLocation.PartyMapID = 1;
    mapTree.StartLocation.PartyX = 25;
    mapTree.StartLocation.PartyY = 20;
    dataBase.System().StartPartyCount = 1;
    dataBase.System().StartParty = {1};
    dataBase.Player().GetOrCreate(1)->CharSetName = "Hero";
    dataBase.ChipSet().GetOrCreate(2)->FileName = "Opaque";
    // Map 2 uses the opaque tile set.
    TRuxMap second(2);
    second.LoadMapFile(Folder() + "/" + TRuxMap::MapFileName(2));
    second.ChipSetID = 2;
    second.SaveMapFile(Folder() + "/" + TRuxMap::MapFileName(2));
  }
};

TEST(LS_Field, NewGamePlacesThePartyAndEntersTheStartMap) {
  TFieldRig rig;
  OrlithDraw->ScreenBoard()->Brightness = 0;  // The title has faded out.
  rig.saveData->NewGame();
  EXPECT_EQ(RuxgParty->MapID, 1);
  EXPECT_EQ(RuxgParty->X, 25);
  EXPECT_EQ(RuxgParty->Y, 20);
  EXPECT_EQ(rig.map.ID, 1);
  // 25 x 256 - 2304 and 20 x 256 - 1792, both within the range of the map.
  EXPECT_EQ(RuxgMap->ScrollX, 4096);
  EXPECT_EQ(RuxgMap->ScrollY, 3328);
  EXPECT_EQ(RuxgPanorama->PictureWidth, 64);
  EXPECT_EQ(RuxgParty->CharSetName, "Hero");
  EXPECT_EQ(RuxgSystem->CurrentMusic.Name, "Field");
  EXPECT_FALSE(RuxgSystem->SaveAllowed);
  EXPECT_FALSE(rig.field->TeleportQueued);
  // The screen stays black until the field's first frame fades it in.
  EXPECT_EQ(OrlithDraw->ScreenBoard()->Brightness, 0);
  rig.field->Update();
  EXPECT_TRUE(rig.field->Started);
  EXPECT_EQ(OrlithDraw->ScreenBoard()->Brightness, 100);
}

TEST(LS_Field, DrawShowsPanoramaBehindTransparentTilesAndThePartyStanding) {
  TFieldRig rig;
  rig.saveData->NewGame();
  rig.field->ForceDraw = true;
  rig.field->Draw();
  EXPECT_FALSE(rig.field->ForceDraw);
  const TOrlithBoard& board = *OrlithDraw->ScreenBoard();
  EXPECT_EQ(board.Pixel(0, 0), Colour(9));
  EXPECT_EQ(board.Pixel(319, 239), Colour(9));
  // The party's tile is 9 tiles from the left and 7 from the top; its
  // 24 x 32 picture stands on the tile's bottom edge, centred.
  const int centreX = 9 * 16 + 8, bottom = 7 * 16 + 16;
  EXPECT_EQ(board.Pixel(centreX, bottom - 1), Colour(12));
  EXPECT_EQ(board.Pixel(centreX - 12, bottom - 32), Colour(12));
  EXPECT_EQ(board.Pixel(centreX - 13, bottom - 1), Colour(9));
  EXPECT_EQ(board.Pixel(centreX, bottom), Colour(9));
}

TEST(LS_Field, TeleportToAnotherMapAndWithinIt) {
  TFieldRig rig;
  rig.saveData->NewGame();
  rig.field->Update();
  RuxgSystem->CurrentMusic.Name = "Field";
  // Transition 20 erases nothing: the teleport runs within the frame.
  RuxgSystem->SetTransition(stTeleportErase, 20);
  RuxgSystem->SetTransition(stTeleportShow, 20);
  rig.field->RequestTeleport(2, 3, 4);
  rig.field->Update();
  EXPECT_EQ(RuxgParty->MapID, 2);
  EXPECT_EQ(rig.map.ID, 2);
  EXPECT_EQ(RuxgMap->ScrollX, 0);
  EXPECT_EQ(RuxgPanorama->PictureWidth, 0);
  // Map 2 inherits its parent's settings and keeps the music.
  EXPECT_FALSE(RuxgSystem->SaveAllowed);
  rig.field->Draw();
  EXPECT_EQ(OrlithDraw->ScreenBoard()->Pixel(0, 0), Colour(3));

  rig.field->RequestTeleport(2, 15, 10);
  rig.field->PerformTeleport();
  EXPECT_EQ(RuxgParty->X, 15);
  EXPECT_EQ(RuxgMap->ScrollX, 0);  // A 20 x 15 map cannot scroll.

  // Leaving the field fades out and clears Started.
  RuxgSystem->Scene = TRuxgSystem::kSceneMenu;
  rig.field->Update();
  EXPECT_FALSE(rig.field->Started);
  EXPECT_EQ(OrlithDraw->ScreenBoard()->Brightness, 0);
}

}  // namespace

TEST(LS_Field, MapEventsAreDrawnInTheirLayersAroundTheParty) {
  TFieldRig rig;
  rig.WritePicture("Low", 288, 256, [](int, int) { return 20; });
  // The top half of every picture only; the rest is transparent.
  rig.WritePicture("High", 288, 256, [](int, int y) { return y % 32 < 16 ? 30 : 0; });
  TRuxMap file(1);
  file.LoadMapFile(rig.Folder() + "/" + TRuxMap::MapFileName(1));
  auto add = [&file](int id, int x, int y, const char* sheet, uint8_t layer) -> TRuxEventPageItem& {
    TRuxEventItem& event = *file.Events.GetOrCreate(id);
    event.X = x;
    event.Y = y;
    TRuxEventPageItem& page = *event.Pages.Items(0);
    page.CharSetName = sheet;
    page.Layer = layer;
    return page;
  };
  add(1, 25, 20, "Low", TRuxgCharacter::kBelow);   // Under the party.
  add(2, 25, 20, "High", TRuxgCharacter::kAbove);  // Over the party.
  add(3, 24, 20, "Low", TRuxgCharacter::kBelow);   // Beside it.
  TRuxEventPageItem& hidden = add(4, 26, 20, "High", TRuxgCharacter::kSame);
  hidden.Condition.Flags = TRuxEventCondition::kSwitchA;  // Switch 1 is OFF: no page.
  TRuxEventPageItem& autorun = add(5, 30, 25, "", TRuxgCharacter::kBelow);
  autorun.Trigger = TRuxgEventItem::kTriggerAutorun;
  autorun.Commands.Clear();
  autorun.Commands.Add().Code = ecShowMessage;
  autorun.Commands.Add();
  file.SaveMapFile(rig.Folder() + "/" + TRuxMap::MapFileName(1));

  rig.saveData->NewGame();
  // The teleport lets the new map's events take their first frame at once.
  EXPECT_TRUE(RuxgMap->Events.Get(5).Started);
  rig.field->Draw();
  const TOrlithBoard& board = *OrlithDraw->ScreenBoard();
  const int centreX = 9 * 16 + 8, bottom = 7 * 16 + 16;
  EXPECT_EQ(board.Pixel(centreX, bottom - 24), Colour(30));  // The above layer's half.
  EXPECT_EQ(board.Pixel(centreX, bottom - 8), Colour(12));   // The party over the below layer.
  EXPECT_EQ(board.Pixel(centreX - 22, bottom - 8), Colour(20));
  EXPECT_EQ(board.Pixel(centreX + 23, bottom - 24), Colour(9));  // No page, not drawn.
}
