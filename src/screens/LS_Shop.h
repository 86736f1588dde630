// The shop: the party buys goods for their price and sells its own items for half.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/LS_Base.h"
#include "ui/GameMessage.h"
#include "ui/GameWindows.h"

class TRuxSystemGraphic;
class TRuxgPlayerItem;
class TRuxItemRecord;
class TRuxDataBase;

// The most of one item the party may hold; a purchase never goes beyond it.
inline constexpr int kShopMaxHeld = 99;

// How many of an item the gold pays for, and the room left below 99 held. A free
// (or negatively priced) item is limited only by the room.
int ShopBuyLimit(int32_t gold, int32_t price, int held);
// What one piece fetches: half the price, truncated toward zero.
int32_t ShopSellPrice(int32_t price);
// Whether the actor may use or wear the item: its actor list allows the actor (an
// actor past the list is allowed) and it is not a shield for a two-weapon fighter.
bool ShopCanUse(const TRuxgPlayerItem& actor, const TRuxItemRecord& item);
// The mark over a member for a piece of equipment: 0 stronger, 1 no change,
// 2 weaker, 3 already worn (unless the trial changes the sum). The actor's slots are
// tried and restored.
int ShopEquipMark(TRuxDataBase& dataBase, TRuxgPlayerItem& actor, int itemId);

// The goods with their prices; greyed when the gold does not reach or 99 are held.
class TRuxShopBuyItemWindow : public TRuxWindow {
public:
  TRuxShopBuyItemWindow(const TRuxWindowParts& parts, const std::vector<int32_t>& goods)
      : TRuxWindow(parts), Goods(goods) {}

  const std::vector<int32_t>& Goods;

  // 0 when the cursor stands past the goods.
  int SelectedItem() const;
  void Refresh() override;
  void DrawItem(int x, int y, int index) override;
};

// The party's inventory with the counts; items without a price are greyed.
class TRuxShopSellItemWindow : public TRuxWindow {
public:
  using TRuxWindow::TRuxWindow;

  // 0 when the party holds nothing.
  int SelectedItem() const;
  void Refresh() override;
  void DrawItem(int x, int y, int index) override;
};

// The quantity of a deal and its total; the arrow keys change the quantity.
class TRuxShopItemNumberWindow : public TRuxWindow {
public:
  using TRuxWindow::TRuxWindow;

  int32_t ItemId = 0;  // 0: an empty frame.
  int32_t Quantity = 0;
  int32_t MaxQuantity = 0;
  bool Selling = false;  // Prices are halved.

  void Refresh() override;
  void Update() override;
};

class TRuxShopScene : public TRuxScene {
public:
  static constexpr int kSceneNumber = 3;
  static constexpr int kPauseFrames = 30;
  enum : uint8_t {
    kMenu,
    kBuyList,
    kBuyQuantity,
    kBoughtPause,
    kSellList,
    kSellQuantity,
    kSoldPause
  };

  // The running game must outlive the scene.
  explicit TRuxShopScene(TRuxGame& game);

  void Reset() override;
  void Update() override;
  void Draw() override;

  uint8_t SubScreen = kMenu;
  bool Entered = false;
  TRuxWindow BackdropWindow;
  TRuxWindow TalkWindow;
  TRuxHelpWindow HelpWindow;
  TRuxShopBuyItemWindow BuyWindow;
  TRuxShopSellItemWindow SellWindow;
  TRuxShopItemNumberWindow NumberWindow;
  TRuxWindow PartyWindow;
  TRuxWindow PossessionWindow;
  TRuxGoldWindow GoldWindow;
  int32_t ShopKind = 0;  // 0 buy and sell, 1 buy only, 2 sell only.
  int32_t TermSet = 0;
  // Receives 1 on entry and 0 after the first deal.
  TRuxResultSlot OutcomeSlot;
  std::vector<int32_t> Goods;
  int32_t PauseCounter = 0;
  int32_t SellingItem = 0;
  int32_t TextX = 8;
  int32_t TextLength = 50;

private:
  void Enter();
  void Leave();
  // Text 1..11 of the shop's term set; empty without one.
  std::string_view ShopText(int text) const;
  void TalkLine(std::string_view text);
  void ShowMenu(bool first);
  void ShowPossession(int itemId);
  void StartBuying();
  void StartBuyQuantity();
  void Buy();
  void StartSelling();
  void StartSellQuantity();
  void Sell();
  void UpdateList(TRuxWindow& list, int selected, bool buying);
  void DrawParty(int itemId);

  // The gold as last shown; the gold window reads it.
  int32_t m_shownGold = 0;
  TRuxGame& m_game;
  TRuxSystemGraphic& m_graphic;
};
