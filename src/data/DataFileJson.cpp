// The file layer of the data converter: headers, database sections, the map
// tree's lists and the map record around the generic record mapping.
#include "data/DataFileJson.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>

#include "data/DataBaseObj.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "data/RecordJsonViews.h"

namespace {

// Keys of the file level of the JSON. A raw section's key is kRawSection followed by its ID, as
// "section 30".
constexpr const char* kKind = "kind";
constexpr const char* kEncoding = "encoding";
constexpr const char* kDatabase = "database";
constexpr const char* kRawSection = "section ";
constexpr const char* kMapTree = "map tree";
constexpr const char* kMap = "map";
constexpr const char* kTrailing = "TrailingBytes";

bool SameBytes(const std::vector<uint8_t>& bytes, const uint8_t* stored, size_t length) {
  // Sizes are compared first, so std::equal never reads past the stored length.
  return bytes.size() == length && std::equal(bytes.begin(), bytes.end(), stored);
}

TJson FileJson(const char* kind, const TCodePage& codePage) {
  // Every dumped file starts with these two keys. BuildDataFile picks the builder by kind, and
  // DataFileEncoding reads encoding back.
  TJson json = TJson::object();
  json[kKind] = kind;
  json[kEncoding] = codePage.Name();
  return json;
}

// Runs the player's reader on built bytes; a refusal names what it said.
template <class TRead>
void ReadBack(const std::vector<uint8_t>& bytes, TRead read) {
  // Only std::runtime_error and what derives from it becomes ERecordJsonError, with an empty path;
  // other exceptions pass unchanged.
  try {
    TMemoryStream stream(bytes);
    read(stream);
  } catch (const std::runtime_error& e) {
    throw ERecordJsonError("", std::string("the player would refuse the file: ") + e.what());
  }
}

// --- Database ------------------------------------------------------------------

std::vector<uint8_t> BuildSection(TRecordJson& mapping, const TRuxDataBase::TSection& section,
                                  const TJson& json, const std::string& path) {
  TMemoryStream body;
  if (section.Catalog) mapping.BuildCatalog(*section.Catalog, json, path, body);
  else mapping.BuildRecord(*section.Record, json, path, body);
  return body.TakeBytes();
}

TJson DumpDatabase(const std::vector<uint8_t>& bytes, TRecordJson& mapping) {
  {
    // The whole file is loaded into a database thrown away at once, so a file the player would
    // refuse fails the dump with the reader's own error before any JSON is made.
    TRuxDataBase check;
    TMemoryStream stream(bytes);
    check.LoadSections(stream);
  }
  TRuxDataBase live;
  const std::vector<TRuxDataBase::TSection> sections = live.Sections();
  TJson json = FileJson(kDatabase, mapping.CodePage());
  TMemoryStream stream(bytes);
  // The header was checked by the load above; this only moves past it.
  ReadBerString(stream);
  // A section that comes again replaces the earlier one, as in the reader.
  std::unordered_map<int32_t, std::string> keyOfId;
  while (stream.Remaining() > 0) {
    const int32_t id = ReadBer(stream);
    const size_t length = ReadBerLength(stream);
    // Checked before the pointer into the body is taken, so stored never points past the file.
    if (length > stream.Remaining()) throw EStreamReadError();
    const size_t body = stream.Position();
    const uint8_t* stored = stream.Bytes().data() + body;
    std::string key;
    TJson value;
    auto section = std::find_if(sections.begin(), sections.end(),
                                [id](const TRuxDataBase::TSection& s) { return s.Id == id; });
    if (section != sections.end()) {
      // A section gets its name only when its JSON builds back to exactly the stored bytes. A read
      // or mapping error, or any difference, falls to the raw form below, so no bytes are lost.
      try {
        {
          // The limit ends with this block, before the rebuild; the Seek below resumes after the
          // chunk however much the dump consumed.
          TStreamLimit limit(stream, length);
          value = section->Catalog ? mapping.DumpCatalog(*section->Catalog, stream)
                                   : mapping.DumpRecord(*section->Record, stream);
        }
        if (SameBytes(BuildSection(mapping, *section, value, section->Name), stored, length))
          key = section->Name;
      } catch (const EStreamReadError&) {
      } catch (const ERecordJsonError&) {}
    }
    if (key.empty()) {
      key = kRawSection + std::to_string(id);
      value = TRecordJson::BytesJson(stored, length);
    }
    // try_emplace keeps the first key; on a repeat the earlier entry is erased, because the repeat
    // may get another key. An Actors chunk that builds back, then one that does not, ends as
    // "section 11" alone.
    auto [earlier, first] = keyOfId.try_emplace(id, key);
    if (!first) {
      json.erase(earlier->second);
      earlier->second = key;
    }
    json[key] = std::move(value);
    stream.Seek(body + length);
  }
  return json;
}

std::vector<uint8_t> BuildDatabase(const TJson& json, TRecordJson& mapping) {
  // live supplies the section objects the mapping builds through.
  TRuxDataBase live;
  const std::vector<TRuxDataBase::TSection> sections = live.Sections();
  struct TEntry {
    int32_t Id;
    const TRuxDataBase::TSection* Section;  // Null for a raw section.
    std::string Key;
    const TJson* Value;
  };
  std::vector<TEntry> entries;
  for (auto it = json.begin(); it != json.end(); ++it) {
    const std::string& key = it.key();
    if (key == kKind || key == kEncoding) continue;
    // A raw key's ID is taken as written, with no check against the known sections, so "section
    // 11" stands for the Actors chunk.
    if (std::optional<int32_t> raw = TRecordJson::RawKeyId(key, kRawSection)) {
      entries.push_back({*raw, nullptr, key, &it.value()});
      continue;
    }
    auto section = std::find_if(sections.begin(), sections.end(),
                                [&](const TRuxDataBase::TSection& s) { return key == s.Name; });
    if (section == sections.end()) throw ERecordJsonError(key, "no such section");
    entries.push_back({section->Id, &*section, key, &it.value()});
  }
  // Sections are written in the JSON's order: the reader takes any order.
  std::unordered_map<int32_t, bool> seen;
  // IDs are compared across both key forms: "Actors" together with "section 11" is refused as
  // section 11 given twice.
  for (const TEntry& entry : entries)
    if (!seen.emplace(entry.Id, true).second)
      throw ERecordJsonError(entry.Key, "section " + std::to_string(entry.Id) + " given twice");

  TMemoryStream out;
  WriteBerString(out, TRuxDataBase::kHeader);
  for (const TEntry& entry : entries) {
    // Each body is built in full first, since its length precedes it.
    std::vector<uint8_t> body;
    if (entry.Section) {
      body = BuildSection(mapping, *entry.Section, *entry.Value, entry.Key);
    } else {
      if (!TRecordJson::IsBytesJson(*entry.Value))
        throw ERecordJsonError(entry.Key, "expected {\"bytes\": \"HEX\"}");
      body = TRecordJson::FromHex((*entry.Value)["bytes"].get<std::string>(), entry.Key + ".bytes");
    }
    WriteBer(out, entry.Id, false);
    WriteBer(out, int32_t(body.size()), false);
    out.Write(body.data(), body.size());
  }
  std::vector<uint8_t> bytes = out.TakeBytes();
  // A fresh database reads the result as the player would; a refusal becomes ERecordJsonError.
  ReadBack(bytes, [](TMemoryStream& stream) { TRuxDataBase().LoadSections(stream); });
  return bytes;
}

// --- Map tree and map ---------------------------------------------------------

// Bytes after the end of the file's contents, which the reader ignores.
void DumpTrailing(TMemoryStream& stream, TJson& json) {
  // Nothing left means no key, so a file without trailing bytes dumps without TrailingBytes.
  if (stream.Remaining() == 0) return;
  json[kTrailing] =
      TRecordJson::BytesJson(stream.Bytes().data() + stream.Position(), stream.Remaining());
}

void BuildTrailing(const TJson& json, TMemoryStream& out) {
  auto trailing = json.find(kTrailing);
  // When the key is absent nothing is written; when present it must be the bytes form, and it is
  // copied verbatim after the contents.
  if (trailing == json.end()) return;
  if (!TRecordJson::IsBytesJson(*trailing))
    throw ERecordJsonError(kTrailing, "expected {\"bytes\": \"HEX\"}");
  const std::vector<uint8_t> bytes = TRecordJson::FromHex((*trailing)["bytes"].get<std::string>(),
                                                          std::string(kTrailing) + ".bytes");
  out.Write(bytes.data(), bytes.size());
}

// Every key of json must be one of `keys` or the file's own two.
void CheckFileKeys(const TJson& json, std::initializer_list<const char*> keys) {
  for (auto it = json.begin(); it != json.end(); ++it) {
    const std::string& key = it.key();
    // The two file keys and TrailingBytes are accepted in every file; any other key not listed is
    // refused by name.
    if (key == kKind || key == kEncoding || key == kTrailing) continue;
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; }))
      throw ERecordJsonError(key, "no such field");
  }
}

