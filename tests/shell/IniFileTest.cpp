/*
 * Writes a CRLF ini file with a comment line, two sections and a repeated key, then checks
 * TIniFile's reads. Section and key names match without regard to case, spaces around them are
 * trimmed, and the first of two equal keys wins. Missing sections, keys and files give the
 * default, and FindAnywhere takes the first match in any section.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/IniFile.h"

TEST(IniFile, ReadsSectionsKeysAndDefaults) {
  const auto path = std::filesystem::temp_directory_path() / "talmor_inifile_test.ini";
  std::ofstream(path) << "; comment\r\n[Other]\r\nGameTitle=Wrong\r\n[talmor]\r\n"
                         "  gametitle = Quest of the Moon \r\nFullPackageFlag=1\r\nBad=yes\r\n"
                         "GameTitle=Second\r\n";
  const TIniFile ini(path.string());
  EXPECT_EQ(ini.ReadString("TALMOR", "GameTitle", "Untitled"), "Quest of the Moon");
  EXPECT_EQ(ini.ReadString("TALMOR", "Missing", "Untitled"), "Untitled");
  EXPECT_EQ(ini.ReadString("Nowhere", "GameTitle", "Untitled"), "Untitled");
  EXPECT_TRUE(ini.ReadBool("TALMOR", "FullPackageFlag", false));
  // "yes" is not read as a bool, so the default comes back either way.
  EXPECT_TRUE(ini.ReadBool("TALMOR", "Bad", true));
  EXPECT_FALSE(ini.ReadBool("TALMOR", "Bad", false));
  EXPECT_EQ(ini.FindAnywhere("GameTitle", ""), "Wrong");
  std::filesystem::remove(path);

  const TIniFile missing((std::filesystem::temp_directory_path() / "talmor_no_such.ini").string());
  EXPECT_EQ(missing.ReadString("TALMOR", "GameTitle", "Untitled"), "Untitled");
}
