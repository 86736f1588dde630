/*
 * Tests the runtime actor TRuxgPlayerItem and its catalogue TRuxgPlayer on a TBattleRig: the
 * experience curve and its caps, levels and learned skills, parameters from curves, bonuses and
 * equipment, weapon and armor properties, equipping through the party's inventory, the state built
 * from the database, item use, step effects, saving, and automatic action choice. The Player
 * fixture reaches database records and items through the rig, and the actor's methods read those
 * records on each call, so a test can change a record after the actor exists and see the effect at
 * once. AutomaticActor puts the rig in the battle scene with three monsters and builds troop 1
 * from them on demand.
 */
#include "world/LGD_Player.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "battle/BattleRig.h"
#include "data/Messages.h"
#include "world/LGD_Screen.h"

namespace {

using battletest::TBattleRig;

class Player : public testing::Test {
protected:
  // Returns the database entry that the runtime actor with the same id reads on each call.
  TRuxPlayerItem& Record(int id) { return rig.db.Player().Get(id); }
  TRuxItemRecord& Item(int id) { return rig.db.Item().Get(id); }
  // Only the type is set; every other field keeps the rig's default.
  TRuxItemRecord& MakeItem(int id, uint8_t type) {
    Item(id).Type = type;
    return Item(id);
  }
  TRuxgPlayerItem& Hero() { return rig.Actor(1); }

  // A fresh rig per test owns the database and the global game state.
  TBattleRig rig;
};

}  // namespace

// Expected values figured independently with exact rationals rounded to a
// 64-bit mantissa at each operation and to a double at each store.
TEST_F(Player, ExperienceCurveOnKnownSettings) {
  struct Case {
    int32_t base, increase, correction;
    int32_t levels[7];  // Levels 1, 2, 3, 5, 10, 20, 50.
  };
  const Case cases[] = {
      {30, 30, 0, {0, 30, 84, 307, 2082, 14522, 614301}},
      {10, 10, 5, {0, 15, 36, 102, 471, 2357, 50937}},
      {50, 50, -3, {0, 47, 144, 618, 5461, 49735, 1000000}},
      {45, 17, 2, {0, 47, 124, 409, 2310, 13401, 375428}},
  };
  // Levels to probe, in the same order as the expected values in each case.
  const int levels[7] = {1, 2, 3, 5, 10, 20, 50};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + "/" + std::to_string(c.increase) + "/" +
                 std::to_string(c.correction));
    // Rewriting the record between cases is enough, because ExpForLevel reads it on each call; on
    // the 30/30/0 curve level 2 needs 30 and level 3 needs 84, and level 1 needs 0 on every curve.
    Record(1).ExpBase = c.base;
    Record(1).ExpIncrease = c.increase;
    Record(1).ExpCorrection = c.correction;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Hero().ExpForLevel(levels[i]), c.levels[i]) << levels[i];
  }
  Record(1).ExpBase = Record(1).ExpIncrease = 30;
  Record(1).ExpCorrection = 0;
  // Level 4 fills the gap between 3 and 5 on the first curve; levels 0 and below need nothing.
  EXPECT_EQ(Hero().ExpForLevel(4), 172);
  EXPECT_EQ(Hero().ExpForLevel(0), 0);
  EXPECT_EQ(Hero().ExpForLevel(-5), 0);
}

TEST_F(Player, SteepCurveCapsTheLevelAndExperience) {
  Record(1).ExpBase = 200;
  Record(1).ExpIncrease = 50;
  Record(1).ExpCorrection = 100;
  TRuxgPlayerItem& hero = Hero();
  // Level 31 still fits under the 1000000 ceiling while level 32 reaches it, so 31 is the highest
  // level this curve allows.
  EXPECT_EQ(hero.ExpForLevel(31), 952124);
  EXPECT_EQ(hero.ExpForLevel(32), 1000000);
  EXPECT_EQ(hero.MaxLevel(), 31);
  // Experience is clamped to 999999, one below the ceiling, and the level follows only to 31.
  hero.GainExp(2000000, false);
  EXPECT_EQ(hero.Level, 31);
  EXPECT_EQ(hero.Exp, 999999);
  // Gaining levels past the cap changes nothing.
  hero.GainLevels(5, false);
  EXPECT_EQ(hero.Level, 31);
  // A record's MaxLevel below the curve's own limit lowers the cap.
  Record(1).MaxLevel = 20;
  EXPECT_EQ(hero.MaxLevel(), 20);
}

