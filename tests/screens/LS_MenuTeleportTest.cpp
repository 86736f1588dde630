#include <gtest/gtest.h>

#include <tuple>

#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "screens/MenuRig.h"
#include "world/LGD_Map.h"
#include "world/LGD_Party.h"

namespace {

using menutest::ColoursIn;
using VirtualKey::Enter, VirtualKey::Escape, VirtualKey::Right;

constexpr int kReturn = 2, kWing = 8;

// The party stands on map 5 ("Northern Summit") of a tree that also has map 3 ("Bay");
// both are on the teleport list, the escape destination is map 4. Skill 2 is a teleport
// skill for 4 SP that the hero knows second, after skill 1; item 8, carried second, casts
// it once.
class MenuTeleport : public menutest::MainMenu {
protected:
  void SetUp() override {
    MainMenu::SetUp();
    m_saved = {MapTree, MapData};
    tree.GetOrCreate(3)->Name = "Bay";
    tree.GetOrCreate(5)->Name = "Northern Summit";
    mapFile.LowerLayer.Resize(20, 15);
    mapFile.UpperLayer.Resize(20, 15);
    MapTree = &tree;
    MapData = &mapFile;
    party.MapID = 5;
    party.Direction = party.Facing = TRuxgCharacter::kUp;

    TRuxSkillItem& skill = battle.db.Skill().Get(kReturn);
    skill.Type = TRuxSkillItem::kTeleport;
    skill.SpCost = 4;
    battle.Actor(1).LearnSkill(kReturn);
    TRuxItemRecord& wing = battle.db.Item().Get(kWing);
    wing.Type = TRuxItemRecord::kSpecial;
    wing.SkillID = kReturn;
    wing.Uses = 1;
    Medicine(1);
    battle.partyInfo->AddItem(1, 1);
    battle.partyInfo->AddItem(kWing, 1);
    battle.teleport->EscapeDestination().MapID = 4;
    battle.teleport->SetEntry(3, 1, 2, false, 0);
    battle.teleport->SetEntry(5, 7, 8, true, 9);
  }
  void TearDown() override { std::tie(MapTree, MapData) = m_saved; }

  // To the teleport list by the skill (second in the hero's list) or by the item (second
  // in the inventory).
  void OpenList(bool byItem) {
    if (byItem) {
      Choose(TRuxMenuScene::kItemCommand);
    } else {
      Choose(TRuxMenuScene::kSkillCommand);
      Press(Enter);  // The hero.
    }
    Press(Right);
    Press(Enter);
    ASSERT_EQ(scene->SubScreen, TRuxMenuScene::kTeleportList);
  }

  TRuxMapTree& tree = played.ownMapTree;  // The game's own.
  TRuxMap mapFile{5};
  TRuxgParty& party = battle.state->Party();

private:
  std::tuple<TRuxMapTree*, TRuxMap*> m_saved;
};

TEST_F(MenuTeleport, TheListNamesEachDestinationButTheEscapeEntry) {
  OpenList(false);
  const TRuxTeleportWindow& list = scene->TeleportWindow;
  EXPECT_EQ(list.X, 0);
  EXPECT_EQ(list.Y, 160);
  EXPECT_EQ(list.Width, 320);
  EXPECT_EQ(list.Height, 80);
  EXPECT_EQ(list.ItemCount, 2);
  EXPECT_FALSE(scene->SkillWindow.IsOpen());
  // "Bay" is three characters long, "Northern Summit" fifteen, in list order.
  const TOrlithSheet& sheet = list.WindowSheet;
  EXPECT_EQ(ColoursIn(sheet, 8, 10, 18, 13), std::set<int>{0});
  EXPECT_TRUE(ColoursIn(sheet, 8 + 24, 10, 100, 13).empty());
  EXPECT_EQ(ColoursIn(sheet, 168 + 24, 10, 60, 13), std::set<int>{0});
  EXPECT_TRUE(ColoursIn(sheet, 8, 26, 300, 13).empty());  // Nothing for the escape entry.
}

TEST_F(MenuTeleport, ChoosingADestinationPaysAndTakesThePartyThere) {
  for (bool byItem : {false, true}) {
    SCOPED_TRACE(byItem ? "item" : "skill");
    battle.SetScene(TRuxgSystem::kSceneMenu);
    battle.system->SetSwitch(9, 0);
    party.Direction = party.Facing = TRuxgCharacter::kUp;
    TRuxgPlayerItem& hero = battle.Actor(1);
    hero.RecoverAll();
    const int32_t sp = hero.Sp;
    OpenList(byItem);
    Press(Right);
    Press(Enter);
    EXPECT_EQ(battle.system->Scene, TRuxgSystem::kSceneField);
    EXPECT_FALSE(scene->Entered);
    EXPECT_EQ(party.MapID, 5);
    EXPECT_EQ(party.X, 7);
    EXPECT_EQ(party.Y, 8);
    EXPECT_EQ(party.Facing, TRuxgCharacter::kDown);
    EXPECT_EQ(battle.system->GetSwitch(9), 1);
    EXPECT_EQ(hero.Sp, byItem ? sp : sp - 4);
    EXPECT_EQ(battle.partyInfo->QuantityOf(kWing), byItem ? 0 : 1);
  }
}

TEST_F(MenuTeleport, CancelGoesBackToTheListThatLedThereAtItsPlace) {
  for (bool byItem : {false, true}) {
    SCOPED_TRACE(byItem ? "item" : "skill");
    scene->Reset();
    const int32_t sp = battle.Actor(1).Sp;
    OpenList(byItem);
    Press(Escape);
    EXPECT_FALSE(scene->TeleportWindow.IsOpen());
    const TRuxWindow& list =
        byItem ? static_cast<const TRuxWindow&>(scene->ItemWindow) : scene->SkillWindow;
    EXPECT_EQ(scene->SubScreen, byItem ? TRuxMenuScene::kItemList : TRuxMenuScene::kSkillList);
    EXPECT_TRUE(list.IsOpen());
    EXPECT_EQ(list.Index, 1);
    EXPECT_EQ(battle.Actor(1).Sp, sp);
    EXPECT_EQ(battle.partyInfo->QuantityOf(kWing), 1);
  }
}

}  // namespace
