// The field scene as the floors below it see it.
#include "world/FieldControl.h"

TRuxFieldControl* FieldScene = nullptr;

void TRuxFieldControl::Reset() {
  TRuxScene::Reset();
  Started = false;
}
