// The terminology of the database: every text that the game shows on its own,
// each a string chunk of one record ("term N" is the term of chunk N).
#pragma once

#include <array>
#include <string>
#include <utility>

#include "data/Catalog.h"

// The plain terms by what the game's vocabulary holds under them, numbered by their chunk:
// the one place where a term's number is written. Shop and inn texts are reached through
// ShopTerms and InnTerms; their sets' first chunks are named here too.
enum class TRuxTerm : int {
  MonsterAppears = 1,
  FirstStrike = 2,
  EscapeSuccess = 3,
  EscapeFailure = 4,
  Victory = 5,
  Defeat = 6,
  ExperienceGained = 7,
  GoldFoundBefore = 8,
  GoldFoundAfter = 9,
  ItemFound = 10,
  Attacks = 11,
  CriticalToMonster = 12,
  CriticalToActor = 13,
  Defends = 14,
  Watches = 15,
  GathersStrength = 16,
  SelfDestructs = 17,
  MonsterFlees = 18,
  Transforms = 19,
  MonsterDamaged = 20,
  MonsterUndamaged = 21,
  ActorDamaged = 22,
  ActorUndamaged = 23,
  SkillFailure0 = 24,
  SkillFailure1 = 25,
  SkillFailure2 = 26,
  SkillFailure3 = 27,
  ItemUsed = 28,
  Recovered = 29,
  ParameterRaised = 30,
  ParameterLowered = 31,
  DrainedFromMonster = 32,
  DrainedFromActor = 33,
  ResistanceRaised = 34,
  ResistanceLowered = 35,
  LevelUp = 36,
  SkillLearned = 37,
  // The first chunks of the three shop sets and the two inn sets (see TRuxVocabularyShop).
  Shop1Greeting = 41,
  Shop2Greeting = 54,
  Shop3Greeting = 67,
  Inn1BeforePrice = 80,
  Inn2BeforePrice = 85,
  Possessed = 92,
  Equipped = 93,
  Currency = 95,
  Fight = 101,
  Auto = 102,
  Escape = 103,
  Attack = 104,
  Defend = 105,
  Item = 106,
  Skill = 107,
  Equipment = 108,
  Save = 110,
  EndGame = 112,
  NewGame = 114,
  Continue = 115,
  ShutDown = 117,
  Level = 123,
  HitPoints = 124,
  SkillPoints = 125,
  NormalCondition = 126,
  ExperienceShort = 127,
  LevelShort = 128,
  HitPointsShort = 129,
  SkillPointsShort = 130,
  SkillCost = 131,
  AttackParameter = 132,
  DefenseParameter = 133,
  SpiritParameter = 134,
  AgilityParameter = 135,
  Weapon = 136,
  Shield = 137,
  Armor = 138,
  Helmet = 139,
  Accessory = 140,
  SavePrompt = 146,
  LoadPrompt = 147,
  SaveSlot = 148,
  EndGamePrompt = 151,
  Yes = 152,
  No = 153,
};

// The eleven texts of one shop, stored as chunks of the vocabulary.
struct TRuxVocabularyShop {
  static constexpr int kCount = 11;
  std::string Greeting;
  std::string AfterDeal;
  std::string BuyCommand;
  std::string SellCommand;
  std::string LeaveCommand;
  std::string BuyWhich;
  std::string BuyHowMany;
  std::string BuyThanks;
  std::string SellWhich;
  std::string SellHowMany;
  std::string SellThanks;

  // The text at position 0..10 in the order above.
  std::string& Text(int index);
  const std::string& Text(int index) const;
};

// The five texts of one inn, stored as chunks of the vocabulary.
struct TRuxVocabularyInn {
  static constexpr int kCount = 5;
  std::string BeforePrice;
  std::string AfterPrice;
  std::string SecondLine;
  std::string StayCommand;
  std::string CancelCommand;

  std::string& Text(int index);
  const std::string& Text(int index) const;
};

class TRuxVocabulary : public TCatalogBaseItem {
public:
  static constexpr int kShopSetCount = 3;
  static constexpr int kInnSetCount = 2;
  static constexpr int kLastTermId = int(TRuxTerm::No);

  TRuxVocabulary() { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;

  // The text of the term stored under chunk id (shop and inn texts included);
  // empty for a chunk that holds no term.
  const std::string& Term(int id) const;
  const std::string& Term(TRuxTerm term) const { return Term(int(term)); }
  // Sets a term; a chunk that holds no term is ignored.
  void SetTerm(int id, std::string text);
  void SetTerm(TRuxTerm term, std::string text) { SetTerm(int(term), std::move(text)); }
  // Shop set 0..2 and inn set 0..1; null for any other number.
  const TRuxVocabularyShop* ShopTerms(int set) const;
  const TRuxVocabularyInn* InnTerms(int set) const;

private:
  // Storage of the term under chunk id, or null; its converter name in *name.
  std::string* Slot(int id, const char** name);

  std::array<std::string, kLastTermId + 1> m_terms;  // Indexed by chunk ID.
  TRuxVocabularyShop m_shops[kShopSetCount];
  TRuxVocabularyInn m_inns[kInnSetCount];
};
