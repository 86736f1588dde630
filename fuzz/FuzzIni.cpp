// The settings-file reader on arbitrary bytes, read from a real file as the
// player reads it. Lookups of the keys the player asks for must not depend on
// the case of the names, and a key that some section holds is found anywhere.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "base/IniFile.h"

namespace {

void Fail(const char* what, const std::string& section, const std::string& key) {
  std::fprintf(stderr, "%s: [%s] %s\n", what, section.c_str(), key.c_str());
  std::abort();
}

std::string Swapped(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return text;
}

// One scratch file for the whole run, removed at exit; in memory where the
// system offers it, as rewriting a file on disk for every input is slow.
const std::string& ScratchPath() {
  static const std::string* path = [] {
    const char* folder = std::getenv("TMPDIR");
    if (access("/dev/shm", W_OK) == 0) folder = "/dev/shm";
    std::string pattern =
        std::string(folder && *folder ? folder : "/tmp") + "/talmor_fuzz_ini_XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
      std::perror("fuzz: scratch file");
      std::abort();
    }
    close(fd);
    std::atexit([] { unlink(ScratchPath().c_str()); });
    return new std::string(pattern);
  }();
  return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ScratchPath();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    std::perror("fuzz: writing the scratch file");
    std::abort();
  }
  try {
    const TIniFile ini(path);
    struct TLookup {
      const char* Section;
      const char* Key;
    };
    // What the player reads from the package file, the game's settings and its own settings.
    static const TLookup kLookups[] = {
        {"TALMOR", "FullPackageFlag"},
        {"TALMOR", "GameTitle"},
        {"TALMOR", "Encoding"},
        {"", "RuntimePackagePath"},
    };
    const std::string missing = "\x01missing";
    for (const TLookup& lookup : kLookups) {
      const std::string value = ini.ReadString(lookup.Section, lookup.Key, missing);
      if (ini.ReadString(Swapped(lookup.Section), Swapped(lookup.Key), missing) != value)
        Fail("the case of a name changes what it reads", lookup.Section, lookup.Key);
      if (value != missing && ini.FindAnywhere(lookup.Key, missing) == missing)
        Fail("a key held by a section is not found anywhere", lookup.Section, lookup.Key);
      if (ini.FindAnywhere(lookup.Key, missing) != ini.FindAnywhere(Swapped(lookup.Key), missing))
        Fail("the case of a name changes what it finds", "", lookup.Key);
      ini.ReadBool(lookup.Section, lookup.Key, false);
    }
  } catch (const std::runtime_error&) {
    // A file the reader refuses, with its own message.
  }
  return 0;
}
