/*
 * Checks how a skill record writes and reads its chunks. The tests cover the exact bytes of a
 * default skill and of a skill with a switch type, a sound and a state list, the defaults a new
 * skill starts with, the error raised for an unknown ID, and the recordcheck table of scalar
 * fields. Type and scope are one-byte blocks and the sound is a nested record, so all three appear
 * in the bytes even at their defaults.
 */
#include <gtest/gtest.h>

#include "data/LD_Skill.h"
#include "data/Messages.h"
#include "data/RecordFieldCheck.h"

namespace {
using Bytes = std::vector<uint8_t>;
}  // namespace

TEST(LD_Skill, DefaultSkillHasKnownBytes) {
  TRuxSkillItem skill(1);
  const Bytes expected = {0x08, 0x01, 0x00,                                       // type block
                          0x0C, 0x01, 0x00,                                       // scope block
                          0x10, 0x08, 0x01, 0x05, '(', 'O', 'F', 'F', ')', 0x00,  // sound
                          0x2A, 0x00,                                             // no states
                          0x2C, 0x00,                                             // no attributes
                          0x00};
  // Chunks 42 and 44 are the state and attribute lists, written with zero length when empty; the
  // nested sound holds only its name chunk and its terminator.
  EXPECT_EQ(skill.SaveToBytes(), expected);
  EXPECT_EQ(skill.SpiritInfluence, 3);
  EXPECT_EQ(skill.Variance, 4);
  EXPECT_EQ(skill.SuccessRate, 100);
  EXPECT_TRUE(skill.UsableOnMap);
}

TEST(LD_Skill, StateListOfOneThenDefaultsIsSavedAsOneByte) {
  TRuxSkillItem skill(1);
  // Only the first state is set, so the trailing zeros are trimmed: chunk 41 and chunk 42 each
  // carry the single byte 1.
  skill.States.Entries() = {1, 0, 0};
  skill.Type = TRuxSkillItem::kSwitch;
  skill.SwitchID = 7;
  skill.Sound.Name = "Bell";
  const Bytes expected = {0x08, 0x01, 0x03, 0x0C, 0x01, 0x00, 0x0D, 0x01, 0x07,  // switch 7
                          0x10, 0x07, 0x01, 0x04, 'B',  'e',  'l',  'l',  0x00,  // sound
                          0x29, 0x01, 0x01,                                      // one state
                          0x2A, 0x01, 0x01, 0x2C, 0x00, 0x00};
  // Chunk 13 carries switch 7 because it differs from the default 1, and the sound chunk grows to
  // 7 bytes to hold the four-letter name.
  EXPECT_EQ(skill.SaveToBytes(), expected);
  EXPECT_EQ(skill.States.Count(), 3);  // Saving leaves the list as it was.

  TRuxSkillItem copy(1);
  // The sound's volume is not in these bytes, so loading leaves it at 100.
  copy.LoadFromBytes(expected);
  EXPECT_TRUE(copy.HasState(1));
  EXPECT_FALSE(copy.HasState(2));
  EXPECT_FALSE(copy.HasAttribute(1));
  EXPECT_EQ(copy.Sound.Name, "Bell");
  EXPECT_EQ(copy.Sound.Volume, 100);
}

TEST(LD_Skill, GetRaisesInvalidSkill) {
  TRuxSkill skills;
  skills.AddNew();
  // The only skill added gets ID 1; ID 2 must raise ERuxError with the invalid-skill message.
  EXPECT_EQ(skills.Get(1).ID, 1);
  try {
    skills.Get(2);
    FAIL() << "no error";
  } catch (const ERuxError& error) {
    EXPECT_STREQ(error.what(), Msg::kInvalidSkill);
  }
}

// Every scalar field against the skill table: chunk, default, always written.
TEST(LD_Skill, FieldsHaveTheirChunksAndDefaults) {
  using R = TRuxSkillItem;
  using namespace recordcheck;
  ExpectTable<R>([] { return R(1); },
                 {Text(1, &R::Name),
                  Text(2, &R::Description),
                  Text(3, &R::Message1),
                  Text(4, &R::Message2),
                  Int(7, &R::FailureMessage, 0),
                  Block(8, &R::Type, 0),
                  Int(11, &R::SpCost, 0),
                  Block(12, &R::Scope, 0),
                  Int(13, &R::SwitchID, 1),
                  Int(14, &R::Animation, 1),
                  Flag(18, &R::UsableOnMap, 1),
                  Flag(19, &R::UsableInBattle, 0),
                  Int(21, &R::AttackInfluence, 0),
                  Int(22, &R::SpiritInfluence, 3),
                  Int(23, &R::Variance, 4),
                  Int(24, &R::BaseEffect, 0),
                  Int(25, &R::SuccessRate, 100),
                  Flag(31, &R::AffectHp, 0),
                  Flag(32, &R::AffectSp, 0),
                  Flag(33, &R::AffectAttack, 0),
                  Flag(34, &R::AffectDefense, 0),
                  Flag(35, &R::AffectSpirit, 0),
                  Flag(36, &R::AffectAgility, 0),
                  Flag(37, &R::Drain, 0),
                  Flag(38, &R::IgnoreDefense, 0),
                  Flag(45, &R::ChangesResistance, 0),
                  {16, [](R& r, int v) { r.Sound.Volume = v ? 100 : 50; }, 1, true}});
}
