// The movie writer inside the movie module; EncodeOrlithMovie reaches it through the module.
#pragma once

#include <cstdint>
#include <vector>

#include "device/OrlithMovieWriter.h"

std::vector<uint8_t> EncodeWithLibraries(const TMovieClip& clip, const TMovieEncoding& encoding);
