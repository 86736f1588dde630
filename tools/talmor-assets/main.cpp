// talmor-assets: draws, composes and synthesises every asset of the bundled demo game.
//   talmor-assets OUTDIR                      writes OUTDIR/data/... (pictures, music, sounds)
//   talmor-assets --contact-sheet OUT.png     writes one overview picture of all pictures
//   talmor-assets --preview NAME ZOOM OUT.png one picture enlarged, for a close look
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "Assets.h"

namespace {

// Writes only when the bytes differ, so file times stay put for unchanged assets.
void WriteFile(const std::filesystem::path& path, const art::TBytes& bytes) {
  {
    std::ifstream in(path, std::ios::binary);
    if (in) {
      const art::TBytes old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (old == bytes) return;
    }
  }
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::string(argv[1]) == "--contact-sheet") {
      WriteFile(argv[2], art::BuildContactSheet());
      return 0;
    }
    if (argc == 5 && std::string(argv[1]) == "--preview") {
      for (const art::TPictureAsset& a : art::DrawAllPictures())
        if (a.Name == argv[2]) {
          WriteFile(argv[4],
                    art::ComposeContactSheet(
                        {{a.Name, &a.Picture, art::IsTransparentKind(a.Kind), std::stoi(argv[3])}},
                        a.Picture.Width() * std::stoi(argv[3]) + 16));
          return 0;
        }
      std::fprintf(stderr, "talmor-assets: no picture named %s\n", argv[2]);
      return 1;
    }
    if (argc != 2 || argv[1][0] == '-') {
      std::fprintf(stderr, "usage: talmor-assets OUTDIR | --contact-sheet OUT.png\n");
      return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const art::TAssetFile& f : art::BuildAllAssets()) WriteFile(root / f.Path, f.Bytes);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "talmor-assets: %s\n", e.what());
    return 1;
  }
}
