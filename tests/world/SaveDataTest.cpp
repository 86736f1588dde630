#include "world/SaveData.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <vector>

#include "base/GameFolders.h"
#include "data/LD_Player.h"
#include "data/Messages.h"
#include "interpreter/LGD_Scripter.h"
#include "world/LGD_CmnEvent.h"
#include "world/LGD_Map.h"
#include "world/LGD_Monster.h"
#include "world/LGD_Panorama.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Picture.h"
#include "world/LGD_Player.h"
#include "world/LGD_Screen.h"
#include "world/LGD_Ship.h"
#include "world/LGD_System.h"
#include "world/LGD_Teleport.h"
#include "world/SaveRig.h"
#include "world/WorldRig.h"

namespace {

namespace fs = std::filesystem;
using savetest::TSaveRig;
using worldtest::TWorldRig;

// The program-wide references, in the state's creation order, RuxgSaveData last.
std::vector<const void*> References() {
  return {
      RuxgSystem,   RuxgScreen,      RuxgPicture,   RuxgParty,          RuxgBoat,    RuxgShip,
      RuxgAirship,  RuxgPlayer,      RuxgPartyInfo, RuxgTeleport,       RuxgMap,     RuxgPanorama,
      RuxgScripter, RuxgCommonEvent, RuxgMonster,   RuxgBattleScripter, RuxgSaveData};
}
// What they must be while that state is the current one.
std::vector<const void*> RecordsOf(const TRuxgSaveData& state) {
  return {&state.System(),
          &state.Screen(),
          &state.Picture(),
          &state.Party(),
          &state.Boat(),
          &state.Ship(),
          &state.Airship(),
          &state.Player(),
          &state.PartyInfo(),
          &state.Teleport(),
          &state.Map(),
          &state.Panorama(),
          &state.Scripter(),
          &state.CommonEvent(),
          &state.Monster(),
          &state.BattleScripter(),
          &state};
}

TEST(SaveData, EveryReferenceReachesItsRecordUntilTheStateIsFreed) {
  {
    TWorldRig rig;
    const TRuxgSaveData& state = *rig.saveData;
    EXPECT_EQ(References(), RecordsOf(state));
    EXPECT_EQ(&GameState(), &state);
    rig.dataBase.CommonEvent().GetOrCreate(2);
    RuxgCommonEvent->GetOrCreate(9);
    RuxgSystem->SetSwitch(3, 1);
    RuxgSystem->Scene = 6;
    RuxgMap->ScrollX = 99;
    RuxgMap->SubstituteTile(1, 4, 5);
    RuxgPanorama->OffsetX = 7;
    rig.saveData->Header().LeaderName = "Ann";
    rig.saveData->ClearAll();
    // Cleared in place: the same records, nothing replaced.
    EXPECT_EQ(References(), RecordsOf(state));
    EXPECT_EQ(RuxgSystem->SwitchCount, 0);
    EXPECT_EQ(RuxgSystem->Scene, 0);
    EXPECT_EQ(RuxgMap->ScrollX, 0);
    EXPECT_EQ(RuxgMap->UpperSubstitution[4], 4);
    EXPECT_EQ(RuxgPanorama->OffsetX, 0);
    EXPECT_EQ(rig.saveData->Header().LeaderName, "");
    // One common-event state per common event of the database.
    EXPECT_EQ(RuxgCommonEvent->Count(), rig.dataBase.CommonEvent().Count());
    EXPECT_EQ(RuxgCommonEvent->Find(9), nullptr);
    EXPECT_NE(RuxgCommonEvent->Find(2), nullptr);
    {
      // A state built inside another takes every reference and gives them back.
      TRuxgSaveData inner;
      EXPECT_EQ(References(), RecordsOf(inner));
    }
    EXPECT_EQ(References(), RecordsOf(state));
  }
  for (const void* reference : References()) EXPECT_EQ(reference, nullptr);
}

// The starting party is set up while the state is built, after the records it reads:
// when that fails (a member the database lacks), the construction puts every reference
// back as it was, none left on a record it had built and frees: on the state built
// before it, or on nothing.
TEST(SaveData, AFailedConstructionPutsTheReferencesBack) {
  for (bool outer : {true, false}) {
    SCOPED_TRACE(outer);
    TWorldRig rig;
    if (!outer) rig.saveData.reset();
    const std::vector<const void*> before = References();
    rig.dataBase.Player().GetOrCreate(1);
    rig.dataBase.Player().GetOrCreate(3);
    rig.dataBase.System().StartParty = {2};
    rig.dataBase.System().StartPartyCount = 1;
    EXPECT_THROW(TRuxgSaveData(), ERuxError);
    EXPECT_EQ(References(), before);
    if (outer) EXPECT_EQ(References(), RecordsOf(*rig.saveData));
    else
      for (const void* reference : References()) EXPECT_EQ(reference, nullptr);
  }
}

// A save is outside input: values that meet products, indexes or counters that grow
// by one come back within bounds no game reaches, and the rest as they were.
TEST(SaveData, ValuesFromASaveAreKeptWhereArithmeticHolds) {
  TSaveRig rig;
  rig.WriteMap(1, 100, 100);
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max(),
                    kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    const char* field;
    std::function<int32_t&()> value;
    int32_t written, read;
  };
  const auto ann = [] { return &RuxgPlayer->Get(1); };
  const Case cases[] = {
      {"party x", []() -> int32_t& { return RuxgParty->X; }, 2000000000, 10000},
      {"party y", []() -> int32_t& { return RuxgParty->Y; }, kMin, -10000},
      {"party at a real place", []() -> int32_t& { return RuxgParty->JumpFromX; }, 77, 77},
      {"boat jump start", []() -> int32_t& { return RuxgBoat->JumpFromY; }, kMax, 10000},
      {"airship ascent", []() -> int32_t& { return RuxgAirship->Ascent; }, kMin, 0},
      {"ship picture cell", []() -> int32_t& { return RuxgShip->GraphicIndex; }, kMax, 9999},
      {"frame count", []() -> int32_t& { return RuxgSystem->FrameCount; }, kMax, 999999999},
      {"save count", []() -> int32_t& { return RuxgSystem->SaveCount; }, -3, 0},
      {"message place", []() -> int32_t& { return RuxgSystem->MessagePosition; }, kMax, 10000},
      {"level", [&]() -> int32_t& { return ann()->Level; }, kMin, 1},
      {"experience", [&]() -> int32_t& { return ann()->Exp; }, kMax - 1, 999999},
      {"face cell", [&]() -> int32_t& { return ann()->FaceOverrideIndex; }, kMin, -9999},
      {"tint frames", []() -> int32_t& { return RuxgScreen->TintFrames; }, -1, 0},
      {"animation tick", []() -> int32_t& { return RuxgScreen->AnimationTick; }, kMax, 999999999},
  };
  ann()->SetFace("Faces", 5);
  for (const Case& c : cases) c.value() = c.written;
  RuxgScreen->CurrentRed = std::numeric_limits<double>::quiet_NaN();
  RuxgScreen->FlashStrength = std::numeric_limits<double>::infinity();
  RuxgPicture->Find(3)->EffectStrength = -1e300;
  const std::vector<uint8_t> bytes = rig.SaveBytes();
  TMemoryStream stream(bytes);
  rig.saveData->ReadFrom(stream);
  for (const Case& c : cases) EXPECT_EQ(c.value(), c.read) << c.field;
  EXPECT_EQ(RuxgScreen->CurrentRed, 100.0);
  EXPECT_EQ(RuxgScreen->FlashStrength, 0.0);
  EXPECT_EQ(RuxgPicture->Find(3)->EffectStrength, -1e6);
}

