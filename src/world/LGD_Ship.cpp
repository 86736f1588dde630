// The boat, the ship and the airship.
#include "world/LGD_Ship.h"

#include "data/DataBaseObj.h"
#include "data/InputLimits.h"
#include "data/LD_ChipSet.h"
#include "data/LD_Ground.h"
#include "data/LD_MapTree.h"
#include "graphics/GR_CharSet.h"
#include "world/LGD_Map.h"
#include "world/LGD_Party.h"
#include "world/LGD_System.h"

TRuxgShip* RuxgBoat = nullptr;
TRuxgShip* RuxgShip = nullptr;
TRuxgShip* RuxgAirship = nullptr;

// Types 1, 2 and 3 pick the boat, the ship and the airship. Any other type, 0 included, gives
// null, and so does a vehicle whose global is still null.
TRuxgShip* VehicleOfType(int32_t type) {
  switch (type) {
  case TRuxgShip::kBoat: return RuxgBoat;
  case TRuxgShip::kShip: return RuxgShip;
  case TRuxgShip::kAirship: return RuxgAirship;
  default: return nullptr;
  }
}

// m_type keeps the type given here, and Clear and LoadFromStream copy it back into VehicleType,
// which the field table lets a save overwrite.
TRuxgShip::TRuxgShip(int32_t vehicleType)
    : TRuxgCharacter(0), VehicleType(vehicleType), m_type(vehicleType) {
  Clear();
}

void TRuxgShip::Clear() {
  TRuxgCharacter::Clear();
  VehicleType = m_type;
  // Without a map tree the position stays where the character's own Clear put it.
  if (MapTree) {
    const TRuxMapStartLocation& start = MapTree->StartLocation;
    switch (m_type) {
    case kBoat: PlaceAt(start.BoatMapID, start.BoatX, start.BoatY); break;
    case kShip: PlaceAt(start.ShipMapID, start.ShipX, start.ShipY); break;
    case kAirship: PlaceAt(start.AirshipMapID, start.AirshipX, start.AirshipY); break;
    }
  }
  MoveSpeed = m_type == kAirship ? 5 : 4;
  Direction = Facing = kLeft;
  Ascent = Descent = 0;
  GraphicName.clear();
  GraphicIndex = 0;
  RefreshGraphic();
}

// Chunks 101, 106, 107, 111 and 112 belong to the vehicle; every other ID falls through to the
// character's table.
void TRuxgShip::DescribeField(int id, TCatalogVarData& field, bool forReading) {
  switch (id) {
  case 101: field.DeclareInteger("VehicleType", &VehicleType, 0); break;
  case 106: field.DeclareInteger("Ascent", &Ascent, 0); break;
  case 107: field.DeclareInteger("Descent", &Descent, 0); break;
  case 111: field.DeclareString("GraphicName", &GraphicName, true); break;
  case 112: field.DeclareInteger("GraphicIndex", &GraphicIndex, 0); break;
  default: TRuxgCharacter::DescribeField(id, field, forReading); break;
  }
}

void TRuxgShip::LoadFromStream(TMemoryStream& stream) {
  TRuxgCharacter::LoadFromStream(stream);
  VehicleType = m_type;
  // The height in the air is taken from the rise; the cell is multiplied into a
  // picture position.
  Ascent = std::clamp(Ascent, 0, kRise);
  // A saved value outside 0..kRise is pulled to the nearest end, e.g. 300 becomes 256.
  Descent = std::clamp(Descent, 0, kRise);
  GraphicIndex = InputLimits::PictureCell(GraphicIndex);
  RefreshGraphic();
}

bool TRuxgShip::IsOnScreen() const {
  // The same coordinates on another map do not count: a ship left on one map is hidden while the
  // party is on a different one.
  return MapID == RuxgParty->MapID && TRuxgCharacter::IsOnScreen();
}

bool TRuxgShip::CollidesWith(const TRuxgCharacter& other, bool alsoSameLayer) const {
  if (&other == RuxgParty) return false;
  return TRuxgCharacter::CollidesWith(other, alsoSameLayer);
}

bool TRuxgShip::CanMove(int /*fromX*/, int /*fromY*/, int toX, int toY) {
  TRuxgMap& map = *RuxgMap;
  // The bounds test comes before Through, so even a vehicle that passes through everything cannot
  // leave the map.
  if (!map.InBounds(toX, toY)) return false;
  if (Through) return true;
  toX = map.WrapX(toX);
  toY = map.WrapY(toY);
  // Only the boat and the ship are blocked by characters. A character on the target cell is
  // updated first, and it blocks only if it still stands there afterwards and CollidesWith, asked
  // with alsoSameLayer false, holds.
  if (m_type != kAirship) {
    for (TRuxgCharacter* other : MapCharacters()) {
      if (other == this || other->X != toX || other->Y != toY) continue;
      other->Update();
      if (other->X == toX && other->Y == toY && CollidesWith(*other, false)) return false;
    }
  }
  if (!map.ChipSet) return false;
  const TRuxGroundItem* ground =
      DataBase->Ground().Find(map.ChipSet->TileTerrain(map.LowerTileAt(toX, toY)));
  // A tile event without the star bit stands in for the upper tile.
  int upper = map.UpperTileAt(toX, toY);
  const int tileEvent = map.TileEventAt(toX, toY, ID);
  if (tileEvent > 0 && (map.ChipSet->UpperPassage(tileEvent) & TRuxChipSetItem::kAbove) == 0)
    upper = tileEvent;
  return TerrainAllows(m_type, *map.ChipSet, ground, upper);
}

