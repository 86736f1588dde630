// The generic reader and writer of records and catalogs.
#include "data/Catalog.h"

#include <algorithm>
#include <cstring>

void TCatalogVarData::DeclareField(const char* name, TCatalogFieldKind kind, void* data,
                                   int32_t size, TFieldElement element) {
  Name = name;
  Kind = kind;
  Data = data;
  Size = size;
  Element = element;
  // DeclareInteger overwrites this afterwards; any other kind keeps it, so a DeclareField integer
  // is left out by SaveToStream only when it holds 2147483647.
  DefaultInt = 0x7FFFFFFF;
}

void TCatalogVarData::DeclareInteger(const char* name, int32_t* data, int32_t defaultValue) {
  DeclareField(name, fkInteger, data, 0, TFieldElement::Int32);
  // Set after DeclareField because DeclareField resets DefaultInt.
  DefaultInt = defaultValue;
}

void TCatalogVarData::DeclareByte(const char* name, uint8_t* data, uint8_t defaultValue) {
  DeclareField(name, fkByte, data, 1, TFieldElement::Bytes);
  DefaultByte = defaultValue;
}

void TCatalogVarData::DeclareBool(const char* name, bool* data, bool defaultValue) {
  DeclareField(name, fkByte, data, 1, TFieldElement::Bools);
  // The default is kept as the byte SaveToStream would write, so a false flag with a false default
  // compares equal and is skipped.
  DefaultByte = defaultValue ? 1 : 0;
}

void TCatalogVarData::DeclareDouble(const char* name, double* data, double defaultValue) {
  // 8 is the only chunk length ReadField accepts for a double; any other length leaves the value
  // as it was.
  DeclareField(name, fkDouble, data, 8, TFieldElement::Bytes);
  DefaultDouble = defaultValue;
}

void TCatalogVarData::DeclareString(const char* name, std::string* data, bool skipEmpty) {
  // Size 0: the string takes its length from the chunk.
  DeclareField(name, fkString, data, 0, TFieldElement::Text);
  SkipEmpty = skipEmpty;
}

void TCatalogVarData::DeclareCatalog(const char* name, TCatalog* data) {
  DeclareField(name, fkCatalog, data, 0);
}

void TCatalogVarData::DeclareRecord(const char* name, TCatalogBaseItem* data) {
  DeclareField(name, fkRecord, data, 0);
}

namespace {

// Bool storage must only ever hold 0 or 1, whatever byte the file holds.
void StoreBools(bool* target, const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) target[i] = bytes[i] != 0;
}

// The stream stands at the payload's start. LoadFromStream seeks past the chunk afterwards, so a
// case may read fewer than `length` bytes, or none.
void ReadField(TCatalogVarData& field, TMemoryStream& stream, size_t length) {
  switch (field.Kind) {
  case fkInteger:
    // Decoded from the payload's start; a longer chunk is skipped by the caller.
    *static_cast<int32_t*>(field.Data) = ReadBer(stream);
    break;
  case fkBlock:
  case fkByte:
  case fkDouble:
    if (length != size_t(field.Size)) break;  // A size mismatch keeps the field's value.
    // Bool flags go through a byte buffer so that each stored bool is 0 or 1.
    if (field.Element == TFieldElement::Bools) {
      std::vector<uint8_t> bytes(length);
      stream.ReadExact(bytes.data(), length);
      StoreBools(static_cast<bool*>(field.Data), bytes.data(), length);
    } else {
      stream.ReadExact(field.Data, length);
    }
    break;
  case fkDynBlock: {
    const TDynBlockAccess& access = *field.DynAccess;
    // Resize keeps whole elements only: a 7-byte chunk for a vector of 16-bit values gives 3
    // elements and reads 6 bytes. The caller's Seek skips the seventh byte.
    access.Resize(field.Data, length);
    stream.ReadExact(access.Data(field.Data), access.ByteSize(field.Data));
    break;
  }
  case fkString: {
    auto& text = *static_cast<std::string*>(field.Data);
    // The string holds exactly the chunk's bytes, with no terminator or conversion.
    text.resize(length);
    stream.ReadExact(text.data(), length);
    break;
  }
  case fkCatalog: {
    // The nested catalog loads while a TStreamLimit over the chunk's length exists. Whatever it
    // consumes, the caller's Seek then moves to the chunk's end.
    TStreamLimit limit(stream, length);
    static_cast<TCatalog*>(field.Data)->LoadFromStream(stream);
    break;
  }
  case fkRecord: {
    TStreamLimit limit(stream, length);
    static_cast<TCatalogBaseItem*>(field.Data)->LoadFromStream(stream);
    break;
  }
  // An undeclared chunk is read by no case here; the caller's Seek skips it.
  case fkNone: break;
  }
}

