// The terminology record: plain terms, three shop sets and two inn sets.
#include "data/LD_Vocabulary.h"

namespace {

struct TTermName {
  TRuxTerm Id;
  const char* Name;
};

// Chunks that hold a plain term, with the name the data converter shows.
constexpr TTermName kPlainTerms[] = {
    {TRuxTerm::MonsterAppears, "MonsterAppears"},
    {TRuxTerm::FirstStrike, "FirstStrike"},
    {TRuxTerm::EscapeSuccess, "EscapeSuccess"},
    {TRuxTerm::EscapeFailure, "EscapeFailure"},
    {TRuxTerm::Victory, "Victory"},
    {TRuxTerm::Defeat, "Defeat"},
    {TRuxTerm::ExperienceGained, "ExperienceGained"},
    {TRuxTerm::GoldFoundBefore, "GoldFoundBefore"},
    {TRuxTerm::GoldFoundAfter, "GoldFoundAfter"},
    {TRuxTerm::ItemFound, "ItemFound"},
    {TRuxTerm::Attacks, "Attacks"},
    {TRuxTerm::CriticalToMonster, "CriticalToMonster"},
    {TRuxTerm::CriticalToActor, "CriticalToActor"},
    {TRuxTerm::Defends, "Defends"},
    {TRuxTerm::Watches, "Watches"},
    {TRuxTerm::GathersStrength, "GathersStrength"},
    {TRuxTerm::SelfDestructs, "SelfDestructs"},
    {TRuxTerm::MonsterFlees, "MonsterFlees"},
    {TRuxTerm::Transforms, "Transforms"},
    {TRuxTerm::MonsterDamaged, "MonsterDamaged"},
    {TRuxTerm::MonsterUndamaged, "MonsterUndamaged"},
    {TRuxTerm::ActorDamaged, "ActorDamaged"},
    {TRuxTerm::ActorUndamaged, "ActorUndamaged"},
    {TRuxTerm::SkillFailure0, "SkillFailure0"},
    {TRuxTerm::SkillFailure1, "SkillFailure1"},
    {TRuxTerm::SkillFailure2, "SkillFailure2"},
    {TRuxTerm::SkillFailure3, "SkillFailure3"},
    {TRuxTerm::ItemUsed, "ItemUsed"},
    {TRuxTerm::Recovered, "Recovered"},
    {TRuxTerm::ParameterRaised, "ParameterRaised"},
    {TRuxTerm::ParameterLowered, "ParameterLowered"},
    {TRuxTerm::DrainedFromMonster, "DrainedFromMonster"},
    {TRuxTerm::DrainedFromActor, "DrainedFromActor"},
    {TRuxTerm::ResistanceRaised, "ResistanceRaised"},
    {TRuxTerm::ResistanceLowered, "ResistanceLowered"},
    {TRuxTerm::LevelUp, "LevelUp"},
    {TRuxTerm::SkillLearned, "SkillLearned"},
    {TRuxTerm::Possessed, "Possessed"},
    {TRuxTerm::Equipped, "Equipped"},
    {TRuxTerm::Currency, "Currency"},
    {TRuxTerm::Fight, "Fight"},
    {TRuxTerm::Auto, "Auto"},
    {TRuxTerm::Escape, "Escape"},
    {TRuxTerm::Attack, "Attack"},
    {TRuxTerm::Defend, "Defend"},
    {TRuxTerm::Item, "Item"},
    {TRuxTerm::Skill, "Skill"},
    {TRuxTerm::Equipment, "Equipment"},
    {TRuxTerm::Save, "Save"},
    {TRuxTerm::EndGame, "EndGame"},
    {TRuxTerm::NewGame, "NewGame"},
    {TRuxTerm::Continue, "Continue"},
    {TRuxTerm::ShutDown, "ShutDown"},
    {TRuxTerm::Level, "Level"},
    {TRuxTerm::HitPoints, "HitPoints"},
    {TRuxTerm::SkillPoints, "SkillPoints"},
    {TRuxTerm::NormalCondition, "NormalCondition"},
    {TRuxTerm::ExperienceShort, "ExperienceShort"},
    {TRuxTerm::LevelShort, "LevelShort"},
    {TRuxTerm::HitPointsShort, "HitPointsShort"},
    {TRuxTerm::SkillPointsShort, "SkillPointsShort"},
    {TRuxTerm::SkillCost, "SkillCost"},
    {TRuxTerm::AttackParameter, "AttackParameter"},
    {TRuxTerm::DefenseParameter, "DefenseParameter"},
    {TRuxTerm::SpiritParameter, "SpiritParameter"},
    {TRuxTerm::AgilityParameter, "AgilityParameter"},
    {TRuxTerm::Weapon, "Weapon"},
    {TRuxTerm::Shield, "Shield"},
    {TRuxTerm::Armor, "Armor"},
    {TRuxTerm::Helmet, "Helmet"},
    {TRuxTerm::Accessory, "Accessory"},
    {TRuxTerm::SavePrompt, "SavePrompt"},
    {TRuxTerm::LoadPrompt, "LoadPrompt"},
    {TRuxTerm::SaveSlot, "SaveSlot"},
    {TRuxTerm::EndGamePrompt, "EndGamePrompt"},
    {TRuxTerm::Yes, "Yes"},
    {TRuxTerm::No, "No"},
};

// Shop set s holds chunks kShopFirst[s] .. +10; inn set s chunks kInnFirst[s] .. +4.
constexpr int kShopFirst[TRuxVocabulary::kShopSetCount] = {
    int(TRuxTerm::Shop1Greeting), int(TRuxTerm::Shop2Greeting), int(TRuxTerm::Shop3Greeting)};
// Shop set s covers chunks kShopFirst[s] to kShopFirst[s]+10, and inn set s covers kInnFirst[s] to
// kInnFirst[s]+4. That gives 41..51, 54..64 and 67..77 for the shops, and 80..84 and 85..89 for
// the inns. For example, chunk 87 is inn set 1 at index 2, which is "Inn2SecondLine". Chunks 52,
// 53, 65, 66, 78 and 79 fall in no set, and Slot returns null for them.
constexpr int kInnFirst[TRuxVocabulary::kInnSetCount] = {int(TRuxTerm::Inn1BeforePrice),
                                                         int(TRuxTerm::Inn2BeforePrice)};

// Row s, column i is the converter name of chunk kShopFirst[s]+i. The columns must follow the same
// order as TRuxVocabularyShop::Text, or names and texts would be paired wrongly.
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
  // There are kLastTermId+1 entries, indexed directly by chunk ID. Each starts as null, so any
  // chunk that kPlainTerms does not list stays null, and Slot then goes on to the shop and inn
  // ranges.
  const char* Names[TRuxVocabulary::kLastTermId + 1] = {};
  constexpr TPlainTermIndex() {
    // This loop runs during constant evaluation. A term whose ID is beyond kLastTermId would index
    // past the array, which makes the evaluation, and so the build, fail. kLastTermId is tied to
    // TRuxTerm::No, so it has to move if a later chunk is added.
    for (const TTermName& term : kPlainTerms) Names[int(term.Id)] = term.Name;
  }
};
// The index is filled at compile time, so Slot reads a finished table at no cost on each call.
constexpr TPlainTermIndex kPlainTermIndex;

