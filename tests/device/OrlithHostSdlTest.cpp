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

// Synthetic key events reach the host as typed keys would: held state and key-down events,
// among them the keys of fast-forward and the screenshot.
TEST(OrlithHostSdl, SyntheticKeysArriveAsTypedKeys) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  struct KeyLog : IgnoreEvents {
    std::vector<int> Keys;
    void OnKeyDown(int key, bool) override { Keys.push_back(key); }
  } listener;
  EXPECT_FALSE(PushSyntheticKey(VirtualKey::Tab, true));  // No window system yet.
  std::unique_ptr<TOrlithHost> host = CreateSdlHost(false, false);
  const std::vector<int> keys = {VirtualKey::Tab, VirtualKey::F11, VirtualKey::PrintScreen,
                                 VirtualKey::Space, 'J'};
  for (int key : keys) EXPECT_TRUE(PushSyntheticKey(key, true)) << key;
  EXPECT_FALSE(PushSyntheticKey(7, true));  // No key of the keyboard has this code.
  host->ProcessEvents(listener);
  EXPECT_EQ(listener.Keys, keys);
  for (int key : keys) EXPECT_TRUE(host->IsKeyDown(key)) << key;
  EXPECT_TRUE(PushSyntheticKey(VirtualKey::Tab, false));
  host->ProcessEvents(listener);
  EXPECT_FALSE(host->IsKeyDown(VirtualKey::Tab));
  EXPECT_TRUE(host->IsKeyDown(VirtualKey::F11));
  EXPECT_EQ(host->PresentScale(), 1);
}

}  // namespace