// Chunk layout: ID, then byte count, then the raw bytes.
void WriteBytes(TMemoryStream& stream, int id, const void* data, size_t size) {
  WriteBer(stream, id, false);
  WriteBer(stream, int32_t(size), false);
  stream.Write(data, size);
}

}  // namespace

void TCatalogBaseItem::LoadFromStream(TMemoryStream& stream) {
  // Clearing first means every field the stream lacks keeps its default.
  Clear();
  for (;;) {
    const int32_t id = ReadBer(stream);
    if (id == 0) return;
    const size_t length = ReadBerLength(stream);
    // A length past the stream's end throws before any payload is read.
    if (length > stream.Remaining()) throw EStreamReadError();
    const size_t payload = stream.Position();
    ReadChunk(id, stream, length);
    // Seeking from the payload's start keeps the chunks in step, however much ReadChunk read.
    stream.Seek(payload + length);
  }
}

void TCatalogBaseItem::ReadChunk(int32_t id, TMemoryStream& stream, size_t length) {
  TCatalogVarData field;
  DescribeField(id, field, true);
  ReadField(field, stream, length);
}

void TCatalogBaseItem::SaveToStream(TMemoryStream& stream) {
  TMemoryStream scratch;
  // Only chunk IDs 1 to 999 are asked for and written, in ascending order.
  for (int id = 1; id <= 999; ++id) {
    TCatalogVarData field;
    DescribeField(id, field, false);
    switch (field.Kind) {
    case fkInteger: {
      const int32_t value = *static_cast<const int32_t*>(field.Data);
      // An integer equal to its declared default is not written.
      if (value == field.DefaultInt) break;
      WriteBer(stream, id, false);
      WriteBer(stream, value, true);
      break;
    }
    // A fixed block is always written, at its full declared size.
    case fkBlock: WriteBytes(stream, id, field.Data, size_t(field.Size)); break;
    case fkByte: {
      // A bool is turned into 0 or 1 before it is compared with DefaultByte.
      const uint8_t value = field.Element == TFieldElement::Bools
                                ? uint8_t(*static_cast<const bool*>(field.Data) ? 1 : 0)
                                : *static_cast<const uint8_t*>(field.Data);
      if (value == field.DefaultByte) break;
      WriteBytes(stream, id, &value, 1);
      break;
    }
    case fkDouble: {
      double value;
      std::memcpy(&value, field.Data, sizeof value);
      if (value == field.DefaultDouble) break;
      WriteBytes(stream, id, &value, sizeof value);
      break;
    }
    case fkDynBlock: {
      const TDynBlockAccess& access = *field.DynAccess;
      // The write is capped at the smaller of the declared Size (negative counts as 0) and the
      // vector's bytes: Size 4 with 6 bytes held writes 4.
      const size_t size = std::min(size_t(std::max(field.Size, 0)), access.ByteSize(field.Data));
      WriteBytes(stream, id, access.Data(field.Data), size);
      break;
    }
    case fkString: {
      const auto& text = *static_cast<const std::string*>(field.Data);
      if (field.SkipEmpty && text.empty()) break;
      WriteBytes(stream, id, text.data(), text.size());
      break;
    }
    case fkCatalog:
    case fkRecord:
      // A nested catalog or record is written to scratch first, so its byte count is known before
      // the chunk header is written.
      scratch.Clear();
      if (field.Kind == fkCatalog) static_cast<TCatalog*>(field.Data)->SaveToStream(scratch);
      else static_cast<TCatalogBaseItem*>(field.Data)->SaveToStream(scratch);
      WriteBytes(stream, id, scratch.Bytes().data(), scratch.Size());
      break;
    case fkNone: break;
    }
  }
  // The 0 byte is the terminator that LoadFromStream stops at when it reads ID 0.
  stream.WriteByte(0);
}

