#include <gtest/gtest.h>
#include "TestPaths.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>

#include "base/CodePage.h"
#include "data/DataBaseObj.h"
#include "data/LD_MapTree.h"
#include "data/StreamUtils.h"
#include "device/OrlithCodePage.h"
#include "device/PngWriter.h"
#include "fixtures/FileText.h"
#include "fixtures/PlayerRun.h"
#include "shell/GameMain.h"

namespace fs = std::filesystem;

namespace {

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A small game folder: an empty database and map tree, marked complete.
class GameMain : public testing::Test {
protected:
  void SetUp() override {
    m_root =
        fs::temp_directory_path() / ("talmor_main_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_root);
    m_game = m_root / "game";
    fs::create_directories(m_game / "data");
    TRuxDataBase dataBase;
    TMemoryStream dataBaseBytes;
    dataBase.SaveSections(dataBaseBytes, false);
    WriteBytes(m_game / "data" / "$$$.b", dataBaseBytes.Bytes());
    TRuxMapTree tree;
    TMemoryStream treeBytes;
    tree.SaveTreeToStream(treeBytes);
    WriteBytes(m_game / "data" / "$$$.f", treeBytes.Bytes());
    std::ofstream(m_game / "data" / "$$$.i") << "[TALMOR]\nFullPackageFlag=1\n";
    m_savedRtp = std::getenv("TALMOR_RTP") ? std::getenv("TALMOR_RTP") : "";
    ::unsetenv("TALMOR_RTP");
    m_savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
  }
  void TearDown() override {
    if (!m_savedRtp.empty()) ::setenv("TALMOR_RTP", m_savedRtp.c_str(), 1);
    if (!m_savedConfig.empty()) ::setenv("XDG_CONFIG_HOME", m_savedConfig.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(m_root);
  }

  int Run(std::vector<std::string> words, std::string* errors = nullptr) {
    std::string captured;
    const int status = player_run::RunInProcess(std::move(words), captured);
    if (errors) *errors = captured;
    return status;
  }

  nlohmann::json Dump() { return nlohmann::json::parse(ReadFile(m_root / "dump.json")); }
  std::string Path(const char* name) { return (m_root / name).string(); }

  fs::path m_root;
  fs::path m_game;
  std::string m_savedRtp;
  std::string m_savedConfig;
};

TEST_F(GameMain, HeadlessRunEndsNormallyAfterItsFrames) {
  // Test play without the title picture: no logos, and the title's menu fades in at once.
  EXPECT_EQ(Run({"TestPlay", "HideTitle", "--game", m_game.string(), "--headless", "--frames", "60",
                 "--seed", "1", "--dump-state", Path("dump.json"), "--screenshot",
                 "30:" + Path("shot.png"), "--dump-state-at", "45:" + Path("at45.json")}),
            0);
  const nlohmann::json dump = Dump();
  EXPECT_EQ(dump["ticks"], 60);
  EXPECT_EQ(dump["scene"], 6);  // The title, after the start-up's 20 frames.
  // Its first pass fades in over 5 frames, then one pass per tick.
  EXPECT_EQ(dump["frame_count"], 35);
  EXPECT_TRUE(dump["error"].is_null());
  // The dump asked for on the way: the same game 15 ticks earlier.
  const nlohmann::json at45 = nlohmann::json::parse(ReadFile(m_root / "at45.json"));
  EXPECT_EQ(at45["ticks"], 45);
  EXPECT_EQ(at45["scene"], 6);
  EXPECT_EQ(at45["frame_count"], 20);
  EXPECT_TRUE(at45["error"].is_null());
  const std::string png = ReadFile(m_root / "shot.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x01\x40\0\0\0\xF0", 8));  // 320 x 240.
}

TEST_F(GameMain, HeadlessAudioIsMixedInStepWithTheTicks) {
  EXPECT_EQ(Run({"--game", m_game.string(), "--headless", "--frames", "60", "--audio-out",
                 Path("out.wav")}),
            0);
  const std::string wave = ReadFile(m_root / "out.wav");
  ASSERT_GE(wave.size(), 44u);
  EXPECT_EQ(wave.substr(0, 4), "RIFF");
  EXPECT_EQ(wave.size() - 44, 60u * 735 * 4);  // 16-bit stereo, 735 frames per tick.
}

// Every output a run was asked for is written whole, or the run ends with status 1 and a
// message naming it: on a full disk (also when only closing the file tells), and where no
// file can be made (a path under a regular file, whoever runs the tests).
TEST_F(GameMain, OutputsThatCannotBeWrittenWholeEndTheRunWithAMessage) {
  struct Case {
    std::string option, value, message;
  };
  const std::string full = "No space left on device", notFolder = "Not a directory";
  const Case cases[] = {
      {"--audio-out", "/dev/full", "Cannot write the audio output file /dev/full: " + full},
      {"--audio-out", "/etc/passwd/x",
       "Cannot create the audio output file /etc/passwd/x: " + notFolder},
      {"--record", "/dev/full", "talmor: cannot write the record file /dev/full: " + full},
      {"--record", "/etc/passwd/x",
       "talmor: cannot write the record file /etc/passwd/x: " + notFolder},
      {"--dump-state", "/dev/full", "talmor: Cannot write the state dump /dev/full: " + full},
      {"--dump-state", "/etc/passwd/x",
       "talmor: Cannot write the state dump /etc/passwd/x: " + notFolder},
      {"--dump-state-at", "5:/dev/full", "Cannot write the state dump /dev/full: " + full},
      {"--dump-state-at", "5:/etc/passwd/x",
       "Cannot write the state dump /etc/passwd/x: " + notFolder},
      {"--screenshot", "5:/dev/full", "Cannot write file \"/dev/full\""},
      {"--screenshot", "5:/etc/passwd/x", "Cannot write file \"/etc/passwd/x\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.value);
    std::string errors;
    EXPECT_EQ(Run({"--game", m_game.string(), "--headless", "--frames", "30", c.option, c.value},
                  &errors),
              1);
    EXPECT_NE(errors.find(c.message + "\n"), std::string::npos) << errors;
  }
  // Each of them, where it can be written, is whole and the run ends well.
  std::ofstream(m_root / "input.txt") << "3-4 down\n";
  std::string errors;
  EXPECT_EQ(Run({"--game", m_game.string(), "--headless", "--frames", "30", "--input",
                 Path("input.txt"), "--audio-out", Path("out.wav"), "--record", Path("rec.txt"),
                 "--dump-state", Path("dump.json"), "--dump-state-at", "5:" + Path("at5.json"),
                 "--screenshot", "5:" + Path("shot.png")},
                &errors),
            0)
      << errors;
  EXPECT_EQ(ReadFile(m_root / "out.wav").size(), 44u + 30 * 735 * 4);
  EXPECT_EQ(ReadFile(m_root / "rec.txt").substr(ReadFile(m_root / "rec.txt").find('\n') + 1),
            "3-4 down\n");
  EXPECT_EQ(Dump()["ticks"], 30);
  EXPECT_FALSE(ReadFile(m_root / "at5.json").empty());
  EXPECT_FALSE(ReadFile(m_root / "shot.png").empty());
}

TEST_F(GameMain, ErrorsEndWithStatusOneAndTheirMessage) {
  std::string errors;
  // A battle test whose troop is not a whole number, by the editor's words.
  EXPECT_EQ(Run({"BattleTest", "HideTitle", "Window", "x", "--game", m_game.string(), "--headless",
                 "--frames", "100", "--dump-state", Path("dump.json")},
                &errors),
            1);
  EXPECT_EQ(errors, "Invalid Monsters Group\n");
  EXPECT_EQ(Dump()["error"], "Invalid Monsters Group");
  EXPECT_EQ(Dump()["ticks"], 20);

  // A game that needs the runtime package, without one.
  std::ofstream(m_game / "data" / "$$$.i") << "[TALMOR]\nFullPackageFlag=0\n";
  EXPECT_EQ(Run({"--game", m_game.string(), "--headless", "--frames", "5", "--dump-state",
                 Path("dump.json")},
                &errors),
            1);
  // The design's message first, then where the player looked and how to point it at one.
  const std::string settings = (m_root / "config" / "talmor" / "settings.ini").string();
  const std::string packageMessage =
      "RunTime Package not found. Install Zupe.exe\n"
      "Looked for the runtime package folder in: the --rtp option (not given), TALMOR_RTP (not "
      "set), " +
      settings +
      " (no such file).\n"
      "Point the player at a package with --rtp DIR, TALMOR_RTP=DIR or a line "
      "RuntimePackagePath=DIR in the "
      "settings file; a game that carries all its files has FullPackageFlag=1 under [TALMOR] in "
      "data/$$$.i.";
  EXPECT_EQ(errors, packageMessage + "\n");
  EXPECT_EQ(Dump()["error"], packageMessage);
  EXPECT_EQ(
      Run({"--game", m_game.string(), "--rtp", m_root.string(), "--headless", "--frames", "5"}), 0);
  fs::create_directories(m_root / "config" / "talmor");
  std::ofstream(m_root / "config" / "talmor" / "settings.ini")
      << "RuntimePackagePath=" << m_root.string() << "\n";
  EXPECT_EQ(Run({"--game", m_game.string(), "--headless", "--frames", "5"}), 0);

  // A game without its database.
  fs::remove(m_game / "data" / "$$$.b");
  EXPECT_EQ(Run({"--game", m_game.string(), "--rtp", m_root.string(), "--headless", "--frames", "5",
                 "--dump-state", Path("dump.json")},
                &errors),
            1);
  EXPECT_NE(errors.find("$$$.b"), std::string::npos);
  EXPECT_NE(Dump()["error"].get<std::string>().find("$$$.b"), std::string::npos);
}

// Start-up failures name the folder or file and what to do; the exit status is 1 and
// the dump's error holds the same text.
TEST_F(GameMain, StartUpProblemsNameTheFolderOrFile) {
  const std::string game = m_game.string();
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string message;
  };
  const Case cases[] = {
      {"no such folder", [&] { fs::remove_all(m_game); },
       "No game folder at " + game +
           ": it does not exist. Give the game's folder with --game DIR."},
      {"an empty folder", [&] { fs::remove_all(m_game / "data"); },
       "No game in " + game +
           ": data/$$$.b is missing. Give the folder that holds data/$$$.b with --game DIR."},
      {"a database that is a device",
       [&] {
         fs::remove(m_game / "data" / "$$$.b");
         fs::create_symlink("/dev/zero", m_game / "data" / "$$$.b");
       },
       "No game in " + game + ": data/$$$.b is not a regular file."},
      {"a map tree cut short",
       [&] {
         const std::string tree = ReadFile(m_game / "data" / "$$$.f");
         std::ofstream(m_game / "data" / "$$$.f", std::ios::binary)
             << tree.substr(0, tree.size() - 1);
       },
       "data/$$$.f: Stream read error"},
      {"a database cut short",
       [&] {
         std::ofstream(m_game / "data" / "$$$.b", std::ios::binary)
             << std::string("\x0BLcfDataBas", 12);
       },
       "data/$$$.b: Stream read error"},
      {"a map tree that is a FIFO",
       [&] {
         fs::remove(m_game / "data" / "$$$.f");
         ASSERT_EQ(::mkfifo((m_game / "data" / "$$$.f").c_str(), 0600), 0);
       },
       "data/$$$.f: not a regular file"},
      // Whole, good files, but links out of the game folder: refused as pictures are.
      {"a database that leads outside",
       [&] {
         fs::rename(m_game / "data" / "$$$.b", m_root / "outside.b");
         fs::create_symlink(m_root / "outside.b", m_game / "data" / "$$$.b");
       },
       "data/$$$.b: leads outside the game folder"},
      {"a map tree that leads outside",
       [&] {
         fs::rename(m_game / "data" / "$$$.f", m_root / "outside.f");
         fs::create_symlink("../../outside.f", m_game / "data" / "$$$.f");
       },
       "data/$$$.f: leads outside the game folder"},
  };
  const std::string pristine = m_root.string() + "_pristine";
  fs::remove_all(pristine);
  fs::copy(m_game, pristine, fs::copy_options::recursive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(m_game);
    fs::copy(pristine, m_game, fs::copy_options::recursive);
    c.make();
    std::string errors;
    EXPECT_EQ(
        Run({"--game", game, "--headless", "--frames", "5", "--dump-state", Path("dump.json")},
            &errors),
        1);
    EXPECT_EQ(errors, c.message + "\n");
    EXPECT_EQ(Dump()["error"], c.message);
  }
  fs::remove_all(pristine);
}

// The system graphic is needed to show anything: a name that is a path ends the game
// naming it, as a missing file does.
TEST_F(GameMain, SystemGraphicNamedLikeAPathEndsTheGame) {
  TRuxDataBase dataBase;
  dataBase.System().SystemGraphic = "../System";
  TMemoryStream dataBaseBytes;
  dataBase.SaveSections(dataBaseBytes, false);
  WriteBytes(m_game / "data" / "$$$.b", dataBaseBytes.Bytes());
  std::string errors;
  EXPECT_EQ(Run({"--game", m_game.string(), "--headless", "--frames", "5", "--dump-state",
                 Path("dump.json")},
                &errors),
            1);
  const std::string message =
      "picture \"../System\" is refused: a name may not hold \"/\", "
      "\"\\\", \"..\" or a zero byte";
  EXPECT_EQ(errors, message + "\n");
  EXPECT_EQ(Dump()["error"], message);
}

TEST_F(GameMain, SettingsFilesWithAByteOrderMarkOrThatAreNotFiles) {
  std::string errors;
  // The completeness flag behind a UTF-8 byte-order mark still counts.
  std::ofstream(m_game / "data" / "$$$.i") << "\xEF\xBB\xBF[TALMOR]\r\nFullPackageFlag=1\r\n";
  EXPECT_EQ(Run({"--game", m_game.string(), "--headless", "--frames", "5"}, &errors), 0);
  EXPECT_EQ(errors, "");
  // A FIFO does not hang the start: it is named, and the game then needs a package.
  fs::remove(m_game / "data" / "$$$.i");
  ASSERT_EQ(::mkfifo((m_game / "data" / "$$$.i").c_str(), 0600), 0);
  EXPECT_EQ(
      Run({"--game", m_game.string(), "--rtp", m_root.string(), "--headless", "--frames", "5"},
          &errors),
      0);
  EXPECT_EQ(errors,
            "talmor: warning: data/$$$.i: cannot read the settings file (not a regular file): "
            "its settings are not used\n");
}

// The user's settings file is read for the runtime package and for the player's own
// settings: one that cannot be read is named once.
TEST_F(GameMain, AnUnreadableUserSettingsFileIsNamedOnce) {
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}) {
    saved.emplace_back(name, std::getenv(name) ? std::getenv(name) : "");
    ::setenv(name, "dummy", 1);
  }
  fs::create_directories(m_root / "config" / "talmor");
  std::ofstream(m_root / "config" / "talmor" / "settings.ini", std::ios::binary)
      << std::string("\xFF\xFE[\0P\0]\0", 8);
  std::string errors;
  EXPECT_EQ(Run({"--game", m_game.string(), "--window", "--frames", "3"}, &errors), 0);
  for (const auto& [name, value] : saved)
    if (value.empty()) ::unsetenv(name.c_str());
    else ::setenv(name.c_str(), value.c_str(), 1);
  const std::string warning = "settings.ini: cannot read the settings file (UTF-16 text";
  const size_t first = errors.find(warning);
  EXPECT_NE(first, std::string::npos) << errors;
  EXPECT_EQ(errors.find(warning, first + 1), std::string::npos) << errors;
}

