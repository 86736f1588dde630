// Event command lists and their byte encoding, the page records that hold
// them, and the events of a map with their pages and appearance conditions.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/LD_MoveRoute.h"

// One event command: what it does is the interpreter's business; the list
// only carries it.
class TRuxEventScriptLine {
public:
  int32_t Code = 0;
  int32_t Indent = 0;  // Nesting depth inside branches and loops.
  std::string Text;    // In the game's code page.
  std::vector<int32_t> Params;

  int32_t ParamCount() const { return int32_t(Params.size()); }
  // Parameter i, or 0 when the command has no such parameter.
  int32_t Param(int i) const;
  // Does nothing when the command has no parameter i.
  void SetParam(int i, int32_t value);
  // New parameters are 0; a negative count empties the list.
  void SetParamCount(int n);

  bool operator==(const TRuxEventScriptLine&) const = default;
};

// An event command list, decoded from and encoded into a command block: the
// commands back to back, each its code, indent, text, parameter count and
// parameters, with no count and no terminator of its own. Lists written by
// the editor end with a command of code 0; the decoder does not require it.
class TRuxEventScriptList {
public:
  int Count() const { return int(m_lines.size()); }
  // The line at position; raises std::out_of_range outside 0..Count-1.
  // References stay valid until the list is changed.
  TRuxEventScriptLine& Lines(int position) { return m_lines.at(size_t(position)); }
  const TRuxEventScriptLine& Lines(int position) const { return m_lines.at(size_t(position)); }
  TRuxEventScriptLine& Add() { return m_lines.emplace_back(); }
  void Add(TRuxEventScriptLine line) { m_lines.push_back(std::move(line)); }
  void Clear() { m_lines.clear(); }

  // Replaces the list by the commands of block. A block that ends inside a
  // command, or whose parameter count passes its end, raises EStreamReadError;
  // the commands before it stay in the list.
  void DecodeCommands(std::span<const uint8_t> block);
  std::vector<uint8_t> EncodeCommands() const;
  // A deep copy.
  void Assign(const TRuxEventScriptList& other) { m_lines = other.m_lines; }

  auto begin() { return m_lines.begin(); }
  auto end() { return m_lines.end(); }
  auto begin() const { return m_lines.begin(); }
  auto end() const { return m_lines.end(); }
  bool operator==(const TRuxEventScriptList&) const = default;

private:
  std::vector<TRuxEventScriptLine> m_lines;
};

// A page that owns an event command list: a map event page, a troop's battle
// event page or a common event. Commands is the list the interpreter runs.
// CommandBlock and CommandBlockSize are its stored form: every save encodes
// Commands into them, every load decodes the block actually read into
// Commands, whatever the length chunk claims (the data converter shows
// Commands in their place).
class TRuxBaseEventPageItem : public TCatalogItem {
public:
  int32_t CommandBlockSize;
  std::vector<uint8_t> CommandBlock;
  TRuxEventScriptList Commands;

  // The list becomes one end command (code 0): the block 00 00 00 00.
  void Clear() override;
  void LoadFromStream(TMemoryStream& stream) override;
  void SaveToStream(TMemoryStream& stream) override;

protected:
  explicit TRuxBaseEventPageItem(int32_t id) : TCatalogItem(id) {}
  // Declares the command chunks when id is one of the subclass's two IDs;
  // returns whether it was.
  bool DescribeCommands(int id, int sizeId, int blockId, TCatalogVarData& field);
};

// When a map event page appears. Only the conditions whose flag is set count.
class TRuxEventCondition : public TCatalogBaseItem {
public:
  enum : uint8_t {
    kSwitchA = 1,
    kSwitchB = 2,
    kVariable = 4,
    kItem = 8,
    kActor = 16,
    kTimer = 32,
  };

  uint8_t Flags;
  int32_t SwitchAId;  // Must be ON.
  int32_t SwitchBId;  // Must be ON.
  int32_t VariableId;
  int32_t VariableValue;  // The variable must reach or exceed it.
  int32_t ItemId;         // Must be possessed.
  int32_t ActorId;        // Must be in the party.
  int32_t TimerSeconds;   // The timer shows this many seconds or fewer.

  TRuxEventCondition() { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

// One page of a map event: conditions, graphic, movement and commands.
class TRuxEventPageItem : public TRuxBaseEventPageItem {
public:
  TRuxEventCondition Condition;
  std::string CharSetName;  // Empty: a tile or no graphic.
  int32_t CharSetIndex;     // Or the tile code when CharSetName is empty.
  uint8_t Direction;        // Initial facing.
  int32_t Pattern;          // Initial animation frame.
  uint8_t Translucent;
  uint8_t MoveType;  // 0 stays ... 6 follows MoveRoute.
  int32_t MoveFrequency;
  uint8_t Trigger;
  uint8_t Layer;      // Drawing layer relative to the party.
  uint8_t NoOverlap;  // Forbid overlapping other events.
  uint8_t AnimationType;
  int32_t MoveSpeed;
  TRuxMoveRoute MoveRoute;  // The custom route of move type 6.

  explicit TRuxEventPageItem(int32_t id) : TRuxBaseEventPageItem(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

// The pages of a map event.
class TRuxEventPage : public TCatalogOf<TRuxEventPageItem> {
public:
  // Raise "Invalid Event Page" when there is no such page.
  TRuxEventPageItem& Get(int32_t id) const;
  TRuxEventPageItem& GetAt(int position) const;
};

// One map event.
class TRuxEventItem : public TCatalogItem {
public:
  std::string Name;
  int32_t X, Y;  // In tiles.
  TRuxEventPage Pages;

  explicit TRuxEventItem(int32_t id) : TCatalogItem(id) { Clear(); }
  // Leaves exactly one default page, ID 1.
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
};

// The events of a map.
class TRuxEvent : public TCatalogOf<TRuxEventItem> {
public:
  // Raise "Invalid Event Name" when there is no such event.
  TRuxEventItem& Get(int32_t id) const;
  TRuxEventItem& GetAt(int position) const;
};
