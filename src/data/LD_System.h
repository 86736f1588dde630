// The system record of the database: vehicles, title and system pictures,
// starting party, system music and sounds, transitions, and the test battle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Catalog.h"

// A music file and how to play it. The name "(OFF)" means no music.
class TRuxMusic : public TCatalogBaseItem {
public:
  static constexpr const char* kOff = "(OFF)";
  static constexpr int32_t kDefaultFadeIn = 0, kDefaultVolume = 100, kDefaultTempo = 100,
                           kDefaultBalance = 50;

  std::string Name;
  int32_t FadeIn;   // Milliseconds, passed to the audio library.
  int32_t Volume;   // Percent.
  int32_t Tempo;    // Percent.
  int32_t Balance;  // 0 left, 50 centre, 100 right.

  TRuxMusic() { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  void Assign(const TCatalogBaseItem& source) override;
  bool IsOff() const { return Name == kOff; }
  bool operator==(const TRuxMusic& other) const;
};

// A sound effect. The name "(OFF)" means silence. Unlike music it has no
// fade-in, so chunk 2 is never used.
class TRuxSound : public TCatalogBaseItem {
public:
  static constexpr const char* kOff = "(OFF)";
  static constexpr int32_t kDefaultVolume = 100, kDefaultTempo = 100, kDefaultBalance = 50;

  std::string Name;
  int32_t Volume;
  int32_t Tempo;
  int32_t Balance;

  TRuxSound() { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  void Assign(const TCatalogBaseItem& source) override;
  bool IsOff() const { return Name == kOff; }
  bool operator==(const TRuxSound& other) const;
};

// One member of the party that the editor's test battle fights with.
class TRuxTestPlayerItem : public TCatalogItem {
public:
  static constexpr int kSlotCount = 5;  // Weapon, shield, armor, helmet, accessory.

  int32_t ActorId;
  int32_t Level;
  // Item IDs as stored; the game sees each as an unsigned 16-bit value.
  int32_t EquipmentSlots[kSlotCount];

  explicit TRuxTestPlayerItem(int32_t id) : TCatalogItem(id) { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  // The item ID in slot 0 to 4; 0 (nothing) for any other slot number.
  uint16_t Equipment(int slot) const;
};

// The test-battle party, read by list position.
class TRuxTestPlayer : public TCatalogOf<TRuxTestPlayerItem> {};

class TRuxSystem : public TCatalogBaseItem {
public:
  std::string BoatCharSet;
  int32_t BoatCharIndex;
  std::string ShipCharSet;
  int32_t ShipCharIndex;
  std::string AirshipCharSet;
  int32_t AirshipCharIndex;
  std::string TitlePicture;
  std::string GameOverPicture;
  std::string SystemGraphic;
  // The count and the actor IDs come from two chunks that need not agree;
  // PartyMember reads, and a save writes, only entries that both cover.
  int32_t StartPartyCount;
  std::vector<uint16_t> StartParty;

  TRuxMusic TitleMusic, BattleMusic, VictoryMusic, InnMusic, BoatMusic, ShipMusic, AirshipMusic,
      GameOverMusic;
  TRuxSound CursorSound, DecisionSound, CancelSound, BuzzerSound, BattleStartSound, EscapeSound,
      MonsterAttackSound, MonsterDamageSound, ActorDamageSound, EvasionSound, MonsterDefeatSound,
      ItemSound;

  // Screen transition types of the teleport and the battle.
  uint8_t TeleportEraseTransition, TeleportShowTransition, BattleStartEraseTransition,
      BattleStartShowTransition, BattleEndEraseTransition, BattleEndShowTransition;

  int32_t WindowTiling;    // 0 stretches the window background, non-zero tiles it.
  int32_t MessageFont;     // 0 message font 0, anything else message font 1.
  int32_t EditorSetting1;  // Editor settings, kept but not used in play.
  uint8_t EditorSetting2;
  std::string TestBattleBackground;
  TRuxTestPlayer TestParty;
  // Raised by every save of the record; a save game's common-event states
  // are taken only when the game was saved against the same count.
  int32_t FileSaveCount;

  TRuxSystem() { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  // Field by field: saving the source would raise its FileSaveCount.
  void Assign(const TCatalogBaseItem& source) override;
  // Counts the save, then writes.
  void SaveToStream(TMemoryStream& stream) override;
  // Writes the record as it is, without counting (the data converter rebuilds
  // a file with the count it was given).
  void SaveUncounted(TMemoryStream& stream) { TCatalogBaseItem::SaveToStream(stream); }

  // The starting party's actor ID at index, or 0 outside the party.
  int32_t PartyMember(int index) const;
};
