// The shop: the party buys goods for their price and sells its own items for half.
#include "screens/LS_Shop.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "data/DataBaseObj.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithDraw.h"
#include "graphics/GR_System.h"
#include "world/LGD_Map.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

// Colour index for entries that cannot be chosen: goods the party cannot buy and items it cannot
// sell.
constexpr int kGreyColor = 3;

std::string Format(const char* format, int value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

bool Pressed(uint16_t set, int button) { return (set >> button) & 1u; }

}  // namespace

int ShopBuyLimit(int32_t gold, int32_t price, int held) {
  // A price of zero or less means gold sets no limit. Gold 250 at price 30 affords 8, and the room
  // left under kShopMaxHeld can lower that. At the cap the result is 0 or less.
  const int affordable = price < 1 ? kShopMaxHeld : gold / price;
  return std::min(affordable, kShopMaxHeld - held);
}

// Integer division rounds down: a price of 15 sells for 7, and a price of 1 for nothing.
int32_t ShopSellPrice(int32_t price) { return price / 2; }

bool ShopCanUse(const TRuxgPlayerItem& actor, const TRuxItemRecord& item) {
  if (item.Type == TRuxItemRecord::kShield && actor.HasTwoWeapons()) return false;
  // An actor whose ID lies beyond the item's actor list counts as able: with a list of 4 actors,
  // actor 6 can use it.
  return item.Actors.Count() < actor.ID || item.UsableBy(actor.ID);
}

int ShopEquipMark(TRuxDataBase& dataBase, TRuxgPlayerItem& actor, int itemId) {
  const TRuxItemRecord& item = dataBase.Item().Get(itemId);
  // Returns 0 when the item raises the actor's parameter total, 2 when it lowers it, and otherwise
  // 1, or 3 if the actor already wears it.
  int mark = actor.HasEquipped(itemId) ? 3 : 1;
  std::array<int, 5> saved{};
  // All five slots are saved because SetEquipmentRaw may change more than the target slot; restore
  // puts every slot back so the trial leaves the actor as it was.
  for (int slot = 0; slot < 5; ++slot) saved[size_t(slot)] = actor.EquipmentAt(slot);
  const int sum = actor.ParameterSum();
  const auto restore = [&] {
    for (int slot = 0; slot < 5; ++slot) actor.SetEquipmentRaw(slot, saved[size_t(slot)]);
  };
  actor.SetEquipmentRaw(item.EquipSlot(), itemId);
  if (actor.ParameterSum() > sum) mark = 0;
  if (actor.ParameterSum() < sum) mark = 2;
  restore();
  // A second weapon may make the fighter stronger where the first hand did not.
  if (item.IsWeapon() && actor.HasTwoWeapons()) {
    // Slot 1 is tried as the second hand. This test can only improve the mark to 0, never worsen
    // it to 2.
    actor.SetEquipmentRaw(1, itemId);
    if (actor.ParameterSum() > sum) mark = 0;
    restore();
  }
  return mark;
}

// ---- TRuxShopBuyItemWindow ----

int TRuxShopBuyItemWindow::SelectedItem() const {
  // An index outside the goods list, as with an empty list, gives item 0, which the scene treats
  // as nothing selected.
  return Index >= 0 && Index < int(Goods.size()) ? Goods[size_t(Index)] : 0;
}

void TRuxShopBuyItemWindow::Refresh() {
  SetCursorActive(true);
  // At least one row, so an empty goods list still has a place for the cursor.
  ItemCount = std::max(1, int(Goods.size()));
  TRuxWindow::Refresh();
}

void TRuxShopBuyItemWindow::DrawItem(int x, int y, int index) {
  if (index < 0 || index >= int(Goods.size())) return;
  const int itemId = Goods[size_t(index)];
  const TRuxItemRecord& item = Parts.DataBase().Item().Get(itemId);
  // The same two tests decide in UpdateList whether Decision is refused, so a grey entry always
  // buzzes.
  const bool refused = Parts.State().PartyInfo().Gold < item.Price ||
                       Parts.State().PartyInfo().QuantityOf(itemId) >= kShopMaxHeld;
  const int color = refused ? kGreyColor : 0;
  DrawText(x, y, false, color, item.Name);
  DrawText(x + 132, y, false, color, Format("%6d", item.Price));
}

