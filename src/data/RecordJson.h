// The data converter's JSON form of any record or catalog, driven by the
// field table each record declares in DescribeField.
//
// The JSON follows the bytes of the file, not the record in memory: a record
// is an object with one key per chunk present in the file, in file order,
// named by the field's Name; a chunk the file lacks is a key the JSON lacks
// (the reader then gives the field its default). Building writes exactly the
// chunks the JSON holds, in the JSON's order, so dumping a file and building
// it again gives the same bytes, also for records that count their saves or
// whose Clear differs from their declared defaults. (The writer writes chunks
// in ascending ID order; the reader takes any order.)
//
// Values by field kind:
//   integer       number (32-bit signed)
//   byte          number 0..255; a bool field true/false (another byte value
//                 stays a number)
//   double        number; a value JSON cannot hold (infinite, NaN) is
//                 {"bytes": "HEX"} of its 8 little-endian bytes
//   string        text decoded from the game's code page; bytes that do not
//                 decode, or would not encode back to the same bytes, are
//                 {"bytes": "HEX"}
//   block         array of its elements (bytes, bools, 16-bit or 32-bit
//                 signed integers); a text block is a string (its trailing
//                 zero bytes dropped) or {"bytes": "HEX"}
//   catalog       array of objects, each with "ID" first
//   record        object
// A chunk the record does not declare, or whose payload its field would not
// give back byte for byte (a block of another size, an integer chunk with
// bytes after the number...), is kept as "chunk N": {"bytes": "HEX"}; a chunk
// that comes again in the same record as "chunk N #2", "chunk N #3"...
// HEX is two lowercase hexadecimal digits per byte.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/CodePage.h"
#include "data/Catalog.h"

using TJson = nlohmann::ordered_json;

// A JSON document that does not fit the record layout. The message starts
// with the key path of the offending value ("Actors[2].Name: ...").
class ERecordJsonError : public std::runtime_error {
public:
  ERecordJsonError(const std::string& path, const std::string& reason);
};

class TRecordJson;

// A readable form for a record whose stored block is really a list (event
// commands, move routes) or a grid (map layers). A view rewrites the generic
// JSON of one record; the converter keeps the readable form only when
// FromReadable gives the generic form back exactly, so a view can never lose
// bytes.
class TRecordJsonView {
public:
  virtual ~TRecordJsonView() = default;
  virtual bool Matches(const TCatalogBaseItem& record) const = 0;
  // `record` holds the values just dumped.
  virtual TJson ToReadable(TCatalogBaseItem& record, const TJson& generic,
                           const TRecordJson& mapping) const = 0;
  // Must accept the generic form too (and return it unchanged). Raises
  // ERecordJsonError naming the path of a value it cannot take.
  virtual TJson FromReadable(TCatalogBaseItem& record, const TJson& readable,
                             const std::string& path, const TRecordJson& mapping) const = 0;
};

class TRecordJson {
public:
  explicit TRecordJson(const TCodePage& codePage) : m_codePage(codePage) {}

  void AddView(std::unique_ptr<TRecordJsonView> view) { m_views.push_back(std::move(view)); }

  // Reads one record (its chunks and terminator) from the stream into
  // `record`, as the reader does, and returns its JSON.
  TJson DumpRecord(TCatalogBaseItem& record, TMemoryStream& stream);
  // Reads a catalog (count, then ID and record per item) into `catalog`.
  TJson DumpCatalog(TCatalog& catalog, TMemoryStream& stream);

  // Writes the record described by `json` to `out` and leaves the values in
  // `record` as reading those bytes would. `path` names the JSON value in
  // error messages.
  void BuildRecord(TCatalogBaseItem& record, const TJson& json, const std::string& path,
                   TMemoryStream& out);
  void BuildCatalog(TCatalog& catalog, const TJson& json, const std::string& path,
                    TMemoryStream& out);

  // Code-page text as JSON and back (the string rules above).
  TJson TextToJson(const std::string& bytes) const;
  std::string TextFromJson(const TJson& json, const std::string& path) const;

  const TCodePage& CodePage() const { return m_codePage; }

  static std::string ToHex(const uint8_t* bytes, size_t size);
  // Raises ERecordJsonError at `path` for anything but pairs of hex digits.
  static std::vector<uint8_t> FromHex(const std::string& hex, const std::string& path);
  // {"bytes": "HEX"}.
  static TJson BytesJson(const uint8_t* bytes, size_t size);
  // True for an object of the {"bytes": ...} form.
  static bool IsBytesJson(const TJson& json);
  // N of a key "PREFIXN" or "PREFIXN #K" (N a 32-bit integer in decimal, K
  // from 2), or nothing.
  static std::optional<int32_t> RawKeyId(std::string key, const char* prefix);
  // An integer in [low, high], or ERecordJsonError at `path`.
  static int64_t IntegerFromJson(const TJson& json, int64_t low, int64_t high,
                                 const std::string& path);

private:
  void DumpChunks(TCatalogBaseItem& record, TMemoryStream& stream, TJson& object);
  TJson DumpField(TCatalogVarData& field, TMemoryStream& stream, size_t length);
  // Encodes one field's value into its chunk payload and stores it in the
  // record's field as the reader would.
  std::vector<uint8_t> BuildField(TCatalogVarData& field, const TJson& value,
                                  const std::string& path);
  void BuildChunks(TCatalogBaseItem& record, const TJson& json, const std::string& path,
                   bool skipId, TMemoryStream& out);

  const TCodePage& m_codePage;
  std::vector<std::unique_ptr<TRecordJsonView>> m_views;
};
