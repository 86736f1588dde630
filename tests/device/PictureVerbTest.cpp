/*
 * Drives the picture command through RunPictureVerb with captured output and error streams, using
 * files written into a fresh temporary folder for each test. A successful run prints the size and
 * kind; with -o it writes a PNG, which is decoded back and compared with the source. Decoder, file
 * and writer failures end with status 1 and a message prefixed by the program name and the input
 * path. Malformed argument lists end with status 2 and the usage line. Run empties both streams
 * first, so each check sees only the latest call's text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "device/OrlithBitmap.h"
#include "device/PictureFiles.h"
#include "device/PictureVerb.h"

using namespace PictureFiles;

namespace {

class PictureVerbFixture : public ::testing::Test {
protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder is named after the current test so that tests never share files; anything left
    // from an earlier run is removed before the folder is made.
    folder = std::filesystem::temp_directory_path() /
             (std::string("talmor-picture-verb-") + info->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  int Run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return RunPictureVerb(args, out, err);
  }

  std::filesystem::path folder;
  std::ostringstream out, err;
};

// A 3 x 2 indexed picture whose palette is a reversed grey, entry k being 255 - k.
Bytes IndexedXyz() {
  Bytes raw(768);
  for (int i = 0; i < 768; ++i) raw[i] = static_cast<uint8_t>(255 - i / 3);
  raw.insert(raw.end(), {0, 1, 2, 250, 251, 252});
  return Xyz(3, 2, Deflate(raw));
}

// Colour type 2 is 8-bit RGB; the leading 0 is the row's filter byte, which leaves the pixels (1,
// 2, 3) and (4, 5, 6).
Bytes TruecolourPng() {
  return Png({Chunk("IHDR", Header(2, 1, 8, 2)), Chunk("IDAT", Deflate({0, 1, 2, 3, 4, 5, 6}))});
}

}  // namespace

TEST_F(PictureVerbFixture, ReportsSizeAndKind) {
  EXPECT_EQ(Run({Write("a.xyz", IndexedXyz())}), 0);
  EXPECT_EQ(out.str(), "3x2 indexed\n");
  EXPECT_EQ(Run({Write("b.png", TruecolourPng())}), 0);
  EXPECT_EQ(out.str(), "2x1 truecolour\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(PictureVerbFixture, WritesWhatItDecoded) {
  const std::string indexedOut = (folder / "indexed.png").string();
  ASSERT_EQ(Run({Write("a.xyz", IndexedXyz()), "-o", indexedOut}), 0);
  const TOrlithBitmap source = DecodePictureFile((folder / "a.xyz").string());
  const TOrlithBitmap indexed = DecodePictureFile(indexedOut);
  ASSERT_TRUE(indexed.Indexed());
  EXPECT_EQ(indexed.Pixels(), source.Pixels());
  EXPECT_EQ(indexed.Palette, source.Palette);

  const std::string truecolourOut = (folder / "rgb.png").string();
  // The output option may come before the input.
  ASSERT_EQ(Run({"-o", truecolourOut, Write("b.png", TruecolourPng())}), 0);
  const TOrlithBitmap truecolour = DecodePictureFile(truecolourOut);
  EXPECT_EQ(truecolour.BitsPerPixel(), 24);
  // Decoded truecolour is stored as blue, green, red, so each RGB pixel comes back reversed.
  EXPECT_EQ(truecolour.Pixels(), (Bytes{3, 2, 1, 6, 5, 4}));
}

TEST_F(PictureVerbFixture, DecoderMessagesEndWithStatusOne) {
  // Colour type 3 with interlace flag 1 is rejected as unsupported.
  Bytes interlaced = Png({Chunk("IHDR", Header(2, 1, 8, 3, 1))});
  // Each names the picture before the decoder's own text.
  const std::string interlacedPath = Write("i.png", interlaced);
  EXPECT_EQ(Run({interlacedPath}), 1);
  EXPECT_EQ(err.str(), "talmor-data: " + interlacedPath + ": Unsupported PNG Image\n");
  EXPECT_EQ(out.str(), "");
  const std::string brokenPath = Write("z.xyz", Xyz(2, 2, Bytes(30, 1)));
  EXPECT_EQ(Run({brokenPath}), 1);
  EXPECT_EQ(err.str(), "talmor-data: " + brokenPath + ": Zlib Error\n");
  const std::string missing = (folder / "missing.png").string();
  EXPECT_EQ(Run({missing}), 1);
  // Only the prefix is compared, because the text for a missing file comes from the system.
  EXPECT_EQ(err.str().rfind("talmor-data: " + missing + ": ", 0), 0u) << err.str();
  const std::string written = (folder / "never.png").string();
  const std::string emptyPath = Write("c.png", Png({}));
  // A PNG whose only chunk is IEND decodes to nothing, and the failure comes before any output is
  // written.
  EXPECT_EQ(Run({emptyPath, "-o", written}), 1);
  EXPECT_EQ(err.str(), "talmor-data: " + emptyPath + ": A bitmap is empty\n");
  EXPECT_FALSE(std::filesystem::exists(written));
  // A file that cannot be written is named by the writer's own message.
  EXPECT_EQ(Run({Write("a.xyz", IndexedXyz()), "-o", (folder / "no" / "such.png").string()}), 1);
  EXPECT_NE(err.str().find("no/such.png"), std::string::npos) << err.str();
}

TEST_F(PictureVerbFixture, BadCommandLinesEndWithStatusTwo) {
  // The cases cover no input, -o without a path, -o at the end, a second input, an unknown option
  // and a repeated -o.
  const std::vector<std::vector<std::string>> cases = {{},
                                                       {"-o"},
                                                       {"a.png", "-o"},
                                                       {"a.png", "b.png"},
                                                       {"a.png", "-x"},
                                                       {"a", "-o", "b", "-o", "c"}};
  for (const auto& args : cases) {
    EXPECT_EQ(Run(args), 2);
    EXPECT_NE(err.str().find("usage: talmor-data picture FILE [-o OUT.png]"), std::string::npos);
  }
}
