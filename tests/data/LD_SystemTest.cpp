/*
 * Checks the system record: the exact bytes of a default record, round trips of its fields and of
 * its nested music, sound and test-party records, and the rules of the starting party. The
 * starting party has a count in chunk 21 and a block of two-byte actor IDs in chunk 22; lookups
 * and saving both stop at whichever of the two is shorter, while loading keeps both as read. Each
 * SaveToBytes raises FileSaveCount before writing, while SaveUncounted and Assign do not. The
 * ChunkPayload helper walks the saved chunks to pick out one payload.
 */
#include <gtest/gtest.h>

#include <optional>

#include "data/LD_System.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Joins the byte pieces in the given order to build an expected record.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A nested music or sound record at its default: only the name "(OFF)" and
// the terminator, 8 bytes.
Bytes OffChunk(uint8_t id) { return {id, 0x08, 0x01, 0x05, '(', 'O', 'F', 'F', ')', 0x00}; }

TEST(LD_System, DefaultRecordHasKnownBytes) {
  TRuxSystem system;
  Bytes expected = {0x16, 0x02, 0x01, 0x00};  // 22: one-entry party, actor 1 little-endian.
  // Chunks 31 to 38 and 41 to 52 are nested music or sound records, each written even though it is
  // at its default.
  for (uint8_t id = 31; id <= 38; ++id) expected = Concat({expected, OffChunk(id)});
  for (uint8_t id = 41; id <= 52; ++id) expected = Concat({expected, OffChunk(id)});
  // Chunks 61 to 66 are one-byte values, written as 0.
  for (uint8_t id = 61; id <= 66; ++id) expected = Concat({expected, {id, 0x01, 0x00}});
  expected = Concat({expected,
                     {0x52, 0x01, 0x01},  // 82: one-byte block, written at its default.
                     {0x55, 0x01, 0x00},  // 85: the empty test party.
                     {0x5B, 0x01, 0x01},  // 91: this save counted.
                     {0x00}});
  // Chunk 91 reads 1 because this SaveToBytes is the first save counted on a fresh record.
  EXPECT_EQ(system.SaveToBytes(), expected);
}

TEST(LD_System, FieldsRoundTripThroughTheFormat) {
  TRuxSystem system;
  system.BoatCharSet = "Vehicle";
  system.ShipCharIndex = 3;
  system.StartPartyCount = 3;
  system.StartParty = {4, 2, 7};
  system.BattleMusic.Name = "Battle1";
  system.BattleMusic.FadeIn = 500;
  system.ItemSound.Balance = 0;
  system.BattleEndShowTransition = 9;
  system.EditorSetting2 = 0;
  system.MessageFont = 1;
  system.TestBattleBackground = "Grass";
  TRuxTestPlayerItem* member = system.TestParty.AddNew();
  member->ActorId = 5;
  member->Level = 40;
  member->EquipmentSlots[4] = 12;

  TRuxSystem copy;
  // This single save of the source makes FileSaveCount 1 in the bytes, and the copy reads that
  // value back.
  copy.LoadFromBytes(system.SaveToBytes());
  EXPECT_EQ(copy.BoatCharSet, "Vehicle");
  EXPECT_EQ(copy.ShipCharIndex, 3);
  EXPECT_EQ(copy.StartParty, (std::vector<uint16_t>{4, 2, 7}));
  EXPECT_TRUE(copy.BattleMusic == system.BattleMusic);
  EXPECT_TRUE(copy.ItemSound == system.ItemSound);
  EXPECT_TRUE(copy.TitleMusic.IsOff());
  EXPECT_EQ(copy.BattleEndShowTransition, 9);
  EXPECT_EQ(copy.EditorSetting2, 0);
  EXPECT_EQ(copy.MessageFont, 1);
  EXPECT_EQ(copy.TestBattleBackground, "Grass");
  ASSERT_EQ(copy.TestParty.Count(), 1);
  EXPECT_EQ(copy.TestParty.Items(0)->ActorId, 5);
  EXPECT_EQ(copy.TestParty.Items(0)->Level, 40);
  EXPECT_EQ(copy.TestParty.Items(0)->Equipment(4), 12);
  EXPECT_EQ(copy.FileSaveCount, 1);
}

