// The player's settings file: read with defaults and bounds, written back keeping the
// rest of the file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/PlayerSettings.h"
#include "fixtures/FileText.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a root named by the process id, emptied before and after; the settings file lies
// one folder down, and tests that need it create that folder.
class PlayerSettings : public testing::Test {
protected:
  void SetUp() override { fs::remove_all(m_root); }
  void TearDown() override { fs::remove_all(m_root); }
  const fs::path m_root =
      fs::temp_directory_path() / ("talmor_settings_" + std::to_string(::getpid()));
  // Declared after m_root, so m_root is already set when this initializer reads it.
  const std::string m_path = (m_root / "talmor" / "settings.ini").string();
};

TEST_F(PlayerSettings, MissingFileGivesTheDefaults) {
  // A missing file is not an error: every field takes its default, and FullScreen stays unset
  // rather than false.
  const TPlayerSettings settings = ReadPlayerSettings(m_path);
  EXPECT_EQ(settings, TPlayerSettings());
  EXPECT_EQ(settings.WindowScale, 2);
  EXPECT_FALSE(settings.FullScreen.has_value());
  EXPECT_EQ(settings.FastForwardSpeed, 3);
  EXPECT_EQ(settings.Keys[TPlayerSettings::FastForward][0], VirtualKey::Tab);
  EXPECT_EQ(settings.Keys[TPlayerSettings::Screenshot][0], VirtualKey::F11);
}

TEST_F(PlayerSettings, ValuesAreReadWithinTheirBoundsAndNonsenseIsNamed) {
  fs::create_directories(fs::path(m_path).parent_path());
  // Values lie out of bounds, are in another case, or cannot be read. The key before any section
  // is not a player setting.
  std::ofstream(m_path) << "RuntimePackagePath=/opt/rtp\n"
                           "[player]\n"
                           "windowscale=99999999999999\n"
                           "FullScreen=0\n"
                           "Filter=Smooth\n"
                           "MusicVolume=-5\n"
                           "SoundVolume=loud\n"
                           "FastForwardSpeed=1\n"
                           "Key.Decision=enter, q ,Nothing,Q\n"
                           "Key.Cancel=\n"
                           "Pad.FastForward=lb,Z\n";
  // Warnings arrive on standard error and are captured here to check their text.
  testing::internal::CaptureStderr();
  const TPlayerSettings settings = ReadPlayerSettings(m_path);
  const std::string warnings = testing::internal::GetCapturedStderr();
  // An oversized scale is clamped to the maximum rather than failing, as -5 becomes 0 and a speed
  // of 1 becomes the minimum; "loud" keeps the default 100 and is named.
  EXPECT_EQ(settings.WindowScale, TPlayerSettings::kMaxScale);
  EXPECT_EQ(settings.FullScreen, false);
  EXPECT_TRUE(settings.Smooth);
  EXPECT_EQ(settings.MusicVolume, 0);
  EXPECT_EQ(settings.SoundVolume, 100);
  EXPECT_EQ(settings.FastForwardSpeed, TPlayerSettings::kMinSpeed);
  EXPECT_EQ(settings.Keys[TPlayerSettings::Decision],
            (std::array<int, 8>{VirtualKey::Enter, 'Q', 0, 0, 0, 0, 0,
                                0}));  // Names in any case, once each.
  EXPECT_EQ(settings.Keys[TPlayerSettings::Cancel],
            (std::array<int, 8>{}));  // Empty: no key at all.
  EXPECT_EQ(settings.Keys[TPlayerSettings::Up], TPlayerSettings().Keys[TPlayerSettings::Up]);
  // lb is read as the left shoulder, and the unknown Z is dropped with a warning.
  EXPECT_EQ(settings.PadFastForward, 1u << PadButton::LeftShoulder);
  for (const char* named : {"SoundVolume=loud", "\"Nothing\"", "\"Z\""})
    EXPECT_NE(warnings.find(named), std::string::npos) << named << "\n" << warnings;
}

TEST_F(PlayerSettings, WritingKeepsTheRestOfTheFileAndReadsBackTheSame) {
  fs::create_directories(fs::path(m_path).parent_path());
  const std::string others =
      "; the player's settings\nRuntimePackagePath=/opt/rtp\n\n[Player]\nWindowScale=3\n"
      "Stale=1\n[Other]\nKept=yes\n";
  // The existing [Player] section holds a stale key that must vanish when the section is
  // rewritten.
  std::ofstream(m_path) << others;
  TPlayerSettings settings;
  settings.WindowScale = 4;
  settings.FullScreen = true;
  settings.SoundVolume = 30;
  settings.Keys[TPlayerSettings::Up] = {'W', VirtualKey::Up};
  settings.PadCancel = 1u << PadButton::Y | 1u << PadButton::Start;
  // An empty string means success; an error comes back as text.
  ASSERT_EQ(WritePlayerSettings(m_path, settings), "");
  ASSERT_EQ(WritePlayerSettings(m_path, settings), "");  // Twice: still one [Player] section.
  const std::string text = ReadFile(m_path);
  // Lines outside [Player] keep their order, and the rewritten section moves to the end after a
  // blank line.
  EXPECT_EQ(
      text.rfind(
          "; the player's settings\nRuntimePackagePath=/opt/rtp\n\n[Other]\nKept=yes\n\n[Player]\n",
          0),
      0u)
      << text;
  EXPECT_EQ(text.find("Stale"), std::string::npos);
  EXPECT_NE(text.find("Key.Up=W,Up\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Pad.Cancel=Y,Start\n"), std::string::npos) << text;
  // Reading back gives exactly the written settings, and no file ending in .new is left over.
  EXPECT_EQ(ReadPlayerSettings(m_path), settings);
  EXPECT_FALSE(fs::exists(m_path + ".new"));

  // A folder that cannot be made: the reason comes back, nothing is thrown.
  std::ofstream(m_root / "plain") << "x";
  EXPECT_NE(WritePlayerSettings((m_root / "plain" / "settings.ini").string(), settings), "");
}

// A settings file that is there but cannot be read is not replaced by the [Player] section
// alone: its runtime package path (and whatever else) would be lost.
TEST_F(PlayerSettings, AnUnreadableFileIsLeftAsItIs) {
  fs::create_directories(fs::path(m_path).parent_path());
  // The length is given so the zero bytes are kept.
  const std::string utf16("\xFF\xFER\0u\0n\0=\0/\0r\0t\0p\0\n\0", 20);
  struct Case {
    const char* name;
    std::string contents;  // Empty: a folder of that name.
    const char* reason;
  };
  const Case cases[] = {{"UTF-16", utf16, "(UTF-16 text)"}, {"folder", "", "(not a regular file)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears whatever the previous case left, file or folder.
    fs::remove_all(m_path);
    if (c.contents.empty()) fs::create_directories(m_path);
    else std::ofstream(m_path, std::ios::binary) << c.contents;
    // The writer must refuse rather than overwrite: the message starts with the path and names the
    // reason, and a file's bytes stay as they were.
    const std::string error = WritePlayerSettings(m_path, TPlayerSettings());
    EXPECT_EQ(error.rfind(m_path + ": cannot write the settings file", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    if (!c.contents.empty()) {
      EXPECT_EQ(ReadFile(m_path), c.contents);
    }
    EXPECT_FALSE(fs::exists(m_path + ".new"));
  }
}

}  // namespace
