// The save-data container and the save header record.
#include "world/SaveData.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "base/GameFolders.h"
#include "data/DataBaseObj.h"
#include "data/InputLimits.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "data/Messages.h"
#include "device/OrlithPlatform.h"
#include "world/FieldControl.h"
#include "world/LGD_CmnEvent.h"
#include "world/LGD_Map.h"
#include "world/LGD_Monster.h"
#include "world/LGD_Panorama.h"
#include "world/LGD_Party.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Picture.h"
#include "world/LGD_Player.h"
#include "world/LGD_Screen.h"
#include "world/LGD_ScriptState.h"
#include "world/LGD_Ship.h"
#include "world/LGD_System.h"
#include "world/LGD_Teleport.h"

TRuxgSaveData* RuxgSaveData = nullptr;
TRuxgScriptState* RuxgScripter = nullptr;
TRuxgBattleScriptState* RuxgBattleScripter = nullptr;

TRuxgSaveData& GameState() { return *RuxgSaveData; }

void TRuxgSaveHeader::Clear() {
  SaveTime = 0.0;
  LeaderName.clear();
  LeaderLevel = LeaderHP = 0;
  for (int i = 0; i < kFaces; ++i) {
    FaceNames[i].clear();
    FaceIndexes[i] = 0;
  }
}

void TRuxgSaveHeader::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  static const char* const kFaceNameKeys[kFaces] = {"FaceName1", "FaceName2", "FaceName3",
                                                    "FaceName4"};
  static const char* const kFaceIndexKeys[kFaces] = {"FaceIndex1", "FaceIndex2", "FaceIndex3",
                                                     "FaceIndex4"};
  if (id >= 21 && id <= 28) {
    const int member = (id - 21) / 2;
    if (id % 2 == 1) field.DeclareString(kFaceNameKeys[member], &FaceNames[member], true);
    else field.DeclareInteger(kFaceIndexKeys[member], &FaceIndexes[member], 0);
    return;
  }
  switch (id) {
  case 1: field.DeclareDouble("SaveTime", &SaveTime, 0.0); break;
  case 11: field.DeclareString("LeaderName", &LeaderName, true); break;
  case 12: field.DeclareInteger("LeaderLevel", &LeaderLevel, 0); break;
  case 13: field.DeclareInteger("LeaderHP", &LeaderHP, 0); break;
  }
}

void TRuxgSaveHeader::LoadFromStream(TMemoryStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  // The save screen multiplies each face's cell into a picture position.
  for (int32_t& index : FaceIndexes) index = InputLimits::PictureCell(index);
}

template <class TAction>
void TRuxgSaveData::ForEachReference(TAction action) {
  action(RuxgSystem, m_system, m_previous.System);
  action(RuxgScreen, m_screen, m_previous.Screen);
  action(RuxgPicture, m_picture, m_previous.Picture);
  action(RuxgParty, m_party, m_previous.Party);
  action(RuxgBoat, m_boat, m_previous.Boat);
  action(RuxgShip, m_ship, m_previous.Ship);
  action(RuxgAirship, m_airship, m_previous.Airship);
  action(RuxgPlayer, m_player, m_previous.Player);
  action(RuxgPartyInfo, m_partyInfo, m_previous.PartyInfo);
  action(RuxgTeleport, m_teleport, m_previous.Teleport);
  action(RuxgMap, m_map, m_previous.Map);
  action(RuxgPanorama, m_panorama, m_previous.Panorama);
  action(RuxgScripter, m_scripter, m_previous.Scripter);
  action(RuxgCommonEvent, m_commonEvent, m_previous.CommonEvent);
  action(RuxgMonster, m_monster, m_previous.Monster);
  action(RuxgBattleScripter, m_battleScripter, m_previous.BattleScripter);
}

