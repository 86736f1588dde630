// Test helper: checks a record's chunk table field by field against the
// file format's table of chunk IDs and defaults, from the bytes it writes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/Catalog.h"

namespace recordcheck {

using Bytes = std::vector<uint8_t>;

// The chunks of a record's bytes, in file order, read with the stream helpers.
inline std::vector<std::pair<int32_t, Bytes>> Chunks(const Bytes& record) {
  std::vector<std::pair<int32_t, Bytes>> chunks;
  TMemoryStream stream(record);
  for (int32_t id; (id = ReadBer(stream)) != 0;) {
    Bytes payload(ReadBerLength(stream));
    stream.ReadExact(payload.data(), payload.size());
    chunks.emplace_back(id, std::move(payload));
  }
  return chunks;
}

inline std::optional<Bytes> Payload(const Bytes& record, int32_t id) {
  for (auto& [chunk, payload] : Chunks(record))
    if (chunk == id) return payload;
  return std::nullopt;
}

// IDs of the chunks that differ between two writes of a record: added,
// dropped, or with another payload.
inline std::vector<int32_t> ChangedChunks(const Bytes& before, const Bytes& after) {
  std::vector<int32_t> changed;
  for (auto& [id, payload] : Chunks(after))
    if (Payload(before, id) != payload) changed.push_back(id);
  for (auto& [id, payload] : Chunks(before))
    if (!Payload(after, id)) changed.push_back(id);
  return changed;
}

// One row of a record's table: its chunk, how to store a value in the field
// (strings: 0 empty, anything else one byte; flags: non-zero is set), the
// value the table gives as default, and whether the chunk is written also at
// its default (blocks and always-written strings).
template <class TRecord>
struct TField {
  int32_t Chunk;
  std::function<void(TRecord&, int)> Set;
  int Default;
  bool AlwaysWritten = false;
};

// For each row: a new record holds the default (storing it changes nothing),
// the chunk is left out at the default unless always written, and storing
// another value changes exactly that chunk.
template <class TRecord, class TMake>
void ExpectTable(TMake make, const std::vector<TField<TRecord>>& rows) {
  for (const TField<TRecord>& row : rows) {
    SCOPED_TRACE(testing::Message() << "chunk " << row.Chunk);
    TRecord fresh = make();
    const Bytes freshBytes = fresh.SaveToBytes();
    TRecord atDefault = make();
    row.Set(atDefault, row.Default);
    const Bytes defaultBytes = atDefault.SaveToBytes();
    EXPECT_EQ(ChangedChunks(freshBytes, defaultBytes), std::vector<int32_t>{});
    EXPECT_EQ(Payload(defaultBytes, row.Chunk).has_value(), row.AlwaysWritten);
    TRecord changed = make();
    row.Set(changed, row.Default == 0 ? 1 : 0);
    EXPECT_EQ(ChangedChunks(defaultBytes, changed.SaveToBytes()), std::vector<int32_t>{row.Chunk});
  }
}

// Rows for the usual kinds of field, from the member they store.
template <class TRecord>
TField<TRecord> Int(int32_t chunk, int32_t TRecord::*member, int defaultValue) {
  return {chunk, [member](TRecord& r, int v) { r.*member = v; }, defaultValue};
}
template <class TRecord>
TField<TRecord> Flag(int32_t chunk, bool TRecord::*member, int defaultValue) {
  return {chunk, [member](TRecord& r, int v) { r.*member = v != 0; }, defaultValue};
}
// A one-byte block: written whatever its value.
template <class TRecord>
TField<TRecord> Block(int32_t chunk, uint8_t TRecord::*member, int defaultValue) {
  return {chunk, [member](TRecord& r, int v) { r.*member = uint8_t(v); }, defaultValue, true};
}
template <class TRecord>
TField<TRecord> Text(int32_t chunk, std::string TRecord::*member, bool alwaysWritten = false) {
  // Not = "x": a false restrict warning of GCC 12 at -O3.
  return {chunk, [member](TRecord& r, int v) { r.*member = std::string(v ? "x" : ""); }, 0,
          alwaysWritten};
}

}  // namespace recordcheck
