// The data converter's verbs "dump" and "build", as the talmor-data program
// runs them (kept in the library so that tests can run them in-process).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "data/RecordJson.h"

// args[0] is "dump" or "build"; the rest are that verb's arguments:
//   dump FILE [-o OUT.json] [--encoding NAME]
//   build IN.json -o FILE [--encoding NAME]
// Returns the exit status: 0 done, 1 the conversion failed (the message on
// err), 2 a bad command line. An output file is replaced only when the whole
// conversion succeeded.
int RunDataVerb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Usage lines of the two verbs, for the program's help.
extern const char* const kDataVerbUsage;

// JSON text with one key per line, lists of plain values on one line (a map
// layer row, a parameter list), small flat objects in a list on one line (an
// event command), and a final newline.
std::string FormatJson(const TJson& json);

// Writes bytes to a temporary file beside path, then renames it over path:
// path is left untouched when anything fails. Raises std::runtime_error.
void WriteFileReplacing(const std::string& path, const std::string& bytes);