TEST_F(Player, LevelsFollowExperienceAndLearnSkillsOnTheWay) {
  // Terms 123 and 36 build the level-up line, and term 37 follows each learned skill's name.
  rig.db.Vocabulary().SetTerm(123, "LV");
  rig.db.Vocabulary().SetTerm(36, "up!");
  rig.db.Vocabulary().SetTerm(37, " learned");
  TRuxgPlayerItem& hero = Hero();
  EXPECT_EQ(hero.Skills, (std::vector<uint16_t>{1}));
  hero.Hp = 10;
  // Three levels from 1 reach 4 with exactly level 4's experience on this curve, 172, and learn
  // skills 2 and 3 on the way.
  const std::vector<std::string> lines = hero.GainLevels(3, true);
  EXPECT_EQ(hero.Level, 4);
  EXPECT_EQ(hero.Exp, 172);
  EXPECT_EQ(hero.Skills, (std::vector<uint16_t>{1, 2, 3}));
  EXPECT_EQ(hero.Hp, 10);  // A level-up raises neither HP nor SP.
  // One line naming the final level, one per skill learned, an empty line.
  EXPECT_EQ(lines, (std::vector<std::string>{"Hero  LV\x01"
                                             "4\x01up!",
                                             "Skill2 learned", "Skill3 learned", ""}));
  // The next level's requirement is ExpForLevel(5), 307.
  EXPECT_EQ(hero.NextLevelExp(), 307);

  hero.Hp = hero.MaxHp();
  // Losing two levels sets experience to level 2's floor, 30, and HP above the new maximum is cut
  // to 43.
  hero.LoseLevels(2);
  EXPECT_EQ(hero.Level, 2);
  EXPECT_EQ(hero.Exp, 30);
  EXPECT_EQ(hero.Skills.size(), 3u);  // Learned skills stay.
  EXPECT_EQ(hero.Hp, hero.MaxHp());   // Lowered to the new maximum.
  EXPECT_EQ(hero.Hp, 43);
  // 30 - 1 = 29 falls below level 2's 30, so the level drops to 1.
  hero.LoseExp(1);
  EXPECT_EQ(hero.Level, 1);
  EXPECT_EQ(hero.Exp, 29);
  // Losing more levels than there are stops at level 1 with experience 0.
  hero.LoseLevels(10);
  EXPECT_EQ(hero.Level, 1);
  EXPECT_EQ(hero.Exp, 0);
  EXPECT_TRUE(hero.GainLevels(100, false).empty());  // Nothing without texts.
  // A hundred levels stop at the cap of 50 with experience held at 999999.
  EXPECT_EQ(hero.Level, 50);
  EXPECT_EQ(hero.Exp, 999999);
  hero.GainLevels(2000000000, false);  // No overflow, no endless curve.
  EXPECT_EQ(hero.Level, 50);
}

