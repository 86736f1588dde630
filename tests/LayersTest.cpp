// The floors of src/: every include under src/ keeps to the table in docs/layers.txt,
// so that a call up a floor shows in review as a new line of that file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

struct TLayerTable {
  std::map<std::string, std::set<std::string>> mayInclude;         // Folder -> folders below it.
  std::map<std::pair<std::string, std::string>, bool> exceptions;  // (file, header) -> used.
  std::vector<std::string> errors;  // Lines of the table that do not parse.
};

struct TInclude {
  std::string file;    // "src/world/LGD_Party.cpp"
  std::string header;  // "battle/LS_Battle.h"
};

TLayerTable ParseLayerTable(std::istream& in) {
  TLayerTable table;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "except") {
      std::string file, header;
      if (words >> file >> header) table.exceptions[{file, header}] = false;
      else table.errors.push_back(line);
    } else if (first.size() > 1 && first.back() == ':') {
      auto& below = table.mayInclude[first.substr(0, first.size() - 1)];
      for (std::string folder; words >> folder;) below.insert(folder);
    } else {
      table.errors.push_back(line);
    }
  }
  return table;
}

// The includes that break the table, one message each; marks the exceptions used.
std::vector<std::string> Violations(TLayerTable& table, const std::vector<TInclude>& includes) {
  std::vector<std::string> found;
  for (const TInclude& include : includes) {
    const fs::path file(include.file);
    const std::string folder = file.parent_path().filename().string();
    const size_t slash = include.header.find('/');
    if (slash == std::string::npos) {
      found.push_back(include.file + ": \"" + include.header + "\" names no folder");
      continue;
    }
    const std::string target = include.header.substr(0, slash);
    if (!table.mayInclude.contains(target)) {
      found.push_back(include.file + ": \"" + include.header +
                      "\" is in a folder the table does not place");
      continue;
    }
    if (target == folder || table.mayInclude[folder].contains(target)) continue;
    const auto exception = table.exceptions.find({include.file, include.header});
    if (exception != table.exceptions.end()) {
      exception->second = true;
      continue;
    }
    found.push_back(include.file + ": \"" + include.header + "\" goes up from " + folder + " to " +
                    target);
  }
  return found;
}

std::vector<TInclude> IncludesOf(const fs::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<TInclude> includes;
  for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path());
    const std::string file = fs::relative(entry.path(), root).generic_string();
    std::smatch match;
    for (std::string line; std::getline(in, line);)
      if (line.find("include") != std::string::npos && std::regex_search(line, match, kInclude))
        includes.push_back({file, match[1]});
  }
  return includes;
}

TEST(Layers, TheTableCatchesIncludesThatGoUp) {
  std::istringstream text(
      "# bottom first\n"
      "device:\n"
      "data: device\n"
      "world: device data\n"
      "except src/data/Saved.cpp world/Party.h  a reason\n");
  TLayerTable table = ParseLayerTable(text);
  ASSERT_TRUE(table.errors.empty());

  struct Case {
    TInclude include;
    bool breaks;
  };
  const Case cases[] = {
      {{"src/world/Party.cpp", "world/Party.h"}, false},  // Its own folder.
      {{"src/world/Party.cpp", "data/Record.h"}, false},  // A floor below.
      {{"src/data/Record.cpp", "world/Party.h"}, true},   // A floor above.
      {{"src/device/Draw.cpp", "data/Record.h"}, true},
      {{"src/data/Saved.cpp", "world/Party.h"}, false},  // The listed exception.
      {{"src/data/Other.cpp", "world/Party.h"}, true},   // Exceptions name one file.
      {{"src/data/Record.cpp", "Record.h"}, true},       // No folder: cannot be checked.
      {{"src/data/Record.cpp", "game/State.h"}, true},   // A folder with no floor.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.include.file + " -> " + c.include.header);
    EXPECT_EQ(Violations(table, {c.include}).size(), c.breaks ? 1u : 0u);
  }
}

TEST(Layers, EveryIncludeUnderSrcKeepsToTheTable) {
  const fs::path root = fs::path(TALMOR_TEST_DIR).parent_path();
  std::ifstream in(root / "docs" / "layers.txt");
  ASSERT_TRUE(in) << "docs/layers.txt";
  TLayerTable table = ParseLayerTable(in);
  EXPECT_TRUE(table.errors.empty()) << "unreadable line: " << table.errors.front();

  // Every folder of src/ has its floor, and every floor names only floors.
  for (const auto& entry : fs::directory_iterator(root / "src")) {
    if (!entry.is_directory()) continue;
    EXPECT_TRUE(table.mayInclude.contains(entry.path().filename().string()))
        << "src/" << entry.path().filename().string() << " has no line in docs/layers.txt";
  }
  for (const auto& [folder, below] : table.mayInclude) {
    for (const std::string& other : below) {
      EXPECT_TRUE(table.mayInclude.contains(other))
          << folder << " names " << other << ", which has no floor";
    }
  }

  // The architecture notes draw the same table: "| `folder` | `below` `below` |".
  std::ifstream notes(root / "docs" / "ARCHITECTURE.md");
  ASSERT_TRUE(notes) << "docs/ARCHITECTURE.md";
  static const std::regex kRow(R"(^\| `(\w+)` \|(.*)\|\s*$)");
  static const std::regex kName("`(\\w+)`");
  std::map<std::string, std::set<std::string>> drawn;
  for (std::string line; std::getline(notes, line);) {
    std::smatch row;
    if (!std::regex_match(line, row, kRow) || !table.mayInclude.contains(row[1])) continue;
    const std::string cells = row[2];
    auto& below = drawn[row[1]];
    for (std::sregex_iterator it(cells.begin(), cells.end(), kName), end; it != end; ++it)
      below.insert((*it)[1]);
  }
  EXPECT_EQ(drawn, table.mayInclude) << "docs/ARCHITECTURE.md and docs/layers.txt disagree";

  const std::vector<TInclude> includes = IncludesOf(root);
  ASSERT_GT(includes.size(), 100u);  // The tree was found and read.
  for (const std::string& violation : Violations(table, includes)) ADD_FAILURE() << violation;
  // An exception whose include is gone is deleted, so that the list only shrinks.
  for (const auto& [exception, used] : table.exceptions)
    EXPECT_TRUE(used) << "docs/layers.txt: " << exception.first << " no longer includes "
                      << exception.second << " against the table; delete its line";
}

}  // namespace
