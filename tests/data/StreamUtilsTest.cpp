/*
 * Tests the BER integer and string helpers and TStreamLimit. Integers are big-endian groups of
 * seven bits, each group but the last with its high bit set. The cases cover known encodings,
 * overlong input, reads past the end raising EStreamReadError, a limit that bounds reads until it
 * goes out of scope, and strings kept byte for byte.
 */
#include <gtest/gtest.h>

#include "data/StreamUtils.h"

TEST(StreamUtils, BerRoundTripsKnownEncodings) {
  struct Case {
    int32_t value;
    std::vector<uint8_t> bytes;
  };
  // Example: 300 = 2·128 + 44, so the first group is 2 with the high bit (0x82) and the second is
  // 44 (0x2C).
  const Case cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x81, 0x00}},
      {300, {0x82, 0x2C}},
      {16383, {0xFF, 0x7F}},
      {16384, {0x81, 0x80, 0x00}},
      {INT32_MAX, {0x87, 0xFF, 0xFF, 0xFF, 0x7F}},
      {-1, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},  // Negatives always take five bytes.
      {INT32_MIN, {0x88, 0x80, 0x80, 0x80, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TMemoryStream stream;
    WriteBer(stream, c.value, false);
    EXPECT_EQ(stream.Bytes(), c.bytes);
    // BerSize must agree with the number of bytes WriteBer emits.
    EXPECT_EQ(BerSize(c.value), int(c.bytes.size()));
    stream.Seek(0);
    EXPECT_EQ(ReadBer(stream), c.value);
    EXPECT_EQ(stream.Position(), c.bytes.size());
  }
}

TEST(StreamUtils, BerWithLengthPrefixesTheByteCount) {
  TMemoryStream stream;
  // The leading 0x02 counts the BER bytes that follow it.
  WriteBer(stream, 300, true);
  EXPECT_EQ(stream.Bytes(), (std::vector<uint8_t>{0x02, 0x82, 0x2C}));
}

TEST(StreamUtils, OverlongBerKeepsTheLow32Bits) {
  // Six groups: the top bits fall off as the value shifts left.
  TMemoryStream stream({0xFF, 0x80, 0x80, 0x80, 0x80, 0x05});
  EXPECT_EQ(ReadBer(stream), 5);
}

TEST(StreamUtils, ReadsPastTheEndRaiseStreamReadError) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"unfinished integer", {0x81, 0x82}},
      {"string longer than the stream", {0x05, 'a', 'b'}},
      {"negative string length", {0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}},
      {"huge string length", {0x87, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream stream(c.bytes);
    try {
      (void)ReadBerString(stream);
      ADD_FAILURE() << "no error";
    } catch (const EStreamReadError& e) {
      EXPECT_STREQ(e.what(), "Stream read error");
    }
  }
}

TEST(StreamUtils, LimitBoundsReadsUntilReleased) {
  TMemoryStream stream({1, 2, 3, 4});
  {
    TStreamLimit limit(stream, 2);
    uint8_t two[2];
    stream.ReadExact(two, 2);
    // Two bytes have been read within the limit of two, so a third read fails although the stream
    // still holds more.
    EXPECT_THROW(stream.ReadByte(), EStreamReadError);
  }
  EXPECT_EQ(stream.ReadByte(), 3);
  // After byte 3 only one byte is left, so a limit of two fails when it is created.
  EXPECT_THROW(TStreamLimit(stream, 2), EStreamReadError);
}

TEST(StreamUtils, StringRoundTripKeepsRawBytes) {
  const std::string text("\x82\xA0\x00z", 4);  // Code-page bytes, an embedded NUL.
  TMemoryStream stream;
  WriteBerString(stream, text);
  EXPECT_EQ(stream.Size(), 5u);
  stream.Seek(0);
  EXPECT_EQ(ReadBerString(stream), text);
}
