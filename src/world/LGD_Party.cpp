// The party's place on the map and its picture.
#include "world/LGD_Party.h"

#include "data/DataBaseObj.h"
#include "data/LD_MapTree.h"
#include "shell/GameMain.h"
#include "world/LGD_Map.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_System.h"

TRuxgParty* RuxgParty = nullptr;

void TRuxgParty::Clear() {
  MapID = X = Y = 0;
  Direction = Facing = 2;
  CharSetName.clear();
  CharSetIndex = 0;
}

void TRuxgParty::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 11: field.DeclareInteger("MapID", &MapID, kAlways); break;
  case 12: field.DeclareInteger("X", &X, kAlways); break;
  case 13: field.DeclareInteger("Y", &Y, kAlways); break;
  case 21: field.DeclareField("Direction", fkBlock, &Direction, 1); break;
  case 22: field.DeclareField("Facing", fkBlock, &Facing, 1); break;
  case 73: field.DeclareString("CharSetName", &CharSetName, true); break;
  case 74: field.DeclareInteger("CharSetIndex", &CharSetIndex, 0); break;
  }
}

void TRuxgParty::MoveTo(int32_t mapId, int32_t x, int32_t y) {
  const bool otherMap = mapId != MapID;
  MapID = mapId;
  X = x;
  Y = y;
  if (!otherMap) {
    RuxgMap->ScrollToParty(false);
    return;
  }
  RuxgMap->Load(true);
  ApplyMapTree();
  RefreshGraphic();
}

void TRuxgParty::ApplyMapTree() {
  if (!MapTree) return;
  bool musicDecided = false, teleportDecided = false, escapeDecided = false,
       saveDecided = false, backgroundDecided = false;
  // From the map up through its parents; a tree whose parents loop is
  // walked at most once per entry.
  const TRuxMapTreeItem* item = MapTree->Find(MapID);
  for (int steps = 0; item && steps < MapTree->Count(); ++steps) {
    if (!musicDecided && item->MusicMode != 0) {
      musicDecided = true;
      if (item->MusicMode == 2) RuxgSystem->PlayMusic(item->Music, false);
    }
    auto decide = [&](bool& decided, uint8_t mode, bool& flag) {
      if (decided || mode == TRuxMapTreeItem::kInherit) return;
      decided = true;
      flag = mode == TRuxMapTreeItem::kAllowed;
    };
    decide(teleportDecided, item->TeleportMode, RuxgSystem->TeleportAllowed);
    decide(escapeDecided, item->EscapeMode, RuxgSystem->EscapeAllowed);
    decide(saveDecided, item->SaveMode, RuxgSystem->SaveAllowed);
    if (!backgroundDecided && item->BackgroundMode != 0) {
      backgroundDecided = true;
      RuxgSystem->BattleBackground = item->BackgroundMode == 2 ? item->BackgroundName : std::string();
    }
    item = item->ParentID > 0 ? MapTree->Find(item->ParentID) : nullptr;
  }
}

void TRuxgParty::RefreshGraphic() {
  CharSetName.clear();
  CharSetIndex = 0;
  const int32_t leader = RuxgPartyInfo ? RuxgPartyInfo->MemberID(0) : 0;
  if (leader == 0 || !DataBase) return;
  if (const TRuxPlayerItem* actor = DataBase->Player().Find(leader)) {
    CharSetName = actor->CharSetName;
    CharSetIndex = actor->CharSetIndex;
  }
}
