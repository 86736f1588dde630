#include <gtest/gtest.h>

#include <vector>

#include "screens/MenuRig.h"

namespace {

using menutest::ColoursIn;
using VirtualKey::Down, VirtualKey::Enter, VirtualKey::Escape, VirtualKey::Left, VirtualKey::Right;

constexpr int kSword = 5, kClub = 6, kShield = 7, kAxe = 9, kGreatSword = 10;

// The hero holds the club (attack +3) and the shield (defense +5); the party carries two
// swords (attack +10), an axe only the second actor may use, a two-handed great sword
// (attack +20) and a medicine that fits no slot.
class MenuEquipment : public menutest::MainMenu {
protected:
  void SetUp() override {
    MainMenu::SetUp();
    auto make = [this](int id, uint8_t type, const char* description) -> TRuxItemRecord& {
      TRuxItemRecord& item = battle.db.Item().Get(id);
      item.Type = type;
      item.Description = description;
      return item;
    };
    make(kSword, TRuxItemRecord::kWeapon, "Sword").AttackBonus = 10;
    make(kClub, TRuxItemRecord::kWeapon, "Club").AttackBonus = 3;
    make(kShield, TRuxItemRecord::kShield, "Shield").DefenseBonus = 5;
    make(kAxe, TRuxItemRecord::kWeapon, "Axe").Actors.Set(1, 0);
    TRuxItemRecord& great = make(kGreatSword, TRuxItemRecord::kWeapon, "Great");
    great.AttackBonus = 20;
    great.TwoHanded = 1;
    Medicine(1);
    hero().SetEquipmentRaw(0, kClub);
    hero().SetEquipmentRaw(1, kShield);
    for (int id : {1, kSword, kSword, kAxe, kGreatSword}) battle.partyInfo->AddItem(id, 1);
    TRuxVocabulary& terms = battle.db.Vocabulary();
    for (int id = 132; id <= 140; ++id) terms.SetTerm(id, "Term" + std::to_string(id));
  }

  TRuxgPlayerItem& hero() { return battle.Actor(1); }
  TRuxEquipWindow& equip() { return scene->EquipWindow; }

  // From the commands through the party panel to the equipment of the member at position.
  void OpenEquipment(int position = 0) {
    Choose(TRuxMenuScene::kEquipCommand);
    ASSERT_TRUE(scene->PartyPanel.CursorActive);
    Press(Down, position);
    Press(Enter);
    ASSERT_EQ(scene->SubScreen, TRuxMenuScene::kEquipment);
  }
  // The colours of the previewed value of parameter k (attack, defense, spirit, agility).
  std::set<int> NewValueColours(int k) {
    return ColoursIn(equip().ParameterWindow.WindowSheet, 98, 26 + 16 * k, 18, 13);
  }
  std::vector<int> Slots() {
    std::vector<int> slots;
    for (int slot = 0; slot < 5; ++slot) slots.push_back(hero().EquipmentAt(slot));
    return slots;
  }
};

TEST_F(MenuEquipment, OpensItsFourWindowsAndListsWhatFitsTheSlot) {
  OpenEquipment();
  EXPECT_EQ(equip().ActorId, 1);
  struct Box {
    const char* name;
    const TRuxWindow& window;
    int x, y, width, height;
  };
  const Box boxes[] = {{"help", equip().HelpWindow, 0, 0, 320, 32},
                       {"parameters", equip().ParameterWindow, 0, 32, 124, 96},
                       {"slots", equip().SlotWindow, 124, 32, 196, 96},
                       {"candidates", equip(), 0, 128, 320, 112}};
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.name);
    EXPECT_TRUE(box.window.IsOpen());
    EXPECT_EQ(box.window.X, box.x);
    EXPECT_EQ(box.window.Y, box.y);
    EXPECT_EQ(box.window.Width, box.width);
    EXPECT_EQ(box.window.Height, box.height);
  }
  // The slot panel chooses; its help is the item in the slot.
  EXPECT_TRUE(equip().SlotWindow.CursorActive);
  EXPECT_FALSE(equip().CursorActive);
  EXPECT_EQ(equip().HelpWindow.Text, "Club");
  // Weapons the hero may use, then the empty choice; no axe, shield or medicine.
  ASSERT_EQ(equip().ItemCount, 3);
  EXPECT_EQ(hero().EquippableAt(0, 0), kSword);
  EXPECT_EQ(hero().EquippableAt(0, 1), kGreatSword);
  const TOrlithSheet& list = equip().WindowSheet;
  EXPECT_EQ(ColoursIn(list, 8, 10, 140, 13), std::set<int>{0});  // The sword and its count.
  EXPECT_TRUE(ColoursIn(list, 168, 26, 140, 13).empty());        // The empty choice shows nothing.
  const TOrlithSheet& slots = equip().SlotWindow.WindowSheet;
  EXPECT_EQ(ColoursIn(slots, 8, 10, 50, 13), std::set<int>{1});    // A label...
  EXPECT_EQ(ColoursIn(slots, 68, 10, 100, 13), std::set<int>{0});  // ...and the club.
  EXPECT_TRUE(ColoursIn(slots, 68, 42, 100, 13).empty());          // No armor.
  EXPECT_TRUE(NewValueColours(0).empty());  // No preview while the slots choose.

  Press(Down);  // The shield's slot lists shields.
  EXPECT_EQ(equip().Slot, 1);
  EXPECT_EQ(equip().ItemCount, 1);  // None carried: only the empty choice.
}

