// Writing small movies with the system's video encoders, for the asset generator and
// the tests: the player's own pictures and sound in the forms games carry.
#pragma once

#include <cstdint>
#include <vector>

enum class TMovieVideoCodec { Mpeg1, Mjpeg, Cinepak, MsVideo1, Raw };
enum class TMovieSoundCodec { None, Pcm16, Pcm8, ImaAdpcm, MsAdpcm, Mp2 };
// "mpeg" (program stream, the "mpg" files) or "avi".
enum class TMovieContainer { Avi, Mpeg };

struct TMovieClip {
  int Width = 0, Height = 0;
  int FramesPerSecond = 0;  // MPEG-1 takes only its standard rates (24, 25, 30...).
  std::vector<std::vector<uint32_t>> Frames;  // Width x Height 0xRRGGBB pixels, top row first.
  int SampleRate = 0;
  int Channels = 0;
  std::vector<int16_t> Sound;  // Interleaved.
};

struct TMovieEncoding {
  TMovieContainer Container = TMovieContainer::Avi;
  TMovieVideoCodec Video = TMovieVideoCodec::Raw;
  TMovieSoundCodec Sound = TMovieSoundCodec::None;
};

// The file's bytes; the same clip always gives the same bytes. Throws
// EOrlithMovieError (device/OrlithMovie.h) when the encoders refuse it.
std::vector<uint8_t> EncodeOrlithMovie(const TMovieClip& clip, const TMovieEncoding& encoding);
