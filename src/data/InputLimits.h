// Bounds for values from outside (a save, the database, an event's parameters) where
// they meet arithmetic: a value that feeds a product, an index or a counter that grows
// every frame is kept where that arithmetic cannot overflow. The bounds lie far beyond
// what any game reaches, so that no real game plays differently.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace InputLimits {

// A tile position, either way: twice the largest map side.
inline constexpr int32_t kPosition = 10000;
// A scroll or pan offset in 1/16 pixels: a position's worth.
inline constexpr int32_t kScroll = kPosition * 256;
// The cell of a character, face or vehicle in its picture file, either way: a cell
// outside the picture (a negative one too) still shows nothing.
inline constexpr int32_t kPictureCell = 9999;
// A count of frames, steps or saves that the game adds to one by one.
inline constexpr int32_t kCount = 999999999;
// A real-valued position, size or strength.
inline constexpr double kReal = 1e6;

inline int32_t Position(int32_t value) { return std::clamp(value, -kPosition, kPosition); }
inline int32_t Scroll(int32_t value) { return std::clamp(value, -kScroll, kScroll); }
inline int32_t PictureCell(int32_t value) { return std::clamp(value, -kPictureCell, kPictureCell); }
inline int32_t Count(int32_t value) { return std::clamp(value, 0, kCount); }
// Not-a-number and infinities become the fallback.
inline double Real(double value, double fallback) {
  return std::isfinite(value) ? std::clamp(value, -kReal, kReal) : fallback;
}

}  // namespace InputLimits
