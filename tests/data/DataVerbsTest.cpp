/*
 * Exercises the dump and build verbs through RunDataVerb, and the layout FormatJson gives. The
 * fixture gives each test its own temporary folder, named after the process ID. It captures output
 * and errors per run, and it builds a filled database whose bytes the round trip must reproduce.
 * The tests check exit codes 0, 1 and 2 and the error texts. They also check that a failing run
 * leaves an existing output untouched and adds no files.
 */
#include "data/DataVerbs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "data/DataBaseObj.h"
#include "fixtures/RecordFiller.h"

namespace fs = std::filesystem;

namespace {

class DataVerbs : public ::testing::Test {
protected:
  // Clearing the folder first means files left in a folder with the same process ID cannot change
  // the file counts the tests check.
  DataVerbs()
      : m_folder(fs::temp_directory_path() / ("talmor-verbs-" + std::to_string(::getpid()))) {
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  ~DataVerbs() override { fs::remove_all(m_folder); }

  std::string Path(const char* name) const { return (m_folder / name).string(); }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  // Both streams are emptied before each call, so a case sees only the output and errors of its
  // own run, even inside a loop.
  int Run(std::vector<std::string> args) {
    m_out.str("");
    m_err.str("");
    return RunDataVerb(args, m_out, m_err);
  }
  // Fills every section with TRecordFiller and returns the saved bytes as the reference input.
  // Catalog sections are filled through one overload and single records through the other.
  std::string Database() const {
    TRuxDataBase database;
    TRecordFiller filler(7);
    for (const TRuxDataBase::TSection& section : database.Sections()) {
      if (section.Catalog) filler.Fill(*section.Catalog, 2);
      else filler.Fill(*section.Record);
    }
    TMemoryStream stream;
    database.SaveSections(stream, true);
    return std::string(stream.Bytes().begin(), stream.Bytes().end());
  }
  size_t FilesInFolder() const {
    return size_t(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()));
  }

  fs::path m_folder;
  std::ostringstream m_out, m_err;
};

}  // namespace

TEST_F(DataVerbs, DumpAndBuildGiveTheFileBack) {
  const std::string database = Database();
  Write(Path("in.b"), database);
  ASSERT_EQ(Run({"dump", Path("in.b"), "-o", Path("out.json")}), 0) << m_err.str();
  ASSERT_EQ(Run({"build", Path("out.json"), "-o", Path("out.b")}), 0) << m_err.str();
  EXPECT_EQ(Read(Path("out.b")), database);
  // Without -o, dump writes the JSON to standard output, and that text must match the file written
  // above.
  ASSERT_EQ(Run({"dump", Path("in.b")}), 0);
  EXPECT_EQ(m_out.str(), Read(Path("out.json")));
  EXPECT_EQ(FilesInFolder(), 3u);  // No temporary file left behind.
}

TEST_F(DataVerbs, FailuresExitOneAndLeaveTheOutputAlone) {
  const std::string database = Database();
  // The database less its last three bytes, so reading stops partway with a stream error.
  Write(Path("cut.b"), database.substr(0, database.size() - 3));
  Write(Path("bad.json"), R"({"kind": "database", "Switches": [{"ID": 1, "Nmae": "x"}]})");
  Write(Path("broken.json"), R"({"kind": )");
  Write(Path("keep"), "precious");
  Write(Path("riff"), "\x04RIFF....");
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Each case fails before writing, so "keep" must still hold its bytes. The final count of five
  // is just the files written above, so no output or temporary file appeared.
  const Case cases[] = {
      {{"dump", Path("cut.b"), "-o", Path("keep")}, "cut.b: Stream read error"},
      {{"dump", Path("missing.b"), "-o", Path("keep")}, "missing.b: file not found"},
      {{"dump", Path("cut.b"), "-o", Path("keep"), "--encoding", "NOPE"}, "unknown encoding NOPE"},
      {{"build", Path("bad.json"), "-o", Path("keep")},
       "bad.json: Switches[0].Nmae: no such field"},
      {{"build", Path("broken.json"), "-o", Path("keep")}, "broken.json: not JSON"},
      {{"dump", Path("riff"), "-o", Path("keep")},
       "riff: not a database, map tree or map file (header \"RIFF\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Run(c.args), 1);
    EXPECT_NE(m_err.str().find(c.message), std::string::npos) << m_err.str();
    EXPECT_EQ(Read(Path("keep")), "precious");
  }
  EXPECT_EQ(FilesInFolder(), 5u);
}

TEST_F(DataVerbs, BadCommandLinesExitTwo) {
  // Usage errors exit 2, not 1. They are a missing input, build with no -o (dump may print
  // instead), an extra argument, an unknown option, and -o with no value.
  const std::vector<std::vector<std::string>> cases = {
      {"dump"},
      {"build", "in.json"},
      {"dump", "a", "b"},
      {"dump", "a", "--frobnicate"},
      {"dump", "a", "-o"},
  };
  for (const auto& args : cases) EXPECT_EQ(Run(args), 2);
}

TEST(FormatJson, ListsAndSmallObjectsInListsStayOnOneLine) {
  const std::string longText(100, 'x');
  const TJson json = TJson::parse(R"({"a": [[1, 2], [3]], "b": {}, "c": [], "d": "x",
      "e": [{"Code": 1, "Params": [2, 3]}, {"Code": 2, "Text": ")" +
                                  longText + R"("}, {"f": [[1]]}]})");
  // A list of lists breaks the outer list across lines and keeps the inner lists inline. Empty
  // containers stay as {} and []. An object in a list stays on one line when short, but breaks
  // when it holds the 100-character text or a list of lists. The output ends in a newline and
  // parses back to the same value.
  EXPECT_EQ(
      FormatJson(json),
      "{\n  \"a\": [\n    [1, 2],\n    [3]\n  ],\n  \"b\": {},\n  \"c\": [],\n  \"d\": \"x\",\n"
      "  \"e\": [\n    {\"Code\": 1, \"Params\": [2, 3]},\n"
      "    {\n      \"Code\": 2,\n      \"Text\": \"" +
          longText +
          "\"\n    },\n"
          "    {\n      \"f\": [\n        [1]\n      ]\n    }\n  ]\n}\n");
  EXPECT_EQ(TJson::parse(FormatJson(json)), json);
}
