/*
 * Exercises the chunked record format through TCatalogItem, TCatalogBaseItem and TCatalogOf. Each
 * record declares its fields by chunk ID in DescribeField. SaveToBytes writes each field as an ID,
 * a length and a body, and ends with a zero terminator; LoadFromBytes reads them back. The tests
 * pin exact bytes for small cases, then check round trips, skipping of chunks the reader cannot
 * place, and length limits that raise EStreamReadError. They also cover nested records and
 * catalogs and the catalog's ID bookkeeping: ordering, AddNew, GetOrCreate, Delete and Assign.
 */
#include <gtest/gtest.h>

#include "data/Catalog.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Declares one field of each kind at chunks 1 to 8. The defaults passed to the Declare calls match
// the values Clear sets, so a fresh record writes only the chunks the format writes regardless of
// value.
class TTestRecord : public TCatalogItem {
public:
  // Calling Clear here gives every field its default before any test touches it.
  explicit TTestRecord(int32_t id = 0) : TCatalogItem(id) { Clear(); }
  void Clear() override {
    Count = 7;
    Name.clear();
    Note.clear();
    Flag = false;
    Rate = 1.5;
    // Both Table entries start at 9, which is why the default record's bytes hold 09 00 twice.
    std::fill(std::begin(Table), std::end(Table), int16_t(9));
    List.clear();
    Raw = 2;
  }
  void DescribeField(int id, TCatalogVarData& field, bool) override {
    switch (id) {
    case 1: field.DeclareString("Name", &Name, false); break;
    case 2: field.DeclareString("Note", &Note, true); break;
    case 3: field.DeclareInteger("Count", &Count, 7); break;
    case 4: field.DeclareBool("Flag", &Flag, false); break;
    case 5: field.DeclareDouble("Rate", &Rate, 1.5); break;
    case 6: field.DeclareBlock("Table", Table); break;
    case 7: field.DeclareDynBlock("List", &List); break;
    case 8: field.DeclareByte("Raw", &Raw, 2); break;
    }
  }
  int32_t Count;
  std::string Name, Note;
  bool Flag;
  double Rate;
  int16_t Table[2];
  std::vector<int16_t> List;
  uint8_t Raw;
};

// Holds a catalog, a nested record and an integer, to test records inside records.
class TOuter : public TCatalogBaseItem {
public:
  TOuter() { Clear(); }
  void Clear() override { Value = 0; }
  void DescribeField(int id, TCatalogVarData& field, bool) override {
    switch (id) {
    case 1: field.DeclareCatalog("Items", &Items); break;
    case 2: field.DeclareRecord("Inner", &Inner); break;
    case 3: field.DeclareInteger("Value", &Value, 0); break;
    }
  }
  TCatalogOf<TTestRecord> Items;
  TTestRecord Inner;
  int32_t Value;
};

// A record with one integer at chunk 3 and nothing else declared.
class TOneInt : public TCatalogBaseItem {
public:
  void DescribeField(int id, TCatalogVarData& field, bool) override {
    if (id == 3) field.DeclareInteger("V", &V, 0);
  }
  int32_t V = 0;
};

// Returns the record by value after loading, so each case gets a fresh record that started from
// the constructor's defaults.
TTestRecord Load(const Bytes& bytes) {
  TTestRecord record;
  record.LoadFromBytes(bytes);
  return record;
}

}  // namespace

TEST(Catalog, DefaultRecordIsNameChunkAndTerminator) {
  // Besides the empty name (01 00), the expected bytes hold the Table chunk with both defaults and
  // an empty List chunk (07 00), so both blocks appear even when unchanged. The final 00 ends the
  // record.
  TTestRecord record;
  // The name is declared always-written, so an empty one still appears.
  EXPECT_EQ(record.SaveToBytes(),
            (Bytes{0x01, 0x00, 0x06, 0x04, 0x09, 0x00, 0x09, 0x00, 0x07, 0x00, 0x00}));
}

TEST(Catalog, IntegerChunksHaveTheirKnownBytes) {
  TOneInt record;
  record.V = 300;
  // 300 is 2×128+44, so its BER form is 0x82 (continuation bit plus 2) then 0x2C, written after
  // chunk ID 3 and length 2.
  EXPECT_EQ(record.SaveToBytes(), (Bytes{0x03, 0x02, 0x82, 0x2C, 0x00}));
  record.V = -1;
  // -1 is written as the 32-bit pattern 0xFFFFFFFF, which needs five 7-bit groups: 0x8F, three
  // 0xFF, then 0x7F.
  EXPECT_EQ(record.SaveToBytes(), (Bytes{0x03, 0x05, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}));
  record.V = 0;  // Equal to the default: no chunk.
  EXPECT_EQ(record.SaveToBytes(), (Bytes{0x00}));
}