// The view follows the party wherever events place it: the position in scroll units
// does not overflow.
TEST(SaveData, TheViewReachesAPartyFarOffTheMap) {
  TSaveRig rig;
  rig.WriteMap(1, 100, 100);
  struct Case {
    int32_t x, y;
    int32_t scrollX, scrollY;
  };
  const Case cases[] = {
      {2000000000, -2000000000, 100 * 256 - 20 * 256, 0},
      {-2000000000, 2000000000, 0, 100 * 256 - 15 * 256},
      {50, 50, 50 * 256 - TRuxgMap::kPartyOffsetX, 50 * 256 - TRuxgMap::kPartyOffsetY},
  };
  for (const Case& c : cases) {
    RuxgParty->X = c.x;
    RuxgParty->Y = c.y;
    RuxgMap->ScrollToParty(false);
    EXPECT_EQ(RuxgMap->ScrollX, c.scrollX) << c.x;
    EXPECT_EQ(RuxgMap->ScrollY, c.scrollY) << c.y;
  }
}

TEST(SaveData, NewGameNeedsAStartPosition) {
  TWorldRig rig;
  try {
    rig.saveData->NewGame();
    FAIL();
  } catch (const ERuxError& error) {
    EXPECT_STREQ(error.what(), Msg::kCreateStartPartyPosition);
  }
}

