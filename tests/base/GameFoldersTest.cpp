/*
 * Checks how resource names turn into files. The game folder is searched before the runtime
 * package folder, and each kind of resource tries its own extensions in a fixed order. Names match
 * in any case, and names or links that would reach outside a data folder are refused with one
 * warning each. Folder settings, shown paths and file signatures are checked too. The fixture
 * gives each test a fresh root holding game/data and rtp/data and points the process-wide folder
 * settings at them; tests that install a warning sink or change the working directory or
 * environment put them back, since that state outlives the test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/GameFolders.h"
#include "base/Warnings.h"

namespace fs = std::filesystem;

namespace {

// A game folder and a runtime package folder under a fresh temporary folder.
class GameFoldersTest : public testing::Test {
protected:
  void SetUp() override {
    // The process id and the test name keep parallel test processes and separate tests from
    // sharing one root.
    m_root =
        fs::temp_directory_path() / ("talmor_folders_" + std::to_string(::getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever an interrupted earlier run left under the same name, so every test starts
    // from empty folders.
    fs::remove_all(m_root);
    fs::create_directories(m_root / "game" / "data");
    fs::create_directories(m_root / "rtp" / "data");
    // These set process-wide state that the lookups read; the expectations treat ExeFolder as this
    // game folder followed by a slash.
    SetGameFolder((m_root / "game").string());
    SetRuntimePackageFolder((m_root / "rtp").string());
  }
  void TearDown() override {
    // Clears the package folder so lookups made after this test do not search a folder that is
    // about to be deleted.
    SetRuntimePackageFolder("");
    fs::remove_all(m_root);
  }
  // Writes content to a path under the root, creating or truncating the file, and returns its full
  // path; the parent folder must already exist, as an ofstream makes none.
  std::string Touch(const std::string& relative, const std::string& content = "x") {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // any lookup reads it.
    std::ofstream(m_root / relative) << content;
    return (m_root / relative).string();
  }
  fs::path m_root;
};

TEST_F(GameFoldersTest, GameFolderWinsThenExtensionOrder) {
  // xyz is a picture extension too, but the game folder is searched first, so the game's png wins
  // over the package's xyz.
  Touch("rtp/data/Hero.xyz");
  const std::string gamePng = Touch("game/data/Hero.png");
  EXPECT_EQ(FindResourceFile("Hero", TResourceKind::Image), gamePng);
  // bmp ranks before png among picture extensions, so adding it changes the answer within the same
  // folder.
  const std::string gameBmp = Touch("game/data/Hero.bmp");
  EXPECT_EQ(FindResourceFile("Hero", TResourceKind::Image), gameBmp);
  const std::string rtpWav = Touch("rtp/data/Town.wav");
  EXPECT_EQ(FindResourceFile("Town", TResourceKind::Music), rtpWav);
  // For music mid is tried before wav, while the sound lookup that follows still finds the wav
  // because sounds never take mid.
  const std::string rtpMid = Touch("rtp/data/Town.mid");
  EXPECT_EQ(FindResourceFile("Town", TResourceKind::Music), rtpMid);
  EXPECT_EQ(FindResourceFile("Town", TResourceKind::Sound), rtpWav);
  // No picture named Town exists anywhere, so the result is the game folder's data path without an
  // extension, a file that does not exist.
  EXPECT_EQ(FindResourceFile("Town", TResourceKind::Image), ExeFolder + "data/Town");
}

TEST_F(GameFoldersTest, CompressedSoundIsTriedAfterTheKitsOwnExtensions) {
  // Each step adds a file of an earlier extension, which then wins.
  struct Case {
    const char* file;
    TResourceKind kind;
  };
  // Files pile up across the loop, so each expectation shows the new extension ranking above all
  // earlier ones: music prefers mid, wav, ogg, opus, flac, then mp3, and sound keeps the same
  // order without mid.
  const Case cases[] = {
      {"game/data/Sea.mp3", TResourceKind::Music},   {"game/data/Sea.flac", TResourceKind::Music},
      {"game/data/Sea.opus", TResourceKind::Music},  {"game/data/Sea.ogg", TResourceKind::Music},
      {"game/data/Sea.wav", TResourceKind::Music},   {"game/data/Sea.mid", TResourceKind::Music},
      {"game/data/Gong.mp3", TResourceKind::Sound},  {"game/data/Gong.flac", TResourceKind::Sound},
      {"game/data/Gong.opus", TResourceKind::Sound}, {"game/data/Gong.ogg", TResourceKind::Sound},
      {"game/data/Gong.wav", TResourceKind::Sound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Touch(c.file);
    // The stem drops folder and extension, so "game/data/Sea.mp3" is looked up as "Sea".
    const std::string name = fs::path(c.file).stem().string();
    EXPECT_EQ(FindResourceFile(name, c.kind), path);
  }
  // A sound effect is never MIDI, and movies take none of these.
  Touch("game/data/Bell.mid");
  // Bell.mid exists, but a sound never takes mid, so the lookup falls back to the bare path.
  EXPECT_EQ(FindResourceFile("Bell", TResourceKind::Sound), ExeFolder + "data/Bell");
  EXPECT_EQ(FindResourceFile("Sea", TResourceKind::Movie), ExeFolder + "data/Sea");
}

TEST_F(GameFoldersTest, NamesMatchWhateverTheirCase) {
  // The stored name is all upper case, yet both the lower-case and the mixed-case requests find
  // it.
  const std::string upper = Touch("game/data/CASTLE.PNG");
  EXPECT_EQ(FindResourceFile("castle", TResourceKind::Image), upper);
  EXPECT_EQ(FindResourceFile("Castle", TResourceKind::Image), upper);
  // The exact spelling wins over another one of the same name.
  const std::string exact = Touch("game/data/Castle.png");
  EXPECT_EQ(FindResourceFile("Castle", TResourceKind::Image), exact);
  // A folder of that name is not a file.
  fs::create_directories(m_root / "game" / "data" / "Door.png");
  EXPECT_EQ(FindResourceFile("Door", TResourceKind::Image), ExeFolder + "data/Door");
}

TEST_F(GameFoldersTest, NamesThatCouldLeaveTheDataFoldersAreRefusedWithAWarning) {
  std::vector<std::string> warnings;
  SetWarningSink([&](const std::string& text) { warnings.push_back(text); });
  // Files sit where each refused name would lead if it were used, so an empty result shows that
  // the name was refused rather than simply missing.
  Touch("game/Secret.png");
  Touch("game/Secret.wav");
  Touch("game/data/Sub.png");
  fs::create_directories(m_root / "game" / "data" / "sub");
  Touch("game/data/sub/Inner.png");
  Touch("game/data/Nul");
  // Each warning is the kind word (picture, sound, music or movie), the quoted name, then this
  // common tail.
  const std::string refusal =
      "\" is refused: a name may not hold \"/\", \"\\\", \"..\" or a zero byte";
  struct Case {
    std::string name;
    TResourceKind kind;
    std::string warning;
  };
  // "a..b" shows that any "..", not only a whole path part, is refused. The zero-byte name is
  // built with an explicit length, since the literal alone would stop at the zero. The empty name
  // is accepted as plain but finds nothing and warns of nothing.
  const Case cases[] = {
      {"../Secret", TResourceKind::Image, "picture \"../Secret" + refusal},
      {"..", TResourceKind::Image, "picture \".." + refusal},
      {"sub/Inner", TResourceKind::Image, "picture \"sub/Inner" + refusal},
      {"sub\\Inner", TResourceKind::Image, "picture \"sub\\Inner" + refusal},
      {"/etc/passwd", TResourceKind::Image, "picture \"/etc/passwd" + refusal},
      {"..\\Secret", TResourceKind::Sound, "sound \"..\\Secret" + refusal},
      {"../Secret", TResourceKind::Music, "music \"../Secret" + refusal},
      {"/tmp/x", TResourceKind::Movie, "movie \"/tmp/x" + refusal},
      {"a..b", TResourceKind::Image, "picture \"a..b" + refusal},
      {std::string("Nul\0.png", 8), TResourceKind::Image,
       "picture \"" + std::string("Nul\0.png", 8) + refusal},
      {"", TResourceKind::Image, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warnings.clear();
    EXPECT_EQ(IsPlainResourceName(c.name), c.warning.empty());
    // A refused name gives an empty string, not the fallback path.
    EXPECT_EQ(FindResourceFile(c.name, c.kind), "");
    EXPECT_EQ(warnings,
              c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    // Named once, not at every lookup.
    EXPECT_EQ(FindResourceFile(c.name, c.kind), "");
    EXPECT_EQ(warnings.size(), c.warning.empty() ? 0u : 1u);
  }
  // Detaches the sink, whose lambda refers to a local vector that ends with the test.
  SetWarningSink(nullptr);
}

// Data and settings files of the game folder are refused, as pictures are, when they are
// links that lead out of it.
TEST_F(GameFoldersTest, GameFolderFilesThatLeadOutsideAreRefused) {
  // The secret file sits in the root, outside the game folder.
  const std::string secret = Touch("secret.m", "outside");
  const std::string inside = Touch("game/data/0002.m", "inside");
  // 0001 and 0003 leave the game folder, one by an absolute and one by a relative target; 0004 is
  // absolute but stays inside; 0005 points at nothing.
  fs::create_symlink(secret, m_root / "game" / "data" / "0001.m");
  fs::create_symlink("../../secret.m", m_root / "game" / "data" / "0003.m");
  fs::create_symlink(inside, m_root / "game" / "data" / "0004.m");
  fs::create_symlink(m_root / "nowhere", m_root / "game" / "data" / "0005.m");
  // Turns either a result or an exception into one string, so each check compares a single value.
  const auto read = [&](const char* name) -> std::string {
    try {
      const std::vector<uint8_t> bytes =
          ReadGameFolderFile(ExeFolder + "data/" + name, ExeFolder, 1024);
      return std::string(bytes.begin(), bytes.end());
    } catch (const std::exception& error) {
      return std::string("error: ") + error.what();
    }
  };
  // Refusal depends on where a link resolves, not on whether its target is written absolute or
  // relative.
  EXPECT_EQ(read("0001.m"), "error: leads outside the game folder");
  EXPECT_EQ(read("0003.m"), "error: leads outside the game folder");
  EXPECT_EQ(read("0002.m"), "inside");
  EXPECT_EQ(read("0004.m"), "inside");
  // A dangling link reads as a missing file, the same as a name with no file at all.
  EXPECT_EQ(read("0005.m"), "error: file not found");
  EXPECT_EQ(read("0006.m"), "error: file not found");
}

// A game folder cannot make the player read another file of the machine through a
// symbolic link; links that stay inside are fine.
TEST_F(GameFoldersTest, LinksLeadingOutOfTheirFolderAreRefusedWithAWarning) {
  std::vector<std::string> warnings;
  SetWarningSink([&](const std::string& text) { warnings.push_back(text); });
  const std::string secret = Touch("secret.png");
  const std::string inside = Touch("game/data/Real.png");
  const std::string packaged = Touch("rtp/data/Shared.png");
  // Leak leads out of both data folders, Alias stays inside, Relative leaves by a relative target,
  // Shared leads from the game into the package folder, and Bare is a link out without an
  // extension.
  fs::create_symlink(secret, m_root / "game" / "data" / "Leak.png");
  fs::create_symlink(inside, m_root / "game" / "data" / "Alias.png");
  fs::create_symlink("../../secret.png", m_root / "game" / "data" / "Relative.png");
  fs::create_symlink(secret, m_root / "rtp" / "data" / "Leak.png");
  // The game's link to the package is outside the game folder too.
  fs::create_symlink(packaged, m_root / "game" / "data" / "Shared.png");
  fs::create_symlink(secret, m_root / "game" / "data" / "Bare");
  struct Case {
    const char* name;
    std::string found;
    std::vector<std::string> warnings;
  };
  // Alias is found under its own name, not its target's. Refused links fall back to the
  // extensionless path, except Shared, whose lookup goes on to the package folder and finds the
  // real file there. Game-folder warnings show the path relative to the game folder; package
  // warnings show the full path.
  const Case cases[] = {
      {"Alias", ExeFolder + "data/Alias.png", {}},
      {"Relative",
       ExeFolder + "data/Relative",
       {"data/Relative.png leads outside the game folder: not used"}},
      {"Leak",
       ExeFolder + "data/Leak",
       {"data/Leak.png leads outside the game folder: not used",
        (m_root / "rtp" / "data" / "Leak.png").string() +
            " leads outside the runtime package folder: not used"}},
      {"Shared", packaged, {"data/Shared.png leads outside the game folder: not used"}},
      // Found nowhere, and the file without extension is a link out.
      {"Bare", "", {"data/Bare leads outside the game folder: not used"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warnings.clear();
    EXPECT_EQ(FindResourceFile(c.name, TResourceKind::Image), c.found);
    EXPECT_EQ(warnings, c.warnings);
  }
  // Each refused file is named once, not at every lookup.
  warnings.clear();
  // Leak was already warned about in the loop, so this lookup adds nothing.
  FindResourceFile("Leak", TResourceKind::Image);
  EXPECT_TRUE(warnings.empty());

  // A data folder that is itself a link out of the game folder.
  fs::remove_all(m_root / "game" / "data");
  fs::create_directories(m_root / "elsewhere");
  Touch("elsewhere/Hero.png");
  // The data folder is now a link out, so the real Hero.png behind it is not used.
  fs::create_directory_symlink(m_root / "elsewhere", m_root / "game" / "data");
  EXPECT_EQ(FindResourceFile("Hero", TResourceKind::Image), ExeFolder + "data/Hero");
  SetWarningSink(nullptr);
}

TEST_F(GameFoldersTest, ShownPathsAreRelativeToTheGameFolder) {
  // The game folder prefix is stripped, and a path elsewhere is shown unchanged; the error type's
  // message is the shown path, a colon and the text.
  EXPECT_EQ(ShownPath(ExeFolder + "data/0001.m"), "data/0001.m");
  EXPECT_EQ(ShownPath(ExeFolder + "Save01.qsv"), "Save01.qsv");
  EXPECT_EQ(ShownPath("/elsewhere/data/0001.m"), "/elsewhere/data/0001.m");
  EXPECT_EQ(EGameFileError(ExeFolder + "data/0001.m", "Stream read error").what(),
            std::string("data/0001.m: Stream read error"));
}

TEST_F(GameFoldersTest, WithoutPackageFolderNothingIsLookedUpInTheWorkingDirectory) {
  // An empty package folder must not make lookups land in the working directory, where stray
  // copies sit both in data and at its top.
  SetRuntimePackageFolder("");
  const fs::path previous = fs::current_path();
  fs::create_directories(m_root / "cwd" / "data");
  Touch("cwd/data/Stray.png");
  Touch("cwd/Stray.png");
  fs::current_path(m_root / "cwd");
  const std::string found = FindResourceFile("Stray", TResourceKind::Image);
  // Restored before the checks, so the test never ends with the process inside a folder that
  // TearDown deletes.
  fs::current_path(previous);
  EXPECT_EQ(found, ExeFolder + "data/Stray");
  EXPECT_FALSE(fs::exists(found));
}

TEST_F(GameFoldersTest, FolderSettings) {
  // A slash is added only where missing, and an empty string stays empty rather than becoming "/".
  EXPECT_EQ(WithTrailingSlash("a"), "a/");
  EXPECT_EQ(WithTrailingSlash("a/"), "a/");
  EXPECT_EQ(WithTrailingSlash(""), "");
  // The folder is kept as given, trailing slash included.
  SetRuntimePackageFolder((m_root / "rtp/").string());
  EXPECT_EQ(RuntimePackageFolder(), (m_root / "rtp/").string());
  EXPECT_EQ(GameFolderName, "game");
  EXPECT_FALSE(ExeReadOnly);
  // The game folder is writable here, so saves go into it.
  EXPECT_EQ(SaveFolder(), ExeFolder);

  // An option given directly is returned as it is.
  EXPECT_EQ(ReadRuntimePackageSetting("/from/option"), "/from/option");
  fs::create_directories(m_root / "config" / "talmor");
  Touch("config/talmor/settings.ini", "[TALMOR]\nRuntimePackagePath=/from/settings\n");
  // Environment variables are process-wide, so their old values are saved and put back at the end.
  const char* oldRtp = std::getenv("TALMOR_RTP");
  const std::string savedRtp = oldRtp ? oldRtp : "";
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "";
  ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
  ::unsetenv("TALMOR_RTP");
  // With no option and no TALMOR_RTP, RuntimePackagePath is read from talmor/settings.ini beneath
  // XDG_CONFIG_HOME.
  EXPECT_EQ(ReadRuntimePackageSetting(""), "/from/settings");
  ::setenv("TALMOR_RTP", "/from/env", 1);
  // TALMOR_RTP outranks the settings file, giving the order option, environment, settings file.
  EXPECT_EQ(ReadRuntimePackageSetting(""), "/from/env");
  if (oldRtp) ::setenv("TALMOR_RTP", savedRtp.c_str(), 1);
  else ::unsetenv("TALMOR_RTP");
  if (oldXdg) ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(GameFoldersTest, RiffTest) {
  // A file counts as RIFF by its first four bytes: three bytes are too few, and a missing file
  // answers false rather than throwing.
  EXPECT_TRUE(IsRiffFile(Touch("game/data/a.wav", "RIFF....WAVE")));
  EXPECT_FALSE(IsRiffFile(Touch("game/data/b.mid", "MThd")));
  EXPECT_FALSE(IsRiffFile(Touch("game/data/c.wav", "RIF")));
  EXPECT_FALSE(IsRiffFile((m_root / "missing").string()));
  struct Case {
    const char* content;
    bool sampled;
  };
  // A RIFF file counts as sampled music only with WAVE as its form type, so "RIFF....RMID" does
  // not; each case rewrites the same file m.
  const Case cases[] = {{"RIFF....WAVE", true}, {"OggS", true},  {"fLaC", true},
                        {"ID3\x03", true},      {"MThd", false}, {"RIFF....RMID", false},
                        {"RIF", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(IsSampledMusicFile(Touch("game/data/m", c.content)), c.sampled);
  }
  EXPECT_FALSE(IsSampledMusicFile((m_root / "missing").string()));
}

}  // namespace
