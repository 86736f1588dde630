// The game chooser: which folders it offers, and choosing among them with keys.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "device/OrlithFont.h"
#include "device/OrlithNullHost.h"
#include "screens/GameChooser.h"

namespace fs = std::filesystem;

namespace {

class GameChooser : public testing::Test {
protected:
  void SetUp() override { fs::remove_all(m_root); }
  void TearDown() override { fs::remove_all(m_root); }
  void MakeGame(const fs::path& folder) {
    fs::create_directories(folder / "data");
    std::ofstream(folder / "data" / "$$$.b") << "x";
  }
  const fs::path m_root =
      fs::temp_directory_path() / ("talmor_chooser_" + std::to_string(::getpid()));
};

TEST_F(GameChooser, FindsGamesInThePlacesAndTheirFoldersOnceEach) {
  const fs::path here = m_root / "here", games = m_root / "Games";
  MakeGame(here / "zeta");
  MakeGame(here / "alpha");
  fs::create_directories(here / "notes");                      // No game.
  fs::create_directories(here / "broken" / "data" / "$$$.b");  // Not a file.
  MakeGame(games / "quest");
  MakeGame(games);                                               // A place that is a game itself.
  fs::create_directory_symlink(here / "alpha", games / "link");  // The same game again.
  const std::vector<std::string> found = FindGames(
      {here.string(), games.string(), (m_root / "missing").string(), (here / "zeta").string()});
  EXPECT_EQ(found, (std::vector<std::string>{(here / "alpha").string(), (here / "zeta").string(),
                                             games.string(), (games / "quest").string()}));
}

TEST_F(GameChooser, KeysChooseAndEscapeOrClosingChoosesNothing) {
  const std::vector<TChooserGame> games = {
      {"/g/one", "One"}, {"/g/two/", "Two"}, {"/g/three", "Three"}};
  struct Case {
    const char* name;
    std::vector<int> keys;
    bool close;
    std::string chosen;
  };
  using namespace VirtualKey;
  const Case cases[] = {
      {"first", {Enter}, false, "/g/one"},
      {"down twice", {Down, 'J', Space}, false, "/g/three"},
      {"up wraps", {Up, 'Z'}, false, "/g/three"},
      {"escape", {Down, Escape}, false, ""},
      {"closed", {Down}, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOrlithNullHost host;
    for (int key : c.keys) {
      host.SetKeyDown(key, true);
      host.SetKeyDown(key, false);
    }
    if (c.close) host.RequestClose();
    EXPECT_EQ(ChooseGame(host, games), c.chosen);
  }
  // Nothing to choose from: no window is shown.
  TOrlithNullHost host;
  EXPECT_EQ(ChooseGame(host, {}), "");
  EXPECT_EQ(host.PresentCount(), 0);
}

TEST_F(GameChooser, ShowsTheListInTheProgramsFont) {
  TOrlithFont font;
  if (!font.HasFonts()) GTEST_SKIP() << "no font files on this machine";
  // The window is shown at least once before the second key arrives: a key pressed on the
  // first frame, Enter on a later one.
  struct TSlowHost : TOrlithNullHost {
    int Frames = 0;
    void ProcessEvents(TOrlithHostListener& listener) override {
      if (++Frames == 3) {
        SetKeyDown(VirtualKey::Enter, true);
        SetKeyDown(VirtualKey::Enter, false);
      }
      TOrlithNullHost::ProcessEvents(listener);
    }
  } host;
  EXPECT_EQ(ChooseGame(host, {{"/g/one", "One"}}), "/g/one");
  ASSERT_GE(host.PresentCount(), 2);
  const std::vector<uint16_t>& shown = host.LastPresented();
  EXPECT_GT(std::count(shown.begin(), shown.end(), uint16_t(0xFFFF)), 100);  // White text.
  EXPECT_FALSE(host.FullScreen());
  EXPECT_EQ(host.Title(), "Talmor Player");
}

// A path too long for the screen shows its end, which tells the folders apart: two paths
// that differ only far from their end look the same, and a different end shows.
TEST_F(GameChooser, ALongPathShowsItsEnd) {
  TOrlithFont font;
  if (!font.HasFonts()) GTEST_SKIP() << "no font files on this machine";
  struct TEnterLater : TOrlithNullHost {
    int Frames = 0;
    void ProcessEvents(TOrlithHostListener& listener) override {
      if (++Frames == 2) {
        SetKeyDown(VirtualKey::Enter, true);
        SetKeyDown(VirtualKey::Enter, false);
      }
      TOrlithNullHost::ProcessEvents(listener);
    }
  };
  const auto shown = [](const std::string& path, const std::string& title = "Quest") {
    TEnterLater host;
    EXPECT_EQ(ChooseGame(host, {{path, title}}), path);
    return host.LastPresented();
  };
  const std::string end = "/" + std::string(60, 'c') + "/quest";
  const std::vector<uint16_t> one = shown("/g/" + std::string(30, 'a') + end);
  EXPECT_EQ(shown("/h/" + std::string(30, 'b') + end), one);
  EXPECT_NE(shown("/g/" + std::string(30, 'a') + end + "s"), one);
  // The list shows the title.
  EXPECT_NE(shown("/h/" + std::string(30, 'b') + end, "Other"), one);
}

// A game's title comes from its talmor.ini, read in the game's code page; without one
// the folder's name stands for it.
TEST_F(GameChooser, GamesAreKnownByTheTitleInTheirSettings) {
  struct Case {
    const char* folder;
    std::string settings;  // talmor.ini; none when empty.
    std::string encoding;  // --encoding.
    std::string title;
  };
  const Case cases[] = {
      {"plain", "[TALMOR]\r\nGameTitle=Lantern Quest\r\n", "", "Lantern Quest"},
      // Shift-JIS when nothing says otherwise and the texts tell nothing (this database
      // cannot be read).
      {"kana", "[TALMOR]\nGameTitle=\x83\x89\x83\x93\x83\x5E\x83\x93\n", "", "ランタン"},
      {"cyrillic", "[TALMOR]\nEncoding=WINDOWS-1251\nGameTitle=\xD4\xEE\xED\xE0\xF0\xFC\n", "",
       "Фонарь"},
      {"told", "[TALMOR]\nGameTitle=Caf\xE9\n", "WINDOWS-1252", "Café"},
      {"untitled", "[TALMOR]\nGameTitle=\n", "", "untitled"},
      {"bare", "", "", "bare"},
      // A code page the player does not know is warned of, and the guess stands.
      {"unknown", "[TALMOR]\nEncoding=NO-SUCH-PAGE\nGameTitle=\x83\x89\x83\x93\x83\x5E\x83\x93\n",
       "", "ランタン"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const fs::path folder = m_root / c.folder;
    MakeGame(folder);
    if (!c.settings.empty()) std::ofstream(folder / "talmor.ini") << c.settings;
    EXPECT_EQ(GameTitle(folder.string(), c.encoding), c.title);
    EXPECT_EQ(GameTitle(folder.string() + "/", c.encoding), c.title);
  }
}

}  // namespace
