// The talmor-data program itself: its verbs and exit statuses.
#include <gtest/gtest.h>
#include "TestPaths.h"
#include "tools/ToolRun.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TRun RunTool(const std::string& arguments) { return RunTalmorData(arguments); }

}  // namespace

TEST(TalmorData, HelpAndExitStatuses) {
  const TRun help = RunTool("--help");
  EXPECT_EQ(help.Status, 0);
  for (const char* verb : {"talmor-data dump FILE", "talmor-data build IN.json -o FILE",
                           "talmor-data check GAME", "talmor-data picture FILE"})
    EXPECT_NE(help.Output.find(verb), std::string::npos) << help.Output;
  EXPECT_EQ(RunTool("").Status, 2);
  EXPECT_EQ(RunTool("frobnicate").Status, 2);
  const TRun missing = RunTool("dump /nonexistent/file.b");
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Output.find("/nonexistent/file.b: file not found"), std::string::npos)
      << missing.Output;
  EXPECT_EQ(RunTool("picture").Status, 2);  // The picture verb answers for itself.
}

// The converter reads its input as the player reads its files: a FIFO or a device is
// refused at once, and so is a file past its kind's cap, unread (a sparse file here).
TEST(TalmorData, InputsThatAreNotFilesOfASaneSizeAreRefusedUnread) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("talmor_data_inputs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string fifo = (folder / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = (folder / "huge").string();
  std::ofstream(huge) << "{}";
  std::filesystem::resize_file(huge, uint64_t{300} << 20);
  const std::string out = (folder / "out").string();
  const std::pair<std::string, std::string> cases[] = {
      {"dump " + fifo, fifo + ": not a regular file"},
      {"dump /dev/zero", "/dev/zero: not a regular file"},
      {"dump " + huge, huge + ": file too large (over 256 MB)"},
      {"build " + fifo + " -o " + out, fifo + ": not a regular file"},
      {"build /dev/zero -o " + out, "/dev/zero: not a regular file"},
      {"build " + huge + " -o " + out, huge + ": file too large (over 64 MB)"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(arguments);
    const TRun run = RunTool(arguments);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Output, "talmor-data: " + message + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(out));
  std::filesystem::remove_all(folder);
}
