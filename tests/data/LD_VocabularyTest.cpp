/*
 * Checks the vocabulary record: plain terms keyed by chunk ID, plus three shop sets and two inn
 * sets whose named terms map onto consecutive chunk ranges. Term, ShopTerms and InnTerms reach the
 * same text, so a chunk loaded once can be read through either path. Saving writes every known
 * term, the empty ones as an ID and a zero length. Chunks outside the known IDs are neither stored
 * nor loaded.
 */
#include <gtest/gtest.h>

#include "data/LD_Vocabulary.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(LD_Vocabulary, TermsOfEveryKindComeFromTheirChunks) {
  // 1 "Hi", 42 (shop set 0, after deal) "Ok", 56 (shop set 1, buy command)
  // "Buy", 89 (inn set 1, cancel) "No", 95 "G", 153 (two-byte ID 81 19) "N".
  TRuxVocabulary vocabulary;
  // 0x81 0x19 is the two-byte BER form of 153, that is 1 * 128 + 25.
  vocabulary.LoadFromBytes({0x01, 0x02, 'H', 'i', 0x2A, 0x02, 'O', 'k',  0x38, 0x03, 'B', 'u', 'y',
                            0x59, 0x02, 'N', 'o', 0x5F, 0x01, 'G', 0x81, 0x19, 0x01, 'N', 0x00});
  EXPECT_EQ(vocabulary.Term(1), "Hi");
  // Chunk 42 is the second term of shop set 0, so Term(42) and AfterDeal read the same text.
  EXPECT_EQ(vocabulary.ShopTerms(0)->AfterDeal, "Ok");
  EXPECT_EQ(vocabulary.Term(42), "Ok");
  EXPECT_EQ(vocabulary.ShopTerms(1)->BuyCommand, "Buy");
  EXPECT_EQ(vocabulary.InnTerms(1)->CancelCommand, "No");
  EXPECT_EQ(vocabulary.Term(95), "G");
  EXPECT_EQ(vocabulary.Term(153), "N");
  // Term 2 was not in the bytes, so it stays empty.
  EXPECT_EQ(vocabulary.Term(2), "");
}

TEST(LD_Vocabulary, SetsOutsideTheirRangeAreNull) {
  TRuxVocabulary vocabulary;
  // Shop sets run from 0 to 2 and inn sets from 0 to 1; any other index gives nullptr instead of a
  // set.
  EXPECT_NE(vocabulary.ShopTerms(2), nullptr);
  EXPECT_EQ(vocabulary.ShopTerms(3), nullptr);
  EXPECT_EQ(vocabulary.ShopTerms(-1), nullptr);
  EXPECT_NE(vocabulary.InnTerms(1), nullptr);
  EXPECT_EQ(vocabulary.InnTerms(2), nullptr);
}

TEST(LD_Vocabulary, ShopAndInnSetsMapToTheirChunkRanges) {
  TRuxVocabulary vocabulary;
  // Shop sets start at chunks 41, 54 and 67 and inn sets at 80 and 85; term i of a set is chunk
  // first + i.
  const int shopFirst[] = {41, 54, 67};
  for (int set = 0; set < 3; ++set)
    for (int i = 0; i < TRuxVocabularyShop::kCount; ++i)
      vocabulary.SetTerm(shopFirst[set] + i, std::to_string(set) + ":" + std::to_string(i));
  const int innFirst[] = {80, 85};
  for (int set = 0; set < 2; ++set)
    for (int i = 0; i < TRuxVocabularyInn::kCount; ++i)
      vocabulary.SetTerm(innFirst[set] + i, "inn" + std::to_string(set) + ":" + std::to_string(i));

  TRuxVocabulary copy;
  copy.LoadFromBytes(vocabulary.SaveToBytes());
  EXPECT_EQ(copy.ShopTerms(0)->Greeting, "0:0");
  // SellThanks is term 10 of shop set 1, which is chunk 54 + 10 = 64.
  EXPECT_EQ(copy.ShopTerms(1)->SellThanks, "1:10");
  EXPECT_EQ(copy.ShopTerms(2)->BuyWhich, "2:5");
  EXPECT_EQ(copy.InnTerms(0)->BeforePrice, "inn0:0");
  EXPECT_EQ(copy.InnTerms(1)->StayCommand, "inn1:3");
  for (int set = 0; set < 3; ++set)
    for (int i = 0; i < TRuxVocabularyShop::kCount; ++i)
      EXPECT_EQ(copy.ShopTerms(set)->Text(i), std::to_string(set) + ":" + std::to_string(i));
}

TEST(LD_Vocabulary, EveryTermIsWrittenAlsoWhenEmptyAndGapsAreNot) {
  TRuxVocabulary vocabulary;
  const Bytes bytes = vocabulary.SaveToBytes();
  // Terms 1..37, 41..51, 54..64, 67..77, 80..89, 92, 93, 95, then the menu and
  // status terms from 101 on, each as its ID and an empty length.
  const std::vector<int> ids = [] {
    std::vector<int> all;
    auto range = [&all](int first, int last) {
      for (int id = first; id <= last; ++id) all.push_back(id);
    };
    range(1, 37), range(41, 51), range(54, 64), range(67, 77), range(80, 89);
    for (int id : {92, 93, 95, 101, 102, 103, 104, 105, 106, 107, 108, 110, 112, 114, 115, 117})
      all.push_back(id);
    range(123, 140), range(146, 148), range(151, 153);
    return all;
  }();
  Bytes expected;
  for (int id : ids) {
    // IDs below 128 take one BER byte; IDs from 128 to 153 take 0x81 followed by id - 128, so 140
    // becomes 0x81 0x0C.
    if (id < 128) {
      expected.push_back(uint8_t(id));
    } else {
      expected.push_back(0x81);
      expected.push_back(uint8_t(id - 128));
    }
    expected.push_back(0x00);
  }
  // The final zero ID ends the record.
  expected.push_back(0x00);
  EXPECT_EQ(bytes, expected);

  // A chunk that holds no term is neither stored nor read.
  vocabulary.SetTerm(38, "lost");
  // Chunk 38 lies in the gap after term 37, so SetTerm ignores it and the load below skips its
  // payload.
  EXPECT_EQ(vocabulary.Term(38), "");
  vocabulary.LoadFromBytes({0x26, 0x01, 'x', 0x00});
  EXPECT_EQ(vocabulary.Term(38), "");
}

TEST(LD_Vocabulary, ClearEmptiesEverySet) {
  TRuxVocabulary vocabulary;
  vocabulary.SetTerm(1, "a");
  vocabulary.SetTerm(77, "b");
  vocabulary.SetTerm(84, "c");
  // Clear empties the terms of every kind, as shown by one plain term, shop set 2 and inn set 0.
  vocabulary.Clear();
  EXPECT_EQ(vocabulary.Term(1), "");
  EXPECT_EQ(vocabulary.ShopTerms(2)->SellThanks, "");
  EXPECT_EQ(vocabulary.InnTerms(0)->CancelCommand, "");
}

}  // namespace
