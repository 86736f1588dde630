/*
 * Tests the shop's buying and selling limits and prices, and how the shop scene moves between its
 * menu, lists, quantity window and pause. The pure helpers are checked on their own first. The
 * fixture then builds a one-hero database with six items and registers a real shop scene. It
 * drives that scene frame by frame with key taps and routes the scene's outcome slot into a byte
 * the tests can read. The last test starts the shop from a script command and checks which script
 * branch the written outcome selects.
 */
#include "screens/LS_Shop.h"

#include <gtest/gtest.h>

#include <memory>

#include "interpreter/LGD_Scripter.h"
#include "interpreter/ScripterRig.h"
#include "shell/GameScenes.h"
#include "ui/RigGame.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_System.h"

namespace {

using namespace scriptertest;

// The limit is the smaller of what the gold buys (gold / price) and the room left below 99. For
// example, 250 gold at 100 with 98 held gives min(2, 1) = 1.
TEST(ShopArithmetic, BuyLimitAndSellPrice) {
  struct Case {
    int gold, price, held, limit;
  };
  const Case cases[] = {
      {250, 100, 98, 1},  // the room below 99 decides
      {250, 100, 0, 2},   // the gold decides
      {99, 100, 0, 0},    // the gold does not reach
      {0, 0, 10, 89},     // a free item: only the room
      {5, -3, 0, 99},     // a negative price counts as free
      {999999, 1, 99, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShopBuyLimit(c.gold, c.price, c.held), c.limit) << c.gold << " " << c.price;
  // Selling pays half the price, truncated toward zero: 15 gives 7 and -3 gives -1.
  EXPECT_EQ(ShopSellPrice(15), 7);
  EXPECT_EQ(ShopSellPrice(1), 0);
  EXPECT_EQ(ShopSellPrice(-3), -1);
}

class ShopScene : public ::testing::Test {
protected:
  // Herb and Sword are the priced goods. Leaf and Junk cost 0, so Junk cannot be sold. Club has a
  // negative attack bonus, to compare against the Sword's +10.
  enum : int { kHerb = 1, kSword = 2, kFree = 3, kJunk = 4, kShield = 5, kClub = 6 };

  ShopScene() {
    TRuxPlayerItem& hero = *rig.dataBase.Player().GetOrCreate(1);
    hero.Name = "Hero";
    hero.CharSetName = "Hero";
    rig.WritePicture("Hero", 288, 256, [](int, int) { return 1; });
    rig.dataBase.System().StartPartyCount = 1;
    rig.dataBase.System().StartParty = {1};
    const auto item = [this](int id, const char* name, int price, int type, int attack) {
      TRuxItemRecord& record = *rig.dataBase.Item().GetOrCreate(id);
      record.Name = name;
      record.Price = price;
      record.Type = uint8_t(type);
      record.AttackBonus = attack;
    };
    item(kHerb, "Herb", 15, TRuxItemRecord::kOrdinary, 0);
    item(kSword, "Sword", 100, TRuxItemRecord::kWeapon, 10);
    item(kFree, "Leaf", 0, TRuxItemRecord::kOrdinary, 0);
    item(kJunk, "Junk", 0, TRuxItemRecord::kOrdinary, 0);
    item(kShield, "Shield", 50, TRuxItemRecord::kShield, 0);
    item(kClub, "Club", 10, TRuxItemRecord::kWeapon, -5);
    // NewGame must run after the start party and items are set up, so that the hero joins the
    // party that the shop later reads.
    rig.saveData->NewGame();
    // The registry takes ownership of the scene, and the test keeps only a raw pointer to it. The
    // destructor unregisters the scene so that pointer never outlives the test.
    auto made = std::make_unique<TRuxShopScene>(played.game);
    shop = made.get();
    SetSceneObject(TRuxShopScene::kSceneNumber, std::move(made));
    // The slot starts at 7, so a test can tell whether the shop wrote 1 for no trade or 0 for a
    // trade.
    shop->OutcomeSlot = TRuxResultSlot([this] { return &slot; });
    rig.saveData->System().Scene = TRuxgSystem::kSceneShop;
  }
  ~ShopScene() override { SetSceneObject(TRuxShopScene::kSceneNumber, nullptr); }

  // One frame with the key newly pressed, then the key let go.
  void Tap(int key) {
    rig.Keys({key});
    Frame();
    // Releasing the key after the frame lets the next Tap count as a new press instead of a held
    // key.
    rig.Keys({});
  }
  void Frame() {
    shop->Update();
    // Once the scene has left the shop, it is no longer drawn.
    if (rig.saveData->System().Scene == TRuxgSystem::kSceneShop) shop->Draw();
  }

  TScripterRig rig;
  TRigGame played{rig.draw, rig.input, rig.dataBase, rig.mapTree, rig.map, *rig.saveData};
  TRuxShopScene* shop = nullptr;
  uint8_t slot = 7;
};

TEST_F(ShopScene, BuyingIsLimitedByGoldAndRoomAndMarksTheOutcome) {
  rig.saveData->PartyInfo().Gold = 250;
  rig.saveData->PartyInfo().AddItem(kSword, 98);
  // Kind 1 sells without a menu, so the first frame opens the buy list directly and writes 1 to
  // the slot.
  shop->ShopKind = 1;
  shop->Goods = {kSword, kHerb};
  Frame();
  EXPECT_TRUE(shop->Entered);
  EXPECT_EQ(shop->SubScreen, TRuxShopScene::kBuyList);
  EXPECT_EQ(slot, 1);
  Tap(VirtualKey::Enter);
  ASSERT_EQ(shop->SubScreen, TRuxShopScene::kBuyQuantity);
  // 250 gold would buy two swords, but 98 held leaves room for one.
  EXPECT_EQ(shop->NumberWindow.MaxQuantity, 1);
  // With a maximum of 1, neither Up nor Right can raise the quantity.
  Tap(VirtualKey::Up);
  Tap(VirtualKey::Right);
  EXPECT_EQ(shop->NumberWindow.Quantity, 1);
  Tap(VirtualKey::Enter);
  // One sword at 100 leaves 150 gold, and a single trade turns the slot to 0.
  EXPECT_EQ(rig.saveData->PartyInfo().Gold, 150);
  EXPECT_EQ(rig.saveData->PartyInfo().QuantityOf(kSword), 99);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(shop->SubScreen, TRuxShopScene::kBoughtPause);
  for (int frame = 0; frame < TRuxShopScene::kPauseFrames; ++frame) Frame();
  EXPECT_EQ(shop->SubScreen, TRuxShopScene::kBuyList);
  // 99 held: refused.
  Tap(VirtualKey::Enter);
  EXPECT_EQ(shop->SubScreen, TRuxShopScene::kBuyList);
  // Herbs: 150 gold pays for ten; down ten and up ten stay within 1..10.
  Tap(VirtualKey::Down);
  Tap(VirtualKey::Enter);
  ASSERT_EQ(shop->SubScreen, TRuxShopScene::kBuyQuantity);
  EXPECT_EQ(shop->NumberWindow.MaxQuantity, 10);
  Tap(VirtualKey::Down);
  EXPECT_EQ(shop->NumberWindow.Quantity, 1);
  Tap(VirtualKey::Up);
  Tap(VirtualKey::Up);
  EXPECT_EQ(shop->NumberWindow.Quantity, 10);
  Tap(VirtualKey::Escape);
  EXPECT_EQ(shop->SubScreen, TRuxShopScene::kBuyList);
  // Buy only: cancel in the list leaves the shop.
  Tap(VirtualKey::Escape);
  EXPECT_EQ(rig.saveData->System().Scene, TRuxgSystem::kSceneField);
  EXPECT_FALSE(shop->Entered);
  EXPECT_FALSE(shop->BuyWindow.IsOpen());
}

TEST_F(ShopScene, SellingPaysHalfAndRefusesWorthlessItems) {
  rig.saveData->PartyInfo().Gold = 0;
  rig.saveData->PartyInfo().AddItem(kHerb, 3);
  rig.saveData->PartyInfo().AddItem(kJunk, 1);
  // Kind 2 opens straight on the sell list, with the first held item selected.
  shop->ShopKind = 2;
  Frame();
  ASSERT_EQ(shop->SubScreen, TRuxShopScene::kSellList);
  ASSERT_EQ(shop->SellWindow.SelectedItem(), kHerb);
  Tap(VirtualKey::Enter);
  ASSERT_EQ(shop->SubScreen, TRuxShopScene::kSellQuantity);
  EXPECT_EQ(shop->NumberWindow.MaxQuantity, 3);
  // Up jumps to the maximum, which is the 3 herbs held.
  Tap(VirtualKey::Up);
  EXPECT_EQ(shop->NumberWindow.Quantity, 3);
  Tap(VirtualKey::Enter);
  // 3 herbs at 7 each give 21 gold.
  EXPECT_EQ(rig.saveData->PartyInfo().Gold, 21);
  EXPECT_EQ(rig.saveData->PartyInfo().QuantityOf(kHerb), 0);
  EXPECT_EQ(slot, 0);
  for (int frame = 0; frame < TRuxShopScene::kPauseFrames; ++frame) Frame();
  // Only the junk is left, and the cursor follows the shorter list onto it.
  ASSERT_EQ(shop->SubScreen, TRuxShopScene::kSellList);
  EXPECT_EQ(shop->SellWindow.SelectedItem(), kJunk);
  Tap(VirtualKey::Enter);
  // Junk is worth 0, so Enter leaves the list in place.
  EXPECT_EQ(shop->SubScreen, TRuxShopScene::kSellList);
  Tap(VirtualKey::Escape);
  EXPECT_EQ(rig.saveData->System().Scene, TRuxgSystem::kSceneField);
}

TEST_F(ShopScene, MenuShopWithoutGoodsLeavesTheOutcomeAtNoTrade) {
  shop->ShopKind = 0;
  Frame();
  EXPECT_EQ(shop->SubScreen, TRuxShopScene::kMenu);
  Tap(VirtualKey::Enter);
  ASSERT_EQ(shop->SubScreen, TRuxShopScene::kBuyList);
  // With no goods, the list still holds one entry whose item is 0, and choosing it is refused.
  EXPECT_EQ(shop->BuyWindow.ItemCount, 1);
  EXPECT_EQ(shop->BuyWindow.SelectedItem(), 0);
  Tap(VirtualKey::Enter);
  EXPECT_EQ(shop->SubScreen, TRuxShopScene::kBuyList);
  Tap(VirtualKey::Escape);
  EXPECT_EQ(shop->SubScreen, TRuxShopScene::kMenu);
  Tap(VirtualKey::Escape);
  EXPECT_EQ(rig.saveData->System().Scene, TRuxgSystem::kSceneField);
  // Nothing was traded, so the slot keeps the 1 written on entry.
  EXPECT_EQ(slot, 1);
}

TEST_F(ShopScene, EquipmentMarksAndWhoMayUseIt) {
  TRuxgPlayerItem& hero = *rig.saveData->PartyInfo().Member(0);
  // The Sword (+10) against an empty hand gives 0, and the Club (-5) gives 2. Once the Sword is
  // equipped, the Sword itself gives 3.
  EXPECT_EQ(ShopEquipMark(rig.dataBase, hero, kSword), 0);
  EXPECT_EQ(ShopEquipMark(rig.dataBase, hero, kClub), 2);
  hero.SetEquipmentRaw(0, kSword);
  EXPECT_EQ(ShopEquipMark(rig.dataBase, hero, kSword), 3);
  EXPECT_EQ(hero.EquipmentAt(0), kSword);  // the trial is undone
  EXPECT_EQ(ShopEquipMark(rig.dataBase, hero, kClub), 2);
  EXPECT_TRUE(ShopCanUse(hero, rig.dataBase.Item().Get(kShield)));
  // Two weapons rule out the shield for this actor.
  rig.dataBase.Player().Get(1).TwoWeapons = true;
  EXPECT_FALSE(ShopCanUse(hero, rig.dataBase.Item().Get(kShield)));
  TRuxItemRecord& sword = rig.dataBase.Item().Get(kSword);
  // Clearing actor 1's bit in the sword's actor set makes it unusable for the hero.
  sword.Actors.Set(1, 0);
  EXPECT_FALSE(ShopCanUse(hero, sword));
}

TEST_F(ShopScene, OpenShopCommandHandsOverGoodsAndTheCaseSlot) {
  rig.saveData->System().Scene = TRuxgSystem::kSceneField;
  rig.saveData->Scripter().StartList(
      0, Script({Cmd(ecOpenShop, 0, {1, 2, 9, 9, kHerb, kSword}), Cmd(ecShopTradedCase, 0),
                 SetVar(1, 1, 10), Cmd(ecShopNoTradeCase, 0), SetVar(1, 1, 20), EndIf(0)}));
  rig.Main().UpdateMain();
  ASSERT_EQ(rig.saveData->System().Scene, TRuxgSystem::kSceneShop);
  EXPECT_TRUE(rig.saveData->System().MessageFromEvent);
  // The command's first two parameters become the kind and the term set, and the trailing ones
  // become the goods.
  EXPECT_EQ(shop->ShopKind, 1);
  EXPECT_EQ(shop->TermSet, 2);
  EXPECT_EQ(shop->Goods, (std::vector<int32_t>{kHerb, kSword}));
  // Writing 0 marks a trade. Back on the field, the script takes the traded branch, which sets
  // variable 1 to 10 instead of 20.
  shop->OutcomeSlot.Write(0);
  rig.saveData->System().Scene = TRuxgSystem::kSceneField;
  rig.Main().UpdateMain();
  EXPECT_EQ(TScripterRig::Var(1), 10);
}

}  // namespace
