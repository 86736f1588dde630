// The party on the map: the character the player steers, with its camera,
// vehicles, step counting and random encounters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "world/LGD_Character.h"

class TRuxgShip;

class TRuxgParty final : public TRuxgCharacter {
public:
  // The party's tile on the screen, 1/16 pixel: 9 tiles from the left, 7 from the top.
  static constexpr int32_t kPanX = 2304, kPanY = 1792;
  static constexpr int32_t kDefaultPanSpeed = 16;
  static constexpr int kRandomRange = 1000;  // The encounter roll draws 0..999.
  static constexpr int kCounterReach = 4;    // Tiles the decision key searches across counters.

  // The scroll speed (1/16 pixel per frame) of a speed 1..6, taken at the
  // nearest end outside it.
  static int32_t ScrollSpeed(int speed);
  // The random-encounter test after a step: whether a roll of 0..999 wins
  // with the map's encounter steps, the counter after the step and the
  // terrain's rate, in extended precision with doubles where the game stores them.
  static bool EncounterRollWins(int32_t steps, int32_t counter, int32_t rate, int32_t roll);

  TRuxgParty();

  // The character's defaults with speed 4, on foot, the camera at its standard place.
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  // The record read, then the party's map is loaded.
  void LoadFromStream(TMemoryStream& stream) override;
  // Stores the map's and the database's save counters first.
  void SaveToStream(TMemoryStream& stream) override;

  // Never with the airship.
  bool CollidesWith(const TRuxgCharacter& other, bool alsoSameLayer) const override;
  // Aboard, the vehicle decides.
  bool CanMove(int fromX, int fromY, int toX, int toY) override;
  void Move(int d) override;
  // The step, then the camera follows.
  void AdvanceStep(int amount) override;
  // The player's control, once per frame while standing.
  void DecideMove() override;
  void SetGraphic(const std::string& name, int index) override;
  // Teleport or placement; entering another map loads it and takes the music,
  // the access flags and the battle background from the map tree.
  void PlaceAt(int32_t mapId, int32_t x, int32_t y) override;
  // The character's frame, then vehicle, camera and menu housekeeping.
  void Update() override;
  void Draw(TOrlithBoard& board) override;

  void ResetPattern();
  // The leading member's sheet, index and translucency; none for an empty party.
  void RefreshGraphic();
  bool CanLandAirship() const;
  // Take-off and landing of the airship; true while busy.
  bool AirshipStep();
  // The decision key's vehicle action; true when something happened.
  bool BoardOrLeave();
  // Leaves any vehicle at once.
  void LeaveVehicle();
  // Starts the events with this trigger that stand on the party's tile, on
  // another layer than the characters; true when any did. Not in the airship.
  bool TriggerHere(int trigger, bool byDecision);
  // The same for the events on the characters' layer in front of the party;
  // the decision trigger reaches across counter tiles, up to 4 tiles in all.
  bool TriggerInFront(int trigger, bool byDecision);
  // After each step on foot: counts the terrain's rate and rolls.
  void CheckEncounter();
  // Hurts or heals the members by the terrain of the tile just entered.
  void ApplyTerrainDamage();
  // A troop where the party stands, fought with the background of BattleBackground.
  void StartEncounter();
  // The background of a battle fought here: the map's when it names one, else the
  // picture of the terrain under the party.
  std::string BattleBackground() const;
  // The troops that may appear where the party stands, a troop listed twice
  // counting twice.
  std::vector<int32_t> EncounterCandidates() const;

  // The scroll-map command.
  void PanBy(int direction, int distance, int speed);
  void PanBack(int speed);
  int32_t PanFramesLeft() const;
  void SetPanX(int32_t value) { PanX = PanTargetX = value; }
  void SetPanY(int32_t value) { PanY = PanTargetY = value; }

  // Loads the party's map and puts the camera back at its standard place.
  void LoadMap();
  // The vehicle of VehicleType, or null on foot.
  TRuxgShip* Vehicle() const;

  bool Boarding;
  bool Aboard;
  int32_t VehicleType;  // 0 on foot, 1 boat, 2 ship, 3 airship.
  bool Alighting;
  int32_t SavedSpeed;
  bool MenuRequested;
  bool CameraFollows;
  int32_t PanX, PanY;
  int32_t PanTargetX, PanTargetY;
  int32_t PanSpeed;
  int32_t EncounterCounter;
  bool EncounterPending;
  int32_t MapSaveCount;
  int32_t DatabaseSaveCount;
  // Whether a message shows: the party stands still and asks for no menu meanwhile. The
  // field scene hands the question over before the characters' frame; unset, none shows.
  std::function<bool()> MessageShown;

private:
  // Test play with Ctrl held: through walls and events, no encounters.
  static bool WalksThroughWalls();
  void FollowWithCamera(int amount);
  // A map event started and not yet taken by the interpreter.
  bool AnyEventStarted() const;
  bool StartEventsAt(int x, int y, bool sameLayer, int trigger, bool byDecision);
  // An active map event with a page stands there (on the characters' layer
  // only, when asked).
  bool EventWithPageAt(int x, int y, bool sameLayerOnly) const;
  void Pan();
  // Music, access flags and battle background from the new map up the tree.
  void TakeMapTreeSettings();
};

// The one instance, created by the save-data container.
extern TRuxgParty* RuxgParty;