TEST_F(GameMain, BadCommandLinesEndWithStatusTwo) {
  std::string errors;
  EXPECT_EQ(Run({"--frames"}, &errors), 2);
  EXPECT_NE(errors.find("usage: talmor"), std::string::npos);
  // A bad or missing input file is named; the usage would not help.
  std::ofstream(m_root / "bad.txt") << "1 jump\n";
  EXPECT_EQ(Run({"--input", Path("bad.txt"), "--headless"}, &errors), 2);
  EXPECT_EQ(errors, "talmor: " + Path("bad.txt") + ": input line 1: unknown key jump\n");
  EXPECT_EQ(Run({"--input", Path("none.txt"), "--headless"}, &errors), 2);
  EXPECT_EQ(errors,
            "talmor: cannot read the input file " + Path("none.txt") + ": file not found\n");
  EXPECT_EQ(Run({"--version"}), 0);
  EXPECT_EQ(Run({"--help"}), 0);
}

TEST_F(GameMain, WordsThatMeanNothingAreNamedAndTheGameGoesOn) {
  std::string errors;
  EXPECT_EQ(
      Run({"Foo", "HideTitle", "window", "--game", m_game.string(), "--headless", "--frames", "5"},
          &errors),
      0);
  EXPECT_EQ(
      errors,
      "talmor: warning: word 1 \"Foo\" means nothing (expected BattleTest or TestPlay): ignored\n"
      "talmor: warning: word 3 \"window\" means nothing (expected Window): ignored\n");
}

