// Battlers' actions executed by the battle scene, run headless through its real
// pauses: rolls, damage, skills, items, states and the lines they show.
#include <gtest/gtest.h>

#include <set>

#include "battle/BattleActionRig.h"

namespace {

using battleactiontest::Act;
using battleactiontest::Amount;
using battleactiontest::BattleAction;

}  // namespace

TEST_F(BattleAction, DamageIsCappedHalvedByDefenseAndShownOnTheMessageLine) {
  struct Case {
    bool onMonster;
    int damage;
    bool defends, strong;
    int dealt;
    std::string line;
    std::string sound;
  };
  // Each case lists the raw damage, whether the target defends, whether it has strong defense, the
  // HP actually lost, the line shown and the sound played. For example, 41 halved by defending is
  // 20, and 39 quartered by strong defense is 9. A result of 0 shows the unhurt or fine line
  // instead of an amount.
  const Case cases[] = {
      {true, 1000, false, false, 999, Amount("Slime  ", 999, " damage"), "Hit"},
      {true, 0, false, false, 0, "Slime is unhurt.", "Hit"},
      {true, 41, true, false, 20, Amount("Slime  ", 20, " damage"), "Hit"},
      {false, 39, true, true, 9, Amount("Hero  ", 9, " hurt"), "Hurt"},  // A quarter, halved twice.
      {false, 3, true, true, 0, "Hero is fine.", "Hurt"},
      {false, 30, false, false, 30, Amount("Hero  ", 30, " hurt"), "Hurt"},
  };
  // With a maximum of 5000, the capped 999 damage cannot fell the slime.
  SlimeRecord().MaxHp = 5000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    TRuxgUnitItem& target = c.onMonster ? static_cast<TRuxgUnitItem&>(Slime()) : Hero();
    target.Hp = target.MaxHp();
    // Clears the previous case's action, so defending applies only where the case asks for it.
    target.Action.Clear();
    if (c.defends) {
      target.Action.Kind = Act::kBasic;
      target.Action.BasicType = Act::kDefend;
    }
    // StrongDefense is set on actor record 1, so it only matters in the Hero cases.
    rig.dataBase.Player().Get(1).StrongDefense = c.strong;
    rig.saveData->Screen().Clear();
    // Resets the counter so that the maximum recorded by the hook comes from this case alone.
    Slime().BlinkCounter = 0;
    int blinkSeen = 0, shakeSeen = 0;
    battle->OnFrame = [&] {
      blinkSeen = std::max(blinkSeen, Slime().BlinkCounter);
      shakeSeen = std::max(shakeSeen, rig.saveData->Screen().ShakeFrames);
    };
    log.Sounds.clear();
    battle->ClearLines();
    battle->MessageLine = 1;
    battle->Frames = 0;
    const int hpBefore = target.Hp;
    // The third argument is the cure-by-damage chance in tenths, and the fourth is the success
    // percentage.
    EXPECT_TRUE(battle->DealDamage(target, c.damage, 0, 100));
    EXPECT_EQ(hpBefore - target.Hp, c.dealt);
    EXPECT_EQ(Lines()[1], c.line);
    EXPECT_EQ(Lines()[0], "");
    EXPECT_EQ(log.Sounds, std::vector<std::string>{c.sound});
    if (c.onMonster) {
      EXPECT_EQ(blinkSeen, 19);  // Set to 20, counted down once before the first frame drawn.
    } else {
      EXPECT_EQ(shakeSeen > 0, c.dealt > 0);
      if (c.dealt > 0) {
        EXPECT_EQ(rig.saveData->Screen().ShakePower, 3);
        EXPECT_EQ(rig.saveData->Screen().ShakeSpeed, 5);
      }
    }
    // The frames are the 4-frame opening pause, 40 for the hit and 20 for the amount line.
    EXPECT_EQ(battle->Frames, 4 + 40 + 20);  // Without keys every pause runs to its end.
  }
}

TEST_F(BattleAction, DamageThatFellsShowsDeathOnTheNextLine) {
  battle->MessageLine = 2;
  // Taking 50 damage at 30 HP fells the slime, and its HP ends at 0, not -20.
  Slime().Hp = 30;
  int fadeSeen = 0;
  battle->OnFrame = [&] { fadeSeen = std::max(fadeSeen, Slime().FadeCounter); };
  EXPECT_TRUE(battle->DealDamage(Slime(), 50, 10, 100));
  EXPECT_EQ(Slime().Hp, 0);
  EXPECT_TRUE(Slime().HasState(1));
  EXPECT_EQ(Lines()[2], Amount("Slime  ", 50, " damage"));
  // The death line goes on the line below the amount.
  EXPECT_EQ(Lines()[3], "Slime is slain.");
  EXPECT_EQ(log.Sounds, (std::vector<std::string>{"Hit", "Defeat"}));
  EXPECT_EQ(fadeSeen, TRuxgMonsterItem::kFadeFrames - 1);
  // The felling adds a second 40-frame pause for the death line.
  EXPECT_EQ(battle->Frames, 4 + 40 + 40 + 20);

  battle->ClearLines();
  battle->MessageLine = 1;
  Hero().Hp = 5;
  EXPECT_TRUE(battle->DealDamage(Hero(), 8, 10, 100));
  EXPECT_EQ(Lines()[2], "Hero falls.");
  EXPECT_FALSE(Hero().IsAlive());

  // A failed success roll shows nothing.
  const int frames = battle->Frames;
  // A success percentage of 0 returns false and draws no frame.
  EXPECT_FALSE(battle->DealDamage(Mage(), 8, 10, 0));
  EXPECT_EQ(battle->Frames, frames);
}

