// Shaded shapes for the larger hand-composed pictures (faces, monsters): flat pixel-art bands
// of a ramp, lit from the top left, with polygons for limbs, wings and hair.
#pragma once

#include <cmath>
#include <vector>

#include "Picture.h"

namespace art {

// A ramp of colours from dark to light.
using TRamp = std::vector<uint8_t>;

inline uint8_t Band(const TRamp& ramp, double light) {
  light = std::clamp(light, 0.0, 0.999);
  return ramp[size_t(light * ramp.size())];
}

// An ellipse shaded as a dome: brighter toward the top-left.
inline void ShadedEllipse(TPicture& pic, double cx, double cy, double rx, double ry,
                          const TRamp& ramp, double bias = 0.0, int belowY = 1 << 20) {
  for (int y = int(cy - ry) - 1; y <= std::min(belowY - 1, int(cy + ry) + 1); ++y)
    for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      const double d2 = dx * dx + dy * dy;
      if (d2 > 1.0) continue;
      const double dz = std::sqrt(1.0 - d2);
      const double light = 0.55 * (-0.5 * dx - 0.6 * dy + 0.62 * dz) + 0.45 + bias;
      pic.Set(x, y, Band(ramp, light));
    }
}

struct TPoint {
  double X, Y;
};

inline bool InPolygon(const std::vector<TPoint>& pts, double x, double y) {
  bool in = false;
  for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
    if ((pts[i].Y > y) != (pts[j].Y > y) &&
        x < (pts[j].X - pts[i].X) * (y - pts[i].Y) / (pts[j].Y - pts[i].Y) + pts[i].X)
      in = !in;
  }
  return in;
}

inline void FillPolygon(TPicture& pic, const std::vector<TPoint>& pts, uint8_t color) {
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (auto& p : pts)
    minX = std::min(minX, p.X), maxX = std::max(maxX, p.X), minY = std::min(minY, p.Y),
    maxY = std::max(maxY, p.Y);
  for (int y = int(minY) - 1; y <= int(maxY) + 1; ++y)
    for (int x = int(minX) - 1; x <= int(maxX) + 1; ++x)
      if (InPolygon(pts, x + 0.5, y + 0.5)) pic.Set(x, y, color);
}

// A polygon shaded by height: lighter at the top, darker at the bottom.
inline void ShadedPolygon(TPicture& pic, const std::vector<TPoint>& pts, const TRamp& ramp) {
  double minY = 1e9, maxY = -1e9;
  for (auto& p : pts) minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
  double minX = 1e9, maxX = -1e9;
  for (auto& p : pts) minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
  for (int y = int(minY) - 1; y <= int(maxY) + 1; ++y)
    for (int x = int(minX) - 1; x <= int(maxX) + 1; ++x)
      if (InPolygon(pts, x + 0.5, y + 0.5)) {
        const double t = 1.0 - (y - minY) / std::max(1.0, maxY - minY);
        const double s = 1.0 - (x - minX) / std::max(1.0, maxX - minX);
        pic.Set(x, y, Band(ramp, 0.25 + 0.5 * t + 0.2 * s));
      }
}

inline void ThickLine(TPicture& pic, double x0, double y0, double x1, double y1, double r,
                      uint8_t c) {
  const double len = std::hypot(x1 - x0, y1 - y0);
  const int steps = std::max(1, int(len * 2));
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    pic.FillEllipse(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r, r, c);
  }
}

// Outlines everything drawn in a picture, then gives the lower-right outline a softer tone.
inline void InkOutline(TPicture& pic) { pic.Outline(0, 0, pic.Width(), pic.Height(), Ink); }

}  // namespace art