TEST_F(MenuEquipment, TheListPreviewsEachCandidateAndCancelPutsEverythingBack) {
  OpenEquipment();
  const int32_t attack = hero().Attack(), defense = hero().Defense();
  const std::vector<int> before = Slots();
  Press(Enter);  // The weapon slot.
  ASSERT_TRUE(equip().CursorActive);
  ASSERT_FALSE(equip().SlotWindow.CursorActive);
  Frame();
  struct Step {
    const char* name;
    int key;
    int weapon, shield;
    int32_t attack, defense;
    int attackColour, defenseColour;
  };
  const Step steps[] = {
      {"the sword", 0, kSword, kShield, attack + 7, defense, 2, 0},
      // Both hands: the shield is off while previewed.
      {"the great sword", Right, kGreatSword, 0, attack + 17, defense - 5, 2, 3},
      {"the sword again", Left, kSword, kShield, attack + 7, defense, 2, 0},
      {"the empty choice", Down, 0, kShield, attack - 3, defense, 3, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.key) Press(step.key);
    EXPECT_EQ(hero().EquipmentAt(0), step.weapon);
    EXPECT_EQ(hero().EquipmentAt(1), step.shield);
    EXPECT_EQ(hero().Attack(), step.attack);
    EXPECT_EQ(hero().Defense(), step.defense);
    EXPECT_EQ(NewValueColours(0), std::set<int>{step.attackColour});
    EXPECT_EQ(NewValueColours(1), std::set<int>{step.defenseColour});
    EXPECT_EQ(equip().ParameterWindow.OldValues[0], attack);
  }
  Press(Escape);
  EXPECT_EQ(Slots(), before);
  EXPECT_EQ(battle.partyInfo->QuantityOf(kSword), 2);
  EXPECT_EQ(battle.partyInfo->QuantityOf(kClub), 0);
  EXPECT_TRUE(equip().SlotWindow.CursorActive);
  EXPECT_FALSE(equip().CursorVisible);
  EXPECT_TRUE(NewValueColours(0).empty());
  EXPECT_EQ(scene->SubScreen, TRuxMenuScene::kEquipment);
}

