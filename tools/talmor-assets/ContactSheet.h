// One true-colour overview picture of every drawn picture, labelled, for people to look at.
#pragma once

#include <string>
#include <vector>

#include "Font.h"
#include "ImageFiles.h"
#include "Picture.h"

namespace art {

struct TLabelledPicture {
  std::string Label;
  const TPicture* Picture;
  bool Transparent;  // Colour index 0 shown as a checkerboard.
  int Zoom = 1;
};

class TRgbCanvas {
public:
  TRgbCanvas(int w, int h, TRgb fill) : m_w(w), m_h(h), m_px(size_t(w) * h, fill) {}
  void Set(int x, int y, TRgb c) {
    if (x >= 0 && y >= 0 && x < m_w && y < m_h) m_px[size_t(y) * m_w + x] = c;
  }
  int Width() const { return m_w; }
  int Height() const { return m_h; }

  // Truecolour: the overview mixes the palettes of all pictures.
  TBytes EncodePng() const {
    TBytes rgb;
    rgb.reserve(m_px.size() * 3);
    for (const TRgb& c : m_px) rgb.insert(rgb.end(), {c.R, c.G, c.B});
    return EncodeRgbPng(m_w, m_h, rgb.data());
  }

private:
  int m_w, m_h;
  std::vector<TRgb> m_px;
};

// Lays the pictures out in shelves, left to right, each under its label.
inline TBytes ComposeContactSheet(const std::vector<TLabelledPicture>& items, int width = 1024) {
  const int gap = 8, labelH = 12;
  struct TPlace {
    int X, Y;
  };
  std::vector<TPlace> places;
  int x = gap, y = gap, shelf = 0;
  for (const auto& it : items) {
    const int w = std::max(it.Picture->Width() * it.Zoom, TextWidth(it.Label, 1));
    const int h = it.Picture->Height() * it.Zoom + labelH;
    if (x + w + gap > width) x = gap, y += shelf + gap, shelf = 0;
    places.push_back({x, y});
    x += w + gap;
    shelf = std::max(shelf, h);
  }
  const TRgb back = Hex(0x2a2733);
  TRgbCanvas canvas(width, y + shelf + gap, back);
  for (size_t n = 0; n < items.size(); ++n) {
    const auto& it = items[n];
    const TPicture& pic = *it.Picture;
    // Label in the shared palette's white.
    TPicture text(std::max(1, TextWidth(it.Label, 1) + 1), 8);
    DrawText(text, 0, 0, it.Label, 1, White);
    for (int j = 0; j < text.Height(); ++j)
      for (int i = 0; i < text.Width(); ++i)
        if (text.At(i, j)) canvas.Set(places[n].X + i, places[n].Y + j, Hex(0xe8e0d0));
    const int oy = places[n].Y + labelH;
    for (int j = 0; j < pic.Height() * it.Zoom; ++j)
      for (int i = 0; i < pic.Width() * it.Zoom; ++i) {
        const uint8_t c = pic.At(i / it.Zoom, j / it.Zoom);
        TRgb rgb = pic.Palette[c];
        if (c == 0 && it.Transparent) rgb = ((i / 4 + j / 4) % 2) ? Hex(0x4a4656) : Hex(0x3c3848);
        canvas.Set(places[n].X + i, oy + j, rgb);
      }
  }
  return canvas.EncodePng();
}

}  // namespace art
