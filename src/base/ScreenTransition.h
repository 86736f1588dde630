// The pictures of the twenty screen transitions, pass by pass, composed from the
// picture before (old) and the picture after (new) onto the screen board.
#pragma once

#include <vector>

#include "device/OrlithSheet.h"

namespace ScreenTransition {

inline constexpr int kFade = 0, kRandomBlocks = 1, kBlocksDown = 2, kBlocksUp = 3, kBlinds = 4,
                     kZoom = 16, kMosaic = 17, kWave = 18, kInstant = 19;
inline constexpr int kPasses = 41;
inline constexpr int kBlockCount = 4800;  // 4 x 4 blocks of the 320 x 240 screen.
inline constexpr int kBlocksPerPass = 120;

// The order in which transitions 1..3 copy their blocks; draws random numbers.
std::vector<int> BlockOrder(int transition);

// The incremental copies of transitions 1..8 from new for pass i; every pass makes
// them, presented or not.
void CopyPart(int transition, bool showing, int pass, const std::vector<int>& blockOrder,
              const TOrlithBoard& newScreen, TOrlithBoard& screen);

// The whole picture of transitions 9..18 for pass i. (focusX, focusY) is the point that
// transition 16 zooms at. Transition 17 draws a random number.
void Compose(int transition, bool showing, int pass, const TOrlithBoard& oldScreen,
             const TOrlithBoard& newScreen, int focusX, int focusY, TOrlithBoard& screen);

// Pass i of the cross-fade from old to new (i = 40 gives new exactly).
void ComposeCrossFade(int pass, const TOrlithBoard& oldScreen, const TOrlithBoard& newScreen,
                      TOrlithBoard& screen);

}  // namespace ScreenTransition
