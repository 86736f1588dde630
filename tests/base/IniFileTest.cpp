/*
 * Checks TIniFile reading and the UTF-16 test behind it. Sections and keys match in any case with
 * spaces trimmed, and the first of repeated keys wins. A missing file or key gives the default,
 * and a UTF-8 byte order mark is skipped. Files that are UTF-16 or not regular files are left
 * unread with one warning naming the path and the reason. LooksLikeUtf16 is checked on its own
 * against marked, unmarked, random and plain texts.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/IniFile.h"
#include "base/Warnings.h"

TEST(IniFile, ReadsSectionsKeysAndDefaults) {
  const auto path = std::filesystem::temp_directory_path() / "talmor_inifile_test.ini";
  // The lower-case section and the padded key still match "TALMOR" and "GameTitle", the value is
  // trimmed, and the later "GameTitle=Second" loses to the first.
  std::ofstream(path) << "; comment\r\n[Other]\r\nGameTitle=Wrong\r\n[talmor]\r\n"
                         "  gametitle = Quest of the Moon \r\nFullPackageFlag=1\r\nBad=yes\r\n"
                         "GameTitle=Second\r\n";
  const TIniFile ini(path.string());
  EXPECT_EQ(ini.ReadString("TALMOR", "GameTitle", "Untitled"), "Quest of the Moon");
  EXPECT_EQ(ini.ReadString("TALMOR", "Missing", "Untitled"), "Untitled");
  EXPECT_EQ(ini.ReadString("Nowhere", "GameTitle", "Untitled"), "Untitled");
  EXPECT_TRUE(ini.ReadBool("TALMOR", "FullPackageFlag", false));
  // "yes" reads as neither true nor false, so the default comes back either way.
  EXPECT_TRUE(ini.ReadBool("TALMOR", "Bad", true));
  EXPECT_FALSE(ini.ReadBool("TALMOR", "Bad", false));
  // FindAnywhere ignores sections and returns the first match in the file, here the one in
  // [Other].
  EXPECT_EQ(ini.FindAnywhere("GameTitle", ""), "Wrong");
  std::filesystem::remove(path);

  // A file that does not exist gives defaults without throwing.
  const TIniFile missing((std::filesystem::temp_directory_path() / "talmor_no_such.ini").string());
  EXPECT_EQ(missing.ReadString("TALMOR", "GameTitle", "Untitled"), "Untitled");
}

// Settings files as editors on other systems write them, and files that are not files.
TEST(IniFile, ReadsAByteOrderMarkAndNamesWhatItCannotRead) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("talmor_inifile_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::vector<std::string> warnings;
  SetWarningSink([&](const std::string& text) { warnings.push_back(text); });

  // The mark is skipped, so the first line still reads as the [TALMOR] section and no warning is
  // raised.
  std::ofstream(folder / "bom.ini") << "\xEF\xBB\xBF[TALMOR]\r\nFullPackageFlag=1\r\n";
  EXPECT_TRUE(TIniFile((folder / "bom.ini").string()).ReadBool("TALMOR", "FullPackageFlag", false));
  EXPECT_TRUE(warnings.empty());

  struct Case {
    const char* name;
    std::string reason;
  };
  // Lengths are given so the zero bytes inside the literals are kept.
  std::ofstream(folder / "utf16le.ini", std::ios::binary)
      << std::string("\xFF\xFE[\0T\0A\0L\0M\0O\0R\0]\0\r\0\n\0", 20);
  std::ofstream(folder / "utf16be.ini", std::ios::binary) << std::string("\xFE\xFF\0[\0T\0]", 8);
  std::ofstream(folder / "nomark16.ini", std::ios::binary) << std::string("[\0T\0]\0", 6);
  // Asserted, since without the fifo that case would test a missing file instead.
  ASSERT_EQ(::mkfifo((folder / "fifo.ini").c_str(), 0600), 0);
  fs::create_directories(folder / "folder.ini");
  const Case cases[] = {
      {"utf16le.ini", "UTF-16 text; save it as UTF-8 or in the game's code page"},
      {"utf16be.ini", "UTF-16 text; save it as UTF-8 or in the game's code page"},
      {"nomark16.ini", "UTF-16 text; save it as UTF-8 or in the game's code page"},
      // Read without waiting for a writer that never comes.
      {"fifo.ini", "not a regular file"},
      {"folder.ini", "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    warnings.clear();
    const std::string path = (folder / c.name).string();
    // Every unreadable file gives the default and exactly one warning in this format.
    EXPECT_EQ(TIniFile(path).ReadString("TALMOR", "GameTitle", "Untitled"), "Untitled");
    EXPECT_EQ(warnings, std::vector<std::string>{path + ": cannot read the settings file (" +
                                                 c.reason + "): its settings are not used"});
  }
  SetWarningSink(nullptr);
  fs::remove_all(folder);
}

// UTF-16 is told by its mark or by its zero bytes falling on one side of every pair; stray
// zero bytes (random bytes, a damaged file) are not UTF-16.
TEST(IniFile, Utf16IsAMarkOrARealPatternOfZeroBytes) {
  // A fixed seed makes the bytes the same on every run; the top byte of each step is kept.
  std::string random;
  uint32_t state = 12345;
  for (int i = 0; i < 4096; ++i) {
    state = state * 1103515245u + 12345u;
    random += static_cast<char>(state >> 24);
  }
  // Without a zero byte among them, the random case would not test stray zeros at all.
  ASSERT_NE(random.find('\0'), std::string::npos);
  struct Case {
    const char* what;
    std::string text;
    bool utf16;
  };
  // In the Latin-1 case zero bytes fill only every other pair, yet all fall on the same side,
  // which is enough. Zeros on both sides of the pairs, or a single stray one, are not UTF-16, and
  // neither is empty text.
  const Case cases[] = {
      {"little-endian mark", std::string("\xFF\xFE[\0", 4), true},
      {"big-endian mark", std::string("\xFE\xFF\0[", 4), true},
      {"little-endian without mark", std::string("[\0T\0]\0\r\0\n\0", 10), true},
      {"big-endian without mark", std::string("\0[\0T\0]", 6), true},
      {"half the characters beyond Latin-1",
       std::string("A\0\x42\x30"
                   "B\0\x44\x30",
                   8),
       true},
      {"random bytes", random, false},
      {"a stray zero byte", std::string("[TALMOR]\nGameTitle=A\0B\n", 23), false},
      {"zero bytes on both sides", std::string("\0\0\0\0AAAA", 8), false},
      {"plain text", "[TALMOR]\nGameTitle=Quest\n", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LooksLikeUtf16(c.text), c.utf16);
  }
}
