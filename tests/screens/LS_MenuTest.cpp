/*
 * Drives the main menu scene through the MainMenu rig and checks what each key press or command
 * leads to. Tests look at the scene switch, the sub-screen and the window cursors, and read window
 * contents as sets of pixel colours through ColoursIn. They also call the menu's effect helpers
 * directly: ApplyMedicine, ApplyToMember, ApplySkill and ItemUser. The MenuSkill fixture makes
 * skill 1 a fixed 30 HP healing for 5 SP and leaves both actors at 1 HP, so a successful heal
 * always shows up as exactly 31 HP.
 */
#include "screens/LS_Menu.h"

#include <gtest/gtest.h>

#include <functional>

#include "screens/LS_SaveFile.h"
#include "screens/MenuRig.h"

namespace {

using menutest::ColoursIn, menutest::MainMenu;
using VirtualKey::Down, VirtualKey::Enter, VirtualKey::Escape, VirtualKey::Up;

// Each case rebuilds the menu from a reset battle before choosing its command. The expected
// results show that saving does not need a party, that ending the game does not need one, and that
// the item command does.
TEST_F(MainMenu, CommandsLeadToTheirScreensOrAreRefused) {
  struct Case {
    const char* name;
    bool emptyParty, saveAllowed;
    int command;
    uint8_t scene, subScreen;
  };
  const Case cases[] = {
      {"item", false, true, TRuxMenuScene::kItemCommand, TRuxgSystem::kSceneMenu,
       TRuxMenuScene::kItemList},
      {"item without a party", true, true, TRuxMenuScene::kItemCommand, TRuxgSystem::kSceneMenu,
       TRuxMenuScene::kCommands},
      {"save", false, true, TRuxMenuScene::kSaveCommand, TRuxgSystem::kSceneSaveFile,
       TRuxMenuScene::kCommands},
      {"save without a party", true, true, TRuxMenuScene::kSaveCommand, TRuxgSystem::kSceneSaveFile,
       TRuxMenuScene::kCommands},
      {"save forbidden", false, false, TRuxMenuScene::kSaveCommand, TRuxgSystem::kSceneMenu,
       TRuxMenuScene::kCommands},
      {"end game without a party", true, true, TRuxMenuScene::kEndCommand, TRuxgSystem::kSceneMenu,
       TRuxMenuScene::kEndGame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset first so a party removed or a scene left in an earlier case does not carry into this
    // one.
    battle.Reset();
    if (c.emptyParty) {
      battle.partyInfo->RemoveMember(1);
      battle.partyInfo->RemoveMember(2);
    }
    battle.system->SaveAllowed = c.saveAllowed;
    // Setting the scene and then resetting the scene object makes every case start from the
    // command list.
    battle.SetScene(TRuxgSystem::kSceneMenu);
    scene->Reset();
    Choose(c.command);
    EXPECT_EQ(battle.system->Scene, c.scene);
    // Leaving drops the menu so that the next opening rebuilds it.
    EXPECT_EQ(scene->Entered, c.scene == TRuxgSystem::kSceneMenu);
    // SubScreen only means something while the menu is still entered, so it is checked only then.
    if (scene->Entered) {
      EXPECT_EQ(scene->SubScreen, c.subScreen);
    }
  }
}

// The hero is left at exactly 1 HP, so its HP figure takes a warning colour while the second
// member keeps its normal one.
TEST_F(MainMenu, PartyPanelShowsEachMemberInItsRow) {
  TRuxgPlayerItem& hero = battle.Actor(1);
  hero.RecoverAll();
  hero.LoseHp(hero.MaxHp() - 1, false);  // A warning colour for the HP.
  Frame();
  const TOrlithSheet& panel = scene->PartyPanel.WindowSheet;
  ASSERT_TRUE(scene->PartyPanel.IsOpen());
  EXPECT_EQ(scene->PartyPanel.X, 88);
  const std::set<int> name = {0};
  // Member rows are 58 pixels apart. Row a starts at y = 58a: the name is at x 64, the HP figure
  // at x 182 and "/max" from x 200.
  for (int a = 0; a < 2; ++a) {
    SCOPED_TRACE(a);
    const int y = 58 * a;
    EXPECT_EQ(ColoursIn(panel, 64, y + 10, 36, 13), name);  // The name.
    EXPECT_EQ(ColoursIn(panel, 182, y + 26, 18, 13),
              std::set<int>{battle.Actor(a + 1).HpColor()});  // The HP figure.
    EXPECT_EQ(ColoursIn(panel, 200, y + 26, 24, 13), name);   // "/max".
  }
  // Without this check, a warning colour equal to the name colour would let the per-row HP
  // comparison pass without testing anything.
  EXPECT_NE(hero.HpColor(), 0);
  // Nothing should be drawn at a third row (y = 126), because the party has only two members.
  EXPECT_TRUE(ColoursIn(panel, 64, 58 * 2 + 10, 160, 13).empty());  // No third member.
}

TEST_F(MainMenu, CancelLeavesToTheMapAndTheNextOpeningStartsAfresh) {
  Frame();
  // The cursor is moved two commands down before cancelling, so that finding index 0 after
  // reopening shows the menu started afresh rather than kept its place.
  Press(Down, 2);
  Press(Escape);
  EXPECT_EQ(battle.system->Scene, TRuxgSystem::kSceneField);
  EXPECT_FALSE(scene->Entered);
  EXPECT_FALSE(scene->CommandWindow.IsOpen());
  battle.SetScene(TRuxgSystem::kSceneMenu);
  Frame();
  EXPECT_EQ(scene->CommandWindow.Index, 0);
  EXPECT_EQ(scene->PartyPanel.ItemCount, 2);
}

TEST_F(MainMenu, ComingBackFromTheSaveScreenPutsTheCursorOnSave) {
  // A real save scene is registered under its number so the menu can set SaveMode and ReturnToMenu
  // on it. The menu is expected to clear that flag once it has used it on return.
  SetSceneObject(TRuxSaveFileScene::kSceneNumber, std::make_unique<TRuxSaveFileScene>(played.game));
  Choose(TRuxMenuScene::kSaveCommand);
  auto* save = dynamic_cast<TRuxSaveFileScene*>(SceneObject(TRuxSaveFileScene::kSceneNumber));
  ASSERT_EQ(battle.system->Scene, TRuxgSystem::kSceneSaveFile);
  EXPECT_TRUE(save->SaveMode);
  EXPECT_TRUE(save->ReturnToMenu);
  battle.SetScene(TRuxgSystem::kSceneMenu);
  Frame();
  EXPECT_EQ(scene->CommandWindow.Index, TRuxMenuScene::kSaveCommand);
  EXPECT_FALSE(save->ReturnToMenu);
}

// Down and Enter pick "No", which returns to the commands with the cursor still on End. Escape
// returns the same way. The last Enter lands on the first choice, which throws EOrlithDrawReset
// and leaves the scene on the field.
TEST_F(MainMenu, EndGameAsksAndEitherReturnsOrResets) {
  Choose(TRuxMenuScene::kEndCommand);
  ASSERT_EQ(scene->SubScreen, TRuxMenuScene::kEndGame);
  Press(Down);
  Press(Enter);  // No.
  EXPECT_EQ(scene->SubScreen, TRuxMenuScene::kCommands);
  EXPECT_FALSE(scene->EndWindow.IsOpen());
  EXPECT_EQ(scene->CommandWindow.Index, TRuxMenuScene::kEndCommand);
  Press(Enter);
  ASSERT_EQ(scene->SubScreen, TRuxMenuScene::kEndGame);
  Press(Escape);
  EXPECT_EQ(scene->SubScreen, TRuxMenuScene::kCommands);
  Press(Enter);
  EXPECT_THROW(Press(Enter), EOrlithDrawReset);
  EXPECT_EQ(battle.system->Scene, TRuxgSystem::kSceneField);
}

// hp maps MaxHp to the expected HP. With MaxHp 500, the percentage case expects max(1, 500 - 1000)
// + 50 + 3 = 54, which assumes a non-fatal loss stops at 1 HP. The half revival expects 1 + (250 -
// 1) = 250.
TEST_F(MainMenu, MedicineOnOneMember) {
  struct Case {
    const char* name;
    bool knockedOut;
    int32_t hpLoss, spLoss;
    std::function<void(TRuxItemRecord&)> make;
    bool did;
    std::function<int32_t(int32_t)> hp;  // From MaxHp.
  };
  const Case cases[] = {
      {"heals a wounded member", false, 30, 0, [](TRuxItemRecord& i) { i.HpAmount = 20; }, true,
       [](int32_t max) { return max - 10; }},
      {"percentage and amount add up", false, 1000, 0,
       [](TRuxItemRecord& i) { i.HpPercent = 10, i.HpAmount = 3; }, true,
       [](int32_t max) { return std::max(1, max - 1000) + max * 10 / 100 + 3; }},
      {"does nothing at full health", false, 0, 0, [](TRuxItemRecord& i) { i.HpAmount = 20; },
       false, [](int32_t max) { return max; }},
      {"restores SP alone", false, 0, 5, [](TRuxItemRecord& i) { i.SpAmount = 5; }, true,
       [](int32_t max) { return max; }},
      {"incapacitated only, member standing", false, 30, 0,
       [](TRuxItemRecord& i) { i.HpAmount = 20, i.IncapacitatedOnly = true; }, false,
       [](int32_t max) { return max - 30; }},
      {"actor not allowed", false, 30, 0,
       [](TRuxItemRecord& i) { i.HpAmount = 20, i.Actors.Set(1, 0); }, false,
       [](int32_t max) { return max - 30; }},
      {"no healing at 0 HP without a cure", true, 0, 0, [](TRuxItemRecord& i) { i.HpAmount = 20; },
       false, [](int32_t) { return 0; }},
      {"revival with half of the maximum", true, 0, 0,
       [](TRuxItemRecord& i) { i.HpPercent = 50, i.IncapacitatedOnly = true, i.States.Set(1, 1); },
       true, [](int32_t max) { return 1 + (max * 50 / 100 - 1); }},
      {"revival without recovery", true, 0, 0, [](TRuxItemRecord& i) { i.States.Set(1, 1); }, true,
       [](int32_t) { return 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    battle.Reset();
    // Clearing item 1 before Medicine rebuilds it keeps fields set by an earlier case's make from
    // leaking into this one.
    battle.db.Item().Get(1).Clear();
    TRuxItemRecord& item = Medicine(1);
    c.make(item);
    TRuxgPlayerItem& hero = battle.Actor(1);
    hero.RecoverAll();
    // Only a loss passed with true takes HP to 0; the other cases keep the hero standing.
    if (c.knockedOut) hero.LoseHp(hero.Hp, true);
    else if (c.hpLoss) hero.LoseHp(c.hpLoss, false);
    if (c.spLoss) hero.LoseSp(c.spLoss);
    const int32_t sp = hero.Sp;
    EXPECT_EQ(TRuxMenuScene::ApplyMedicine(item, hero), c.did);
    EXPECT_EQ(hero.Hp, c.hp(hero.MaxHp()));
    if (c.spLoss) {
      // SP gain is capped by what was lost. A loss of 5 with SpAmount 5 brings SP back to where it
      // started.
      EXPECT_EQ(hero.Sp, sp + std::min(c.spLoss, item.SpAmount));
    }
    // State 1 is expected exactly when the hero ends at 0 HP, both for knock-outs that stay and
    // for revivals that clear it.
    EXPECT_EQ(hero.HasState(1), hero.Hp == 0);
  }
}

// The seed adds 4 attack and 10 max HP. The book teaches skill 5 only once. Both kinds are refused
// for an actor the item forbids and for a member at 0 HP.
TEST_F(MainMenu, SkillBooksAndSeedsNeedAnAllowedLivingMember) {
  TRuxItemRecord& book = battle.db.Item().Get(2);
  book.Type = TRuxItemRecord::kSkillBook;
  book.SkillID = 5;
  TRuxItemRecord& seed = battle.db.Item().Get(3);
  seed.Type = TRuxItemRecord::kSeed;
  seed.AttackGain = 4;
  seed.MaxHpGain = 10;
  TRuxgPlayerItem& hero = battle.Actor(1);
  TRuxgPlayerItem& other = battle.Actor(2);
  hero.RecoverAll();
  const int32_t attack = hero.Attack(), maxHp = hero.MaxHp();
  EXPECT_TRUE(TRuxMenuScene::ApplyToMember(seed, hero));
  EXPECT_EQ(hero.Attack(), attack + 4);
  EXPECT_EQ(hero.MaxHp(), maxHp + 10);
  EXPECT_TRUE(TRuxMenuScene::ApplyToMember(book, hero));
  EXPECT_TRUE(hero.KnowsSkill(5));
  EXPECT_FALSE(TRuxMenuScene::ApplyToMember(book, hero));  // Already known.
  book.Actors.Set(2, 0);
  EXPECT_FALSE(TRuxMenuScene::ApplyToMember(book, other));
  EXPECT_FALSE(other.KnowsSkill(5));
  other.LoseHp(other.Hp, true);
  EXPECT_FALSE(TRuxMenuScene::ApplyToMember(seed, other));
}

// Item 2 stands first in the list and the potion second, in the right-hand column. The second
// member is at half HP, so only that member can be healed.
TEST_F(MainMenu, UsingAMedicineFromTheListSpendsOneAndKeepsTheListPlace) {
  TRuxItemRecord& potion = Medicine(4);
  potion.HpAmount = 5;
  potion.UsableOnMap = true;
  battle.partyInfo->AddItem(2, 1);
  battle.partyInfo->AddItem(4, 2);
  TRuxgPlayerItem& second = battle.Actor(2);
  second.RecoverAll();
  second.LoseHp(second.MaxHp() / 2, false);
  const int32_t hp = second.Hp;
  Choose(TRuxMenuScene::kItemCommand);
  ASSERT_EQ(scene->SubScreen, TRuxMenuScene::kItemList);
  Press(VirtualKey::Right);  // The potion stands second, in the right-hand column.
  Press(Enter);
  ASSERT_EQ(scene->SubScreen, TRuxMenuScene::kItemTarget);
  EXPECT_EQ(scene->UsedItem, 4);
  Press(Down);
  Press(Enter);
  EXPECT_EQ(second.Hp, hp + 5);
  // One potion of two is spent, and the list stays open at the same place for the escape that
  // follows.
  EXPECT_EQ(battle.partyInfo->QuantityOf(4), 1);
  Press(Up);
  Press(Enter);  // The leader is at full health: refused, nothing spent.
  EXPECT_EQ(battle.partyInfo->QuantityOf(4), 1);
  Press(Escape);
  EXPECT_EQ(scene->SubScreen, TRuxMenuScene::kItemList);
  EXPECT_EQ(scene->ItemWindow.Index, 1);
  Press(Escape);
  EXPECT_EQ(scene->SubScreen, TRuxMenuScene::kCommands);
  EXPECT_TRUE(scene->PartyPanel.IsOpen());
}

// Skill 1, known by the leader from level 1: a healing of exactly 30 HP for 5 SP.
class MenuSkill : public MainMenu {
protected:
  void SetUp() override {
    MainMenu::SetUp();
    TRuxSkillItem& heal = battle.db.Skill().Get(1);
    heal.Type = TRuxSkillItem::kNormal;
    heal.SpCost = 5;
    heal.Scope = 3;
    heal.AffectHp = true;
    heal.BaseEffect = 30;
    // Zeroing the influences and the variance makes the effect exactly BaseEffect. Each actor is
    // then left at 1 HP, so a heal reads as 31.
    heal.AttackInfluence = heal.SpiritInfluence = heal.Variance = 0;
    heal.UsableOnMap = true;
    for (int id = 1; id <= 2; ++id) {
      battle.Actor(id).ChangeParameter(1, 20);
      battle.Actor(id).RecoverAll();
      battle.Actor(id).LoseHp(battle.Actor(id).MaxHp() - 1, false);
    }
  }
  // From the commands to the leader's skill list and the target panel for skill 1.
  void ChooseHealing() {
    // The first Enter picks the leader and the second picks the first skill in the list, which
    // must be skill 1.
    Choose(TRuxMenuScene::kSkillCommand);
    ASSERT_TRUE(scene->PartyPanel.CursorActive);
    Press(Enter);  // The leader.
    ASSERT_EQ(scene->SubScreen, TRuxMenuScene::kSkillList);
    Press(Enter);
    ASSERT_EQ(scene->SubScreen, TRuxMenuScene::kSkillTarget);
  }
};

TEST_F(MenuSkill, HealsTheChosenMemberAndCostsTheUserSp) {
  TRuxgPlayerItem& hero = battle.Actor(1);
  TRuxgPlayerItem& second = battle.Actor(2);
  const int32_t sp = hero.Sp;
  ChooseHealing();
  Press(Down);
  Press(Enter);
  EXPECT_EQ(second.Hp, 31);
  // The user stays at 1 HP, which shows that only the chosen target was healed.
  EXPECT_EQ(hero.Hp, 1);
  EXPECT_EQ(hero.Sp, sp - 5);
  Press(Escape);  // Back to the list at the same place, then to the commands.
  EXPECT_EQ(scene->SubScreen, TRuxMenuScene::kSkillList);
  Press(Escape);
  EXPECT_EQ(scene->SubScreen, TRuxMenuScene::kCommands);
  EXPECT_TRUE(scene->CommandWindow.CursorActive);
}

TEST_F(MenuSkill, AllAlliesSucceedsWhenAnyGainsAndPaysOnce) {
  battle.db.Skill().Get(1).Scope = 4;
  TRuxgPlayerItem& hero = battle.Actor(1);
  TRuxgPlayerItem& second = battle.Actor(2);
  // With the hero at full health, only the second member can gain. Once that member is recovered
  // too, the second Enter finds nobody to help and must charge nothing.
  hero.RecoverAll();
  const int32_t sp = hero.Sp;
  ChooseHealing();
  EXPECT_EQ(scene->TargetPanel.ItemCount, 1);  // One cursor over every row.
  Press(Enter);
  EXPECT_EQ(second.Hp, 31);
  EXPECT_EQ(hero.Sp, sp - 5);
  second.RecoverAll();
  Press(Enter);  // Nobody gains: refused, nothing paid.
  EXPECT_EQ(hero.Sp, sp - 5);
}

TEST_F(MenuSkill, SwitchSkillSetsItsSwitchAndReturnsToTheMap) {
  struct Case {
    const char* name;
    bool halfCost;
    int32_t paid;
  };
  // Half of 5 SP is 2.5, which the test expects to round up to 3.
  const Case cases[] = {{"full cost", false, 5}, {"half cost rounds up", true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRuxSkillItem& skill = battle.db.Skill().Get(1);
    skill.Type = TRuxSkillItem::kSwitch;
    skill.SwitchID = 7;
    battle.system->SetSwitch(7, 0);
    battle.SetScene(TRuxgSystem::kSceneMenu);
    TRuxItemRecord& ring = battle.db.Item().Get(6);
    ring.Type = TRuxItemRecord::kAccessory;
    ring.HalfSpCost = true;
    TRuxgPlayerItem& hero = battle.Actor(1);
    // Equipment slot 4 takes the ring only in the half-cost case; the other case empties it, so no
    // state is carried over from the previous case.
    hero.SetEquipmentRaw(4, c.halfCost ? 6 : 0);
    ASSERT_EQ(hero.HalfSpCost(), c.halfCost);
    hero.RecoverAll();
    const int32_t sp = hero.Sp;
    Choose(TRuxMenuScene::kSkillCommand);
    // The switch skill needs no target: picking it sets switch 7 and leaves for the field at once.
    Press(Enter);
    Press(Enter);
    EXPECT_EQ(battle.system->GetSwitch(7), 1);
    EXPECT_EQ(battle.system->Scene, TRuxgSystem::kSceneField);
    EXPECT_EQ(hero.Sp, sp - c.paid);
  }
}

TEST_F(MenuSkill, ASpecialItemCastsItsSkillAndIsSpentInsteadOfSp) {
  TRuxItemRecord& scroll = battle.db.Item().Get(8);
  scroll.Type = TRuxItemRecord::kSpecial;
  scroll.SkillID = 1;
  scroll.UsableOnMap = true;
  battle.partyInfo->AddItem(8, 2);
  TRuxgPlayerItem& hero = battle.Actor(1);
  TRuxgPlayerItem& second = battle.Actor(2);
  const int32_t sp = hero.Sp;
  Choose(TRuxMenuScene::kItemCommand);
  // The test expects the scroll to stand first in the item list. It then casts skill 1 through the
  // target panel, spending one scroll and none of the hero's SP.
  Press(Enter);
  ASSERT_EQ(scene->SubScreen, TRuxMenuScene::kItemTarget);
  EXPECT_EQ(scene->UsedSkill, 1);
  Press(Down);
  Press(Enter);
  EXPECT_EQ(second.Hp, 31);
  EXPECT_EQ(hero.Sp, sp);
  EXPECT_EQ(battle.partyInfo->QuantityOf(8), 1);
}

// Both actors start at the same level, so the tie goes to the first. Raising the second member's
// level makes that member the user until the scroll forbids it. With the hero at 0 HP as well, no
// member qualifies and the result is nullptr.
TEST_F(MenuSkill, TheItemUserIsTheHighestLevelMemberWhoMayAndCanAct) {
  TRuxItemRecord& scroll = battle.db.Item().Get(8);
  TRuxgPlayerItem& hero = battle.Actor(1);
  TRuxgPlayerItem& second = battle.Actor(2);
  EXPECT_EQ(scene->ItemUser(scroll), &hero);  // A tie goes to the first.
  second.GainLevels(2, false);
  EXPECT_EQ(scene->ItemUser(scroll), &second);
  scroll.Actors.Set(2, 0);
  EXPECT_EQ(scene->ItemUser(scroll), &hero);
  hero.LoseHp(hero.Hp, true);
  EXPECT_EQ(scene->ItemUser(scroll), nullptr);
}

// Setting state 1 lets the skill revive a knocked-out member. The total of 30 is written as the
// one revived HP plus 29, the same shape as the medicine revival case.
TEST_F(MenuSkill, ARevivalGivesTheRecoveryOnTopOfOneHp) {
  TRuxSkillItem& heal = battle.db.Skill().Get(1);
  heal.States.Set(1, 1);
  TRuxgPlayerItem& second = battle.Actor(2);
  second.LoseHp(second.Hp, true);
  EXPECT_TRUE(scene->ApplySkill(battle.Actor(1), 1, second));
  EXPECT_EQ(second.Hp, 1 + 29);
  EXPECT_FALSE(second.HasState(1));
  heal.States.Set(1, 0);
  second.LoseHp(second.Hp, true);
  // Without the state cure, a member at 0 HP is refused and stays at 0 HP.
  EXPECT_FALSE(scene->ApplySkill(battle.Actor(1), 1, second));
  EXPECT_EQ(second.Hp, 0);
}

}  // namespace
