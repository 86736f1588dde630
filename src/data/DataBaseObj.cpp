// Reading and writing the database file and resetting its sections.
#include "data/DataBaseObj.h"
#include "base/GameFolders.h"
#include "device/OrlithFileRead.h"

#include <filesystem>

// Null until it is set.
TRuxDataBase* DataBase = nullptr;

// Each of these four catalogs gets this database as its TRuxListBounds, through which it asks
// StateCount and AttributeCount; Reset then puts every section in its default state.
TRuxDataBase::TRuxDataBase() {
  m_player.SetListBounds(this);
  m_skill.SetListBounds(this);
  m_item.SetListBounds(this);
  m_monster.SetListBounds(this);
  Reset();
}

// Built anew at each call; the pointers point into this object's members, so the list holds only
// while the database lives. Reset, LoadSections and SaveSections walk it.
std::vector<TRuxDataBase::TSection> TRuxDataBase::Sections() {
  return {
      {11, "Actors", &m_player, nullptr},
      {12, "Skills", &m_skill, nullptr},
      {13, "Items", &m_item, nullptr},
      {14, "Monsters", &m_monster, nullptr},
      {15, "Troops", &m_monGroup, nullptr},
      {16, "Terrains", &m_ground, nullptr},
      {17, "Attributes", &m_attrib, nullptr},
      {18, "States", &m_status, nullptr},
      {19, "Animations", &m_animation, nullptr},
      {20, "ChipSets", &m_chipSet, nullptr},
      {21, "Vocabulary", nullptr, &m_vocabulary},
      {22, "System", nullptr, &m_system},
      {23, "Switches", &m_switch, nullptr},
      {24, "Variables", &m_variable, nullptr},
      {25, "CommonEvents", &m_commonEvent, nullptr},
  };
}

void TRuxDataBase::Reset() {
  for (const TSection& section : Sections()) {
    if (section.Catalog) {
      section.Catalog->Clear();
      // Clear alone would leave a catalog empty; GetOrCreate(1) puts back its one default item.
      section.Catalog->GetOrCreate(1);
    } else {
      section.Record->Clear();
    }
  }
}

void TRuxDataBase::LoadFromFile(const std::string& gameFolder) {
  const std::filesystem::path path = std::filesystem::path(gameFolder) / "data" / "$$$.b";
  ReadNamingFile(path.string(), [&] {
    // The whole file is read into memory before Reset, so a read that fails stops before any
    // section changes.
    TMemoryStream stream(ReadGameFolderFile(path.string(), gameFolder, OrlithFileCap::kDataFile));
    // Always from the defaults: a file changed behind the same size and time
    // must not leave another file's sections behind.
    Reset();
    LoadSections(stream);
  });
}

void TRuxDataBase::LoadSections(TMemoryStream& stream) {
  // A stream that does not begin with the header string is refused before any section is loaded.
  if (ReadBerString(stream) != kHeader) throw EStreamReadError();
  const std::vector<TSection> sections = Sections();
  while (stream.Remaining() > 0) {
    const int32_t id = ReadBer(stream);
    const size_t length = ReadBerLength(stream);
    const size_t body = stream.Position();
    // Bounds the section's own reads and refuses a body that runs past the file.
    TStreamLimit limit(stream, length);
    for (const TSection& section : sections) {
      if (section.Id != id) continue;
      if (section.Catalog) section.Catalog->LoadFromStream(stream);
      else section.Record->LoadFromStream(stream);
      break;
    }
    // Seeking from the body's start skips an unknown ID and any tail a section's reader left
    // unread. For example, a body at 40 with length 100 resumes at 140.
    stream.Seek(body + length);
  }
}

void TRuxDataBase::SaveSections(TMemoryStream& stream, bool countSave) {
  WriteBerString(stream, kHeader);
  // Each body is built in its own stream first, because its length is written before it.
  TMemoryStream body;
  for (const TSection& section : Sections()) {
    body.Clear();
    if (section.Catalog) section.Catalog->SaveToStream(body);
    else if (section.Record == &m_system && !countSave) m_system.SaveUncounted(body);
    else section.Record->SaveToStream(body);
    WriteBer(stream, section.Id, false);
    WriteBer(stream, int32_t(body.Size()), false);
    stream.Write(body.Bytes().data(), body.Size());
  }
}