TEST_F(BattleAction, AttackHitDrawsItsRollsInOrder) {
  // A sleeping target is never missed; monsters here never strike critically.
  Hero().AddState(kSleep);
  const int base = Slime().AttackDamage(Hero());
  // The spread is 40 percent of the base, and at least 1. For example, a base of 25 gives a spread
  // of 10 and damage of 20..30.
  const int spread = std::max(1, 4 * base / 10);
  for (uint64_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    RandomSeed(seed);
    // These lines replay, in order, the draws AttackHit is expected to make, so `variance` is the
    // value it will roll.
    RandomInt(10000);  // miss
    RandomInt(10000);  // critical
    const int variance = RandomInt(spread + 1);
    RandomInt(100);  // the damage's success
    RandomInt(10);   // cure by damage (always, at ten tenths) ...
    RandomInt(100);  // ... tried on the one state held
    // The next draw after the replay shows exactly how many draws AttackHit consumed.
    const int next = RandomInt(1000);

    Hero().Hp = Hero().MaxHp();
    RandomSeed(seed);
    battle->AttackHit(Slime(), Hero());
    // Damage is the base plus the variance, less half the spread.
    EXPECT_EQ(Hero().MaxHp() - Hero().Hp, base + variance - spread / 2);
    EXPECT_EQ(RandomInt(1000), next);
  }
}

TEST_F(BattleAction, VarianceSpreadsTwoFifthsOfTheBase) {
  Hero().AddState(kSleep);
  // The bonus moves by the gap to 1, so the Hero's defense becomes 1.
  Hero().DefenseBonus += 1 - Hero().BaseDefense();  // Defense 1 takes nothing off.
  struct Case {
    int attack, low, high;
  };
  // The bounds fit bases of 10 and 1. A base of 10 has spread 4, giving 10 + 0..4 - 2 = 8..12. A
  // base of 1 has spread max(1, 0) = 1, giving 1..2.
  for (const Case& c : {Case{20, 8, 12}, Case{2, 1, 2}}) {
    SlimeRecord().Attack = c.attack;
    std::set<int> seen;
    // A hundred seeds are enough to see every value in the range.
    for (uint64_t seed = 1; seed <= 100; ++seed) {
      RandomSeed(seed);
      Hero().Hp = Hero().MaxHp();
      battle->AttackHit(Slime(), Hero());
      seen.insert(Hero().MaxHp() - Hero().Hp);
    }
    EXPECT_EQ(*seen.begin(), c.low) << c.attack;
    EXPECT_EQ(*seen.rbegin(), c.high) << c.attack;
    EXPECT_EQ(int(seen.size()), c.high - c.low + 1) << c.attack;
  }
}

TEST_F(BattleAction, CriticalTriplesChargeDoublesAndTheChargeIsSpent) {
  TRuxItemRecord& sword = Item(1);
  sword.Type = TRuxItemRecord::kWeapon;
  Hero().SetEquipmentRaw(0, 1);
  SlimeRecord().MaxHp = 5000;
  // Both possible targets are asleep, so neither can dodge.
  Slime().AddState(kSleep);
  Mage().AddState(kSleep);
  struct Case {
    int criticalBonus;
    bool charged;
    bool onAlly;
    int factor;
  };
  // The factor is 3 for a critical, 2 for a charge without a critical, and 1 otherwise. A charge
  // with a sure critical still gives 3.
  const Case cases[] = {
      {100, false, false, 3}, {100, true, false, 3}, {0, true, false, 2},
      {0, false, false, 1},   {100, false, true, 1},  // Never critical on one's own side.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    sword.CriticalBonus = c.criticalBonus;
    TRuxgUnitItem& target = c.onAlly ? static_cast<TRuxgUnitItem&>(Mage()) : Slime();
    target.Hp = target.MaxHp();
    Hero().Charged = c.charged;
    const int damage = Hero().AttackDamage(target) * c.factor;
    const int spread = std::max(1, 4 * damage / 10);
    RandomSeed(3);
    // Skips the miss roll and the critical roll, so the next draw is the variance.
    RandomInt(10000);
    RandomInt(10000);
    // For example, a damage of 30 has spread 12, so the result is 30 + 0..12 - 6.
    const int dealt = damage + RandomInt(spread + 1) - spread / 2;
    RandomSeed(3);
    battle->ClearLines();
    battle->AttackHit(Hero(), target);
    // The charge is spent whether or not it raised the damage.
    EXPECT_FALSE(Hero().Charged);
    EXPECT_EQ(target.MaxHp() - target.Hp, dealt);
    const bool critical = c.factor == 3;
    EXPECT_EQ(Lines()[1],
              critical ? "Smash!"
                       : Amount(target.GetName() + "  ", dealt, c.onAlly ? " hurt" : " damage"));
    if (critical) {
      EXPECT_EQ(Lines()[2], Amount("Slime  ", dealt, " damage"));
    }
  }
}