TEST(LD_System, SavingCountsEverySave) {
  TRuxSystem system;
  system.SaveToBytes();
  system.SaveToBytes();
  EXPECT_EQ(system.FileSaveCount, 2);
  TMemoryStream stream;
  system.SaveUncounted(stream);
  EXPECT_EQ(system.FileSaveCount, 2);
}

TEST(LD_System, AssignCopiesWithoutCountingASaveOfTheSource) {
  TRuxSystem source;
  source.FileSaveCount = 6;
  source.SystemGraphic = "System2";
  source.VictoryMusic.Tempo = 120;
  source.TestParty.AddNew()->Level = 9;

  TRuxSystem target;
  target.Assign(source);
  EXPECT_EQ(source.FileSaveCount, 6);
  EXPECT_EQ(target.FileSaveCount, 6);
  EXPECT_EQ(target.SystemGraphic, "System2");
  EXPECT_EQ(target.VictoryMusic.Tempo, 120);
  ASSERT_EQ(target.TestParty.Count(), 1);
  EXPECT_EQ(target.TestParty.Items(0)->Level, 9);
  // Each SaveToBytes raises its own record's count from 6 to 7, so the two byte strings match.
  EXPECT_EQ(target.SaveToBytes(), source.SaveToBytes());
}

TEST(LD_System, PartyMemberReadsOnlyEntriesThatCountAndBlockBothCover) {
  struct Case {
    int32_t count;
    std::vector<uint16_t> party;
    int index;
    int32_t expected;
  };
  // A member is read only when 0 <= index < count and index < block size; any other index gives 0.
  const Case cases[] = {
      {1, {1}, 0, 1},          {1, {1}, 1, 0},       {3, {4, 2, 7}, 1, 2}, {3, {4, 2, 7}, -1, 0},
      {3, {4, 2, 7}, 3, 0},    {2, {4, 2, 7}, 2, 0},  // The count limits the party...
      {3, {4}, 1, 0},                                 // ...and so does the block actually read.
      {1, {0xFFFF}, 0, 65535},                        // Actor IDs are unsigned 16-bit.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " members, index " << c.index);
    TRuxSystem system;
    system.StartPartyCount = c.count;
    system.StartParty = c.party;
    EXPECT_EQ(system.PartyMember(c.index), c.expected);
  }
}

TEST(LD_System, PartyCountAndBlockThatDisagreeAreKeptAsRead) {
  // 21: three members; 22: a block of one entry, actor 5.
  TRuxSystem system;
  // Chunk 21 says 3 while chunk 22 holds one actor; loading keeps both, so index 2 reads 0 because
  // the block is short.
  system.LoadFromBytes({0x15, 0x01, 0x03, 0x16, 0x02, 0x05, 0x00, 0x00});
  EXPECT_EQ(system.StartPartyCount, 3);
  EXPECT_EQ(system.StartParty, (std::vector<uint16_t>{5}));
  EXPECT_EQ(system.PartyMember(0), 5);
  EXPECT_EQ(system.PartyMember(2), 0);
}

// The payload of chunk id in a record's bytes; nullopt when the record has none.
std::optional<Bytes> ChunkPayload(const Bytes& record, int32_t id) {
  // Reads BER chunk IDs until the 0 terminator, reading each payload by its BER length, and
  // returns the first chunk whose ID matches.
  TMemoryStream stream(record);
  for (int32_t chunk; (chunk = ReadBer(stream)) != 0;) {
    const size_t length = ReadBerLength(stream);
    Bytes payload(length);
    stream.ReadExact(payload.data(), length);
    if (chunk == id) return payload;
  }
  return std::nullopt;
}

