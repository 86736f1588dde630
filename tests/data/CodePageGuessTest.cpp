// Guessing a game's code page from its texts.
#include "data/CodePageGuess.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/CodePage.h"
#include "fixtures/FixtureFiles.h"

namespace {

// UTF-8 texts as a game written in `codePage` stores them.
std::vector<std::string> Encoded(const std::string& codePage,
                                 const std::vector<std::string>& texts) {
  const TCodePage converter(codePage);
  std::vector<std::string> bytes;
  for (const std::string& text : texts) {
    const std::optional<std::string> encoded = converter.Encode(text);
    // A text the code page cannot hold fails the test but still adds an empty entry, so the output
    // stays aligned with the input.
    EXPECT_TRUE(encoded) << text << " in " << codePage;
    bytes.push_back(encoded.value_or(""));
  }
  return bytes;
}

}  // namespace

// Each code page with a handful of texts, as a small game holds.
TEST(CodePageGuess, FindsTheCodePageOfSmallGames) {
  struct Case {
    std::string codePage;
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"Shift-JIS",
       {"勇者", "ポーション", "はじめから", "つづきから", "HPが回復した！", "魔法の森"}},
      {"WINDOWS-1252",
       {"Élodie", "Potion de soin", "Château d'Æther", "Niño", "Größe", "Reprendre"}},
      {"WINDOWS-1251", {"Герой", "Зелье", "Новая игра", "Продолжить", "Лес Тьмы", "HP"}},
      {"WINDOWS-1250", {"Bohater", "Mikstura życia", "Zażółć gęślą jaźń", "Łódź", "Kraków"}},
      {"WINDOWS-1253", {"Ήρωας", "Φίλτρο ζωής", "Νέο παιχνίδι", "Συνέχεια", "Δάσος"}},
      {"WINDOWS-1254", {"Kahraman", "İksir", "Yeni oyun", "Devam et", "Karanlık orman", "Şehir"}},
      {"CP949", {"용사", "포션", "새로 시작", "이어하기", "어둠의 숲"}},
      {"CP936", {"勇者", "药水", "新游戏", "继续游戏", "黑暗森林"}},
      {"CP950", {"勇者", "藥水", "新遊戲", "繼續遊戲", "黑暗森林"}},
      {"WINDOWS-874", {"ผู้กล้า", "ยา", "เกมใหม่", "เล่นต่อ", "ป่ามืด"}},
      // Fewer and shorter texts, mixed with ASCII.
      {"Shift-JIS", {"HPを50回復する", "Lv", "ゴールド", "EXP"}},
      {"WINDOWS-1252", {"Café", "Señor Muñoz", "Potion"}},
      {"WINDOWS-1251", {"Меч", "Щит", "HP"}},
  };
  // Each case must name its own code page and give a reason that mentions a clean decode.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    const TCodePageGuess guess = GuessCodePage(Encoded(c.codePage, c.texts));
    EXPECT_EQ(guess.Name, c.codePage) << guess.Reason;
    EXPECT_NE(guess.Reason.find("decodes them cleanly"), std::string::npos) << guess.Reason;
  }
}

// Texts that are all valid UTF-8 are UTF-8; one that is not (in a code page) leaves
// the choice to the candidates.
TEST(CodePageGuess, TextsThatAreAllUtf8AreUtf8) {
  const std::vector<std::string> texts = {"Hero", "はじめから", "Продолжить", "Café ✓"};
  TCodePageGuess guess = GuessCodePage(texts);
  // "Hero" holds only ASCII, so 3 of 4 texts count. The byte figure is the whole length of those
  // three texts: 15 + 20 + 9 = 44.
  EXPECT_EQ(guess.Name, "UTF-8");
  EXPECT_EQ(guess.Reason,
            "3 of 4 texts hold bytes beyond ASCII (44 bytes); all of them are valid UTF-8");
  std::vector<std::string> mixed = texts;
  // This WINDOWS-1251 text is not valid UTF-8, so the guess falls back to the code page
  // candidates.
  mixed.push_back(Encoded("WINDOWS-1251", {"Меч"})[0]);
  guess = GuessCodePage(mixed);
  EXPECT_NE(guess.Name, "UTF-8") << guess.Reason;
}

TEST(CodePageGuess, PlainAsciiOrNothingKeepsTheDefault) {
  // Neither an empty list nor ASCII-only texts give any evidence, so the guess stays at Shift-JIS.
  for (const std::vector<std::string>& texts :
       {std::vector<std::string>{}, std::vector<std::string>{"Hero", "Potion", "New Game"}}) {
    const TCodePageGuess guess = GuessCodePage(texts);
    EXPECT_EQ(guess.Name, "Shift-JIS");
    EXPECT_NE(guess.Reason.find("no text beyond ASCII"), std::string::npos) << guess.Reason;
  }
}

TEST(CodePageGuess, ReadsTheDatabaseAndTheMapTree) {
  namespace fs = std::filesystem;
  // A fixed folder under the test temp dir, removed first so files from a previous run do not
  // linger.
  const fs::path game = fs::path(testing::TempDir()) / "codepage-guess";
  fs::remove_all(game);
  fs::create_directories(game / "data");
  const std::vector<std::string> russian = Encoded("WINDOWS-1251", {"Иван", "Деревня у реки"});
  auto db = std::make_unique<TRuxDataBase>();
  // The actor name and the map name are stored already encoded, as the game would write them.
  fixture_files::SetUpOneActor(*db, russian[0]);
  fixture_files::WriteDatabase(game / "data", *db);
  TRuxMapTree tree;
  fixture_files::SetUpOneMapTree(tree, russian[1], 0, 0);
  fixture_files::WriteTree(game / "data", tree);

  std::vector<std::string> unreadable;
  // GameTexts gathers texts from both the database and the map tree, and lists the files it cannot
  // read in unreadable.
  const std::vector<std::string> texts = GameTexts(game.string(), &unreadable);
  EXPECT_TRUE(unreadable.empty());
  EXPECT_NE(std::find(texts.begin(), texts.end(), russian[0]), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), russian[1]), texts.end());
  EXPECT_EQ(GuessCodePage(texts).Name, "WINDOWS-1251");

  // Removing the map tree file makes GameTexts report it by its path relative to the game folder,
  // with a forward slash.
  fs::remove(game / "data" / "$$$.f");
  GameTexts(game.string(), &unreadable);
  EXPECT_EQ(unreadable, std::vector<std::string>{"data/$$$.f"});
}
