#include <gtest/gtest.h>

#include "data/LD_MapTree.h"
#include "world/LGD_Teleport.h"
#include "world/MovementRig.h"

TEST(LGD_Teleport, EscapeDestinationStaysFirstAndEntriesAreKeyedByMap) {
  TRuxgTeleport list;
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.EscapeDestination().ID, 0);
  list.SetEntry(7, 3, 4, true, 12);
  list.SetEntry(2, 1, 1, false, 0);
  list.SetEntry(5, 9, 9, false, 0);
  list.SetEntry(7, 6, 6, false, 0);   // Again: overwritten.
  list.SetEntry(-3, 1, 1, false, 0);  // Would stand before the escape entry.
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.At(1)->MapID, 2);
  EXPECT_EQ(list.At(3)->MapID, 7);
  EXPECT_EQ(list.At(3)->X, 6);
  EXPECT_FALSE(list.At(3)->SetsSwitch);
  EXPECT_EQ(list.At(4), nullptr);

  list.RemoveEntry(2);
  list.RemoveEntry(40);  // None: nothing happens.
  list.RemoveEntry(0);   // The escape destination is no entry.
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Find(5)->MapID, 5);  // Later IDs are not lowered.
  EXPECT_EQ(list.Find(7)->X, 6);
  EXPECT_EQ(list.At(0)->ID, 0);
}

TEST(LGD_Teleport, LoadKeepsTheEscapeDestinationFirst) {
  TRuxgTeleport list;
  list.EscapeDestination().MapID = 4;
  list.SetEntry(3, 1, 2, false, 0);
  TMemoryStream stream;
  list.SaveToStream(stream);
  TRuxgTeleport copy;
  stream.Seek(0);
  copy.LoadFromStream(stream);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.EscapeDestination().MapID, 4);
  EXPECT_EQ(copy.At(1)->Y, 2);

  // A save without the escape entry and with a negative ID.
  TMemoryStream forged;
  WriteBer(forged, 2, false);
  WriteBer(forged, -1, false);
  WriteBer(forged, 0, false);  // Empty record.
  WriteBer(forged, 6, false);
  WriteBer(forged, 1, false);
  WriteBer(forged, 1, false);
  WriteBer(forged, 6, false);
  WriteBer(forged, 0, false);
  forged.Seek(0);
  copy.LoadFromStream(forged);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.At(0)->ID, 0);
  EXPECT_EQ(copy.At(0)->MapID, 0);
  EXPECT_EQ(copy.At(1)->MapID, 6);
}

TEST(LGD_Teleport, UsingADestinationLeavesTheVehicleAndFacesDown) {
  movement_rig::TMovementRig rig;
  TRuxMapTreeItem& area = *rig.Tree().GetOrCreate(2);
  area.NodeType = TRuxMapTreeItem::kArea;
  area.ParentID = 1;
  rig.Place(*RuxgParty, 3, 3);
  rig.Place(*RuxgBoat, 3, 3);
  RuxgParty->Aboard = true;
  RuxgParty->VehicleType = TRuxgShip::kBoat;
  RuxgParty->Direction = RuxgParty->Facing = TRuxgCharacter::kLeft;
  TRuxgTeleport list;
  list.SetEntry(2, 8, 6, true, 5);  // An area: the party goes to its parent map.
  list.At(1)->UseDestination();
  EXPECT_EQ(RuxgParty->MapID, 1);
  EXPECT_EQ(RuxgParty->X, 8);
  EXPECT_EQ(RuxgParty->Y, 6);
  EXPECT_EQ(RuxgParty->Facing, TRuxgCharacter::kDown);
  EXPECT_FALSE(RuxgParty->Aboard);
  EXPECT_EQ(RuxgParty->VehicleType, 0);
  EXPECT_EQ(RuxgBoat->X, 3);
  EXPECT_EQ(RuxgSystem->GetSwitch(5), 1);
  EXPECT_EQ(RuxgMap->ScrollX, 0);  // Scrolled to the party on the same map.
}
