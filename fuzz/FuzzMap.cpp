// The map file reader on arbitrary bytes, and the converter on what it accepts.
#include "DataFileFuzz.h"
#include "data/LD_Map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzDataFile(data, size, [](const std::vector<uint8_t>& bytes) {
    TRuxMap map;
    TMemoryStream stream(bytes);
    map.LoadMapFromStream(stream);
    TMemoryStream written;
    map.SaveMapToStream(written);
    return written.TakeBytes();
  });
}
