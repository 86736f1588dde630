#include <gtest/gtest.h>

#include <cmath>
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
      {"24-bit rounded to 16",
       1,
       24,
       {0xAA, 0x34, 0x12, 0x00, 0x00, 0x80, 0x7F, 0x34, 0x12},
       {0x1235, -32768, 0x1234}},
      {"32-bit rounded to 16",
       1,
       32,
       {0x00, 0x00, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF},
       {0x1234, 0}},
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
  std::vector<uint8_t> bytes = {'R', 'I', 'F', 'F', 0,   0,   0,   0,
                                'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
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
  PutLe16(bytes, 1);  // Sub-format: PCM, in the form of the format identifiers.
  bytes.insert(bytes.end(), {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71});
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

TEST(OrlithAudioWave, MuLawIsDecodedByItsTable) {
  // mu-law: 0xFF and 0x7F are silence, 0x80 the loudest positive, 0x00 the loudest negative.
  const TOrlithWave wave = ReadOrlithWave(Wave(7, 1, 8000, 8, {0xFF, 0x80, 0x00, 0x7F}));
  EXPECT_EQ(wave.SampleRate, 8000);
  ASSERT_EQ(wave.Samples.size(), 4u);
  EXPECT_EQ(wave.Samples[0], 0);
  EXPECT_GT(wave.Samples[1], 30000);
  EXPECT_LT(wave.Samples[2], -30000);
  EXPECT_EQ(wave.Samples[3], 0);
}

// A stereo tone, left 440 Hz, right 660 Hz and quieter.
TOrlithWave Tone(int rate, int frames) {
  TOrlithWave wave;
  wave.SampleRate = rate;
  wave.Channels = 2;
  for (int i = 0; i < frames; ++i) {
    wave.Samples.push_back(int16_t(16000 * std::sin(2 * 3.14159265358979 * 440 * i / rate)));
    wave.Samples.push_back(int16_t(6000 * std::sin(2 * 3.14159265358979 * 660 * i / rate)));
  }
  return wave;
}

TEST(OrlithAudioWave, EveryEncodingGamesUseReadsBackAsTheSound) {
  struct Case {
    const char* name;
    TSoundEncoding encoding;
    int tolerance;    // Largest sample error allowed, of 32768.
    int extraFrames;  // Lossy coders may pad the end with a block of silence.
  };
  const Case cases[] = {
      {"PCM 8", TSoundEncoding::WavePcm8, 256, 0},
      {"PCM 16", TSoundEncoding::WavePcm16, 0, 0},
      {"PCM 24", TSoundEncoding::WavePcm24, 0, 0},
      {"PCM 32", TSoundEncoding::WavePcm32, 0, 0},
      {"float", TSoundEncoding::WaveFloat, 1, 0},
      {"IMA ADPCM", TSoundEncoding::WaveImaAdpcm, 2500, 1100},
      {"MS ADPCM", TSoundEncoding::WaveMsAdpcm, 2500, 1100},
      {"mu-law", TSoundEncoding::WaveMuLaw, 600, 0},
      {"A-law", TSoundEncoding::WaveALaw, 600, 0},
      {"FLAC", TSoundEncoding::Flac, 0, 0},
      {"Ogg Vorbis", TSoundEncoding::OggVorbis, -1, 0},
      {"Ogg Opus", TSoundEncoding::OggOpus, -1, 0},
      {"MP3", TSoundEncoding::Mp3, -1, 2400},
  };
  const TOrlithWave tone = Tone(48000, 24000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TOrlithWave wave = ReadOrlithWave(EncodeOrlithSound(tone, c.encoding));
    EXPECT_EQ(wave.SampleRate, 48000);
    ASSERT_EQ(wave.Channels, 2);
    EXPECT_GE(wave.Frames(), tone.Frames() - (c.tolerance < 0 ? 1200 : 0));
    EXPECT_LE(wave.Frames(), tone.Frames() + c.extraFrames + (c.tolerance < 0 ? 1200 : 0));
    // ADPCM coders find the level over their first samples: compare from 1024 frames on.
    constexpr size_t kSettled = 2048;
    if (c.tolerance >= 0) {
      int worst = 0;
      for (size_t i = kSettled; i < tone.Samples.size() && i < wave.Samples.size(); ++i)
        worst = std::max(worst, std::abs(int(wave.Samples[i]) - int(tone.Samples[i])));
      EXPECT_LE(worst, c.tolerance);
    }
    // Each channel keeps its tone and about its level, whatever a coder's delay (a
    // perceptual coder may change the level of two unlike channels by a third or more).
    int peak[2] = {0, 0}, crossings[2] = {0, 0}, side[2] = {0, 0};
    for (size_t i = kSettled; i < wave.Samples.size() && i < tone.Samples.size(); ++i) {
      const int sample = wave.Samples[i];
      const size_t channel = i % 2;
      peak[channel] = std::max(peak[channel], std::abs(sample));
      const int now = sample > 2000 ? 1 : sample < -2000 ? -1 : side[channel];
      if (side[channel] != 0 && now != side[channel]) ++crossings[channel];
      side[channel] = now;
    }
    const double seconds = double(tone.Frames() - kSettled / 2) / tone.SampleRate;
    const double level = c.tolerance < 0 ? 0.5 : 0.1;
    EXPECT_NEAR(peak[0], 16000, 16000 * level);
    EXPECT_NEAR(peak[1], 6000, 6000 * level);
    EXPECT_NEAR(crossings[0] / seconds, 880, 30);
    EXPECT_NEAR(crossings[1] / seconds, 1320, 45);
  }
}

TEST(OrlithAudioWave, AHeaderThatClaimsMoreThanTheFileHoldsGivesWhatIsThere) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t claim;
  };
  const Case cases[] = {
      {"44-byte mu-law claiming 2.96 GB", Wave(7, 1, 8000, 8, {}), 0xB0000000u},
      {"16-bit claiming 4 GB", audiotest::Wave16(2, 44100, {1, 2, 3, 4}), 0xFFFFFFFFu},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 4; ++i) c.bytes[40 + size_t(i)] = uint8_t(c.claim >> (8 * i));
    TOrlithWave wave;
    try {
      wave = ReadOrlithWave(c.bytes);
    } catch (const EOrlithWaveError&) {
      continue;  // Refusing is as good: what matters is that nothing was reserved for the claim.
    }
    EXPECT_LE(wave.Samples.size(), c.bytes.size());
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
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 44u + 12u);
  EXPECT_EQ(bytes[4], 48);   // RIFF size: 36 + data.
  EXPECT_EQ(bytes[40], 12);  // Data size.
  const TOrlithWave wave = ReadOrlithWave(bytes);
  EXPECT_EQ(wave.SampleRate, 44100);
  EXPECT_EQ(wave.Channels, 2);
  EXPECT_EQ(wave.Samples, (std::vector<int16_t>{1, -1, 32767, -32768, 5, 6}));

  EXPECT_THROW(TOrlithWaveWriter("/nonexistent-folder/out.wav", 44100), std::runtime_error);
}

