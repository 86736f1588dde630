// The talmor-data program itself: its verbs and exit statuses.
#include <gtest/gtest.h>
#include "TestPaths.h"
#include "tools/ToolRun.h"

#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
  EXPECT_NE(missing.Output.find("cannot open file"), std::string::npos) << missing.Output;
  EXPECT_EQ(RunTool("picture").Status, 2);  // The picture verb answers for itself.
}
