// The system record of the database and its music, sound and test-party records.
#include "data/LD_System.h"

#include <algorithm>

// A cleared track is kOff with the default fade-in, volume, tempo and balance. These same
// constants are the defaults DescribeField declares.
void TRuxMusic::Clear() {
  Name = kOff;
  FadeIn = kDefaultFadeIn;
  Volume = kDefaultVolume;
  Tempo = kDefaultTempo;
  Balance = kDefaultBalance;
}

void TRuxMusic::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareString("Name", &Name, false); break;
  case 2: field.DeclareInteger("FadeIn", &FadeIn, kDefaultFadeIn); break;
  case 3: field.DeclareInteger("Volume", &Volume, kDefaultVolume); break;
  case 4: field.DeclareInteger("Tempo", &Tempo, kDefaultTempo); break;
  case 5: field.DeclareInteger("Balance", &Balance, kDefaultBalance); break;
  }
}

// Copies only when source is a TRuxMusic or a type derived from it; a record of any other type
// leaves this one unchanged.
void TRuxMusic::Assign(const TCatalogBaseItem& source) {
  if (const auto* music = dynamic_cast<const TRuxMusic*>(&source)) {
    Name = music->Name;
    FadeIn = music->FadeIn;
    Volume = music->Volume;
    Tempo = music->Tempo;
    Balance = music->Balance;
  }
}

// Compares all five fields, so two tracks that differ only in fade-in are unequal.
bool TRuxMusic::operator==(const TRuxMusic& other) const {
  return Name == other.Name && FadeIn == other.FadeIn && Volume == other.Volume &&
         Tempo == other.Tempo && Balance == other.Balance;
}

// Resets like TRuxMusic::Clear, except that a sound has no fade-in.
void TRuxSound::Clear() {
  Name = kOff;
  Volume = kDefaultVolume;
  Tempo = kDefaultTempo;
  Balance = kDefaultBalance;
}

// There is no chunk 2, so the fields shared with TRuxMusic keep the same IDs: 1, 3, 4 and 5.
void TRuxSound::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareString("Name", &Name, false); break;
  case 3: field.DeclareInteger("Volume", &Volume, kDefaultVolume); break;
  case 4: field.DeclareInteger("Tempo", &Tempo, kDefaultTempo); break;
  case 5: field.DeclareInteger("Balance", &Balance, kDefaultBalance); break;
  }
}

// Same type-checked copy as TRuxMusic::Assign, without a fade-in; a source of another type changes
// nothing.
void TRuxSound::Assign(const TCatalogBaseItem& source) {
  if (const auto* sound = dynamic_cast<const TRuxSound*>(&source)) {
    Name = sound->Name;
    Volume = sound->Volume;
    Tempo = sound->Tempo;
    Balance = sound->Balance;
  }
}

bool TRuxSound::operator==(const TRuxSound& other) const {
  return Name == other.Name && Volume == other.Volume && Tempo == other.Tempo &&
         Balance == other.Balance;
}

// A test party member starts as actor 1 at level 1 with every equipment slot empty.
void TRuxTestPlayerItem::Clear() {
  ActorId = 1;
  Level = 1;
  for (int32_t& slot : EquipmentSlots) slot = 0;
}

// Chunks 11 to 15 fill EquipmentSlots 0 to 4 as weapon, shield, armor, helmet and accessory, the
// slot numbers that Equipment takes.
void TRuxTestPlayerItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareInteger("ActorId", &ActorId, 1); break;
  case 2: field.DeclareInteger("Level", &Level, 1); break;
  case 11: field.DeclareInteger("Weapon", &EquipmentSlots[0], 0); break;
  case 12: field.DeclareInteger("Shield", &EquipmentSlots[1], 0); break;
  case 13: field.DeclareInteger("Armor", &EquipmentSlots[2], 0); break;
  case 14: field.DeclareInteger("Helmet", &EquipmentSlots[3], 0); break;
  case 15: field.DeclareInteger("Accessory", &EquipmentSlots[4], 0); break;
  }
}

uint16_t TRuxTestPlayerItem::Equipment(int slot) const {
  // Slots outside 0..kSlotCount-1 read as 0. The stored int32_t is narrowed to uint16_t, so a slot
  // holding 65537 reads as 1.
  if (slot < 0 || slot >= kSlotCount) return 0;
  return uint16_t(EquipmentSlots[slot]);
}

