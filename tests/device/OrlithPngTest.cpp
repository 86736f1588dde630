/*
 * Builds small PNG files byte by byte with the PictureFiles helpers, reads each one through
 * TOrlithPng::LoadFromBytes, and checks the resulting bitmap's size, pixels and palette, or the
 * exact text of the error it raises. PalettePng is the common base file. It puts the given chunks
 * after IHDR and before PLTE, adds a 256-entry palette, cuts the filtered and compressed indices
 * into IDAT chunks of a chosen size, and appends the remaining chunks. Read and ErrorOf are the
 * only ways the tests reach the loader, so each test differs only in the bytes it hands over.
 */
#include <gtest/gtest.h>

#include "device/OrlithBitmap.h"
#include "device/OrlithPng.h"
#include "device/PictureFiles.h"

using namespace PictureFiles;

namespace {

// Five columns by four rows. The picture is small enough to check by hand, yet has rows above for
// the filters that look upward.
constexpr int kWidth = 5, kHeight = 4;

// Index (x, y) of the palette picture; varied so that every filter matters.
Bytes RawIndices() {
  Bytes raw;
  // The x * y term keeps neighbouring indices from differing by a constant step. For example, (1,
  // 1) gives 37 + 91 + 13 = 141, and (4, 3) gives 577, which wraps to 65 after & 255.
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      raw.push_back(static_cast<uint8_t>((x * 37 + y * 91 + x * y * 13) & 255));
  return raw;
}

// Entry i is (i, 255 - i, 3i), each cut to a byte, with three bytes per entry. So 256 entries fill
// 768 bytes, and entry 10 reads (10, 245, 30).
Bytes PaletteChunkData(size_t entries) {
  Bytes data;
  for (size_t i = 0; i < entries; ++i)
    data.insert(data.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                             static_cast<uint8_t>(i * 3)});
  return data;
}

// Compressed rows of the palette picture, each row with its own filter type.
Bytes PaletteImageData() { return Deflate(FilterRows(RawIndices(), kWidth, 1, {0, 1, 2, 3, 4})); }

// A piece size larger than the compressed data, such as 1 << 20, leaves a single IDAT chunk.
// Smaller sizes split the same stream over several chunks.
Bytes PalettePng(size_t idatPiece, std::vector<Bytes> before = {}, std::vector<Bytes> after = {}) {
  std::vector<Bytes> chunks = {Chunk("IHDR", Header(kWidth, kHeight, 8, 3))};
  chunks.insert(chunks.end(), before.begin(), before.end());
  chunks.push_back(Chunk("PLTE", PaletteChunkData(256)));
  for (Bytes& idat : Idats(PaletteImageData(), idatPiece)) chunks.push_back(idat);
  chunks.insert(chunks.end(), after.begin(), after.end());
  return Png(chunks);
}

// Any error raised by LoadFromBytes leaves this function uncaught. The loaded picture is returned
// as a TOrlithBitmap.
TOrlithBitmap Read(const Bytes& file) {
  TOrlithPng picture;
  picture.LoadFromBytes(file.data(), file.size());
  return picture;
}

// This gives the text that RejectedVariants compares with its fixed messages.
std::string ErrorOf(const Bytes& file) { return ErrorRaised(Read, file); }

}  // namespace

// Each of the four rows uses a different filter type, so matching RawIndices exactly shows that
// every filter used was reversed. The palette bytes come straight from PLTE.
TEST(OrlithPng, PalettePictureUndoesEveryRowFilter) {
  const TOrlithBitmap bitmap = Read(PalettePng(1 << 20));
  ASSERT_TRUE(bitmap.Indexed());
  EXPECT_EQ(bitmap.Width(), kWidth);
  EXPECT_EQ(bitmap.Height(), kHeight);
  EXPECT_EQ(bitmap.Pixels(), RawIndices());
  EXPECT_EQ(bitmap.Palette[3 * 10], 10);
  EXPECT_EQ(bitmap.Palette[3 * 10 + 1], 245);
  EXPECT_EQ(bitmap.Palette[3 * 10 + 2], 30);
}

