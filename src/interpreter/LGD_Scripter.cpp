// The interpreter core: frames and their persistence, the stopping rules of
// Step, the per-frame loops of the three kinds of interpreter and the
// command table.
#include "interpreter/LGD_Scripter.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

#include "base/GameFolders.h"
#include "base/ProgramFlags.h"
#include "data/LD_Map.h"
#include "data/Messages.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "interpreter/EventCode.h"
#include "world/LGD_Character.h"
#include "world/LGD_Map.h"
#include "world/LGD_Party.h"
#include "world/LGD_Ship.h"
#include "world/LGD_System.h"

TRuxgScripter* RuxgScripter = nullptr;
TRuxgBattleScripter* RuxgBattleScripter = nullptr;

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
  Serialized.clear();
  SerializedSize = 0;
  SlotCount = int32_t(BranchSlots.size());
}

void TRuxgScriptData::SaveToStream(TMemoryStream& stream) {
  Serialized = List.EncodeCommands();
  SerializedSize = int32_t(Serialized.size());
  SlotCount = int32_t(BranchSlots.size());
  TCatalogItem::SaveToStream(stream);
  Serialized.clear();
  SerializedSize = 0;
}

uint8_t& TRuxgScriptData::BranchSlot(int indent) {
  const size_t slot = indent > 0 ? size_t(indent) : 0;
  if (BranchSlots.size() <= slot) BranchSlots.resize(slot + 1, 0);
  SlotCount = int32_t(BranchSlots.size());
  return BranchSlots[slot];
}

TRuxgScriptData& TRuxgScriptDataList::At(int position) const {
  if (TRuxgScriptData* frame = Items(position)) return *frame;
  throw ERuxError(Msg::kInvalidEventName);
}

// ---- State and persistence ----

void TRuxgBaseScripter::Reset() {
  Frames.Clear();
  WaitingForMessage = EndOnEscape = WaitingForMoves = WaitingForKey = false;
  KeyDirections = KeyDecision = KeyCancel = false;
  KeyVariable = 0;
  WaitFrames = 0;
}

void TRuxgBaseScripter::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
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

void TRuxgBaseScripter::LoadFromStream(TMemoryStream& stream) {
  m_keyVariableLow = 0;
  m_keyVariableHigh = 0;
  TCatalogBaseItem::LoadFromStream(stream);
  KeyVariable = int32_t(uint32_t(m_keyVariableHigh) << 8) | m_keyVariableLow;
  // Frames are numbered by their stack position; a save that numbers them
  // otherwise would leave frames that Pop cannot find.
  for (int i = 0; i < Frames.Count(); ++i) Frames.Items(i)->SetID(i + 1);
  // The lists refer to the events and lines of the map they were saved on.
  if (MapData && RuxgParty->MapSaveCount != MapData->FileSaveCount) Reset();
}

void TRuxgBaseScripter::SaveToStream(TMemoryStream& stream) {
  m_keyVariableLow = uint8_t(KeyVariable & 0xFF);
  m_keyVariableHigh = KeyVariable >> 8;
  TCatalogBaseItem::SaveToStream(stream);
}

// ---- Frames of the stack ----

TRuxgScriptData& TRuxgBaseScripter::PushList(int32_t eventId, const TRuxEventScriptList& list,
                                             TRuxgListOrigin origin) {
  TRuxgScriptData& frame = Frames.Push();
  frame.List.Assign(list);
  frame.EventId = eventId;
  frame.Origin = origin;
  return frame;
}

void TRuxgBaseScripter::StartList(int32_t eventId, const TRuxEventScriptList& list,
                                  TRuxgListOrigin origin) {
  Reset();
  PushList(eventId, list, origin);
}

void TRuxgBaseScripter::EndList() {
  if (Frames.Count() == 1 && TopFrame().EventId != 0) {
    HandBackEvent(TopFrame().EventId);
    RuxgSystem->FaceName.clear();
    RuxgSystem->LoadFace();
  }
  Frames.Pop();
  WaitingForMessage = WaitingForMoves = WaitingForKey = false;
  WaitFrames = 0;
}

void TRuxgRegularScripter::EndList() {
  if (Frames.Count() < 2) {
    if (IsRunning()) TopFrame().Index = 0;
    return;
  }
  TRuxgBaseScripter::EndList();
}