// ---- TRuxShopSellItemWindow ----

int TRuxShopSellItemWindow::SelectedItem() const {
  // With no item kinds the index is not used at all and the result is 0.
  return Parts.State().PartyInfo().ItemKindCount == 0 ? 0
                                                      : Parts.State().PartyInfo().ItemIDAt(Index);
}

void TRuxShopSellItemWindow::Refresh() {
  SetCursorActive(true);
  ItemCount = Parts.State().PartyInfo().ItemKindCount;
  // Selling the last of the last kind shrinks the list: with 5 kinds and Index 4, selling that
  // item leaves 4 kinds and Index 3.
  if (Index >= ItemCount && Index > 0) Index = ItemCount - 1;
  TRuxWindow::Refresh();
}

void TRuxShopSellItemWindow::DrawItem(int x, int y, int index) {
  if (index < 0 || index >= Parts.State().PartyInfo().ItemKindCount) return;
  const TRuxItemRecord& item =
      Parts.DataBase().Item().Get(Parts.State().PartyInfo().ItemIDAt(index));
  // Items priced zero or less are greyed; UpdateList refuses to sell an item priced exactly 0.
  const int color = item.Price <= 0 ? kGreyColor : 0;
  DrawText(x, y, false, color, item.Name);
  DrawText(x + 120, y, false, color, Format(": %2d", Parts.State().PartyInfo().ItemCountAt(index)));
}

// ---- TRuxShopItemNumberWindow ----

void TRuxShopItemNumberWindow::Refresh() {
  TRuxWindow::Refresh();
  // During the pause after a trade ItemId is 0, so only the empty frame is shown.
  if (ItemId <= 0) return;
  ComposeItem(0, true);
  const TRuxItemRecord& item = Parts.DataBase().Item().Get(ItemId);
  const int32_t unit = Selling ? ShopSellPrice(item.Price) : item.Price;
  const std::string& currency = Parts.DataBase().Vocabulary().Term(TRuxTerm::Currency);
  // The currency label is 6 pixels per byte; both the total and the label move left by its width.
  // With a 2-byte label, the total is drawn at 128 and the label at 164.
  const int shift = 6 * int(currency.size());
  DrawText(8, 40, true, 0, item.Name);
  DrawText(140, 40, true, 0, "x ");
  DrawText(158, 40, true, 0, Format("%2d", Quantity));
  DrawText(140 - shift, 72, true, 0, Format("%6d", Quantity * unit));
  DrawText(176 - shift, 72, true, 1, currency);
}

void TRuxShopItemNumberWindow::Update() {
  TRuxWindow::Update();
  const uint16_t repeat = Parts.Input().Repeat();
  int q = Quantity;
  // All four keys apply in the same frame before the clamp. Quantity 5 with maximum 8 and Up gives
  // 15, clamped to 8. A maximum below 1 still leaves 1.
  if (Pressed(repeat, InputButton::Right)) q += 1;
  if (Pressed(repeat, InputButton::Left)) q -= 1;
  if (Pressed(repeat, InputButton::Up)) q += 10;
  if (Pressed(repeat, InputButton::Down)) q -= 10;
  q = std::max(1, std::min(q, int(MaxQuantity)));
  // Sound and redraw happen only on a change, so holding a key at a limit is silent.
  if (q != Quantity) {
    Parts.State().System().PlaySystemSound(ssCursor);
    Quantity = q;
    Refresh();
  }
}

// ---- TRuxShopScene ----

TRuxShopScene::TRuxShopScene(TRuxGame& game)
    : BackdropWindow(game),
      TalkWindow(game),
      HelpWindow(game),
      BuyWindow(game, Goods),
      SellWindow(game),
      NumberWindow(game),
      PartyWindow(game),
      PossessionWindow(game),
      GoldWindow(game, m_shownGold),
      m_game(game),
      m_graphic(game.State().System().SystemGraphic) {}