// After a clear, the start party is one member, actor 1, so StartParty holds exactly the one entry
// that StartPartyCount counts.
void TRuxSystem::Clear() {
  BoatCharSet.clear();
  BoatCharIndex = 0;
  ShipCharSet.clear();
  ShipCharIndex = 0;
  AirshipCharSet.clear();
  AirshipCharIndex = 0;
  TitlePicture.clear();
  GameOverPicture.clear();
  SystemGraphic.clear();
  StartPartyCount = 1;
  StartParty.assign(1, 1);
  // Each listed music and sound record resets through its own Clear, taking the kOff name and
  // default settings.
  for (TRuxMusic* music : {&TitleMusic, &BattleMusic, &VictoryMusic, &InnMusic, &BoatMusic,
                           &ShipMusic, &AirshipMusic, &GameOverMusic})
    music->Clear();
  for (TRuxSound* sound :
       {&CursorSound, &DecisionSound, &CancelSound, &BuzzerSound, &BattleStartSound, &EscapeSound,
        &MonsterAttackSound, &MonsterDamageSound, &ActorDamageSound, &EvasionSound,
        &MonsterDefeatSound, &ItemSound})
    sound->Clear();
  TeleportEraseTransition = TeleportShowTransition = 0;
  BattleStartEraseTransition = BattleStartShowTransition = 0;
  BattleEndEraseTransition = BattleEndShowTransition = 0;
  WindowTiling = 0;
  MessageFont = 0;
  // Both editor settings start at 1, matching the declared default of chunk 81.
  EditorSetting1 = 1;
  EditorSetting2 = 1;
  TestBattleBackground.clear();
  TestParty.Clear();
  // FileSaveCount starts at 0, and SaveToStream raises it before each write.
  FileSaveCount = 0;
}

// Maps each chunk ID to one member; IDs without a case declare nothing.
void TRuxSystem::DescribeField(int id, TCatalogVarData& field, bool forReading) {
  // Transition types and the second editor setting are one-byte blocks: a
  // block is always written, whatever its value.
  auto byteBlock = [&field](const char* name, uint8_t* data) {
    // Size 1, because each member passed here is a single uint8_t.
    field.DeclareField(name, fkBlock, data, 1);
  };
  switch (id) {
  case 11: field.DeclareString("BoatCharSet", &BoatCharSet, true); break;
  case 12: field.DeclareString("ShipCharSet", &ShipCharSet, true); break;
  case 13: field.DeclareString("AirshipCharSet", &AirshipCharSet, true); break;
  case 14: field.DeclareInteger("BoatCharIndex", &BoatCharIndex, 0); break;
  case 15: field.DeclareInteger("ShipCharIndex", &ShipCharIndex, 0); break;
  case 16: field.DeclareInteger("AirshipCharIndex", &AirshipCharIndex, 0); break;
  case 17: field.DeclareString("TitlePicture", &TitlePicture, true); break;
  case 18: field.DeclareString("GameOverPicture", &GameOverPicture, true); break;
  case 19: field.DeclareString("SystemGraphic", &SystemGraphic, true); break;
  case 21: field.DeclareInteger("StartPartyCount", &StartPartyCount, 1); break;
  // On writing, the size of chunk 22 comes from StartPartyCount at two bytes per entry, not from
  // StartParty's length: a count of 3 gives 6 bytes. The product is formed in 64 bits and clamped
  // to 0..INT32_MAX, so a negative count gives 0 and a very large one cannot overflow.
  case 22:
    field.DeclareDynBlock("StartParty", &StartParty);
    // The party chunk holds as many entries as chunk 21 counts; entries past
    // the count are not the party's and are not written (the writer never
    // goes past the entries actually held either).
    if (!forReading)
      field.Size = int32_t(std::clamp<int64_t>(int64_t(StartPartyCount) * 2, 0, INT32_MAX));
    break;
  // Each music and sound entry is a nested record described by its own DescribeField.
  case 31: field.DeclareRecord("TitleMusic", &TitleMusic); break;
  case 32: field.DeclareRecord("BattleMusic", &BattleMusic); break;
  case 33: field.DeclareRecord("VictoryMusic", &VictoryMusic); break;
  case 34: field.DeclareRecord("InnMusic", &InnMusic); break;
  case 35: field.DeclareRecord("BoatMusic", &BoatMusic); break;
  case 36: field.DeclareRecord("ShipMusic", &ShipMusic); break;
  case 37: field.DeclareRecord("AirshipMusic", &AirshipMusic); break;
  case 38: field.DeclareRecord("GameOverMusic", &GameOverMusic); break;
  case 41: field.DeclareRecord("CursorSound", &CursorSound); break;
  case 42: field.DeclareRecord("DecisionSound", &DecisionSound); break;
  case 43: field.DeclareRecord("CancelSound", &CancelSound); break;
  case 44: field.DeclareRecord("BuzzerSound", &BuzzerSound); break;
  case 45: field.DeclareRecord("BattleStartSound", &BattleStartSound); break;
  case 46: field.DeclareRecord("EscapeSound", &EscapeSound); break;
  case 47: field.DeclareRecord("MonsterAttackSound", &MonsterAttackSound); break;
  case 48: field.DeclareRecord("MonsterDamageSound", &MonsterDamageSound); break;
  case 49: field.DeclareRecord("ActorDamageSound", &ActorDamageSound); break;
  case 50: field.DeclareRecord("EvasionSound", &EvasionSound); break;
  case 51: field.DeclareRecord("MonsterDefeatSound", &MonsterDefeatSound); break;
  case 52: field.DeclareRecord("ItemSound", &ItemSound); break;
  // Transition types go through byteBlock, so each is written as one byte.
  case 61: byteBlock("TeleportEraseTransition", &TeleportEraseTransition); break;
  case 62: byteBlock("TeleportShowTransition", &TeleportShowTransition); break;
  case 63: byteBlock("BattleStartEraseTransition", &BattleStartEraseTransition); break;
  case 64: byteBlock("BattleStartShowTransition", &BattleStartShowTransition); break;
  case 65: byteBlock("BattleEndEraseTransition", &BattleEndEraseTransition); break;
  case 66: byteBlock("BattleEndShowTransition", &BattleEndShowTransition); break;
  case 71: field.DeclareInteger("WindowTiling", &WindowTiling, 0); break;
  case 72: field.DeclareInteger("MessageFont", &MessageFont, 0); break;
  case 81: field.DeclareInteger("EditorSetting1", &EditorSetting1, 1); break;
  case 82: byteBlock("EditorSetting2", &EditorSetting2); break;
  case 84: field.DeclareString("TestBattleBackground", &TestBattleBackground, true); break;
  case 85: field.DeclareCatalog("TestParty", &TestParty); break;
  case 91: field.DeclareInteger("FileSaveCount", &FileSaveCount, 0); break;
  }
}

