// Event command lists and their byte encoding, the page records that hold
// them, and the events of a map with their pages and appearance conditions.
#include "data/LD_Event.h"

#include "data/Messages.h"

// Any index outside 0..ParamCount-1, negatives included, reads as 0, so a caller can probe an
// optional parameter of a shorter command without checking the count first.
int32_t TRuxEventScriptLine::Param(int i) const {
  return i >= 0 && i < ParamCount() ? Params[size_t(i)] : 0;
}

void TRuxEventScriptLine::SetParam(int i, int32_t value) {
  if (i >= 0 && i < ParamCount()) Params[size_t(i)] = value;
}

// Resizing keeps the parameters that still fit: Params {5, 6, 7} with n = 2 becomes {5, 6}, and
// with n = 5 becomes {5, 6, 7, 0, 0}.
void TRuxEventScriptLine::SetParamCount(int n) { Params.resize(n > 0 ? size_t(n) : 0, 0); }

void TRuxEventScriptList::DecodeCommands(std::span<const uint8_t> block) {
  // The old lines are dropped first, so the list ends up holding only this block's commands; if
  // decoding raises, the lines read from this block before that point stay.
  m_lines.clear();
  // The stream is built from its own vector copy of the bytes, so block may be a view of a page's
  // CommandBlock while that page is being decoded.
  TMemoryStream stream(std::vector<uint8_t>(block.begin(), block.end()));
  // A block of zero bytes yields an empty list, not one end command.
  while (stream.Position() < stream.Size()) {
    TRuxEventScriptLine line;
    line.Code = ReadBer(stream);
    line.Indent = ReadBer(stream);
    line.Text = ReadBerString(stream);
    const size_t count = ReadBerLength(stream);
    // Every parameter takes at least one byte: a count past the block's end
    // is a broken block, not a list to allocate.
    if (count > stream.Remaining()) throw EStreamReadError();
    // Parameters follow their count in the order they are stored.
    line.Params.resize(count);
    for (int32_t& param : line.Params) param = ReadBer(stream);
    m_lines.push_back(std::move(line));
  }
}

// Each line is written in the order DecodeCommands reads it: code, indent, text, parameter count,
// then the parameters.
std::vector<uint8_t> TRuxEventScriptList::EncodeCommands() const {
  TMemoryStream stream;
  for (const TRuxEventScriptLine& line : m_lines) {
    WriteBer(stream, line.Code, false);
    WriteBer(stream, line.Indent, false);
    WriteBerString(stream, line.Text);
    // The count is taken from Params.size(), so it always matches the number of parameters written
    // after it.
    WriteBer(stream, line.ParamCount(), false);
    for (int32_t param : line.Params) WriteBer(stream, param, false);
  }
  return stream.TakeBytes();
}

void TRuxBaseEventPageItem::Clear() {
  CommandBlock.assign(4, 0);
  // The size is kept equal to the block's length, the same rule SaveToStream follows.
  CommandBlockSize = int32_t(CommandBlock.size());
  Commands.Clear();
  Commands.Add();  // What the four zero bytes decode to.
}

// The base load must fill CommandBlock from its chunk before the list can be decoded from it; a
// broken block makes the whole load raise.
void TRuxBaseEventPageItem::LoadFromStream(TMemoryStream& stream) {
  TCatalogItem::LoadFromStream(stream);
  Commands.DecodeCommands(CommandBlock);
}

void TRuxBaseEventPageItem::SaveToStream(TMemoryStream& stream) {
  // Commands is encoded before the base save writes the chunks, so edits made to the list reach
  // the file, not stale block bytes, and the size chunk follows the new length.
  CommandBlock = Commands.EncodeCommands();
  CommandBlockSize = int32_t(CommandBlock.size());
  TCatalogItem::SaveToStream(stream);
}

// Each subclass passes its own pair of chunk IDs (common events 21 and 22, map event pages 51 and
// 52); any other ID returns false and is left to the caller's own switch.
bool TRuxBaseEventPageItem::DescribeCommands(int id, int sizeId, int blockId,
                                             TCatalogVarData& field) {
  if (id == sizeId) {
    field.DeclareInteger("CommandBlockSize", &CommandBlockSize, 0);
    return true;
  }
  if (id == blockId) {
    field.DeclareDynBlock("CommandBlock", &CommandBlock);
    return true;
  }
  return false;
}