TEST(Catalog, EveryKindRoundTrips) {
  TTestRecord record;
  record.Name = "Hero";
  record.Note = "x";
  record.Count = -5;
  record.Flag = true;
  record.Rate = 0.25;
  record.Table[1] = -300;
  record.List = {1, -2, 30000};
  record.Raw = 200;
  // Load reads into a new record, so the checks below show what the bytes carry rather than
  // leftovers from record.
  TTestRecord copy = Load(record.SaveToBytes());
  EXPECT_EQ(copy.Name, "Hero");
  EXPECT_EQ(copy.Note, "x");
  EXPECT_EQ(copy.Count, -5);
  EXPECT_TRUE(copy.Flag);
  EXPECT_EQ(copy.Rate, 0.25);
  EXPECT_EQ(copy.Table[0], 9);
  EXPECT_EQ(copy.Table[1], -300);
  EXPECT_EQ(copy.List, (std::vector<int16_t>{1, -2, 30000}));
  EXPECT_EQ(copy.Raw, 200);
  // Writing the copy again must give the same bytes, so nothing is lost or reordered along the
  // way.
  EXPECT_EQ(copy.SaveToBytes(), record.SaveToBytes());
}

TEST(Catalog, ReaderSkipsWhatItCannotPlace) {
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t count;
    int16_t table0;
  };
  // In the first case the ID bytes 0x83 0x74 read as 3×128+116 = 500, so its three body bytes are
  // skipped and the following chunk 3 still sets Count to 5. In the last case the 4-byte Table
  // chunk fits, and 02 00 sets Table[0] to 2, little-endian.
  const Case cases[] = {
      // Chunk 500 is not declared: skipped by its length.
      {"undeclared chunk", {0x83, 0x74, 0x03, 1, 2, 3, 0x03, 0x01, 0x05, 0x00}, 5, 9},
      // A fixed block of the wrong size keeps its default contents.
      {"block size mismatch", {0x06, 0x02, 0x01, 0x00, 0x03, 0x01, 0x05, 0x00}, 5, 9},
      // An integer chunk longer than its encoding: the rest is skipped.
      {"long integer chunk", {0x03, 0x03, 0x05, 0xEE, 0xEE, 0x00}, 5, 9},
      {"block of the right size", {0x06, 0x04, 0x02, 0x00, 0x03, 0x00, 0x00}, 7, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestRecord record = Load(c.bytes);
    EXPECT_EQ(record.Count, c.count);
    EXPECT_EQ(record.Table[0], c.table0);
  }
}

TEST(Catalog, LoadStartsFromDefaults) {
  TTestRecord record;
  record.Count = 99;
  record.List = {4};
  // The bytes hold only a terminator, yet Count and List go back to their defaults, so loading
  // resets the record first.
  record.LoadFromBytes({0x00});
  EXPECT_EQ(record.Count, 7);
  EXPECT_TRUE(record.List.empty());
}