// Only a TRuxSystem source is copied. Another type, or this same object, returns before any field
// is touched. Plain fields are assigned directly, while nested music, sound and test-party records
// go through their own Assign.
void TRuxSystem::Assign(const TCatalogBaseItem& source) {
  const auto* system = dynamic_cast<const TRuxSystem*>(&source);
  if (!system || system == this) return;
  BoatCharSet = system->BoatCharSet;
  BoatCharIndex = system->BoatCharIndex;
  ShipCharSet = system->ShipCharSet;
  ShipCharIndex = system->ShipCharIndex;
  AirshipCharSet = system->AirshipCharSet;
  AirshipCharIndex = system->AirshipCharIndex;
  TitlePicture = system->TitlePicture;
  GameOverPicture = system->GameOverPicture;
  SystemGraphic = system->SystemGraphic;
  StartPartyCount = system->StartPartyCount;
  // StartPartyCount and StartParty are copied as they stand, so any difference between the count
  // and the entries held in the source carries over.
  StartParty = system->StartParty;
  TitleMusic.Assign(system->TitleMusic);
  BattleMusic.Assign(system->BattleMusic);
  VictoryMusic.Assign(system->VictoryMusic);
  InnMusic.Assign(system->InnMusic);
  BoatMusic.Assign(system->BoatMusic);
  ShipMusic.Assign(system->ShipMusic);
  AirshipMusic.Assign(system->AirshipMusic);
  GameOverMusic.Assign(system->GameOverMusic);
  CursorSound.Assign(system->CursorSound);
  DecisionSound.Assign(system->DecisionSound);
  CancelSound.Assign(system->CancelSound);
  BuzzerSound.Assign(system->BuzzerSound);
  BattleStartSound.Assign(system->BattleStartSound);
  EscapeSound.Assign(system->EscapeSound);
  MonsterAttackSound.Assign(system->MonsterAttackSound);
  MonsterDamageSound.Assign(system->MonsterDamageSound);
  ActorDamageSound.Assign(system->ActorDamageSound);
  EvasionSound.Assign(system->EvasionSound);
  MonsterDefeatSound.Assign(system->MonsterDefeatSound);
  ItemSound.Assign(system->ItemSound);
  TeleportEraseTransition = system->TeleportEraseTransition;
  TeleportShowTransition = system->TeleportShowTransition;
  BattleStartEraseTransition = system->BattleStartEraseTransition;
  BattleStartShowTransition = system->BattleStartShowTransition;
  BattleEndEraseTransition = system->BattleEndEraseTransition;
  BattleEndShowTransition = system->BattleEndShowTransition;
  WindowTiling = system->WindowTiling;
  MessageFont = system->MessageFont;
  EditorSetting1 = system->EditorSetting1;
  EditorSetting2 = system->EditorSetting2;
  TestBattleBackground = system->TestBattleBackground;
  TestParty.Assign(system->TestParty);
  // FileSaveCount is copied too, so the next save of this record continues from the source's
  // count.
  FileSaveCount = system->FileSaveCount;
}

void TRuxSystem::SaveToStream(TMemoryStream& stream) {
  // The count is raised before the base save, so the stored value includes this save: a record at
  // 0 writes 1 and keeps 1 in memory afterwards.
  ++FileSaveCount;
  TCatalogBaseItem::SaveToStream(stream);
}

int32_t TRuxSystem::PartyMember(int index) const {
  // Reads as 0 for a negative index, for one at or past StartPartyCount, or for one past the
  // entries actually held. For example, with a count of 3 and two entries, index 2 gives 0.
  if (index < 0 || index >= StartPartyCount || size_t(index) >= StartParty.size()) return 0;
  return StartParty[size_t(index)];
}
