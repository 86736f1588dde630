// talmor-resources: draws the program's own pictures (the extra-font glyphs and the three
// logos) and writes them as src/graphics/ProgramResources.cpp, to be compiled in.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ExtraFontArt.h"
#include "LogoArt.h"
#include "ResourcePictures.h"
#include "device/OrlithFont.h"
#include "device/PngWriter.h"

namespace {

using namespace resources;

constexpr int kGlyphCell = 12, kGlyphColumns = 13;

// 156 x 48, 13 glyphs a row; ink in white, the rest black. Only "not black" counts when
// the player reads it.
TPicture DrawExtraFont() {
  TPicture picture(kGlyphCell * kGlyphColumns, kGlyphCell * 4);
  picture.SetColor(1, 255, 255, 255);
  const auto glyphs = ExtraFontArt();
  for (size_t n = 0; n < glyphs.size(); ++n) {
    const int left = kGlyphCell * static_cast<int>(n % kGlyphColumns);
    const int top = kGlyphCell * static_cast<int>(n / kGlyphColumns);
    const TArt& art = glyphs[n];
    if (art.size() != 11)
      throw std::runtime_error("extra-font glyph " + std::to_string(n) + " is not 11 rows");
    for (int y = 0; y < 11; ++y) {
      if (art[y].size() != 11)
        throw std::runtime_error("extra-font glyph " + std::to_string(n) +
                                 " has a row not 11 wide");
      for (int x = 0; x < 11; ++x)
        if (art[y][x] == '#') picture.Put(left + x, top + y, 1);
    }
  }
  return picture;
}

struct TResource {
  std::string Name;
  std::string Symbol;
  TBytes Bytes;
};

std::string Source(const std::vector<TResource>& resources) {
  std::ostringstream out;
  out << "// The program's own pictures, written by tools/talmor-resources: do not edit.\n"
         "#include \"graphics/ProgramResources.h\"\n\n"
         "#include <cstddef>\n#include <string>\n\nnamespace {\n\n";
  for (const TResource& resource : resources) {
    out << "const uint8_t " << resource.Symbol << "[" << resource.Bytes.size() << "] = {";
    for (size_t i = 0; i < resource.Bytes.size(); ++i) {
      if (i % 16 == 0) out << "\n   ";
      char hex[8];
      std::snprintf(hex, sizeof hex, " 0x%02x,", resource.Bytes[i]);
      out << hex;
    }
    out << "\n};\n\n";
  }
  out << "struct TResource {\n  std::string_view Name;\n  const uint8_t* Bytes;\n  size_t "
         "Size;\n};\n\n"
         "const TResource kResources[] = {\n";
  for (const TResource& resource : resources)
    out << "    {\"" << resource.Name << "\", " << resource.Symbol << ", sizeof " << resource.Symbol
        << "},\n";
  out << "};\n\n"
         "const TResource* Find(std::string_view name) {\n"
         "  for (const TResource& resource : kResources)\n"
         "    if (resource.Name == name) return &resource;\n"
         "  return nullptr;\n"
         "}\n\n"
         "}  // namespace\n\n"
         "std::vector<uint8_t> ProgramResourceBytes(std::string_view name) {\n"
         "  const TResource* resource = Find(name);\n"
         "  if (!resource) throw EProgramResource(\"Resource not found: \" + std::string(name));\n"
         "  return std::vector<uint8_t>(resource->Bytes, resource->Bytes + resource->Size);\n"
         "}\n\n"
         "bool HasProgramResource(std::string_view name) { return Find(name) != nullptr; }\n";
  return out.str();
}

void WritePreview(const std::string& folder, const std::string& name, const TPicture& picture) {
  WritePalettePng(folder + "/" + name + ".png", picture.Width, picture.Height,
                  picture.Pixels.data(), picture.Palette);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || std::string(argv[1]) == "--help") {
    std::cerr << "usage: talmor-resources OUTPUT.cpp [PREVIEW-FOLDER]\n"
                 "Draws the extra-font glyphs and the logos and writes them as C++ source;\n"
                 "with a preview folder, also as PNG pictures to look at.\n";
    return 2;
  }
  try {
    TOrlithFont font;
    if (!font.HasFonts()) throw std::runtime_error("the Shinonome fonts are not installed");
    const TPicture exFont = DrawExtraFont();
    const TPicture logos[3] = {DrawLogo1(font), DrawLogo2(font), DrawLogo3(font)};
    const std::vector<TResource> resources = {
        {"EXFONT", "kExFont", EncodeBmp(exFont)},
        {"LOGO1", "kLogo1", EncodeXyz(logos[0])},
        {"LOGO2", "kLogo2", EncodeXyz(logos[1])},
        {"LOGO3", "kLogo3", EncodeXyz(logos[2])},
    };
    std::ofstream file(argv[1], std::ios::binary);
    file << Source(resources);
    if (!file.flush()) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    if (argc == 3) {
      WritePreview(argv[2], "EXFONT", exFont);
      for (int i = 0; i < 3; ++i) WritePreview(argv[2], "LOGO" + std::to_string(i + 1), logos[i]);
    }
  } catch (const std::exception& error) {
    std::cerr << "talmor-resources: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