TEST_F(Player, ParametersFromCurvesBonusesAndEquipment) {
  TRuxgPlayerItem& hero = Hero();
  struct Case {
    int level;
    int32_t maxHp, maxSp, attack, agility;
  };
  // Each case is the hero's defaults at one level: at level 1, 40 HP, 40 SP, 15 attack and 20
  // agility.
  const Case cases[] = {{1, 40, 40, 15, 20}, {2, 43, 43, 16, 22}, {50, 600, 600, 150, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    hero.Level = c.level;
    EXPECT_EQ(hero.MaxHp(), c.maxHp);
    EXPECT_EQ(hero.MaxSp(), c.maxSp);
    EXPECT_EQ(hero.BaseAttack(), c.attack);
    EXPECT_EQ(hero.BaseAgility(), c.agility);
  }
  hero.Level = 1;
  // Parameter 0 is max HP: the bonus is clamped to 999, and so is the total, so MaxHp stays 999.
  hero.ChangeParameter(0, 5000);
  EXPECT_EQ(hero.MaxHpBonus, 999);
  EXPECT_EQ(hero.MaxHp(), 999);
  // A large negative change leaves max HP at 1 and pulls HP down to it.
  hero.ChangeParameter(0, -5000);
  EXPECT_EQ(hero.MaxHp(), 1);
  EXPECT_EQ(hero.Hp, 1);  // Lowered to the new maximum.
  // Parameter 1 is max SP, which may fall to 0.
  hero.ChangeParameter(1, -999);
  EXPECT_EQ(hero.MaxSp(), 0);
  EXPECT_EQ(hero.Sp, 0);
  hero.ChangeParameter(6, 5);  // No such parameter.
  // Parameter 3 is defense: 15 at level 1 plus 7 gives 22.
  hero.ChangeParameter(3, 7);
  EXPECT_EQ(hero.BaseDefense(), 22);

  // Every equipped item counts, whatever its type.
  MakeItem(1, TRuxItemRecord::kWeapon).AttackBonus = 10;
  MakeItem(6, TRuxItemRecord::kAccessory).AttackBonus = 3;
  Item(6).SpiritBonus = -30;
  // Slot 0 holds the weapon and slot 4 the accessory.
  hero.SetEquipmentRaw(0, 1);
  hero.SetEquipmentRaw(4, 6);
  EXPECT_EQ(hero.BaseAttack(), 15 + 10 + 3);
  EXPECT_EQ(hero.BaseSpirit(), 1);  // 20 - 30, at least 1.
  // Attack 28, defense 22, spirit 1 and agility 20 make up the sum.
  EXPECT_EQ(hero.ParameterSum(), 28 + 22 + 1 + 20);
}

TEST_F(Player, EquipmentProperties) {
  TRuxgPlayerItem& hero = Hero();
  // Bare-handed: hit rate 90, a critical chance computed in long double and stored as a double,
  // and animation 1.
  EXPECT_EQ(hero.HitRate(), 90);
  EXPECT_DOUBLE_EQ(hero.CriticalChance(), static_cast<double>(100.0L / 30));
  EXPECT_EQ(hero.AttackAnimation(), 1);

  Record(1).TwoWeapons = true;
  TRuxItemRecord& sword = MakeItem(1, TRuxItemRecord::kWeapon);
  sword.HitRate = 70;
  sword.CriticalBonus = 5;
  sword.SpCost = 2;
  sword.Animation = 7;
  sword.States.Set(3, 1);
  sword.StateChance = 40;
  sword.Attributes.Set(1, 1);
  TRuxItemRecord& axe = MakeItem(2, TRuxItemRecord::kWeapon);
  axe.HitRate = 85;
  axe.CriticalBonus = 2;
  axe.SpCost = 3;
  axe.Animation = 8;
  axe.States.Set(3, 1);
  axe.StateChance = 60;
  axe.AttackAll = true;
  hero.SetEquipmentRaw(0, 1);
  hero.SetEquipmentRaw(1, 2);
  // Two weapons combine: the higher hit rate (85 over 70), the higher critical bonus (5), the
  // summed SP cost (2 + 3), the higher chance for a shared state (60 over 40), and either weapon's
  // attributes and flags.
  EXPECT_EQ(hero.HitRate(), 85);
  EXPECT_DOUBLE_EQ(hero.CriticalChance(), static_cast<double>(100.0L / 30 + 5));
  EXPECT_EQ(hero.WeaponSpCost(), 5);
  EXPECT_EQ(hero.AttackStateChance(3), 60);
  EXPECT_EQ(hero.AttackStateChance(2), 0);
  EXPECT_TRUE(hero.AttackHasAttribute(1));
  EXPECT_FALSE(hero.AttackHasAttribute(2));
  EXPECT_TRUE(hero.AttackAll());
  EXPECT_FALSE(hero.FirstStrike());
  // Each hand keeps its own animation: 7 for slot 0 and 8 for slot 1.
  EXPECT_EQ(hero.AttackAnimation(), 7);
  EXPECT_EQ(hero.SecondAttackAnimation(), 8);
  // With slot 0 emptied, the axe in slot 1 becomes the first attack.
  hero.SetEquipmentRaw(0, 0);
  EXPECT_EQ(hero.AttackAnimation(), 8);
  EXPECT_EQ(hero.SecondAttackAnimation(), 0);
  // When the record forbids critical hits, only the weapon's bonus remains: 2 from the axe.
  Record(1).CanCritical = false;
  EXPECT_DOUBLE_EQ(hero.CriticalChance(), 2.0);

  // Armor weakens against its attributes once, however many pieces have them;
  // a weapon's attribute does not.
  TRuxItemRecord& mail = MakeItem(3, TRuxItemRecord::kArmor);
  TRuxItemRecord& helmet = MakeItem(4, TRuxItemRecord::kHelmet);
  mail.Attributes.Set(2, 1);
  helmet.Attributes.Set(2, 1);
  mail.States.Set(2, 1);
  mail.StateChance = 30;
  helmet.States.Set(2, 1);
  helmet.StateChance = 50;
  helmet.HalfSpCost = true;
  hero.SetEquipmentRaw(2, 3);
  hero.SetEquipmentRaw(3, 4);
  // Attribute 1, carried only by the sword, stays at rank 2; both armor pieces raise attribute 2
  // to 3 just once.
  EXPECT_EQ(hero.AttributeRank(2), 3);
  EXPECT_EQ(hero.AttributeRank(1), 2);
  // Resistance takes the higher of the two pieces, 50 over 30.
  EXPECT_EQ(hero.StateResistChance(2), 50);
  EXPECT_TRUE(hero.HalfSpCost());
  EXPECT_FALSE(hero.PreventCritical());
  // A record already at rank 4 stays there although the armor has the attribute.
  Record(1).AttributeRanks.Set(2, 4);
  EXPECT_EQ(hero.AttributeRank(2), 4);  // Never past E.
}

TEST_F(Player, EquippingMovesItemsThroughTheInventory) {
  TRuxgPlayerItem& hero = Hero();
  MakeItem(1, TRuxItemRecord::kWeapon);
  MakeItem(2, TRuxItemRecord::kWeapon).TwoHanded = 1;
  MakeItem(3, TRuxItemRecord::kShield);
  MakeItem(4, TRuxItemRecord::kHelmet);
  RuxgPartyInfo->AddItem(1, 1);
  RuxgPartyInfo->AddItem(2, 1);
  RuxgPartyInfo->AddItem(3, 2);
  RuxgPartyInfo->AddItem(4, 1);

  // Equipping takes one from the bag: item 1 goes from 1 to 0, and shield 3 from 2 to 1.
  hero.Equip(0, 1);
  hero.Equip(1, 3);
  EXPECT_EQ(hero.EquipmentAt(0), 1);
  EXPECT_EQ(RuxgPartyInfo->QuantityOf(1), 0);
  EXPECT_EQ(RuxgPartyInfo->QuantityOf(3), 1);
  // Both calls are refused: a shield does not fit the weapon slot, and slot 7 is out of range,
  // where EquipmentAt reads 0.
  hero.Equip(0, 3);  // A shield is no weapon.
  hero.Equip(7, 4);  // No such slot.
  EXPECT_EQ(hero.EquipmentAt(0), 1);
  EXPECT_EQ(hero.EquipmentAt(7), 0);

  // A two-handed weapon pushes the shield back into the bag.
  hero.Equip(0, 2);
  // Item 2 in slot 0 sends both the shield and item 1 back to the bag.
  EXPECT_EQ(hero.EquipmentAt(0), 2);
  EXPECT_EQ(hero.EquipmentAt(1), 0);
  EXPECT_EQ(RuxgPartyInfo->QuantityOf(3), 2);
  EXPECT_EQ(RuxgPartyInfo->QuantityOf(1), 1);
  hero.Equip(1, 3);  // And a shield pushes the two-handed weapon out.
  EXPECT_EQ(hero.EquipmentAt(0), 0);
  EXPECT_EQ(RuxgPartyInfo->QuantityOf(2), 1);
  // Unequipping slot 1 returns the shield, which leaves all four first slots empty.
  hero.Unequip(1);
  EXPECT_EQ(RuxgPartyInfo->QuantityOf(3), 2);
  EXPECT_TRUE(std::all_of(std::begin(hero.Equipment), std::begin(hero.Equipment) + 4,
                          [](uint16_t i) { return i == 0; }));

  // Previews change no counts.
  hero.SetEquipmentRaw(1, 3);
  // SetEquipmentRaw still applies the two-handed rule and clears slot 1, but moves nothing through
  // the bag, so item 2's count stays 1 although it is worn.
  hero.SetEquipmentRaw(0, 2);
  EXPECT_EQ(hero.EquipmentAt(1), 0);
  EXPECT_EQ(RuxgPartyInfo->QuantityOf(2), 1);
  EXPECT_TRUE(hero.HasEquipped(2));

  // Choices: the empty one, then fitting items the actor may use.
  EXPECT_EQ(hero.EquippableCount(0), 3);
  EXPECT_EQ(hero.EquippableAt(0, 0), 1);
  EXPECT_EQ(hero.EquippableAt(0, 1), 2);
  EXPECT_EQ(hero.EquippableAt(0, 2), 0);
  // Barring actor 1 from item 1 removes it from the choices.
  Item(1).Actors.Set(1, 0);
  EXPECT_EQ(hero.EquippableCount(0), 2);
  EXPECT_FALSE(hero.CanEquip(0, 1));
  // Slot 1 offers the shield once, although the bag holds two.
  EXPECT_EQ(hero.EquippableCount(1), 2);  // Shields.
  // With two weapons slot 1 takes weapons, and only item 2 is still usable by the actor.
  Record(1).TwoWeapons = true;
  EXPECT_EQ(hero.EquippableCount(1), 2);  // Now weapons: only item 2 remains usable.
  EXPECT_EQ(hero.EquippableAt(1, 0), 2);
  // Item 0, the empty choice, fits any slot.
  EXPECT_TRUE(hero.CanEquip(0, 0));
  // Item 13 lies past the database's items and is refused; slot 9 has no rule, so any item fits
  // it.
  EXPECT_FALSE(hero.CanEquip(2, 13));  // Past the database's items.
  EXPECT_TRUE(hero.CanEquip(9, 4));    // Any item fits an unknown slot.
}

TEST_F(Player, InitialStateFromTheDatabase) {
  // Item 1 excludes actor 2, so its starting weapon is dropped while the armor in slot 2 is kept.
  MakeItem(1, TRuxItemRecord::kWeapon).Actors.Set(2, 0);
  MakeItem(3, TRuxItemRecord::kArmor);
  Record(2).StartEquipment[0] = 1;  // Not for actor 2.
  Record(2).StartEquipment[2] = 3;
  Record(2).InitialLevel = 5;
  Record(2).ExpBase = 30;
  // As the result shows, skill 5 at level 2 is learned by level 5 and skill 4 at level 6 is not.
  rig.AddLearning(Record(2), 6, 4);
  rig.AddLearning(Record(2), 2, 5);
  rig.Reset();
  TRuxgPlayerItem& actor = rig.Actor(2);
  EXPECT_EQ(actor.EquipmentAt(0), 0);
  EXPECT_EQ(actor.EquipmentAt(2), 3);
  EXPECT_EQ(actor.Level, 5);
  // Level 5 needs 307 on this curve, and HP starts at its maximum, 60.
  EXPECT_EQ(actor.Exp, 307);
  EXPECT_EQ(actor.Hp, 60);
  EXPECT_EQ(actor.Skills, (std::vector<uint16_t>{5}));
  // Starting equipment is put on directly, not drawn from the bag.
  EXPECT_EQ(RuxgPartyInfo->ItemKindCount, 0);  // The inventory is not touched.

  // Texts equal to the database's keep following it.
  actor.SetName("Actor2");
  // Setting the database's own name stores the value checked here instead of a copy of the text.
  EXPECT_EQ(actor.NameOverride, "\x01");
  // An empty name is kept as an override and read back empty.
  actor.SetName("");
  EXPECT_EQ(actor.GetName(), "");
  Record(2).Name = "Renamed";
  // After the record's rename, setting that same text makes the actor follow the record again, so
  // the later rename shows through.
  actor.SetName("Renamed");
  EXPECT_EQ(actor.GetName(), "Renamed");
  Record(2).Name = "Again";
  EXPECT_EQ(actor.GetName(), "Again");
  actor.SetTitle("Sage");
  EXPECT_EQ(actor.GetTitle(), "Sage");

  // A sprite override with transparency gives translucency 3.
  actor.SetSprite("Other", 3, true);
  EXPECT_EQ(actor.SpriteName(), "Other");
  EXPECT_EQ(actor.SpriteTranslucency(), 3);
  Record(2).CharSetName = "Walk";
  // A sprite equal to the record's clears the override; the record's own Transparent flag then
  // gives the same 3.
  actor.SetSprite("Walk", 0, false);
  EXPECT_TRUE(actor.SpriteOverride.empty());
  Record(2).Transparent = true;
  EXPECT_EQ(actor.SpriteTranslucency(), 3);
  actor.SetFace("Faces", 6);
  EXPECT_EQ(actor.ActorFaceName(), "Faces");
  EXPECT_EQ(actor.ActorFaceIndex(), 6);
  // An empty face clears the face override.
  actor.SetFace("", 0);
  EXPECT_TRUE(actor.FaceOverride.empty());

  // LearnSkill keeps the list sorted and ignores a skill already known.
  actor.LearnSkill(3);
  actor.LearnSkill(1);
  actor.LearnSkill(3);
  EXPECT_EQ(actor.Skills, (std::vector<uint16_t>{1, 3, 5}));
  // Forgetting shifts later skills down, and SkillAt past the end gives 0.
  actor.ForgetSkill(3);
  EXPECT_FALSE(actor.KnowsSkill(3));
  EXPECT_EQ(actor.SkillAt(1), 5);
  EXPECT_EQ(actor.SkillAt(2), 0);
  EXPECT_EQ(actor.SkillCount, 2);
}

TEST_F(Player, ItemUseByActor) {
  rig.SetScene(TRuxgSystem::kSceneMenu);
  TRuxgPlayerItem& hero = Hero();
  MakeItem(1, TRuxItemRecord::kMedicine).Actors.Set(1, 0);
  MakeItem(2, TRuxItemRecord::kSeed).Actors.Set(1, 0);
  MakeItem(3, TRuxItemRecord::kSeed);
  // Medicine ignores the item's actor list, a seed respects it, and item 0 is never usable.
  EXPECT_TRUE(hero.CanUseItem(1));  // Medicine serves anyone.
  EXPECT_FALSE(hero.CanUseItem(2));
  EXPECT_TRUE(hero.CanUseItem(3));
  EXPECT_FALSE(hero.CanUseItem(0));
  // The same seed is not usable in the field scene.
  rig.SetScene(TRuxgSystem::kSceneField);
  EXPECT_FALSE(hero.CanUseItem(3));
}

TEST_F(Player, CommandsAndStepEffects) {
  TRuxgPlayerItem& hero = Hero();
  rig.db.Vocabulary().SetTerm(107, "Skill");
  // Vocabulary term 107 is the default; the record's own name replaces it only with
  // UseSkillCommandName set.
  EXPECT_EQ(hero.SkillCommandName(), "Skill");
  Record(1).UseSkillCommandName = true;
  Record(1).SkillCommandName = "Magic";
  EXPECT_EQ(hero.SkillCommandName(), "Magic");
  EXPECT_TRUE(hero.TakesCommands());
  // An actor on automatic battle takes no commands.
  Record(1).AutoBattle = true;
  EXPECT_FALSE(hero.TakesCommands());

  // Poison costs 3 HP every 2 steps and 1 SP every 3 steps, never killing.
  TRuxStatusItem& poison = rig.db.Status().Get(2);
  poison.MapHpSteps = 2;
  poison.MapHpLoss = 3;
  poison.MapSpSteps = 3;
  poison.MapSpLoss = 1;
  hero.AddState(2);
  const TRuxgScreen& screen = rig.state->Screen();
  // CountStep advances StepCount before each ApplyStepEffects; at step 1 neither period divides
  // the count.
  RuxgPartyInfo->CountStep();
  hero.ApplyStepEffects();
  EXPECT_EQ(screen.FlashFrames, 0);  // Step 1: nothing.
  // Over steps 2 to 6, HP is lost at steps 2, 4 and 6 (3 × 3 = 9) and SP at steps 3 and 6 (2 × 1 =
  // 2).
  for (int step = 2; step <= 6; ++step) {
    RuxgPartyInfo->CountStep();
    hero.ApplyStepEffects();
  }
  EXPECT_EQ(hero.Hp, 40 - 9);
  EXPECT_EQ(hero.Sp, 40 - 2);
  // Each effect flashes the screen red.
  EXPECT_EQ(screen.FlashRed, 31);
  EXPECT_EQ(screen.FlashGreen, 10);
  EXPECT_EQ(screen.FlashBlue, 10);
  EXPECT_EQ(screen.FlashFrames, 6);
  hero.Hp = 2;
  // A StepCount of 0 divides by every period, so the poison applies again and stops at 1 HP.
  RuxgPartyInfo->StepCount = 0;
  hero.ApplyStepEffects();
  EXPECT_EQ(hero.Hp, 1);
}

TEST_F(Player, CatalogHoldsEveryDatabaseActorAndSurvivesASave) {
  TRuxgPlayer& actors = *RuxgPlayer;
  // At takes a 0-based index and Get an id, so At(2) and Get(3) name the same of the three actors.
  EXPECT_EQ(actors.Count(), 3);
  EXPECT_EQ(&actors.At(2), &actors.Get(3));
  try {
    // An unknown id throws ERuxError carrying kInvalidHero, and an index past the end throws too.
    actors.Get(4);
    FAIL();
  } catch (const ERuxError& error) {
    EXPECT_STREQ(error.what(), Msg::kInvalidHero);
  }
  EXPECT_THROW(actors.At(3), ERuxError);

  TRuxgPlayerItem& hero = actors.Get(1);
  MakeItem(1, TRuxItemRecord::kWeapon);
  hero.SetEquipmentRaw(0, 1);
  // Two levels from 1 give level 3, experience 84 and skill 2.
  hero.GainLevels(2, false);
  hero.AddState(3);
  hero.SetName("Zed");
  hero.Hp = 7;
  TMemoryStream stream;
  actors.SaveToStream(stream);

  // Actor 4 is added after the save, so loading has to create it fresh from the database.
  rig.db.Player().GetOrCreate(4)->InitialLevel = 3;  // An actor added since the save.
  TRuxgPlayer loaded;
  stream.Seek(0);
  loaded.LoadFromStream(stream);
  // The loaded catalogue holds the three saved actors plus actor 4 at its InitialLevel.
  ASSERT_EQ(loaded.Count(), 4);
  const TRuxgPlayerItem& back = loaded.Get(1);
  EXPECT_EQ(back.Level, 3);
  EXPECT_EQ(back.Exp, 84);
  EXPECT_EQ(back.EquipmentAt(0), 1);
  EXPECT_TRUE(back.HasState(3));
  EXPECT_EQ(back.GetName(), "Zed");
  EXPECT_EQ(back.Hp, 7);
  EXPECT_EQ(back.Skills, (std::vector<uint16_t>{1, 2}));
  EXPECT_EQ(loaded.Get(2).GetName(), "Actor2");
  EXPECT_EQ(loaded.Get(4).Level, 3);

  // A new game resets the database's actors and keeps others.
  loaded.GetOrCreate(9)->Level = 8;
  // Actor 9 is not in the database, so ResetActors leaves it alone while actor 1 returns to level
  // 1.
  loaded.ResetActors();
  EXPECT_EQ(loaded.Get(1).Level, 1);
  EXPECT_EQ(loaded.Get(9).Level, 8);
}

TEST_F(Player, SavedCountsNeverReachPastTheirLists) {
  // A save whose count chunks promise more than the lists hold.
  TRuxgPlayerItem& hero = Hero();
  hero.AddState(2);
  // Counts raised past the real lists are saved as they stand.
  hero.SkillCount = 10;
  hero.StateCount = 50;
  const std::vector<uint8_t> bytes = hero.SaveToBytes();
  TRuxgPlayerItem loaded(1);
  loaded.LoadFromBytes(bytes);
  // Loading cuts each count to the list actually read, so SkillAt past the one skill gives 0.
  EXPECT_EQ(loaded.SkillCount, 1);
  EXPECT_EQ(loaded.StateCount, 4);
  EXPECT_EQ(loaded.SkillAt(9), 0);
  EXPECT_TRUE(loaded.HasState(2));
}

namespace {

// An actor choosing on its own against a troop of the rig's monsters.
class AutomaticActor : public testing::Test {
protected:
  AutomaticActor() {
    rig.SetScene(TRuxgSystem::kSceneBattle);
    rig.AddMonster(1, 1, 0, 0);      // Any blow finishes it.
    rig.AddMonster(2, 999, 0, 0);    // A blow barely scratches it.
    rig.AddMonster(3, 999, 0, 999);  // No blow gets through.
  }
  // Troop 1 is rebuilt from the given monster ids and set up, so positions follow the list's
  // order.
  void SetUpTroop(std::initializer_list<int> monsters) {
    rig.AddTroop(1, monsters);
    rig.troop->SetUp(1);
  }
  // Positions index the set-up troop from 0.
  TRuxgMonsterItem& Monster(int position) { return rig.troop->At(position); }
  // A normal skill of no cost or variance that heals or harms by 50.
  TRuxSkillItem& HpSkill(int id, uint8_t scope) {
    TRuxSkillItem& skill = rig.db.Skill().Get(id);
    skill.Scope = scope;
    skill.SpCost = 0;
    skill.Variance = 0;
    skill.SpiritInfluence = 0;
    skill.BaseEffect = 50;
    skill.AffectHp = true;
    return skill;
  }
  TRuxgPlayerItem& Hero() { return rig.Actor(1); }

  TBattleRig rig;
};

}  // namespace

TEST_F(AutomaticActor, AttackScoresFavourFinishingBlowsOnTheFirstLivingMonster) {
  SetUpTroop({1, 1, 2});
  TRuxgPlayerItem& hero = Hero();
  ASSERT_GE(hero.AttackDamage(Monster(0)), 1);
  // Repeated because each score carries a random bonus below 1; the bounds hold for any draw.
  for (int n = 0; n < 50; ++n) {
    // (1.5 x 1.5 + 0.5) x 1.5 and a random bonus below 1.
    const double first = hero.AttackScore(Monster(0));
    ASSERT_GE(first, 4.125);
    ASSERT_LT(first, 5.125);
    const double second = hero.AttackScore(Monster(1));  // Finished, but not the first: 1.5 x 1.5.
    ASSERT_GE(second, 2.25);
    ASSERT_LT(second, 3.25);
    const double scratch = hero.AttackScore(Monster(2));
    ASSERT_GT(scratch, 0.0);
    ASSERT_LT(scratch, 1.0 + 1.5);
  }
  // The highest score wins: the first monster, position 0.
  hero.ChooseAction();
  EXPECT_EQ(hero.Action.Kind, TRuxgUnitActItem::kBasic);
  EXPECT_EQ(hero.Action.BasicType, TRuxgUnitActItem::kAttack);
  EXPECT_EQ(hero.Action.TargetKind, TRuxgUnitActItem::kOneMonster);
  EXPECT_EQ(hero.Action.TargetIndex, 0);

  // The fallen score nothing; the next living member becomes the first.
  Monster(0).AddState(1);
  // State 1 marks a monster fallen.
  EXPECT_EQ(hero.AttackScore(Monster(0)), 0.0);
  EXPECT_GE(hero.AttackScore(Monster(1)), 4.125);
  hero.ChooseAction();
  EXPECT_EQ(hero.Action.TargetIndex, 1);
}

TEST_F(AutomaticActor, NoBlowGetsThroughStillFavoursTheFirstMonster) {
  SetUpTroop({3, 3});
  TRuxgPlayerItem& hero = Hero();
  // Defense 999 leaves the attack damage at 0.
  ASSERT_EQ(hero.AttackDamage(Monster(0)), 0);
  const double first = hero.AttackScore(Monster(0));  // 0 x 1.5 + 0.5, then x 1.5.
  EXPECT_GE(first, 0.75);
  EXPECT_LT(first, 1.75);
  // Position 1 is neither finished nor first, so 0 damage scores 0.
  EXPECT_EQ(hero.AttackScore(Monster(1)), 0.0);
  // Nobody alive: every score 0, and the attack goes to position 0.
  Monster(0).Shown = false;
  // With both hidden nobody is alive.
  Monster(1).Shown = false;
  EXPECT_EQ(hero.BestAttackScore(), 0.0);
  hero.ChooseAction();
  EXPECT_EQ(hero.Action.Kind, TRuxgUnitActItem::kBasic);
  EXPECT_EQ(hero.Action.TargetIndex, 0);
}

TEST_F(AutomaticActor, HealsOnlyWhenSomeoneIsHurt) {
  SetUpTroop({3});
  Monster(0).Shown = false;  // Attacks score 0: only the skill can win.
  // Scope 3 targets one ally.
  HpSkill(1, 3);             // One ally; the hero knows it from level 1.
  TRuxgPlayerItem& hero = Hero();
  TRuxgPlayerItem& friendly = rig.Actor(2);
  ASSERT_TRUE(hero.KnowsSkill(1));

  // With nobody hurt the heal restores nothing, and the basic action wins.
  EXPECT_EQ(hero.SkillScore(1), 0.0);  // Nobody hurt.
  hero.ChooseAction();
  EXPECT_EQ(hero.Action.Kind, TRuxgUnitActItem::kBasic);

  friendly.Hp = friendly.MaxHp() - 10;
  // The 50-point heal counts only the 10 HP missing, as a fraction of the ally's maximum; target
  // index 1 is the ally's party position.
  EXPECT_DOUBLE_EQ(hero.SkillTargetScore(1, friendly), 10.0 / friendly.MaxHp());
  hero.ChooseAction();
  EXPECT_EQ(hero.Action.Kind, TRuxgUnitActItem::kSkill);
  EXPECT_EQ(hero.Action.SkillId, 1);
  EXPECT_EQ(hero.Action.TargetKind, TRuxgUnitActItem::kOneActor);
  EXPECT_EQ(hero.Action.TargetIndex, 1);

  // A fallen ally is worth reviving above any healing, when the skill can.
  friendly.AddState(1);
  // A fallen ally gains nothing from plain healing; once the skill sets state 1, reviving adds 1
  // to a heal term of 50 / 1000.
  EXPECT_EQ(hero.SkillTargetScore(1, friendly), 0.0);
  rig.db.Skill().Get(1).States.Set(1, 1);
  EXPECT_DOUBLE_EQ(hero.SkillTargetScore(1, friendly), 50 / 1000.0 + 1);
}

TEST_F(AutomaticActor, SkillTargetScoresWeighTheCost) {
  SetUpTroop({1, 2});
  TRuxgPlayerItem& hero = Hero();
  const double maxSp = hero.MaxSp();
  ASSERT_GT(maxSp, 0);
  TRuxSkillItem& bolt = HpSkill(2, 0);
  bolt.SpCost = 4;
  // Finishing the first living monster: 1.5 less the cost, then x 1.5 + 0.5.
  EXPECT_DOUBLE_EQ(hero.SkillTargetScore(2, Monster(0)), (1.5 - 4 / maxSp / 4) * 1.5 + 0.5);
  // The skill's 50 finishes monster 1's single HP, with the cost term 4 / maxSp / 4 taken off
  // before the finishing multipliers; monster 2 keeps only 50 / 999 less the cost, floored at 0.
  EXPECT_DOUBLE_EQ(hero.SkillTargetScore(2, Monster(1)), std::max(50 / 999.0 - 4 / maxSp / 4, 0.0));
  TRuxSkillItem& heal = HpSkill(3, 2);
  heal.SpCost = 8;
  hero.Hp = hero.MaxHp() - 20;
  // Scope 2, the user: 20 missing HP restored, less 8 / maxSp / 8.
  EXPECT_DOUBLE_EQ(hero.SkillTargetScore(3, hero), 20.0 / hero.MaxHp() - 8 / maxSp / 8);
  // A skill that leaves HP alone is worth nothing here.
  heal.AffectHp = false;
  heal.AffectSp = true;
  EXPECT_EQ(hero.SkillTargetScore(3, hero), 0.0);
  // Nor is one the actor cannot pay for.
  bolt.SpCost = hero.Sp + 1;
  // One SP more than the actor has makes the whole skill score 0.
  EXPECT_EQ(hero.SkillScore(2), 0.0);
}

TEST_F(AutomaticActor, BestSkillAndItsTarget) {
  // Monster 4 has 50 HP and defense 999.
  rig.AddMonster(4, 50, 0, 999);  // The skill's 50 finish it; no blow gets through.
  SetUpTroop({4, 4});
  TRuxgPlayerItem& hero = Hero();
  ASSERT_EQ(hero.AttackDamage(Monster(0)), 0);
  HpSkill(1, 0);
  // With position 0 hidden, position 1 is the first living monster, and the finishing skill beats
  // an attack scoring below 1.75.
  Monster(0).Shown = false;
  // The skill finishes the first living monster, (1.5 x 1.5 + 0.5) at least;
  // the attack on it scores below 1.75.
  hero.ChooseAction();
  EXPECT_EQ(hero.Action.Kind, TRuxgUnitActItem::kSkill);
  EXPECT_EQ(hero.Action.SkillId, 1);
  EXPECT_EQ(hero.Action.TargetKind, TRuxgUnitActItem::kOneMonster);
  EXPECT_EQ(hero.Action.TargetIndex, 1);

  // Against all: the sum over the troop, 2.75 for the first and 1.5 for the other.
  Monster(0).Shown = true;
  // Scope 1 hits all monsters and adds their scores: 2.75 + 1.5 = 4.25, plus the random bonus
  // below 1.
  HpSkill(1, 1);
  const double score = hero.SkillScore(1);
  EXPECT_GE(score, 4.25);
  EXPECT_LT(score, 5.25);
  hero.ChooseAction();
  EXPECT_EQ(hero.Action.Kind, TRuxgUnitActItem::kSkill);
  EXPECT_EQ(hero.Action.TargetKind, TRuxgUnitActItem::kAllMonsters);
}

TEST_F(AutomaticActor, SkillsOnTheUserAndOnAllAllies) {
  SetUpTroop({3});
  Monster(0).Shown = false;                // Attacks score 0.
  TRuxgPlayerItem& second = rig.Actor(2);  // Party position 1.
  second.LearnSkill(4);
  second.Hp = second.MaxHp() - 10;
  struct Case {
    uint8_t scope;
    int targetKind, targetIndex;
  };
  // Scope 2 targets the user at its own party position 1; scope 4 targets all allies with index 0.
  const Case cases[] = {
      {2, TRuxgUnitActItem::kOneActor, 1},  // Its own party position.
      {4, TRuxgUnitActItem::kAllActors, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.scope));
    HpSkill(4, c.scope);
    second.ChooseAction();
    EXPECT_EQ(second.Action.Kind, TRuxgUnitActItem::kSkill);
    EXPECT_EQ(second.Action.SkillId, 4);
    EXPECT_EQ(second.Action.TargetKind, c.targetKind);
    EXPECT_EQ(second.Action.TargetIndex, c.targetIndex);
  }
}