TEST(SaveData, HeaderRoundTrips) {
  TRuxgSaveHeader header;
  EXPECT_EQ(header.SaveToBytes(), std::vector<uint8_t>{0});
  header.SaveTime = 46000.5;
  header.LeaderName = "Ann";
  header.LeaderLevel = 12;
  header.FaceNames[2] = "Faces";
  header.FaceIndexes[2] = 7;
  TRuxgSaveHeader copy;
  copy.LoadFromBytes(header.SaveToBytes());
  EXPECT_EQ(copy.SaveTime, 46000.5);
  EXPECT_EQ(copy.LeaderName, "Ann");
  EXPECT_EQ(copy.LeaderLevel, 12);
  EXPECT_EQ(copy.FaceNames[2], "Faces");
  EXPECT_EQ(copy.FaceIndexes[2], 7);
  EXPECT_EQ(copy.FaceNames[1], "");
}

struct TChunk {
  int32_t ID;
  std::vector<uint8_t> Payload;
  size_t Start;  // Offset of the payload.
  size_t End;    // Offset of the byte after the chunk.
};

// The file's chunks, by the framing alone.
std::vector<TChunk> Chunks(const std::vector<uint8_t>& file) {
  TMemoryStream stream(file);
  EXPECT_EQ(ReadBerString(stream), "RuxSaveData");
  std::vector<TChunk> chunks;
  while (stream.Position() < stream.Size()) {
    TChunk chunk;
    chunk.ID = ReadBer(stream);
    chunk.Payload.resize(ReadBerLength(stream));
    chunk.Start = stream.Position();
    stream.ReadExact(chunk.Payload.data(), chunk.Payload.size());
    chunk.End = stream.Position();
    chunks.push_back(std::move(chunk));
  }
  return chunks;
}

const TChunk* FindChunk(const std::vector<TChunk>& chunks, int id) {
  for (const TChunk& chunk : chunks)
    if (chunk.ID == id) return &chunk;
  return nullptr;
}

TEST(SaveFile, SlotNames) {
  TWorldRig rig;
  const std::pair<int, const char*> names[] = {
      {1, "Save01.qsv"}, {7, "Save07.qsv"}, {15, "Save15.qsv"}};
  for (const auto& [slot, name] : names) {
    EXPECT_EQ(TRuxgSaveData::SlotFileName(slot), name);
    EXPECT_EQ(TRuxgSaveData::SlotPath(slot), SaveFolder() + name);
  }
  for (int slot : {0, 16, -1, 100})
    EXPECT_THROW(TRuxgSaveData::SlotFileName(slot), std::out_of_range) << slot;
}

