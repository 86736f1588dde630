// The terminology record: plain terms, three shop sets and two inn sets.
#include "data/LD_Vocabulary.h"

namespace {

struct TTermName {
  int Id;
  const char* Name;
};

// Chunks that hold a plain term, with the name the data converter shows.
constexpr TTermName kPlainTerms[] = {
    {1, "MonsterAppears"},
    {2, "FirstStrike"},
    {3, "EscapeSuccess"},
    {4, "EscapeFailure"},
    {5, "Victory"},
    {6, "Defeat"},
    {7, "ExperienceGained"},
    {8, "GoldFoundBefore"},
    {9, "GoldFoundAfter"},
    {10, "ItemFound"},
    {11, "Attacks"},
    {12, "CriticalToMonster"},
    {13, "CriticalToActor"},
    {14, "Defends"},
    {15, "Watches"},
    {16, "GathersStrength"},
    {17, "SelfDestructs"},
    {18, "MonsterFlees"},
    {19, "Transforms"},
    {20, "MonsterDamaged"},
    {21, "MonsterUndamaged"},
    {22, "ActorDamaged"},
    {23, "ActorUndamaged"},
    {24, "SkillFailure0"},
    {25, "SkillFailure1"},
    {26, "SkillFailure2"},
    {27, "SkillFailure3"},
    {28, "ItemUsed"},
    {29, "Recovered"},
    {30, "ParameterRaised"},
    {31, "ParameterLowered"},
    {32, "DrainedFromMonster"},
    {33, "DrainedFromActor"},
    {34, "ResistanceRaised"},
    {35, "ResistanceLowered"},
    {36, "LevelUp"},
    {37, "SkillLearned"},
    {92, "Possessed"},
    {93, "Equipped"},
    {95, "Currency"},
    {101, "Fight"},
    {102, "Auto"},
    {103, "Escape"},
    {104, "Attack"},
    {105, "Defend"},
    {106, "Item"},
    {107, "Skill"},
    {108, "Equipment"},
    {110, "Save"},
    {112, "EndGame"},
    {114, "NewGame"},
    {115, "Continue"},
    {117, "ShutDown"},
    {123, "Level"},
    {124, "HitPoints"},
    {125, "SkillPoints"},
    {126, "NormalCondition"},
    {127, "ExperienceShort"},
    {128, "LevelShort"},
    {129, "HitPointsShort"},
    {130, "SkillPointsShort"},
    {131, "SkillCost"},
    {132, "AttackParameter"},
    {133, "DefenseParameter"},
    {134, "SpiritParameter"},
    {135, "AgilityParameter"},
    {136, "Weapon"},
    {137, "Shield"},
    {138, "Armor"},
    {139, "Helmet"},
    {140, "Accessory"},
    {146, "SavePrompt"},
    {147, "LoadPrompt"},
    {148, "SaveSlot"},
    {151, "EndGamePrompt"},
    {152, "Yes"},
    {153, "No"},
};

// Shop set s holds chunks kShopFirst[s] .. +10; inn set s chunks kInnFirst[s] .. +4.
constexpr int kShopFirst[TRuxVocabulary::kShopSetCount] = {41, 54, 67};
constexpr int kInnFirst[TRuxVocabulary::kInnSetCount] = {80, 85};

constexpr const char* kShopNames[TRuxVocabulary::kShopSetCount][TRuxVocabularyShop::kCount] = {
    {"Shop1Greeting", "Shop1AfterDeal", "Shop1BuyCommand", "Shop1SellCommand", "Shop1LeaveCommand",
     "Shop1BuyWhich", "Shop1BuyHowMany", "Shop1BuyThanks", "Shop1SellWhich", "Shop1SellHowMany",
     "Shop1SellThanks"},
    {"Shop2Greeting", "Shop2AfterDeal", "Shop2BuyCommand", "Shop2SellCommand", "Shop2LeaveCommand",
     "Shop2BuyWhich", "Shop2BuyHowMany", "Shop2BuyThanks", "Shop2SellWhich", "Shop2SellHowMany",
     "Shop2SellThanks"},
    {"Shop3Greeting", "Shop3AfterDeal", "Shop3BuyCommand", "Shop3SellCommand", "Shop3LeaveCommand",
     "Shop3BuyWhich", "Shop3BuyHowMany", "Shop3BuyThanks", "Shop3SellWhich", "Shop3SellHowMany",
     "Shop3SellThanks"},
};

constexpr const char* kInnNames[TRuxVocabulary::kInnSetCount][TRuxVocabularyInn::kCount] = {
    {"Inn1BeforePrice", "Inn1AfterPrice", "Inn1SecondLine", "Inn1StayCommand", "Inn1CancelCommand"},
    {"Inn2BeforePrice", "Inn2AfterPrice", "Inn2SecondLine", "Inn2StayCommand", "Inn2CancelCommand"},
};

// Converter name of each plain term by chunk ID; null where no plain term is.
struct TPlainTermIndex {
  const char* Names[TRuxVocabulary::kLastTermId + 1] = {};
  constexpr TPlainTermIndex() {
    for (const TTermName& term : kPlainTerms) Names[term.Id] = term.Name;
  }
};
constexpr TPlainTermIndex kPlainTermIndex;

const std::string kNoTerm;

}  // namespace

