// Battle animations: the frames of cells cut from an animation picture, and
// the sounds and flashes timed to them.
#include "data/LD_Animation.h"

#include "data/Messages.h"

// These values match the defaults passed to the declarations in DescribeField below, so keep the
// two in step.
void TRuxAnimationTimingItem::Clear() {
  Frame = 0;
  Sound.Clear();
  FlashScope = 0;
  FlashRed = 31;
  FlashGreen = 31;
  FlashBlue = 31;
  FlashStrength = 31;
  Shake = 0;
}

// Maps a field ID in the file to its name and member. Any other ID declares nothing, and
// forReading is not used.
void TRuxAnimationTimingItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareInteger("Frame", &Frame, 0); break;
  case 2: field.DeclareRecord("Sound", &Sound); break;
  case 3: field.DeclareField("FlashScope", fkBlock, &FlashScope, 1); break;
  case 4: field.DeclareInteger("FlashRed", &FlashRed, 31); break;
  case 5: field.DeclareInteger("FlashGreen", &FlashGreen, 31); break;
  case 6: field.DeclareInteger("FlashBlue", &FlashBlue, 31); break;
  case 7: field.DeclareInteger("FlashStrength", &FlashStrength, 31); break;
  case 8: field.DeclareInteger("Shake", &Shake, 0); break;
  }
}

// Like the timing item, these values match the defaults declared in DescribeField.
void TRuxAnimationCellItem::Clear() {
  Visible = true;
  CellIndex = 0;
  X = 0;
  Y = 0;
  Zoom = 100;
  ToneRed = 100;
  ToneGreen = 100;
  ToneBlue = 100;
  Saturation = 100;
  Transparency = 0;
}

void TRuxAnimationCellItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareBool("Visible", &Visible, true); break;
  case 2: field.DeclareInteger("CellIndex", &CellIndex, 0); break;
  case 3: field.DeclareInteger("X", &X, 0); break;
  case 4: field.DeclareInteger("Y", &Y, 0); break;
  case 5: field.DeclareInteger("Zoom", &Zoom, 100); break;
  case 6: field.DeclareInteger("ToneRed", &ToneRed, 100); break;
  case 7: field.DeclareInteger("ToneGreen", &ToneGreen, 100); break;
  case 8: field.DeclareInteger("ToneBlue", &ToneBlue, 100); break;
  case 9: field.DeclareInteger("Saturation", &Saturation, 100); break;
  case 10: field.DeclareInteger("Transparency", &Transparency, 0); break;
  }
}

// Field 1 is the only field of a frame, and it holds the frame's cells.
void TRuxAnimationPatternItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  if (id == 1) field.DeclareCatalog("Cells", &Cells);
}

// Timings are emptied, and Anchor goes back to 2 (bottom).
void TRuxAnimationItem::Clear() {
  Name.clear();
  FileName.clear();
  Timings.Clear();
  Scope = 0;
  Anchor = 2;
  Frames.Clear();
  for (int32_t id = 1; id <= kDefaultFrameCount; ++id) Frames.GetOrCreate(id);
}

// The IDs are not consecutive (1, 2, 6, 9, 10, 12), and any ID outside them declares nothing.
void TRuxAnimationItem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 1: field.DeclareString("Name", &Name, true); break;
  case 2: field.DeclareString("FileName", &FileName, true); break;
  case 6: field.DeclareCatalog("Timings", &Timings); break;
  case 9: field.DeclareField("Scope", fkBlock, &Scope, 1); break;
  case 10: field.DeclareField("Anchor", fkBlock, &Anchor, 1); break;
  case 12: field.DeclareCatalog("Frames", &Frames); break;
  }
}

// Get looks an animation up by its ID, and GetAt by its position in the catalog. Both raise the
// same message when nothing is found.
TRuxAnimationItem& TRuxAnimation::Get(int32_t id) const {
  if (TRuxAnimationItem* animation = Find(id)) return *animation;
  throw ERuxError(Msg::kInvalidNameOfBattleAnimations);
}

TRuxAnimationItem& TRuxAnimation::GetAt(int position) const {
  if (TRuxAnimationItem* animation = Items(position)) return *animation;
  throw ERuxError(Msg::kInvalidNameOfBattleAnimations);
}