void TCatalogBaseItem::Assign(const TCatalogBaseItem& source) {
  Clear();
  TMemoryStream scratch;
  // SaveToStream is not const, hence the cast; the source is only serialized.
  const_cast<TCatalogBaseItem&>(source).SaveToStream(scratch);
  // Rewind, so the load starts at the first chunk just written.
  scratch.Seek(0);
  LoadFromStream(scratch);
}

std::vector<uint8_t> TCatalogBaseItem::SaveToBytes() {
  TMemoryStream stream;
  SaveToStream(stream);
  return stream.TakeBytes();
}

void TCatalogBaseItem::LoadFromBytes(std::vector<uint8_t> bytes) {
  TMemoryStream stream(std::move(bytes));
  LoadFromStream(stream);
}

void TCatalog::LoadItem(int index, TMemoryStream& stream) {
  // An index out of range loads nothing, and the stream is left where it was.
  if (TCatalogItem* item = Items(index)) item->LoadFromStream(stream);
}

void TCatalog::SaveItem(int index, TMemoryStream& stream) {
  if (TCatalogItem* item = Items(index)) item->SaveToStream(stream);
}

void TCatalog::Assign(const TCatalog& source) {
  Clear();
  // GetOrCreate keeps each source item's ID and the ascending order.
  for (const auto& item : source.m_items) GetOrCreate(item->ID)->Assign(*item);
}

void TCatalog::LoadFromStream(TMemoryStream& stream) {
  Clear();
  try {
    // Layout: an item count, then for each item its ID and its record.
    const int32_t count = ReadBer(stream);
    for (int32_t i = 0; i < count; ++i) {
      const int32_t id = ReadBer(stream);
      // A repeated ID reloads the same item, which clears itself, so the last copy wins; IDs out
      // of order are put into place by GetOrCreate.
      GetOrCreate(id)->LoadFromStream(stream);
    }
  } catch (...) {
    Clear();
    throw;
  }
}

void TCatalog::SaveToStream(TMemoryStream& stream) {
  WriteBer(stream, Count(), false);
  for (const auto& item : m_items) {
    WriteBer(stream, item->ID, false);
    item->SaveToStream(stream);
  }
}

TCatalogItem* TCatalog::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return m_items[size_t(index)].get();
}

TCatalogItem* TCatalog::Find(int32_t id) const {
  if (m_items.empty() || id > m_items.back()->ID) return nullptr;
  // Fast path for dense numbering, where ID n sits at position n-1. With IDs 1, 2, 3, 5, Find(3)
  // is answered here, while Find(5) exceeds Count 4 and falls to the binary search.
  if (id >= 1 && id <= Count() && m_items[size_t(id - 1)]->ID == id)
    return m_items[size_t(id - 1)].get();
  auto it = std::lower_bound(m_items.begin(), m_items.end(), id,
                             [](const auto& item, int32_t value) { return item->ID < value; });
  return it != m_items.end() && (*it)->ID == id ? it->get() : nullptr;
}

TCatalogItem* TCatalog::GetOrCreate(int32_t id) {
  // An ID above the last one is appended, which keeps the list ascending without searching.
  if (m_items.empty() || id > m_items.back()->ID) {
    m_items.push_back(m_factory(id));
    return m_items.back().get();
  }
  if (TCatalogItem* item = Find(id)) return item;
  auto it = std::lower_bound(m_items.begin(), m_items.end(), id,
                             [](const auto& item, int32_t value) { return item->ID < value; });
  // Inserting at the lower bound keeps the IDs ascending and unique.
  return m_items.insert(it, m_factory(id))->get();
}

TCatalogItem* TCatalog::AddNew() {
  const int32_t id = m_items.empty() ? 1 : m_items.back()->ID + 1;
  m_items.push_back(m_factory(id));
  return m_items.back().get();
}

void TCatalog::Delete(int32_t id) {
  auto it = std::find_if(m_items.begin(), m_items.end(),
                         [id](const auto& item) { return item->ID == id; });
  if (it == m_items.end()) return;
  it = m_items.erase(it);
  // Every later item moves down by one, whether or not the IDs are dense: IDs 1, 4, 7 with 4
  // deleted become 1, 6.
  for (; it != m_items.end(); ++it) (*it)->SetID((*it)->ID - 1);
}
