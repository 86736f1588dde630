/*
 * Checks that LooksLikeSoundFont accepts a file only when it starts with "RIFF", four size bytes
 * and the form "sfbk" or "DLS ". Each case is written into the same temporary file in turn.
 */
#include "device/SoundFontFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(SoundFontFile, OnlyARiffSoundFontOrDlsHeaderPasses) {
  const struct {
    const char* name;
    std::string bytes;
    bool passes;
  } cases[] = {
      {"soundfont", std::string("RIFF\x10\0\0\0sfbk", 12) + "LIST", true},
      {"downloadable sounds", std::string("RIFF\x10\0\0\0DLS ", 12), true},
      {"just the header", std::string("RIFF\0\0\0\0sfbk", 12), true},
      {"a wave file", std::string("RIFF\x10\0\0\0WAVEfmt ", 16), false},
      {"big-endian RIFF", std::string("RIFX\x10\0\0\0sfbk", 12), false},
      {"lower-case form", std::string("RIFF\x10\0\0\0SFBK", 12), false},
      {"cut short", std::string("RIFF\x10\0\0\0sfb", 11), false},
      {"empty", "", false},
      {"text", "not a soundfont at all", false},
  };
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "talmor-soundfont-header.sf2";
  for (const auto& test : cases) {
    // Truncating keeps a shorter case from inheriting the bytes of the case before it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << test.bytes;
    EXPECT_EQ(LooksLikeSoundFont(path.string()), test.passes) << test.name;
  }
  std::filesystem::remove(path);
  // The file has been removed by now, so this probes a path that cannot be opened.
  EXPECT_FALSE(LooksLikeSoundFont(path.string())) << "a missing file";
  EXPECT_FALSE(LooksLikeSoundFont(std::filesystem::temp_directory_path().string())) << "a folder";
}

}  // namespace