TEST(SaveFile, AFreshGameSavesTheseBytes) {
  TSaveRig rig;
  const std::vector<uint8_t> file = rig.SaveBytes();
  const std::vector<uint8_t> start = {0x0B, 'R', 'u', 'x', 'S', 'a',  'v',
                                      'e',  'D', 'a', 't', 'a', 0x64, 0x20};
  ASSERT_GT(file.size(), start.size());
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + long(start.size())), start);

  const std::vector<TChunk> chunks = Chunks(file);
  std::vector<int32_t> ids;
  for (const TChunk& chunk : chunks) ids.push_back(chunk.ID);
  // Ascending; the records the game does not have yet leave their numbers out.
  EXPECT_EQ(ids, (std::vector<int32_t>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,
                                       112, 113, 114}));
  EXPECT_EQ(chunks.back().End, file.size());  // Nothing follows the last chunk.

  // Time 45000.25 as a little-endian double; the leader, level 3, 42 HP; face 1
  // and its index; the terminator.
  const std::vector<uint8_t> header = {0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x08, 0xF9,
                                       0xE5, 0x40, 0x0B, 0x03, 'A',  'n',  'n',  0x0C,
                                       0x01, 0x03, 0x0D, 0x01, 0x2A, 0x15, 0x05, 'F',
                                       'a',  'c',  'e',  's',  0x16, 0x01, 0x05, 0x00};
  EXPECT_EQ(FindChunk(chunks, 100)->Payload, header);
  // The scene block comes first, even at its default.
  const std::vector<uint8_t>& system = FindChunk(chunks, 101)->Payload;
  ASSERT_GE(system.size(), 3u);
  EXPECT_EQ(std::vector<uint8_t>(system.begin(), system.begin() + 3),
            (std::vector<uint8_t>{0x01, 0x01, 0x00}));
  // The party: map 1 and (5, 4), always written; the map's save stamp 1 under 131.
  const std::vector<uint8_t>& party = FindChunk(chunks, 104)->Payload;
  ASSERT_GE(party.size(), 9u);
  EXPECT_EQ(std::vector<uint8_t>(party.begin(), party.begin() + 9),
            (std::vector<uint8_t>{0x0B, 0x01, 0x01, 0x0C, 0x01, 0x05, 0x0D, 0x01, 0x04}));
  const std::vector<uint8_t> stamp = {0x81, 0x03, 0x01, 0x01, 0x00};
  EXPECT_TRUE(std::equal(stamp.rbegin(), stamp.rend(), party.rbegin()))
      << "ends with chunk 131 and 00";
  // Screen effects at their defaults: the terminator alone. Twenty pictures
  // without a file: the count, then each ID with an empty record.
  EXPECT_EQ(FindChunk(chunks, 102)->Payload, (std::vector<uint8_t>{0x00}));
  std::vector<uint8_t> pictures = {20};
  for (uint8_t id = 1; id <= 20; ++id) pictures.insert(pictures.end(), {id, 0x00});
  EXPECT_EQ(FindChunk(chunks, 103)->Payload, pictures);
  // The escape destination alone: count 1, ID 0, an empty record.
  EXPECT_EQ(FindChunk(chunks, 110)->Payload, (std::vector<uint8_t>{0x01, 0x00, 0x00}));
  // The panorama declares nothing: the terminator alone.
  EXPECT_EQ(FindChunk(chunks, 112)->Payload, std::vector<uint8_t>{0x00});
  // The database's one common event: count 1, ID 1, a state whose interpreter
  // (chunk 1, 4 bytes) holds no frames (chunk 1: count 0) and nothing else.
  EXPECT_EQ(FindChunk(chunks, 114)->Payload,
            (std::vector<uint8_t>{0x01, 0x01, 0x01, 0x04, 0x01, 0x01, 0x00, 0x00, 0x00}));
}

TEST(SaveFile, SaveAndLoadBringBackTheGame) {
  TSaveRig rig;
  RuxgParty->PlaceAt(1, 7, 3);
  RuxgParty->Facing = 1;
  RuxgSystem->SetSwitch(4, 1);
  RuxgSystem->SetVariable(2, -300);
  RuxgPartyInfo->AddGold(123);
  // The header shows the actor as the game has changed it.
  RuxgPlayer->Get(1).SetName("Anna");
  RuxgPlayer->Get(1).Hp = 17;
  rig.saveData->Save(3);
  EXPECT_TRUE(fs::exists(rig.Slot(3)));
  EXPECT_FALSE(fs::exists(rig.Slot(3).string() + ".tmp"));

  rig.saveData->NewGame();
  RuxgSystem->SetSwitch(9, 1);
  ASSERT_TRUE(rig.saveData->Load(3));
  EXPECT_EQ(RuxgParty->MapID, 1);
  EXPECT_EQ(RuxgParty->X, 7);
  EXPECT_EQ(RuxgParty->Y, 3);
  EXPECT_EQ(RuxgParty->Facing, 1);
  EXPECT_EQ(RuxgSystem->GetSwitch(4), 1);
  EXPECT_EQ(RuxgSystem->GetSwitch(9), 0);  // Cleared before reading.
  EXPECT_EQ(RuxgSystem->GetVariable(2), -300);
  EXPECT_EQ(RuxgPartyInfo->Gold, 123);
  EXPECT_EQ(RuxgPlayer->Get(1).GetName(), "Anna");
  EXPECT_EQ(RuxgPlayer->Get(1).Hp, 17);
  EXPECT_EQ(rig.map.ID, 1);

  // The header alone, for the load screen.
  rig.saveData->Header().Clear();
  ASSERT_TRUE(rig.saveData->LoadHeader(3));
  EXPECT_FALSE(rig.saveData->HeaderOnly);
  EXPECT_EQ(rig.saveData->Header().SaveTime, TSaveRig::kTime);
  EXPECT_EQ(rig.saveData->Header().LeaderName, "Anna");
  EXPECT_EQ(rig.saveData->Header().LeaderLevel, 3);
  EXPECT_EQ(rig.saveData->Header().LeaderHP, 17);
  EXPECT_EQ(rig.saveData->Header().FaceIndexes[0], 5);
  EXPECT_EQ(rig.saveData->Header().FaceNames[1], "");
}

