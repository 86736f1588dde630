// Per-state and per-attribute byte lists of the database records.
#include "data/RecordLists.h"

#include <algorithm>

uint8_t TRuxByteList::Get(int id) const {
  if (id < 1 || size_t(id) > m_entries.size()) return m_default;
  return m_entries[size_t(id - 1)];
}

void TRuxByteList::Set(int id, uint8_t value) {
  if (id < 1) return;
  if (size_t(id) > m_entries.size()) m_entries.resize(size_t(id), m_default);
  m_entries[size_t(id - 1)] = value;
}

void TRuxByteList::Clear() {
  m_entries.clear();
  m_count = 0;
}

size_t TRuxByteList::SavedLength(const TRuxListBounds* bounds) const {
  size_t length = m_entries.size();
  if (m_shrink == TShrink::Keep) return length;
  while (length > 0 && m_entries[length - 1] == m_default) --length;
  if (bounds) {
    const int limit =
        m_shrink == TShrink::ToStates ? bounds->StateCount() : bounds->AttributeCount();
    length = std::min(length, size_t(std::max(limit, 0)));
  }
  return length;
}

void TRuxByteList::DescribeCount(const char* name, TCatalogVarData& field, bool forReading,
                                 const TRuxListBounds* bounds) {
  if (!forReading) m_count = int32_t(SavedLength(bounds));
  field.DeclareInteger(name, &m_count, 0);
}

void TRuxByteList::DescribeBlock(const char* name, TCatalogVarData& field, bool forReading,
                                 const TRuxListBounds* bounds) {
  field.DeclareDynBlock(name, &m_entries);
  // The writer stores the declared size; the list itself stays as it is, so
  // saving (and Assign through the format) leaves the source unchanged.
  if (!forReading) field.Size = int32_t(SavedLength(bounds));
}