TEST_F(BattleAction, MissesDependOnAgilityUnlessTheTargetCannotAct) {
  SlimeRecord().OftenMisses = true;  // Hit rate 70.
  // Agility 999 makes the Hero dodge the slime's attack for every seed from 1 to 20.
  SetAgility(Hero(), 999);
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    RandomSeed(seed);
    Hero().Hp = Hero().MaxHp();
    battle->ClearLines();
    log.Sounds.clear();
    battle->Frames = 0;
    battle->AttackHit(Slime(), Hero());  // Miss chance 30 x 50.45 percent.
    ASSERT_EQ(Hero().Hp, Hero().MaxHp());
    EXPECT_EQ(Lines()[1], "Hero dodges.");
    EXPECT_EQ(log.Sounds, std::vector<std::string>{"Dodge"});
    // A dodge takes the opening pause, another 4 frames, and 60 for the dodge line.
    EXPECT_EQ(battle->Frames, 4 + 4 + 60);
  }
  // Once asleep, the Hero is hit for every one of the same seeds.
  Hero().AddState(kSleep);
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    RandomSeed(seed);
    Hero().Hp = Hero().MaxHp();
    battle->AttackHit(Slime(), Hero());
    ASSERT_LT(Hero().Hp, Hero().MaxHp()) << seed;
  }

  // A weapon that ignores evasion keeps the plain miss chance of its hit rate.
  TRuxItemRecord& spear = Item(1);
  spear.Type = TRuxItemRecord::kWeapon;
  spear.HitRate = 50;
  spear.IgnoreEvasion = true;
  Hero().SetEquipmentRaw(0, 1);
  // The slime's agility of 999 would dodge nearly everything if evasion counted. Its maximum of
  // 5000 means an HP of 5000 shows the attack missed.
  SlimeRecord().Agility = 999;
  SlimeRecord().MaxHp = 5000;
  int misses = 0;
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    RandomSeed(seed);
    // With evasion ignored, a miss comes only from the first draw falling below 50 percent of
    // 10000.
    const bool miss = RandomInt(10000) < 5000;
    misses += miss;
    RandomSeed(seed);
    Slime().Hp = 5000;
    battle->AttackHit(Hero(), Slime());
    EXPECT_EQ(Slime().Hp == 5000, miss) << seed;
  }
  // These bounds make sure the 20 seeds include both hits and misses.
  EXPECT_GT(misses, 0);
  EXPECT_LT(misses, 20);
}

TEST_F(BattleAction, StatesCountTurnsCostHpAndSpAndWearOff) {
  TRuxStatusItem& poison = rig.dataBase.Status().Get(kPoison);
  // Recovery happens once the counter passes 2 turns, with a 100 percent chance.
  poison.RecoveryTurns = 2;
  poison.RecoveryChance = 100;
  poison.HpLossPercent = 10;
  poison.HpLossAmount = 1;
  poison.SpLossAmount = 3;
  Hero().Hp = 40;
  Hero().Sp = 10;
  Hero().AddState(kPoison);
  battle->StateTurnEffects(Hero());  // Turn 1: not yet past the delay.
  // AddState set the counter to 1, and this turn raised it to 2.
  EXPECT_EQ(Hero().StateCounter(kPoison), 2);
  // The Hero's maximum HP is 40 (see the restore test), so the loss is 10 percent of 40 plus 1,
  // which is 5. SP drops by 3, from 10 to 7.
  EXPECT_EQ(Hero().Hp, 35);
  EXPECT_EQ(Hero().Sp, 7);
  EXPECT_EQ(Lines()[0], "Hero suffers.");
  EXPECT_EQ(battle->Frames, 4 + 60);

  Hero().Hp = 3;
  Hero().SetStateCounter(kPoison, 1);
  battle->StateTurnEffects(Hero());
  // The loss of 5 is held back so that 1 HP remains.
  EXPECT_EQ(Hero().Hp, 1);  // Never lethal.

  Hero().SetStateCounter(kPoison, 3);
  battle->ClearLines();
  battle->StateTurnEffects(Hero());  // Past the delay: recovered.
  EXPECT_FALSE(Hero().HasState(kPoison));
  // The turn that cures the state takes no HP.
  EXPECT_EQ(Hero().Hp, 1);
  EXPECT_EQ(Lines()[0], "Hero is cured.");
}

TEST_F(BattleAction, ActionsThatCanNoLongerHappenDoNothing) {
  rig.saveData->PartyInfo().AddMember(3);
  Hero().AddState(kPoison);
  const auto attack = [](TRuxgUnitItem& unit, int targetKind, int index) {
    unit.Action.Clear();
    unit.Action.Kind = Act::kBasic;
    unit.Action.BasicType = Act::kAttack;
    unit.Action.TargetKind = uint8_t(targetKind);
    unit.Action.TargetIndex = index;
  };
  // Party positions run 0..2, so position 3 names nobody.
  attack(Hero(), Act::kOneActor, 3);  // Position 3 in a party of 3.
  battle->ExecuteAction(Hero());
  attack(Slime(), Act::kOneActor, 0);
  // While FirstStrike is set, the slime's action is skipped.
  battle->Request.FirstStrike = 1;
  battle->ExecuteAction(Slime());
  battle->Request.FirstStrike = 0;
  // Actor 3 has left the party, so its attack does nothing.
  rig.saveData->PartyInfo().RemoveMember(3);
  attack(rig.saveData->Player().Get(3), Act::kOneMonster, 0);
  battle->ExecuteAction(rig.saveData->Player().Get(3));
  Hero().Action.Clear();
  Hero().Action.Kind = Act::kItem;
  Hero().Action.ItemId = 1;  // Not held.
  Item(1).Type = TRuxItemRecord::kMedicine;
  battle->ExecuteAction(Hero());
  // None of the four actions drew a frame.
  EXPECT_EQ(battle->Frames, 0);
  EXPECT_EQ(Hero().StateCounter(kPoison), 1);  // Not even the state turn.
  EXPECT_EQ(Slime().FlashStrength, 0);

  // The first strike holds the monsters only.
  battle->Request.FirstStrike = 1;
  Hero().AddState(kSleep);
  // The Hero is asleep and cannot act, but FirstStrike does not skip actors, so the poison turn
  // still runs.
  battle->ExecuteAction(Hero());
  EXPECT_EQ(Hero().StateCounter(kPoison), 2);
}

