// The terminology of the database: every text that the game shows on its own,
// each a string chunk of one record ("term N" is the term of chunk N).
#pragma once

#include <array>
#include <string>

#include "data/Catalog.h"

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
  static constexpr int kLastTermId = 153;

  TRuxVocabulary() { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;

  // The text of the term stored under chunk id (shop and inn texts included);
  // empty for a chunk that holds no term.
  const std::string& Term(int id) const;
  // Sets a term; a chunk that holds no term is ignored.
  void SetTerm(int id, std::string text);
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
