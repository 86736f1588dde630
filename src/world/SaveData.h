// The save-data container: owns every game-state record of the running game,
// clears them all for a new game and places the party at its start.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "data/Catalog.h"
#include "world/SaveSlotFile.h"

class TRuxgSystem;
class TRuxgScreen;
class TRuxgPicture;
class TRuxgParty;
class TRuxgShip;
class TRuxgPlayer;
class TRuxgPartyInfo;
class TRuxgTeleport;
class TRuxgMap;
class TRuxgPanorama;
class TRuxgScriptState;
class TRuxgCommonEvent;
class TRuxgMonster;
class TRuxgBattleScriptState;
class IRuxgScriptRunner;
class TRuxgUnitItem;

// The small record at the front of every save that the load screen shows.
class TRuxgSaveHeader final : public TCatalogBaseItem {
public:
  static constexpr int kFaces = 4;

  TRuxgSaveHeader() { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  void LoadFromStream(TMemoryStream& stream) override;

  double SaveTime;  // Days since 30 December 1899; the fraction is the time of day.
  std::string LeaderName;
  int32_t LeaderLevel;
  int32_t LeaderHP;
  std::string FaceNames[kFaces];
  int32_t FaceIndexes[kFaces];
};

// The game state: the one owner of every game-state record of the running game.
// The player builds it before anything else and frees it last (a test rig builds
// its own); it creates the records in their save order and keeps each of them for
// its whole life: a new game, a reset or a load clears or overwrites them, never
// replaces them. While it lives, every program-wide record reference (RuxgSystem,
// RuxgParty, ...) points at its record, so none of them is null. A construction that
// fails leaves every reference as it was before.
class TRuxgSaveData final {
public:
  TRuxgSaveData();
  ~TRuxgSaveData();
  TRuxgSaveData(const TRuxgSaveData&) = delete;
  TRuxgSaveData& operator=(const TRuxgSaveData&) = delete;

  // Clears every game-state record, in save order.
  void ClearAll();
  // ClearAll, then the party goes to the map tree's start position through
  // the field scene's teleport. Raises "Create Start Party Position" when the
  // map tree has none.
  void NewGame();

  TRuxgSaveHeader& Header() { return *m_header; }
  // The records, always there.
  TRuxgSystem& System() const { return *m_system; }
  TRuxgScreen& Screen() const { return *m_screen; }
  TRuxgPicture& Picture() const { return *m_picture; }
  TRuxgParty& Party() const { return *m_party; }
  TRuxgShip& Boat() const { return *m_boat; }
  TRuxgShip& Ship() const { return *m_ship; }
  TRuxgShip& Airship() const { return *m_airship; }
  TRuxgPlayer& Player() const { return *m_player; }
  TRuxgPartyInfo& PartyInfo() const { return *m_partyInfo; }
  TRuxgTeleport& Teleport() const { return *m_teleport; }
  TRuxgMap& Map() const { return *m_map; }
  TRuxgPanorama& Panorama() const { return *m_panorama; }
  // The foreground interpreter's state.
  TRuxgScriptState& Scripter() const { return *m_scripter; }
  TRuxgCommonEvent& CommonEvent() const { return *m_commonEvent; }
  TRuxgMonster& Monster() const { return *m_monster; }
  // The battle events' interpreter's state.
  TRuxgBattleScriptState& BattleScripter() const { return *m_battleScripter; }
  // The interpreter that runs the lists of these states (the foreground's, the
  // battle's, the map events' and the common events'). It is built above the
  // game state, so it joins afterwards, once, before the game runs, and leaves
  // (null) before it is freed; asking for it while there is none is a fault of
  // the builder.
  void SetScripts(IRuxgScriptRunner* scripts) { m_scripts = scripts; }
  IRuxgScriptRunner& Scripts() const;
  // The troop being fought seen as battlers, for the rules of this floor: its size and
  // the member at a position (0 .. TroopSize() - 1).
  int TroopSize() const;
  TRuxgUnitItem& TroopMember(int position) const;

  // Save files.
  static constexpr int kSlotCount = 15;
  static constexpr const char* kFileHeader = "RuxSaveData";
  static constexpr int kFirstChunk = 100, kLastChunk = 114;

  // "Save%.2d.qsv" for slot 1..15; raises std::out_of_range for any other slot,
  // so that no number can name another file.
  static std::string SlotFileName(int slot);
  // The slot's file in the save folder: where saving writes.
  static std::string SlotPath(int slot);
  // The slot's file to read. A read-only game saves in the user's folder, but the
  // saves it came with stay in the game folder: of the two files the newer one.
  static std::string SlotReadPath(int slot);

