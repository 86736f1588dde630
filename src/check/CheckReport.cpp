// The check's report, as text for people and as JSON for tools, and its command line.
#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/CodePage.h"
#include "base/GameFolders.h"
#include "base/IniFile.h"
#include "check/GameCheck.h"
#include "data/CodePageGuess.h"

using TSeverity = TCheckFinding::TSeverity;

// Usage text for the check verb. The exit status described here is the one RunCheckVerb returns.
const char* const kCheckVerbUsage =
    "  talmor-data check GAME [--json] [--rtp DIR] [--encoding NAME]\n"
    "      Checks a game folder before it ships: every data file parses, every\n"
    "      picture, music, sound and movie it names is found as the player finds\n"
    "      it, every place it sends the party to can be stood on, no invisible\n"
    "      event closes the way, and more. Exit status 1 when something is an error.\n";

namespace {

const char* SeverityWord(TSeverity severity) {
  // Any severity other than Error is written as "warning".
  return severity == TSeverity::Error ? "error" : "warning";
}

std::string Summary(const TCheckReport& report) {
  // Pluralises each count, for example "1 error, 0 warnings".
  const int errors = report.Count(TSeverity::Error), warnings = report.Count(TSeverity::Warning);
  return std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") +
         std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings");
}

}  // namespace

void WriteCheckText(const TCheckReport& report, std::ostream& out) {
  // Grouped by file, then by place, each in the order first met.
  std::vector<std::string> files;
  // Each file is found with a linear search, so the work grows with the square of the number of
  // findings.
  for (const TCheckFinding& finding : report.Findings)
    if (std::find(files.begin(), files.end(), finding.File) == files.end())
      files.push_back(finding.File);
  for (const std::string& file : files) {
    std::vector<std::string> places;
    std::string group;
    for (const TCheckFinding& finding : report.Findings)
      if (finding.File == file) {
        // The header shows the Group of the last finding in the file. If findings for one file
        // disagree, the last one wins.
        group = finding.Group;
        if (std::find(places.begin(), places.end(), finding.Place) == places.end())
          places.push_back(finding.Place);
      }
    out << file << ", " << group << ":\n";
    for (const std::string& place : places) {
      // Findings with an empty place are indented two spaces directly under the file header, not
      // four.
      if (!place.empty()) out << "  " << place << ":\n";
      for (const TCheckFinding& finding : report.Findings) {
        if (finding.File != file || finding.Place != place) continue;
        out << (place.empty() ? "  " : "    ");
        // A Line of zero or less means no line number is known, so the prefix is left out.
        if (finding.Line > 0) out << "line " << finding.Line << ": ";
        out << SeverityWord(finding.Severity) << ": " << finding.Message << "\n";
      }
    }
  }
  // The summary is printed even when there are no findings, as "checked: 0 errors, 0 warnings".
  out << "checked: " << Summary(report) << "\n";
}

void WriteCheckJson(const TCheckReport& report, std::ostream& out) {
  // ordered_json keeps keys in insertion order. Setting findings to an explicit array makes an
  // empty report write [] instead of null.
  nlohmann::ordered_json json;
  json["errors"] = report.Count(TSeverity::Error);
  json["warnings"] = report.Count(TSeverity::Warning);
  json["findings"] = nlohmann::ordered_json::array();
  for (const TCheckFinding& finding : report.Findings) {
    nlohmann::ordered_json item;
    item["severity"] = SeverityWord(finding.Severity);
    item["file"] = finding.File;
    item["group"] = finding.Group;
    item["place"] = finding.Place;
    // As in the text output, "line" is left out when no line is known.
    if (finding.Line > 0) item["line"] = finding.Line;
    item["message"] = finding.Message;
    json["findings"].push_back(item);
  }
  out << json.dump(2) << "\n";
}

int RunCheckVerb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string game, rtp, encoding;
  bool json = false;
  // Starts at 1, so args[0] is never read. Usage mistakes return 2, a missing game or a thrown
  // failure returns 1.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--json") {
      json = true;
    } else if (arg == "--rtp" || arg == "--encoding") {
      if (i + 1 >= args.size()) {
        err << "talmor-data: " << arg << " needs a value\n";
        return 2;
      }
      (arg == "--rtp" ? rtp : encoding) = args[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      err << "talmor-data: unknown option " << arg << "\n";
      return 2;
    } else if (game.empty()) {
      game = arg;
    } else {
      err << "talmor-data: unexpected argument " << arg << "\n";
      return 2;
    }
  }
  if (game.empty()) {
    err << "talmor-data: check needs a game folder\n";
    return 2;
  }
  std::error_code error;
  // The error_code overload makes a filesystem failure count as "no game here" instead of
  // throwing.
  if (!std::filesystem::is_regular_file(std::filesystem::path(game) / "data" / "$$$.b", error)) {
    err << "talmor-data: " << game << ": no game here (no data/$$$.b)\n";
    return 1;
  }
  SetGameFolder(game);
  SetRuntimePackageFolder(ReadRuntimePackageSetting(rtp));
  TCheckReport report;
  try {
    // The code page as the player chooses it: the option, the game's talmor.ini, the guess.
    encoding = ChooseGameCodePage(ExeFolder, TIniFile(ExeFolder + "talmor.ini"), encoding).Name;
    report = CheckGame(ExeFolder, encoding);
  } catch (const std::runtime_error& failure) {
    err << "talmor-data: " << failure.what() << "\n";
    return 1;
  }
  if (json) WriteCheckJson(report, out);
  else WriteCheckText(report, out);
  // Warnings alone still give exit status 0.
  return report.Count(TSeverity::Error) > 0 ? 1 : 0;
}
