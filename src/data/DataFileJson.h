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
// A part of a map tree or map that would not build back to its bytes (a
// compressed integer in a longer form than needed, which the reader accepts)
// is kept as {"bytes": "HEX"} in place of its JSON.
//
// Dumping and building give back every file byte for byte, except that a
// header or a database section's ID and length are rewritten in their
// shortest form, and of a database section that comes twice only the last is
// kept, as the reader keeps it: such a file still reads exactly as before.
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
