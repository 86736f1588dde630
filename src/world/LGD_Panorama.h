// The panorama: the parallax picture behind map cells that their lower tile
// does not cover, scrolling with the map at half its speed, by itself, or fixed.
#pragma once

#include <cstdint>

#include "data/Catalog.h"
#include "device/OrlithSheet.h"

class TRuxgPanorama final : public TCatalogBaseItem {
public:
  static constexpr int kBand = 16;  // Wrap band right of and below the picture.

  TRuxgPanorama() { Clear(); }

  // Offsets and size to 0; the sheet is left as it is.
  void Clear() override;
  // Saved as an empty record: nothing of it outlives the map it belongs to.
  void DescribeField(int, TCatalogVarData&, bool) override {}
  // The read only clears; then the picture is loaded again.
  void LoadFromStream(TMemoryStream& stream) override;

  // Loads the picture the game map's settings name (through the resource
  // lookup; the decoder's error passes on), a black 16 x 16 picture for a
  // panorama without a name, none when the map uses no panorama; then
  // FixedPosition.
  void LoadGraphic();
  // Within 0 .. size x 32 - 1, whatever the value; 0 without a picture.
  void SetOffsetX(int64_t value);
  void SetOffsetY(int64_t value);
  // Map scroll amounts in 1/16 pixel: a panorama scrolling with the map
  // moves by them in 1/32 pixel; one that does not is placed by FixedPosition.
  void ScrollDown(int32_t amount);
  void ScrollLeft(int32_t amount);
  void ScrollRight(int32_t amount);
  void ScrollUp(int32_t amount);
  // Automatic scrolling, once per field frame: speed s moves s x s / 32 pixel.
  void Update();
  // On an axis where neither the panorama scrolls with the map nor the map
  // loops: pans in proportion to the map's scroll position.
  void FixedPosition();
  // The 16 x 16 piece behind the cell whose screen position is (x, y); the
  // shake is taken back out so that the panorama stays still while the map shakes.
  void DrawCell(TOrlithBoard& board, int x, int y, int shakeY, int shakeX);

  int32_t OffsetX, OffsetY;  // 1/32 pixel.
  int32_t PictureWidth, PictureHeight;
  // The picture with its wrap band: (width + 16) x (height + 16).
  TOrlithSheet Sheet;
};

// The one instance, created by the save-data container.
extern TRuxgPanorama* RuxgPanorama;
