// Records and numbered catalogs in the chunked record format: a record says
// per chunk ID where a field lives and of which kind it is; one generic reader
// and writer handle every record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "data/StreamUtils.h"

class TCatalog;
class TCatalogBaseItem;

enum TCatalogFieldKind : uint8_t {
  fkInteger = 0,
  fkBlock = 1,
  fkDynBlock = 2,
  fkString = 3,
  fkCatalog = 4,
  fkRecord = 5,
  fkByte = 6,
  fkDouble = 7,
  fkNone = 8,
};

// How the bytes of a block or a byte field are shown outside the player (the
// data converter); the stored bytes do not depend on it.
enum class TFieldElement : uint8_t {
  Bytes,  // uint8_t values
  Bools,  // uint8_t values that are flags (0 or 1); a byte field holding a bool
  Int16,  // little-endian signed 16-bit words
  Int32,  // little-endian signed 32-bit integers
  Text,   // text bytes (fixed-size string block)
};

// The caller of a dynamic block does not know its element type: it goes
// through these two operations on the record's std::vector.
struct TDynBlockAccess {
  size_t (*ByteSize)(const void* vector);
  void* (*Data)(void* vector);
  // Resizes to the largest whole number of elements that fits in `bytes`.
  void (*Resize)(void* vector, size_t bytes);
};

template <class T>
const TDynBlockAccess* DynBlockAccessFor() {
  static_assert(std::is_trivially_copyable_v<T>);
  static const TDynBlockAccess access{
      [](const void* v) { return static_cast<const std::vector<T>*>(v)->size() * sizeof(T); },
      [](void* v) -> void* { return static_cast<std::vector<T>*>(v)->data(); },
      [](void* v, size_t bytes) { static_cast<std::vector<T>*>(v)->resize(bytes / sizeof(T)); },
  };
  return &access;
}

// Field descriptor: filled by a record's DescribeField for one chunk ID.
// The first seven members are the persisted description; Name and Element only
// tell the data converter how to show the field.
struct TCatalogVarData {
  TCatalogFieldKind Kind = fkNone;
  void* Data = nullptr;  // fkDynBlock: a std::vector<T>*; fkString: std::string*;
                         // fkCatalog: TCatalog*; fkRecord: TCatalogBaseItem*
  int32_t Size = 0;
  int32_t DefaultInt = 0;
  uint8_t DefaultByte = 0;
  double DefaultDouble = 0.0;
  bool SkipEmpty = false;

  const char* Name = nullptr;  // Key of the field in the converter's JSON.
  TFieldElement Element = TFieldElement::Bytes;
  const TDynBlockAccess* DynAccess = nullptr;  // fkDynBlock only.

  // Any kind; an integer declared this way is always written.
  void DeclareField(const char* name, TCatalogFieldKind kind, void* data, int32_t size,
                    TFieldElement element = TFieldElement::Bytes);
  void DeclareInteger(const char* name, int32_t* data, int32_t defaultValue);
  void DeclareByte(const char* name, uint8_t* data, uint8_t defaultValue);
  // A flag stored as one byte; reading a non-zero byte gives true.
  void DeclareBool(const char* name, bool* data, bool defaultValue);
  void DeclareDouble(const char* name, double* data, double defaultValue);
  void DeclareString(const char* name, std::string* data, bool skipEmpty);
  // A fixed block of raw bytes inside the record, read only when the chunk has
  // exactly its size.
  template <class T, size_t N>
  void DeclareBlock(const char* name, T (&array)[N]) {
    static_assert(std::is_trivially_copyable_v<T>);
    DeclareField(name, fkBlock, array, int32_t(sizeof(T) * N), ElementOf<T>());
  }
  // A heap block of elements: the chunk length gives the element count.
  template <class T>
  void DeclareDynBlock(const char* name, std::vector<T>* data) {
    DeclareField(name, fkDynBlock, data, int32_t(data->size() * sizeof(T)), ElementOf<T>());
    DynAccess = DynBlockAccessFor<T>();
  }
  void DeclareCatalog(const char* name, TCatalog* data);
  void DeclareRecord(const char* name, TCatalogBaseItem* data);

