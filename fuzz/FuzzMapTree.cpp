// The map tree reader on arbitrary bytes, and the converter on what it accepts.
#include "DataFileFuzz.h"
#include "data/LD_MapTree.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzDataFile(data, size, [](const std::vector<uint8_t>& bytes) {
    TRuxMapTree tree;
    TMemoryStream stream(bytes);
    tree.LoadTreeFromStream(stream);
    TMemoryStream written;
    tree.SaveTreeToStream(written);
    return written.TakeBytes();
  });
}