TEST_F(BattleAction, ActionEndsWithItsSwitchesAndAMonsterFlashes) {
  rig.saveData->System().SetSwitch(6, 1);
  Slime().Action.Clear();
  Slime().Action.Kind = Act::kBasic;
  Slime().Action.BasicType = Act::kWatch;
  // SwitchOn and SwitchOff run when the action ends. Switch 6 was set beforehand so that turning
  // it off can be seen.
  Slime().Action.SwitchOn = 5;
  Slime().Action.SwitchOff = 6;
  std::vector<double> flash;
  battle->OnFrame = [&] { flash.push_back(Slime().FlashStrength); };
  battle->ExecuteAction(Slime());
  EXPECT_EQ(Lines()[0], "Slime watches.");
  EXPECT_EQ(rig.saveData->System().GetSwitch(5), 1);
  EXPECT_EQ(rig.saveData->System().GetSwitch(6), 0);
  // The frames are the opening pause and the 60-frame line.
  ASSERT_EQ(flash.size(), 4u + 60u);
  EXPECT_EQ(Slime().FlashRed + Slime().FlashGreen + Slime().FlashBlue, 93);
  EXPECT_NEAR(flash[0], 9.0, 1e-9);  // 10 fading over 10 frames.
  EXPECT_EQ(flash[9], 0);

  // Without an action the flash stops at once.
  Slime().Action.Clear();
  // A cleared action draws no frame, but it still resets the monster's flash.
  battle->ExecuteAction(Slime());
  EXPECT_EQ(Slime().FlashStrength, 0);
  EXPECT_EQ(Slime().FlashFrames, 0);

  struct Case {
    int basic;
    std::string line;
  };
  const Case cases[] = {{Act::kDefend, "Slime defends."},
                        {Act::kGatherStrength, "Slime gathers strength."}};
  for (const Case& c : cases) {
    Slime().Action.Kind = Act::kBasic;
    Slime().Action.BasicType = uint8_t(c.basic);
    battle->ExecuteAction(Slime());
    EXPECT_EQ(Lines()[0], c.line);
  }
  // This is left by the gather-strength case, the last one run.
  EXPECT_TRUE(Slime().Charged);
}

TEST_F(BattleAction, MonsterAttackPlaysTheEnemyAttackAndRetargetsTheFallen) {
  // The Mage at index 1 has fallen, so the attack falls back to index 0, the Hero.
  Mage().AddState(1);
  Hero().AddState(kSleep);
  Slime().Action.Clear();
  Slime().Action.Kind = Act::kBasic;
  Slime().Action.BasicType = Act::kAttack;
  Slime().Action.TargetKind = Act::kOneActor;
  Slime().Action.TargetIndex = 1;
  battle->ExecuteAction(Slime());
  EXPECT_EQ(Slime().Action.TargetIndex, 0);
  EXPECT_LT(Hero().Hp, Hero().MaxHp());
  EXPECT_EQ(Lines()[0], "Slime attacks!");
  EXPECT_EQ(log.Sounds, (std::vector<std::string>{"Claw", "Hurt"}));
  // The claw sound starts just after the 4-frame opening pause.
  EXPECT_EQ(log.Frames[0], 4);  // In the first frame after the opening pause.

  // Nobody left to hit: only the opening pause.
  Hero().AddState(1);
  battle->Frames = 0;
  battle->ExecuteAction(Slime());
  // With no target, neither a line nor a sound follows the opening pause.
  EXPECT_EQ(battle->Frames, 4);
  EXPECT_EQ(Lines()[0], "");
}

TEST_F(BattleAction, SkillShowsItsMessagesPaysAndStrikes) {
  TRuxSkillItem& fire = PlainSkill(1, 0, 30);
  fire.Message1 = " casts Fire!";
  fire.Message2 = "It burns.";
  fire.SpCost = 5;
  fire.AffectHp = true;
  Hero().LearnSkill(1);
  Hero().Sp = 10;
  Slime().AddState(kSleep);
  Hero().Action.Clear();
  Hero().Action.Kind = Act::kSkill;
  Hero().Action.SkillId = 1;
  Hero().Action.TargetKind = Act::kOneMonster;
  Hero().Action.TargetIndex = 0;
  battle->ExecuteAction(Hero());
  // The cost of 5 is paid out of 10 SP, and the base effect of 30 comes off 500 HP.
  EXPECT_EQ(Hero().Sp, 5);
  EXPECT_EQ(Slime().Hp, 470);
  EXPECT_EQ(Lines(), (std::array<std::string, 4>{"Hero casts Fire!", "It burns.",
                                                 Amount("Slime  ", 30, " damage"), ""}));
  // The frames are the opening pause, 40 frames for each of the two messages, another 4, 40 for
  // the hit and 20 for the amount.
  EXPECT_EQ(battle->Frames, 4 + 40 + 40 + 4 + 40 + 20);

  // Half SP cost rounds up; a skill that cannot succeed shows its failure term.
  TRuxItemRecord& ring = Item(2);
  ring.Type = TRuxItemRecord::kAccessory;
  ring.HalfSpCost = true;
  // Slot 4 holds the accessory. Half of the cost of 5 rounds up to 3, so two casts take 10 down to
  // 4.
  Hero().SetEquipmentRaw(4, 2);
  Hero().Sp = 10;
  Slime().RemoveState(kSleep);
  SetAgility(Hero(), 10);  // As fast as the slime: the evasion keeps the plain miss chance.
  fire.Message2 = "";
  fire.SuccessRate = 0;
  struct Case {
    int failure;
    std::string line;
    std::vector<std::string> sounds;
  };
  // Failure message 1 shows term 25 with no sound. Failure message 3 shows the dodge line and
  // plays the dodge sound.
  const Case cases[] = {{1, "Slime fail1", {}}, {3, "Slime dodges.", {"Dodge"}}};
  for (const Case& c : cases) {
    fire.FailureMessage = c.failure;
    log.Sounds.clear();
    battle->ExecuteAction(Hero());
    EXPECT_EQ(Lines()[1], c.line);
    EXPECT_EQ(log.Sounds, c.sounds);
  }
  EXPECT_EQ(Hero().Sp, 4);
  EXPECT_EQ(Slime().Hp, 470);
}