bool TRuxgShip::TerrainAllows(int32_t vehicleType, const TRuxChipSetItem& chipSet,
                              const TRuxGroundItem* ground, int upper) {
  if (!ground) return false;
  // The airship answers to the terrain alone; the upper tile is never consulted for it.
  if (vehicleType == kAirship) return ground->AirshipPass;
  if (!(vehicleType == kBoat ? ground->BoatPass : ground->ShipPass)) return false;
  // E.g. a boat on terrain with BoatPass set is still refused when the upper tile's passage lacks
  // kAbove.
  return (chipSet.UpperPassage(upper) & TRuxChipSetItem::kAbove) != 0;
}

void TRuxgShip::Animate() {
  if (m_type != kAirship || Flying) {
    ++AnimationCounter;
    // The pattern steps when the counter passes 11 while WaitCounter is 0, or passes 15 otherwise,
    // and wraps within 0..3, so pattern 3 becomes 0.
    if ((WaitCounter == 0 && AnimationCounter > 11) || (WaitCounter > 0 && AnimationCounter > 15)) {
      Pattern = (Pattern + 1) % 4;
      AnimationCounter = 0;
    }
    if (Jumping) {
      Pattern = 1;
      AnimationCounter = 0;
    }
  } else {
    Pattern = 1;  // A parked airship.
  }
}

void TRuxgShip::DecideMove() { RunRoute(MoveRoute, RouteIndex, true); }

void TRuxgShip::Draw(TOrlithBoard& board) {
  if (!Flying) {
    TRuxgCharacter::Draw(board);
    return;
  }
  // A flying airship: no shake, lifted by its take-off or landing over its
  // shadow, which darkens as it rises.
  const int x = ScreenX(), y = ScreenY() - JumpHeight();
  // While Descent is above 0 it is the height; otherwise the height is kRise minus Ascent. E.g.
  // Ascent 64 gives height 192 and a lift of 12 pixels.
  const int height = Descent <= 0 ? kRise - Ascent : Descent;
  const int lift = height / 16;
  RuxgSystem->SystemGraphic.DrawVehicleShadow(board, x - 8, y - 16, height);
  TRuxCharSetGraphic& sheets = RuxgMap->CharSetGraphic();
  const int sheet = sheets.Use(CharSetName);
  // The sheet set is shared by all characters, so its translucency is put back to 0 right after
  // this draw.
  sheets.Translucency = Translucency;
  sheets.DrawCharacter(board, x, y - lift, BushDepth(), Pattern, Facing, CharSetIndex, sheet);
  sheets.Translucency = 0;
}

void TRuxgShip::FaceLeft() { Direction = Facing = kLeft; }

void TRuxgShip::FollowParty(const TRuxgCharacter& party) {
  // Takes the party's map, cell, facing and step progress and animates as the party does. Any
  // forced route is dropped so the vehicle does not walk off on its own.
  Updated = true;
  MapID = party.MapID;
  X = party.X;
  Y = party.Y;
  Direction = party.Direction;
  Facing = party.Facing;
  StepProgress = party.StepProgress;
  Animate();
  EndForcedRoute();
}

void TRuxgShip::DataBaseGraphic(std::string& name, int32_t& index) const {
  // The outputs are emptied first, so no database or an unknown type yields an empty name and
  // index 0.
  name.clear();
  index = 0;
  if (!DataBase) return;
  const TRuxSystem& system = DataBase->System();
  switch (m_type) {
  case kBoat:
    name = system.BoatCharSet;
    index = system.BoatCharIndex;
    break;
  case kShip:
    name = system.ShipCharSet;
    index = system.ShipCharIndex;
    break;
  case kAirship:
    name = system.AirshipCharSet;
    index = system.AirshipCharIndex;
    break;
  }
}

void TRuxgShip::RefreshGraphic() {
  if (!GraphicName.empty()) {
    CharSetName = GraphicName;
    CharSetIndex = GraphicIndex;
  } else {
    DataBaseGraphic(CharSetName, CharSetIndex);
  }
  if (!CharSetName.empty()) RuxgMap->CharSetGraphic().Use(CharSetName);
}

void TRuxgShip::SetVehicleGraphic(const std::string& name, int32_t index) {
  std::string ownName;
  int32_t ownIndex;
  DataBaseGraphic(ownName, ownIndex);
  // Only the stored replacement changes; RefreshGraphic must follow for CharSetName to show it.
  if (name == ownName && index == ownIndex) {
    GraphicName.clear();
    GraphicIndex = 0;
  } else {
    GraphicName = name;
    GraphicIndex = index;
  }
}
