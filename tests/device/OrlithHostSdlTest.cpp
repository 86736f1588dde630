#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "device/MultiInput.h"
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
  EXPECT_FALSE(host->ShowsLastPicture());  // Nothing shown yet.
  host->Present(picture.data());
  EXPECT_TRUE(host->ShowsLastPicture());
  host->ApplyScreenMode(true, false);
  EXPECT_FALSE(host->ShowsLastPicture());  // A new mode must be drawn anew.
  host->Present(picture.data());
  host->SetSmoothScaling(false);  // As it was: the picture stands.
  EXPECT_TRUE(host->ShowsLastPicture());
  host->SetSmoothScaling(true);
  EXPECT_FALSE(host->ShowsLastPicture());
  // The window's own news of the new size comes later, among its events, when the
  // picture may have been presented already at the old size.
  host->ProcessEvents(listener);
  host->ApplyScreenMode(false, false);
  host->Present(picture.data());
  EXPECT_TRUE(host->ShowsLastPicture());
  host->ProcessEvents(listener);
  EXPECT_FALSE(host->ShowsLastPicture());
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

namespace {

struct KeyLog : TOrlithHostListener {
  std::vector<int> Keys;
  void OnKeyDown(int key, bool) override { Keys.push_back(key); }
  void OnCloseRequest() override {}
  void OnExpose() override {}
};

// A gamepad attached to SDL's joystick layer reaches the window through the game-controller
// layer as a real one would: stick and d-pad as directions, the buttons as the player bound
// them (decision, cancel, fast-forward), read by the game's input reader; Back stands for F1.
TEST(OrlithHostSdl, AVirtualGamepadDrivesTheRealWindow) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  // The dummy driver's window never has the keyboard focus, without which SDL drops gamepad
  // input.
  ::setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  std::string error;
  std::unique_ptr<TVirtualGamepad> pad = AttachVirtualGamepad(&error);
  ASSERT_NE(pad, nullptr) << error;
  std::unique_ptr<TOrlithHost> host = CreateSdlHost(false, false);
  KeyLog listener;
  host->ProcessEvents(listener);
  TMultiInput input(*host, false);
  const auto read = [&] {
    host->ProcessEvents(listener);
    input.Sample();
    input.Poll();
  };
  struct Case {
    const char* name;
    std::function<void(bool)> act;  // Press (true) or let go (false).
    int dir4;                       // The game's direction while held.
    uint16_t press;                 // The game's buttons while held.
    uint32_t joystickButtons;       // Joystick buttons 1 decision, 2 cancel, 4 fast-forward.
  };
  const auto bit = [](int button) { return uint16_t(1u << button); };
  const auto button = [&](int which) {
    return [&, which](bool down) { pad->SetButton(which, down); };
  };
  const Case cases[] = {
      {"d-pad down", [&](bool on) { pad->SetDpad(on ? 2 : 0); }, 2, bit(InputButton::Down), 0},
      {"d-pad left", [&](bool on) { pad->SetDpad(on ? 4 : 0); }, 4, bit(InputButton::Left), 0},
      {"stick right", [&](bool on) { pad->SetStick(on ? 32767 : 0, 0); }, 6,
       bit(InputButton::Right), 0},
      {"stick up", [&](bool on) { pad->SetStick(0, on ? -32768 : 0); }, 8, bit(InputButton::Up), 0},
      {"stick barely moved", [&](bool on) { pad->SetStick(on ? 6000 : 0, 0); }, 0, 0, 0},
      {"A", button(PadButton::A), 0, bit(InputButton::Decision), 1},
      {"X", button(PadButton::X), 0, bit(InputButton::Decision), 1},
      {"B", button(PadButton::B), 0, bit(InputButton::Cancel), 2},
      {"right shoulder", button(PadButton::RightShoulder), 0, 0, 8},
      {"Y, bound to nothing", button(PadButton::Y), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act(true);
    read();
    EXPECT_EQ(input.Dir4(), c.dir4);
    EXPECT_EQ(input.Press(), c.press);
    TOrlithJoystick joystick;
    ASSERT_TRUE(host->ReadJoystick(joystick));
    EXPECT_EQ(joystick.Buttons, c.joystickButtons);
    c.act(false);
    read();
    EXPECT_EQ(input.Press(), 0);
    EXPECT_EQ(input.Dir4(), 0);
  }

  // Rebound as the settings screen does: Y decides, A does nothing, LB fast-forwards.
  host->SetGamepadButtons(1u << PadButton::Y, 1u << PadButton::B, 1u << PadButton::LeftShoulder);
  pad->SetButton(PadButton::Y, true);
  pad->SetButton(PadButton::LeftShoulder, true);
  read();
  EXPECT_EQ(input.Press(), bit(InputButton::Decision));
  EXPECT_EQ(host->ReadPadButtons(), 1u << PadButton::Y | 1u << PadButton::LeftShoulder);
  TOrlithJoystick joystick;
  ASSERT_TRUE(host->ReadJoystick(joystick));
  EXPECT_EQ(joystick.Buttons, 1u | 8u);
  pad->SetButton(PadButton::Y, false);
  pad->SetButton(PadButton::LeftShoulder, false);
  pad->SetButton(PadButton::A, true);
  read();
  EXPECT_EQ(input.Press(), 0);
  pad->SetButton(PadButton::A, false);

  // Back is F1, once per press.
  listener.Keys.clear();
  pad->SetButton(PadButton::Back, true);
  read();
  pad->SetButton(PadButton::Back, false);
  read();
  EXPECT_EQ(listener.Keys, std::vector<int>{VirtualKey::F1});

  // A gamepad gone is no gamepad; one attached again is found.
  pad.reset();
  read();
  EXPECT_FALSE(host->ReadJoystick(joystick));
  pad = AttachVirtualGamepad(&error);
  ASSERT_NE(pad, nullptr) << error;
  pad->SetButton(PadButton::B, true);
  read();
  read();
  EXPECT_EQ(input.Press(), bit(InputButton::Cancel));
}

}  // namespace