TEST_F(BattleAction, ReviveSkillRaisesTheFallenToItsEffect) {
  struct Case {
    bool affectsHp;
    int effect;
    int hp;
  };
  // Without the HP flag the effect is a percentage of the maximum.
  const Case cases[] = {{true, 30, 30}, {false, 50, Mage().MaxHp() * 50 / 100}};
  for (const Case& c : cases) {
    TRuxSkillItem& raise = PlainSkill(2, 3, c.effect);
    raise.AffectHp = c.affectsHp;
    // Listing state 1 lets the skill remove incapacitation.
    raise.States.Set(1, 1);
    Mage().AddState(1);
    // Adding state 1 sets HP to 0, which the raise case depends on.
    ASSERT_EQ(Mage().Hp, 0);
    Hero().Action.Clear();
    Hero().Action.Kind = Act::kSkill;
    Hero().Action.SkillId = 2;
    Hero().Action.TargetKind = Act::kOneActor;
    Hero().Action.TargetIndex = 1;
    battle->ClearLines();
    battle->MessageLine = 1;
    battle->SkillEffects(Hero());
    EXPECT_EQ(Mage().Hp, c.hp);
    EXPECT_FALSE(Mage().HasState(1));
    EXPECT_EQ(Lines()[1], "Mage revives.");
  }
}

TEST_F(BattleAction, ParameterLinesAreByteExact) {
  battle->MessageLine = 1;
  Hero().Sp = Hero().MaxSp();
  // The arguments are the parameter (1 is SP), the success percentage and the amount.
  EXPECT_TRUE(battle->RaiseParameter(Hero(), 1, 100, 10));  // Shown although nothing was restored.
  EXPECT_EQ(Lines()[1], Amount("Hero  SP- ", 0, " up"));
  EXPECT_TRUE(battle->LowerParameter(Slime(), 2, 100, 5));
  EXPECT_EQ(Lines()[1], Amount("Slime  ATK- ", 5, " down"));
  // A lowered attack is kept as a buff of -5 on the monster.
  EXPECT_EQ(Slime().AttackBuff, -5);
  EXPECT_TRUE(battle->RaiseParameter(Slime(), 5, 100, 1500));
  // The slime's agility is 10, so the rise of 1500 is cut to 10.
  EXPECT_EQ(Lines()[1], Amount("Slime  AGI- ", 10, " raised"));  // At most double the base.
  // Agility is already at its cap, so no further rise is allowed.
  EXPECT_FALSE(battle->RaiseParameter(Slime(), 5, 100, 1));
  Slime().Sp = 0;
  // With SP at 0 there is nothing to lower, so the call returns false.
  EXPECT_FALSE(battle->LowerParameter(Slime(), 1, 100, 5));
  Hero().Hp = 10;
  EXPECT_TRUE(battle->RestoreHp(Hero(), 5000, 100));
  // Restoring from 10 HP to the maximum shows 30, which gives the Hero's maximum of 40.
  EXPECT_EQ(Lines()[1], Amount("Hero  HP- ", 30, " up"));
  EXPECT_FALSE(battle->RestoreHp(Hero(), 0, 100));

  EXPECT_TRUE(battle->DrainHp(Hero(), Slime(), 100, 45));
  // The drained 45 comes off the slime's 500 HP, leaving 455.
  EXPECT_EQ(Lines()[1], Amount("Slime  HP ?", 45, " drained"));
  EXPECT_EQ(Slime().Hp, 455);
  Slime().Sp = 4;
  Hero().Sp = 0;
  EXPECT_FALSE(battle->DrainSp(Slime(), Hero(), 100, 9));  // Nothing to take.
  Hero().Sp = 6;
  // Only the 6 SP the Hero holds are taken, so the slime goes from 4 to 10.
  EXPECT_TRUE(battle->DrainSp(Slime(), Hero(), 100, 9));
  EXPECT_EQ(Lines()[1], Amount("Hero  SP ?", 6, " sapped"));
  EXPECT_EQ(Slime().Sp, 10);

  EXPECT_TRUE(battle->LowerAttributeResistance(Slime(), 2, 100));
  EXPECT_EQ(Lines()[1], "Slime--Flame weakens");
  // The second lowering of the same resistance fails.
  EXPECT_FALSE(battle->LowerAttributeResistance(Slime(), 2, 100));  // One step per battle.
  EXPECT_TRUE(battle->RaiseAttributeResistance(Hero(), 1, 100));
  EXPECT_EQ(Lines()[1], "Hero--Blade resists");
  EXPECT_EQ(Lines()[0], "");
}

