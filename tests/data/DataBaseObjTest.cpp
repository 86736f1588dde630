/*
 * Tests TRuxDataBase, which reads and writes the $$$.b database. The file is a header (length 4,
 * then "$$$b") followed by sections, each written as a BER ID, a BER length and a body.
 * LoadSections takes sections in any order, skips unknown ones and raises EStreamReadError on
 * anything that does not fit; SaveSections writes every section in ID order. The tests build files
 * from kHeader, Section and kSwitchBody and compare bytes in both directions. They also check
 * defaults restored on each load, typed lookup errors and loading from a data folder on disk.
 */
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "data/DataBaseObj.h"
#include "data/Messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The first byte is the length of the four letters that follow; other letters or lengths are
// refused.
const Bytes kHeader = {0x04, '$', '$', '$', 'b'};

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A section chunk with a body shorter than 128 bytes.
Bytes Section(uint8_t id, const Bytes& body) { return Concat({{id, uint8_t(body.size())}, body}); }

// The stream takes the bytes, and LoadSections reads from its start.
void Load(TRuxDataBase& dataBase, Bytes bytes) {
  TMemoryStream stream(std::move(bytes));
  dataBase.LoadSections(stream);
}

// Switch names {1: "Door"} and {3: unnamed}: count, then ID and record each.
const Bytes kSwitchBody = {0x02, 0x01, 0x01, 0x04, 'D', 'o', 'o', 'r', 0x00, 0x03, 0x00};

// Fails the test when no error is raised, and when a read error carries a message other than
// Msg::kStreamReadError. Exceptions of other types are not caught here.
void ExpectStreamReadError(const std::function<void()>& action) {
  try {
    action();
    ADD_FAILURE() << "no error raised";
  } catch (const EStreamReadError& error) {
    EXPECT_STREQ(error.what(), Msg::kStreamReadError);
  }
}

// Every catalog section starts with a single default item of ID 1. The system record starts with
// party member 1 and title music off.
TEST(DataBaseObj, NewDatabaseHoldsOneDefaultItemPerCatalog) {
  TRuxDataBase dataBase;
  for (const TRuxDataBase::TSection& section : dataBase.Sections()) {
    SCOPED_TRACE(section.Name);
    if (!section.Catalog) continue;
    ASSERT_EQ(section.Catalog->Count(), 1);
    EXPECT_EQ(section.Catalog->Items(0)->ID, 1);
  }
  EXPECT_EQ(dataBase.System().PartyMember(0), 1);
  EXPECT_TRUE(dataBase.System().TitleMusic.IsOff());
  EXPECT_EQ(dataBase.Vocabulary().Term(1), "");
}

// Section IDs rise strictly from 11 to 25, and each section sets exactly one of Catalog and
// Record.
TEST(DataBaseObj, SectionsAreInSectionIdOrderEachCatalogOrRecord) {
  TRuxDataBase dataBase;
  int previous = 0;
  for (const TRuxDataBase::TSection& section : dataBase.Sections()) {
    EXPECT_GT(section.Id, previous);
    EXPECT_GE(section.Id, 11);
    EXPECT_LE(section.Id, 25);
    EXPECT_NE(section.Catalog == nullptr, section.Record == nullptr) << section.Id;
    previous = section.Id;
  }
}

// A file holding only the header leaves every section as the constructor made it.
TEST(DataBaseObj, HeaderOnlyFileKeepsTheDefaults) {
  TRuxDataBase dataBase;
  Load(dataBase, kHeader);
  EXPECT_EQ(dataBase.Switch().Count(), 1);
  EXPECT_EQ(dataBase.Variable().Count(), 1);
  EXPECT_EQ(dataBase.System().StartPartyCount, 1);
}

TEST(DataBaseObj, ReadsAHandWrittenFile) {
  // Section 23 as above; section 22 holding only chunk 91 = 300 (82 2C).
  TRuxDataBase dataBase;
  // 0x5B is chunk 91, and 82 2C is 300 (2×128+44), which is read into the system's FileSaveCount.
  Load(dataBase,
       Concat({kHeader, Section(23, kSwitchBody), Section(22, {0x5B, 0x02, 0x82, 0x2C, 0x00})}));
  ASSERT_EQ(dataBase.Switch().Count(), 2);
  EXPECT_EQ(dataBase.Switch().Get(1).Name, "Door");
  EXPECT_EQ(dataBase.Switch().Get(3).Name, "");
  // ID 2 lies between the two switches but was never read, so Find gives nullptr while Get(3)
  // works.
  EXPECT_EQ(dataBase.Switch().Find(2), nullptr);
  EXPECT_EQ(dataBase.System().FileSaveCount, 300);
  // A catalog section absent from the file keeps its default item.
  EXPECT_EQ(dataBase.Variable().Count(), 1);
}