TEST(SaveFile, AMissingSlotLoadsNothing) {
  TSaveRig rig;
  RuxgSystem->SetSwitch(4, 1);
  RuxgParty->PlaceAt(1, 8, 8);
  EXPECT_FALSE(rig.saveData->Load(6));
  EXPECT_FALSE(rig.saveData->LoadHeader(6));
  EXPECT_EQ(RuxgSystem->GetSwitch(4), 1);
  EXPECT_EQ(RuxgParty->X, 8);
}

TEST(SaveFile, UnknownChunksAreSkippedByTheirLength) {
  TSaveRig rig;
  RuxgParty->PlaceAt(1, 9, 2);
  std::vector<uint8_t> file = rig.SaveBytes();
  const std::vector<TChunk> chunks = Chunks(file);
  // Chunk 500 with three bytes after the header record, chunk 99 at the end.
  const std::vector<uint8_t> unknown = {0x83, 0x74, 0x03, 0xFF, 0xFF, 0xFF};
  file.insert(file.begin() + long(FindChunk(chunks, 100)->End), unknown.begin(), unknown.end());
  file.insert(file.end(), {0x63, 0x02, 0x81, 0x00});
  rig.WriteFile(rig.Slot(2), file);
  rig.saveData->NewGame();
  ASSERT_TRUE(rig.saveData->Load(2));
  EXPECT_EQ(RuxgParty->X, 9);
  EXPECT_EQ(RuxgParty->Y, 2);
}

TEST(SaveFile, WithoutThePartyInfoChunkThePartyStillLooksLikeItsLeader) {
  TSaveRig rig;
  RuxgPlayer->Get(1).SetSprite("Faces", 2, false);
  std::vector<uint8_t> file = rig.SaveBytes();
  const std::vector<TChunk> chunks = Chunks(file);
  const TChunk& info = *FindChunk(chunks, 109);
  const size_t begin = info.Start - 2;  // The ID and the length, one byte each here.
  ASSERT_EQ(file[begin], 109);
  file.erase(file.begin() + long(begin), file.begin() + long(info.End));
  RuxgParty->CharSetName = "Stale";
  TMemoryStream stream(file);
  rig.saveData->ReadFrom(stream);
  EXPECT_EQ(RuxgParty->CharSetName, "Faces");
  EXPECT_EQ(RuxgParty->CharSetIndex, 2);
}

TEST(SaveFile, DamagedFilesRaiseAndLeaveTheGameAsItWas) {
  TSaveRig rig;
  RuxgParty->PlaceAt(1, 11, 6);
  RuxgSystem->SetSwitch(4, 1);
  const std::vector<uint8_t> good = rig.SaveBytes();
  const std::vector<TChunk> chunks = Chunks(good);
  std::set<size_t> boundaries = {12};
  for (const TChunk& chunk : chunks) boundaries.insert(chunk.End);
  const size_t headerEnd = FindChunk(chunks, 100)->End;

  // The running game differs from the save.
  RuxgParty->PlaceAt(1, 2, 13);
  RuxgSystem->SetSwitch(4, 0);
  RuxgSystem->SetSwitch(5, 1);
  auto expectUntouched = [&] {
    EXPECT_EQ(RuxgParty->MapID, 1);
    EXPECT_EQ(RuxgParty->X, 2);
    EXPECT_EQ(RuxgParty->Y, 13);
    EXPECT_EQ(RuxgSystem->GetSwitch(4), 0);
    EXPECT_EQ(RuxgSystem->GetSwitch(5), 1);
    EXPECT_EQ(RuxgPartyInfo->MemberCount, 1);
  };

  for (size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE(length);
    rig.WriteFile(rig.Slot(1), std::vector<uint8_t>(good.begin(), good.begin() + long(length)));
    // A cut between chunks is a shorter save, not a damaged one.
    if (boundaries.count(length)) continue;
    try {
      rig.saveData->Load(1);
      ADD_FAILURE() << "no error";
    } catch (const EStreamReadError& error) {
      EXPECT_STREQ(error.what(), "Stream read error");
    }
    expectUntouched();
    EXPECT_EQ(rig.saveData->LoadHeader(1), length >= headerEnd);
  }

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool headerReads;
  };
  std::vector<uint8_t> wrongHeader = good;
  wrongHeader[1] = 'r';
  // The last chunk claims more bytes than the file has.
  std::vector<uint8_t> pastTheEnd = good;
  const TChunk& last = chunks.back();
  ASSERT_EQ(pastTheEnd[last.Start - 1], last.Payload.size());
  pastTheEnd[last.Start - 1] = uint8_t(last.Payload.size() + 4);
  // Inside the party record, the map ID's chunk claims 127 bytes.
  std::vector<uint8_t> pastTheRecord = good;
  const size_t party = FindChunk(chunks, 104)->Start;
  ASSERT_EQ(pastTheRecord[party], 0x0B);
  pastTheRecord[party + 1] = 0x7F;
  const Case cases[] = {{"wrong header", wrongHeader, false},
                        {"chunk past the end", pastTheEnd, true},
                        {"field past its record", pastTheRecord, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig.WriteFile(rig.Slot(1), c.bytes);
    EXPECT_THROW(rig.saveData->Load(1), EStreamReadError);
    expectUntouched();
    EXPECT_EQ(rig.saveData->LoadHeader(1), c.headerReads);
    EXPECT_EQ(rig.saveData->Header().LeaderName, c.headerReads ? "Ann" : "");
  }
}