TEST(OrlithPng, SplitImageDataDecodesTheSame) {
  // Pieces of 1 byte put chunk boundaries inside every row.
  for (size_t piece : {1, 2, 3, 5, 7, 13}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(Read(PalettePng(piece)).Pixels(), RawIndices());
  }
}

// These chunks sit both before PLTE and after the image data, and one has an unknown name and no
// data. None of them may change the pixels.
TEST(OrlithPng, AncillaryChunksAreSkipped) {
  const Bytes transparency = Chunk("tRNS", Bytes(16, 0));
  const Bytes text = Chunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
  const Bytes gamma = Chunk("gAMA", {0, 0, 0xB1, 0x8F});
  const Bytes empty = Chunk("zzZz", {});
  EXPECT_EQ(Read(PalettePng(4, {gamma, text}, {transparency, empty, text})).Pixels(), RawIndices());
}

// The data is filter byte 0 followed by index 1. Only entries 0 and 1 are given, so bytes 3 to 5
// hold (1, 254, 3), and every byte from 6 up to 768 must stay zero.
TEST(OrlithPng, ShortPaletteLeavesTheRestBlack) {
  const Bytes file = Png({Chunk("IHDR", Header(1, 1, 8, 3)), Chunk("PLTE", PaletteChunkData(2)),
                          Chunk("IDAT", Deflate({0, 1}))});
  const TOrlithBitmap bitmap = Read(file);
  EXPECT_EQ(bitmap.Palette[3], 1);
  EXPECT_EQ(bitmap.Palette[4], 254);
  for (size_t i = 6; i < 768; ++i) ASSERT_EQ(bitmap.Palette[i], 0) << i;
}

// Each row is 6 bytes of RGB triples filtered with Sub and then Paeth, using 3 bytes per pixel.
// The bitmap keeps every triple with red and blue swapped.
TEST(OrlithPng, TruecolourStoresBlueGreenRed) {
  const Bytes raw = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};  // 2 x 2.
  const Bytes file = Png(
      {Chunk("IHDR", Header(2, 2, 8, 2)), Chunk("IDAT", Deflate(FilterRows(raw, 6, 3, {1, 4})))});
  const TOrlithBitmap bitmap = Read(file);
  ASSERT_EQ(bitmap.BitsPerPixel(), 24);
  EXPECT_EQ(bitmap.Pixels(), (Bytes{30, 20, 10, 60, 50, 40, 90, 80, 70, 120, 110, 100}));
}

// Each filtered row is one filter byte plus three indices, so the first 4 bytes hold exactly the
// first row.
TEST(OrlithPng, RowsNotReachedBeforeTheEndStayZero) {
  const Bytes rows = FilterRows({1, 2, 3, 4, 5, 6}, 3, 1, {0});
  // A complete zlib stream holding only the first row.
  const Bytes file = Png({Chunk("IHDR", Header(3, 2, 8, 3)),
                          Chunk("IDAT", Deflate(Bytes(rows.begin(), rows.begin() + 4)))});
  EXPECT_EQ(Read(file).Pixels(), (Bytes{1, 2, 3, 0, 0, 0}));
}

