// The converter's "picture" verb.
#include "device/PictureVerb.h"

#include <optional>
#include <stdexcept>

#include "device/OrlithBitmap.h"
#include "device/PngWriter.h"

namespace {

constexpr const char* kUsage = "usage: talmor-data picture FILE [-o OUT.png]";

// An indexed picture goes out with its pixels and palette unchanged; any other picture is copied
// and its bytes are reordered first.
void WritePicture(const std::string& path, const TOrlithBitmap& bitmap) {
  if (bitmap.Indexed()) {
    WritePalettePng(path, bitmap.Width(), bitmap.Height(), bitmap.Pixels().data(), bitmap.Palette);
    return;
  }
  // Decoded truecolour rows hold blue, green, red.
  std::vector<uint8_t> rgb(bitmap.Pixels());
  // Swaps bytes 0 and 2 of each pixel, so blue 10, green 20, red 30 becomes 30, 20, 10.
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) std::swap(rgb[i], rgb[i + 2]);
  WriteRgbPng(path, bitmap.Width(), bitmap.Height(), rgb.data());
}

}  // namespace

int RunPictureVerb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string input, output;
  // "-o" must be followed by a word and may appear only once; the first word not starting with '-'
  // is the input; any other word, including an empty one, is a usage error.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o") {
      if (i + 1 >= args.size() || !output.empty()) {
        err << kUsage << '\n';
        return 2;
      }
      output = args[++i];
    } else if (input.empty() && !args[i].empty() && args[i][0] != '-') {
      input = args[i];
    } else {
      err << kUsage << '\n';
      return 2;
    }
  }
  if (input.empty()) {
    err << kUsage << '\n';
    return 2;
  }
  // A decoder's message names the picture; the writer's names the file it could not write.
  std::optional<TOrlithBitmap> bitmap;
  // The optional lets the bitmap built inside this try stay usable after it.
  try {
    bitmap.emplace(DecodePictureFile(input));
  } catch (const std::exception& e) {
    err << "talmor-data: " << input << ": " << e.what() << '\n';
    return 1;
  }
  try {
    // Without -o nothing is written, and only the size line is printed.
    if (!output.empty()) WritePicture(output, *bitmap);
  } catch (const std::exception& e) {
    err << "talmor-data: " << e.what() << '\n';
    return 1;
  }
  out << bitmap->Width() << 'x' << bitmap->Height()
      << (bitmap->Indexed() ? " indexed" : " truecolour") << '\n';
  return 0;
}
