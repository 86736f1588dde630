// The three vehicles: the boat and the ship sail water their terrain allows,
// the airship takes off, flies over the map and lands where it may.
#pragma once

#include <cstdint>
#include <string>

#include "world/LGD_Character.h"

class TRuxChipSetItem;
class TRuxGroundItem;

class TRuxgShip final : public TRuxgCharacter {
public:
  enum : int32_t { kBoat = 1, kShip = 2, kAirship = 3 };
  static constexpr int32_t kRise = 256,
                           kRiseStep = 8;  // Take-off and landing, 256 down in steps of 8.

  explicit TRuxgShip(int32_t vehicleType);

  // The character's defaults, the map tree's start position, speed 4 (5 for
  // the airship), facing left, the database's graphic.
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  // The record read, then the graphic refreshed. The vehicle type stays the
  // one it was created with.
  void LoadFromStream(TMemoryStream& stream) override;

  bool IsOnScreen() const override;
  // Never with the party.
  bool CollidesWith(const TRuxgCharacter& other, bool alsoSameLayer) const override;
  // Only the destination matters: its terrain must let this vehicle in.
  bool CanMove(int fromX, int fromY, int toX, int toY) override;
  // Whether a vehicle of a type may stand on a cell with these tiles: the terrain of
  // the lower tile lets it in, and for the boat and the ship the upper tile (or a
  // tile event in its place) has the star bit. Null ground: a terrain the database
  // lacks, which no vehicle enters.
  static bool TerrainAllows(int32_t vehicleType, const TRuxChipSetItem& chipSet,
                            const TRuxGroundItem* ground, int upper);
  void Animate() override;
  // A vehicle moves only along a forced route.
  void DecideMove() override;
  void Draw(TOrlithBoard& board) override;

  void FaceLeft();
  // Carries the party: same place, direction and step.
  void FollowParty(const TRuxgCharacter& party);
  // The replacement graphic when set, else the database's.
  void RefreshGraphic();
  // Setting the database's own graphic clears the replacement.
  void SetVehicleGraphic(const std::string& name, int32_t index);

  int32_t VehicleType;
  int32_t Ascent;
  int32_t Descent;
  std::string GraphicName;
  int32_t GraphicIndex;

private:
  // The database's sheet and index of this vehicle.
  void DataBaseGraphic(std::string& name, int32_t& index) const;

  int32_t m_type;
};

// The three vehicles, created by the save-data container.
extern TRuxgShip* RuxgBoat;
extern TRuxgShip* RuxgShip;
extern TRuxgShip* RuxgAirship;
// The vehicle of a type 1..3, or null.
TRuxgShip* VehicleOfType(int32_t type);