  // Writes the whole game to the slot through WriteSaveFile: a failed save leaves the
  // slot as it was, and two players saving into one folder take turns. Raises
  // EGameFileError naming the file, its reason "Cannot write the save file: " and
  // what went wrong ("permission denied").
  void Save(int slot);
  // False, with nothing touched, when the slot has no file. Otherwise reads it
  // completely and returns true. A symbolic link that leads out of its folder is not
  // followed (SaveFileToRead): it is a damaged file. A damaged file raises "Stream read error" (a
  // record's own error passes on) after the game state has been put back as
  // it was before the call.
  bool Load(int slot);
  // Reads only the slot's header into Header(), and only the start of the file that
  // holds it; false when the file is missing or damaged (Header() is then cleared). For
  // a file that is there but cannot be read (not a regular file, a link out of the
  // folder, too short), HeaderError() says why ("Stream read error"); else it is empty.
  bool LoadHeader(int slot);
  const std::string& HeaderError() const { return m_headerError; }
  // The byte-level writer and reader of a save. ReadFrom, unless HeaderOnly,
  // clears every record first; a failure leaves them part-read.
  void WriteTo(TMemoryStream& stream);
  void ReadFrom(TMemoryStream& stream);

  // While set, reading takes chunk 100 alone and stops after it.
  bool HeaderOnly = false;
  // The time of saving; the local date and time unless a test sets another.
  std::function<double()> Now;
  // How Save writes its file; tests widen the window between writing and renaming.
  TSaveWriteOptions WriteOptions;

private:
  // The record or catalog saved under a chunk ID; both null for chunks the
  // game does not have.
  struct TChunkRecord {
    TCatalogBaseItem* Record = nullptr;
    TCatalog* Catalog = nullptr;
  };
  TChunkRecord ChunkRecord(int chunk);
  // The header's fields from the party as it is now.
  void RefreshHeader();
  // Calls action(reference, record, previous) for each record, in creation order.
  template <class TAction>
  void ForEachReference(TAction action);

  // The program-wide references as they were before this state was built; they are
  // put back when it is freed, so that states nest (a test's inside another's).
  struct TReferences {
    TRuxgSaveData* SaveData;
    TRuxgSystem* System;
    TRuxgScreen* Screen;
    TRuxgPicture* Picture;
    TRuxgParty* Party;
    TRuxgShip *Boat, *Ship, *Airship;
    TRuxgPlayer* Player;
    TRuxgPartyInfo* PartyInfo;
    TRuxgTeleport* Teleport;
    TRuxgMap* Map;
    TRuxgPanorama* Panorama;
    TRuxgScriptState* Scripter;
    TRuxgCommonEvent* CommonEvent;
    TRuxgMonster* Monster;
    TRuxgBattleScriptState* BattleScripter;
  };
  const TReferences m_previous;

  std::string m_headerError;

  // Declared in creation order; freed explicitly in the same order.
  std::unique_ptr<TRuxgSaveHeader> m_header;
  std::unique_ptr<TRuxgSystem> m_system;
  std::unique_ptr<TRuxgScreen> m_screen;
  std::unique_ptr<TRuxgPicture> m_picture;
  std::unique_ptr<TRuxgParty> m_party;
  std::unique_ptr<TRuxgShip> m_boat, m_ship, m_airship;
  std::unique_ptr<TRuxgPlayer> m_player;
  std::unique_ptr<TRuxgPartyInfo> m_partyInfo;
  std::unique_ptr<TRuxgTeleport> m_teleport;
  std::unique_ptr<TRuxgMap> m_map;
  std::unique_ptr<TRuxgPanorama> m_panorama;
  std::unique_ptr<TRuxgScriptState> m_scripter;
  std::unique_ptr<TRuxgCommonEvent> m_commonEvent;
  std::unique_ptr<TRuxgMonster> m_monster;                   // Never saved.
  std::unique_ptr<TRuxgBattleScriptState> m_battleScripter;  // Never saved.
  IRuxgScriptRunner* m_scripts = nullptr;
};

// The platform's date-time value of a moment: days since 30 December 1899 as
// the integer part, the time of day as the fraction.
double LocalDateTime();

// The game state of the running program. New code takes it, or the records it
// needs, by reference from here or from its caller.
//
// The program-wide record references (RuxgSystem, RuxgParty, ... and RuxgSaveData
// itself) are a bridge onto it, kept while the code that reads them is moved over:
// module by module, each one's functions take the state or the record by reference
// from their caller, and a reference is retired once no unit reads it any more.
TRuxgSaveData& GameState();
extern TRuxgSaveData* RuxgSaveData;
// The interpreters' states of the game state: the foreground's and the battle's.
extern TRuxgScriptState* RuxgScripter;
extern TRuxgBattleScriptState* RuxgBattleScripter;
