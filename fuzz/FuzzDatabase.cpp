// The database reader on arbitrary bytes, and the converter on what it accepts.
#include "DataFileFuzz.h"
#include "data/DataBaseObj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzDataFile(data, size, [](const std::vector<uint8_t>& bytes) {
    TRuxDataBase database;
    TMemoryStream stream(bytes);
    database.LoadSections(stream);
    TMemoryStream written;
    database.SaveSections(written, false);
    return written.TakeBytes();
  });
}
