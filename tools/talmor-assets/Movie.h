// The puppeteer's film: drawn frame by frame in the shared palette, compressed with the
// system's video encoder.
#pragma once

#include <cmath>
#include <vector>

#include "ImageFiles.h"
#include "SceneArt.h"
#include "device/OrlithMovieWriter.h"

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

// The film as a Motion JPEG AVI, the way a game's cut-scene is usually compressed.
inline TBytes EncodeMovie(const TMovie& movie) {
  TMovieClip clip;
  clip.Width = movie.Frames.front().Width();
  clip.Height = movie.Frames.front().Height();
  clip.FramesPerSecond = movie.FramesPerSecond;
  for (const TPicture& frame : movie.Frames) {
    std::vector<uint32_t> pixels;
    pixels.reserve(size_t(clip.Width) * size_t(clip.Height));
    for (int y = 0; y < clip.Height; ++y)
      for (int x = 0; x < clip.Width; ++x) {
        const TRgb& c = frame.Palette[frame.At(x, y)];
        pixels.push_back(uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | c.B);
      }
    clip.Frames.push_back(std::move(pixels));
  }
  return EncodeOrlithMovie(clip,
                           {TMovieContainer::Avi, TMovieVideoCodec::Mjpeg, TMovieSoundCodec::None});
}

}  // namespace art
