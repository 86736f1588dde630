// The converter's command line: reading and writing the files around the JSON
// mapping of data files.
#include "data/DataVerbs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "data/DataFileJson.h"
#include "device/OrlithFileRead.h"

const char* const kDataVerbUsage =
    "  talmor-data dump FILE [-o OUT.json] [--encoding NAME]\n"
    "      Writes a database, map tree or map file as JSON (to standard output\n"
    "      without -o). Text is decoded from the code page NAME (default CP932).\n"
    "  talmor-data build IN.json -o FILE [--encoding NAME]\n"
    "      Writes the data file that the JSON describes. Text is encoded in NAME,\n"
    "      else the JSON's \"encoding\", else CP932.\n";

namespace {

// Empty strings mean the option was not given. An empty Output sends a dump to standard output,
// and an empty Encoding leaves the choice of code page to the verb.
struct TVerbArgs {
  std::string Input;
  std::string Output;
  std::string Encoding;
};

// Nothing on a bad command line (after telling err why).
std::optional<TVerbArgs> ParseArgs(const std::vector<std::string>& args, std::ostream& err) {
  TVerbArgs parsed;
  // Starts at 1 because args[0] is the verb, which RunDataVerb has already checked. A value option
  // takes the next argument whatever it is, so in "-o --encoding" the output is "--encoding".
  // Giving -o twice keeps the last value, and a lone "-" counts as a positional argument rather
  // than an option.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-o" || arg == "--encoding") {
      if (i + 1 >= args.size()) {
        err << "talmor-data: " << arg << " needs a value\n";
        return std::nullopt;
      }
      (arg == "-o" ? parsed.Output : parsed.Encoding) = args[++i];
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      err << "talmor-data: unknown option " << arg << "\n";
      return std::nullopt;
    } else if (parsed.Input.empty()) {
      parsed.Input = arg;
    } else {
      err << "talmor-data: unexpected argument " << arg << "\n";
      return std::nullopt;
    }
  }
  // Both verbs need an input, and args[0] names the verb in the message, as in "talmor-data: dump
  // needs an input file".
  if (parsed.Input.empty()) {
    err << "talmor-data: " << args[0] << " needs an input file\n";
    return std::nullopt;
  }
  return parsed;
}