TEST(SaveFile, AFailedSaveKeepsTheSlot) {
  TSaveRig rig;
  rig.saveData->Save(5);
  RuxgParty->PlaceAt(1, 3, 3);
  // The save fails after its temporary is written, before it replaces the slot.
  rig.saveData->WriteOptions.BeforeRename = [] { throw std::runtime_error("power cut"); };
  EXPECT_THROW(rig.saveData->Save(5), std::runtime_error);
  rig.saveData->WriteOptions = {};
  ASSERT_TRUE(rig.saveData->Load(5));
  EXPECT_EQ(RuxgParty->X, 5);
  EXPECT_EQ(RuxgParty->Y, 4);
}

// A save writes only a file it has just created: a link planted where an earlier
// version put its temporary cannot make it write anywhere else, and neither that nor a
// folder there stops it.
TEST(SaveFile, TheTemporaryIsAlwaysANewFileOfOurs) {
  TSaveRig rig;
  rig.saveData->Save(5);
  const std::string temporary = rig.Slot(5).string() + ".tmp";
  const fs::path target = fs::path(ExeFolder) / "victim.txt";
  std::ofstream(target) << "keep";
  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  const Case planted[] = {
      {"link to a file", [&] { fs::create_symlink(target, temporary); }},
      {"link to nothing",
       [&] { fs::create_symlink(fs::path(ExeFolder) / "created.txt", temporary); }},
      {"folder", [&] { fs::create_directories(temporary); }},
  };
  int x = 6;
  for (const Case& c : planted) {
    SCOPED_TRACE(c.name);
    c.plant();
    RuxgParty->PlaceAt(1, x, 3);
    rig.saveData->Save(5);
    std::ifstream file(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "keep");
    EXPECT_FALSE(fs::exists(fs::path(ExeFolder) / "created.txt"));
    ASSERT_TRUE(rig.saveData->Load(5));
    EXPECT_EQ(RuxgParty->X, x++);
    fs::remove_all(temporary);
  }
}

TEST(SaveFile, AReadOnlyGameReadsTheNewerSaveOfEachSlot) {
  TSaveRig rig;
  const fs::path user = fs::path(ExeFolder) / "user";
  const char* previous = std::getenv("XDG_DATA_HOME");
  const std::string saved = previous ? previous : "";
  ::setenv("XDG_DATA_HOME", user.c_str(), 1);
  const fs::path shipped = fs::path(ExeFolder) / "Save02.qsv";
  rig.saveData->Save(2);  // Still writable: into the game folder.
  ExeReadOnly = true;
  const fs::path own = TRuxgSaveData::SlotPath(2);
  EXPECT_EQ(own.parent_path().parent_path(), user / "talmor");
  // Only the game's save: that one.
  EXPECT_EQ(TRuxgSaveData::SlotReadPath(2), shipped.string());
  EXPECT_TRUE(rig.saveData->LoadHeader(2));
  EXPECT_EQ(rig.saveData->Header().LeaderName, "Ann");
  // A save of the player's own, newer: that one; an older one: the game's.
  RuxgPlayer->Get(1).SetName("Bea");
  rig.saveData->Save(2);
  EXPECT_TRUE(fs::exists(own));
  EXPECT_EQ(TRuxgSaveData::SlotReadPath(2), own.string());
  ASSERT_TRUE(rig.saveData->LoadHeader(2));
  EXPECT_EQ(rig.saveData->Header().LeaderName, "Bea");
  fs::last_write_time(own, fs::last_write_time(shipped) - std::chrono::hours(1));
  EXPECT_EQ(TRuxgSaveData::SlotReadPath(2), shipped.string());
  // Slots of neither folder read as empty.
  EXPECT_FALSE(rig.saveData->LoadHeader(3));
  EXPECT_EQ(rig.saveData->HeaderError(), "");
  ExeReadOnly = false;
  if (previous) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");
}