void TRuxgBattleScripter::Reset() {
  TRuxgBaseScripter::Reset();
  ResetPageFlags();
}

void TRuxgBattleScripter::EndList() {
  TRuxgBaseScripter::EndList();
  if (MultiInput) MultiInput->Flush();
}

void TRuxgBattleScripter::ResetPageFlags() {
  std::fill(std::begin(PageDone), std::end(PageDone), false);
}

// ---- Running ----

namespace {

// Commands that open the message window: they wait for it unless the window
// is in the frame in which a message was dismissed and another follows.
bool IsMessageCommand(int32_t code) {
  switch (code) {
  case ecShowMessage:
  case ecMessageOptions:
  case ecSelectFace:
  case ecShowChoices:
  case ecInputNumber: return true;
  }
  return false;
}

// Commands that hand over to another scene or change the whole screen: they
// wait until the message window is gone.
bool IsSceneCommand(int32_t code) {
  switch (code) {
  case ecStartBattle:
  case ecOpenShop:
  case ecInputName:
  case ecTeleport:
  case ecTeleportByVariables:
  case ecEraseScreen:
  case ecShowScreen:
  case ecShowPicture:
  case ecMovePicture:
  case ecErasePicture:
  case ecPlayMovie:
  case ecOpenSaveScreen:
  case ecOpenMenu:
  case ecGameOver:
  case ecReturnToTitle: return true;
  }
  return false;
}

// Called while `error` is handled: raises it again with the place in front, or
// as it is when the place is not known.
[[noreturn]] void RaiseAt(const TRuxgListOrigin& origin, int position,
                          const std::exception& error) {
  const std::string place = origin.Place(position);
  if (place.empty()) throw;
  throw ERuxEventError(place, error.what());
}

bool AnyForcedRouteUnfinished() {
  for (const TRuxgCharacter* character : MapCharacters())
    if (character->RouteForced && !character->RouteDone) return true;
  return false;
}

}  // namespace

bool TRuxgBaseScripter::Step() {
  if (EndOnEscape) {
    EndOnEscape = false;
    if (EscapedFromBattle()) {
      EndList();
      return false;
    }
  }
  if (!ApplyInn()) return false;
  if (WaitingForMoves) {
    if (AnyForcedRouteUnfinished()) return false;
    WaitingForMoves = false;
  }
  if (WaitingForKey) {
    if (MessageVisible()) return false;
    RuxgSystem->SetVariable(KeyVariable, ReadKeyCode(true));
    RefreshMapEvents();
    // The refresh may have reset this interpreter (its event changed page).
    if (!IsRunning() || RuxgSystem->GetVariable(KeyVariable) == 0) return false;
    WaitingForKey = false;
  }
  TRuxgScriptData& frame = TopFrame();
  const TRuxEventScriptLine& line = frame.Line(frame.Index);
  if (IsMessageCommand(line.Code) && MessageVisible() && !MessageFollowsDismissed()) return false;
  if (IsSceneCommand(line.Code) && MessageVisible()) return false;
  if (frame.Origin.Kind == TRuxgListOrigin::TKind::Unknown) frame.Origin = FindOrigin(frame);
  // Kept by value: the command may pop its own frame before it fails.
  const TRuxgListOrigin origin = frame.Origin;
  const int32_t position = frame.Index++;
  // The errors of what the command looks up take its place in front: a record or
  // map event it names, a file it loads, a line past the end of a malformed list.
  // Others (the program's own output, a frame tick's) are not the list's doing.
  try {
    Dispatch(frame, line);
  } catch (const ERuxEventError&) {
    throw;  // A list run from inside this command names its own place.
  } catch (const ERuxError& error) {
    RaiseAt(origin, position, error);
  } catch (const EGameFileError& error) {
    RaiseAt(origin, position, error);
  } catch (const std::out_of_range& error) {
    RaiseAt(origin, position, error);
  }
  return true;
}

