// Map events at run time: each map-file event becomes a character that picks
// its page by the page conditions, moves by its page's movement type and is
// started by its page's trigger.
#pragma once

#include <cstdint>

#include "data/Catalog.h"
#include "world/LGD_Character.h"
#include "world/LGD_ScriptState.h"

class TRuxEventItem;
class TRuxEventPageItem;

class TRuxgEventItem final : public TRuxgCharacter {
public:
  // Page triggers; an event without a page reports kTriggerNone.
  enum : uint8_t {
    kTriggerDecision = 0,
    kTriggerTouch = 1,
    kTriggerCollision = 2,
    kTriggerAutorun = 3,
    kTriggerParallel = 4,
    kTriggerNone = 5
  };
  // Page movement types.
  enum : uint8_t {
    kMoveStay = 0,
    kMoveRandom = 1,
    kMoveUpDown = 2,
    kMoveLeftRight = 3,
    kMoveToward = 4,
    kMoveAway = 5,
    kMoveCustom = 6
  };

  // Bound to the map file's event of this ID; raises "Invalid Event Name"
  // when the current map has none.
  explicit TRuxgEventItem(int32_t id);

  // The character's defaults, re-bound to the map file's event, standing on
  // its position with its page chosen.
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  // The saved state, then re-bound and its page chosen again (the page is
  // not saved).
  void LoadFromStream(TMemoryStream& stream) override;

  // A spinning page turns by itself only.
  void UpdateFacing() override;
  // A step that does not start may bump into the party.
  void Move(int d) override;
  // The page's movement type, while standing.
  void DecideMove() override;
  // Nothing while erased or without a page.
  void Update() override;
  // Nothing without a page.
  void Draw(TOrlithBoard& board) override;

  int32_t PageID() const;
  int Trigger() const;
  // Takes the highest-numbered page whose conditions hold; a changed page
  // brings its graphic and movement settings.
  void RefreshPage();
  // Marks the event triggered and running; pages with no commands never start.
  void Start();
  // Trigger 2 on another layer than the characters: the party stands on it.
  bool CheckTouchByEvent();
  // Trigger 2 on the characters' layer: the event faces the party's tile.
  bool CheckBump();
  // Whether every condition whose flag the page sets holds now.
  static bool ConditionsHold(const TRuxEventPageItem& page);

  TRuxEventItem* MapEvent = nullptr;  // Not saved: re-bound on load.
  TRuxEventPageItem* Page = nullptr;  // Not saved: chosen again on load.
  bool Started;                       // Triggered, not yet taken by the interpreter.
  int32_t CustomRouteIndex;           // Position in the page's route (movement type 6).
  bool StartedByDecision;
  // The list of the page run over and over while its trigger is parallel.
  TRuxgScriptState Interpreter;

private:
  void Bind();
  // W of the current frequency scaled for the page's movement type.
  int32_t WaitFor(uint8_t moveType) const;
};

// The run-time events of the current map, one per map-file event, in ID order.
class TRuxgEvent final : public TCatalogOf<TRuxgEventItem> {
public:
  // Both raise "Invalid Event Name" when there is no such event.
  TRuxgEventItem& Get(int32_t id) const;
  TRuxgEventItem& GetAt(int position) const;
  // Every event chooses its page again, in list order.
  void RefreshAll();
  // Empties the list and creates one event per event of the loaded map file,
  // in file order.
  void CreateFromMap();
  // The saved events count only for the map version they were saved with;
  // otherwise the events keep the fresh state of the map load.
  void LoadFromStream(TMemoryStream& stream) override;
};
