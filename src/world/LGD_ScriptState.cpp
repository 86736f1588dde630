// The interpreter's state: frames and their persistence, the stack, the waits.
#include "world/LGD_ScriptState.h"

#include "data/Messages.h"
#include "world/LGD_Map.h"

// ---- Frames ----

void TRuxgScriptData::Clear() {
  SerializedSize = 0;
  Serialized.clear();
  List.Clear();
  Index = 0;
  EventId = 0;
  ByActionKey = false;
  SlotCount = 0;
  BranchSlots.clear();
  Origin = {};
}

void TRuxgScriptData::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareInteger("SerializedSize", &SerializedSize, 0); break;
  case 2: field.DeclareDynBlock("Serialized", &Serialized); break;
  case 11: field.DeclareInteger("Index", &Index, 0); break;
  case 12: field.DeclareInteger("EventId", &EventId, 0); break;
  case 13: field.DeclareBool("ByActionKey", &ByActionKey, false); break;
  case 21: field.DeclareInteger("SlotCount", &SlotCount, 0); break;
  case 22: field.DeclareDynBlock("BranchSlots", &BranchSlots); break;
  }
}

void TRuxgScriptData::LoadFromStream(TMemoryStream& stream) {
  TCatalogItem::LoadFromStream(stream);
  // The blocks as read decide; the count chunks only announce them.
  List.DecodeCommands(Serialized);
  // The bytes are dropped once decoded; List alone holds the commands between reads and writes.
  Serialized.clear();
  SerializedSize = 0;
  SlotCount = int32_t(BranchSlots.size());
}

void TRuxgScriptData::SaveToStream(TMemoryStream& stream) {
  // The list is encoded and both counts are taken from the data just before the write, so the
  // chunks match the live frame. The bytes are dropped afterwards.
  Serialized = List.EncodeCommands();
  SerializedSize = int32_t(Serialized.size());
  SlotCount = int32_t(BranchSlots.size());
  TCatalogItem::SaveToStream(stream);
  Serialized.clear();
  SerializedSize = 0;
}

uint8_t& TRuxgScriptData::BranchSlot(int indent) {
  // A negative indent shares slot 0. A deeper one grows the block with zeros: indent 3 in a
  // one-slot block gives four slots. A later growth can move the block, so the returned reference
  // should not be kept across calls.
  const size_t slot = indent > 0 ? size_t(indent) : 0;
  if (BranchSlots.size() <= slot) BranchSlots.resize(slot + 1, 0);
  SlotCount = int32_t(BranchSlots.size());
  return BranchSlots[slot];
}

TRuxgScriptData& TRuxgScriptDataList::At(int position) const {
  // A position with no frame raises kInvalidEventName.
  if (TRuxgScriptData* frame = Items(position)) return *frame;
  throw ERuxError(Msg::kInvalidEventName);
}

// ---- State and persistence ----

void TRuxgScriptState::Reset() {
  // The split key bytes are not cleared; SaveToStream recomputes them from KeyVariable.
  Frames.Clear();
  WaitingForMessage = EndOnEscape = WaitingForMoves = WaitingForKey = false;
  KeyDirections = KeyDecision = KeyCancel = false;
  KeyVariable = 0;
  WaitFrames = 0;
}

void TRuxgScriptState::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareCatalog("Frames", &Frames); break;
  case 4: field.DeclareBool("WaitingForMessage", &WaitingForMessage, false); break;
  case 11: field.DeclareBool("EndOnEscape", &EndOnEscape, false); break;
  case 13: field.DeclareBool("WaitingForMoves", &WaitingForMoves, false); break;
  case 21: field.DeclareBool("WaitingForKey", &WaitingForKey, false); break;
  case 22: field.DeclareByte("KeyVariable", &m_keyVariableLow, 0); break;
  case 23: field.DeclareBool("KeyDirections", &KeyDirections, false); break;
  case 24: field.DeclareBool("KeyDecision", &KeyDecision, false); break;
  case 25: field.DeclareBool("KeyCancel", &KeyCancel, false); break;
  // Readers that only know the low byte skip this chunk; it is written only
  // for variables above 255 (or below 0).
  case 26: field.DeclareInteger("KeyVariableHigh", &m_keyVariableHigh, 0); break;
  case 31: field.DeclareInteger("WaitFrames", &WaitFrames, 0); break;
  }
}

void TRuxgScriptState::LoadFromStream(TMemoryStream& stream) {
  // Both parts are zeroed first, so a save without chunk 22 or 26 reads that part as 0.
  m_keyVariableLow = 0;
  m_keyVariableHigh = 0;
  TCatalogBaseItem::LoadFromStream(stream);
  // The high part is shifted as unsigned so a negative one does not overflow. High 1 and low 44
  // give 300, and -1, saved as high -1 and low 255, reads back as -1.
  KeyVariable = int32_t(uint32_t(m_keyVariableHigh) << 8) | m_keyVariableLow;
  // Frames are numbered by their stack position; a save that numbers them
  // otherwise would leave frames that Pop cannot find.
  for (int i = 0; i < Frames.Count(); ++i) Frames.Items(i)->SetID(i + 1);
  // The lists refer to the events and lines of the map they were saved on.
  if (!SavedOnLoadedMap()) Reset();
}

void TRuxgScriptState::SaveToStream(TMemoryStream& stream) {
  m_keyVariableLow = uint8_t(KeyVariable & 0xFF);
  // The shift keeps the sign, so a negative variable writes a negative high part.
  m_keyVariableHigh = KeyVariable >> 8;
  TCatalogBaseItem::SaveToStream(stream);
}

// ---- Frames of the stack ----

TRuxgScriptData& TRuxgScriptState::PushList(int32_t eventId, const TRuxEventScriptList& list,
                                            TRuxgListOrigin origin) {
  // The frame goes on top of the stack, above any running one; StartList is the call that discards
  // those first.
  TRuxgScriptData& frame = Frames.Push();
  frame.List.Assign(list);
  frame.EventId = eventId;
  frame.Origin = origin;
  return frame;
}

void TRuxgScriptState::StartList(int32_t eventId, const TRuxEventScriptList& list,
                                 TRuxgListOrigin origin) {
  Reset();
  PushList(eventId, list, origin);
}

std::function<uint8_t*()> TRuxgScriptState::BranchSlotAccess(int32_t frameId, int indent) {
  // The function holds only a weak reference and a frame ID, so each call looks the slot up again.
  // It returns null once the state is gone or the frame has left the stack, and each pointer it
  // returns is fresh from that call.
  return [alive = std::weak_ptr<TRuxgScriptState*>(m_alive), frameId, indent]() -> uint8_t* {
    const std::shared_ptr<TRuxgScriptState*> self = alive.lock();
    if (!self) return nullptr;
    TRuxgScriptData* frame = (*self)->Frames.Find(frameId);
    return frame ? &frame->BranchSlot(indent) : nullptr;
  };
}

void TRuxgBattleScriptState::Reset() {
  // The battle state clears its page flags as well as everything the base state clears.
  TRuxgScriptState::Reset();
  ResetPageFlags();
}