// Each case builds a damaged or unsupported file from a valid base and names the message it must
// raise.
TEST(OrlithPng, RejectedVariants) {
  const Bytes ihdr = Chunk("IHDR", Header(2, 1, 8, 3));
  const Bytes pixels = Chunk("IDAT", Deflate({0, 1, 2}));
  Bytes badSignature = PalettePng(100);
  // This byte lies inside the 8-byte signature.
  badSignature[4] = 'x';
  Bytes longHeader = Header(2, 1, 8, 3);
  longHeader.push_back(0);
  Bytes shortHeader = Header(2, 1, 8, 3);
  shortHeader.pop_back();
  Bytes endWithData = Png({ihdr, pixels});
  // The last 12 bytes are the IEND chunk: its length, type and CRC with no data. An IEND carrying
  // one byte replaces them.
  endWithData.resize(endWithData.size() - 12);
  const Bytes endChunk = Chunk("IEND", {1});
  endWithData.insert(endWithData.end(), endChunk.begin(), endChunk.end());
  Bytes cut = PalettePng(100);
  cut.resize(cut.size() - 20);
  Bytes cutInHeader = Png({ihdr});
  // The file keeps the 8 signature bytes and 8 bytes of IHDR length and type, then stops after 6
  // of the 13 header bytes.
  cutInHeader.resize(8 + 8 + 6);
  // The first IDAT holds only part of the stream; a text chunk follows.
  const Bytes stream = Deflate({0, 1, 2, 0, 3, 4});
  const Bytes firstPart = Chunk("IDAT", Bytes(stream.begin(), stream.begin() + 4));
  // Index 33 is reached from 8 signature bytes plus the 25-byte IHDR chunk. It is the last byte of
  // the text chunk's big-endian length, so the length claims 200 bytes where only 3 follow.
  Bytes longChunk = Png({ihdr, Chunk("tEXt", Bytes(3, 0))});
  longChunk[8 + 25 + 3] = 200;  // Low byte of the text chunk's length.

  struct Case {
    const char* name;
    Bytes file;
    const char* message;
  };
  const Case cases[] = {
      {"signature", badSignature, "Invalid PNG Image"},
      {"header of 14 bytes", Png({Chunk("IHDR", longHeader), pixels}), "Invalid PNG Image"},
      {"header of 12 bytes", Png({Chunk("IHDR", shortHeader), pixels}), "Invalid PNG Image"},
      {"second header", Png({ihdr, ihdr, pixels}), "Invalid PNG Image"},
      {"data before header", Png({pixels, ihdr}), "Invalid PNG Image"},
      {"palette over 768 bytes", Png({ihdr, Chunk("PLTE", Bytes(771, 0)), pixels}),
       "Invalid PNG Image"},
      {"end chunk with data", endWithData, "Invalid PNG Image"},
      {"other chunk inside the data",
       Png({Chunk("IHDR", Header(2, 2, 8, 3)), firstPart, Chunk("tEXt", {'a', 0}),
            Chunk("IDAT", Bytes(stream.begin() + 4, stream.end()))}),
       "Invalid PNG Image"},
      {"unknown row filter", Png({ihdr, Chunk("IDAT", Deflate({5, 1, 2}))}), "Invalid PNG Image"},
      // A picture without pixels is empty, whatever its format.
      {"zero width", Png({Chunk("IHDR", Header(0, 1, 8, 3)), pixels}), "A bitmap is empty"},
      {"zero height", Png({Chunk("IHDR", Header(1, 0, 8, 3)), pixels}), "A bitmap is empty"},
      {"zero by zero", Png({Chunk("IHDR", Header(0, 0, 8, 3)), pixels}), "A bitmap is empty"},
      {"absurd size", Png({Chunk("IHDR", Header(0x7FFFFFFF, 0x7FFFFFFF, 8, 2)), pixels}),
       "Invalid PNG Image"},
      {"width beyond 31 bits", Png({Chunk("IHDR", Header(0xFFFFFFFF, 1, 8, 3)), pixels}),
       "Invalid PNG Image"},
      {"grey", Png({Chunk("IHDR", Header(2, 1, 8, 0)), pixels}), "Unsupported PNG Image"},
      {"grey and alpha", Png({Chunk("IHDR", Header(2, 1, 8, 4)), pixels}), "Unsupported PNG Image"},
      {"truecolour and alpha", Png({Chunk("IHDR", Header(2, 1, 8, 6)), pixels}),
       "Unsupported PNG Image"},
      {"palette of depth 4", Png({Chunk("IHDR", Header(2, 1, 4, 3)), pixels}),
       "Unsupported PNG Image"},
      {"truecolour of depth 16", Png({Chunk("IHDR", Header(2, 1, 16, 2)), pixels}),
       "Unsupported PNG Image"},
      {"interlaced", Png({Chunk("IHDR", Header(2, 1, 8, 3, 1)), pixels}), "Unsupported PNG Image"},
      {"cut inside the data", cut, "Stream read error"},
      {"cut inside the header", cutInHeader, "Stream read error"},
      {"chunk longer than the file", longChunk, "Stream read error"},
  };
  // Messages come in three kinds. Malformed structure gives one text, formats outside 8-bit
  // palette or 8-bit truecolour give another, and data ending early gives a third.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.file), c.message);
  }
}