// Term returns this empty string by reference for chunks that hold no term, so it must outlive
// every caller; a namespace-scope object does.
const std::string kNoTerm;

}  // namespace

// The pointer table is built on each call in the same order as kShopNames' columns. The index is
// not checked here, and Slot only passes 0..kCount-1.
std::string& TRuxVocabularyShop::Text(int index) {
  std::string* texts[kCount] = {&Greeting,     &AfterDeal,   &BuyCommand, &SellCommand,
                                &LeaveCommand, &BuyWhich,    &BuyHowMany, &BuyThanks,
                                &SellWhich,    &SellHowMany, &SellThanks};
  return *texts[index];
}

// The const overload reuses the mutable one through const_cast; that one only takes an address and
// changes nothing.
const std::string& TRuxVocabularyShop::Text(int index) const {
  return const_cast<TRuxVocabularyShop*>(this)->Text(index);
}

// The order must match kInnNames' columns.
std::string& TRuxVocabularyInn::Text(int index) {
  std::string* texts[kCount] = {&BeforePrice, &AfterPrice, &SecondLine, &StayCommand,
                                &CancelCommand};
  return *texts[index];
}

const std::string& TRuxVocabularyInn::Text(int index) const {
  return const_cast<TRuxVocabularyInn*>(this)->Text(index);
}

// The m_terms array keeps its fixed size and only its strings are emptied. The shop and inn sets
// are reset by assigning default-constructed structs.
void TRuxVocabulary::Clear() {
  for (std::string& term : m_terms) term.clear();
  for (TRuxVocabularyShop& shop : m_shops) shop = TRuxVocabularyShop();
  for (TRuxVocabularyInn& inn : m_inns) inn = TRuxVocabularyInn();
}

// Plain terms are checked first, then the shop ranges, then the inn ranges. For example, id 56 is
// no plain term; it gives index 15 in shop set 0, which is out of range, then 2 in set 1, so *name
// becomes "Shop2BuyCommand" and the result is &m_shops[1].BuyCommand. The range test on id comes
// before the Names lookup so a negative or large id never indexes it. When nothing matches, *name
// is left untouched. The m_terms slots under shop and inn chunks exist but are never returned.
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

// The same storage serves reading and writing, so forReading is not needed. A chunk with no term
// leaves the field as the caller passed it.
void TRuxVocabulary::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  const char* name = nullptr;
  // Every term is written, also when empty.
  if (std::string* term = Slot(id, &name)) field.DeclareString(name, term, false);
}

// Slot changes nothing, so casting away const to share it is sound for a const call.
const std::string& TRuxVocabulary::Term(int id) const {
  const char* name = nullptr;
  const std::string* term = const_cast<TRuxVocabulary*>(this)->Slot(id, &name);
  return term ? *term : kNoTerm;
}

// An id with no term is dropped without notice, and the text is moved into place.
void TRuxVocabulary::SetTerm(int id, std::string text) {
  const char* name = nullptr;
  if (std::string* term = Slot(id, &name)) *term = std::move(text);
}

// Unlike Text, the set number is range-checked here, and null is returned for anything outside
// 0..kShopSetCount-1.
const TRuxVocabularyShop* TRuxVocabulary::ShopTerms(int set) const {
  return set >= 0 && set < kShopSetCount ? &m_shops[set] : nullptr;
}

const TRuxVocabularyInn* TRuxVocabulary::InnTerms(int set) const {
  return set >= 0 && set < kInnSetCount ? &m_inns[set] : nullptr;
}
