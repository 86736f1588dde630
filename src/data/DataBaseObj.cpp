// Reading and writing the database file and resetting its sections.
#include "data/DataBaseObj.h"

#include <filesystem>

TRuxDataBase* DataBase = nullptr;

TRuxDataBase::TRuxDataBase() { Reset(); }

std::vector<TRuxDataBase::TSection> TRuxDataBase::Sections() {
  return {
      {21, "Vocabulary", nullptr, &m_vocabulary},
      {22, "System", nullptr, &m_system},
      {23, "Switches", &m_switch, nullptr},
      {24, "Variables", &m_variable, nullptr},
  };
}

void TRuxDataBase::Reset() {
  for (const TSection& section : Sections()) {
    if (section.Catalog) {
      section.Catalog->Clear();
      section.Catalog->GetOrCreate(1);
    } else {
      section.Record->Clear();
    }
  }
}

void TRuxDataBase::LoadFromFile(const std::string& gameFolder) {
  const std::filesystem::path path = std::filesystem::path(gameFolder) / "data" / "$$$.b";
  TMemoryStream stream = TMemoryStream::FromFile(path.string());
  // Always from the defaults: a file changed behind the same size and time
  // must not leave another file's sections behind.
  Reset();
  LoadSections(stream);
}

void TRuxDataBase::LoadSections(TMemoryStream& stream) {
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
      if (section.Catalog)
        section.Catalog->LoadFromStream(stream);
      else
        section.Record->LoadFromStream(stream);
      break;
    }
    stream.Seek(body + length);
  }
}

void TRuxDataBase::SaveSections(TMemoryStream& stream, bool countSave) {
  WriteBerString(stream, kHeader);
  TMemoryStream body;
  for (const TSection& section : Sections()) {
    body.Clear();
    if (section.Catalog)
      section.Catalog->SaveToStream(body);
    else if (section.Record == &m_system && !countSave)
      m_system.SaveUncounted(body);
    else
      section.Record->SaveToStream(body);
    WriteBer(stream, section.Id, false);
    WriteBer(stream, int32_t(body.Size()), false);
    stream.Write(body.Bytes().data(), body.Size());
  }
}