TEST_F(MenuEquipment, ADecisionEquipsThroughTheInventory) {
  OpenEquipment();
  Press(Enter);
  Press(Right);
  Press(Enter);  // The great sword: the club and the shield go back to the inventory.
  EXPECT_EQ(Slots(), (std::vector<int>{kGreatSword, 0, 0, 0, 0}));
  EXPECT_EQ(battle.partyInfo->QuantityOf(kGreatSword), 0);
  EXPECT_EQ(battle.partyInfo->QuantityOf(kClub), 1);
  EXPECT_EQ(battle.partyInfo->QuantityOf(kShield), 1);
  EXPECT_TRUE(equip().SlotWindow.CursorActive);
  EXPECT_EQ(equip().ParameterWindow.OldValues[0], hero().Attack());
  EXPECT_EQ(equip().ItemCount, 3);  // Sword, club, the empty choice.
  EXPECT_TRUE(ColoursIn(equip().SlotWindow.WindowSheet, 68, 26, 100, 13).empty());

  Press(Enter);
  Press(Down);  // The empty choice, below the sword.
  Press(Enter);
  EXPECT_EQ(hero().EquipmentAt(0), 0);
  EXPECT_EQ(battle.partyInfo->QuantityOf(kGreatSword), 1);

  Press(Escape);  // Closes the screen: back to the commands with the panel rewritten.
  EXPECT_EQ(scene->SubScreen, TRuxMenuScene::kCommands);
  EXPECT_FALSE(equip().IsOpen());
  EXPECT_FALSE(equip().SlotWindow.IsOpen());
  EXPECT_TRUE(scene->PartyPanel.IsOpen());
  EXPECT_TRUE(scene->CommandWindow.CursorActive);
}

TEST_F(MenuEquipment, TwoWeaponsAndFixedEquipmentChangeWhatTheSecondSlotTakes) {
  struct Case {
    const char* name;
    bool twoWeapons, fixed;
    int secondSlotChoices;  // Of the second actor, who may use the axe too.
    bool sameLabelAsWeapon;
  };
  const Case cases[] = {
      {"shield", false, false, 1, false},
      {"second weapon", true, false, 4, true},
      {"fixed", false, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRuxPlayerItem& record = battle.db.Player().Get(2);
    record.TwoWeapons = c.twoWeapons;
    record.LockEquipment = c.fixed;
    battle.SetScene(TRuxgSystem::kSceneMenu);
    scene->Reset();
    OpenEquipment(1);
    ASSERT_EQ(equip().ActorId, 2);
    Press(Down);
    EXPECT_EQ(equip().ItemCount, c.secondSlotChoices);
    const TOrlithSheet& slots = equip().SlotWindow.ContentSheet;  // Text only, without the cursor.
    bool same = true;
    for (int y = 10; y < 23; ++y)
      for (int x = 8; x < 60; ++x) same = same && slots.ScanLine(y)[x] == slots.ScanLine(y + 16)[x];
    EXPECT_EQ(same, c.sameLabelAsWeapon);
    Press(Enter);  // Fixed equipment refuses; the slots keep choosing.
    EXPECT_EQ(equip().CursorActive, !c.fixed);
    EXPECT_EQ(equip().SlotWindow.CursorActive, c.fixed);
    if (!c.fixed) Press(Escape);
    Press(Escape);
    EXPECT_EQ(scene->SubScreen, TRuxMenuScene::kCommands);
  }
}

TEST_F(MenuEquipment, LeftAndRightGoThroughThePartyAndWrapAround) {
  OpenEquipment();
  Press(Down, 2);  // The armor slot stays chosen across actors.
  struct Step {
    int key, actor;
  };
  for (const Step& step : {Step{Left, 2}, Step{Left, 1}, Step{Right, 2}, Step{Right, 1}}) {
    Press(step.key);
    EXPECT_EQ(equip().ActorId, step.actor);
    EXPECT_EQ(equip().Slot, 2);
    EXPECT_EQ(equip().ParameterWindow.OldValues[0], battle.Actor(step.actor).Attack());
  }
  EXPECT_EQ(shell.draw.ScreenBoard()->Brightness, 100);

  battle.partyInfo->RemoveMember(2);  // Alone: the keys do nothing.
  Press(Right);
  EXPECT_EQ(equip().ActorId, 1);
}

}  // namespace
