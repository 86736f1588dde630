// The table of command codes is read twice: compiled into the enum, and parsed as text by the
// authoring scripts. Both readings must give the same codes, each number once.
#include "interpreter/EventCode.h"

#include <gtest/gtest.h>
#include "TestPaths.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using TEntry = std::pair<std::string, int32_t>;

const std::vector<TEntry> kCompiled = {
#define EVENT_CODE(name, number) {#name, name},
#include "interpreter/EventCodes.def"
#undef EVENT_CODE
};

// The table as the scripts read it: every line that matches their pattern. A line that
// starts an entry but does not match is reported, since the scripts would pass over it.
std::vector<TEntry> ParsedAsText(std::vector<std::string>& unreadable) {
  std::ifstream in(std::filesystem::path(TALMOR_TEST_DIR) / ".." / "src" / "interpreter" /
                   "EventCodes.def");
  EXPECT_TRUE(in.is_open());
  const std::regex entry(R"(^EVENT_CODE\((ec\w+), (-?\d+)\).*)");
  std::vector<TEntry> parsed;
  std::string line;
  while (std::getline(in, line)) {
    std::smatch match;
    if (std::regex_match(line, match, entry)) parsed.emplace_back(match[1], std::stoi(match[2]));
    else if (line.find("EVENT_CODE") != std::string::npos && line.rfind("//", 0) != 0)
      unreadable.push_back(line);
  }
  return parsed;
}

TEST(EventCode, TheScriptsReadTheTableAsTheCompilerDoes) {
  std::vector<std::string> unreadable;
  EXPECT_EQ(ParsedAsText(unreadable), kCompiled);
  EXPECT_EQ(unreadable, std::vector<std::string>{});
}

TEST(EventCode, EveryNumberNamesOneCode) {
  std::set<int32_t> seen;
  for (const auto& [name, number] : kCompiled)
    EXPECT_TRUE(seen.insert(number).second) << name << " repeats " << number;
}

}  // namespace