TEST_F(BattleAction, StatesTakeByRankAndResistance) {
  // Monsters default to rank B: 80 percent of the chance.
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    RandomSeed(seed);
    const bool takes = RandomInt(100) < 80;
    RandomSeed(seed);
    Slime().RemoveState(kPoison);
    battle->ClearLines();
    EXPECT_TRUE(battle->InflictState(Slime(), kPoison, 100));
    EXPECT_EQ(Slime().HasState(kPoison), takes) << seed;
    EXPECT_EQ(Lines()[0], takes ? "Slime looks ill." : "") << seed;
  }
  Slime().AddState(kPoison);
  // A state already held returns true even at 0 percent and shows its AlreadyMessage.
  EXPECT_TRUE(battle->InflictState(Slime(), kPoison, 0));
  EXPECT_EQ(Lines()[0], "Slime is still poisoned.");

  // Armor that resists half of the time, on an actor of rank A.
  TRuxItemRecord& charm = Item(3);
  charm.Type = TRuxItemRecord::kAccessory;
  charm.States.Set(kPoison, 1);
  charm.StateChance = 50;
  Hero().SetEquipmentRaw(4, 3);
  // StateRanks 0 sets the Hero's poison rank to A. With the charm equipped, whether the state
  // takes follows a 50 percent draw.
  rig.dataBase.Player().Get(1).StateRanks.Set(kPoison, 0);
  int taken = 0;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    RandomSeed(seed);
    const bool takes = RandomInt(100) < 50;
    taken += takes;
    RandomSeed(seed);
    Hero().RemoveState(kPoison);
    battle->InflictState(Hero(), kPoison, 100);
    EXPECT_EQ(Hero().HasState(kPoison), takes) << seed;
  }
  EXPECT_GT(taken, 0);
  EXPECT_LT(taken, 10);

  // Incapacitation shows the death line instead of a state line.
  battle->ClearLines();
  // Setting InflictChance[1] to 100 gives rank B monsters a sure hit with incapacitation.
  rig.dataBase.Status().Get(1).InflictChance[1] = 100;
  battle->InflictState(Slime(), 1, 100);
  EXPECT_EQ(Slime().Hp, 0);
  EXPECT_EQ(Lines()[0], "Slime is slain.");
}

TEST_F(BattleAction, MedicineHealsRevivesAndIsUsedUp) {
  TRuxItemRecord& potion = Item(4);
  potion.Name = "Potion";
  potion.Type = TRuxItemRecord::kMedicine;
  // One use per item, with two in stock, so one use leaves one behind.
  potion.Uses = 1;
  potion.HpAmount = 20;
  potion.SpPercent = 50;
  rig.saveData->PartyInfo().AddItem(4, 2);
  Mage().Hp = 10;
  Mage().Sp = 0;
  Hero().Action.Clear();
  Hero().Action.Kind = Act::kItem;
  Hero().Action.ItemId = 4;
  Hero().Action.TargetKind = Act::kOneActor;
  Hero().Action.TargetIndex = 1;
  battle->ExecuteAction(Hero());
  EXPECT_EQ(rig.saveData->PartyInfo().QuantityOf(4), 1);
  // The potion adds 20 HP to 10, and 50 percent of maximum SP.
  EXPECT_EQ(Mage().Hp, 30);
  EXPECT_EQ(Mage().Sp, Mage().MaxSp() / 2);
  EXPECT_EQ(Lines()[0], "Hero  Potion used");
  EXPECT_EQ(Lines()[1], Amount("Mage  SP- ", Mage().MaxSp() / 2, " up"));  // The last of its lines.
  EXPECT_EQ(log.Sounds, std::vector<std::string>{"Item"});

  // A revival medicine works on the fallen only and brings them to its amount.
  TRuxItemRecord& feather = Item(5);
  feather.Name = "Feather";
  feather.Type = TRuxItemRecord::kMedicine;
  // The medicine targets all actors but only acts on the fallen, so the living Hero keeps 7 HP.
  feather.IncapacitatedOnly = true;
  feather.HpPercent = 50;
  feather.States.Set(1, 1);
  rig.saveData->PartyInfo().AddItem(5, 1);
  Mage().AddState(1);
  Hero().Hp = 7;
  Hero().Action.ItemId = 5;
  Hero().Action.TargetKind = Act::kAllActors;
  battle->ExecuteAction(Hero());
  EXPECT_EQ(Mage().Hp, Mage().MaxHp() * 50 / 100);
  EXPECT_EQ(Hero().Hp, 7);
  EXPECT_EQ(Lines()[1], "Mage revives.");
}