void TRuxShopScene::Reset() {
  TRuxScene::Reset();
  Entered = false;
  // The casts give the list one element type; all nine windows are closed so the next Enter starts
  // from closed windows.
  for (TRuxWindow* window :
       {&BackdropWindow, &TalkWindow, static_cast<TRuxWindow*>(&HelpWindow),
        static_cast<TRuxWindow*>(&BuyWindow), static_cast<TRuxWindow*>(&SellWindow),
        static_cast<TRuxWindow*>(&NumberWindow), &PartyWindow, &PossessionWindow,
        static_cast<TRuxWindow*>(&GoldWindow)})
    window->Close();
}

// The term set's texts are numbered 1..11 in their order.
std::string_view TRuxShopScene::ShopText(int text) const {
  // The texts are used in this order: 1 or 2 for the greeting, 3 to 5 for the menu entries, then 6
  // to 11 for the buy prompt, quantity prompt, bought line, sell prompt, quantity prompt and sold
  // line.
  const TRuxVocabularyShop* terms = m_game.DataBase().Vocabulary().ShopTerms(TermSet);
  if (!terms || text < 1 || text > TRuxVocabularyShop::kCount) return {};
  return terms->Text(text - 1);
}

void TRuxShopScene::TalkLine(std::string_view text) {
  // Refresh clears the talk window, so the line replaces whatever was shown; it is cut to
  // TextLength bytes.
  TalkWindow.Refresh();
  TalkWindow.DrawText(TextX, 8, true, 0, text.substr(0, size_t(TextLength)));
}

void TRuxShopScene::Enter() {
  if (TOrlithBoard* board = m_game.Draw().ScreenBoard())
    board->FillColor(board->GetRect(), 0, 0, 0);
  // The gold window draws m_shownGold, which changes only here and after a trade.
  m_shownGold = m_game.State().PartyInfo().Gold;
  HelpWindow.Open(0, 0, 320, 32, false);
  BackdropWindow.Open(0, 32, 320, 128, false);
  TalkWindow.Open(0, 160, 320, 80, false);
  BuyWindow.Open(0, 32, 184, 128, false);
  // Set before Open, so the sell list is laid out in two columns from the start.
  SellWindow.Columns = 2;
  SellWindow.Open(0, 32, 320, 128, false);
  NumberWindow.Open(0, 32, 184, 128, false);
  NumberWindow.SetCursorActive(true);
  // The number window's cursor covers the quantity digits that Refresh draws at (158, 40).
  NumberWindow.LeftMargin = 158;
  NumberWindow.TopMargin = 40;
  NumberWindow.ItemWidth = 12;
  NumberWindow.ItemCount = 1;
  PartyWindow.Open(184, 32, 136, 48, false);
  PossessionWindow.Open(184, 80, 136, 48, false);
  GoldWindow.OpenAndRefresh(184, 128, 136, 32, false);
  const bool face = m_game.State().System().FaceVisible();
  // A face on the left pushes the text to x 80 and shortens lines from 50 bytes to 38.
  TextX = face && m_game.State().System().FaceRight == 0 ? 80 : 8;
  TextLength = face ? 38 : 50;
  Entered = true;
  // ShopKind 0 opens on the menu, 1 goes straight to buying and 2 straight to selling; any other
  // value leaves SubScreen as it was.
  if (ShopKind == 0) ShowMenu(true);
  else if (ShopKind == 1) StartBuying();
  else if (ShopKind == 2) StartSelling();
  // The slot holds 1 from entry until a purchase or sale writes 0.
  if (OutcomeSlot.IsSet()) OutcomeSlot.Write(1);
  for (int k = 0; k < m_game.State().PartyInfo().MemberCount; ++k)
    m_game.State().Map().CharSetGraphic().Use(m_game.State().PartyInfo().Member(k)->SpriteName());
  FadeIn(20);
}

void TRuxShopScene::Leave() {
  FadeOut(20);
  if (TOrlithBoard* board = m_game.Draw().ScreenBoard()) {
    board->FillColor(board->GetRect(), 0, 0, 0);
    m_game.Draw().Present();
  }
  // Reset clears Entered, so the next visit calls Enter and rebuilds the layout.
  Reset();
  m_game.State().System().Scene = TRuxgSystem::kSceneField;
}

