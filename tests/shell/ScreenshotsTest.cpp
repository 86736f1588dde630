// The screenshot key's pictures: where they go, their names and their sizes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fixtures/FileText.h"
#include "shell/Screenshots.h"

namespace fs = std::filesystem;

namespace {

// Width and height from a PNG's header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& png) {
  // Reads four bytes at the given offset as a big-endian unsigned number, the byte order PNG uses.
  const auto word = [&](size_t at) {
    return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
           uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
  };
  // Bytes 1 to 3 of the signature spell PNG, and the header chunk holds the width at offset 16 and
  // the height at 20; anything shorter than 24 bytes or without the signature gives 0 x 0.
  return png.size() >= 24 && png.substr(1, 3) == "PNG" ? std::pair{word(16), word(20)}
                                                       : std::pair{0u, 0u};
}

// Saves and restores the environment variables a test changes.
class ScopedEnv {
public:
  // An unset variable is kept as no value, so the destructor can unset it again rather than set it
  // to an empty string.
  explicit ScopedEnv(std::vector<std::string> names) : m_names(std::move(names)) {
    for (const std::string& name : m_names) {
      const char* value = std::getenv(name.c_str());
      m_values.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  ~ScopedEnv() {
    for (size_t i = 0; i < m_names.size(); ++i)
      if (m_values[i]) ::setenv(m_names[i].c_str(), m_values[i]->c_str(), 1);
      else ::unsetenv(m_names[i].c_str());
  }

private:
  std::vector<std::string> m_names;
  std::vector<std::optional<std::string>> m_values;
};

class Screenshots : public testing::Test {
protected:
  void SetUp() override { fs::remove_all(m_root); }
  void TearDown() override { fs::remove_all(m_root); }
  // Named by process id, so runs in parallel do not share a folder.
  const fs::path m_root =
      fs::temp_directory_path() / ("talmor_shots_" + std::to_string(::getpid()));
};

TEST_F(Screenshots, OneAtOneTimesAndOneAtTheWindowsScaleNamedByGameAndTime) {
  std::vector<uint16_t> screen(320 * 240, 0x001F);
  screen[0] = 0xF800;  // Top-left pixel red: it fills the top-left 3 x 3 of the scaled one.
  const std::string folder = (m_root / "Pictures" / "Talmor").string() + "/";
  std::tm moment{};
  // tm_year counts from 1900 and tm_mon from 0, as the stamp in the expected names shows; tm_isdst
  // -1 lets mktime work out daylight saving for the local zone.
  moment.tm_year = 126, moment.tm_mon = 0, moment.tm_mday = 31, moment.tm_hour = 15,
  moment.tm_min = 45;
  moment.tm_sec = 2, moment.tm_isdst = -1;
  const std::time_t when = std::mktime(&moment);

  testing::internal::CaptureStderr();
  // A scale of 3 gives a picture at 1x and one at 3x; the slash in the game's name becomes an
  // underscore in the file name.
  const std::vector<std::string> first = SaveScreenshots(screen, 3, "My/Quest", folder, when);
  const std::vector<std::string> second = SaveScreenshots(screen, 1, "My/Quest", folder, when);
  const std::string said = testing::internal::GetCapturedStderr();

  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], folder + "My_Quest-20260131-154502.png");
  EXPECT_EQ(first[1], folder + "My_Quest-20260131-154502-3x.png");
  EXPECT_EQ(PngSize(ReadFile(first[0])), (std::pair{320u, 240u}));
  // 320 x 240 scaled by 3 gives 960 x 720.
  EXPECT_EQ(PngSize(ReadFile(first[1])), (std::pair{960u, 720u}));
  // Within the same second, the next free name; at 1x there is one picture only.
  EXPECT_EQ(second, (std::vector<std::string>{folder + "My_Quest-20260131-154502-2.png"}));
  EXPECT_NE(said.find("screenshot saved to " + first[0] + " and " + first[1]), std::string::npos)
      << said;

  // A folder that cannot be made is said, and nothing is claimed.
  std::ofstream(m_root / "file") << "x";
  testing::internal::CaptureStderr();
  // The path runs through a plain file, so the folder cannot be created and no path is returned.
  EXPECT_TRUE(SaveScreenshots(screen, 2, "Quest", (m_root / "file" / "Talmor").string() + "/", when)
                  .empty());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("screenshot not saved"), std::string::npos);
}

TEST_F(Screenshots, FolderFromTheEnvironmentThenUserDirsThenHome) {
  ScopedEnv saved({"XDG_PICTURES_DIR", "XDG_CONFIG_HOME", "HOME"});
  const fs::path home = m_root / "home";
  fs::create_directories(home / ".config");
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_PICTURES_DIR");
  // With neither the variable nor a user-dirs file, the folder is Pictures under HOME.
  EXPECT_EQ(ScreenshotFolder(), (home / "Pictures" / "Talmor").string() + "/");
  std::ofstream(home / ".config" / "user-dirs.dirs")
      << "# written by the desktop\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  // The desktop's file is read and its $HOME is expanded.
  EXPECT_EQ(ScreenshotFolder(), (home / "Bilder" / "Talmor").string() + "/");
  ::setenv("XDG_PICTURES_DIR", "/srv/shots", 1);
  // The environment variable wins over the file.
  EXPECT_EQ(ScreenshotFolder(), "/srv/shots/Talmor/");
  ::unsetenv("XDG_PICTURES_DIR");
  ::unsetenv("HOME");
  // With neither HOME nor the variable set, the folder is empty.
  EXPECT_EQ(ScreenshotFolder(), "");
}

}  // namespace
