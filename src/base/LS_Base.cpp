// The base of the nine scenes: the boards of a transition and the helpers that run
// frames while a scene blocks (fades, flashes, transitions).
#include "base/LS_Base.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/ScreenTransition.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithDraw.h"

// Null until the shell sets it; RunTransition then keeps its default focus.
void (*PlayerScreenPosition)(int& x, int& y) = nullptr;

namespace {

// Owns the installed scene objects, indexed by Scene number; an empty slot gives null from
// SceneObject.
std::array<std::unique_ptr<TRuxScene>, kSceneCount> scenes;

// Drawing is skipped while the frame clock lags by half of MaxLag or more.
bool MayDraw() { return OrlithDraw->FrameLag() < OrlithDraw->MaxLag() / 2; }

TOrlithRect WholeScreen() {
  return {0, 0, TOrlithBoard::kScreenWidth, TOrlithBoard::kScreenHeight};
}

}  // namespace

TRuxScene* SceneObject(int scene) {
  return scene >= 0 && scene < kSceneCount ? scenes[scene].get() : nullptr;
}

void SetSceneObject(int scene, std::unique_ptr<TRuxScene> object) {
  if (scene >= 0 && scene < kSceneCount) scenes[scene] = std::move(object);
}

TRuxScene::TRuxScene() = default;

void TRuxScene::Reset() {
  OldScreen.Clear();
  NewScreen.Clear();
}

void TRuxScene::IdleFrame() {
  // After the window has closed there is no board: the wait then ends the program.
  if (OrlithDraw->ScreenBoard() && MayDraw()) {
    Draw();
    OrlithDraw->Present();
  }
  // The wait runs even when drawing is skipped, so the frame pace holds while the clock lags.
  OrlithDraw->WaitFrame();
}

void TRuxScene::Finish() {
  if (OrlithDraw->ScreenBoard()) {
    Draw();
    OrlithDraw->Present();
  }
  MultiInput->Flush();
}

void TRuxScene::FadeIn(double step) {
  if (TOrlithBoard* board = OrlithDraw->ScreenBoard()) {
    // The level is kept as a double so that fractional steps add up, and only its truncation
    // reaches the board. With step 3 from 0, the brightness reads 3, 6, ..., 99, then 100 on the
    // 34th frame (102 clamped).
    double level = board->Brightness;
    while (board->Brightness < 100) {
      level += step;
      board->Brightness = static_cast<int>(std::min(100.0, std::trunc(level)));
      IdleFrame();
    }
  }
  Finish();
}

void TRuxScene::FadeOut(double step) {
  if (TOrlithBoard* board = OrlithDraw->ScreenBoard()) {
    double level = board->Brightness;
    while (board->Brightness > 0) {
      level -= step;
      board->Brightness = static_cast<int>(std::max(0.0, std::trunc(level)));
      IdleFrame();
    }
  }
  Finish();
}

void TRuxScene::FlashScreen() {
  // Each pass sets brightness 200, 190, ..., 110 over ten frames; the brightness is then reset to
  // 100.
  for (int pass = 0; pass < 2; ++pass)
    for (int frame = 0; frame < 10; ++frame) {
      if (TOrlithBoard* board = OrlithDraw->ScreenBoard()) board->Brightness = 200 - 10 * frame;
      IdleFrame();
    }
  if (TOrlithBoard* board = OrlithDraw->ScreenBoard()) board->Brightness = 100;
  Finish();
}

void TRuxScene::ShowScreen(int transition) {
  if (TOrlithBoard* screen = OrlithDraw->ScreenBoard()) {
    // A fade keeps the current brightness: RunTransition fades in from it, or cross-fades when it
    // is already 100.
    if (transition != ScreenTransition::kFade) screen->Brightness = 100;
    // OldScreen takes the picture now shown and NewScreen the scene's new one; the old picture is
    // put back so the transition starts from what the player saw.
    OldScreen.CopyBoard(0, 0, WholeScreen(), *screen);
    Draw();
    NewScreen.CopyBoard(0, 0, WholeScreen(), *screen);
    screen->CopyBoard(0, 0, WholeScreen(), OldScreen);
  }
  RunTransition(true, transition);
  MultiInput->Flush();
}

void TRuxScene::EraseScreen(int transition) {
  if (TOrlithBoard* screen = OrlithDraw->ScreenBoard()) {
    Draw();
    OldScreen.CopyBoard(0, 0, WholeScreen(), *screen);
  }
  // The transition reveals a cleared board in place of the scene.
  NewScreen.Clear();
  RunTransition(false, transition);
  if (TOrlithBoard* screen = OrlithDraw->ScreenBoard()) {
    // The scene's picture is redrawn but kept at brightness 0.
    screen->Brightness = 0;
    Draw();
  }
  MultiInput->Flush();
}

void TRuxScene::CrossFade() {
  // Each of the kPasses frames composes a blend of the two boards; the wait runs even when the
  // frame is not drawn.
  for (int pass = 0; pass < ScreenTransition::kPasses; ++pass) {
    TOrlithBoard* screen = OrlithDraw->ScreenBoard();
    if (screen && MayDraw()) {
      ScreenTransition::ComposeCrossFade(pass, OldScreen, NewScreen, *screen);
      OrlithDraw->Present();
    }
    OrlithDraw->WaitFrame();
  }
  MultiInput->Flush();
}

void TRuxScene::RunTransition(bool showing, int transition) {
  using namespace ScreenTransition;
  if (transition == kFade) {
    const TOrlithBoard* screen = OrlithDraw->ScreenBoard();
    // Fade uses step 3: hiding fades out, and showing cross-fades when the screen is already fully
    // bright, else fades in.
    if (!showing) FadeOut(3);
    else if (screen && screen->Brightness >= 100) CrossFade();
    else FadeIn(3);
    return;
  }
  if (transition == kInstant) {
    if (TOrlithBoard* screen = OrlithDraw->ScreenBoard()) {
      // Instant shows NewScreen in one present, without waiting a frame.
      screen->CopyBoard(0, 0, WholeScreen(), NewScreen);
      OrlithDraw->Present();
    }
    return;
  }
  std::vector<int> blockOrder;
  if (transition >= kRandomBlocks && transition <= kBlocksUp) blockOrder = BlockOrder(transition);
  // The focus defaults to 160,120 unless the hook moves it; only Compose uses it.
  int focusX = 160;
  int focusY = 120;
  if (PlayerScreenPosition) PlayerScreenPosition(focusX, focusY);
  for (int pass = 0; pass < kPasses; ++pass) {
    TOrlithBoard* screen = OrlithDraw->ScreenBoard();
    if (screen) {
      // Transitions 1..8 copy in every pass, so that skipped frames lose nothing.
      if (transition >= 1 && transition <= 8)
        CopyPart(transition, showing, pass, blockOrder, NewScreen, *screen);
      // Transitions 9..18 are composed onto the screen only on frames that are drawn; numbers
      // outside 1..18 still wait out every pass.
      if (transition >= 1 && transition <= 18 && MayDraw()) {
        if (transition >= 9)
          Compose(transition, showing, pass, OldScreen, NewScreen, focusX, focusY, *screen);
        OrlithDraw->Present();
      }
    }
    OrlithDraw->WaitFrame();
  }
}
