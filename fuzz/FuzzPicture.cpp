// libFuzzer entry over the three picture readers and the sheet loader.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "device/OrlithBitmap.h"
#include "device/OrlithBmp.h"
#include "device/OrlithPng.h"
#include "device/OrlithSheet.h"
#include "device/OrlithXyz.h"

namespace {

template <class TReader>
void Try(TReader reader, const uint8_t* data, size_t size) {
  try {
    TOrlithBitmap bitmap;
    reader(bitmap, data, size);
  } catch (const std::exception&) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each reader sees every input, whatever its first bytes say.
  Try(&ReadPng, data, size);
  Try(&ReadXyz, data, size);
  Try(&ReadBmp, data, size);
  TOrlithSheet sheet;
  sheet.AutoSize = true;
  sheet.LoadFromBytes(std::vector<uint8_t>(data, data + size), 0, 0, false);
  TOrlithBoard board(64, 48);
  board.Draw(-3, -2, sheet.GetRect(), sheet);
  return 0;
}