void TRuxShopScene::ShowMenu(bool first) {
  SubScreen = kMenu;
  HelpWindow.SetText("");
  TalkWindow.Refresh();
  const auto line = [this](int y, std::string_view text) {
    TalkWindow.DrawText(TextX, y, true, 0, text.substr(0, size_t(TextLength)));
  };
  // The greeting uses text 1 on entry and text 2 when coming back from buying or selling.
  line(8, ShopText(first ? 1 : 2));
  // Each entry is indented two spaces, leaving room for the cursor at TextX + 6.
  for (int n = 0; n < 3; ++n) line(24 + 16 * n, "  " + std::string(ShopText(3 + n)));
  const bool face = m_game.State().System().FaceVisible();
  TalkWindow.LeftMargin = TextX + 6;
  TalkWindow.ItemWidth = face ? 220 : 292;
  // The cursor's first row sits one cursor height below the greeting line at y 8.
  TalkWindow.TopMargin = TalkWindow.CursorHeight + 8;
  TalkWindow.ItemCount = 3;
  TalkWindow.SetCursorActive(true);
}

void TRuxShopScene::ShowPossession(int itemId) {
  // Item 0 clears the help text and shows 0 held and 0 equipped.
  HelpWindow.SetText(
      itemId != 0 ? std::string_view(m_game.DataBase().Item().Get(itemId).Description) : "");
  PossessionWindow.Refresh();
  const TRuxVocabulary& terms = m_game.DataBase().Vocabulary();
  PossessionWindow.DrawText(8, 8, true, 1, terms.Term(TRuxTerm::Possessed));
  PossessionWindow.DrawText(8, 24, true, 1, terms.Term(TRuxTerm::Equipped));
  const int held = itemId != 0 ? m_game.State().PartyInfo().QuantityOf(itemId) : 0;
  const int worn = itemId != 0 ? m_game.State().PartyInfo().EquippedCount(itemId) : 0;
  PossessionWindow.DrawText(116, 8, true, 0, Format("%2d", held));
  PossessionWindow.DrawText(116, 24, true, 0, Format("%2d", worn));
}

void TRuxShopScene::StartBuying() {
  SubScreen = kBuyList;
  TalkLine(ShopText(6));
  BuyWindow.Refresh();
  ShowPossession(BuyWindow.SelectedItem());
}

void TRuxShopScene::StartBuyQuantity() {
  SubScreen = kBuyQuantity;
  TalkLine(ShopText(7));
  const int itemId = BuyWindow.SelectedItem();
  NumberWindow.Selling = false;
  NumberWindow.ItemId = itemId;
  NumberWindow.Quantity = 1;
  // Gold 250, price 30 and room for 20 give a maximum of 8; NumberWindow then clamps the quantity
  // to that.
  NumberWindow.MaxQuantity =
      ShopBuyLimit(m_game.State().PartyInfo().Gold, m_game.DataBase().Item().Get(itemId).Price,
                   m_game.State().PartyInfo().QuantityOf(itemId));
  NumberWindow.Refresh();
}

void TRuxShopScene::Buy() {
  const int n = NumberWindow.Quantity;
  const int itemId = NumberWindow.ItemId;
  // The quantity was capped by ShopBuyLimit, so the cost stays within the party's gold.
  m_game.State().PartyInfo().RemoveGold(n * m_game.DataBase().Item().Get(itemId).Price);
  m_game.State().PartyInfo().AddItem(itemId, n);
  SubScreen = kBoughtPause;
  TalkLine(ShopText(8));
  m_shownGold = m_game.State().PartyInfo().Gold;
  GoldWindow.Refresh();
  ShowPossession(itemId);
  BuyWindow.Refresh();
  if (OutcomeSlot.IsSet()) OutcomeSlot.Write(0);
  // Clearing ItemId blanks the number window during the pause that follows.
  NumberWindow.ItemId = 0;
  NumberWindow.Refresh();
  PauseCounter = kPauseFrames;
}

