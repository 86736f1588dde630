// The authors' check (talmor-data check) on the demo and on copies of it with faults
// put in: the program end to end, and the check in-process for each kind of finding.
#include <gtest/gtest.h>
#include "TestPaths.h"
#include "tools/ToolRun.h"

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/GameFolders.h"
#include "check/GameCheck.h"
#include "data/LD_Map.h"
#include "interpreter/EventCode.h"

namespace fs = std::filesystem;

namespace {

// The built demo game: the end-to-end run checks it as it is, and every faulty copy starts from
// it.
const fs::path kDemo = fs::path(TALMOR_BINARY_DIR) / "games" / "demo";

// Puts the check subcommand in front of the arguments. An empty string checks no game at all,
// which the end-to-end test expects to fail with status 2.
TRun RunCheck(const std::string& arguments) { return RunTalmorData("check " + arguments); }

// A fresh copy of the built demo.
fs::path DemoCopy(const std::string& name) {
  const fs::path copy = fs::path(testing::TempDir()) / ("authors-check-" + name);
  // The folder is cleared before copying so that faults left by an earlier run, or by the previous
  // case using the same name, never reach the new copy.
  fs::remove_all(copy);
  fs::copy(kDemo, copy, fs::copy_options::recursive);
  return copy;
}

// Loads the map with this ID from the game folder, lets the edit change it in memory, and saves it
// back under the file name the game uses. The check then reads the faulty map as if the author had
// saved it.
void EditMap(const fs::path& game, int32_t mapId, const std::function<void(TRuxMap&)>& edit) {
  TRuxMap map;
  map.LoadMap(game.string(), mapId);
  edit(map);
  map.SaveMapFile((game / TRuxBaseMapUnit::MapFileName(mapId)).string());
}

// Returns the first event with exactly this name, by reference, so edits change the loaded map. If
// no event has the name, it throws, so the test fails instead of editing the wrong event.
TRuxEventItem& EventNamed(TRuxMap& map, const std::string& name) {
  for (int i = 0; i < map.Events.Count(); ++i)
    if (map.Events.Items(i)->Name == name) return *map.Events.Items(i);
  throw std::runtime_error("no event " + name);
}

// Returns the page's first command line with this code, by reference, so SetParam changes the page
// itself. It throws when the page has no such line.
TRuxEventScriptLine& FirstLine(TRuxEventPageItem& page, int32_t code) {
  for (TRuxEventScriptLine& line : page.Commands)
    if (line.Code == code) return line;
  throw std::runtime_error("no line of code " + std::to_string(code));
}

// The three faults of the end-to-end test: the golem's lantern picture gone, the way out
// of the village a teleport into the field's rock, and the rune door's open page an
// invisible wall.
void Break(const fs::path& game) {
  // This becomes the golem's finding on map 3: its page names the picture "Lantern", which is now
  // in neither place the check looks.
  fs::remove(game / "data" / "Lantern.png");
  EditMap(game, 1, [](TRuxMap& map) {
    TRuxEventScriptLine& teleport =
        FirstLine(*EventNamed(map, "To the fields").Pages.Find(1), ecTeleport);
    // Parameter 0 stays the target map (2), and parameters 1 and 2 become the cell, so the report
    // reads "(map 2, 0, 0)".
    teleport.SetParam(1, 0);
    teleport.SetParam(2, 0);
  });
  // Layer 1 is the characters' layer named in the expected message. The open page has no graphic,
  // so it becomes a wall no one sees.
  EditMap(game, 3, [](TRuxMap& map) { EventNamed(map, "Rune door").Pages.Find(2)->Layer = 1; });
}

// The check in this process, with the game folder it reads restored afterwards.
TCheckReport CheckInProcess(const fs::path& game, const std::string& runtimePackage = "") {
  // CheckGame reads the process-wide game folder and runtime package folder. Both are saved here
  // and put back after the check, so later tests see the settings they started with.
  const std::string oldFolder = ExeFolder, oldPackage = RuntimePackageFolder();
  SetGameFolder(game.string());
  SetRuntimePackageFolder(runtimePackage);
  TCheckReport report = CheckGame(ExeFolder, "Shift-JIS");
  // An empty saved folder is restored as ".".
  SetGameFolder(oldFolder.empty() ? "." : oldFolder);
  SetRuntimePackageFolder(oldPackage);
  return report;
}

// Renders the report as the program's text output. It is used only to explain a failed
// expectation.
std::string Describe(const TCheckReport& report) {
  std::ostringstream out;
  WriteCheckText(report, out);
  return out.str();
}

}  // namespace