TEST_F(BattleAction, SelfDestructLeavesBeforeItHitsAndFleeingMonstersFade) {
  Slime().Action.Clear();
  Slime().Action.Kind = Act::kBasic;
  Slime().Action.BasicType = Act::kSelfDestruct;
  Slime().Action.TargetKind = Act::kAllActors;
  SlimeRecord().Attack = 40;
  int burstSeen = 0;
  int shownWhenHit = -1;
  battle->OnFrame = [&] {
    burstSeen = std::max(burstSeen, Slime().BurstCounter);
    // Records whether the slime was still shown at the first frame after a hurt sound, which shows
    // it left before the hit.
    if (shownWhenHit < 0 && std::count(log.Sounds.begin(), log.Sounds.end(), "Hurt") > 0)
      shownWhenHit = Slime().Shown;
  };
  // The base is 40 less half the Hero's defense, and never below 0.
  const int heroBase = std::max(0, 40 - Hero().Defense() / 2);
  battle->ExecuteAction(Slime());
  EXPECT_EQ(shownWhenHit, 0);
  EXPECT_EQ(burstSeen, TRuxgMonsterItem::kBurstFrames - 1);
  // The defeat sound comes first, then one hurt sound for each of the two actors.
  EXPECT_EQ(log.Sounds, (std::vector<std::string>{"Defeat", "Hurt", "Hurt"}));
  EXPECT_EQ(Lines()[0], "Slime explodes!");
  const int spread = std::max(1, 4 * heroBase / 10);
  // The damage range is base - spread / 2 up to base + spread - spread / 2, capped by maximum HP.
  // For example, a base of 30 gives spread 12 and damage 24..36.
  EXPECT_GE(Hero().MaxHp() - Hero().Hp, std::min(Hero().MaxHp(), heroBase - spread / 2));
  EXPECT_LE(Hero().MaxHp() - Hero().Hp, heroBase + spread - spread / 2);
  EXPECT_LT(Mage().Hp, Mage().MaxHp());

  Bat().Action.Clear();
  Bat().Action.Kind = Act::kBasic;
  Bat().Action.BasicType = Act::kFlee;
  log.Sounds.clear();
  battle->Frames = 0;
  int fadeSeen = 0;
  battle->OnFrame = [&] { fadeSeen = std::max(fadeSeen, Bat().FadeCounter); };
  battle->ExecuteAction(Bat());
  EXPECT_FALSE(Bat().Shown);
  EXPECT_EQ(Lines()[0], "Bat flees.");
  EXPECT_EQ(log.Sounds, std::vector<std::string>{"Escape"});
  EXPECT_EQ(fadeSeen, TRuxgMonsterItem::kFadeFrames - 1);
  // Fleeing takes only the opening pause and the line.
  EXPECT_EQ(battle->Frames, 4 + 60);
}

TEST_F(BattleAction, DamageMayCureStates) {
  TRuxStatusItem& sleep = rig.dataBase.Status().Get(kSleep);
  // Sleep is always cured when a cure roll is made. Poison's DamageRecovery stays at its default,
  // so it never is.
  sleep.DamageRecovery = 100;
  Slime().AddState(kSleep);
  Slime().AddState(kPoison);
  battle->MessageLine = 1;
  // A chance of 10 tenths makes the cure roll certain to happen.
  EXPECT_TRUE(battle->DealDamage(Slime(), 5, 10, 100));
  EXPECT_FALSE(Slime().HasState(kSleep));
  EXPECT_TRUE(Slime().HasState(kPoison));  // Poison never recovers by damage here.
  EXPECT_EQ(Lines()[2], "Slime wakes up.");
  Slime().AddState(kSleep);
  EXPECT_TRUE(battle->DealDamage(Slime(), 5, 0, 100));  // No chance in tenths: no cure.
  EXPECT_TRUE(Slime().HasState(kSleep));
}

TEST_F(BattleAction, ActorAttackWaitsForEachWeaponAnimation) {
  for (int id = 1; id <= 2; ++id) {
    TRuxAnimationItem& animation = *rig.dataBase.Animation().GetOrCreate(id);
    // Animation 1 gets 30 frames and animation 2 gets 10.
    for (int frame = 1; frame <= (id == 1 ? 30 : 10); ++frame) animation.Frames.GetOrCreate(frame);
  }
  rig.dataBase.Player().Get(1).TwoWeapons = true;
  for (int id = 1; id <= 2; ++id) {
    Item(id).Type = TRuxItemRecord::kWeapon;
    Item(id).Animation = id;
  }
  SlimeRecord().MaxHp = 5000;
  Slime().AddState(kSleep);
  struct Case {
    int first, second;
    int framesBeforeTheHit;
  };
  // A slot of 0 means empty. With no weapon the Hero uses animation 1.
  const Case cases[] = {
      {0, 0, 60},  // Bare hands: the actor's animation 1, 30 frames of two battle frames.
      {1, 0, 60},
      {1, 2, 60 + 40},  // The second waits for the first, then the pause.
      {0, 2, 40},       // The second hand's weapon only: its animation is the first.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.framesBeforeTheHit);
    Hero().SetEquipmentRaw(0, c.first);
    Hero().SetEquipmentRaw(1, c.second);
    Hero().Action.Clear();
    Hero().Action.Kind = Act::kBasic;
    Hero().Action.TargetKind = Act::kOneMonster;
    log.Sounds.clear();
    log.Frames.clear();
    battle->Frames = 0;
    battle->ExecuteAction(Hero());
    ASSERT_EQ(log.Sounds, std::vector<std::string>{"Hit"});
    // The hit sound starts after the opening pause, the animation wait and two more 4-frame steps.
    EXPECT_EQ(log.Frames[0], 4 + c.framesBeforeTheHit + 4 + 4);
    EXPECT_EQ(Lines()[0], "Hero attacks!");
  }
}