void TRuxShopScene::StartSelling() {
  SubScreen = kSellList;
  TalkLine(ShopText(9));
  SellWindow.Refresh();
  ShowPossession(SellWindow.SelectedItem());
}

void TRuxShopScene::StartSellQuantity() {
  SubScreen = kSellQuantity;
  TalkLine(ShopText(10));
  const int itemId = SellWindow.SelectedItem();
  NumberWindow.Selling = true;
  NumberWindow.ItemId = itemId;
  NumberWindow.Quantity = 1;
  // Only items the party holds can be sold, so the maximum is the full count held.
  NumberWindow.MaxQuantity = m_game.State().PartyInfo().QuantityOf(itemId);
  NumberWindow.Refresh();
  // SellingItem is kept for DrawParty during the quantity and pause screens, because the sell
  // list's selection can move once the list shrinks.
  SellingItem = itemId;
}

void TRuxShopScene::Sell() {
  const int n = NumberWindow.Quantity;
  const int itemId = NumberWindow.ItemId;
  // Three of an item priced 15 bring 3 * 7 = 21.
  m_game.State().PartyInfo().AddGold(n * ShopSellPrice(m_game.DataBase().Item().Get(itemId).Price));
  m_game.State().PartyInfo().RemoveItem(itemId, n);
  SubScreen = kSoldPause;
  TalkLine(ShopText(11));
  m_shownGold = m_game.State().PartyInfo().Gold;
  GoldWindow.Refresh();
  if (OutcomeSlot.IsSet()) OutcomeSlot.Write(0);
  ShowPossession(itemId);
  SellWindow.Refresh();
  NumberWindow.ItemId = 0;
  NumberWindow.Refresh();
  PauseCounter = kPauseFrames;
}

void TRuxShopScene::UpdateList(TRuxWindow& list, int selected, bool buying) {
  list.Update();
  const int now = buying ? BuyWindow.SelectedItem() : SellWindow.SelectedItem();
  // selected is read before list.Update, so the possession window is redrawn only when the cursor
  // lands on a different item.
  if (now != selected) ShowPossession(now);
  const uint16_t trigger = m_game.Input().Trigger();
  if (Pressed(trigger, InputButton::Decision)) {
    bool allowed = false;
    if (now != 0) {
      const TRuxItemRecord& item = m_game.DataBase().Item().Get(now);
      // Buying needs enough gold and room under the cap; selling refuses only items priced 0.
      allowed = buying ? m_game.State().PartyInfo().Gold >= item.Price &&
                             m_game.State().PartyInfo().QuantityOf(now) != kShopMaxHeld
                       : item.Price != 0;
    }
    if (!allowed) {
      m_game.State().System().PlaySystemSound(ssBuzzer);
      return;
    }
    m_game.State().System().PlaySystemSound(ssDecision);
    if (buying) StartBuyQuantity();
    else StartSellQuantity();
  } else if (Pressed(trigger, InputButton::Cancel)) {
    m_game.State().System().PlaySystemSound(ssCancel);
    // A shop opened straight into buying or selling has no menu to return to, so Cancel leaves it.
    if (ShopKind != 0) Leave();
    else ShowMenu(false);
  }
}

void TRuxShopScene::Update() {
  if (!Entered) Enter();
  // Trigger is read once per frame and shared by every sub-screen.
  const uint16_t trigger = m_game.Input().Trigger();
  const bool decision = Pressed(trigger, InputButton::Decision);
  const bool cancel = Pressed(trigger, InputButton::Cancel);
  switch (SubScreen) {
  case kMenu:
    TalkWindow.Update();
    if (decision) {
      m_game.State().System().PlaySystemSound(ssDecision);
      // Index 2, the third entry, leaves the shop.
      if (TalkWindow.Index == 0) StartBuying();
      else if (TalkWindow.Index == 1) StartSelling();
      else Leave();
    } else if (cancel) {
      m_game.State().System().PlaySystemSound(ssCancel);
      Leave();
    }
    break;
  case kBuyList: UpdateList(BuyWindow, BuyWindow.SelectedItem(), true); break;
  case kSellList: UpdateList(SellWindow, SellWindow.SelectedItem(), false); break;
  case kBuyQuantity:
  case kSellQuantity:
    NumberWindow.Update();
    if (decision) {
      m_game.State().System().PlaySystemSound(ssDecision);
      if (SubScreen == kBuyQuantity) Buy();
      else Sell();
    } else if (cancel) {
      m_game.State().System().PlaySystemSound(ssCancel);
      if (SubScreen == kBuyQuantity) StartBuying();
      else StartSelling();
    }
    break;
  case kBoughtPause:
  case kSoldPause:
    // After a trade the result line stays for kPauseFrames frames, then the same list returns.
    if (PauseCounter > 0) --PauseCounter;
    if (PauseCounter == 0) {
      if (SubScreen == kBoughtPause) StartBuying();
      else StartSelling();
    }
    break;
  default: break;
  }
}