TRuxgSaveData::TRuxgSaveData()
    : m_previous{RuxgSaveData, RuxgSystem,        RuxgScreen,   RuxgPicture,  RuxgParty,
                 RuxgBoat,     RuxgShip,          RuxgAirship,  RuxgPlayer,   RuxgPartyInfo,
                 RuxgTeleport, RuxgMap,           RuxgPanorama, RuxgScripter, RuxgCommonEvent,
                 RuxgMonster,  RuxgBattleScripter} {
  // Records read the references of those built before them (the party's members load
  // their faces), so each is published as soon as it is built; when one fails, the
  // references go back to what they were, none left pointing at a record that the
  // failed construction frees.
  try {
    m_header = std::make_unique<TRuxgSaveHeader>();
    m_system = std::make_unique<TRuxgSystem>();
    RuxgSystem = m_system.get();
    m_screen = std::make_unique<TRuxgScreen>();
    RuxgScreen = m_screen.get();
    m_picture = std::make_unique<TRuxgPicture>();
    RuxgPicture = m_picture.get();
    m_party = std::make_unique<TRuxgParty>();
    RuxgParty = m_party.get();
    m_boat = std::make_unique<TRuxgShip>(TRuxgShip::kBoat);
    RuxgBoat = m_boat.get();
    m_ship = std::make_unique<TRuxgShip>(TRuxgShip::kShip);
    RuxgShip = m_ship.get();
    m_airship = std::make_unique<TRuxgShip>(TRuxgShip::kAirship);
    RuxgAirship = m_airship.get();
    m_player = std::make_unique<TRuxgPlayer>();
    RuxgPlayer = m_player.get();
    m_partyInfo = std::make_unique<TRuxgPartyInfo>();
    RuxgPartyInfo = m_partyInfo.get();
    m_teleport = std::make_unique<TRuxgTeleport>();
    RuxgTeleport = m_teleport.get();
    m_map = std::make_unique<TRuxgMap>();
    RuxgMap = m_map.get();
    m_panorama = std::make_unique<TRuxgPanorama>();
    RuxgPanorama = m_panorama.get();
    m_scripter = std::make_unique<TRuxgScriptState>();
    RuxgScripter = m_scripter.get();
    m_commonEvent = std::make_unique<TRuxgCommonEvent>();
    RuxgCommonEvent = m_commonEvent.get();
    m_monster = std::make_unique<TRuxgMonster>();
    RuxgMonster = m_monster.get();
    m_battleScripter = std::make_unique<TRuxgBattleScriptState>();
    RuxgBattleScripter = m_battleScripter.get();
    RuxgSaveData = this;
  } catch (...) {
    ForEachReference([](auto*& reference, const auto& record, auto* previous) {
      if (record && reference == record.get()) reference = previous;
    });
    throw;
  }
}

TRuxgSaveData::~TRuxgSaveData() {
  // In creation order, each reference goes back to the state built before this one
  // just before its record is freed.
  if (RuxgSaveData == this) RuxgSaveData = m_previous.SaveData;
  m_header.reset();
  ForEachReference([](auto*& reference, auto& record, auto* previous) {
    if (reference == record.get()) reference = previous;
    record.reset();
  });
}

IRuxgScriptRunner& TRuxgSaveData::Scripts() const {
  if (!m_scripts) throw std::logic_error("the game state has no interpreter yet");
  return *m_scripts;
}

int TRuxgSaveData::TroopSize() const { return m_monster->Count(); }

TRuxgUnitItem& TRuxgSaveData::TroopMember(int position) const { return m_monster->At(position); }

void TRuxgSaveData::ClearAll() {
  m_header->Clear();
  m_system->Clear();
  m_screen->Clear();
  m_picture->EnsurePictures();
  m_party->Clear();
  m_boat->Clear();
  m_ship->Clear();
  m_airship->Clear();
  m_player->ResetActors();
  m_partyInfo->Clear();
  m_teleport->Clear();
  m_map->Clear();
  m_panorama->Clear();
  m_scripter->Clear();
  m_commonEvent->Reset();
  m_monster->Clear();
  m_battleScripter->Clear();
}

void TRuxgSaveData::NewGame() {
  ClearAll();
  const TRuxMapStartLocation& start = MapTree->StartLocation;
  if (start.PartyMapID == 0) throw ERuxError(Msg::kCreateStartPartyPosition);
  FieldScene->RequestTeleport(start.PartyMapID, start.PartyX, start.PartyY);
  FieldScene->PerformTeleport();
}

// Save files.

namespace {

namespace fs = std::filesystem;

// Days from 30 December 1899 to 1 January 1970.
constexpr double kUnixEpochDays = 25569.0;

}  // namespace

double LocalDateTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The local wall clock counted as if it were UTC gives the local day and time.
  const double localSeconds = double(timegm(&local));
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return kUnixEpochDays + (localSeconds + double(millis) / 1000.0) / 86400.0;
}

std::string TRuxgSaveData::SlotFileName(int slot) {
  if (slot < 1 || slot > kSlotCount) throw std::out_of_range("save slot");
  char name[16];
  std::snprintf(name, sizeof name, "Save%.2d.qsv", slot);
  return name;
}

std::string TRuxgSaveData::SlotPath(int slot) { return SaveFolder() + SlotFileName(slot); }

std::string TRuxgSaveData::SlotReadPath(int slot) {
  const std::string own = SlotPath(slot);
  if (!ExeReadOnly) return own;
  const std::string shipped = ExeFolder + SlotFileName(slot);
  std::error_code ownError, shippedError;
  const auto ownTime = fs::last_write_time(own, ownError);
  const auto shippedTime = fs::last_write_time(shipped, shippedError);
  if (shippedError) return own;
  if (ownError) return shipped;
  return shippedTime > ownTime ? shipped : own;
}

TRuxgSaveData::TChunkRecord TRuxgSaveData::ChunkRecord(int chunk) {
  // Chunks of records the game does not have yet are neither written nor read.
  switch (chunk) {
  case 100: return {m_header.get(), nullptr};
  case 101: return {m_system.get(), nullptr};
  case 102: return {m_screen.get(), nullptr};
  case 103: return {nullptr, m_picture.get()};
  case 104: return {m_party.get(), nullptr};
  case 105: return {m_boat.get(), nullptr};
  case 106: return {m_ship.get(), nullptr};
  case 107: return {m_airship.get(), nullptr};
  case 108: return {nullptr, m_player.get()};
  case 109: return {m_partyInfo.get(), nullptr};
  case 110: return {nullptr, m_teleport.get()};
  case 111: return {m_map.get(), nullptr};
  case 112: return {m_panorama.get(), nullptr};
  case 113: return {m_scripter.get(), nullptr};
  case 114: return {nullptr, m_commonEvent.get()};
  default: return {};
  }
}

