// The screenshot key: the game screen written as PNG into the user's pictures folder.
#include "shell/Screenshots.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "device/PngWriter.h"

namespace {

namespace fs = std::filesystem;

// The game screen's size; SaveScreenshots writes nothing for a pixel buffer with fewer than 320 *
// 240 entries.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// The scaled picture is at most 16 times larger on each side: 5120 x 3840 pixels.
constexpr int kMaxScale = 16;

// The pictures folder that user-dirs.dirs names: a line XDG_PICTURES_DIR="$HOME/Pictures".
std::string UserDirsPictures(const std::string& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // XDG_CONFIG_HOME counts only when it is set and not empty; otherwise the file is looked for
  // under $HOME/.config.
  const fs::path file =
      (config && *config ? fs::path(config) : fs::path(home) / ".config") / "user-dirs.dirs";
  std::ifstream lines(file);
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(lines, line)) {
    // A line counts only if it starts with the key and ends with a quote; the size check keeps the
    // key's own opening quote from being taken as the closing one.
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // "$HOME" is five characters: "$HOME/Pictures" with home "/home/u" becomes "/home/u/Pictures".
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    // Only an absolute path is taken; any other value moves on to the next line, and a missing
    // file gives an empty result.
    if (!value.empty() && value.front() == '/') return value;
  }
  return {};
}

// The game's folder name as a file name: no separators or control characters.
std::string FileNamePart(const std::string& game) {
  std::string name;
  for (unsigned char c : game)
    name += (c < 0x20 || c == '/' || c == '\\' || c == 0x7F) ? '_' : char(c);
  // A name that would be empty or stand for a directory entry falls back to "game".
  return name.empty() || name == "." || name == ".." ? "game" : name;
}

}  // namespace

std::string ScreenshotFolder() {
  const char* home = std::getenv("HOME");
  std::string pictures;
  // The environment variable counts only when it holds an absolute path.
  if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && *env == '/') pictures = env;
  if (pictures.empty() && home && *home) pictures = UserDirsPictures(home);
  if (pictures.empty() && home && *home) pictures = (fs::path(home) / "Pictures").string();
  if (pictures.empty()) return {};
  return (fs::path(pictures) / "Talmor").string() + "/";
}

std::vector<std::string> SaveScreenshots(const std::vector<uint16_t>& pixels, int scale,
                                         const std::string& game, const std::string& folder,
                                         std::time_t when) {
  std::vector<std::string> written;
  // A short buffer returns nothing and says nothing on standard error.
  if (pixels.size() < size_t(kWidth) * kHeight) return written;
  if (folder.empty()) {
    std::fprintf(stderr, "talmor: no screenshot: neither XDG_PICTURES_DIR nor HOME is set\n");
    return written;
  }
  std::error_code error;
  // The error_code overload does not throw, and its result is not checked here.
  fs::create_directories(folder, error);
  char stamp[32] = {};
  std::tm local{};
  localtime_r(&when, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = FileNamePart(game) + "-" + stamp;
  // A second screenshot within the same second gets the next free number.
  std::string stem = base;
  // The names tried are base, then base-2, base-3 and on; an error from exists counts as not
  // existing and ends the search.
  for (int number = 2; fs::exists(fs::path(folder) / (stem + ".png"), error); ++number)
    stem = base + "-" + std::to_string(number);
  scale = std::clamp(scale, 1, kMaxScale);
  try {
    const std::string plain = (fs::path(folder) / (stem + ".png")).string();
    WriteRgb565Png(plain, kWidth, kHeight, pixels.data(), kWidth);
    written.push_back(plain);
    if (scale > 1) {
      const int width = kWidth * scale, height = kHeight * scale;
      std::vector<uint16_t> scaled(size_t(width) * height);
      // Nearest neighbour: each source pixel fills a scale x scale block, so at scale 2 the pixel
      // at (5, 3) comes from (2, 1).
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          scaled[size_t(y) * width + x] = pixels[size_t(y / scale) * kWidth + x / scale];
      const std::string big =
          (fs::path(folder) / (stem + "-" + std::to_string(scale) + "x.png")).string();
      WriteRgb565Png(big, width, height, scaled.data(), size_t(width));
      written.push_back(big);
    }
  } catch (const EPngWriteError& failure) {
    // Files written before the failure stay in the returned list, and no "saved" line is printed.
    std::fprintf(stderr, "talmor: screenshot not saved: %s\n", failure.what());
    return written;
  }
  std::string where;
  // Two files are joined as "A and B".
  for (const std::string& file : written) where += (where.empty() ? "" : " and ") + file;
  std::fprintf(stderr, "talmor: screenshot saved to %s\n", where.c_str());
  return written;
}

std::vector<std::string> SaveScreenshots(const std::vector<uint16_t>& pixels, int scale,
                                         const std::string& game) {
  return SaveScreenshots(pixels, scale, game, ScreenshotFolder(), std::time(nullptr));
}
