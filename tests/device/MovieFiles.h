// Small AVI files built in memory for the movie tests: one video stream of given frame
// chunks, optionally a PCM sound stream, chunks interleaved as a writer would.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace movietest {

using Bytes = std::vector<uint8_t>;

// Appends v lowest byte first and keeps only its low 16 bits.
inline void Le16(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
// Appends all four bytes of v, lowest first, as RIFF sizes and AVI header fields are stored.
inline void Le32(Bytes& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(v >> shift));
}
// Copies exactly four characters, so code must point to at least four readable bytes.
inline void Code(Bytes& out, const char* code) { out.insert(out.end(), code, code + 4); }

// Writes a RIFF chunk: the code, the unpadded body size, the body, then one zero byte when the
// size is odd. A 3-byte body gives 4+4+3+1 = 12 bytes.
inline Bytes Chunk(const char* code, const Bytes& body) {
  Bytes out;
  Code(out, code);
  Le32(out, uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2) out.push_back(0);
  return out;
}
// The kind code sits inside the LIST body, so the LIST size counts it as well as the contents.
inline Bytes List(const char* kind, const Bytes& body) {
  Bytes inner;
  Code(inner, kind);
  inner.insert(inner.end(), body.begin(), body.end());
  return Chunk("LIST", inner);
}
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The defaults describe a 4 by 3, 8-bit, uncompressed video stream at 10 frames per second (Rate
// over Scale).
struct TMovieSpec {
  int Width = 4;
  int Height = 3;  // Negative: rows top first.
  int Bits = 8;
  uint32_t Compression = 0;
  uint32_t Rate = 10, Scale = 1;
  std::vector<uint32_t> Palette;  // 0xRRGGBB.
  Bytes ExtraFormat;              // After the header and palette (colour masks).
  std::vector<Bytes> Frames;      // Chunk bodies, "00db" (plain) or "00dc".
  // Sound: 16-bit mono PCM at this rate, one chunk per frame, when not empty.
  int SoundRate = 0;
  std::vector<Bytes> SoundChunks;
  // Each pair's first value is the frame index before which its "00pc" chunk is written. Pairs
  // sharing an index are all written, in order.
  std::vector<std::pair<size_t, Bytes>> PaletteChanges;  // Before frame n.
};

// Lays out an AVI stream header: type, a zero handler, flags, priority and language, initial
// frames, scale, rate, start, length, buffer size, quality 0xFFFFFFFF, sample size, and a zero
// frame rectangle of four 16-bit values.
inline Bytes StreamHeader(const char* type, uint32_t scale, uint32_t rate, uint32_t length) {
  Bytes h;
  Code(h, type);
  Le32(h, 0);  // Handler.
  for (uint32_t v : {0u, 0u, 0u, scale, rate, 0u, length, 0u, 0xFFFFFFFFu, 0u}) Le32(h, v);
  for (int i = 0; i < 4; ++i) Le16(h, 0);
  return h;
}

inline Bytes WriteMovie(const TMovieSpec& spec) {
  // Builds a 40-byte bitmap info header: size, width, height, one plane, bit count, compression,
  // three zero fields, the palette count and zero important colours. The palette follows as blue,
  // green, red and zero for each entry.
  Bytes format;
  for (uint32_t v : {40u, uint32_t(spec.Width), uint32_t(spec.Height)}) Le32(format, v);
  Le16(format, 1);
  Le16(format, uint32_t(spec.Bits));
  for (uint32_t v : {spec.Compression, 0u, 0u, 0u, uint32_t(spec.Palette.size()), 0u})
    Le32(format, v);
  for (uint32_t c : spec.Palette)
    format.insert(format.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
  format.insert(format.end(), spec.ExtraFormat.begin(), spec.ExtraFormat.end());
  Bytes main;
  // Microseconds per frame are 1000000 x Scale / Rate, so the default 10/1 gives 100000, and a
  // zero Rate writes 0 instead of dividing. The stream count is 2 only when there are sound
  // chunks.
  for (uint32_t v : {spec.Rate ? 1000000u * spec.Scale / spec.Rate : 0u, 0u, 0u, 0x10u,
                     uint32_t(spec.Frames.size()), 0u, spec.SoundChunks.empty() ? 1u : 2u, 0u,
                     uint32_t(spec.Width), uint32_t(spec.Height), 0u, 0u, 0u, 0u})
    Le32(main, v);
  Bytes streams = List(
      "strl",
      Cat({Chunk("strh", StreamHeader("vids", spec.Scale, spec.Rate, uint32_t(spec.Frames.size()))),
           Chunk("strf", format)}));
  // The sound format is PCM tag 1, one channel, the rate, a byte rate of twice the rate, block
  // align 2 and 16 bits.
  if (!spec.SoundChunks.empty()) {
    Bytes wave;
    Le16(wave, 1);
    Le16(wave, 1);
    Le32(wave, uint32_t(spec.SoundRate));
    Le32(wave, uint32_t(spec.SoundRate) * 2);
    Le16(wave, 2);
    Le16(wave, 16);
    streams =
        Cat({streams,
             List("strl", Cat({Chunk("strh", StreamHeader("auds", 1, uint32_t(spec.SoundRate), 0)),
                               Chunk("strf", wave)}))});
  }
  Bytes movi;
  // Interleaves by index up to the longer of the frame and sound lists: palette changes for index
  // i, then frame i, then sound chunk i. Whichever list has run out is skipped.
  for (size_t i = 0; i < spec.Frames.size() || i < spec.SoundChunks.size(); ++i) {
    for (const auto& [before, change] : spec.PaletteChanges)
      if (before == i) movi = Cat({movi, Chunk("00pc", change)});
    if (i < spec.Frames.size())
      movi = Cat({movi, Chunk(spec.Compression == 0 ? "00db" : "00dc", spec.Frames[i])});
    if (i < spec.SoundChunks.size()) movi = Cat({movi, Chunk("01wb", spec.SoundChunks[i])});
  }
  // A six-byte zero JUNK chunk sits between the header list and the movie list.
  const Bytes body = Cat({List("hdrl", Cat({Chunk("avih", main), streams})),
                          Chunk("JUNK", Bytes(6, 0)), List("movi", movi)});
  Bytes file;
  Code(file, "RIFF");
  // The RIFF size counts the "AVI " form code as well as the body.
  Le32(file, uint32_t(body.size() + 4));
  Code(file, "AVI ");
  return Cat({file, body});
}

// A plain frame body of bottom-up rows padded to four bytes, pixel (x, y) from pick as
// `bytes` little-endian bytes.
inline Bytes PlainFrame(int width, int height, int bytes,
                        const std::function<uint32_t(int, int)>& pick) {
  Bytes out;
  // Pads each row to a multiple of four bytes: width 3 at one byte each gives stride 4 with one
  // zero pad byte. Rows are written bottom row first, and a height of zero or less gives an empty
  // body.
  const size_t stride = (size_t(width) * bytes + 3) / 4 * 4;
  for (int y = height - 1; y >= 0; --y) {
    const size_t start = out.size();
    for (int x = 0; x < width; ++x)
      for (int b = 0; b < bytes; ++b) out.push_back(uint8_t(pick(x, y) >> (8 * b)));
    out.resize(start + stride, 0);
  }
  return out;
}

// 0xRRGGBB to the screen's RGB565.
constexpr uint16_t Rgb565(uint32_t c) {
  // Keeps the top five bits of red, six of green and five of blue. For example, 0xFF8000 becomes
  // 0xF800 | 0x0400 = 0xFC00.
  return uint16_t(((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31));
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace movietest
