#include <gtest/gtest.h>

#include "data/LD_Skill.h"
#include "data/Messages.h"

namespace {
using Bytes = std::vector<uint8_t>;
}  // namespace

TEST(LD_Skill, DefaultSkillHasKnownBytes) {
  TRuxSkillItem skill(1);
  const Bytes expected = {0x08, 0x01, 0x00,  // type block
                          0x0C, 0x01, 0x00,  // scope block
                          0x10, 0x08, 0x01, 0x05, '(', 'O', 'F', 'F', ')', 0x00,  // sound
                          0x2A, 0x00,        // no states
                          0x2C, 0x00,        // no attributes
                          0x00};
  EXPECT_EQ(skill.SaveToBytes(), expected);
  EXPECT_EQ(skill.SpiritInfluence, 3);
  EXPECT_EQ(skill.Variance, 4);
  EXPECT_EQ(skill.SuccessRate, 100);
  EXPECT_TRUE(skill.UsableOnMap);
}

TEST(LD_Skill, StateListOfOneThenDefaultsIsSavedAsOneByte) {
  TRuxSkillItem skill(1);
  skill.States.Entries() = {1, 0, 0};
  skill.Type = TRuxSkillItem::kSwitch;
  skill.SwitchID = 7;
  skill.Sound.Name = "Bell";
  const Bytes expected = {0x08, 0x01, 0x03,
                          0x0C, 0x01, 0x00,
                          0x0D, 0x01, 0x07,                                  // switch 7
                          0x10, 0x07, 0x01, 0x04, 'B', 'e', 'l', 'l', 0x00,  // sound
                          0x29, 0x01, 0x01,                                  // one state
                          0x2A, 0x01, 0x01,
                          0x2C, 0x00,
                          0x00};
  EXPECT_EQ(skill.SaveToBytes(), expected);
  EXPECT_EQ(skill.States.Count(), 3);  // Saving leaves the list as it was.

  TRuxSkillItem copy(1);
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
  EXPECT_EQ(skills.Get(1).ID, 1);
  try {
    skills.Get(2);
    FAIL() << "no error";
  } catch (const ERuxError& error) {
    EXPECT_STREQ(error.what(), Msg::kInvalidSkill);
  }
}