// Chunk 22 holds chunk 21 entries of two bytes each, never more than the
// entries held.
TEST(LD_System, SavedPartyBlockIsSizedByThePartyCount) {
  struct Case {
    int32_t count;
    std::vector<uint16_t> party;
    std::optional<Bytes> countChunk;  // nullopt: 1, the default, not written
    Bytes partyChunk;
  };
  // Chunk 22 gets as many little-endian entries as the smaller of count and block, and a count of
  // 0 or below gives an empty block; -1 is written in BER as 0x8F 0xFF 0xFF 0xFF 0x7F, its 32-bit
  // pattern in 7-bit groups.
  const Case cases[] = {
      {1, {4, 2, 7}, std::nullopt, {0x04, 0x00}},
      {3, {4, 2, 7}, Bytes{0x03}, {0x04, 0x00, 0x02, 0x00, 0x07, 0x00}},
      {2, {4, 2, 7}, Bytes{0x02}, {0x04, 0x00, 0x02, 0x00}},
      {3, {5}, Bytes{0x03}, {0x05, 0x00}},
      {0, {4}, Bytes{0x00}, {}},
      {-1, {4}, Bytes{0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, {}},
      {1, {0x1234}, std::nullopt, {0x34, 0x12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " members, " << c.party.size() << " entries");
    TRuxSystem system;
    system.StartPartyCount = c.count;
    system.StartParty = c.party;
    const Bytes bytes = system.SaveToBytes();
    EXPECT_EQ(ChunkPayload(bytes, 21), c.countChunk);
    EXPECT_EQ(ChunkPayload(bytes, 22), c.partyChunk);
  }
}

TEST(LD_System, MusicAndSoundKnownBytesAndDefaults) {
  TRuxMusic music;
  music.Name = "a.mid";
  music.Volume = 80;
  // Only chunk 1 (the name) and chunk 3 (volume 80) are written; the other fields are at their
  // defaults and are left out.
  EXPECT_EQ(music.SaveToBytes(),
            (Bytes{0x01, 0x05, 'a', '.', 'm', 'i', 'd', 0x03, 0x01, 0x50, 0x00}));

  // Without chunk 1 the name stays "(OFF)": nothing is played.
  TRuxMusic unnamed;
  // Only chunk 4 is present and sets tempo 90; volume 100 and balance 50 are the defaults.
  unnamed.LoadFromBytes({0x04, 0x01, 0x5A, 0x00});
  EXPECT_TRUE(unnamed.IsOff());
  EXPECT_EQ(unnamed.Tempo, 90);
  EXPECT_EQ(unnamed.Volume, 100);
  EXPECT_EQ(unnamed.Balance, 50);

  // A sound has no fade-in: a chunk 2 is skipped.
  TRuxSound sound;
  // The chunk 2 holding 7 is skipped and chunk 5 sets balance 10, so the saved bytes hold only the
  // name and the balance.
  sound.LoadFromBytes({0x01, 0x01, 'x', 0x02, 0x01, 0x07, 0x05, 0x01, 0x0A, 0x00});
  EXPECT_EQ(sound.Name, "x");
  EXPECT_EQ(sound.Balance, 10);
  EXPECT_EQ(sound.SaveToBytes(), (Bytes{0x01, 0x01, 'x', 0x05, 0x01, 0x0A, 0x00}));
}

TEST(LD_System, MusicEqualityComparesAllFields) {
  TRuxMusic a, b;
  EXPECT_TRUE(a == b);
  b.Balance = 51;
  EXPECT_FALSE(a == b);
  // Clear puts every field back to its default before the name is changed.
  b.Clear();
  b.Name = "(off)";  // Names compare by bytes.
  EXPECT_FALSE(a == b);
  a.Assign(b);
  EXPECT_TRUE(a == b);
}

TEST(LD_System, TestPlayerEquipmentByValidSlotOnly) {
  TRuxTestPlayerItem member(1);
  for (int slot = 0; slot < TRuxTestPlayerItem::kSlotCount; ++slot)
    member.EquipmentSlots[slot] = 10 + slot;
  member.EquipmentSlots[2] = -1;  // Stored as read, seen as unsigned 16-bit.
  EXPECT_EQ(member.Equipment(0), 10);
  // Equipment casts the stored slot to unsigned 16-bit, so -1 reads as 65535; slots 5 and -1 lie
  // outside the range and give 0.
  EXPECT_EQ(member.Equipment(2), 65535);
  EXPECT_EQ(member.Equipment(4), 14);
  EXPECT_EQ(member.Equipment(5), 0);
  EXPECT_EQ(member.Equipment(-1), 0);
}

}  // namespace