void TRuxEventCondition::Clear() {
  Flags = 0;
  SwitchAId = 1;
  SwitchBId = 1;
  VariableId = 1;
  VariableValue = 0;
  ItemId = 1;
  ActorId = 1;
  TimerSeconds = 0;
}

void TRuxEventCondition::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareField("Flags", fkBlock, &Flags, 1); break;
  case 2: field.DeclareInteger("SwitchAId", &SwitchAId, 1); break;
  case 3: field.DeclareInteger("SwitchBId", &SwitchBId, 1); break;
  case 4: field.DeclareInteger("VariableId", &VariableId, 1); break;
  case 5: field.DeclareInteger("VariableValue", &VariableValue, 0); break;
  case 6: field.DeclareInteger("ItemId", &ItemId, 1); break;
  // Cleared to 1 but declared with 0, so actor 1 is always written.
  case 7: field.DeclareInteger("ActorId", &ActorId, 0); break;
  case 8: field.DeclareInteger("TimerSeconds", &TimerSeconds, 0); break;
  }
}

void TRuxEventPageItem::Clear() {
  // The base Clear runs first, so the command list resets to its single end command together with
  // the page's own fields.
  TRuxBaseEventPageItem::Clear();
  Condition.Clear();
  CharSetName.clear();
  CharSetIndex = 0;
  Direction = 2;
  Pattern = 1;
  Translucent = 0;
  MoveType = 0;
  MoveFrequency = 3;
  Trigger = 0;
  Layer = 0;
  NoOverlap = 0;
  AnimationType = 0;
  MoveSpeed = 3;
  MoveRoute.Clear();
}

void TRuxEventPageItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  if (DescribeCommands(id, 51, 52, field)) return;
  switch (id) {
  // Condition is declared as a nested record with its own chunk IDs, as is MoveRoute below.
  case 2: field.DeclareRecord("Condition", &Condition); break;
  case 21: field.DeclareString("CharSetName", &CharSetName, true); break;
  case 22: field.DeclareInteger("CharSetIndex", &CharSetIndex, 0); break;
  case 23: field.DeclareField("Direction", fkBlock, &Direction, 1); break;
  case 24: field.DeclareInteger("Pattern", &Pattern, 1); break;
  case 25: field.DeclareField("Translucent", fkBlock, &Translucent, 1); break;
  case 31: field.DeclareField("MoveType", fkBlock, &MoveType, 1); break;
  case 32: field.DeclareInteger("MoveFrequency", &MoveFrequency, 3); break;
  case 33: field.DeclareField("Trigger", fkBlock, &Trigger, 1); break;
  case 34: field.DeclareField("Layer", fkBlock, &Layer, 1); break;
  case 35: field.DeclareField("NoOverlap", fkBlock, &NoOverlap, 1); break;
  case 36: field.DeclareField("AnimationType", fkBlock, &AnimationType, 1); break;
  case 37: field.DeclareInteger("MoveSpeed", &MoveSpeed, 3); break;
  case 41: field.DeclareRecord("MoveRoute", &MoveRoute); break;
  }
}

TRuxEventPageItem& TRuxEventPage::Get(int32_t id) const {
  // Get finds a page by its ID through Find; GetAt finds it by its position in the catalog through
  // Items. Both raise the same message when nothing is found.
  if (TRuxEventPageItem* page = Find(id)) return *page;
  throw ERuxError(Msg::kInvalidEventPage);
}

TRuxEventPageItem& TRuxEventPage::GetAt(int position) const {
  if (TRuxEventPageItem* page = Items(position)) return *page;
  throw ERuxError(Msg::kInvalidEventPage);
}

void TRuxEventItem::Clear() {
  Name.clear();
  X = 0;
  Y = 0;
  // Pages is emptied before GetOrCreate, so page 1 is a new default page, not the old page 1 kept.
  Pages.Clear();
  Pages.GetOrCreate(1);
}

void TRuxEventItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareString("Name", &Name, true); break;
  case 2: field.DeclareInteger("X", &X, 0); break;
  case 3: field.DeclareInteger("Y", &Y, 0); break;
  case 5: field.DeclareCatalog("Pages", &Pages); break;
  }
}

TRuxEventItem& TRuxEvent::Get(int32_t id) const {
  if (TRuxEventItem* event = Find(id)) return *event;
  throw ERuxError(Msg::kInvalidEventName);
}

TRuxEventItem& TRuxEvent::GetAt(int position) const {
  if (TRuxEventItem* event = Items(position)) return *event;
  throw ERuxError(Msg::kInvalidEventName);
}