const TJson& Required(const TJson& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end()) throw ERecordJsonError(key, "missing");
  return *it;
}

// One part of a file outside any record (a catalog, a list, a number).
struct TPiece {
  // Dump reads one part from where the stream stands; Build writes the same part. The pieces'
  // lambdas may hold references to the live record and the mapping, so a piece list is used only
  // while both live.
  const char* Key;
  std::function<TJson(TMemoryStream&)> Dump;
  std::function<void(const TJson&, TMemoryStream&)> Build;
};

// A part whose JSON would not build back to its bytes (a compressed integer
// in a longer form than needed, which the reader accepts) is kept as
// {"bytes": "HEX"}: what follows it can depend on those very bytes.
void DumpPieces(TMemoryStream& stream, const std::vector<TPiece>& pieces, TJson& json) {
  // Pieces are read in list order, each from where the last one stopped, so a piece's length is
  // whatever its Dump consumed.
  for (const TPiece& piece : pieces) {
    const size_t start = stream.Position();
    TJson value = piece.Dump(stream);
    const size_t length = stream.Position() - start;
    const uint8_t* stored = stream.Bytes().data() + start;
    bool same = false;
    try {
      // A Build that fails counts as a mismatch, not an error: the piece is then kept as its
      // stored bytes.
      TMemoryStream rebuilt;
      piece.Build(value, rebuilt);
      same = SameBytes(rebuilt.Bytes(), stored, length);
    } catch (const ERecordJsonError&) {}
    json[piece.Key] = same ? std::move(value) : TRecordJson::BytesJson(stored, length);
  }
}

