#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "device/OrlithHost.h"

namespace {

struct IgnoreEvents : TOrlithHostListener {
  void OnKeyDown(int, bool) override {}
  void OnCloseRequest() override {}
  void OnExpose() override {}
};

// The SDL host on SDL's off-screen video driver: opens, switches modes, presents and
// closes without a display.
TEST(OrlithHostSdl, RunsOnTheOffscreenDriver) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::unique_ptr<TOrlithHost> host = CreateSdlHost(false, true);
  IgnoreEvents listener;
  const std::vector<uint16_t> picture(320 * 240, 0xF800);
  host->SetTitle("Quest");
  host->Present(picture.data());
  host->ApplyScreenMode(true, false);
  host->Present(picture.data());
  host->ApplyScreenMode(false, false);
  host->ProcessEvents(listener);
  const uint64_t before = host->Milliseconds();
  host->Sleep(2);
  EXPECT_GE(host->Milliseconds(), before + 2);
  EXPECT_FALSE(host->IsKeyDown(VirtualKey::F12));
  host->CloseWindow();
  host->Present(picture.data());  // Nothing to show on any more; must not fail.
  EXPECT_FALSE(host->IsActive());
}

}  // namespace
