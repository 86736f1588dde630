// The panorama: picture with wrap band, offsets, automatic scrolling, cells.
#include "world/LGD_Panorama.h"

#include <algorithm>

#include "base/GameFolders.h"
#include "base/GamePictures.h"
#include "world/LGD_Map.h"

TRuxgPanorama* RuxgPanorama = nullptr;

namespace {

// Floored: the result lies in 0..size-1 for any value, negative ones included.
int64_t FloorMod(int64_t value, int64_t size) {
  const int64_t r = value % size;
  return r < 0 ? r + size : r;
}

}  // namespace

void TRuxgPanorama::Clear() {
  OffsetX = OffsetY = 0;
  PictureWidth = PictureHeight = 0;
}

void TRuxgPanorama::LoadFromStream(TMemoryStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  LoadGraphic();
}

void TRuxgPanorama::LoadGraphic() {
  const std::string name = RuxgMap->UsesPanorama() ? RuxgMap->GetPanoramaName() : std::string();
  TOrlithSheet picture;
  picture.AutoSize = true;
  // A panorama that cannot be loaded is shown as the blank one of a map without a name.
  const bool loaded = !name.empty() && LoadGamePicture(picture, name) && picture.Width() > 0 &&
                      picture.Height() > 0;
  if (RuxgMap->UsesPanorama() && loaded) {
    PictureWidth = picture.Width();
    PictureHeight = picture.Height();
    Sheet.SetSize(PictureWidth + kBand, PictureHeight + kBand);
    Sheet.Clear();
    Sheet.Palette = picture.Palette;
    Sheet.CopyRect(0, 0, picture.GetRect(), picture);
    // A cell starting anywhere inside the picture is then one unbroken copy.
    Sheet.CopyRect(PictureWidth, 0, {0, 0, kBand, PictureHeight}, Sheet);
    Sheet.CopyRect(0, PictureHeight, {0, 0, PictureWidth + kBand, kBand}, Sheet);
    Sheet.UpdateColors();
  } else if (RuxgMap->UsesPanorama()) {
    PictureWidth = PictureHeight = kBand;
    Sheet.SetSize(2 * kBand, 2 * kBand);
    Sheet.Clear();
    Sheet.UpdateColors();
  } else {
    PictureWidth = PictureHeight = 0;
    Sheet.SetSize(0, 0);
  }
  Sheet.Transparent = false;
  FixedPosition();
}

void TRuxgPanorama::SetOffsetX(int64_t value) {
  OffsetX = PictureWidth > 0 ? int32_t(FloorMod(value, int64_t{PictureWidth} * 32)) : 0;
}

void TRuxgPanorama::SetOffsetY(int64_t value) {
  OffsetY = PictureHeight > 0 ? int32_t(FloorMod(value, int64_t{PictureHeight} * 32)) : 0;
}

void TRuxgPanorama::ScrollDown(int32_t amount) {
  if (RuxgMap->GetPanoramaVScroll()) SetOffsetY(int64_t{OffsetY} + amount);
  else FixedPosition();
}

void TRuxgPanorama::ScrollLeft(int32_t amount) {
  if (RuxgMap->GetPanoramaHScroll()) SetOffsetX(int64_t{OffsetX} - amount);
  else FixedPosition();
}

void TRuxgPanorama::ScrollRight(int32_t amount) {
  if (RuxgMap->GetPanoramaHScroll()) SetOffsetX(int64_t{OffsetX} + amount);
  else FixedPosition();
}

void TRuxgPanorama::ScrollUp(int32_t amount) {
  if (RuxgMap->GetPanoramaVScroll()) SetOffsetY(int64_t{OffsetY} - amount);
  else FixedPosition();
}

void TRuxgPanorama::Update() {
  // The square of a speed from game data could pass 32 bits: kept in 64 and
  // folded into the picture by SetOffset.
  if (RuxgMap->GetPanoramaHScroll() && RuxgMap->GetPanoramaHAuto()) {
    const int64_t s = RuxgMap->GetPanoramaHSpeed();
    if (s < 0) SetOffsetX(OffsetX + s * s);
    if (s > 0) SetOffsetX(OffsetX - s * s);
  }
  if (RuxgMap->GetPanoramaVScroll() && RuxgMap->GetPanoramaVAuto()) {
    const int64_t s = RuxgMap->GetPanoramaVSpeed();
    if (s < 0) SetOffsetY(OffsetY + s * s);
    if (s > 0) SetOffsetY(OffsetY - s * s);
  }
}

void TRuxgPanorama::FixedPosition() {
  // a: the map's scroll range in pixels; c: how far the picture pans over it.
  if (!RuxgMap->GetPanoramaHScroll() && !RuxgMap->LoopsHorizontally()) {
    const int64_t a = (int64_t{RuxgMap->Width()} - 20) * 16;
    const int64_t c = std::min<int64_t>(a, std::max<int64_t>(0, PictureWidth - 320));
    SetOffsetX(a == 0 ? 0 : c * RuxgMap->ScrollX * 2 / a);
  }
  if (!RuxgMap->GetPanoramaVScroll() && !RuxgMap->LoopsVertically()) {
    const int64_t a = (int64_t{RuxgMap->Height()} - 15) * 16;
    const int64_t c = std::min<int64_t>(a, std::max<int64_t>(0, PictureHeight - 240));
    SetOffsetY(a == 0 ? 0 : c * RuxgMap->ScrollY * 2 / a);
  }
}

void TRuxgPanorama::DrawCell(TOrlithBoard& board, int x, int y, int shakeY, int shakeX) {
  if (!RuxgMap->UsesPanorama() || PictureWidth < 1 || PictureHeight < 1) return;
  // Cells left of or above the screen, and pictures narrower than it, give
  // negative sums: the floored remainder keeps the source inside the picture.
  const int sx = int(FloorMod(int64_t{OffsetX} / 32 + PictureWidth + x - shakeX, PictureWidth));
  const int sy = int(FloorMod(int64_t{OffsetY} / 32 + PictureHeight + y - shakeY, PictureHeight));
  board.Draw(x, y, {sx, sy, sx + kBand, sy + kBand}, Sheet);
}
