/*
 * Tests ReadRegularFile in a folder of this process under the temporary directory, made anew by
 * SetUp and removed by TearDown. Files up to their cap come back whole, and a link to a file is
 * followed. Missing paths, dangling links, fifos, folders, a link to a device and files over their
 * cap throw EOrlithFileError with a fixed message.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "device/OrlithFileRead.h"

namespace fs = std::filesystem;

namespace {

class OrlithFileRead : public testing::Test {
protected:
  void SetUp() override {
    // The process id keeps concurrent runs apart; removing first clears what an earlier run with
    // the same id left.
    m_root = fs::temp_directory_path() / ("talmor_fileread_" + std::to_string(::getpid()));
    fs::remove_all(m_root);
    fs::create_directories(m_root);
  }
  void TearDown() override { fs::remove_all(m_root); }

  std::string Path(const char* name) const { return (m_root / name).string(); }

  // Returns the error's message, or "no error" when the read succeeds, so each case compares one
  // string.
  std::string ErrorOf(const std::string& path, uint64_t cap) {
    try {
      ReadRegularFile(path, cap);
    } catch (const EOrlithFileError& error) {
      return error.what();
    }
    return "no error";
  }

  fs::path m_root;
};

TEST_F(OrlithFileRead, ReadsRegularFilesUpToTheirCap) {
  // Ten bytes against a cap of ten: a file exactly at its cap is read.
  std::ofstream(Path("ten"), std::ios::binary) << "0123456789";
  EXPECT_EQ(ReadRegularFile(Path("ten"), 10),
            (std::vector<uint8_t>{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
  std::ofstream(Path("empty"), std::ios::binary).flush();
  EXPECT_TRUE(ReadRegularFile(Path("empty"), 0).empty());
  // A link to a file inside is the file.
  fs::create_symlink(Path("ten"), Path("link"));
  EXPECT_EQ(ReadRegularFile(Path("link"), 10).size(), 10u);
}

TEST_F(OrlithFileRead, RefusesWhatIsNotAFileOfASaneSize) {
  // Eleven bytes against a cap of ten gives the "over 10 bytes" message below.
  std::ofstream(Path("eleven"), std::ios::binary) << "0123456789A";
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_directories(Path("folder"));
  // This link is refused for what it points at, a device, not for its size.
  fs::create_symlink("/dev/zero", Path("zero"));
  fs::create_symlink(Path("nowhere"), Path("dangling"));
  struct Case {
    std::string path;
    uint64_t cap;
    std::string message;
  };
  const Case cases[] = {
      {Path("missing"), 100, "file not found"},
      {Path("dangling"), 100, "file not found"},
      {"", 100, "file not found"},
      // Opened without waiting for a writer, then refused.
      {Path("fifo"), 100, "not a regular file"},
      {Path("folder"), 100, "not a regular file"},
      {Path("zero"), OrlithFileCap::kDataFile, "not a regular file"},
      {Path("eleven"), 10, "file too large (over 10 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ErrorOf(c.path, c.cap), c.message);
  }
}

}  // namespace
