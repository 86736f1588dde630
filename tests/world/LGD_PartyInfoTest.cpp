/*
 * Tests the party record: the starting party from the database, member and item limits, faces cut
 * from a face file, item uses, gold and timer clamping, turn matching, exhaustion, saving, and
 * queries that depend on the member actors. PartyInfoTest points the global DataBase at its own
 * database for each test and restores it in TearDown. Constructing a TRuxgPartyInfo reads the
 * start party, so the database must be filled first. PartyInfoMembers relies on the battle rig and
 * the global party it sets up instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "base/GameFolders.h"
#include "battle/BattleRig.h"
#include "data/DataBaseObj.h"
#include "device/PngWriter.h"
#include "world/LGD_PartyInfo.h"
#include "world/SaveData.h"

namespace {

// A database with six actors, a starting party of actors 2 and 1, and items
// 1..9 of which item 3 has three uses; the game state, whose actors the records
// made by the tests look up.
class PartyInfoTest : public testing::Test {
protected:
  // Saves the global DataBase pointer before replacing it, so TearDown can put it back. The game
  // state is created only after the test database is in place.
  void SetUp() override {
    m_saved = DataBase;
    DataBase = &m_db;
    for (int id = 1; id <= 6; ++id) m_db.Player().GetOrCreate(id);
    for (int id = 1; id <= 9; ++id) m_db.Item().GetOrCreate(id);
    m_db.Item().Get(3).Uses = 3;
    m_db.Item().Get(4).Uses = 0;  // Never consumed.
    m_db.System().StartParty = {2, 1};
    m_db.System().StartPartyCount = 2;
    m_state = std::make_unique<TRuxgSaveData>();
  }
  void TearDown() override {
    // Releases the state before restoring the saved pointer, in the reverse of SetUp's order.
    m_state.reset();
    DataBase = m_saved;
  }

  TRuxDataBase m_db;
  TRuxDataBase* m_saved = nullptr;
  std::unique_ptr<TRuxgSaveData> m_state;
};

}  // namespace

// The database has actors 1..6, so id 9 from the start party is skipped and the count is 2.
// MemberID returns 0 for any position outside the members.
TEST_F(PartyInfoTest, StartingPartySkipsActorsTheDatabaseLacks) {
  m_db.System().StartParty = {2, 9, 1};
  m_db.System().StartPartyCount = 3;
  TRuxgPartyInfo info;
  EXPECT_EQ(info.MemberCount, 2);
  EXPECT_EQ(info.MemberID(0), 2);
  EXPECT_EQ(info.MemberID(1), 1);
  EXPECT_EQ(info.MemberID(2), 0);
  EXPECT_EQ(info.MemberID(-1), 0);
}

// Adding a present member, or a fifth one, changes nothing. RemoveMember shifts later members up
// and ignores an id that is not in the party.
TEST_F(PartyInfoTest, MembersAreAtMostFourAndNeverTwice) {
  TRuxgPartyInfo info;
  info.AddMember(2);  // Already in.
  info.AddMember(3);
  info.AddMember(4);
  info.AddMember(5);  // A fifth.
  EXPECT_EQ(info.MemberCount, 4);
  EXPECT_EQ(info.Members, (std::vector<uint16_t>{2, 1, 3, 4}));
  info.RemoveMember(2);
  EXPECT_EQ(info.MemberID(0), 1);  // The second member leads.
  EXPECT_EQ(info.MemberCount, 3);
  info.RemoveMember(6);  // Not a member.
  EXPECT_EQ(info.MemberCount, 3);
  EXPECT_FALSE(info.IsMember(2));
  EXPECT_TRUE(info.IsMember(4));
}

// Builds a temporary game folder whose 192 x 192 face file holds 4 x 4 cells of 48 pixels. Cell c
// = (y / 48) × 4 + x / 48 is filled with index c + 1.
TEST_F(PartyInfoTest, FacesAreCellsOfTheFaceFileAndMoveUpWithTheirMembers) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("talmor_party_faces_" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "data");
  // A 4 x 4 face file whose cell c is filled with colour index c + 1.
  std::vector<uint8_t> pixels(192 * 192);
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 192; ++x) pixels[size_t(y * 192 + x)] = uint8_t((y / 48) * 4 + x / 48 + 1);
  std::array<uint8_t, 768> palette{};
  WritePalettePng((root / "data" / "Faces.png").string(), 192, 192, pixels.data(), palette);
  const std::string oldFolder = ExeFolder;
  // Redirects file lookups to the temporary root. The old folder is restored at the end, with "."
  // standing in when it was empty.
  SetGameFolder(root.string());

  m_db.Player().Get(1).FaceName = "Faces";
  m_db.Player().Get(1).FaceIndex = 5;
  m_db.Player().Get(2).FaceName = "Faces";
  m_db.Player().Get(2).FaceIndex = 14;
  TRuxgPartyInfo info;
  // Actor 2 leads with face 14, so its cell holds 15. Actor 1's face 5 is row 1, column 1, with
  // index 6.
  EXPECT_EQ(info.MemberFace(0).ScanLine(0)[0], 15);
  EXPECT_EQ(info.MemberFace(0).ScanLine(47)[47], 15);
  EXPECT_EQ(info.MemberFace(1).ScanLine(10)[20], 6);  // Cell 5 lies at (48, 48).
  EXPECT_TRUE(info.MemberFace(0).Transparent);
  info.RemoveMember(2);
  EXPECT_EQ(info.MemberFace(0).ScanLine(0)[0], 6);

  // A missing face is a warning: the member joins, without a face.
  m_db.Player().Get(3).FaceName = "Missing";
  info.AddMember(3);
  EXPECT_TRUE(info.IsMember(3));
  // The party is now actors 1 and 3, so slot 1 is actor 3's face, which is empty.
  EXPECT_TRUE(info.MemberFace(1).IsEmptyRegion(info.MemberFace(1).GetRect()));

  SetGameFolder(oldFolder.empty() ? "." : oldFolder);
  std::filesystem::remove_all(root);
}

// Entries stay sorted by id (2, 5, 9) whatever order they are added in. Counts stop at 99: 60 + 50
// and 200 both give 99. Item 0 and a count of 0 add nothing, and accessors outside the entries
// return 0.
TEST_F(PartyInfoTest, ItemsStayOrderedAndWithinTheirLimits) {
  TRuxgPartyInfo info;
  info.AddItem(5, 60);
  info.AddItem(5, 50);
  info.AddItem(2, 1);
  info.AddItem(9, 200);
  info.AddItem(0, 3);  // No item 0.
  info.AddItem(7, 0);  // Nothing added.
  ASSERT_EQ(info.ItemKindCount, 3);
  EXPECT_EQ(info.ItemIDAt(0), 2);
  EXPECT_EQ(info.ItemIDAt(1), 5);
  EXPECT_EQ(info.ItemIDAt(2), 9);
  EXPECT_EQ(info.ItemCountAt(1), 99);
  EXPECT_EQ(info.ItemCountAt(2), 99);
  EXPECT_EQ(info.ItemIDAt(3), 0);
  EXPECT_EQ(info.ItemCountAt(-1), 0);
  // Removing 5 of an item held once removes the whole entry, and the later entries shift up.
  info.RemoveItem(2, 5);
  EXPECT_EQ(info.QuantityOf(2), 0);
  EXPECT_EQ(info.ItemIDAt(0), 5);
  EXPECT_EQ(info.ItemKindCount, 2);
}

// Item 3 is used up after 3 uses: the third use lowers the count from 2 to 1 and resets the uses
// to 0. ItemUses follows entry positions, so item 4 at entry 1 has its uses at index 1.
TEST_F(PartyInfoTest, UsesBelongToTheEntryAndAnyRemovalResetsThem) {
  TRuxgPartyInfo info;
  info.AddItem(3, 1);
  info.CountItemUse(3);
  info.CountItemUse(3);
  EXPECT_EQ(info.QuantityOf(3), 1);
  EXPECT_EQ(info.ItemUses[0], 2);
  info.AddItem(3, 1);  // Buying another keeps the uses taken.
  EXPECT_EQ(info.ItemUses[0], 2);
  info.CountItemUse(3);  // The third use consumes one unit.
  EXPECT_EQ(info.QuantityOf(3), 1);
  EXPECT_EQ(info.ItemUses[0], 0);
  info.CountItemUse(3);
  info.RemoveItem(3, 0);  // Removing nothing keeps the uses.
  EXPECT_EQ(info.ItemUses[0], 1);
  info.AddItem(4, 2);
  // Item 4 has Uses 0, so a use neither consumes it nor adds to its count.
  info.CountItemUse(4);  // Never consumed.
  EXPECT_EQ(info.QuantityOf(4), 2);
  EXPECT_EQ(info.ItemUses[1], 0);
}

// Gold stays within 0..999999. The timer stays within 0..359999 frames, and a huge number of
// seconds is clamped rather than wrapping.
TEST_F(PartyInfoTest, GoldAndTimerClamp) {
  TRuxgPartyInfo info;
  info.AddGold(999990);
  info.AddGold(2000000000);
  EXPECT_EQ(info.Gold, 999999);
  info.RemoveGold(2000000000);
  EXPECT_EQ(info.Gold, 0);
  info.SetTimerSeconds(6000);
  EXPECT_EQ(info.TimerFrames, 359999);
  info.SetTimerSeconds(-5);
  EXPECT_EQ(info.TimerFrames, 0);
  info.SetTimerSeconds(2000000000);  // seconds x 60 must not wrap around.
  EXPECT_EQ(info.TimerFrames, 359999);
}

// The samples fit a start of 10 × 60 + 59 = 659 frames. The display shows frames / 60: 10 while
// 600 or more remain and 9 from 599. After 600 updates 59 frames remain and show 0, at which point
// the timer stops and hides.
TEST_F(PartyInfoTest, TimerShowsTheSecondsSetAndStopsAtZero) {
  TRuxgPartyInfo info;
  info.SetTimerSeconds(10);
  info.StartTimer(true, false);
  std::vector<int> shown;
  int frames = 0;
  while (info.TimerRunning) {
    shown.push_back(info.TimerSeconds());
    info.UpdateTimer();
    ++frames;
  }
  EXPECT_EQ(frames, 600);
  EXPECT_EQ(shown[0], 10);
  EXPECT_EQ(shown[59], 10);
  EXPECT_EQ(shown[60], 9);
  EXPECT_EQ(info.TimerSeconds(), 0);
  EXPECT_EQ(info.TimerFrames, 59);
  EXPECT_FALSE(info.TimerVisible);
  info.UpdateTimer();  // Stopped: the value stays.
  EXPECT_EQ(info.TimerFrames, 59);
}

// TurnMatches(interval, start) matches start and every interval after it. An interval of 0 matches
// only the start turn.
TEST(LGD_PartyInfo, TurnMatchesEveryIntervalFromItsStart) {
  TRuxgPartyInfo info;
  std::vector<int> every3from2, only4;
  for (int turn = 0; turn <= 9; ++turn) {
    info.TurnCount = turn;
    if (info.TurnMatches(3, 2)) every3from2.push_back(turn);
    if (info.TurnMatches(0, 4)) only4.push_back(turn);
  }
  EXPECT_EQ(every3from2, (std::vector<int>{2, 5, 8}));
  EXPECT_EQ(only4, (std::vector<int>{4}));
}

// The cases fit HP weighing twice as much as SP, with a zero pool counting as empty. For example,
// 1/3 HP and 0/1 SP give (2 × 1/3 + 0) / 3 = 22.2%, so 100 - 22 = 78. A party with no hit points
// at all counts as fully exhausted.
TEST(LGD_PartyInfo, ExhaustionCases) {
  struct Case {
    int64_t hp, maxHp, sp, maxSp;
    int32_t expected;
  };
  const Case cases[] = {
      {100, 100, 50, 50, 0},                    // Fresh.
      {0, 100, 0, 50, 100},                     // Nothing left.
      {100, 100, 0, 0, 34},                     // No SP at all: 100 - int(66.67).
      {50, 100, 25, 50, 50}, {1, 3, 0, 1, 78},  // 100 - int(22.2...).
      {0, 0, 0, 0, 100},                        // No hit points in total: an empty party.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(TRuxgPartyInfo::ExhaustionOf(c.hp, c.maxHp, c.sp, c.maxSp), c.expected);
  }
}

TEST_F(PartyInfoTest, SaveRoundTripsAndDisagreeingCountsAreCut) {
  TRuxgPartyInfo info;
  info.AddItem(4, 7);
  info.AddItem(8, 1);
  info.Gold = 1234;
  info.StepCount = 77;
  info.SetTimerSeconds(30);
  info.StartTimer(true, true);
  TRuxgPartyInfo copy;
  // The extra member on the copy is gone after loading, which shows that loading replaces the
  // member list.
  copy.AddMember(5);
  copy.LoadFromBytes(info.SaveToBytes());
  EXPECT_EQ(copy.Members, info.Members);
  EXPECT_EQ(copy.ItemIDs, info.ItemIDs);
  EXPECT_EQ(copy.ItemCounts, info.ItemCounts);
  EXPECT_EQ(copy.Gold, 1234);
  EXPECT_EQ(copy.StepCount, 77);
  EXPECT_EQ(copy.TimerFrames, info.TimerFrames);
  EXPECT_TRUE(copy.TimerInBattle);

  // A save claiming more members and item kinds than its arrays hold.
  info.MemberCount = 4;
  info.ItemKindCount = 9;
  copy.LoadFromBytes(info.SaveToBytes());
  EXPECT_EQ(copy.MemberCount, 2);
  EXPECT_EQ(copy.ItemKindCount, 2);
  EXPECT_EQ(copy.ItemIDAt(1), 8);
  EXPECT_EQ(copy.ItemIDAt(2), 0);
}

namespace {

// The members as actors: a party of actors 1 and 2 (see the battle rig).
class PartyInfoMembers : public testing::Test {
protected:
  TRuxItemRecord& Item(int id) { return rig.db.Item().Get(id); }

  battletest::TBattleRig rig;
};

}  // namespace

// Member returns null outside the party. The averages divide in integers: (20 + 25) / 2 = 22 and
// (1 + 4) / 2 = 2.
TEST_F(PartyInfoMembers, AveragesAndExhaustionOfTheMembers) {
  TRuxgPartyInfo& info = *RuxgPartyInfo;
  ASSERT_EQ(info.Member(0), &RuxgPlayer->Get(1));
  EXPECT_EQ(info.Member(2), nullptr);
  EXPECT_EQ(info.Member(-1), nullptr);
  rig.Actor(2).AgilityBonus = 5;  // Agilities 20 and 25.
  EXPECT_EQ(info.AverageAgility(), 22);
  rig.Actor(2).Level = 4;
  EXPECT_EQ(info.AverageLevel(), 2);
  rig.Actor(2).Level = 1;
  EXPECT_EQ(info.Exhaustion(), 0);
  for (int id : {1, 2}) rig.Actor(id).ChangeParameter(1, -999);  // No SP at all.
  // With both SP pools emptied and HP full, exhaustion is 34, the same as the no-SP case in
  // ExhaustionCases.
  EXPECT_EQ(info.Exhaustion(), 34);
  rig.Actor(1).LoseHp(1000, true);
  rig.Actor(2).LoseHp(1000, true);
  EXPECT_EQ(info.Exhaustion(), 100);

  // Nobody takes commands when every member is down, or when the only member who can act fights
  // automatically.
  EXPECT_FALSE(info.AnyoneTakesCommands());  // Both are down.
  rig.Actor(2).RecoverAll();
  EXPECT_TRUE(info.AnyoneTakesCommands());
  rig.db.Player().Get(2).AutoBattle = true;
  EXPECT_FALSE(info.AnyoneTakesCommands());

  info.RemoveMember(1);
  info.RemoveMember(2);
  EXPECT_EQ(info.AverageAgility(), 1);  // An empty party averages 1, not 0.
  EXPECT_EQ(info.AverageLevel(), 1);
}

TEST_F(PartyInfoMembers, EquippedItemsCountAsHeld) {
  TRuxgPartyInfo& info = *RuxgPartyInfo;
  Item(4).Type = TRuxItemRecord::kHelmet;
  rig.Actor(1).SetEquipmentRaw(3, 4);
  rig.Actor(2).SetEquipmentRaw(3, 4);
  rig.Actor(3).SetEquipmentRaw(3, 5);  // Not a member.
  // Only party members' equipment counts, so actor 3's item 5 does not. HasItem is true for an
  // item that is equipped or held.
  EXPECT_EQ(info.EquippedCount(4), 2);
  EXPECT_EQ(info.EquippedCount(5), 0);
  EXPECT_TRUE(info.HasItem(4));
  EXPECT_FALSE(info.HasItem(5));
  info.AddItem(5, 1);
  EXPECT_TRUE(info.HasItem(5));
}

TEST_F(PartyInfoMembers, ItemUsableNowByScene) {
  TRuxgPartyInfo& info = *RuxgPartyInfo;
  // Skills of the special items: 1 heals one ally, 2 attacks, 3 teleports,
  // 4 escapes, 5 is a switch skill for the map, 6 one for battle.
  rig.db.Skill().Get(1).Scope = 3;
  rig.db.Skill().Get(1).AffectHp = true;
  rig.db.Skill().Get(2).AffectHp = true;
  rig.db.Skill().Get(3).Type = TRuxSkillItem::kTeleport;
  rig.db.Skill().Get(4).Type = TRuxSkillItem::kEscape;
  rig.db.Skill().Get(5).Type = TRuxSkillItem::kSwitch;
  rig.db.Skill().Get(6).Type = TRuxSkillItem::kSwitch;
  rig.db.Skill().Get(6).UsableOnMap = false;
  rig.db.Skill().Get(6).UsableInBattle = true;
  struct Case {
    const char* what;
    uint8_t type;
    int skill;
    bool flag;  // Medicine: outside battle only; switch item: usable in battle.
    bool menu, battle;
  };
  const Case cases[] = {
      {"ordinary", TRuxItemRecord::kOrdinary, 1, false, false, false},
      {"weapon", TRuxItemRecord::kWeapon, 1, false, false, false},
      {"medicine", TRuxItemRecord::kMedicine, 1, false, true, true},
      {"field medicine", TRuxItemRecord::kMedicine, 1, true, true, false},
      {"skill book", TRuxItemRecord::kSkillBook, 1, false, true, false},
      {"seed", TRuxItemRecord::kSeed, 1, false, true, false},
      {"switch for the map", TRuxItemRecord::kSwitch, 1, false, true, false},
      {"switch for both", TRuxItemRecord::kSwitch, 1, true, true, true},
      {"special healing", TRuxItemRecord::kSpecial, 1, false, true, true},
      {"special attack", TRuxItemRecord::kSpecial, 2, false, false, true},
      {"special teleport, no destination", TRuxItemRecord::kSpecial, 3, false, false, false},
      {"special escape, no destination", TRuxItemRecord::kSpecial, 4, false, false, false},
      {"special map switch", TRuxItemRecord::kSpecial, 5, false, true, false},
      {"special battle switch", TRuxItemRecord::kSpecial, 6, false, false, true},
  };
  // Each case rebuilds item 7 and checks it in the menu, battle and shop scenes; the shop never
  // allows using it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRuxItemRecord& item = Item(7);
    item.Type = c.type;
    item.SkillID = c.skill;
    // The flag means outside-battle-only for medicine and usable-in-battle for switch items, and
    // it is cleared for every other type.
    item.OutsideBattleOnly = c.type == TRuxItemRecord::kMedicine && c.flag;
    item.UsableInBattle = c.type == TRuxItemRecord::kSwitch && c.flag;
    rig.SetScene(TRuxgSystem::kSceneMenu);
    EXPECT_EQ(info.ItemUsableNow(7), c.menu);
    rig.SetScene(TRuxgSystem::kSceneBattle);
    EXPECT_EQ(info.ItemUsableNow(7), c.battle);
    rig.SetScene(TRuxgSystem::kSceneShop);
    EXPECT_FALSE(info.ItemUsableNow(7));
  }
  rig.SetScene(TRuxgSystem::kSceneMenu);
  EXPECT_FALSE(info.ItemUsableNow(0));

  // A healing special item needs a member who may use it and can act.
  TRuxItemRecord& item = Item(7);
  item.Type = TRuxItemRecord::kSpecial;
  item.SkillID = 1;
  // Barring actor 1 leaves actor 2 as the only user. Once a restricted state stops actor 2 from
  // acting, nobody can use the item until actor 1 is allowed again.
  item.Actors.Set(1, 0);
  EXPECT_TRUE(info.ItemUsableNow(7));
  rig.db.Status().Get(2).Restriction = 1;
  rig.Actor(2).AddState(2);
  EXPECT_FALSE(info.ItemUsableNow(7));
  item.Actors.Set(1, 1);
  EXPECT_TRUE(info.ItemUsableNow(7));

  // Teleporting needs a destination besides the escape entry.
  item.SkillID = 3;
  // Adding a teleport entry gives the skill a destination, and TeleportAllowed false then blocks
  // it again.
  RuxgTeleport->SetEntry(6, 2, 2, false, 0);
  EXPECT_TRUE(info.ItemUsableNow(7));
  rig.system->TeleportAllowed = false;
  EXPECT_FALSE(info.ItemUsableNow(7));
}
