/*
 * Tests the save-data container that a TWorldRig sets up. While the rig lives, the global Ruxg
 * pointers are set, and they are null again once it is destroyed. ClearAll resets the system, map,
 * panorama and header values and rebuilds the common-event states from the database. NewGame fails
 * without a start position, and the save header survives a round trip through bytes.
 */
#include "data/SaveData.h"

#include <gtest/gtest.h>

#include "data/Messages.h"
#include "world/LGD_CmnEvent.h"
#include "world/WorldRig.h"

namespace {

using worldtest::TWorldRig;

TEST(SaveData, ContainerSetsTheReferencesAndClearsThem) {
  {
    TWorldRig rig;
    EXPECT_NE(RuxgSystem, nullptr);
    EXPECT_NE(RuxgMap, nullptr);
    EXPECT_NE(RuxgPanorama, nullptr);
    EXPECT_NE(RuxgParty, nullptr);
    ASSERT_NE(RuxgCommonEvent, nullptr);
    rig.dataBase.CommonEvent().GetOrCreate(2);
    // ID 9 exists only in the state catalog, not in the database, so ClearAll drops it.
    RuxgCommonEvent->GetOrCreate(9);
    RuxgSystem->SetSwitch(3, 1);
    RuxgSystem->Scene = 6;
    RuxgMap->ScrollX = 99;
    RuxgMap->SubstituteTile(1, 4, 5);
    RuxgPanorama->OffsetX = 7;
    rig.saveData->Header().LeaderName = "Ann";
    // Clears everything set above, including the save header.
    rig.saveData->ClearAll();
    EXPECT_EQ(RuxgSystem->SwitchCount, 0);
    EXPECT_EQ(RuxgSystem->Scene, 0);
    EXPECT_EQ(RuxgMap->ScrollX, 0);
    EXPECT_EQ(RuxgMap->UpperSubstitution[4], 4);
    EXPECT_EQ(RuxgPanorama->OffsetX, 0);
    EXPECT_EQ(rig.saveData->Header().LeaderName, "");
    // One common-event state per common event of the database.
    EXPECT_EQ(RuxgCommonEvent->Count(), rig.dataBase.CommonEvent().Count());
    EXPECT_EQ(RuxgCommonEvent->Find(9), nullptr);
    EXPECT_NE(RuxgCommonEvent->Find(2), nullptr);
  }
  // Checked after the rig's scope has ended, so these show what its destruction does.
  EXPECT_EQ(RuxgSystem, nullptr);
  EXPECT_EQ(RuxgCommonEvent, nullptr);
  EXPECT_EQ(RuxgMap, nullptr);
}

TEST(SaveData, NewGameNeedsAStartPosition) {
  TWorldRig rig;
  try {
    rig.saveData->NewGame();
    FAIL();
  } catch (const ERuxError& error) {
    EXPECT_STREQ(error.what(), Msg::kCreateStartPartyPosition);
  }
}

TEST(SaveData, HeaderRoundTrips) {
  TRuxgSaveHeader header;
  // A default header writes only the terminating 0.
  EXPECT_EQ(header.SaveToBytes(), std::vector<uint8_t>{0});
  header.SaveTime = 46000.5;
  header.LeaderName = "Ann";
  header.LeaderLevel = 12;
  header.FaceNames[2] = "Faces";
  header.FaceIndexes[2] = 7;
  TRuxgSaveHeader copy;
  copy.LoadFromBytes(header.SaveToBytes());
  EXPECT_EQ(copy.SaveTime, 46000.5);
  EXPECT_EQ(copy.LeaderName, "Ann");
  EXPECT_EQ(copy.LeaderLevel, 12);
  EXPECT_EQ(copy.FaceNames[2], "Faces");
  EXPECT_EQ(copy.FaceIndexes[2], 7);
  EXPECT_EQ(copy.FaceNames[1], "");
}

}  // namespace
