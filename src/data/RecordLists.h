// Per-state and per-attribute byte lists of the database records, stored as a
// count chunk and a block chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/Catalog.h"

// What the save-time shrink of those lists needs from the database: how many
// states and attributes it holds. The database implements it and hands it to
// its catalogs; a record saved without one only drops its trailing defaults.
class TRuxListBounds {
public:
  virtual ~TRuxListBounds() = default;
  virtual int StateCount() const = 0;
  virtual int AttributeCount() const = 0;
};

// Entry k-1 belongs to state or attribute k. The block alone sizes the list:
// a count chunk that disagrees with it is ignored, and an entry the block does
// not hold reads as the list's default.
class TRuxByteList {
public:
  // What bounds the stored length besides the trailing defaults.
  enum class TShrink : uint8_t {
    Keep,         // stored whole, never shrunk
    ToStates,     // at most the database's number of states
    ToAttributes  // at most the database's number of attributes
  };

  TRuxByteList(uint8_t defaultValue, TShrink shrink) : m_default(defaultValue), m_shrink(shrink) {}

  uint8_t Default() const { return m_default; }
  // The entry of state or attribute `id` (1-based); the default outside the list.
  uint8_t Get(int id) const;
  // Grows the list with defaults when `id` lies past its end; ignores id < 1.
  void Set(int id, uint8_t value);
  int Count() const { return int(m_entries.size()); }
  std::vector<uint8_t>& Entries() { return m_entries; }
  const std::vector<uint8_t>& Entries() const { return m_entries; }
  void Clear();

  // Number of entries the writer stores: up to the last entry that differs
  // from the default and at most the database's count (a kept list: all).
  size_t SavedLength(const TRuxListBounds* bounds) const;

  // The two chunks of the list, for the owning record's DescribeField. When
  // writing both declare SavedLength, so the count always matches the block.
  void DescribeCount(const char* name, TCatalogVarData& field, bool forReading,
                     const TRuxListBounds* bounds);
  void DescribeBlock(const char* name, TCatalogVarData& field, bool forReading,
                     const TRuxListBounds* bounds);
  // Called once the owning record is read: the count follows the block read.
  void Loaded() { m_count = int32_t(m_entries.size()); }

private:
  uint8_t m_default;
  TShrink m_shrink;
  std::vector<uint8_t> m_entries;
  int32_t m_count = 0;  // the count chunk's storage
};

// A catalog whose items hold such lists: it hands its bounds to every item it
// saves, so the items' SaveToStream can shrink to the database's counts.
// TItem has SetListBounds (const TRuxListBounds*).
template <class TItem>
class TRuxBoundedCatalog : public TCatalogOf<TItem> {
public:
  // Not owned; must outlive the catalog's saves. Null: no database cap.
  void SetListBounds(const TRuxListBounds* bounds) { m_bounds = bounds; }
  const TRuxListBounds* ListBounds() const { return m_bounds; }

  void SaveItem(int index, TMemoryStream& stream) override {
    if (TItem* item = this->Items(index)) item->SetListBounds(m_bounds);
    TCatalogOf<TItem>::SaveItem(index, stream);
  }
  void SaveToStream(TMemoryStream& stream) override {
    for (int i = 0; i < this->Count(); ++i) this->Items(i)->SetListBounds(m_bounds);
    TCatalogOf<TItem>::SaveToStream(stream);
  }

private:
  const TRuxListBounds* m_bounds = nullptr;
};