  template <class T>
  static constexpr TFieldElement ElementOf() {
    if constexpr (sizeof(T) == 2) return TFieldElement::Int16;
    else if constexpr (sizeof(T) == 4) return TFieldElement::Int32;
    else if constexpr (std::is_same_v<T, bool>) return TFieldElement::Bools;
    else return TFieldElement::Bytes;
  }
};

// Base of every persisted record.
class TCatalogBaseItem {
public:
  virtual ~TCatalogBaseItem() = default;

  // Fills the descriptor for chunk `id` or leaves its Kind at fkNone. When
  // reading, every field must be declared; when writing, a record may leave a
  // block undeclared while its contents are all default.
  virtual void DescribeField(int id, TCatalogVarData& field, bool forReading) = 0;
  // Sets every field to its default. LoadFromStream calls it first.
  virtual void Clear() {}
  // Copies through the format: Clear, save the source, load that. A record
  // whose SaveToStream changes it must copy field by field instead.
  virtual void Assign(const TCatalogBaseItem& source);
  // Reads the chunks up to the 00 terminator; undeclared chunks are skipped.
  virtual void LoadFromStream(TMemoryStream& stream);
  // Writes the chunks in ascending ID order, then the 00 terminator.
  virtual void SaveToStream(TMemoryStream& stream);
  // Reads one chunk's payload of `length` bytes at the stream's position, as
  // LoadFromStream does for each chunk it meets.
  void ReadChunk(int32_t id, TMemoryStream& stream, size_t length);

  // The record's bytes as SaveToStream writes them.
  std::vector<uint8_t> SaveToBytes();
  void LoadFromBytes(std::vector<uint8_t> bytes);
};

// An item of a catalog: a record with its 1-based ID.
class TCatalogItem : public TCatalogBaseItem {
public:
  explicit TCatalogItem(int32_t id) : ID(id) {}
  virtual void SetID(int32_t id) { ID = id; }

  int32_t ID;
};

// A numbered list of records, in ascending unique ID order, owning its items.
class TCatalog {
public:
  using TItemFactory = std::unique_ptr<TCatalogItem> (*)(int32_t id);

  explicit TCatalog(TItemFactory factory) : m_factory(factory) {}
  virtual ~TCatalog() = default;
  TCatalog(const TCatalog&) = delete;
  TCatalog& operator=(const TCatalog&) = delete;

  virtual void LoadItem(int index, TMemoryStream& stream);
  virtual void SaveItem(int index, TMemoryStream& stream);
  // Clear, then GetOrCreate and Assign for each source item in order.
  virtual void Assign(const TCatalog& source);
  // On any error the catalog is emptied before the error passes on.
  virtual void LoadFromStream(TMemoryStream& stream);
  virtual void SaveToStream(TMemoryStream& stream);

  int Count() const { return int(m_items.size()); }
  // The item at list position index, or null past the end.
  TCatalogItem* Items(int index) const;
  // The item with that ID, or null.
  TCatalogItem* Find(int32_t id) const;
  TCatalogItem* GetOrCreate(int32_t id);
  // Appends an item numbered one past the last (1 when empty).
  TCatalogItem* AddNew();
  // Removes the item and renumbers every later item one lower.
  void Delete(int32_t id);
  void Clear() { m_items.clear(); }

  // A new detached item of this catalog's class (the converter uses it).
  std::unique_ptr<TCatalogItem> CreateItem(int32_t id) const { return m_factory(id); }

private:
  TItemFactory m_factory;
  std::vector<std::unique_ptr<TCatalogItem>> m_items;
};

// A catalog of one item class, with typed access. TItem is constructed from
// its ID and calls its own Clear.
template <class TItem>
class TCatalogOf : public TCatalog {
public:
  TCatalogOf()
      : TCatalog([](int32_t id) -> std::unique_ptr<TCatalogItem> {
          return std::make_unique<TItem>(id);
        }) {}

  TItem* Items(int index) const { return static_cast<TItem*>(TCatalog::Items(index)); }
  TItem* Find(int32_t id) const { return static_cast<TItem*>(TCatalog::Find(id)); }
  TItem* GetOrCreate(int32_t id) { return static_cast<TItem*>(TCatalog::GetOrCreate(id)); }
  TItem* AddNew() { return static_cast<TItem*>(TCatalog::AddNew()); }
};