void TRuxgSaveData::RefreshHeader() {
  TRuxgSaveHeader& header = *m_header;
  header.Clear();
  header.SaveTime = Now ? Now() : LocalDateTime();
  const TRuxgPartyInfo& party = *m_partyInfo;
  for (int position = 0; position < party.MemberCount && position < TRuxgSaveHeader::kFaces;
       ++position) {
    const TRuxgPlayerItem* actor = m_player->Find(party.MemberID(position));
    if (!actor) continue;
    if (position == 0) {
      header.LeaderName = actor->GetName();
      header.LeaderLevel = actor->Level;
      header.LeaderHP = actor->Hp;
    }
    header.FaceNames[position] = actor->ActorFaceName();
    header.FaceIndexes[position] = actor->ActorFaceIndex();
  }
}

void TRuxgSaveData::WriteTo(TMemoryStream& stream) {
  WriteBerString(stream, kFileHeader);
  TMemoryStream scratch;
  for (int chunk = kFirstChunk; chunk <= kLastChunk; ++chunk) {
    const TChunkRecord target = ChunkRecord(chunk);
    if (!target.Record && !target.Catalog) continue;
    if (chunk == kFirstChunk) RefreshHeader();
    scratch.Clear();
    if (target.Record) target.Record->SaveToStream(scratch);
    else target.Catalog->SaveToStream(scratch);
    WriteBer(stream, chunk, false);
    WriteBer(stream, int32_t(scratch.Size()), false);
    stream.Write(scratch.Bytes().data(), scratch.Size());
  }
}

void TRuxgSaveData::ReadFrom(TMemoryStream& stream) {
  if (!HeaderOnly) ClearAll();
  if (ReadBerString(stream) != kFileHeader) throw EStreamReadError();
  while (stream.Position() < stream.Size()) {
    const int32_t chunk = ReadBer(stream);
    const size_t length = ReadBerLength(stream);
    const size_t start = stream.Position();
    {
      // A record never reads past its chunk: what it would take from the next
      // one is a damaged file.
      TStreamLimit limit(stream, length);
      const TChunkRecord target = ChunkRecord(chunk);
      if (!HeaderOnly || chunk == kFirstChunk) {
        if (target.Record) target.Record->LoadFromStream(stream);
        else if (target.Catalog) target.Catalog->LoadFromStream(stream);
      }
    }
    stream.Seek(start + length);
    if (HeaderOnly && chunk == kFirstChunk) return;
  }
  // The battle animation shown on the map finds its record and target again.
  m_screen->RebindAnimation();
  // The party looks like its leader, whatever chunks the file held and in
  // whatever order (the party-info chunk refreshes it too, when there is one).
  m_party->RefreshGraphic();
}

void TRuxgSaveData::Save(int slot) {
  const std::string path = SlotPath(slot);
  TMemoryStream stream;
  WriteTo(stream);
  WriteSaveFile(path, stream.Bytes(), WriteOptions);
  // Where the platform keeps files elsewhere too (a page: the browser's database), the
  // save is done only once they are there.
  if (!PlatformFolderWritten(fs::path(path).parent_path().string()))
    throw EGameFileError(path,
                         std::string(Msg::kCannotWriteSave) + ": the save could not be stored");
}

bool TRuxgSaveData::Load(int slot) {
  HeaderOnly = false;
  const std::string path = SlotReadPath(slot);
  std::error_code error;
  // Anything at the slot's name is read: what is not a save file is a damaged one.
  if (!fs::exists(fs::symlink_status(path, error))) return false;
  TMemoryStream file = TMemoryStream::FromFile(SaveFileToRead(path));
  // What the game was, to put back when the file turns out to be damaged.
  TMemoryStream before;
  WriteTo(before);
  try {
    ReadFrom(file);
  } catch (const std::exception&) {
    try {
      before.Seek(0);
      ReadFrom(before);
    } catch (const std::exception&) {
      // A game not yet on a map (the title's) cannot be read back: it was the
      // cleared state, which is what is left.
      ClearAll();
    }
    throw;
  }
  return true;
}

bool TRuxgSaveData::LoadHeader(int slot) {
  m_header->Clear();
  m_headerError.clear();
  HeaderOnly = true;
  bool read = false;
  try {
    const std::string path = SlotReadPath(slot);
    std::error_code error;
    if (fs::exists(fs::symlink_status(path, error))) {
      // The list shows the header alone: the rest of the file is not read.
      TMemoryStream file(ReadSaveFileHeader(SaveFileToRead(path)));
      ReadFrom(file);
      read = true;
    }
  } catch (const std::exception& error) {
    m_header->Clear();
    m_headerError = error.what();
  }
  HeaderOnly = false;
  return read;
}
