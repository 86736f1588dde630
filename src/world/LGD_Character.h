// What every map character shares: position, direction, speed, animation,
// stepping from tile to tile with passability and collisions, jumps, forced
// move routes and the drawing of one character.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/LD_MoveRoute.h"

class TOrlithBoard;

class TRuxgCharacter : public TCatalogItem {
public:
  static constexpr int kMinSpeed = 1, kMaxSpeed = 6;
  static constexpr int kMinFrequency = 1, kMaxFrequency = 8;
  static constexpr int kMaxTranslucency = 7;
  static constexpr int32_t kStepUnits = 256;  // A whole step, in 1/256 tile.
  // A from-x of CanMove that skips the test of leaving the from tile.
  static constexpr int32_t kNoFromTile = 2147483647;
  static constexpr int32_t kAlways = 2147483647;  // Default that keeps a chunk always written.
  // Directions of movement; the facings are the first four.
  enum : uint8_t {
    kUp = 0,
    kRight = 1,
    kDown = 2,
    kLeft = 3,
    kUpRight = 4,
    kDownRight = 5,
    kDownLeft = 6,
    kUpLeft = 7
  };
  // Layers.
  enum : uint8_t { kBelow = 0, kSame = 1, kAbove = 2 };

  // The tables behind MoveSpeed (1..6) and MoveFrequency (1..8). Values out
  // of range are taken at the nearest end.
  static int WalkAmount(int speed);
  static int JumpAmount(int speed);
  static int MovingInterval(int speed);
  static int StandingInterval(int speed);
  static int SpinInterval(int speed);
  static int FrequencyWait(int frequency);

  explicit TRuxgCharacter(int32_t id);

  // Fields to their defaults; the route is emptied and any flash stopped.
  void Clear() override;
  // The character chunks shared by the party, the vehicles and map events.
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  // The record read; then speed and frequency are brought into their tables.
  void LoadFromStream(TMemoryStream& stream) override;

  // Screen x within -32..352 and screen y within -32..272.
  virtual bool IsOnScreen() const;
  virtual bool CollidesWith(const TRuxgCharacter& other, bool alsoSameLayer) const;
  // Whether a step from one tile to the next is allowed; characters standing
  // on the destination are updated first. A from-x of kNoFromTile skips the
  // test of leaving the from tile.
  virtual bool CanMove(int fromX, int fromY, int toX, int toY);
  // A step in direction d; nothing while a step is in progress. A direction
  // above 7 marks time for one step. A refused step only turns.
  virtual void Move(int d);
  virtual void AdvanceStep(int amount);
  virtual void Animate();
  // Chooses the next move while standing.
  virtual void DecideMove() = 0;
  virtual void UpdateFacing();
  virtual void SetGraphic(const std::string& name, int index);
  virtual void PlaceAt(int32_t mapId, int32_t x, int32_t y);
  // One frame; nothing when inactive or already updated this frame.
  virtual void Update();
  virtual void Draw(TOrlithBoard& board);

  // The bottom centre of the character's tile on the screen, in pixels.
  int ScreenX() const;
  int ScreenY() const;
  // 0 when not jumping, up to 16 pixels in the middle of a jump.
  int JumpHeight() const;
  int TerrainID() const;
  int BushDepth() const;
  bool OnSameTileAs(const TRuxgCharacter& vehicle) const;
  void SetFlash(int red, int green, int blue, double strength, int frames);
  void SetHidden(bool hidden);

  // Speed and frequency kept within their tables.
  void SetMoveSpeed(int speed);
  void SetMoveFrequency(int frequency);

  // Forced move routes (the set-move-route command).
  void StartForcedRoute(const std::vector<TRuxMoveRouteItem>& commands, bool skippable, bool repeat,
                        int frequency);
  void EndForcedRoute();
  // Runs commands from index until a step starts, the character has to wait
  // or the index comes back to where this call began.
  void RunRoute(TRuxMoveRoute& route, int32_t& index, bool forced);

  void FaceToward(int x, int y);
  void TurnRight90();
  void TurnLeft90();
  void Turn180();
  void TurnRandom90();
  void FaceRandom();
  void FaceParty();
  void FaceAwayFromParty();
  // A jump to (x, y); to the own tile it always succeeds. False when the
  // landing tile refuses it.
  bool JumpTo(int x, int y);
  // To be called after X or Y changed: keeps the map's cell index in step.
  void PositionChanged();

  bool Active;
  int32_t MapID;
  int32_t X, Y;  // During a step already the destination.
  uint8_t Direction;
  uint8_t Facing;
  int32_t Pattern;       // 0..3; 1 and 3 are the standing picture.
  int32_t Translucency;  // 0..7.
  int32_t StepProgress;  // Part of the step still to go, 1/256 tile; 0 standing.
  int32_t MoveFrequency;
  int32_t SavedFrequency;  // Not saved: restored when a forced route ends.
  uint8_t Layer;
  bool NoOverlap;
  uint8_t AnimationType;  // 0 walk, 1 walk in place, 2 and 3 the same with fixed facing, 4 fixed, 5
                          // spin.
  bool FacingLocked;
  int32_t MoveSpeed;
  TRuxMoveRoute MoveRoute;
  bool RouteForced;
  int32_t RouteIndex;
  bool RouteDone;
  bool Hidden;
  bool Phasing;
  bool AnimationPaused;
  bool Through;  // Passes everything, collides with nothing.
  int32_t WaitCounter;
  int32_t AnimationCounter;
  int32_t WaitTarget;
  bool Jumping;
  int32_t JumpFromX, JumpFromY;
  bool Running;  // The event's commands run; it does not move by itself meanwhile.
  bool Flying;
  std::string CharSetName;  // Empty: drawn as upper tile CharSetIndex.
  int32_t CharSetIndex;
  bool Updated;
  // Place in the map's event list when the map's cell index holds this character (map
  // events only), else -1. Not saved.
  int32_t CellSlot = -1;
  int32_t FlashRed, FlashGreen, FlashBlue;
  double FlashStrength;
  int32_t FlashFrames;

protected:
  // Bits of the direction's horizontal and vertical parts, -1..1 each.
  static void DirectionDelta(int d, int& dx, int& dy);
  // The edge of (x, y) that a move toward (toX, toY) crosses: 0 down, 1 left,
  // 2 right, 3 up, 4 diagonal or none.
  static int EdgeToward(int64_t x, int64_t y, int64_t toX, int64_t toY);

private:
  // The command at index of a route; returns false when the call must end.
  bool RunCommand(TRuxMoveRoute& route, int32_t& index, int keptDirection, int keptFacing);
  bool RunJump(TRuxMoveRoute& route, int32_t& index, int begin, int keptDirection, int keptFacing);
  // Sets Direction as a move command's code (0..11) asks.
  void MoveCommandDirection(int code);
  // Sets Direction as a turn command's code (12..22) asks.
  void TurnCommandDirection(int code);
};

// The characters of the current map in update order: every run-time event,
// then the party, then the boat, the ship and the airship when they stand on
// the party's map.
std::vector<TRuxgCharacter*> MapCharacters();