// A long sound streams: its reader gives, to the bit, what decoding it whole gives, block
// after block and again from the start after a loop; past its cap only the first part
// plays, and the caller is told.
TEST(OrlithAudioWave, ALongSoundStreamsTheSamplesOfAWholeDecoding) {
  struct Case {
    const char* name;
    TSoundEncoding encoding;
    int channels;
  };
  const Case cases[] = {{"PCM 16 stereo", TSoundEncoding::WavePcm16, 2},
                        {"PCM 16 mono", TSoundEncoding::WavePcm16, 1},
                        {"FLAC", TSoundEncoding::Flac, 2},
                        {"Ogg Vorbis", TSoundEncoding::OggVorbis, 2},
                        {"MP3", TSoundEncoding::Mp3, 2}};
  TOrlithWave stereo = Tone(22050, 10000);
  TOrlithWave mono = stereo;
  mono.Channels = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes =
        EncodeOrlithSound(c.channels == 2 ? stereo : mono, c.encoding);
    const TOrlithWave whole = ReadOrlithWave(bytes);
    ASSERT_GT(whole.Frames(), 9000);
    const uint64_t size = whole.DecodedBytes();
    bool cut = true;
    const TOrlithWave held = OpenOrlithWave(SoundBytesInMemory(bytes), {size, size}, cut);
    EXPECT_FALSE(held.Stream);
    EXPECT_FALSE(cut);
    EXPECT_EQ(held.Samples, whole.Samples);

    // A byte less and it streams, holding nothing decoded.
    const TOrlithWave stream = OpenOrlithWave(SoundBytesInMemory(bytes), {size - 1, size}, cut);
    ASSERT_TRUE(stream.Stream);
    EXPECT_FALSE(cut);
    EXPECT_EQ(stream.DecodedBytes(), 0u);
    EXPECT_EQ(stream.Frames(), whole.Frames());
    EXPECT_EQ(stream.Channels, c.channels);
    EXPECT_EQ(stream.FirstFrame[0], whole.Samples[0]);
    TOrlithWaveReader reader(stream);
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<int16_t> read;
      for (int64_t i = 0; i < stream.Frames(); ++i) {
        const int16_t* frame = reader.Frame(uint64_t(i));
        read.insert(read.end(), frame, frame + c.channels);
      }
      EXPECT_EQ(read, whole.Samples) << "pass " << pass;
    }

    // Capped at 3000 frames: those play, and the cut is told.
    const uint64_t frameBytes = 2 * uint64_t(c.channels);
    const TOrlithWave first =
        OpenOrlithWave(SoundBytesInMemory(bytes), {1000 * frameBytes, 3000 * frameBytes}, cut);
    EXPECT_TRUE(cut);
    EXPECT_EQ(first.Frames(), 3000);
  }
}

// A small file of silence that decodes to many times its size is read through once for
// its length, holding one block at a time, and cut at the cap.
TEST(OrlithAudioWave, ASilentBombIsCutAtItsCapWithoutBeingHeld) {
  TOrlithWave block;
  block.SampleRate = 44100;
  block.Channels = 2;
  block.Samples.assign(2 * 44100, 0);
  const std::vector<uint8_t> bytes = EncodeOrlithSound(block, TSoundEncoding::Flac, 120);
  EXPECT_LT(bytes.size(), 200000u);  // Two minutes of silence.
  bool cut = false;
  const TOrlithWave wave =
      OpenOrlithWave(SoundBytesInMemory(bytes), {1u << 20, uint64_t{8} << 20}, cut);
  EXPECT_TRUE(cut);
  EXPECT_TRUE(wave.Stream);
  EXPECT_EQ(wave.Frames(), (8 << 20) / 4);
  EXPECT_EQ(wave.DecodedBytes(), 0u);
}