TEST(DataBaseObj, WritesHeaderAndSectionsInOrderWithKnownBodies) {
  TRuxDataBase dataBase;
  dataBase.Switch().Clear();
  dataBase.Switch().GetOrCreate(1)->Name = "Door";
  dataBase.Switch().GetOrCreate(3);
  TMemoryStream stream;
  // Passing false leaves FileSaveCount alone, so the written bytes depend only on the content.
  dataBase.SaveSections(stream, false);
  const Bytes& bytes = stream.Bytes();

  ASSERT_GE(bytes.size(), kHeader.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 5), kHeader);
  // Walk the sections as the file format lays them out.
  stream.Seek(kHeader.size());
  std::vector<int> ids;
  while (stream.Remaining() > 0) {
    // Each section is read as a BER ID and a BER length, then exactly that many body bytes.
    const int32_t id = ReadBer(stream);
    const size_t length = ReadBerLength(stream);
    Bytes body(length);
    stream.ReadExact(body.data(), length);
    ids.push_back(id);
    if (id == 23) {
      EXPECT_EQ(body, kSwitchBody);
    } else if (id == 24) {
      // One unnamed variable is a count of 1, ID 1, and only the record terminator.
      EXPECT_EQ(body, (Bytes{0x01, 0x01, 0x00}));  // One unnamed variable.
    }
  }
  std::vector<int> expectedIds;
  for (const TRuxDataBase::TSection& section : dataBase.Sections())
    expectedIds.push_back(section.Id);
  // Every section is written in the order Sections lists them, including sections left at their
  // defaults.
  EXPECT_EQ(ids, expectedIds);
}

TEST(DataBaseObj, SaveCountsOnlyWhenAsked) {
  TRuxDataBase dataBase;
  dataBase.System().FileSaveCount = 4;
  TMemoryStream uncounted, counted;
  dataBase.SaveSections(uncounted, false);
  EXPECT_EQ(dataBase.System().FileSaveCount, 4);
  // Passing true increments the in-memory counter; the uncounted bytes written earlier still carry
  // 4 when read back.
  dataBase.SaveSections(counted, true);
  EXPECT_EQ(dataBase.System().FileSaveCount, 5);

  TRuxDataBase copy;
  uncounted.Seek(0);
  copy.LoadSections(uncounted);
  EXPECT_EQ(copy.System().FileSaveCount, 4);
}

TEST(DataBaseObj, WrittenDatabaseReadsBackToTheSameBytes) {
  TRuxDataBase dataBase;
  // Term 48 comes back after the round trip as the first shop's BuyThanks.
  dataBase.Vocabulary().SetTerm(95, "G");
  dataBase.Vocabulary().SetTerm(48, "Thanks");
  dataBase.System().TitlePicture = "Title1";
  dataBase.System().TestParty.AddNew()->ActorId = 2;
  dataBase.Variable().GetOrCreate(40)->Name = "Steps";
  TMemoryStream first;
  dataBase.SaveSections(first, false);

  TRuxDataBase copy;
  first.Seek(0);
  copy.LoadSections(first);
  EXPECT_EQ(copy.Vocabulary().ShopTerms(0)->BuyThanks, "Thanks");
  EXPECT_EQ(copy.Variable().Get(40).Name, "Steps");
  TMemoryStream second;
  copy.SaveSections(second, false);
  // Writing what was read gives identical bytes, so this load and save lose nothing.
  EXPECT_EQ(second.Bytes(), first.Bytes());
}

TEST(DataBaseObj, SectionOrderDoesNotMatterAndUnknownSectionsAreSkipped) {
  const Bytes system = Section(22, {0x5B, 0x01, 0x07, 0x00});
  const Bytes switches = Section(23, kSwitchBody);
  const Bytes unknown = Section(30, {0x01, 0x02, 0x03, 0x04, 0x05});
  // 30 lies above and 10 below the known range of 11 to 25, so both are skipped by their length.
  const Bytes belowRange = Section(10, {0x00});
  const Bytes files[] = {
      Concat({kHeader, system, switches}),
      Concat({kHeader, switches, system}),
      Concat({kHeader, unknown, switches, belowRange, system}),
  };
  // All three orders must give the same result, since a section's place in the file does not
  // matter.
  for (const Bytes& file : files) {
    TRuxDataBase dataBase;
    Load(dataBase, file);
    EXPECT_EQ(dataBase.System().FileSaveCount, 7);
    EXPECT_EQ(dataBase.Switch().Count(), 2);
    EXPECT_EQ(dataBase.Switch().Get(1).Name, "Door");
  }
}