std::string& TRuxVocabularyShop::Text(int index) {
  std::string* texts[kCount] = {&Greeting,     &AfterDeal,   &BuyCommand, &SellCommand,
                                &LeaveCommand, &BuyWhich,    &BuyHowMany, &BuyThanks,
                                &SellWhich,    &SellHowMany, &SellThanks};
  return *texts[index];
}

const std::string& TRuxVocabularyShop::Text(int index) const {
  return const_cast<TRuxVocabularyShop*>(this)->Text(index);
}

std::string& TRuxVocabularyInn::Text(int index) {
  std::string* texts[kCount] = {&BeforePrice, &AfterPrice, &SecondLine, &StayCommand,
                                &CancelCommand};
  return *texts[index];
}

const std::string& TRuxVocabularyInn::Text(int index) const {
  return const_cast<TRuxVocabularyInn*>(this)->Text(index);
}

void TRuxVocabulary::Clear() {
  for (std::string& term : m_terms) term.clear();
  for (TRuxVocabularyShop& shop : m_shops) shop = TRuxVocabularyShop();
  for (TRuxVocabularyInn& inn : m_inns) inn = TRuxVocabularyInn();
}

std::string* TRuxVocabulary::Slot(int id, const char** name) {
  if (id < 0 || id > kLastTermId) return nullptr;
  if (const char* plain = kPlainTermIndex.Names[id]) {
    *name = plain;
    return &m_terms[size_t(id)];
  }
  for (int set = 0; set < kShopSetCount; ++set) {
    int index = id - kShopFirst[set];
    if (index >= 0 && index < TRuxVocabularyShop::kCount) {
      *name = kShopNames[set][index];
      return &m_shops[set].Text(index);
    }
  }
  for (int set = 0; set < kInnSetCount; ++set) {
    int index = id - kInnFirst[set];
    if (index >= 0 && index < TRuxVocabularyInn::kCount) {
      *name = kInnNames[set][index];
      return &m_inns[set].Text(index);
    }
  }
  return nullptr;
}

void TRuxVocabulary::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  const char* name = nullptr;
  // Every term is written, also when empty.
  if (std::string* term = Slot(id, &name)) field.DeclareString(name, term, false);
}

const std::string& TRuxVocabulary::Term(int id) const {
  const char* name = nullptr;
  const std::string* term = const_cast<TRuxVocabulary*>(this)->Slot(id, &name);
  return term ? *term : kNoTerm;
}

void TRuxVocabulary::SetTerm(int id, std::string text) {
  const char* name = nullptr;
  if (std::string* term = Slot(id, &name)) *term = std::move(text);
}

const TRuxVocabularyShop* TRuxVocabulary::ShopTerms(int set) const {
  return set >= 0 && set < kShopSetCount ? &m_shops[set] : nullptr;
}

const TRuxVocabularyInn* TRuxVocabulary::InnTerms(int set) const {
  return set >= 0 && set < kInnSetCount ? &m_inns[set] : nullptr;
}
