// The save file reader on arbitrary bytes, in a small game: the header alone as
// the load screen reads it, then the whole save. What it accepts must write back
// and read again to the very same bytes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "../tests/world/SaveRig.h"
#include "data/StreamUtils.h"
#include "world/LGD_Party.h"

namespace {

// The top-level chunk of a save where two saves first differ, for the report.
int32_t FirstDifferentChunk(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  try {
    TMemoryStream left(a), right(b);
    ReadBerString(left);
    ReadBerString(right);
    while (left.Position() < left.Size() && right.Position() < right.Size()) {
      const size_t leftStart = left.Position(), rightStart = right.Position();
      const int32_t chunk = ReadBer(left);
      ReadBer(right);
      const size_t leftEnd = ReadBerLength(left) + left.Position();
      const size_t rightEnd = ReadBerLength(right) + right.Position();
      if (leftEnd - leftStart != rightEnd - rightStart ||
          !std::equal(a.begin() + ptrdiff_t(leftStart), a.begin() + ptrdiff_t(leftEnd),
                      b.begin() + ptrdiff_t(rightStart)))
        return chunk;
      left.Seek(leftEnd);
      right.Seek(rightEnd);
    }
  } catch (const std::runtime_error&) {}
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One game for the whole run; every read starts by clearing it.
  static savetest::TSaveRig* const rig = new savetest::TSaveRig;
  TRuxgSaveData& save = *rig->saveData;
  const std::vector<uint8_t> bytes(data, data + size);

  save.HeaderOnly = true;
  try {
    TMemoryStream stream(bytes);
    save.ReadFrom(stream);
  } catch (const std::runtime_error&) {}
  save.HeaderOnly = false;

  try {
    TMemoryStream stream(bytes);
    save.ReadFrom(stream);
  } catch (const std::runtime_error&) {
    return 0;
  }
  // A save without the party's chunk leaves the game on no map, which no save
  // of a running game is.
  if (RuxgParty->MapID == 0) return 0;
  const std::vector<uint8_t> written = rig->SaveBytes();
  try {
    TMemoryStream stream(written);
    save.ReadFrom(stream);
  } catch (const std::runtime_error& error) {
    // A picture or sheet the save names but the rig's folder lacks is the
    // folder's matter, not the reader's; every other failure is a finding.
    if (std::string_view(error.what()).starts_with("Cannot open file")) return 0;
    std::fprintf(stderr, "a written save does not read back: %s\n", error.what());
    std::abort();
  }
  if (const std::vector<uint8_t> again = rig->SaveBytes(); again != written) {
    std::fprintf(stderr, "a written save reads back differently, first in chunk %d\n",
                 int(FirstDifferentChunk(written, again)));
    std::abort();
  }
  return 0;
}
