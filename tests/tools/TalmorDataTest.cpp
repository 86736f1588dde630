// The talmor-data program itself: its verbs and exit statuses.
#include "TestPaths.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

struct TRun {
  int Status;
  std::string Output;
};

TRun RunTool(const std::string& arguments) {
  const std::string program = std::string(TALMOR_BINARY_DIR) + "/talmor-data";
  EXPECT_TRUE(std::filesystem::exists(program)) << "build the talmor-data target";
  FILE* pipe = popen((program + " " + arguments + " 2>&1").c_str(), "r");
  TRun run{-1, ""};
  if (!pipe) return run;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.Output.append(buffer, n);
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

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
  EXPECT_NE(missing.Output.find("cannot open file"), std::string::npos) << missing.Output;
  EXPECT_EQ(RunTool("picture").Status, 2);  // The picture verb answers for itself.
}