TEST(Catalog, LengthsFromTheFileNeverPassTheRecord) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Length 0x10 runs past the one byte present. 8F FF FF FF 7F reads as -1, and 87 FF FF FF 7F as
  // 0x7FFFFFFF. The last case ends without the 00 terminator.
  const Case cases[] = {
      {"chunk past the end", {0x01, 0x10, 'a'}},
      {"negative chunk length", {0x01, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
      {"huge dyn block", {0x07, 0x87, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}},
      {"missing terminator", {0x03, 0x01, 0x05}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(Load(c.bytes), EStreamReadError);
  }
  // A nested record that runs past its own chunk is an error too, even when
  // the enclosing stream has more bytes.
  TOuter outer;
  // Chunk 2 of TOuter has length 2 and holds 03 01, so the inner record's chunk 3 value and
  // terminator would have to come from outside the chunk.
  EXPECT_THROW(outer.LoadFromBytes({0x02, 0x02, 0x03, 0x01, 0x05, 0x00, 0x00}), EStreamReadError);
}

TEST(Catalog, NestedCatalogAndRecordRoundTrip) {
  TOuter outer;
  // IDs are created out of order, but the copy lists them by ID, so Items(0) is ID 1.
  outer.Items.GetOrCreate(2)->Name = "b";
  outer.Items.GetOrCreate(1)->Count = 3;
  outer.Inner.Name = "in";
  outer.Value = 4;
  Bytes bytes = outer.SaveToBytes();
  TOuter copy;
  copy.LoadFromBytes(bytes);
  ASSERT_EQ(copy.Items.Count(), 2);
  EXPECT_EQ(copy.Items.Items(0)->Count, 3);
  EXPECT_EQ(copy.Items.Items(1)->Name, "b");
  EXPECT_EQ(copy.Inner.Name, "in");
  EXPECT_EQ(copy.Value, 4);
  EXPECT_EQ(copy.SaveToBytes(), bytes);
}

TEST(Catalog, EmptyCatalogIsOneZeroByte) {
  TCatalogOf<TTestRecord> catalog;
  TMemoryStream stream;
  catalog.SaveToStream(stream);
  // An empty catalog writes only its item count, 0.
  EXPECT_EQ(stream.Bytes(), Bytes{0x00});
}

TEST(Catalog, ReadingOrdersItemsById) {
  // Count 3, then items with IDs 3, 1 and 2, each holding only a terminator.
  TMemoryStream stream({0x03, 0x03, 0x00, 0x01, 0x00, 0x02, 0x00});
  TCatalogOf<TTestRecord> catalog;
  catalog.LoadFromStream(stream);
  ASSERT_EQ(catalog.Count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(catalog.Items(i)->ID, i + 1);
  // An index past the count gives nullptr rather than throwing.
  EXPECT_EQ(catalog.Items(3), nullptr);
}

TEST(Catalog, TruncatedCatalogRaisesAndEndsEmpty) {
  TCatalogOf<TTestRecord> catalog;
  catalog.AddNew();
  // The count is 3 and item 1 is empty, but item 2's chunk 3 is cut off before its value.
  TMemoryStream stream({0x03, 0x01, 0x00, 0x02, 0x03, 0x01});
  EXPECT_THROW(catalog.LoadFromStream(stream), EStreamReadError);
  // The failed load also drops the item AddNew made, so the catalog is not left half read.
  EXPECT_EQ(catalog.Count(), 0);
}

TEST(Catalog, FindGetOrCreateAddNewDelete) {
  TCatalogOf<TTestRecord> catalog;
  EXPECT_EQ(catalog.AddNew()->ID, 1);
  catalog.GetOrCreate(5);
  catalog.GetOrCreate(3);
  // AddNew takes one past the highest ID in use, 6, rather than filling the gap at 2 or 4.
  EXPECT_EQ(catalog.AddNew()->ID, 6);
  EXPECT_EQ(catalog.Find(7), nullptr);
  EXPECT_EQ(catalog.Find(4), nullptr);
  EXPECT_EQ(catalog.Find(3)->ID, 3);
  EXPECT_EQ(catalog.GetOrCreate(3), catalog.Find(3));
  ASSERT_EQ(catalog.Count(), 4);
  // Items indexes by sorted position over IDs 1, 3, 5 and 6, so index 1 is ID 3.
  EXPECT_EQ(catalog.Items(1)->ID, 3);

  TCatalogOf<TTestRecord> dense;
  for (int i = 0; i < 4; ++i) dense.AddNew()->Count = 10 + i;
  // Delete removes ID 2 and renumbers the later items down one ID.
  dense.Delete(2);
  ASSERT_EQ(dense.Count(), 3);
  EXPECT_EQ(dense.Find(2)->Count, 12);  // Later items move down one ID.
  EXPECT_EQ(dense.Find(3)->Count, 13);
  // Deleting an ID that is not in the catalog changes nothing.
  dense.Delete(9);
  EXPECT_EQ(dense.Count(), 3);
}

TEST(Catalog, AssignCopiesItemsAndRecords) {
  TCatalogOf<TTestRecord> source;
  source.GetOrCreate(2)->Name = "two";
  source.GetOrCreate(4)->List = {7};
  TCatalogOf<TTestRecord> target;
  target.AddNew()->Name = "gone";
  // Assign replaces the target's items: "gone" at ID 1 disappears, and the source's IDs 2 and 4
  // keep their gap.
  target.Assign(source);
  ASSERT_EQ(target.Count(), 2);
  EXPECT_EQ(target.Find(1), nullptr);
  EXPECT_EQ(target.Find(2)->Name, "two");
  EXPECT_EQ(target.Find(4)->List, std::vector<int16_t>{7});
}
