// The program-wide variables still left and the units still allowed to read each one.
// docs/globals.txt lists them, a pair a line; a unit that starts reading a variable, or
// a new variable, fails here, and so does a line whose unit no longer reads it, so the
// list only shrinks as each part is handed what it works on instead.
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

using TReader = std::pair<std::string, std::string>;  // (variable, unit)

// The text of a source file without its comments and the contents of its string and
// character literals, so that only code is searched.
std::string CodeOnly(const std::string& text) {
  std::string code;
  code.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (text.compare(i, 2, "/*") == 0) {
      const size_t end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 2;
      code += ' ';
    } else if (text.compare(i, 2, "R\"") == 0) {
      // A raw string: R"delim( ... )delim".
      const size_t open = text.find('(', i);
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const size_t end = open == std::string::npos ? std::string::npos : text.find(close, open);
      i = end == std::string::npos ? text.size() : end + close.size();
      code += "\"\"";
    } else if (text[i] == '"' || text[i] == '\'') {
      const char quote = text[i++];
      while (i < text.size() && text[i] != quote && text[i] != '\n') i += text[i] == '\\' ? 2 : 1;
      ++i;
      code += quote;
      code += quote;
    } else {
      code += text[i++];
    }
  }
  return code;
}

// The variables a header declares with `extern`, constants aside.
std::set<std::string> ExternVariables(const std::string& header) {
  static const std::regex kFunctionPointer(R"(\(\s*\*\s*(\w+)\s*\))");
  static const std::regex kName(R"((\w+)\s*(\[[^\]]*\])?\s*;)");
  static const std::regex kExtern(R"(^\s*extern\s)");
  static const std::regex kConstant(R"(\b(const|constexpr)\b)");
  std::set<std::string> names;
  std::istringstream lines(CodeOnly(header));
  for (std::string line; std::getline(lines, line);) {
    if (!std::regex_search(line, kExtern) || std::regex_search(line, kConstant)) continue;
    std::smatch match;
    if (std::regex_search(line, match, kFunctionPointer) || std::regex_search(line, match, kName))
      names.insert(match[1]);
  }
  return names;
}

// Whether the code reads the variable: its name as a word, not as a member
// (`game.DataBase()`, `x->MapTree`, `Foo::MessagePool`) nor as a function's name.
bool Reads(const std::string& code, const std::string& name) {
  for (size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
    const auto word = [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    const size_t end = at + name.size();
    if ((at > 0 && word(code[at - 1])) || (end < code.size() && word(code[end]))) continue;
    size_t before = at;
    while (before > 0 && std::isspace(static_cast<unsigned char>(code[before - 1]))) --before;
    if (before > 0 && (code[before - 1] == '.' || code[before - 1] == ':' ||
                       (code[before - 1] == '>' && before > 1 && code[before - 2] == '-')))
      continue;
    size_t after = end;
    while (after < code.size() && std::isspace(static_cast<unsigned char>(code[after]))) ++after;
    if (after < code.size() && code[after] == '(') continue;
    return true;
  }
  return false;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Globals, TheScannerSeesReadsNotMembersCommentsOrStrings) {
  EXPECT_EQ(ExternVariables("extern TRuxDataBase* DataBase;\n"
                            "extern const int kLimit;\n"
                            "extern void (*PlayerScreenPosition)(int& x, int& y);\n"
                            "extern std::string Names[4];\n"
                            "// extern int Commented;\n"),
            (std::set<std::string>{"DataBase", "PlayerScreenPosition", "Names"}));

  struct TCase {
    const char* code;
    bool reads;
  };
  const TCase cases[] = {
      {"DataBase->Item();", true},
      {"if (!DataBase) return;", true},
      {"f(*DataBase);", true},
      {"game.DataBase().Item();", false},          // A member function of the running game.
      {"x->DataBase = 1;", false},                 // A member.
      {"TFoo::DataBase;", false},                  // A member of a class.
      {"TRuxDataBase& DataBase() const;", false},  // A function's name.
      {"TRuxDataBase* DataBaseObj;", false},       // Another word.
      {"// DataBase is read here", false},
      {"/* DataBase */ int x;", false},
      {"Say(\"DataBase\");", false},
      {"Say(R\"(DataBase)\");", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Reads(CodeOnly(c.code), "DataBase"), c.reads);
  }
}

TEST(Globals, OnlyTheListedUnitsReadTheVariablesLeft) {
  const fs::path root = fs::path(TALMOR_TEST_DIR).parent_path();
  std::set<std::string> variables;
  std::map<std::string, std::string> code;  // File -> its code.
  for (const char* folder : {"src", "tests", "bench", "fuzz", "tools"}) {
    if (!fs::exists(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      const std::string text = ReadFile(entry.path());
      if (std::string(folder) == "src" && ext == ".h") variables.merge(ExternVariables(text));
      code[fs::relative(entry.path(), root).generic_string()] = CodeOnly(text);
    }
  }
  // A unit is a file pair: its path without the extension.
  std::set<TReader> found;
  for (const auto& [file, text] : code)
    for (const std::string& variable : variables)
      if (Reads(text, variable)) found.insert({variable, file.substr(0, file.rfind('.'))});

  std::ifstream list(root / "docs" / "globals.txt");
  ASSERT_TRUE(list) << "docs/globals.txt";
  std::set<TReader> listed;
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    TReader reader;
    EXPECT_TRUE(words >> reader.first >> reader.second) << "unreadable line: " << line;
    listed.insert(reader);
  }
  for (const TReader& reader : found)
    EXPECT_TRUE(listed.contains(reader))
        << reader.second << " reads " << reader.first << ", which it may not: hand it down";
  for (const TReader& reader : listed)
    EXPECT_TRUE(found.contains(reader))
        << reader.second << " no longer reads " << reader.first << ": delete the line \""
        << reader.first << " " << reader.second << "\" from docs/globals.txt";
}

}  // namespace
