// Whole game data files (database, map tree, map) in the data converter's
// JSON, and back.
//
// The JSON is an object whose "kind" names the file ("database", "map tree"
// or "map") and whose "encoding" names the code page its text was decoded
// from; the rest follows the file:
//   database  one key per section in file order, named by the section
//             ("Actors", "System" ...); an unknown section N, or one that
//             would not come back byte for byte, is "section N": {"bytes"}
//   map tree  "Maps" (the catalog), "TreeOrder", "SelectedMap", "StartLocation"
//   map       "Map" (the map record)
// Bytes after the end of a map tree or map, which the reader ignores, are
// kept as "TrailingBytes": {"bytes": "HEX"}. Records and catalogs follow
// RecordJson.h.
//
// Dumping and building give back the file byte for byte when its compressed
// integers outside records are in their shortest form (every file the
// writer produces); otherwise the built file reads exactly as the original.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/RecordJson.h"

// A file whose header names none of the data files.
class EUnknownDataFile : public std::runtime_error {
public:
  explicit EUnknownDataFile(const std::string& header);
};

// Reads the file with the player's own reader first, so a file the player
// refuses raises the reader's error ("Stream read error" ...), then returns
// its JSON.
TJson DumpDataFile(const std::vector<uint8_t>& bytes, const TCodePage& codePage);

// The code page the JSON names, or an empty string.
std::string DataFileEncoding(const TJson& json);

// The file's bytes. Raises ERecordJsonError naming the offending key when the
// JSON does not fit; the bytes are read back with the player's reader before
// they are returned, so a file the player would refuse is never produced.
std::vector<uint8_t> BuildDataFile(const TJson& json, const TCodePage& codePage);
