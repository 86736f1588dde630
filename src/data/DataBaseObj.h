// The database: the one file that holds everything a game defines apart from
// its maps, as fifteen sections, with the typed lookups the game reads it by.
#pragma once

#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/LD_Animation.h"
#include "data/LD_Attrib.h"
#include "data/LD_ChipSet.h"
#include "data/LD_CmnEvent.h"
#include "data/LD_Ground.h"
#include "data/LD_Item.h"
#include "data/LD_MonGroup.h"
#include "data/LD_Monster.h"
#include "data/LD_Player.h"
#include "data/LD_Skill.h"
#include "data/LD_Status.h"
#include "data/LD_Switch.h"
#include "data/LD_System.h"
#include "data/LD_Vocabulary.h"
#include "data/RecordLists.h"

// It also tells the records with per-state and per-attribute lists how many
// states and attributes there are, so their saves shrink the lists to them.
class TRuxDataBase final : private TRuxListBounds {
public:
  static constexpr const char* kHeader = "$$$b";

  // One section of the file: a catalog or a single record, stored as a chunk
  // under its section ID.
  struct TSection {
    int Id;
    const char* Name;   // Key of the section in the data converter's JSON.
    TCatalog* Catalog;  // Exactly one of Catalog and Record is set.
    TCatalogBaseItem* Record;
  };

  // Creates every section, then Reset.
  TRuxDataBase();
  TRuxDataBase(const TRuxDataBase&) = delete;
  TRuxDataBase& operator=(const TRuxDataBase&) = delete;

  // Every catalog holds exactly one default item with ID 1; the records are cleared.
  void Reset();
  // Reads "data/$$$.b" under the game folder. Every failure (unreadable, malformed)
  // raises EGameFileError naming the file before the reader's message; a file that
  // leads outside the game folder (a symbolic link) is refused so.
  void LoadFromFile(const std::string& gameFolder);
  // Parses the header and the sections up to the stream's end. Sections may
  // come in any order; unknown section IDs are skipped by their length. A
  // section absent from the stream keeps its state.
  void LoadSections(TMemoryStream& stream);
  // Writes the header and every section in section-ID order. With countSave
  // the system record counts the save as it does in the editor; the data
  // converter passes false to rebuild a file with the count it was given.
  void SaveSections(TMemoryStream& stream, bool countSave);

  // The sections in section-ID order.
  std::vector<TSection> Sections();

  TRuxPlayer& Player() { return m_player; }
  TRuxSkill& Skill() { return m_skill; }
  TRuxItem& Item() { return m_item; }
  TRuxMonster& Monster() { return m_monster; }
  TRuxMonGroup& MonGroup() { return m_monGroup; }
  TRuxGround& Ground() { return m_ground; }
  TRuxAttrib& Attrib() { return m_attrib; }
  TRuxStatus& Status() { return m_status; }
  TRuxAnimation& Animation() { return m_animation; }
  TRuxChipSet& ChipSet() { return m_chipSet; }
  TRuxVocabulary& Vocabulary() { return m_vocabulary; }
  TRuxSystem& System() { return m_system; }
  TRuxSwitch& Switch() { return m_switch; }
  TRuxVariable& Variable() { return m_variable; }
  TRuxCommonEvent& CommonEvent() { return m_commonEvent; }

private:
  int StateCount() const override { return m_status.Count(); }
  int AttributeCount() const override { return m_attrib.Count(); }

  // Sections, in section-ID order.
  TRuxPlayer m_player;            // 11
  TRuxSkill m_skill;              // 12
  TRuxItem m_item;                // 13
  TRuxMonster m_monster;          // 14
  TRuxMonGroup m_monGroup;        // 15
  TRuxGround m_ground;            // 16
  TRuxAttrib m_attrib;            // 17
  TRuxStatus m_status;            // 18
  TRuxAnimation m_animation;      // 19
  TRuxChipSet m_chipSet;          // 20
  TRuxVocabulary m_vocabulary;    // 21
  TRuxSystem m_system;            // 22
  TRuxSwitch m_switch;            // 23
  TRuxVariable m_variable;        // 24
  TRuxCommonEvent m_commonEvent;  // 25
};

// The program's database, set at start by the shell and read by every part of
// the game. Tests create their own.
extern TRuxDataBase* DataBase;