// Reading, converting and writing each report on err and return 1. OUT.json is touched only after
// the whole text is formatted, so a failed dump leaves an existing output as it was.
int Dump(const TVerbArgs& args, std::ostream& out, std::ostream& err) {
  std::vector<uint8_t> bytes;
  try {
    // Read as the player reads its files: a FIFO, a device or a giant file is refused at
    // once with the reader's reason.
    bytes = ReadRegularFile(args.Input, OrlithFileCap::kDataFile);
  } catch (const std::exception& e) {
    err << "talmor-data: " << args.Input << ": " << e.what() << "\n";
    return 1;
  }
  std::string text;
  try {
    // Built inside the try, so anything the code page raises is reported like a conversion error,
    // with status 1.
    const TCodePage codePage(args.Encoding.empty() ? TCodePage::kDefaultName : args.Encoding);
    text = FormatJson(DumpDataFile(bytes, codePage));
  } catch (const std::exception& e) {
    // The reader's own message: "Stream read error", "Invalid Map" ...
    err << "talmor-data: " << args.Input << ": " << e.what() << "\n";
    return 1;
  }
  // "-" also means standard output. A failed write there gives status 1 with nothing printed on
  // err.
  if (args.Output.empty() || args.Output == "-") {
    out << text;
    return out.good() ? 0 : 1;
  }
  try {
    WriteFileReplacing(args.Output, text);
  } catch (const std::exception& e) {
    err << "talmor-data: " << args.Output << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

// A missing -o is a command-line error (status 2), even though it is found after parsing. The code
// page comes from --encoding, else the JSON's "encoding", else the default name.
int Build(const TVerbArgs& args, std::ostream& err) {
  if (args.Output.empty()) {
    err << "talmor-data: build needs -o FILE\n";
    return 2;
  }
  std::vector<uint8_t> bytes;
  try {
    const std::vector<uint8_t> text = ReadRegularFile(args.Input, OrlithFileCap::kDataJson);
    const TJson json = TJson::parse(text.begin(), text.end());
    std::string encoding = args.Encoding;
    if (encoding.empty()) encoding = DataFileEncoding(json);
    if (encoding.empty()) encoding = TCodePage::kDefaultName;
    const TCodePage codePage(encoding);
    bytes = BuildDataFile(json, codePage);
  } catch (const TJson::parse_error& e) {
    err << "talmor-data: " << args.Input << ": not JSON: " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "talmor-data: " << args.Input << ": " << e.what() << "\n";
    return 1;
  }
  try {
    WriteFileReplacing(args.Output, std::string(bytes.begin(), bytes.end()));
  } catch (const std::exception& e) {
    err << "talmor-data: " << args.Output << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}

bool IsPlain(const TJson& json) { return !json.is_object() && !json.is_array(); }

// A small object of plain values or lists of them (an event command) fits
// on one line inside a list.
constexpr size_t kInlineWidth = 100;

// An empty list or object also counts, since all_of over nothing is true.
bool IsFlat(const TJson& json) {
  // Plain values, lists of them, and {"bytes": "HEX"}.
  return IsPlain(json) ||
         ((json.is_array() || json.is_object()) && std::all_of(json.begin(), json.end(), IsPlain));
}

// Gives one line. List elements use dump(), so a list nested in a list comes out compact, while
// object members recurse. Keys follow the JSON's own iteration order.
std::string Inline(const TJson& json) {
  if (json.is_array()) {
    std::string out = "[";
    for (size_t i = 0; i < json.size(); ++i) out += (i ? ", " : "") + json[i].dump();
    return out + "]";
  }
  if (!json.is_object()) return json.dump();
  std::string out = "{";
  bool first = true;
  for (auto it = json.begin(); it != json.end(); ++it) {
    // Dumping the key as a JSON string quotes and escapes it.
    out += (first ? "" : ", ") + TJson(it.key()).dump() + ": " + Inline(it.value());
    first = false;
  }
  return out + "}";
}

// indent is the column of the enclosing bracket, and members go two spaces further in.
void Format(const TJson& json, int indent, std::string& out) {
  const std::string inner(size_t(indent + 2), ' ');
  // An empty object falls through to dump() and becomes "{}", and an empty list goes to Inline and
  // becomes "[]".
  if (json.is_object() && !json.empty()) {
    out += "{\n";
    bool first = true;
    for (auto it = json.begin(); it != json.end(); ++it) {
      if (!first) out += ",\n";
      first = false;
      out += inner;
      out += TJson(it.key()).dump();
      out += ": ";
      Format(it.value(), indent + 2, out);
    }
    out += "\n" + std::string(size_t(indent), ' ') + "}";
  } else if (json.is_array() && !json.empty() && !std::all_of(json.begin(), json.end(), IsPlain)) {
    out += "[\n";
    for (size_t i = 0; i < json.size(); ++i) {
      if (i) out += ",\n";
      out += inner;
      const TJson& item = json[i];
      // An object whose values are all flat is tried on one line and kept there only if it fits
      // the width. For example, {"Code": 10, "Params": [1, 2]} fits, while a longer one is laid
      // out key by key.
      if (item.is_object() && std::all_of(item.begin(), item.end(), IsFlat)) {
        std::string line = Inline(item);
        if (line.size() <= kInlineWidth) {
          out += line;
          continue;
        }
      }
      Format(item, indent + 2, out);
    }
    out += "\n" + std::string(size_t(indent), ' ') + "]";
  } else if (json.is_array()) {
    out += Inline(json);
  } else {
    out += json.dump();
  }
}

}  // namespace

std::string FormatJson(const TJson& json) {
  std::string out;
  Format(json, 0, out);
  out += "\n";
  return out;
}

// The temporary file sits in the target's folder, so the rename stays within one filesystem. For
// "data/x.bin" it is "data/.x.bin.XXXXXX".
void WriteFileReplacing(const std::string& path, const std::string& bytes) {
  const std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path();
  // A bare file name has an empty parent path.
  if (folder.empty()) folder = ".";
  std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp rewrites the XXXXXX in temp's buffer, so temp then names the created file, which
  // unlink and rename use.
  const int fd = mkstemp(temp.data());
  if (fd < 0)
    throw std::runtime_error("cannot create a file beside it: " +
                             std::string(std::strerror(errno)));
  // Takes errno's message before close and unlink can change errno.
  auto fail = [&](const char* what) {
    const std::string reason = std::string(what) + ": " + std::strerror(errno);
    close(fd);
    unlink(temp.c_str());
    throw std::runtime_error(reason);
  };
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop resumes at done, and it retries when a
  // signal interrupts the call.
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write");
    }
    done += size_t(n);
  }
  // mkstemp creates the file for its owner only; a data file is an ordinary file.
  const mode_t mask = umask(0);
  umask(mask);
  // fsync runs before the rename, so the name never points at content that is not yet on disk.
  if (fchmod(fd, 0666 & ~mask) != 0 || fsync(fd) != 0) fail("cannot write");
  // fail() is not used here because fd is already closed.
  if (close(fd) != 0) {
    unlink(temp.c_str());
    throw std::runtime_error("cannot write: " + std::string(std::strerror(errno)));
  }
  // The rename replaces any existing path in one step. If it fails, only the temporary file is
  // removed.
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    unlink(temp.c_str());
    throw std::runtime_error("cannot replace: " + reason);
  }
}

// Unknown verbs and bad arguments give status 2. After that, the verb's own function decides
// between 0, 1 and 2.
int RunDataVerb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty() || (args[0] != "dump" && args[0] != "build")) {
    err << "talmor-data: unknown verb\n";
    return 2;
  }
  const std::optional<TVerbArgs> parsed = ParseArgs(args, err);
  if (!parsed) return 2;
  return args[0] == "dump" ? Dump(*parsed, out, err) : Build(*parsed, err);
}