void TRuxShopScene::DrawParty(int itemId) {
  TOrlithBoard* board = m_game.Draw().ScreenBoard();
  if (!board) return;
  TRuxCharSetGraphic& cache = m_game.State().Map().CharSetGraphic();
  const int frames = m_game.State().System().FrameCount;
  const TRuxItemRecord* item = itemId != 0 ? &m_game.DataBase().Item().Get(itemId) : nullptr;
  for (int k = 0; k < m_game.State().PartyInfo().MemberCount; ++k) {
    TRuxgPlayerItem& actor = *m_game.State().PartyInfo().Member(k);
    // With no item selected every member counts as usable.
    const bool usable = !item || ShopCanUse(actor, *item);
    cache.Greyed = !usable;
    // A member who can use the item walks, changing pattern every 12 frames (frame 30 gives
    // pattern 2); one who cannot stands still in pattern 1 and is greyed.
    const int pattern = usable ? (frames / 12) % 4 : 1;
    const int sheet = cache.IndexOf(actor.SpriteName());
    cache.Translucency = actor.SpriteTranslucency();
    // A tint of the map's screen must not colour the figures.
    if (TOrlithSheet* picture = cache.SheetAt(sheet)) picture->ScreenTone.ResetColors(true);
    cache.DrawCharacter(*board, 200 + 32 * k, 68, 0, pattern, 2, actor.SpriteIndex(), sheet);
    // The mark shows only over members who can use the item, and only for items that have an
    // equipment slot.
    if (item && usable && item->EquipSlot() >= 0)
      m_graphic.DrawSymbol(*board, 208 + 32 * k, 60, (frames / 8) % 4,
                           ShopEquipMark(m_game.DataBase(), actor, itemId));
  }
  // Greyed is only true when an item is selected, so it is reset only in that case, leaving the
  // cache ungreyed for other drawing.
  if (item) cache.Greyed = false;
}

void TRuxShopScene::Draw() {
  if (!Entered) return;
  HelpWindow.Draw();
  if (SubScreen == kMenu) {
    BackdropWindow.Draw();
    TalkWindow.Draw();
  } else {
    TalkWindow.Draw();
    if (SubScreen == kBuyList) BuyWindow.Draw();
    else if (SubScreen == kSellList) SellWindow.Draw();
    else NumberWindow.Draw();
    // The sell list spans the full 320-pixel width, so the party, possession and gold windows are
    // left out while it is shown.
    if (SubScreen != kSellList) {
      PartyWindow.Draw();
      PossessionWindow.Draw();
      GoldWindow.Draw();
      const bool selling = SubScreen == kSellQuantity || SubScreen == kSoldPause;
      DrawParty(selling ? SellingItem : BuyWindow.SelectedItem());
    }
  }
  TOrlithBoard* board = m_game.Draw().ScreenBoard();
  if (board && m_game.State().System().FaceVisible() &&
      !m_game.State().System().FaceSheet.Empty()) {
    TOrlithSheet& face = m_game.State().System().FaceSheet;
    // The face sits at y 176 inside the talk window, left at x 16 or right at x 256, matching
    // where Enter moves the text.
    board->Draw(m_game.State().System().FaceRight ? 256 : 16, 176, face.GetRect(), face);
  }
}