void BuildPieces(const TJson& json, const std::vector<TPiece>& pieces, TMemoryStream& out) {
  // Every piece is required and written in list order, whatever the JSON's key order; a bytes form
  // goes out verbatim with no checks.
  for (const TPiece& piece : pieces) {
    const TJson& value = Required(json, piece.Key);
    if (TRecordJson::IsBytesJson(value)) {
      const std::vector<uint8_t> bytes = TRecordJson::FromHex(value["bytes"].get<std::string>(),
                                                              std::string(piece.Key) + ".bytes");
      out.Write(bytes.data(), bytes.size());
    } else {
      piece.Build(value, out);
    }
  }
}

int32_t Int32FromJson(const TJson& json, const std::string& path) {
  return int32_t(TRecordJson::IntegerFromJson(json, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max(), path));
}

std::vector<TPiece> MapTreePieces(TRuxMapTree& live, TRecordJson& mapping) {
  // The file's order after the header: the map catalog, a count and that many tree-order IDs, the
  // selected map, then the start location. For TreeOrder [3, 1, 2] the bytes are the count 3
  // followed by 3, 1 and 2.
  return {
      {"Maps", [&](TMemoryStream& stream) { return mapping.DumpCatalog(live, stream); },
       [&](const TJson& json, TMemoryStream& out) {
         mapping.BuildCatalog(live, json, "Maps", out);
       }},
      {"TreeOrder",
       [](TMemoryStream& stream) {
         TJson order = TJson::array();
         const size_t count = ReadBerLength(stream);
         for (size_t i = 0; i < count; ++i) order.push_back(ReadBer(stream));
         return order;
       },
       [](const TJson& json, TMemoryStream& out) {
         if (!json.is_array()) throw ERecordJsonError("TreeOrder", "expected an array");
         // The count comes from the array itself, so the count and the list always agree.
         WriteBer(out, int32_t(json.size()), false);
         for (size_t i = 0; i < json.size(); ++i)
           WriteBer(out, Int32FromJson(json[i], "TreeOrder[" + std::to_string(i) + "]"), false);
       }},
      {"SelectedMap", [](TMemoryStream& stream) { return TJson(ReadBer(stream)); },
       [](const TJson& json, TMemoryStream& out) {
         WriteBer(out, Int32FromJson(json, "SelectedMap"), false);
       }},
      {"StartLocation",
       [&](TMemoryStream& stream) { return mapping.DumpRecord(live.StartLocation, stream); },
       [&](const TJson& json, TMemoryStream& out) {
         mapping.BuildRecord(live.StartLocation, json, "StartLocation", out);
       }},
  };
}

TJson DumpMapTree(const std::vector<uint8_t>& bytes, TRecordJson& mapping) {
  {
    // As with the database: the player's own reader must accept the file first, then the pieces
    // are dumped from just after the header.
    TRuxMapTree check;
    TMemoryStream stream(bytes);
    check.LoadTreeFromStream(stream);
  }
  TRuxMapTree live;
  TJson json = FileJson(kMapTree, mapping.CodePage());
  TMemoryStream stream(bytes);
  ReadBerString(stream);
  DumpPieces(stream, MapTreePieces(live, mapping), json);
  DumpTrailing(stream, json);
  return json;
}

