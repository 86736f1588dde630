// What the three data-file fuzzers share: run the player's reader on the
// bytes and, when it accepts them, the data converter as well. The converter
// must dump every file the reader accepts, build from that dump a file that
// reads exactly like the original, and produce JSON text that parses back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/CodePage.h"
#include "data/DataFileJson.h"
#include "data/DataVerbs.h"

// What the file reads as, in the writer's bytes; nothing when the reader
// refuses the file.
template <class TNormalize>
std::optional<std::vector<uint8_t>> ReadAs(const std::vector<uint8_t>& bytes,
                                           TNormalize normalize) {
  try {
    return normalize(bytes);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

// TALMOR_FUZZ_READER_ONLY=1 leaves the converter out: the reader alone runs
// many times faster, for long runs.
inline bool ReaderOnly() {
  static const bool readerOnly = std::getenv("TALMOR_FUZZ_READER_ONLY") != nullptr;
  return readerOnly;
}

template <class TNormalize>
int FuzzDataFile(const uint8_t* data, size_t size, TNormalize normalize) {
  const std::vector<uint8_t> bytes(data, data + size);
  const std::optional<std::vector<uint8_t>> original = ReadAs(bytes, normalize);
  if (!original || ReaderOnly()) return 0;

  static const TCodePage codePage;
  const TJson json = DumpDataFile(bytes, codePage);
  if (TJson::parse(FormatJson(json)) != json) {
    std::fprintf(stderr, "JSON text does not parse back\n");
    std::abort();
  }
  const std::vector<uint8_t> rebuilt = BuildDataFile(json, codePage);
  if (ReadAs(rebuilt, normalize) != original) {
    std::fprintf(stderr, "rebuilt file reads differently\n");
    std::abort();
  }
  return 0;
}
