// What the display and the input reader need from the machine: a window that shows the
// screen board, a millisecond clock, window events, and the state of keys and gamepad.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Key codes as the input reader's key table and the display's key bindings know them.
namespace VirtualKey {
inline constexpr int LeftButton = 1, RightButton = 2, Tab = 9, Enter = 13, Shift = 16, Control = 17,
                     Alt = 18, Escape = 27, Space = 32, Left = 37, Up = 38, Right = 39, Down = 40,
                     PrintScreen = 44, Insert = 45, Numpad0 = 96, Numpad2 = 98, Numpad4 = 100,
                     Numpad6 = 102, Numpad8 = 104, F1 = 112, F4 = 115, F5 = 116, F9 = 120,
                     F10 = 121, F11 = 122, F12 = 123;
inline constexpr int kCount = 256;
}  // namespace VirtualKey

// Buttons of a gamepad by their usual names; bit n of a button set is button n.
namespace PadButton {
inline constexpr int A = 0, B = 1, X = 2, Y = 3, LeftShoulder = 4, RightShoulder = 5, Back = 6,
                     Start = 7;
inline constexpr int kCount = 8;
}  // namespace PadButton

// The first gamepad, as a joystick: positions 0..65535 with the centre at 32767,
// bit n of Buttons is button n + 1 (1 decision, 2 cancel, 3 decision, 4 fast-forward).
struct TOrlithJoystick {
  uint32_t X = 32767;
  uint32_t Y = 32767;
  uint32_t Buttons = 0;
};

// Receives the window events that ProcessEvents dispatches.
class TOrlithHostListener {
public:
  virtual ~TOrlithHostListener() = default;
  virtual void OnKeyDown(int virtualKey, bool altHeld) = 0;
  // Someone asked the window to close (its close button, the system).
  virtual void OnCloseRequest() = 0;
  // The window's content was lost and must be presented again.
  virtual void OnExpose() = 0;
};

// Everything except the reads marked thread-safe is called on the main thread only.
class TOrlithHost {
public:
  virtual ~TOrlithHost() = default;

  // Milliseconds since an arbitrary start; 64 bits, so it never wraps.
  virtual uint64_t Milliseconds() = 0;
  virtual void Sleep(int milliseconds) = 0;
  // Handles every pending window event, calling the listener for those it cares about.
  virtual void ProcessEvents(TOrlithHostListener& listener) = 0;
  // Blocks until some window event is pending.
  virtual void WaitEvent() = 0;

  // Window of 320 x 240 (640 x 480 with zoom), or the desktop in full screen with the
  // picture scaled by the largest whole factor and centred on black.
  virtual void ApplyScreenMode(bool fullScreen, bool zoom) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  // Shows a 320 x 240 RGB565 picture.
  virtual void Present(const uint16_t* pixels) = 0;
  // The window still shows the picture of the last Present as it showed it then: nothing
  // since (an expose, a resize, another screen mode or scaling) may have spoilt it. The
  // same picture then need not be presented again. False when the host cannot tell.
  virtual bool ShowsLastPicture() const { return false; }
  // The whole factor by which Present scales the picture at present.
  virtual int PresentScale() const { return 1; }
  // The window's factor when zoomed (F5 switches between 1x and it); applied at the next
  // ApplyScreenMode. The largest factor whose window fits on the desktop.
  virtual void SetWindowScale(int /*scale*/) {}
  virtual int LargestWindowScale() const { return 2; }
  // Smooth (bilinear) or sharp (nearest-neighbour) scaling of the picture.
  virtual void SetSmoothScaling(bool /*smooth*/) {}
  // Which gamepad buttons (PadButton bit sets) are joystick buttons 1 (and 3), 2 and 4.
  virtual void SetGamepadButtons(uint32_t /*decision*/, uint32_t /*cancel*/,
                                 uint32_t /*fastForward*/) {}
  // Thread-safe: the gamepad's buttons held now, as a PadButton bit set.
  virtual uint32_t ReadPadButtons() const { return 0; }
  // Removes the window for good; Present does nothing afterwards.
  virtual void CloseWindow() = 0;
  virtual void ShowError(const std::string& title, const std::string& message) = 0;

  // Thread-safe: the input reader samples these on its own thread.
  virtual bool IsActive() const = 0;
  virtual bool IsKeyDown(int virtualKey) const = 0;
  // False when no gamepad can be read.
  virtual bool ReadJoystick(TOrlithJoystick& joystick) const = 0;
};

// The SDL window; throws std::runtime_error with SDL's message when it cannot be opened.
std::unique_ptr<TOrlithHost> CreateSdlHost(bool fullScreen, bool zoom);
// A message box without owner, for failures before any window exists.
void ShowStartupMessage(const std::string& caption, const std::string& text);
// A gamepad that exists only inside SDL's joystick layer and that its game-controller
// layer maps as it maps a real one: tests drive the real window's gamepad paths with it.
// Its controls may be set from any thread; the window sees them at its next events.
class TVirtualGamepad {
public:
  virtual ~TVirtualGamepad() = default;
  // A PadButton held or let go.
  virtual void SetButton(int padButton, bool down) = 0;
  // The d-pad: 0 centred, 2 down, 4 left, 6 right, 8 up.
  virtual void SetDpad(int direction) = 0;
  // The left stick, each axis -32768..32767 (0 centred).
  virtual void SetStick(int x, int y) = 0;
};
// Attaches a virtual gamepad; null (with SDL's message in `error`) when SDL cannot.
std::unique_ptr<TVirtualGamepad> AttachVirtualGamepad(std::string* error = nullptr);
// Puts a key event into the window's event queue as if the key had been pressed or
// released (tests drive a real window this way). False when there is no window system
// running or the key has no counterpart on the keyboard.
bool PushSyntheticKey(int virtualKey, bool down);