TEST(AuthorsCheck, TheDemoPassesAndABrokenCopyFailsWithItsThreeFaults) {
  const TRun demo = RunCheck(kDemo.string());
  EXPECT_EQ(demo.Status, 0) << demo.Output;
  // A clean game must print only the summary line.
  EXPECT_EQ(demo.Output, "checked: 0 errors, 0 warnings\n");

  const fs::path broken = DemoCopy("broken");
  Break(broken);
  const TRun text = RunCheck(broken.string());
  // Status 1 means the game was checked and has errors. Usage errors give 2, as tested below.
  EXPECT_EQ(text.Status, 1) << text.Output;
  EXPECT_NE(text.Output.find("checked: 3 errors, 0 warnings"), std::string::npos) << text.Output;
  // Grouped by file, then by place, with the command's line.
  EXPECT_NE(
      text.Output.find(
          "data/0001.m, map 1 \"Mossvale\":\n  event 2 \"To the fields\" (15, 0), page 1:\n"
          "    line 1: error: the teleport (map 2, 0, 0): a cell no character can stand on\n"),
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
    found.push_back(
        finding["file"].get<std::string>() + " | " + finding["place"].get<std::string>() + " | " +
        std::to_string(finding.value("line", 0)) + " | " + finding["message"].get<std::string>());
  const std::vector<std::string> expected = {
      "data/0001.m | event 2 \"To the fields\" (15, 0), page 1 | 1 | the teleport (map 2, 0, 0): a "
      "cell no "
      "character can stand on",
      "data/0003.m | event 14 \"Stone golem\" (14, 3), page 2 | 15 | the picture \"Lantern\" is "
      "found neither in "
      "the game's data folder nor in the runtime package",
      "data/0003.m | event 6 \"Rune door\" (14, 18), page 2 | 0 | has no graphic but stands on the "
      "characters' "
      "layer, an invisible wall on the way to \"Boulder\", \"Boulder\", \"Reset lever\", \"Gate\", "
      "\"Sela\", "
      "\"Golem wakes\", \"Stone golem\", \"Warp crystal\", \"Shore crystal\"",
  };
  // The findings are compared as a whole list, so their order in the report matters as well as
  // their text.
  EXPECT_EQ(found, expected) << json.Output;

  EXPECT_EQ(RunCheck("").Status, 2);
  EXPECT_EQ(RunCheck("--frobnicate " + kDemo.string()).Status, 2);
  // A path with no game in it counts as a failed check (1), not a usage error (2).
  const TRun nowhere = RunCheck("/nonexistent/game");
  EXPECT_EQ(nowhere.Status, 1);
  EXPECT_NE(nowhere.Output.find("/nonexistent/game: no game here"), std::string::npos)
      << nowhere.Output;
}

namespace {

// "place | line | severity: message" of each finding, in order.
std::vector<std::string> Lines(const TCheckReport& report) {
  // The file name is left out, so a finding with an empty place starts with " | ". The load
  // failures below show this.
  std::vector<std::string> lines;
  for (const TCheckFinding& finding : report.Findings)
    lines.push_back(
        finding.Place + " | " + std::to_string(finding.Line) + " | " +
        (finding.Severity == TCheckFinding::TSeverity::Error ? "error: " : "warning: ") +
        finding.Message);
  return lines;
}

// The plates' switch that shows their empty page put just before their message.
void MovePlatesSwitch(const fs::path& game) {
  // Moves the line that follows the page's last message to just before that message. For example,
  // lines [A, M, S, Z] with the message M at index 1 become [A, S, M, Z]: index 2 is skipped, and
  // its line is added ahead of M.
  EditMap(game, 3, [](TRuxMap& map) {
    TRuxEventScriptList& lines = EventNamed(map, "Plates").Pages.Find(1)->Commands;
    TRuxEventScriptList moved;
    int message = -1;
    for (int i = 0; i < lines.Count(); ++i)
      if (lines.Lines(i).Code == ecShowMessage) message = i;
    for (int i = 0; i < lines.Count(); ++i) {
      if (i == message + 1) continue;
      if (i == message) moved.Add(lines.Lines(message + 1));
      moved.Add(lines.Lines(i));
    }
    // Writes the rebuilt list back into the page through the reference.
    lines = moved;
  });
}

}  // namespace

TEST(AuthorsCheck, EachKindOfFaultInACopyOfTheDemo) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> fault;
    std::vector<std::string> findings;
  };
  // Each case has a label, a fault applied to a fresh copy, and the exact findings expected. An
  // empty list means the fault must go unreported.
  const Case cases[] = {
      {"the gate's open page an invisible wall",
       [](const fs::path& game) {
         EditMap(game, 3, [](TRuxMap& map) { EventNamed(map, "Gate").Pages.Find(2)->Layer = 1; });
       },
       {"event 11 \"Gate\" (14, 12), page 2 | 0 | error: has no graphic but stands on the "
        "characters' layer, an "
        "invisible wall on the way to \"Sela\", \"Golem wakes\", \"Stone golem\", \"Warp "
        "crystal\", \"Shore crystal\""}},
      {"an empty page on the characters' layer that the way passes beside",
       [](const fs::path& game) {
         // This is the same kind of fault as the gate's, but the check finds no blocked way, so
         // nothing is reported.
         EditMap(game, 3, [](TRuxMap& map) { EventNamed(map, "Sela").Pages.Find(2)->Layer = 1; });
       },
       {}},
      {"the hermit moved into the rock",
       [](const fs::path& game) {
         EditMap(game, 1, [](TRuxMap& map) {
           TRuxEventItem& hermit = EventNamed(map, "Hermit");
           // Moving the hermit to cell (0, 0) makes it unreachable, which is only a warning.
           hermit.X = hermit.Y = 0;
         });
       },
       {"event 22 \"Hermit\" (0, 0) | 0 | warning: the party cannot reach it from where it comes "
        "onto the map"}},
      {"the plates' page switched away before its message",
       MovePlatesSwitch,
       {"event 9 \"Plates\" (0, 24), page 1 | 12 | warning: (code 10210) page 2 shows, so the "
        "lines after it never "
        "run in a parallel page; move them before it"}},
      // A started list keeps its copy: nothing is cut short. The plates' event stands in
      // a corner of rock, which a page waiting for the key now shows.
      {"the same list on a page the key starts",
       [](const fs::path& game) {
         MovePlatesSwitch(game);
         EditMap(game, 3,
                 [](TRuxMap& map) { EventNamed(map, "Plates").Pages.Find(1)->Trigger = 0; });
       },
       {"event 9 \"Plates\" (0, 24) | 0 | warning: the party cannot reach it from where it comes "
        "onto the map"}},
      // The player refuses the name with a warning; the report shows its zero byte.
      {"a movie named with a zero byte",
       [](const fs::path& game) {
         EditMap(game, 1, [](TRuxMap& map) {
           // The explicit length of 8 keeps the zero byte and "pets". Built from the literal
           // alone, the string would end at "Pup".
           FirstLine(*EventNamed(map, "Puppeteer").Pages.Find(1), ecPlayMovie).Text =
               std::string("Pup\0pets", 8);
         });
       },
       {"event 17 \"Puppeteer\" (27, 16), page 1 | 5 | error: the movie \"Pup\\x00pets\" is a "
        "path, not a name: the player refuses it"}},
      {"a map file that does not load",
       [](const fs::path& game) { fs::resize_file(game / "data" / "0004.m", 40); },
       {" | 0 | error: does not load: Stream read error"}},
      {"the database and a map that do not load: both named",
       [](const fs::path& game) {
         // Both files fail to load, and each gets its own finding, so one failure does not hide
         // the other.
         fs::resize_file(game / "data" / "$$$.b", 100);
         fs::resize_file(game / "data" / "0004.m", 40);
       },
       {" | 0 | error: does not load: Stream read error",
        " | 0 | error: does not load: Stream read error"}},
      {"the boat placed on land, the escape target off the map, a teleport to a map the tree lacks",
       [](const fs::path& game) {
         EditMap(game, 1, [](TRuxMap& map) {
           FirstLine(*EventNamed(map, "Pier's end").Pages.Find(1), ecSetVehiclePosition)
               .SetParam(4, 11);
           FirstLine(*EventNamed(map, "Storehouse door").Pages.Find(2), ecTeleport).SetParam(0, 9);
         });
         EditMap(game, 3, [](TRuxMap& map) {
           // Parameter 1 is the x of the escape target. At 99 it lies outside the 40 x 30 map.
           FirstLine(*EventNamed(map, "Cave air").Pages.Find(1), ecSetEscapeTarget).SetParam(1, 99);
         });
       },
       {"event 6 \"Storehouse door\" (7, 16), page 2 | 2 | error: the teleport (map 9, 9, 8): the "
        "map tree has no "
        "such map",
        "event 21 \"Pier's end\" (14, 21), page 1 | 5 | error: the vehicle's place (map 1, 14, "
        "11): "
        "a cell the boat "
        "cannot float on",
        "event 2 \"Cave air\" (0, 25), page 1 | 3 | error: the escape target (map 2, 99, 3): "
        "outside the map, which "
        "is 40 x 30"}},
  };
  for (const Case& c : cases) {
    // Labels any failure inside the loop with the case's description.
    SCOPED_TRACE(c.what);
    const fs::path game = DemoCopy("case");
    c.fault(game);
    // No runtime package is given, so names resolve in the game's data folder only.
    const TCheckReport report = CheckInProcess(game);
    EXPECT_EQ(Lines(report), c.findings) << Describe(report);
  }
}

TEST(AuthorsCheck, NamesResolveAsThePlayerFindsThemInTheRuntimePackage) {
  const fs::path game = DemoCopy("package");
  const fs::path package = fs::path(testing::TempDir()) / "authors-check-rtp";
  fs::remove_all(package);
  fs::create_directories(package / "data");
  // Only the package has it, under its name in other letter case.
  fs::rename(game / "data" / "Lantern.png", package / "data" / "lantern.png");
  // With the package, nothing is reported: the picture is found there even though its file name
  // differs in case.
  EXPECT_EQ(Lines(CheckInProcess(game, package.string())), std::vector<std::string>{});
  const TCheckReport without = CheckInProcess(game);
  // Without the package, the moved picture gives the single "found neither" finding.
  ASSERT_EQ(without.Findings.size(), 1u) << Describe(without);
  EXPECT_NE(without.Findings[0].Message.find("picture \"Lantern\" is found neither"),
            std::string::npos);
}
