// The puppeteer's film: a short uncompressed 8-bit AVI (one video stream of palette frames,
// bottom-up rows, with an index), the simplest form a movie file can take.
#pragma once

#include <cmath>
#include <vector>

#include "ImageFiles.h"
#include "SceneArt.h"

namespace art {

struct TMovie {
  int FramesPerSecond;
  std::vector<TPicture> Frames;
};

// Curtains part on a small stage and the lantern swings on its string.
inline TMovie DrawPuppetShow() {
  constexpr int kWidth = 120, kHeight = 90, kFrames = 32;
  TMovie movie{8, {}};
  const TRamp glow = {0, 0, Orange2, Orange1, Yellow2, Yellow1};
  for (int f = 0; f < kFrames; ++f) {
    TPicture p(kWidth, kHeight);
    p.FillRect(0, 0, kWidth, kHeight, Purple3);
    p.FillRect(0, 70, kWidth, 20, Brown2);
    p.FillRect(0, 70, kWidth, 2, Brown1);
    const double swing = std::sin(f * 0.45) * 14;
    const double cx = 60 + swing, cy = 44;
    p.Line(60, 0, int(cx), int(cy - 14), Grey1);
    DrawLantern(p, cx, cy, 0.45, glow);
    const int open = std::min(52, f * 4);  // Each curtain draws back 4 pixels a frame.
    const int curtain = 60 - open;
    for (int x = 0; x < curtain; ++x) {
      const uint8_t fold = (x / 4) % 2 ? Red2 : Red1;
      p.FillRect(x, 0, 1, 72, fold);
      p.FillRect(kWidth - 1 - x, 0, 1, 72, fold);
    }
    p.FillRect(0, 0, kWidth, 6, Red3);
    InkOutline(p);
    movie.Frames.push_back(p);
  }
  return movie;
}

inline void PutFourCc(TBytes& out, const char* code) { out.insert(out.end(), code, code + 4); }

// Writes a chunk: its code, its size (patched when done) and an even-padded body.
template <typename F>
void PutChunk(TBytes& out, const char* code, F body) {
  PutFourCc(out, code);
  const size_t sizeAt = out.size();
  PutLe32(out, 0);
  body();
  const uint32_t size = uint32_t(out.size() - sizeAt - 4);
  for (int i = 0; i < 4; ++i) out[sizeAt + i] = uint8_t(size >> (8 * i));
  if (size % 2) out.push_back(0);
}

template <typename F>
void PutList(TBytes& out, const char* kind, F body) {
  PutChunk(out, "LIST", [&] {
    PutFourCc(out, kind);
    body();
  });
}

inline TBytes EncodeAvi(const TMovie& movie) {
  const TPicture& first = movie.Frames.front();
  const uint32_t width = uint32_t(first.Width()), height = uint32_t(first.Height());
  const uint32_t stride = (width + 3) & ~3u, frameSize = stride * height;
  const uint32_t count = uint32_t(movie.Frames.size());
  TBytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '};
  PutList(out, "hdrl", [&] {
    PutChunk(out, "avih", [&] {
      PutLe32(out, 1000000 / uint32_t(movie.FramesPerSecond));
      PutLe32(out, frameSize * uint32_t(movie.FramesPerSecond));
      PutLe32(out, 0);
      PutLe32(out, 0x10);  // The file has an index.
      PutLe32(out, count);
      PutLe32(out, 0);
      PutLe32(out, 1);
      PutLe32(out, frameSize);
      PutLe32(out, width);
      PutLe32(out, height);
      for (int i = 0; i < 4; ++i) PutLe32(out, 0);
    });
    PutList(out, "strl", [&] {
      PutChunk(out, "strh", [&] {
        PutFourCc(out, "vids");
        PutFourCc(out, "DIB ");
        PutLe32(out, 0);
        PutLe32(out, 0);
        PutLe32(out, 0);
        PutLe32(out, 1);
        PutLe32(out, uint32_t(movie.FramesPerSecond));
        PutLe32(out, 0);
        PutLe32(out, count);
        PutLe32(out, frameSize);
        PutLe32(out, 0xFFFFFFFF);
        PutLe32(out, 0);
        PutLe16(out, 0), PutLe16(out, 0), PutLe16(out, uint16_t(width)), PutLe16(out, uint16_t(height));
      });
      PutChunk(out, "strf", [&] {
        PutLe32(out, 40);
        PutLe32(out, width);
        PutLe32(out, height);
        PutLe16(out, 1);
        PutLe16(out, 8);
        PutLe32(out, 0);
        PutLe32(out, frameSize);
        PutLe32(out, 2835), PutLe32(out, 2835);
        PutLe32(out, 256), PutLe32(out, 256);
        for (const TRgb& c : first.Palette) out.insert(out.end(), {c.B, c.G, c.R, 0});
      });
    });
  });
  std::vector<uint32_t> offsets;
  size_t moviAt = 0;
  PutList(out, "movi", [&] {
    moviAt = out.size() - 4;  // Index offsets count from the list's "movi" code.
    for (const TPicture& frame : movie.Frames) {
      offsets.push_back(uint32_t(out.size() - moviAt));
      PutChunk(out, "00db", [&] {
        for (int y = int(height) - 1; y >= 0; --y) {
          for (uint32_t x = 0; x < width; ++x) out.push_back(frame.At(int(x), y));
          for (uint32_t x = width; x < stride; ++x) out.push_back(0);
        }
      });
    }
  });
  PutChunk(out, "idx1", [&] {
    for (uint32_t offset : offsets) {
      PutFourCc(out, "00db");
      PutLe32(out, 0x10);  // A key frame: every frame stands alone.
      PutLe32(out, offset);
      PutLe32(out, frameSize);
    }
  });
  const uint32_t riffSize = uint32_t(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(riffSize >> (8 * i));
  return out;
}

}  // namespace art
