// The generic JSON mapping of records: one walk over the chunks for dumping,
// one over the JSON keys for building, both guided by DescribeField.
#include "data/RecordJson.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <typeindex>
#include <unordered_map>

namespace {

// Chunks that have no readable form are keyed as "chunk N", or "chunk N #K" when the chunk
// repeats. RawKeyId parses these keys back when building.
constexpr const char* kRawPrefix = "chunk ";

// At the top level the path is empty, so errors begin with the key alone. For example, "" and
// "Name" give "Name", while "map" and "Name" give "map.Name".
std::string Join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

// For example, "items" and 3 give "items[3]".
std::string Index(const std::string& path, size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

// Bytes, Bools and Text all count one byte per element.
size_t ElementSize(TFieldElement element) {
  switch (element) {
  case TFieldElement::Int16: return 2;
  case TFieldElement::Int32: return 4;
  default: return 1;
  }
}

// A fixed block of one element (a one-byte setting) is shown as that value.
bool IsSingleElement(const TCatalogVarData& field) {
  // For example, an fkBlock of Size 1 with Bytes elements is dumped as 5 rather than [5], and an
  // Int32 block of Size 4 as a bare number. Text is excluded because it never splits into
  // elements.
  return field.Kind == fkBlock && field.Element != TFieldElement::Text &&
         size_t(field.Size) == ElementSize(field.Element);
}

// This is the encoding used for integer chunks. It lets BuildField's result for an fkInteger be
// compared byte for byte with the dumped payload.
std::vector<uint8_t> BerBytes(int32_t value) {
  TMemoryStream stream;
  WriteBer(stream, value, false);
  return stream.TakeBytes();
}

}  // namespace

// With an empty path the message reads, for example, "(top level): expected an object".
ERecordJsonError::ERecordJsonError(const std::string& path, const std::string& reason)
    : std::runtime_error((path.empty() ? std::string("(top level)") : path) + ": " + reason) {}

// --- Hex, text and numbers ---------------------------------------------------

std::optional<int32_t> TRecordJson::RawKeyId(std::string key, const char* prefix) {
  // A repeated chunk's " #K" (K from 2) only keeps keys apart.
  if (const size_t mark = key.rfind(" #"); mark != std::string::npos) {
    // The count must be a decimal number of 1 to 9 digits, with no leading zero and not 1.
    // Rejecting "chunk 5 #1" and "chunk 5 #02" means each repeat has a single spelling. If " #" is
    // followed by anything else, the key is not raw at all.
    const std::string count = key.substr(mark + 2);
    if (count.empty() || count.size() > 9 || count[0] == '0' ||
        count.find_first_not_of("0123456789") != std::string::npos || count == "1")
      return std::nullopt;
    key.resize(mark);
  }
  const size_t start = std::strlen(prefix);
  // At most 11 characters may follow the prefix, which is a sign plus ten digits. That is enough
  // for any int32, and the int64 accumulator cannot overflow on it.
  if (key.size() <= start || key.size() > start + 11 || key.compare(0, start, prefix) != 0)
    return std::nullopt;
  const bool negative = key[start] == '-';
  // A lone "-" has no digits, so it is rejected.
  if (negative && key.size() == start + 1) return std::nullopt;
  int64_t id = 0;
  for (size_t i = start + negative; i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return std::nullopt;
    id = id * 10 + (key[i] - '0');
  }
  if (negative) id = -id;
  // For example, "chunk -2147483648" parses, but "chunk 2147483648" fails this test.
  if (id < std::numeric_limits<int32_t>::min() || id > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return int32_t(id);
}

std::string TRecordJson::ToHex(const uint8_t* bytes, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  // Each byte becomes two lowercase digits, and a size of 0 gives "".
  std::string hex(size * 2, '0');
  for (size_t i = 0; i < size; ++i) {
    hex[2 * i] = kDigits[bytes[i] >> 4];
    hex[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return hex;
}

std::vector<uint8_t> TRecordJson::FromHex(const std::string& hex, const std::string& path) {
  auto digit = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw ERecordJsonError(path, "expected hexadecimal digits");
  };
  // An odd length is refused before any digit is read. Upper- and lowercase digits are both
  // accepted, so "0A" and "0a" give the same byte.
  if (hex.size() % 2) throw ERecordJsonError(path, "expected an even number of hexadecimal digits");
  std::vector<uint8_t> bytes(hex.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = uint8_t(digit(hex[2 * i]) << 4 | digit(hex[2 * i + 1]));
  return bytes;
}

TJson TRecordJson::BytesJson(const uint8_t* bytes, size_t size) {
  TJson object = TJson::object();
  object["bytes"] = ToHex(bytes, size);
  return object;
}

// Exactly one key is required, so an object with extra keys is never taken for raw bytes.
bool TRecordJson::IsBytesJson(const TJson& json) {
  return json.is_object() && json.size() == 1 && json.contains("bytes") &&
         json["bytes"].is_string();
}

int64_t TRecordJson::IntegerFromJson(const TJson& json, int64_t low, int64_t high,
                                     const std::string& path) {
  if (!json.is_number_integer()) throw ERecordJsonError(path, "expected an integer");
  // The JSON library holds non-negative numbers as unsigned. These are compared as uint64 so a
  // huge value never wraps negative. max(high, 0) makes a negative upper bound refuse every
  // unsigned value, and the && short-circuit means the cast back to int64 only runs on values at
  // most high. For example, 300 against 0..255 fails with "expected an integer from 0 to 255". A
  // float such as 1.0 never gets this far.
  const bool inRange = json.is_number_unsigned()
                           ? json.get<uint64_t>() <= uint64_t(std::max<int64_t>(high, 0)) &&
                                 low <= int64_t(json.get<uint64_t>())
                           : json.get<int64_t>() >= low && json.get<int64_t>() <= high;
  if (!inRange)
    throw ERecordJsonError(
        path, "expected an integer from " + std::to_string(low) + " to " + std::to_string(high));
  return json.is_number_unsigned() ? int64_t(json.get<uint64_t>()) : json.get<int64_t>();
}

TJson TRecordJson::TextToJson(const std::string& bytes) const {
  // Text that the code page cannot decode is kept as bytes, so a dump loses nothing.
  if (std::optional<std::string> text = m_codePage.Decode(bytes)) return *text;
  return BytesJson(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string TRecordJson::TextFromJson(const TJson& json, const std::string& path) const {
  if (json.is_string()) {
    // A string that the code page cannot encode is an error rather than being altered.
    std::optional<std::string> bytes = m_codePage.Encode(json.get<std::string>());
    if (!bytes) throw ERecordJsonError(path, "text cannot be written in " + m_codePage.Name());
    return *bytes;
  }
  if (IsBytesJson(json)) {
    std::vector<uint8_t> bytes = FromHex(json["bytes"].get<std::string>(), Join(path, "bytes"));
    return std::string(bytes.begin(), bytes.end());
  }
  throw ERecordJsonError(path, "expected a string or {\"bytes\": \"HEX\"}");
}

// --- Dumping -------------------------------------------------------------------

namespace {

TJson ElementsToJson(const TRecordJson& mapping, TFieldElement element, const uint8_t* bytes,
                     size_t size) {
  if (element == TFieldElement::Text) {
    // A fixed text block is zero-padded; a block that is not text followed by
    // zeros only is shown as bytes.
    const size_t end = size_t(std::find(bytes, bytes + size, 0) - bytes);
    if (std::any_of(bytes + end, bytes + size, [](uint8_t b) { return b != 0; }))
      return TRecordJson::BytesJson(bytes, size);
    const TJson text = mapping.TextToJson(std::string(reinterpret_cast<const char*>(bytes), end));
    return text.is_string() ? text : TRecordJson::BytesJson(bytes, size);
  }
  TJson array = TJson::array();
  switch (element) {
  case TFieldElement::Bytes:
    for (size_t i = 0; i < size; ++i) array.push_back(bytes[i]);
    break;
  case TFieldElement::Bools:
    for (size_t i = 0; i < size; ++i) {
      // Only 0 and 1 become false and true. Any other value stays a number, so rebuilding gives
      // back the same byte.
      if (bytes[i] <= 1) array.push_back(bytes[i] == 1);
      else array.push_back(bytes[i]);
    }
    break;
  case TFieldElement::Int16:
    // Each element is a little-endian signed 16-bit value. DumpField has already checked that the
    // length is a multiple of 2, so no byte is dropped by the loop bound.
    for (size_t i = 0; i + 1 < size; i += 2) array.push_back(int16_t(bytes[i] | bytes[i + 1] << 8));
    break;
  case TFieldElement::Int32:
    // Each element is a little-endian 32-bit value, built unsigned and then taken as signed.
    for (size_t i = 0; i + 3 < size; i += 4)
      array.push_back(int32_t(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 |
                              uint32_t(bytes[i + 2]) << 16 | uint32_t(bytes[i + 3]) << 24));
    break;
  case TFieldElement::Text: break;
  }
  return array;
}

std::vector<uint8_t> ReadPayload(TMemoryStream& stream, size_t length) {
  std::vector<uint8_t> bytes(length);
  stream.ReadExact(bytes.data(), length);
  return bytes;
}

}  // namespace

// Null means the payload does not fit the field's shape (wrong length, or not whole elements).
// DumpChunks then keeps the chunk as raw bytes. The call runs under a stream limit of length.
TJson TRecordJson::DumpField(TCatalogVarData& field, TMemoryStream& stream, size_t length) {
  switch (field.Kind) {
  // Trailing bytes after the number are not read here, and the round-trip test in DumpChunks turns
  // such a chunk into raw bytes.
  case fkInteger: return ReadBer(stream);
  case fkByte: {
    if (length != 1) return nullptr;
    const uint8_t value = stream.ReadByte();
    if (field.Element == TFieldElement::Bools && value <= 1) return value == 1;
    return value;
  }
  case fkDouble: {
    if (length != 8) return nullptr;
    const std::vector<uint8_t> bytes = ReadPayload(stream, 8);
    double value;
    std::memcpy(&value, bytes.data(), 8);
    // NaN and infinity cannot be JSON numbers, so they keep their eight bytes. BuildField accepts
    // that form back.
    if (!std::isfinite(value)) return BytesJson(bytes.data(), 8);
    return value;
  }
  case fkBlock:
  case fkDynBlock: {
    if (field.Kind == fkBlock && length != size_t(field.Size)) return nullptr;
    if (length % ElementSize(field.Element)) return nullptr;
    const std::vector<uint8_t> bytes = ReadPayload(stream, length);
    TJson elements = ElementsToJson(*this, field.Element, bytes.data(), bytes.size());
    // elements[0] is valid because IsSingleElement guarantees exactly one element of a non-text
    // type.
    if (IsSingleElement(field)) return elements[0];
    return elements;
  }
  case fkString: {
    const std::vector<uint8_t> bytes = ReadPayload(stream, length);
    return TextToJson(std::string(bytes.begin(), bytes.end()));
  }
  // The nested catalog or record reads on from the same stream, within the chunk's limit.
  case fkCatalog: return DumpCatalog(*static_cast<TCatalog*>(field.Data), stream);
  case fkRecord: return DumpRecord(*static_cast<TCatalogBaseItem*>(field.Data), stream);
  case fkNone: break;
  }
  return nullptr;
}

// Each chunk is a BER id, a BER length and a payload, and id 0 ends the record. The record is
// cleared first, so it ends up holding only what these chunks give it.
void TRecordJson::DumpChunks(TCatalogBaseItem& record, TMemoryStream& stream, TJson& object) {
  record.Clear();
  // A chunk that comes again is kept where it comes, as bytes under
  // "chunk N #2", "chunk N #3"...: the reader reads both, in file order.
  std::unordered_map<int32_t, int> occurrences;
  for (;;) {
    const int32_t id = ReadBer(stream);
    if (id == 0) return;
    const size_t length = ReadBerLength(stream);
    // The length is checked against what remains before `stored` points into the buffer. That
    // keeps the pointer and the later equality test within the data.
    if (length > stream.Remaining()) throw EStreamReadError();
    const size_t payload = stream.Position();
    const uint8_t* stored = stream.Bytes().data() + payload;

    TCatalogVarData field;
    record.DescribeField(id, field, true);
    std::string key;
    TJson value;
    // The count per id makes every repeat of a chunk go the raw path with a " #K" key.
    const int occurrence = ++occurrences[id];
    if (occurrence == 1 && field.Kind != fkNone && field.Name) {
      try {
        TJson dumped;
        {
          // The limit lives only in this block, so it is lifted before the rebuild and the raw
          // fallback.
          TStreamLimit limit(stream, length);
          dumped = DumpField(field, stream, length);
        }
        if (!dumped.is_null()) {
          // Keep the named form only when it gives back this payload exactly;
          // building it also leaves the value in the record, as reading would.
          TCatalogVarData again;
          record.DescribeField(id, again, true);
          // Building from a freshly described field writes the value into the record, just as
          // reading would. It also gives the exact payload that the field would write. For
          // example, an integer chunk with stray bytes after its BER number rebuilds shorter,
          // fails the test, and is dumped raw.
          const std::vector<uint8_t> rebuilt = BuildField(again, dumped, field.Name);
          if (rebuilt.size() == length && std::equal(rebuilt.begin(), rebuilt.end(), stored)) {
            key = field.Name;
            value = std::move(dumped);
          }
        }
      } catch (const EStreamReadError&) {
      } catch (const ERecordJsonError&) {}
    }
    // This branch covers a repeated chunk, an unknown or unnamed field, a shape mismatch, a read
    // or build error, or a failed round trip.
    if (key.empty()) {
      key = kRawPrefix + std::to_string(id);
      if (occurrence > 1) key += " #" + std::to_string(occurrence);
      value = BytesJson(stored, length);
      // The record still takes the value, as the reader would: a later chunk
      // (a layer sized by the width) must see what it sees in the reader.
      stream.Seek(payload);
      record.ReadChunk(id, stream, length);
    }
    object[key] = std::move(value);
    // The next chunk starts right after this payload, however much of it the field consumed.
    stream.Seek(payload + length);
  }
}

TJson TRecordJson::DumpRecord(TCatalogBaseItem& record, TMemoryStream& stream) {
  TJson object = TJson::object();
  DumpChunks(record, stream, object);
  // Each matching view turns the current object into its readable form. That form is kept only if
  // converting it back gives the identical object; otherwise the object stays as it was and errors
  // are ignored.
  for (const auto& view : m_views) {
    if (!view->Matches(record)) continue;
    try {
      TJson readable = view->ToReadable(record, object, *this);
      if (view->FromReadable(record, readable, "", *this) == object) object = std::move(readable);
    } catch (const ERecordJsonError&) {
    } catch (const EStreamReadError&) {}
  }
  return object;
}

TJson TRecordJson::DumpCatalog(TCatalog& catalog, TMemoryStream& stream) {
  catalog.Clear();
  TJson array = TJson::array();
  // Items are a count followed by, for each item, a BER ID and its chunks. A count of 0 or less
  // gives an empty array.
  const int32_t count = ReadBer(stream);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = ReadBer(stream);
    TJson item = TJson::object();
    item["ID"] = id;
    TJson fields = DumpRecord(*catalog.GetOrCreate(id), stream);
    // The item's fields follow its "ID" key in one flat object. BuildCatalog reads "ID" from the
    // same object, and BuildChunks skips it.
    for (auto it = fields.begin(); it != fields.end(); ++it) item[it.key()] = std::move(it.value());
    array.push_back(std::move(item));
  }
  return array;
}

// --- Building ------------------------------------------------------------------

namespace {

// With `single` the array holds the one value of a one-element block, and
// errors name the field itself.
std::vector<uint8_t> ElementsFromJson(const TRecordJson& mapping, TFieldElement element,
                                      const TJson& json, const std::string& path,
                                      bool single = false) {
  if (element == TFieldElement::Text) {
    // Text goes through the code page or the bytes form, unlike every other element kind.
    const std::string text = mapping.TextFromJson(json, path);
    return std::vector<uint8_t>(text.begin(), text.end());
  }
  if (!json.is_array()) throw ERecordJsonError(path, "expected an array");
  std::vector<uint8_t> bytes;
  bytes.reserve(json.size() * ElementSize(element));
  for (size_t i = 0; i < json.size(); ++i) {
    const TJson& value = json[i];
    // A single-element block reports errors under the field's own path, with no "[0]".
    const std::string at = single ? path : Index(path, i);
    switch (element) {
    case TFieldElement::Bytes:
      bytes.push_back(uint8_t(TRecordJson::IntegerFromJson(value, 0, 255, at)));
      break;
    case TFieldElement::Bools:
      bytes.push_back(value.is_boolean()
                          ? uint8_t(value.get<bool>())
                          : uint8_t(TRecordJson::IntegerFromJson(value, 0, 255, at)));
      break;
    case TFieldElement::Int16: {
      // Tile codes and IDs are unsigned words: take either reading.
      const auto v = uint16_t(TRecordJson::IntegerFromJson(value, -32768, 65535, at));
      bytes.push_back(uint8_t(v));
      bytes.push_back(uint8_t(v >> 8));
      break;
    }
    case TFieldElement::Int32: {
      // The value is written as two's complement, least significant byte first, matching how
      // ElementsToJson reads it.
      const auto v = uint32_t(TRecordJson::IntegerFromJson(
          value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), at));
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(v >> shift));
      break;
    }
    case TFieldElement::Text: break;
    }
  }
  return bytes;
}

// With Bools, each byte becomes a bool, and any non-zero byte is true. The returned payload still
// keeps the original number, so a dumped 2 rebuilds the same chunk. For other kinds the caller has
// already fixed the byte count to what field.Data holds.
void StoreBytes(TCatalogVarData& field, const std::vector<uint8_t>& bytes) {
  if (field.Element == TFieldElement::Bools) {
    bool* target = static_cast<bool*>(field.Data);
    for (size_t i = 0; i < bytes.size(); ++i) target[i] = bytes[i] != 0;
  } else if (!bytes.empty()) {
    std::memcpy(field.Data, bytes.data(), bytes.size());
  }
}

}  // namespace

// The JSON value is written into the record's storage, and the chunk payload that this value gives
// is returned. DumpChunks relies on both effects.
std::vector<uint8_t> TRecordJson::BuildField(TCatalogVarData& field, const TJson& value,
                                             const std::string& path) {
  switch (field.Kind) {
  case fkInteger: {
    const auto v = int32_t(IntegerFromJson(value, std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max(), path));
    *static_cast<int32_t*>(field.Data) = v;
    return BerBytes(v);
  }
  case fkByte: {
    uint8_t v;
    // A bool field takes true or false, or an integer 0..255. Any other byte field takes only an
    // integer.
    if (field.Element == TFieldElement::Bools && value.is_boolean()) {
      v = value.get<bool>() ? 1 : 0;
    } else {
      if (field.Element == TFieldElement::Bools && !value.is_number_integer())
        throw ERecordJsonError(path, "expected true or false");
      v = uint8_t(IntegerFromJson(value, 0, 255, path));
    }
    StoreBytes(field, {v});
    return {v};
  }
  case fkDouble: {
    std::vector<uint8_t> bytes(8);
    // Any JSON number is read as a double. The bytes form carries the non-finite values that
    // dumping produced.
    if (value.is_number()) {
      const double v = value.get<double>();
      std::memcpy(bytes.data(), &v, 8);
    } else if (IsBytesJson(value)) {
      bytes = FromHex(value["bytes"].get<std::string>(), Join(path, "bytes"));
      if (bytes.size() != 8) throw ERecordJsonError(Join(path, "bytes"), "expected 8 bytes");
    } else {
      throw ERecordJsonError(path, "expected a number");
    }
    std::memcpy(field.Data, bytes.data(), 8);
    return bytes;
  }
  case fkBlock: {
    std::vector<uint8_t> bytes;
    if (IsSingleElement(field)) {
      if (value.is_array()) throw ERecordJsonError(path, "expected one value, not an array");
      // The lone value is wrapped into a one-element array so the element parser checks its range.
      // Arrays are refused so that [5] and 5 do not both stand for the same field.
      bytes = ElementsFromJson(*this, field.Element, TJson::array({value}), path, true);
    } else {
      bytes = ElementsFromJson(*this, field.Element, value, path);
    }
    const size_t size = size_t(field.Size);
    // Text is padded with zeros up to Size. For example, a Size 20 block with "Hero" gives 4 bytes
    // and 16 zeros. Other kinds must fill the block exactly; an Int16 block of Size 10 needs 5
    // values.
    if (field.Element == TFieldElement::Text) {
      if (bytes.size() > size)
        throw ERecordJsonError(path, "text longer than " + std::to_string(size) + " bytes");
      bytes.resize(size, 0);
    } else if (bytes.size() != size) {
      throw ERecordJsonError(
          path, "expected " + std::to_string(size / ElementSize(field.Element)) + " values");
    }
    StoreBytes(field, bytes);
    return bytes;
  }
  case fkDynBlock: {
    std::vector<uint8_t> bytes = ElementsFromJson(*this, field.Element, value, path);
    const TDynBlockAccess& access = *field.DynAccess;
    // The container is resized to the byte count, and ByteSize confirms it holds exactly those
    // bytes before they are copied.
    access.Resize(field.Data, bytes.size());
    if (access.ByteSize(field.Data) != bytes.size())
      throw ERecordJsonError(path, "not a whole number of elements");
    if (!bytes.empty()) std::memcpy(access.Data(field.Data), bytes.data(), bytes.size());
    return bytes;
  }
  case fkString: {
    std::string text = TextFromJson(value, path);
    *static_cast<std::string*>(field.Data) = text;
    return std::vector<uint8_t>(text.begin(), text.end());
  }
  case fkCatalog:
  case fkRecord: {
    // A nested catalog or record is built into its own stream, and that stream's bytes become this
    // chunk's payload.
    TMemoryStream nested;
    if (field.Kind == fkCatalog)
      BuildCatalog(*static_cast<TCatalog*>(field.Data), value, path, nested);
    else BuildRecord(*static_cast<TCatalogBaseItem*>(field.Data), value, path, nested);
    return nested.TakeBytes();
  }
  case fkNone: break;
  }
  // fkNone ends here, meaning the record declares no field under this id.
  throw ERecordJsonError(path, "no such field");
}

void TRecordJson::BuildChunks(TCatalogBaseItem& record, const TJson& json, const std::string& path,
                              bool skipId, TMemoryStream& out) {
  if (!json.is_object()) throw ERecordJsonError(path, "expected an object");
  // The record is cleared first, so a field missing from the JSON keeps its cleared value.
  record.Clear();

  // Field names per record class; a record's table does not change.
  static thread_local std::unordered_map<std::type_index, std::unordered_map<std::string, int32_t>>
      namesByClass;
  // The table is built once per dynamic type and thread by probing ids 1..999 on the current
  // record. A field with a higher id can only be given as "chunk N".
  auto [names, fresh] = namesByClass.try_emplace(std::type_index(typeid(record)));
  if (fresh) {
    for (int32_t id = 1; id <= 999; ++id) {
      TCatalogVarData field;
      record.DescribeField(id, field, true);
      if (field.Kind != fkNone && field.Name) names->second.emplace(field.Name, id);
    }
  }

  struct TEntry {
    int32_t Id;
    bool Raw;
    const std::string* Key;
    const TJson* Value;
  };
  std::vector<TEntry> entries;
  entries.reserve(json.size());
  for (auto it = json.begin(); it != json.end(); ++it) {
    const std::string& key = it.key();
    if (skipId && key == "ID") continue;
    // "chunk 0" is never raw, since id 0 would end the record early. It falls through to the name
    // lookup and fails there unless a field has that name.
    if (std::optional<int32_t> raw = RawKeyId(key, kRawPrefix); raw && *raw != 0) {
      entries.push_back({*raw, true, &key, &it.value()});
      continue;
    }
    auto found = names->second.find(key);
    if (found == names->second.end()) throw ERecordJsonError(Join(path, key), "no such field");
    entries.push_back({found->second, false, &key, &it.value()});
  }
  // Chunks are written in the JSON's order, which a dump takes from the file:
  // the reader sees them in that order, and order matters to it (a map layer
  // is sized by the width read before it; an integer chunk too short for its
  // number reads on into the next chunk; a repeated chunk overwrites).

  for (const TEntry& entry : entries) {
    const std::string where = Join(path, *entry.Key);
    std::vector<uint8_t> payload;
    if (entry.Raw) {
      if (!IsBytesJson(*entry.Value))
        throw ERecordJsonError(where, "expected {\"bytes\": \"HEX\"}");
      payload = FromHex((*entry.Value)["bytes"].get<std::string>(), Join(where, "bytes"));
    } else {
      // Each field is described just before it is built. Values from earlier entries are already
      // stored in the record, so DescribeField sees them.
      TCatalogVarData field;
      try {
        // A record may refuse what the values before give it (a map layer
        // sized by a width it does not accept).
        record.DescribeField(entry.Id, field, true);
      } catch (const std::runtime_error& e) {
        throw ERecordJsonError(where, std::string("the record cannot take it: ") + e.what());
      }
      payload = BuildField(field, *entry.Value, where);
    }
    // The length is written as a BER int32, so a larger payload cannot be recorded.
    if (payload.size() > size_t(std::numeric_limits<int32_t>::max()))
      throw ERecordJsonError(where, "too large");
    WriteBer(out, entry.Id, false);
    WriteBer(out, int32_t(payload.size()), false);
    out.Write(payload.data(), payload.size());
  }
  // The 0 id ends the record, just as DumpChunks stops on it.
  out.WriteByte(0);
}

namespace {

// Views see an item's JSON with its "ID"; BuildChunks skips it.
TJson FromViews(const std::vector<std::unique_ptr<TRecordJsonView>>& views,
                TCatalogBaseItem& record, const TJson& json, const std::string& path,
                const TRecordJson& mapping, bool& rewritten) {
  // Each matching view rewrites the output of the one before it. If no view matches, rewritten
  // stays false and the caller uses its own JSON.
  TJson current;
  rewritten = false;
  for (const auto& view : views) {
    if (!view->Matches(record)) continue;
    current = view->FromReadable(record, rewritten ? current : json, path, mapping);
    rewritten = true;
  }
  return current;
}

}  // namespace

void TRecordJson::BuildRecord(TCatalogBaseItem& record, const TJson& json, const std::string& path,
                              TMemoryStream& out) {
  bool rewritten;
  TJson generic = FromViews(m_views, record, json, path, *this, rewritten);
  // skipId is false here, so a standalone record has no "ID" key to skip, and such a key would be
  // looked up as a field.
  BuildChunks(record, rewritten ? generic : json, path, false, out);
}

void TRecordJson::BuildCatalog(TCatalog& catalog, const TJson& json, const std::string& path,
                               TMemoryStream& out) {
  if (!json.is_array()) throw ERecordJsonError(path, "expected an array");
  catalog.Clear();
  if (json.size() > size_t(std::numeric_limits<int32_t>::max()))
    throw ERecordJsonError(path, "too many items");
  // The count is written first, then for each item its BER ID followed by its chunks, mirroring
  // DumpCatalog.
  WriteBer(out, int32_t(json.size()), false);
  for (size_t i = 0; i < json.size(); ++i) {
    const std::string where = Index(path, i);
    const TJson& item = json[i];
    if (!item.is_object()) throw ERecordJsonError(where, "expected an object");
    auto id = item.find("ID");
    if (id == item.end()) throw ERecordJsonError(where, "missing \"ID\"");
    // The item's ID must be an int32 and comes from the same object as its fields. BuildChunks is
    // then told to skip it.
    const auto itemId =
        int32_t(IntegerFromJson(*id, std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max(), Join(where, "ID")));
    WriteBer(out, itemId, false);
    TCatalogItem& record = *catalog.GetOrCreate(itemId);
    bool rewritten;
    TJson generic = FromViews(m_views, record, item, where, *this, rewritten);
    BuildChunks(record, rewritten ? generic : item, where, true, out);
  }
}