TEST_F(BattleAction, SwitchSkillsAndItemsTurnTheirSwitchOn) {
  TRuxSkillItem& bell = Skill(1);
  bell.Type = TRuxSkillItem::kSwitch;
  bell.UsableInBattle = true;
  bell.SwitchID = 7;
  bell.Sound.Name = "Bell";
  bell.Message1 = " rings the bell.";
  Hero().LearnSkill(1);
  Hero().Action.Clear();
  Hero().Action.Kind = Act::kSkill;
  Hero().Action.SkillId = 1;
  battle->ExecuteAction(Hero());
  EXPECT_EQ(rig.saveData->System().GetSwitch(7), 1);
  EXPECT_EQ(Lines()[0], "Hero rings the bell.");
  // A switch skill plays its own sound. The item below plays the system item sound instead.
  EXPECT_EQ(log.Sounds, std::vector<std::string>{"Bell"});
  EXPECT_EQ(battle->Frames, 4 + 60);

  TRuxItemRecord& lever = Item(6);
  lever.Name = "Lever";
  lever.Type = TRuxItemRecord::kSwitch;
  lever.SwitchID = 8;
  rig.saveData->PartyInfo().AddItem(6, 1);
  Hero().Action.Clear();
  Hero().Action.Kind = Act::kItem;
  Hero().Action.ItemId = 6;
  log.Sounds.clear();
  battle->ExecuteAction(Hero());
  EXPECT_EQ(rig.saveData->System().GetSwitch(8), 1);
  EXPECT_EQ(Lines()[0], "Hero  Lever used");
  EXPECT_EQ(log.Sounds, std::vector<std::string>{"Item"});
}

TEST_F(BattleAction, SpecialItemCastsItsSkillWithoutItsCost) {
  TRuxSkillItem& sleep = PlainSkill(3, 1, 0);
  sleep.Message1 = " sings.";
  // The cost of 50 is larger than the Hero's 0 SP, and SP stays 0, so the item never paid it.
  sleep.SpCost = 50;
  sleep.States.Set(kSleep, 1);
  rig.dataBase.Status().Get(kSleep).MonsterMessage = " falls asleep.";
  // Rank B monsters take sleep for certain, so both targets fall asleep.
  rig.dataBase.Status().Get(kSleep).InflictChance[1] = 100;
  TRuxItemRecord& flute = Item(7);
  flute.Name = "Flute";
  flute.Type = TRuxItemRecord::kSpecial;
  flute.SkillID = 3;
  rig.saveData->PartyInfo().AddItem(7, 2);
  Hero().Sp = 0;
  struct Case {
    bool skillMessages;
    std::string first;
  };
  // Turning UseSkillMessages on or off chooses between the skill's message and the "used" line.
  for (const Case& c : {Case{true, "Hero sings."}, Case{false, "Hero  Flute used"}}) {
    flute.UseSkillMessages = c.skillMessages;
    Slime().RemoveState(kSleep);
    Bat().RemoveState(kSleep);
    Hero().Action.Clear();
    Hero().Action.Kind = Act::kItem;
    Hero().Action.ItemId = 7;
    Hero().Action.TargetKind = Act::kAllMonsters;
    battle->ExecuteAction(Hero());
    EXPECT_EQ(Lines()[0], c.first);
    EXPECT_EQ(Lines()[1], "Bat falls asleep.");  // The last target's line.
    EXPECT_TRUE(Slime().HasState(kSleep));
    EXPECT_TRUE(Bat().HasState(kSleep));
    EXPECT_EQ(Hero().Sp, 0);
  }
}

TEST_F(BattleAction, MonsterTransformsIntoAnother) {
  // Gives monster 2 a battler picture, so the transform has a graphic to load.
  rig.WritePicture("Bat", 16, 16, [](int, int) { return 1; });
  rig.dataBase.Monster().Get(2).BattlerName = "Bat";
  Slime().Action.Clear();
  Slime().Action.Kind = Act::kTransform;
  Slime().Action.TransformTo = 2;
  battle->ExecuteAction(Slime());
  EXPECT_EQ(Lines()[0], "Slime changes.");
  EXPECT_EQ(Slime().MonsterId, 2);
  EXPECT_EQ(Slime().GetName(), "Bat");
  // The frames are the opening pause, another 4, and 60 for the line.
  EXPECT_EQ(battle->Frames, 4 + 4 + 60);
}

TEST_F(BattleAction, EnemySkillAddsStatesOnlyAfterItsDamage) {
  TRuxSkillItem& venom = PlainSkill(4, 0, 10);
  venom.AffectHp = true;
  venom.States.Set(kPoison, 1);
  venom.FailureMessage = 0;
  // With a 100 percent chance for rank B monsters, whether the state is added depends only on the
  // damage.
  rig.dataBase.Status().Get(kPoison).InflictChance[1] = 100;
  Hero().Action.Clear();
  Hero().Action.Kind = Act::kSkill;
  Hero().Action.SkillId = 4;
  Hero().Action.TargetKind = Act::kOneMonster;
  battle->MessageLine = 1;
  battle->SkillOnTarget(Hero(), Slime());
  EXPECT_EQ(Slime().Hp, 490);
  EXPECT_TRUE(Slime().HasState(kPoison));
  EXPECT_EQ(Lines()[1], "Slime looks ill.");

  // Missed damage leaves the states out and shows the failure.
  venom.SuccessRate = 0;
  // Failure message 0 shows term 24.
  battle->SkillOnTarget(Hero(), Bat());
  EXPECT_FALSE(Bat().HasState(kPoison));
  EXPECT_EQ(Lines()[1], "Bat fail0");

  // A blow that fells shows the death line below its own.
  venom.SuccessRate = 100;
  Bat().Hp = 5;
  battle->SkillOnTarget(Hero(), Bat());
  EXPECT_EQ(Bat().Hp, 0);
  // A target the blow fells does not get the poison.
  EXPECT_FALSE(Bat().HasState(kPoison));
  EXPECT_EQ(Lines()[2], "Bat is slain.");
}