void TRuxgBaseScripter::UpdateMain() {
  for (int budget = kBudget; budget > 0; --budget) {
    if (WaitFrames > 0) {
      --WaitFrames;
      return;
    }
    if (IsTestPlay && MultiInput && MultiInput->IsKeyDown(VirtualKey::F10)) {
      if (IsRunning()) {
        CloseMessageAnimated();
        RuxgParty->EndForcedRoute();
        EndList();
      }
      return;
    }
    if (ShowQueuedMessages()) return;
    if (!IsRunning()) {
      StartWaitingEvents();
      if (!IsRunning()) return;
    }
    if (MessageVisible() && !MessageClosing()) return;
    if (RuxgParty->Boarding || RuxgParty->Alighting) return;
    if (RuxgAirship->Ascent > 0 || RuxgAirship->Descent > 0) return;
    if (!Step()) return;
    if (RuxgSystem->Scene != TRuxgSystem::kSceneField) return;
  }
}

bool TRuxgBaseScripter::PassWaits() {
  if (WaitFrames > 0) {
    --WaitFrames;
    return false;
  }
  if (WaitingForMessage && MessageVisible()) return false;
  WaitingForMessage = false;
  return true;
}

void TRuxgRegularScripter::UpdateParallel() {
  for (int budget = kBudget; budget > 0; --budget) {
    if (!IsRunning() || !PassWaits() || !Step()) return;
    if (!IsRunning()) return;
    const TRuxgScriptData& top = TopFrame();
    if (top.EventId != 0 && IsEventErased(top.EventId)) return;
    if (RuxgSystem->Scene != TRuxgSystem::kSceneField) return;
    if (Frames.Count() == 1 && top.Index == 0) return;
  }
}

void TRuxgBaseScripter::UpdateBattle() {
  for (int budget = kBudget; budget > 0; --budget) {
    if (!IsRunning() || !PassWaits() || !Step()) return;
  }
}

int TRuxgBaseScripter::ReadKeyCode(bool waiting) const {
  if (!MultiInput) return 0;
  int code = 0;
  const auto has = [](uint16_t set, int button) { return (set & (1u << button)) != 0; };
  if (waiting) {
    const uint16_t pressed = MultiInput->Trigger();
    if (KeyDirections) {
      if (has(pressed, InputButton::Down)) code = 1;
      if (has(pressed, InputButton::Left)) code = 2;
      if (has(pressed, InputButton::Right)) code = 3;
      if (has(pressed, InputButton::Up)) code = 4;
    }
    if (KeyDecision && has(pressed, InputButton::Decision)) code = 5;
    if (KeyCancel && has(pressed, InputButton::Cancel)) code = 6;
  } else {
    const uint16_t held = MultiInput->Press();
    if (KeyDirections) code = MultiInput->Dir4() / 2;
    if (KeyDecision && has(held, InputButton::Decision)) code = 5;
    if (KeyCancel && has(held, InputButton::Cancel)) code = 6;
  }
  return code;
}

void TRuxgBaseScripter::SkipToSibling(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  while (frame.Line(frame.Index).Indent != line.Indent) ++frame.Index;
}

std::function<uint8_t*()> TRuxgBaseScripter::BranchSlotAccess(int32_t frameId, int indent) {
  return [alive = std::weak_ptr<TRuxgBaseScripter*>(m_alive), frameId, indent]() -> uint8_t* {
    const std::shared_ptr<TRuxgBaseScripter*> self = alive.lock();
    if (!self) return nullptr;
    TRuxgScriptData* frame = (*self)->Frames.Find(frameId);
    return frame ? &frame->BranchSlot(indent) : nullptr;
  };
}

// ---- Command table ----

const std::vector<TRuxgCommand>& TRuxgBaseScripter::CommandTable() {
  static const std::vector<TRuxgCommand> table = [] {
    std::vector<TRuxgCommand> all;
    for (std::span<const TRuxgCommand> area :
         {FlowCommands(), PartyCommands(), MessageCommands(), MapCommands(), NameCommands(),
          ShopCommands(), BattleCommands()})
      all.insert(all.end(), area.begin(), area.end());
    std::stable_sort(all.begin(), all.end(),
                     [](const TRuxgCommand& a, const TRuxgCommand& b) { return a.Code < b.Code; });
    return all;
  }();
  return table;
}

void TRuxgBaseScripter::Dispatch(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  const std::vector<TRuxgCommand>& table = CommandTable();
  const auto it = std::lower_bound(
      table.begin(), table.end(), line.Code,
      [](const TRuxgCommand& command, int32_t code) { return command.Code < code; });
  if (it == table.end() || it->Code != line.Code) return;  // Closing lines and unknown codes.
  (this->*(it->Run))(frame, line);
}