TEST(SaveFile, AnUnreadableSlotSaysWhy) {
  TSaveRig rig;
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string error;
  };
  const fs::path slot = rig.Slot(4);
  // A whole save, out of the save folder.
  rig.saveData->Save(2);
  const fs::path outside = fs::path(ExeFolder).parent_path().string() + "_elsewhere.qsv";
  fs::copy_file(rig.Slot(2), outside, fs::copy_options::overwrite_existing);
  const Case cases[] = {
      {"no file", [] {}, ""},
      {"damaged",
       [&] {
         rig.WriteFile(slot, {1, 'x'});
       },
       "Stream read error"},
      {"empty", [&] { rig.WriteFile(slot, {}); }, "Stream read error"},
      {"one byte", [&] { rig.WriteFile(slot, {11}); }, "Stream read error"},
      {"a folder", [&] { fs::create_directories(slot); }, "not a regular file"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(slot.c_str(), 0600), 0); }, "not a regular file"},
      {"a link to nothing", [&] { fs::create_symlink(slot.string() + ".gone", slot); },
       "file not found"},
      {"a link to a device", [&] { fs::create_symlink("/dev/zero", slot); },
       "leads outside the save folder"},
      {"a link to a save elsewhere", [&] { fs::create_symlink(outside, slot); },
       "leads outside the save folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    EXPECT_FALSE(rig.saveData->LoadHeader(4));
    EXPECT_EQ(rig.saveData->HeaderError(), c.error);
    if (!c.error.empty()) {
      try {
        rig.saveData->Load(4);
        ADD_FAILURE() << "loaded";
      } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), c.error);
      }
    }
    fs::remove_all(slot);
  }
  // A link to a save beside it is that save.
  fs::create_symlink(rig.Slot(2), slot);
  EXPECT_TRUE(rig.saveData->LoadHeader(4));
  EXPECT_TRUE(rig.saveData->Load(4));
  fs::remove(outside);
}

TEST(SaveFile, WritingStampsTheSaveWithTheMapAndDatabaseVersions) {
  TSaveRig rig;
  rig.dataBase.System().FileSaveCount = 6;
  ++rig.map.FileSaveCount;
  const std::vector<TChunk> chunks = Chunks(rig.SaveBytes());
  EXPECT_EQ(RuxgParty->MapSaveCount, 2);
  EXPECT_EQ(RuxgParty->DatabaseSaveCount, 6);
  // The party record ends with chunks 131 and 132 (2 and 6), then 00.
  const std::vector<uint8_t>& party = FindChunk(chunks, 104)->Payload;
  const std::vector<uint8_t> stamps = {0x81, 0x03, 0x01, 0x02, 0x81, 0x04, 0x01, 0x06, 0x00};
  ASSERT_GE(party.size(), stamps.size());
  EXPECT_TRUE(std::equal(stamps.begin(), stamps.end(), party.end() - long(stamps.size())));
}

TEST(SaveFile, TimeOfSavingCountsDaysFrom1899) {
  const double now = LocalDateTime();
  // 1 January 2020 is day 43831; the fraction is the time of day.
  EXPECT_GT(now, 43831.0);
  EXPECT_LT(now, 43831.0 + 365.25 * 100);
  const std::time_t seconds = std::time(nullptr);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double dayFraction = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
  const double difference = std::fabs(now - std::floor(now) - dayFraction);
  EXPECT_LT(std::min(difference, 1 - difference), 5.0 / 86400.0);
}

}  // namespace