TEST_F(GameMain, SoftResetByScriptedF12) {
  // F12 held through ticks 30..35: the loop starts over and waits for the release.
  std::ofstream(m_root / "input.txt") << "30-35 f12\n";
  EXPECT_EQ(Run({"TestPlay", "HideTitle", "--game", m_game.string(), "--headless", "--frames", "70",
                 "--input", Path("input.txt"), "--dump-state", Path("dump.json")}),
            0);
  // Reset again at tick 30; released at 36, 20 frames to 56; the title's fade-in takes 5
  // of the passes' ticks after 56..69.
  EXPECT_EQ(Dump()["frame_count"], 9);
  EXPECT_EQ(Dump()["scene"], 6);
}

// The built player itself: the same seed and input give the same screenshots and dump.
TEST_F(GameMain, BinaryHeadlessRunsRepeatExactly) {
  const fs::path player = fs::path(TALMOR_BINARY_DIR) / "talmor";
  ASSERT_TRUE(fs::exists(player)) << player;
  std::ofstream(m_root / "input.txt") << "# walk, then confirm\n25-40 down+shift\n41 decision\n";
  std::vector<std::string> outputs;
  for (int run = 0; run < 2; ++run) {
    const std::string tag = std::to_string(run);
    const std::string command = player.string() + " --game '" + m_game.string() +
                                "' --headless --seed 77 --frames 90 --input '" + Path("input.txt") +
                                "' --screenshot 45:'" + Path(("a" + tag + ".png").c_str()) +
                                "' --screenshot 90:'" + Path(("b" + tag + ".png").c_str()) +
                                "' --dump-state '" + Path(("d" + tag + ".json").c_str()) + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    outputs.push_back(ReadFile(m_root / ("a" + tag + ".png")) +
                      ReadFile(m_root / ("b" + tag + ".png")) +
                      ReadFile(m_root / ("d" + tag + ".json")));
  }
  EXPECT_FALSE(outputs[0].empty());
  EXPECT_EQ(outputs[0], outputs[1]);
  const int bad = std::system((player.string() + " --no-such-option 2>/dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(bad));
  EXPECT_EQ(WEXITSTATUS(bad), 2);
}

}  // namespace

TEST_F(GameMain, TextEncodingFromTheOptionOrTheGameSettings) {
  std::ofstream(m_game / "talmor.ini") << "[TALMOR]\nEncoding=WINDOWS-1252\n";
  EXPECT_EQ(Run({"--game", m_game.string(), "--headless", "--frames", "1"}), 0);
  EXPECT_EQ(GameCodePage().Name(), "WINDOWS-1252");
  EXPECT_EQ(Run({"--game", m_game.string(), "--headless", "--frames", "1", "--encoding", "CP949"}),
            0);
  EXPECT_EQ(GameCodePage().Name(), "CP949");
  std::string errors;
  EXPECT_EQ(Run({"--game", m_game.string(), "--headless", "--frames", "1", "--encoding", "NO-SUCH"},
                &errors),
            1);
  EXPECT_EQ(errors, "Unknown text encoding: NO-SUCH\n");
  SetGameCodePage("Shift-JIS");
}

// talmor.ini spells the code page as people do; a name that means nothing is a warning
// naming the file, and the guess is used.
TEST_F(GameMain, TextEncodingSettingTakesTheUsualSpellings) {
  struct Case {
    const char* setting;
    const char* codePage;
    std::string errors;
  };
  const Case cases[] = {
      {"1251", "WINDOWS-1251", ""},
      {"cp1251", "WINDOWS-1251", ""},
      {"windows-1251", "WINDOWS-1251", ""},
      {"Windows-1252", "WINDOWS-1252", ""},
      {"Shift_JIS", "Shift-JIS", ""},
      {"sjis", "Shift-JIS", ""},
      {"932", "Shift-JIS", ""},
      {"cp949", "CP949", ""},
      {"UTF-8", "UTF-8", ""},
      {"klingon", "Shift-JIS",
       "talmor: warning: talmor.ini: Unknown text encoding: klingon; the guessed code page "
       "Shift-JIS is used\n"},
      {"GB18030", "Shift-JIS",
       "talmor: warning: talmor.ini: Unsupported text encoding: GB18030; the guessed code page "
       "Shift-JIS is used\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    SetGameCodePage("WINDOWS-1250");
    std::ofstream(m_game / "talmor.ini") << "[TALMOR]\nEncoding=" << c.setting << "\n";
    std::string errors;
    EXPECT_EQ(Run({"--game", m_game.string(), "--headless", "--frames", "1"}, &errors), 0);
    EXPECT_EQ(GameCodePage().Name(), c.codePage);
    EXPECT_EQ(errors, c.errors);
  }
  // The option takes the same spellings.
  EXPECT_EQ(Run({"--game", m_game.string(), "--headless", "--frames", "1", "--encoding", "1257"}),
            0);
  EXPECT_EQ(GameCodePage().Name(), "WINDOWS-1257");
  // A talmor.ini that is a link out of the game folder is not read.
  std::ofstream(m_root / "outside.ini") << "[TALMOR]\nEncoding=1251\n";
  fs::remove(m_game / "talmor.ini");
  fs::create_symlink(m_root / "outside.ini", m_game / "talmor.ini");
  std::string errors;
  EXPECT_EQ(Run({"--game", m_game.string(), "--headless", "--frames", "1"}, &errors), 0);
  EXPECT_EQ(GameCodePage().Name(), "Shift-JIS");
  EXPECT_EQ(errors,
            "talmor: warning: talmor.ini: cannot read the settings file (leads outside the game "
            "folder): its settings are not used\n");
  SetGameCodePage("Shift-JIS");
}

// With nothing naming it, the code page is guessed from the database's and the map
// tree's texts; --verbose says which and why, and a setting still wins.
TEST_F(GameMain, TextEncodingGuessedFromTheGameTexts) {
  const TCodePage russian("WINDOWS-1251");
  TRuxDataBase dataBase;
  dataBase.Player().Get(1).Name = *russian.Encode("Иван");
  dataBase.Skill().Get(1).Name = *russian.Encode("Новая игра");
  TMemoryStream dataBaseBytes;
  dataBase.SaveSections(dataBaseBytes, false);
  WriteBytes(m_game / "data" / "$$$.b", dataBaseBytes.Bytes());
  TRuxMapTree tree;
  tree.GetOrCreate(1)->Name = *russian.Encode("Деревня");
  TMemoryStream treeBytes;
  tree.SaveTreeToStream(treeBytes);
  WriteBytes(m_game / "data" / "$$$.f", treeBytes.Bytes());

  std::string errors;
  EXPECT_EQ(Run({"--game", m_game.string(), "--headless", "--frames", "1", "--verbose"}, &errors),
            0);
  EXPECT_EQ(GameCodePage().Name(), "WINDOWS-1251");
  EXPECT_NE(errors.find("talmor: code page WINDOWS-1251, guessed: "), std::string::npos) << errors;
  EXPECT_NE(errors.find("WINDOWS-1251 decodes them cleanly"), std::string::npos) << errors;
  // Without --verbose nothing is said.
  EXPECT_EQ(Run({"--game", m_game.string(), "--headless", "--frames", "1"}, &errors), 0);
  EXPECT_EQ(errors, "");

  std::ofstream(m_game / "talmor.ini") << "[TALMOR]\nEncoding=WINDOWS-1252\n";
  EXPECT_EQ(Run({"--game", m_game.string(), "--headless", "--frames", "1", "--verbose"}, &errors),
            0);
  EXPECT_EQ(GameCodePage().Name(), "WINDOWS-1252");
  EXPECT_EQ(errors, "talmor: code page WINDOWS-1252, from talmor.ini\n");
  SetGameCodePage("Shift-JIS");
}

namespace {

// A 1 x 1 palette picture whose header claims width x height.
std::vector<uint8_t> ClaimingPng(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = EncodePalettePng(1, 1, std::array<uint8_t, 1>{0}.data(), {});
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = uint8_t(width >> (24 - 8 * i));
    png[20 + i] = uint8_t(height >> (24 - 8 * i));
  }
  const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
  return png;
}

}  // namespace

// The game state cannot be built (the starting party names an actor the database
// lacks): the program ends with the error and a dump of what exists, and reads none of
// the records the failed start freed. A picture that cannot be read as the game state
// is built or the title shows only warns, as does missing music.
TEST_F(GameMain, AStartThatFailsEndsWithADumpAndPicturesOnlyWarn) {
  struct Case {
    const char* what;
    std::vector<int> actors;
    std::vector<uint16_t> party;
    const char *face, *title;
    std::vector<uint8_t> bytes;
    int status;
    const char* shown;  // In the dump's error, or in a warning.
    const char* music = "";
  };
  const std::vector<uint8_t> damaged = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  const Case cases[] = {
      {"member the database lacks", {1, 3}, {2}, "", "", {}, 1, "Invalid Hero"},
      // Warnings come once per name in a run: each case names its own file.
      {"damaged face", {1}, {1}, "Damaged", "", damaged, 0, "Damaged.png"},
      {"huge face", {1}, {1}, "HugeFace", "", ClaimingPng(60000, 60000), 0, "HugeFace.png"},
      {"huge title", {1}, {1}, "", "HugeTitle", ClaimingPng(60000, 60000), 0, "HugeTitle.png"},
      // Sound warnings name the file from the game folder as the others do.
      {"missing title music",
       {1},
       {1},
       "",
       "",
       {},
       0,
       "cannot play \"data/NoSuchTune\": file not found",
       "NoSuchTune"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRuxDataBase dataBase;
    for (int id : c.actors) dataBase.Player().GetOrCreate(id)->FaceName = c.face;
    dataBase.System().StartParty = c.party;
    dataBase.System().StartPartyCount = int32_t(c.party.size());
    dataBase.System().TitlePicture = c.title;
    dataBase.System().TitleMusic.Name = c.music;
    TMemoryStream bytes;
    dataBase.SaveSections(bytes, false);
    WriteBytes(m_game / "data" / "$$$.b", bytes.Bytes());
    const std::string picture = std::string(c.face) + c.title;
    if (!picture.empty()) WriteBytes(m_game / "data" / (picture + ".png"), c.bytes);
    std::string errors;
    EXPECT_EQ(Run({"--game", m_game.string(), "--headless", "--frames", "1000", "--dump-state",
                   Path("dump.json")},
                  &errors),
              c.status);
    EXPECT_NE(errors.find(c.shown), std::string::npos) << errors;
    const nlohmann::json dump = Dump();
    if (c.status == 0) {
      EXPECT_TRUE(dump["error"].is_null()) << dump.dump();
    } else {
      ASSERT_TRUE(dump["error"].is_string());
      EXPECT_NE(dump["error"].get<std::string>().find(c.shown), std::string::npos) << dump.dump();
      EXPECT_FALSE(dump.contains("party")) << dump.dump();
    }
  }
}
