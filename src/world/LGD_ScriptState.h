// What a running event list leaves behind between frames, and what a save holds
// of it: the call stack of frames, the waits and the key settings. Map events,
// common events and the game state own one each; the interpreter, built above
// this floor, runs them and is handed down as a script runner.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/Catalog.h"
#include "data/LD_Event.h"

// Where a running list comes from, so that an error of one of its commands can
// name the place: the page of a map event, a common event, a troop's battle
// event page. Not saved: a frame loaded from a save finds it again from its list.
struct TRuxgListOrigin {
  enum class TKind : uint8_t {
    Unknown,  // Not told yet: looked for once, by the list, when the frame runs.
    None,     // Looked for and not found; errors go out as they are.
    MapEvent,
    CommonEvent,
    BattleEvent,
  };
  TKind Kind = TKind::Unknown;
  int32_t MapId = 0;   // MapEvent: the map whose file holds the event.
  int32_t Id = 0;      // The map event, the common event or the troop.
  int32_t PageId = 0;  // MapEvent and BattleEvent: the page.

  static TRuxgListOrigin MapEvent(int32_t mapId, int32_t eventId, int32_t pageId) {
    return {TKind::MapEvent, mapId, eventId, pageId};
  }
  static TRuxgListOrigin CommonEvent(int32_t id) { return {TKind::CommonEvent, 0, id, 0}; }
  static TRuxgListOrigin BattleEvent(int32_t troopId, int32_t pageId) {
    return {TKind::BattleEvent, 0, troopId, pageId};
  }
};

// One frame of the call stack: a copy of the list being run and where it is.
// Its ID is its position in the stack, 1 at the bottom.
class TRuxgScriptData final : public TCatalogItem {
public:
  static constexpr uint8_t kCaseDone = 255;  // A case of the block has run.

  explicit TRuxgScriptData(int32_t id) : TCatalogItem(id) { Clear(); }

  // Empty list, position 0, no event, no slots.
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  // The fields read, then List rebuilt from the serialized block.
  void LoadFromStream(TMemoryStream& stream) override;
  // List serialized into the block first.
  void SaveToStream(TMemoryStream& stream) override;

  // The line at a position; reading outside the list raises std::out_of_range
  // (lists are trusted to end with code 0, so only a malformed one gets there).
  const TRuxEventScriptLine& Line(int position) const { return List.Lines(position); }
  // The outcome byte of the last branching command run at that indent. The
  // array grows with zeros to reach it. A negative indent, which no list
  // written by the editor holds, shares slot 0.
  uint8_t& BranchSlot(int indent);

  // Transient: the serialized list, filled only while saving and loading.
  int32_t SerializedSize;
  std::vector<uint8_t> Serialized;
  TRuxEventScriptList List;
  int32_t Index;     // Next line to run.
  int32_t EventId;   // Map event on the current map; 0 for none.
  bool ByActionKey;  // That event was started by the decision key.
  int32_t SlotCount;
  std::vector<uint8_t> BranchSlots;
  TRuxgListOrigin Origin;  // Transient.
};

// The call stack. The last frame is the top, the one being run.
class TRuxgScriptDataList final : public TCatalogOf<TRuxgScriptData> {
public:
  // The frame at a list position; raises "Invalid Event Name" when there is none.
  TRuxgScriptData& At(int position) const;
  TRuxgScriptData& Push() { return *GetOrCreate(Count() + 1); }
  void Pop() { Delete(Count()); }
};

// The state of one interpreter: its frames, what it waits for and the settings
// of a key input it waits on.
class TRuxgScriptState : public TCatalogBaseItem {
public:
  TRuxgScriptState() { Reset(); }
  TRuxgScriptState(const TRuxgScriptState&) = delete;
  TRuxgScriptState& operator=(const TRuxgScriptState&) = delete;

  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  void Clear() override { Reset(); }
  // Reset, then the saved state; it is dropped again when the map now loaded
  // is not the version the game was saved on.
  void LoadFromStream(TMemoryStream& stream) override;
  void SaveToStream(TMemoryStream& stream) override;

  // No frames, no waits, no key settings.
  virtual void Reset();

  bool IsRunning() const { return Frames.Count() > 0; }
  // Raises "Invalid Event Name" when there are no frames.
  TRuxgScriptData& TopFrame() const { return Frames.At(Frames.Count() - 1); }
  // Reset, then one frame with a copy of the list.
  void StartList(int32_t eventId, const TRuxEventScriptList& list, TRuxgListOrigin origin = {});
  // Pushes a frame with a copy of the list (an event or call starting).
  TRuxgScriptData& PushList(int32_t eventId, const TRuxEventScriptList& list,
                            TRuxgListOrigin origin = {});
  // Where a window or a scene writes a choice or an outcome for the case
  // lines that follow: the slot of that indent in the frame with that ID, or
  // null once the frame or this state is gone (a parallel event's goes with
  // its map, while the window may still hold the slot). Held as frame and
  // indent, never as an address, since a frame's slot array grows.
  std::function<uint8_t*()> BranchSlotAccess(int32_t frameId, int indent);

  TRuxgScriptDataList Frames;
  bool WaitingForMessage;
  bool EndOnEscape;
  bool WaitingForMoves;
  bool WaitingForKey;
  int32_t KeyVariable;
  bool KeyDirections, KeyDecision, KeyCancel;
  int32_t WaitFrames;

private:
  // Expires with this state: the slot accessors handed out check it.
  std::shared_ptr<TRuxgScriptState*> m_alive = std::make_shared<TRuxgScriptState*>(this);
  // Save staging of KeyVariable: the low byte in its own chunk, the rest in
  // another so that a variable above 255 survives a save.
  uint8_t m_keyVariableLow = 0;
  int32_t m_keyVariableHigh = 0;
};

// The state of the battle-event interpreter: also which of the troop's pages
// have run in this battle. Never saved.
class TRuxgBattleScriptState final : public TRuxgScriptState {
public:
  static constexpr int kPages = 100;

  TRuxgBattleScriptState() { ResetPageFlags(); }
  // Also clears the page flags.
  void Reset() override;
  void ResetPageFlags() { PageDone.fill(false); }

  std::array<bool, kPages> PageDone{};  // Battle event pages 1..100 that ran.
};

// What runs the lists of these states, one frame at a time: the interpreter,
// which lives above this floor. The game state is handed one (SetScripts) for the
// map events, the common events, the field and the battle.
class IRuxgScriptRunner {
public:
  // The foreground, once per field-scene frame: takes started events when idle
  // and runs commands until one waits, the scene changes or the budget is spent.
  virtual void UpdateMain(TRuxgScriptState& state) = 0;
  // A parallel map event or common event: at most one pass of its list, which
  // starts over at its end.
  virtual void UpdateParallel(TRuxgScriptState& state) = 0;
  // The battle events' list, once per battle frame.
  virtual void UpdateBattle(TRuxgBattleScriptState& state) = 0;
  // Pushes the list of the troop's first battle event page that has not run in
  // this battle, has some condition and whose conditions all hold; marks it done.
  // False when none qualifies. Raises "Invalid Monsters Group" for a troop the
  // database lacks.
  virtual bool StartBattlePage(TRuxgBattleScriptState& state, int32_t troopId) = 0;

protected:
  ~IRuxgScriptRunner() = default;
};