std::vector<uint8_t> BuildMapTree(const TJson& json, TRecordJson& mapping) {
  // Unknown keys are refused before anything is built.
  CheckFileKeys(json, {"Maps", "TreeOrder", "SelectedMap", "StartLocation"});
  TRuxMapTree live;
  TMemoryStream out;
  WriteBerString(out, TRuxMapTree::kHeader);
  BuildPieces(json, MapTreePieces(live, mapping), out);
  BuildTrailing(json, out);
  std::vector<uint8_t> bytes = out.TakeBytes();
  ReadBack(bytes, [](TMemoryStream& stream) { TRuxMapTree().LoadTreeFromStream(stream); });
  return bytes;
}

std::vector<TPiece> MapPieces(TRuxMap& live, TRecordJson& mapping) {
  // A map file has one piece, the whole map record.
  return {{"Map", [&](TMemoryStream& stream) { return mapping.DumpRecord(live, stream); },
           [&](const TJson& json, TMemoryStream& out) {
             mapping.BuildRecord(live, json, "Map", out);
           }}};
}

TJson DumpMap(const std::vector<uint8_t>& bytes, TRecordJson& mapping) {
  {
    TRuxMap check;
    TMemoryStream stream(bytes);
    check.LoadMapFromStream(stream);
  }
  TRuxMap live;
  TJson json = FileJson(kMap, mapping.CodePage());
  TMemoryStream stream(bytes);
  ReadBerString(stream);
  DumpPieces(stream, MapPieces(live, mapping), json);
  DumpTrailing(stream, json);
  return json;
}

std::vector<uint8_t> BuildMap(const TJson& json, TRecordJson& mapping) {
  // Builds the header, the map record and the trailing bytes, then has the player's reader check
  // them.
  CheckFileKeys(json, {"Map"});
  TRuxMap live;
  TMemoryStream out;
  WriteBerString(out, TRuxMap::kHeader);
  BuildPieces(json, MapPieces(live, mapping), out);
  BuildTrailing(json, out);
  std::vector<uint8_t> bytes = out.TakeBytes();
  ReadBack(bytes, [](TMemoryStream& stream) { TRuxMap().LoadMapFromStream(stream); });
  return bytes;
}

// --- Kinds ---------------------------------------------------------------------

struct TFileKind {
  // Header is matched when dumping and Name when building; both lookups run over kKinds below.
  const char* Header;
  const char* Name;
  TJson (*Dump)(const std::vector<uint8_t>& bytes, TRecordJson& mapping);
  std::vector<uint8_t> (*Build)(const TJson& json, TRecordJson& mapping);
};

const TFileKind kKinds[] = {
    {TRuxDataBase::kHeader, kDatabase, DumpDatabase, BuildDatabase},
    {TRuxMapTree::kHeader, kMapTree, DumpMapTree, BuildMapTree},
    {TRuxMap::kHeader, kMap, DumpMap, BuildMap},
};

}  // namespace

EUnknownDataFile::EUnknownDataFile(const std::string& header)
    : std::runtime_error("not a database, map tree or map file (header \"" + header + "\")") {}

TJson DumpDataFile(const std::vector<uint8_t>& bytes, const TCodePage& codePage) {
  // The header read here only picks the kind; Dump reads the bytes again from the start. Each call
  // gets its own mapping on the given code page, with the record views added.
  TMemoryStream stream(bytes);
  const std::string header = ReadBerString(stream);
  for (const TFileKind& kind : kKinds) {
    if (header != kind.Header) continue;
    TRecordJson mapping(codePage);
    AddRecordViews(mapping);
    return kind.Dump(bytes, mapping);
  }
  // Headers are short ASCII words; anything else is shown as people read game text.
  const std::string shown = codePage.Readable(header.substr(0, 16), TCodePage::TSource::Message);
  throw EUnknownDataFile(shown);
}

std::string DataFileEncoding(const TJson& json) {
  // An empty string stands for no usable encoding: not an object, no such key, or a value that is
  // not a string.
  if (!json.is_object()) return std::string();
  auto it = json.find(kEncoding);
  return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::vector<uint8_t> BuildDataFile(const TJson& json, const TCodePage& codePage) {
  if (!json.is_object()) throw ERecordJsonError("", "expected an object");
  auto kind = json.find(kKind);
  if (kind == json.end())
    throw ERecordJsonError(kKind, "missing; one of \"database\", \"map tree\", \"map\"");
  // encoding must be a string when present, but its value is not used here: texts go through the
  // codePage argument.
  if (auto encoding = json.find(kEncoding); encoding != json.end() && !encoding->is_string())
    throw ERecordJsonError(kEncoding, "expected a string");
  for (const TFileKind& fileKind : kKinds) {
    // A kind that is not a string equals no name and ends in the error below.
    if (*kind != fileKind.Name) continue;
    TRecordJson mapping(codePage);
    AddRecordViews(mapping);
    return fileKind.Build(json, mapping);
  }
  throw ERecordJsonError(kKind, "expected one of \"database\", \"map tree\", \"map\"");
}