TEST_F(AutomaticActor, RestrictedActorsStrikeAtRandom) {
  SetUpTroop({1, 1, 1});
  TRuxgPlayerItem& hero = Hero();
  // States 2, 3 and 4 get restrictions 1, 2 and 3.
  rig.db.Status().Get(2).Restriction = 1;
  rig.db.Status().Get(3).Restriction = 2;
  rig.db.Status().Get(4).Restriction = 3;

  // Restriction 1 chooses no action at all.
  hero.AddState(2);
  hero.ChooseAction();
  EXPECT_EQ(hero.Action.Kind, TRuxgUnitActItem::kNone);
  hero.RemoveState(2);

  struct Case {
    int state;
    int targetKind;
    int range;
  };
  const Case cases[] = {
      {3, TRuxgUnitActItem::kOneMonster, 3},  // Berserk: any monster.
      {4, TRuxgUnitActItem::kOneActor, 2},    // Confused: any party member.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    hero.AddState(c.state);
    std::vector<bool> seen(size_t(c.range), false);
    // A hundred draws are expected to hit every index: three monsters, or two party members.
    for (int n = 0; n < 100; ++n) {
      hero.ChooseAction();
      ASSERT_EQ(hero.Action.Kind, TRuxgUnitActItem::kBasic);
      ASSERT_EQ(hero.Action.BasicType, TRuxgUnitActItem::kAttack);
      ASSERT_EQ(hero.Action.TargetKind, c.targetKind);
      ASSERT_GE(hero.Action.TargetIndex, 0);
      ASSERT_LT(hero.Action.TargetIndex, c.range);
      seen[size_t(hero.Action.TargetIndex)] = true;
    }
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));
    hero.RemoveState(c.state);
  }
}
