#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "device/AudioTestFiles.h"
#include "device/OrlithAudioWave.h"

using audiotest::PutLe16;
using audiotest::PutLe32;
using audiotest::Wave;

TEST(OrlithAudioWave, DecodesEveryPlainEncodingTo16Bits) {
  struct Case {
    const char* name;
    uint16_t tag;
    int bits;
    std::vector<uint8_t> data;
    std::vector<int16_t> expected;
  };
  auto f32 = [](std::initializer_list<float> values) {
    std::vector<uint8_t> out;
    for (float v : values) {
      uint32_t bits;
      std::memcpy(&bits, &v, 4);
      PutLe32(out, bits);
    }
    return out;
  };
  const Case cases[] = {
      {"8-bit unsigned", 1, 8, {0x80, 0xFF, 0x00, 0x81}, {0, 32512, -32768, 256}},
      {"16-bit", 1, 16, {0x34, 0x12, 0x00, 0x80, 0xFF, 0x7F}, {0x1234, -32768, 32767}},
      {"24-bit keeps the top 16", 1, 24, {0xAA, 0x34, 0x12, 0x00, 0x00, 0x80}, {0x1234, -32768}},
      {"32-bit keeps the top 16", 1, 32, {0x00, 0x00, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}, {0x1234, -1}},
      {"float, clipped", 3, 32, f32({0.5f, -1.0f, 2.0f, -0.25f}), {16384, -32768, 32767, -8192}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TOrlithWave wave = ReadOrlithWave(Wave(c.tag, 1, 22050, c.bits, c.data));
    EXPECT_EQ(wave.SampleRate, 22050);
    EXPECT_EQ(wave.Channels, 1);
    EXPECT_EQ(wave.Samples, c.expected);
  }
}

TEST(OrlithAudioWave, KeepsTwoChannelsAndReadsTheExtensibleForm) {
  // Four channels: only the first two are kept.
  const TOrlithWave quad = ReadOrlithWave(audiotest::Wave16(4, 44100, {1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(quad.Channels, 2);
  EXPECT_EQ(quad.Samples, (std::vector<int16_t>{1, 2, 5, 6}));

  // Extensible format whose sub-format is PCM, with its fmt chunk of 40 bytes,
  // an unknown chunk of odd size before the data and a data chunk that claims
  // more than the file holds (cut to what is there; a partial frame dropped).
  std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  PutLe32(bytes, 40);
  PutLe16(bytes, 0xFFFE);
  PutLe16(bytes, 2);
  PutLe32(bytes, 48000);
  PutLe32(bytes, 48000 * 4);
  PutLe16(bytes, 4);
  PutLe16(bytes, 16);
  PutLe16(bytes, 22);
  PutLe16(bytes, 16);
  PutLe32(bytes, 3);
  PutLe16(bytes, 1);  // Sub-format: PCM.
  bytes.insert(bytes.end(), 14, 0);
  bytes.insert(bytes.end(), {'j', 'u', 'n', 'k', 3, 0, 0, 0, 9, 9, 9, 0});
  bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
  PutLe32(bytes, 1000);
  for (int16_t s : {100, -100, 200, -200}) PutLe16(bytes, uint16_t(s));
  bytes.insert(bytes.end(), {1, 2});  // Half a frame.
  const TOrlithWave wave = ReadOrlithWave(bytes);
  EXPECT_EQ(wave.SampleRate, 48000);
  EXPECT_EQ(wave.Channels, 2);
  EXPECT_EQ(wave.Samples, (std::vector<int16_t>{100, -100, 200, -200}));
}

TEST(OrlithAudioWave, CompressedEncodingsGoThroughTheSystemDecoder) {
  // mu-law: 0xFF and 0x7F are silence, 0x80 the loudest positive, 0x00 the loudest negative.
  const TOrlithWave wave = ReadOrlithWave(Wave(7, 1, 8000, 8, {0xFF, 0x80, 0x00, 0x7F}));
  EXPECT_EQ(wave.SampleRate, 8000);
  ASSERT_EQ(wave.Samples.size(), 4u);
  EXPECT_EQ(wave.Samples[0], 0);
  EXPECT_GT(wave.Samples[1], 30000);
  EXPECT_LT(wave.Samples[2], -30000);
  EXPECT_EQ(wave.Samples[3], 0);
}

TEST(OrlithAudioWave, BrokenFilesAreRefusedWithTheFixedMessage) {
  const std::vector<uint8_t> good = audiotest::Wave16(1, 22050, {1, 2, 3});
  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> b = good;
    b[at] = value;
    return b;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"not RIFF", with(0, 'X')},
      {"not WAVE", with(8, 'X')},
      {"no fmt chunk", with(12, 'X')},
      {"no data chunk", with(36, 'X')},
      {"fmt shorter than 16 bytes", with(16, 14)},
      {"12 bits", with(34, 12)},
      {"no channels", with(22, 0)},
      {"rate 0", [&] { auto b = with(24, 0); b[25] = 0; return b; }()},
      {"rate past 384 kHz", with(27, 0x10)},
      {"block smaller than a frame", with(32, 1)},
      {"64-bit PCM", with(34, 64)},
      {"unknown encoding", with(20, 0x55)},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ReadOrlithWave(c.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const EOrlithWaveError& error) {
      EXPECT_STREQ(error.what(), "Invalid WAVE file");
    }
  }
}

TEST(OrlithAudioWave, WriterProducesAFileTheReaderReadsBack) {
  const std::string path = audiotest::WriteTempFile("written.wav", {});
  const std::vector<int16_t> first = {1, -1, 32767, -32768};
  const std::vector<int16_t> second = {5, 6};
  {
    TOrlithWaveWriter writer(path, 44100);
    writer.Write(first);
    writer.Write(second);
  }  // The destructor completes the header.
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 44u + 12u);
  EXPECT_EQ(bytes[4], 48);   // RIFF size: 36 + data.
  EXPECT_EQ(bytes[40], 12);  // Data size.
  const TOrlithWave wave = ReadOrlithWave(bytes);
  EXPECT_EQ(wave.SampleRate, 44100);
  EXPECT_EQ(wave.Channels, 2);
  EXPECT_EQ(wave.Samples, (std::vector<int16_t>{1, -1, 32767, -32768, 5, 6}));

  EXPECT_THROW(TOrlithWaveWriter("/nonexistent-folder/out.wav", 44100), std::runtime_error);
}