TEST(DataBaseObj, SectionBodyIsSkippedByItsLengthWhateverTheReaderConsumed) {
  // The system record ends after 2 bytes; the rest of its 5-byte body is skipped.
  TRuxDataBase dataBase;
  // The loader moves on by the section's length, not by what the record reader used, so the switch
  // section after it still reads.
  Load(dataBase,
       Concat({kHeader, Section(22, {0x00, 0xAA, 0xBB, 0xCC, 0xDD}), Section(23, kSwitchBody)}));
  EXPECT_EQ(dataBase.Switch().Get(1).Name, "Door");
}

TEST(DataBaseObj, MalformedFilesRaiseStreamReadError) {
  struct Case {
    const char* what;
    Bytes file;
  };
  // Dropping the last 3 bytes leaves the section's length of 11 pointing past the end of the file.
  Bytes truncatedCatalog = Concat({kHeader, Section(23, kSwitchBody)});
  truncatedCatalog.resize(truncatedCatalog.size() - 3);
  // The header must be exactly length 4 followed by "$$$b", so the map tree's "$$$f" is refused
  // too. 8F FF FF FF 7F is the BER form of -1.
  const Case cases[] = {
      {"empty file", {}},
      {"other header letter", {0x04, '$', '$', '$', 'c'}},
      {"map tree header", {0x04, '$', '$', '$', 'f'}},
      {"longer header", {0x05, '$', '$', '$', 'b', 'b'}},
      {"header cut short", {0x04, '$', '$'}},
      {"section length past the file", Concat({kHeader, {23, 0x20}, kSwitchBody})},
      {"unknown section past the file", Concat({kHeader, {30, 0x09, 0x00}})},
      {"file ends after a section ID", Concat({kHeader, {23}})},
      {"catalog cut short", truncatedCatalog},
      // The body is complete in the file, but the record inside it needs more
      // than the section's length.
      {"record longer than its section",
       Concat({kHeader, Section(22, {0x5B, 0x01}), {0x07, 0x00}})},
      {"negative section length", Concat({kHeader, {23, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new database for each case, so one case's failure cannot affect the next.
    TRuxDataBase dataBase;
    ExpectStreamReadError([&] { Load(dataBase, c.file); });
  }
}

TEST(DataBaseObj, CatalogCutShortIsLeftEmpty) {
  Bytes file = Concat({kHeader, Section(23, kSwitchBody)});
  file.resize(file.size() - 3);
  // Byte 6 is the section's length, after the 5 header bytes and the ID. Setting it to 8 makes the
  // section fit the file, so the error comes from the catalog inside it.
  file[6] = uint8_t(kSwitchBody.size() - 3);  // The section's length agrees with the file.
  TRuxDataBase dataBase;
  ExpectStreamReadError([&] { Load(dataBase, file); });
  // The failed switch catalog is left with no items, not with its default one.
  EXPECT_EQ(dataBase.Switch().Count(), 0);
}

TEST(DataBaseObj, TypedLookupsRaiseTheirOwnMessages) {
  TRuxDataBase dataBase;
  struct Case {
    const char* message;
    std::function<void(int32_t)> get;
  };
  // A fresh database has only ID 1 in each catalog, so IDs 0, 2 and -1 must each raise
  // std::runtime_error with that catalog's own message.
  const Case cases[] = {
      {"Invalid Hero", [&](int32_t id) { dataBase.Player().Get(id); }},
      {"Invalid Skill", [&](int32_t id) { dataBase.Skill().Get(id); }},
      {"Invalid Item", [&](int32_t id) { dataBase.Item().Get(id); }},
      {"Invalid Monster Chara", [&](int32_t id) { dataBase.Monster().Get(id); }},
      {"Invalid Monsters Group", [&](int32_t id) { dataBase.MonGroup().Get(id); }},
      {"Invalid Terrain", [&](int32_t id) { dataBase.Ground().Get(id); }},
      {"Invalid Attribute Name", [&](int32_t id) { dataBase.Attrib().Get(id); }},
      {"Invalid Condition", [&](int32_t id) { dataBase.Status().Get(id); }},
      {"Invalid Name Of Battle Animations", [&](int32_t id) { dataBase.Animation().Get(id); }},
      {"Invalid ChipSet Name", [&](int32_t id) { dataBase.ChipSet().Get(id); }},
      {"Invalid Switch", [&](int32_t id) { dataBase.Switch().Get(id); }},
      {"Invalid Variable", [&](int32_t id) { dataBase.Variable().Get(id); }},
      {"Invalid Common Event", [&](int32_t id) { dataBase.CommonEvent().Get(id); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_NO_THROW(c.get(1));
    for (int32_t id : {0, 2, -1}) {
      try {
        c.get(id);
        ADD_FAILURE() << "no error for ID " << id;
      } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), c.message);
      }
    }
  }
}

TEST(DataBaseObj, SavedListsShrinkToTheDatabaseStatesAndAttributes) {
  TRuxDataBase dataBase;
  // With this one added there are two states, and the two attributes added below make three.
  dataBase.Status().AddNew();  // Two states, three attributes.
  dataBase.Attrib().AddNew();
  dataBase.Attrib().AddNew();
  TRuxSkillItem& skill = dataBase.Skill().Get(1);
  for (int id = 1; id <= 5; ++id) {
    skill.States.Set(id, 1);
    skill.Attributes.Set(id, 1);
  }
  TMemoryStream stream;
  dataBase.SaveSections(stream, false);

  TRuxDataBase copy;
  stream.Seek(0);
  copy.LoadSections(stream);
  // On save the lists are cut to the database's counts, 2 states and 3 attributes, so the copy
  // reads back those lengths.
  EXPECT_EQ(copy.Skill().Get(1).States.Count(), 2);
  EXPECT_EQ(copy.Skill().Get(1).Attributes.Count(), 3);
  EXPECT_EQ(skill.States.Count(), 5);  // Saving leaves the lists in memory whole.
  EXPECT_EQ(skill.Attributes.Count(), 5);
}

class DataBaseFileTest : public testing::Test {
protected:
  void SetUp() override {
    // One folder per test, named after the test under the build folder. SetUp empties it and
    // TearDown removes it, so tests never see each other's files.
    m_folder = std::filesystem::path(TALMOR_BINARY_DIR) / "DataBaseFileTest" /
               testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder / "data");
  }
  void TearDown() override { std::filesystem::remove_all(m_folder); }
  void WriteFile(const Bytes& bytes) {
    // LoadFromFile looks for data/$$$.b under the folder it is given, so the file is written
    // there.
    std::ofstream file(m_folder / "data" / "$$$.b", std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  std::filesystem::path m_folder;
};

TEST_F(DataBaseFileTest, LoadsFromTheDataFolderStartingFromTheDefaults) {
  TRuxDataBase dataBase;
  WriteFile(Concat({kHeader, Section(23, kSwitchBody)}));
  dataBase.LoadFromFile(m_folder.string());
  EXPECT_EQ(dataBase.Switch().Count(), 2);

  // A second file without the section gives the section's default back.
  dataBase.Variable().GetOrCreate(9);
  // With the header alone, the switch and variable catalogs go back to one default item each,
  // dropping both the last load's switches and the extra variable 9.
  WriteFile(kHeader);
  dataBase.LoadFromFile(m_folder.string());
  EXPECT_EQ(dataBase.Switch().Count(), 1);
  EXPECT_EQ(dataBase.Switch().Get(1).Name, "");
  EXPECT_EQ(dataBase.Variable().Count(), 1);

  // A file of the header alone gives every section its defaults: one default
  // item with ID 1 in every catalog, the default system, an empty vocabulary.
  for (const TRuxDataBase::TSection& section : dataBase.Sections()) {
    // Adds an item with ID 2 to every catalog, to check that the next load removes it.
    if (section.Catalog) section.Catalog->GetOrCreate(2);
  }
  dataBase.Vocabulary().SetTerm(95, "G");
  dataBase.System().TitlePicture = "Title";
  dataBase.System().StartParty = {3};
  dataBase.LoadFromFile(m_folder.string());
  for (const TRuxDataBase::TSection& section : dataBase.Sections()) {
    SCOPED_TRACE(section.Name);
    if (!section.Catalog) continue;
    ASSERT_EQ(section.Catalog->Count(), 1);
    EXPECT_EQ(section.Catalog->Items(0)->ID, 1);
  }
  TRuxDataBase fresh;
  TMemoryStream loaded, expected;
  dataBase.SaveSections(loaded, false);
  fresh.SaveSections(expected, false);
  // The loaded database and a fresh one save to the same bytes, so every section went back to its
  // defaults, not just the catalogs.
  EXPECT_EQ(loaded.Bytes(), expected.Bytes());
  // The start party set to {3} above is back to member 1.
  EXPECT_EQ(dataBase.System().PartyMember(0), 1);
}

TEST_F(DataBaseFileTest, MissingFileRaisesAnErrorNamingIt) {
  TRuxDataBase dataBase;
  try {
    // There is no data folder here, so LoadFromFile fails, and its message must name $$$.b.
    dataBase.LoadFromFile((m_folder / "elsewhere").string());
    ADD_FAILURE() << "no error raised";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("$$$.b"), std::string::npos) << error.what();
  }
}

}  // namespace
