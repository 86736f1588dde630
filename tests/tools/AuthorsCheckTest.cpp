// The authors' check (talmor-data check) on the demo and on copies of it with faults
// put in: the program end to end, and the check in-process for each kind of finding.
#include "TestPaths.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

#include "check/GameCheck.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "interpreter/EventCode.h"
#include "shell/GameFolders.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemo = fs::path(TALMOR_BINARY_DIR) / "games" / "demo";

struct TRun {
  int Status;
  std::string Output;
};

TRun RunCheck(const std::string& arguments) {
  const std::string program = std::string(TALMOR_BINARY_DIR) + "/talmor-data";
  FILE* pipe = popen((program + " check " + arguments + " 2>&1").c_str(), "r");
  TRun run{-1, ""};
  if (!pipe) return run;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.Output.append(buffer, n);
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A fresh copy of the built demo.
fs::path DemoCopy(const std::string& name) {
  const fs::path copy = fs::path(testing::TempDir()) / ("authors-check-" + name);
  fs::remove_all(copy);
  fs::copy(kDemo, copy, fs::copy_options::recursive);
  return copy;
}

void EditMap(const fs::path& game, int32_t mapId, const std::function<void(TRuxMap&)>& edit) {
  TRuxMap map;
  map.LoadMap(game.string(), mapId);
  edit(map);
  map.SaveMapFile((game / TRuxBaseMapUnit::MapFileName(mapId)).string());
}

TRuxEventItem& EventNamed(TRuxMap& map, const std::string& name) {
  for (int i = 0; i < map.Events.Count(); ++i)
    if (map.Events.Items(i)->Name == name) return *map.Events.Items(i);
  throw std::runtime_error("no event " + name);
}

TRuxEventScriptLine& FirstLine(TRuxEventPageItem& page, int32_t code) {
  for (TRuxEventScriptLine& line : page.Commands)
    if (line.Code == code) return line;
  throw std::runtime_error("no line of code " + std::to_string(code));
}

// The three faults of the end-to-end test: the face picture gone, the cave mouth's
// teleport into the cavern's rock, and the rune door's open page an invisible wall.
void Break(const fs::path& game) {
  fs::remove(game / "data" / "Faces.png");
  EditMap(game, 2, [](TRuxMap& map) {
    TRuxEventScriptLine& teleport = FirstLine(*EventNamed(map, "Cave mouth").Pages.Find(2), ecTeleport);
    teleport.SetParam(1, 0);
    teleport.SetParam(2, 0);
  });
  EditMap(game, 3, [](TRuxMap& map) { EventNamed(map, "Rune door").Pages.Find(2)->Layer = 1; });
}

// The check in this process, with the game folder it reads restored afterwards.
TCheckReport CheckInProcess(const fs::path& game, const std::string& runtimePackage = "") {
  const std::string oldFolder = ExeFolder, oldPackage = RuntimePackageFolder();
  SetGameFolder(game.string());
  SetRuntimePackageFolder(runtimePackage);
  TCheckReport report = CheckGame(ExeFolder, "Shift-JIS");
  SetGameFolder(oldFolder.empty() ? "." : oldFolder);
  SetRuntimePackageFolder(oldPackage);
  return report;
}

std::string Describe(const TCheckReport& report) {
  std::ostringstream out;
  WriteCheckText(report, out);
  return out.str();
}

}  // namespace

TEST(AuthorsCheck, TheDemoPassesAndABrokenCopyFailsWithItsThreeFaults) {
  const TRun demo = RunCheck(kDemo.string());
  EXPECT_EQ(demo.Status, 0) << demo.Output;
  EXPECT_EQ(demo.Output, "checked: 0 errors, 0 warnings\n");

  const fs::path broken = DemoCopy("broken");
  Break(broken);
  const TRun text = RunCheck(broken.string());
  EXPECT_EQ(text.Status, 1) << text.Output;
  EXPECT_NE(text.Output.find("checked: 3 errors, 0 warnings"), std::string::npos) << text.Output;
  // Grouped by file, then by place, with the command's line.
  EXPECT_NE(text.Output.find("data/0002.m, map 2 \"Greenfield\":\n  event 2 \"Cave mouth\" (22, 3), page 2:\n"
                             "    line 4: error: the teleport (map 3, 0, 0): a cell no character can stand on\n"),
            std::string::npos)
      << text.Output;

  const TRun json = RunCheck("--json " + broken.string());
  EXPECT_EQ(json.Status, 1);
  const nlohmann::json report = nlohmann::json::parse(json.Output);
  EXPECT_EQ(report["errors"], 3);
  EXPECT_EQ(report["warnings"], 0);
  ASSERT_EQ(report["findings"].size(), 3u) << json.Output;
  std::vector<std::string> found;
  for (const nlohmann::json& finding : report["findings"])
    found.push_back(finding["file"].get<std::string>() + " | " + finding["place"].get<std::string>() + " | " +
                    std::to_string(finding.value("line", 0)) + " | " + finding["message"].get<std::string>());
  const std::vector<std::string> expected = {
      "data/$$$.b | actor 1 \"Arlen\" | 0 | its face picture \"Faces\" is found neither in the game's data folder "
      "nor in the runtime package",
      "data/0002.m | event 2 \"Cave mouth\" (22, 3), page 2 | 4 | the teleport (map 3, 0, 0): a cell no character "
      "can stand on",
      "data/0003.m | event 5 \"Rune door\" (14, 18), page 2 | 0 | has no graphic but stands on the characters' "
      "layer, an invisible wall on the way to \"Sela\"",
  };
  EXPECT_EQ(found, expected) << json.Output;

  EXPECT_EQ(RunCheck("").Status, 2);
  EXPECT_EQ(RunCheck("--frobnicate " + kDemo.string()).Status, 2);
  const TRun nowhere = RunCheck("/nonexistent/game");
  EXPECT_EQ(nowhere.Status, 1);
  EXPECT_NE(nowhere.Output.find("/nonexistent/game: no game here"), std::string::npos) << nowhere.Output;
}
