// The SDL window behind TOrlithHost: the only file that uses SDL video, events and
// gamepads.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <utility>

#include "device/OrlithHost.h"
#include "device/OrlithPlatform.h"
#include "device/OrlithSheet.h"

namespace {

// The controller buttons behind the player's pad buttons, in PadButton's order.
constexpr SDL_GameControllerButton kPadButtons[PadButton::kCount] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START};

// The board's size in game pixels: Present reads its picture as rows of 320 RGB565 pixels, 240
// rows in all, and every scale factor below divides the output by these.
constexpr int kBoardWidth = 320;
constexpr int kBoardHeight = 240;

// Maps an SDL keycode to the VirtualKey numbering: letters become the upper-case ASCII codes
// 'A'..'Z', digits '0'..'9', and F1..F12 become 112..123 by their offset from SDLK_F1. Every key
// not listed gives 0, which SetKey ignores and for which Dispatch calls no listener.
int ToVirtualKey(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return VirtualKey::F1 + (key - SDLK_F1);
  switch (key) {
  // Both Return keys and the keypad's Enter count as one Enter key, as both Shift, Control and Alt
  // keys do below.
  case SDLK_RETURN:
  case SDLK_KP_ENTER:
  case SDLK_RETURN2: return VirtualKey::Enter;
  case SDLK_LSHIFT:
  case SDLK_RSHIFT: return VirtualKey::Shift;
  case SDLK_LCTRL:
  case SDLK_RCTRL: return VirtualKey::Control;
  case SDLK_LALT:
  case SDLK_RALT: return VirtualKey::Alt;
  case SDLK_ESCAPE: return VirtualKey::Escape;
  case SDLK_TAB: return VirtualKey::Tab;
  case SDLK_PRINTSCREEN: return VirtualKey::PrintScreen;
  case SDLK_SPACE: return VirtualKey::Space;
  case SDLK_LEFT: return VirtualKey::Left;
  case SDLK_UP: return VirtualKey::Up;
  case SDLK_RIGHT: return VirtualKey::Right;
  case SDLK_DOWN: return VirtualKey::Down;
  case SDLK_INSERT: return VirtualKey::Insert;
  case SDLK_KP_0: return VirtualKey::Numpad0;
  case SDLK_KP_2: return VirtualKey::Numpad2;
  case SDLK_KP_4: return VirtualKey::Numpad4;
  case SDLK_KP_6: return VirtualKey::Numpad6;
  case SDLK_KP_8: return VirtualKey::Numpad8;
  default: return 0;
  }
}

// The free function is a template argument, so each pointer type below carries no stored deleter
// and frees its object with the matching SDL call.
template <typename T, void (*Free)(T*)>
struct SdlDeleter {
  void operator()(T* object) const { Free(object); }
};
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter<SDL_Window, SDL_DestroyWindow>>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter<SDL_Renderer, SDL_DestroyRenderer>>;
using TexturePtr = std::unique_ptr<SDL_Texture, SdlDeleter<SDL_Texture, SDL_DestroyTexture>>;
using ControllerPtr =
    std::unique_ptr<SDL_GameController, SdlDeleter<SDL_GameController, SDL_GameControllerClose>>;

// SDL's video and gamepad subsystems, held for the life of the host.
class TSdlVideo {
public:
  // Throws with SDL's message when either subsystem fails, so a host is never built without video
  // and gamepads.
  TSdlVideo() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
      throw std::runtime_error(SDL_GetError());
  }
  // Quits exactly the subsystems the constructor started, so this host's start and end stay paired
  // with those of anything else that starts them too, such as AttachVirtualGamepad.
  ~TSdlVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER); }
  TSdlVideo(const TSdlVideo&) = delete;
  TSdlVideo& operator=(const TSdlVideo&) = delete;
};

class TOrlithHostSdl final : public TOrlithHost {
public:
  // The window starts hidden at 1x, or 2x when zoomed; ApplyScreenMode at the end of the
  // constructor sizes it by m_windowScale, shows it and raises it.
  TOrlithHostSdl(bool fullScreen, bool zoom)
      : m_window(SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  kBoardWidth * (zoom ? 2 : 1), kBoardHeight * (zoom ? 2 : 1),
                                  SDL_WINDOW_HIDDEN)) {
    if (!m_window) throw std::runtime_error(SDL_GetError());
    // The software renderer draws into the window's surface, which SDL would otherwise back
    // with a texture of a hardware renderer: that maps the whole 3D driver (on a machine
    // without a GPU, a software rasteriser of 60 MB and more) only to copy a picture. Its
    // own surface (shared memory on X11) is what the software renderer is for.
    const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // Only when the user asked for the software renderer by hint is framebuffer acceleration
    // turned off before the first try.
    if (wanted && SDL_strcasecmp(wanted, "software") == 0)
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // An accelerated renderer is tried first; if none can be made, framebuffer acceleration is
    // turned off and the software renderer tried, and failing both throws.
    m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, SDL_RENDERER_ACCELERATED));
    if (!m_renderer) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!m_renderer) throw std::runtime_error(SDL_GetError());
    // Whole-factor scaling with square pixels; read when the texture is created.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // A software renderer scales a texture of another format than the window's through a
    // slow general path (milliseconds a frame): there the picture is widened to 32 bits
    // here, and only scaled there.
    SDL_RendererInfo info{};
    // True only when the renderer's info could be read and says software; otherwise the picture
    // goes to the texture in its own 16-bit format.
    m_widen = SDL_GetRendererInfo(m_renderer.get(), &info) == 0 &&
              (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    m_texture.reset(SDL_CreateTexture(m_renderer.get(),
                                      m_widen ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565,
                                      SDL_TEXTUREACCESS_STREAMING, kBoardWidth, kBoardHeight));
    // Throws when no texture can be made; the window and renderer built so far are freed by their
    // smart pointers.
    if (!m_texture) throw std::runtime_error(SDL_GetError());
    // The controller is opened before the window is shown, so ReadJoystick already answers for a
    // pad plugged in at start.
    OpenFirstController();
    ApplyScreenMode(fullScreen, zoom);
  }

  uint64_t Milliseconds() override { return PlatformMilliseconds(); }
  void Sleep(int milliseconds) override { PlatformSleep(milliseconds); }

  // Drains the whole queue on each call; events that can spoil the picture clear m_showsLast
  // before the listener sees them.
  void ProcessEvents(TOrlithHostListener& listener) override {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      // Whatever happens to the window (exposed, resized, shown again) or to the renderer
      // (its targets or device lost), its picture is drawn anew at the next Present.
      if (event.type == SDL_WINDOWEVENT || event.type == SDL_RENDER_TARGETS_RESET ||
          event.type == SDL_RENDER_DEVICE_RESET)
        m_showsLast = false;
      Dispatch(event, listener);
    }
  }

  // Passing null waits for an event without taking it off the queue, so the next ProcessEvents
  // still handles it.
  void WaitEvent() override { SDL_WaitEvent(nullptr); }

  // Does nothing after CloseWindow. Full screen takes the desktop's size and hides the cursor; a
  // window is 320 x 240 times m_windowScale when zoomed, else times 1, e.g. 960 x 720 at scale 3.
  void ApplyScreenMode(bool fullScreen, bool zoom) override {
    if (!m_window) return;
    m_showsLast = false;
    if (fullScreen) {
      SDL_SetWindowFullscreen(m_window.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
      SDL_ShowCursor(SDL_DISABLE);
    } else {
      SDL_SetWindowFullscreen(m_window.get(), 0);
      const int scale = zoom ? m_windowScale : 1;
      SDL_SetWindowSize(m_window.get(), kBoardWidth * scale, kBoardHeight * scale);
      SDL_SetWindowPosition(m_window.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      SDL_ShowCursor(SDL_ENABLE);
    }
    SDL_ShowWindow(m_window.get());
    SDL_RaiseWindow(m_window.get());
  }

  void SetTitle(const std::string& title) override {
    if (m_window) SDL_SetWindowTitle(m_window.get(), title.c_str());
  }

  // m_showsLast is cleared first and set again only at the end, so a frame that fails to reach the
  // screen leaves ShowsLastPicture false.
  void Present(const uint16_t* pixels) override {
    if (!m_window) return;
    m_showsLast = false;
    if (m_widen) {
      void* texture = nullptr;
      int pitch = 0;
      // When the texture cannot be locked, the frame is dropped and nothing is drawn.
      if (SDL_LockTexture(m_texture.get(), nullptr, &texture, &pitch) != 0) return;
      for (int y = 0; y < kBoardHeight; ++y) {
        const uint16_t* from = pixels + y * kBoardWidth;
        uint32_t* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texture) + y * pitch);
        for (int x = 0; x < kBoardWidth; ++x) {
          const unsigned p = from[x];
          // Each 565 channel goes through Widen5 or Widen6 and lands red at bit 16, green at bit 8
          // and blue at bit 0 of the 32-bit texture pixel.
          to[x] = uint32_t{Widen5(p >> 11)} << 16 | uint32_t{Widen6((p >> 5) & 63)} << 8 |
                  Widen5(p & 31);
        }
      }
      SDL_UnlockTexture(m_texture.get());
    } else {
      // The source pitch is 640 bytes: 320 pixels of 2 bytes each.
      SDL_UpdateTexture(m_texture.get(), nullptr, pixels, kBoardWidth * 2);
    }
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(m_renderer.get(), &width, &height);
    // The largest whole factor that fits, centred on black: every game pixel stays square
    // and of one size.
    const int factor = std::max(1, std::min(width / kBoardWidth, height / kBoardHeight));
    const SDL_Rect target{(width - kBoardWidth * factor) / 2, (height - kBoardHeight * factor) / 2,
                          kBoardWidth * factor, kBoardHeight * factor};
    // Black only where the picture leaves a border: clearing the whole window first would
    // fill it once more every frame.
    if (target.w != width || target.h != height) {
      SDL_SetRenderDrawColor(m_renderer.get(), 0, 0, 0, 255);
      SDL_RenderClear(m_renderer.get());
    }
    SDL_RenderCopy(m_renderer.get(), m_texture.get(), nullptr, &target);
    SDL_RenderPresent(m_renderer.get());
    // Set only after the picture was handed to the screen, and cleared again by any later window
    // or renderer event in ProcessEvents.
    m_showsLast = true;
  }

  bool ShowsLastPicture() const override { return m_window && m_showsLast; }

  // Takes effect at once: the joystick buttons are worked out again from the buttons held now.
  void SetGamepadButtons(uint32_t decision, uint32_t cancel, uint32_t fastForward) override {
    m_padDecision = decision;
    m_padCancel = cancel;
    m_padFastForward = fastForward;
    UpdatePad();
  }

  // Zero whenever no controller is open; the atomic lets the input thread read it while the main
  // thread writes it.
  uint32_t ReadPadButtons() const override { return m_padPresent ? m_padRaw.load() : 0; }

  // Only stored; it takes effect at the next ApplyScreenMode with zoom on.
  void SetWindowScale(int scale) override { m_windowScale = std::clamp(scale, 1, 16); }

  // Leaves 32 pixels across and 96 down for frames and panels: a 1920 x 1080 desktop gives
  // min(1888 / 320, 984 / 240) = min(5, 4) = 4. Gives 2 when the desktop mode cannot be read.
  int LargestWindowScale() const override {
    SDL_DisplayMode mode{};
    const int display = m_window ? std::max(0, SDL_GetWindowDisplayIndex(m_window.get())) : 0;
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return 2;
    // Room for the window's frame and the desktop's panels.
    return std::max(1, std::min((mode.w - 32) / kBoardWidth, (mode.h - 96) / kBoardHeight));
  }

  void SetSmoothScaling(bool smooth) override {
    if (!m_texture) return;
    SDL_ScaleMode before = SDL_ScaleModeNearest;
    const SDL_ScaleMode after = smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
    // When the texture already scales this way nothing changes, and the window still counts as
    // showing the last picture.
    if (SDL_GetTextureScaleMode(m_texture.get(), &before) == 0 && before == after) return;
    SDL_SetTextureScaleMode(m_texture.get(), after);
    m_showsLast = false;
  }

  // Works the factor out as Present does, from the renderer's output size at the time of the call.
  int PresentScale() const override {
    if (!m_renderer) return 1;
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(m_renderer.get(), &width, &height);
    return std::max(1, std::min(width / kBoardWidth, height / kBoardHeight));
  }

  // Frees in dependency order, texture, renderer, then window; every method that checks m_window
  // does nothing afterwards.
  void CloseWindow() override {
    m_showsLast = false;
    m_texture.reset();
    m_renderer.reset();
    m_window.reset();
    m_active = false;
  }

  void ShowError(const std::string& title, const std::string& message) override {
    // The message box belongs to the window while it exists; after CloseWindow the window pointer
    // is null and the box has no owner.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), m_window.get());
  }

  bool IsActive() const override { return m_active; }

  bool IsKeyDown(int virtualKey) const override {
    // Any code outside 0..255 reads as not held.
    return virtualKey >= 0 && virtualKey < VirtualKey::kCount && m_keys[virtualKey];
  }

  bool ReadJoystick(TOrlithJoystick& joystick) const override {
    if (!m_padPresent) return false;
    // The three values are separate atomics, each read on its own.
    joystick.X = m_padX;
    joystick.Y = m_padY;
    joystick.Buttons = m_padButtons;
    return true;
  }

private:
  // Opens the first joystick that SDL can drive as a game controller and stops there; one that
  // fails to open is skipped. UpdatePad then records whether a pad is present.
  void OpenFirstController() {
    for (int index = 0; index < SDL_NumJoysticks() && !m_controller; ++index)
      if (SDL_IsGameController(index)) m_controller.reset(SDL_GameControllerOpen(index));
    m_padPresent = m_controller != nullptr;
    UpdatePad();
  }

  // The stick, or the d-pad when it is pressed, as a joystick position.
  void UpdatePad() {
    SDL_GameController* pad = m_controller.get();
    if (!pad) {
      m_padPresent = false;
      return;
    }
    // SDL's axis range -32768..32767 shifted to 0..65535; a centred stick reads 32768.
    const auto axis = [pad](SDL_GameControllerAxis which) {
      return static_cast<uint32_t>(SDL_GameControllerGetAxis(pad, which) + 32768);
    };
    const auto button = [pad](SDL_GameControllerButton which) {
      return SDL_GameControllerGetButton(pad, which) != 0;
    };
    uint32_t x = std::min<uint32_t>(axis(SDL_CONTROLLER_AXIS_LEFTX), 65535);
    uint32_t y = std::min<uint32_t>(axis(SDL_CONTROLLER_AXIS_LEFTY), 65535);
    // A pressed d-pad overrides the stick on its axis; with left and right both held, right wins,
    // and down wins over up.
    if (button(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) x = 0;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) x = 65535;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_UP)) y = 0;
    if (button(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) y = 65535;
    // One bit per PadButton, found through kPadButtons in the same order.
    uint32_t held = 0;
    for (int which = 0; which < PadButton::kCount; ++which)
      if (button(kPadButtons[which])) held |= 1u << which;
    // Joystick button 1 decision, 2 cancel, 4 fast-forward, as the player set them.
    uint32_t buttons = 0;
    // Joystick button n is bit n - 1, so decision sets 1, cancel 2, and fast-forward, button 4,
    // sets 8.
    if (held & m_padDecision) buttons |= 1;
    if (held & m_padCancel) buttons |= 2;
    if (held & m_padFastForward) buttons |= 8;
    m_padRaw = held;
    m_padX = x;
    m_padY = y;
    m_padButtons = buttons;
    m_padPresent = true;
  }

  void SetKey(int virtualKey, bool down) {
    // Code 0 means an unmapped key and is never stored.
    if (virtualKey > 0 && virtualKey < VirtualKey::kCount) m_keys[virtualKey] = down;
  }

  void Dispatch(const SDL_Event& event, TOrlithHostListener& listener) {
    switch (event.type) {
    case SDL_QUIT: listener.OnCloseRequest(); break;
    case SDL_KEYDOWN: {
      const int key = ToVirtualKey(event.key.keysym.sym);
      SetKey(key, true);
      // Held keys do not act again: F4 held must not flip the screen back and forth.
      if (key != 0 && !event.key.repeat) listener.OnKeyDown(key, m_keys[VirtualKey::Alt]);
      break;
    }
    case SDL_KEYUP: SetKey(ToVirtualKey(event.key.keysym.sym), false); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.button.button == SDL_BUTTON_LEFT) SetKey(VirtualKey::LeftButton, down);
      if (event.button.button == SDL_BUTTON_RIGHT) SetKey(VirtualKey::RightButton, down);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // A pad added while one is already open is left alone.
      if (!m_controller) OpenFirstController();
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // Only the removal of the open pad matters; the next usable pad, if any, is opened in its
      // place.
      if (m_controller &&
          event.cdevice.which ==
              SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m_controller.get()))) {
        m_controller.reset();
        m_padPresent = false;
        OpenFirstController();
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      // Every button press refreshes the pad's state before the Back check below.
      UpdatePad();
      // The gamepad's Back button stands for F1: it opens (and closes) the settings screen,
      // so that a player without a keyboard can reach it.
      if (event.cbutton.button == SDL_CONTROLLER_BUTTON_BACK && m_controller &&
          event.cbutton.which ==
              SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m_controller.get())))
        listener.OnKeyDown(VirtualKey::F1, false);
      break;
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONUP: UpdatePad(); break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
      case SDL_WINDOWEVENT_FOCUS_GAINED:
      // Focus or a restore makes the host active; losing focus or minimising makes it inactive.
      case SDL_WINDOWEVENT_RESTORED: m_active = true; break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
      case SDL_WINDOWEVENT_MINIMIZED:
        m_active = false;
        // Keys released while away would otherwise stay held.
        for (auto& key : m_keys) key = false;
        break;
      // The listener decides what to present again; m_showsLast was already cleared by
      // ProcessEvents.
      case SDL_WINDOWEVENT_EXPOSED: listener.OnExpose(); break;
      case SDL_WINDOWEVENT_CLOSE: listener.OnCloseRequest(); break;
      default: break;
      }
      break;
    default: break;
    }
  }

  TSdlVideo m_video;  // First member: the subsystems outlive everything below.
  // Declared before the renderer and texture, so it is destroyed after both of them.
  WindowPtr m_window;
  RendererPtr m_renderer;
  TexturePtr m_texture;
  bool m_widen = false;      // The texture holds 32-bit pixels.
  bool m_showsLast = false;  // The window shows the last Present's picture as it was.
  int m_windowScale = 2;
  ControllerPtr m_controller;
  // Atomics, because the input reader samples these on its own thread while Dispatch writes them
  // on the main thread.
  std::atomic<bool> m_active{true};
  std::array<std::atomic<bool>, VirtualKey::kCount> m_keys{};
  std::atomic<bool> m_padPresent{false};
  // A stick at rest until the first UpdatePad.
  std::atomic<uint32_t> m_padX{32767}, m_padY{32767}, m_padButtons{0}, m_padRaw{0};
  // PadButton sets: A and X decide, B cancels, the right shoulder fast-forwards.
  uint32_t m_padDecision = 1u << PadButton::A | 1u << PadButton::X;
  uint32_t m_padCancel = 1u << PadButton::B;
  uint32_t m_padFastForward = 1u << PadButton::RightShoulder;
};

}  // namespace

// Throws std::runtime_error from the constructor when SDL cannot open the window.
std::unique_ptr<TOrlithHost> CreateSdlHost(bool fullScreen, bool zoom) {
  return std::make_unique<TOrlithHostSdl>(fullScreen, zoom);
}

bool PushSyntheticKey(int virtualKey, bool down) {
  // Keys other than letters and digits are found by mapping each candidate back through
  // ToVirtualKey; the first match wins, so Enter comes out as SDLK_RETURN and Shift as
  // SDLK_LSHIFT.
  static const SDL_Keycode kCandidates[] = {
      SDLK_RETURN,      SDLK_LSHIFT, SDLK_LCTRL, SDLK_LALT, SDLK_ESCAPE, SDLK_TAB,
      SDLK_PRINTSCREEN, SDLK_SPACE,  SDLK_LEFT,  SDLK_UP,   SDLK_RIGHT,  SDLK_DOWN,
      SDLK_INSERT,      SDLK_KP_0,   SDLK_KP_2,  SDLK_KP_4, SDLK_KP_6,   SDLK_KP_8,
      SDLK_F1,          SDLK_F2,     SDLK_F3,    SDLK_F4,   SDLK_F5,     SDLK_F6,
      SDLK_F7,          SDLK_F8,     SDLK_F9,    SDLK_F10,  SDLK_F11,    SDLK_F12};
  SDL_Keycode code = SDLK_UNKNOWN;
  if (virtualKey >= 'A' && virtualKey <= 'Z') code = SDLK_a + (virtualKey - 'A');
  if (virtualKey >= '0' && virtualKey <= '9') code = SDLK_0 + (virtualKey - '0');
  for (SDL_Keycode candidate : kCandidates)
    if (code == SDLK_UNKNOWN && ToVirtualKey(candidate) == virtualKey) code = candidate;
  // Mouse buttons and any code with no candidate return false, as does a call before SDL's video
  // is running.
  if (code == SDLK_UNKNOWN || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = code;
  // The scancode is filled too, so the event looks like one from the keyboard.
  event.key.keysym.scancode = SDL_GetScancodeFromKey(code);
  // SDL_PushEvent returns 1 when the event was queued.
  return SDL_PushEvent(&event) == 1;
}

namespace {

class TSdlVirtualGamepad final : public TVirtualGamepad {
public:
  // Call only when Attach succeeded: the joystick subsystem is held for the pad's life.
  explicit TSdlVirtualGamepad(SDL_Joystick* joystick) : m_joystick(joystick) {}
  // The instance id is taken before the joystick is closed, then used to find its device index for
  // detaching; quitting the subsystem balances the one started in AttachVirtualGamepad.
  ~TSdlVirtualGamepad() override {
    const SDL_JoystickID id = SDL_JoystickInstanceID(m_joystick);
    SDL_JoystickClose(m_joystick);
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
      if (SDL_JoystickGetDeviceInstanceID(index) == id) {
        SDL_JoystickDetachVirtual(index);
        break;
      }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  TSdlVirtualGamepad(const TSdlVirtualGamepad&) = delete;
  TSdlVirtualGamepad& operator=(const TSdlVirtualGamepad&) = delete;

  // The controller button's number is used as the virtual joystick's button number; values outside
  // PadButton are ignored.
  void SetButton(int padButton, bool down) override {
    if (padButton >= 0 && padButton < PadButton::kCount)
      SDL_JoystickSetVirtualButton(m_joystick, kPadButtons[padButton], down ? 1 : 0);
  }

  // Presses the one button of the direction and releases the other three, so 0 or any other value
  // centres the d-pad and no diagonal can be given.
  void SetDpad(int direction) override {
    const std::pair<int, SDL_GameControllerButton> kDirections[] = {
        {2, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {4, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
        {6, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
        {8, SDL_CONTROLLER_BUTTON_DPAD_UP}};
    for (const auto& [which, button] : kDirections)
      SDL_JoystickSetVirtualButton(m_joystick, button, direction == which ? 1 : 0);
  }

  // Out-of-range values are clamped to the axis range before narrowing to Sint16.
  void SetStick(int x, int y) override {
    SDL_JoystickSetVirtualAxis(m_joystick, SDL_CONTROLLER_AXIS_LEFTX,
                               static_cast<Sint16>(std::clamp(x, -32768, 32767)));
    SDL_JoystickSetVirtualAxis(m_joystick, SDL_CONTROLLER_AXIS_LEFTY,
                               static_cast<Sint16>(std::clamp(y, -32768, 32767)));
  }

private:
  SDL_Joystick* m_joystick;
};

}  // namespace

std::unique_ptr<TVirtualGamepad> AttachVirtualGamepad(std::string* error) {
  const auto fail = [error] {
    if (error) *error = SDL_GetError();
    return nullptr;
  };
  // Starting the subsystem also starts the joystick layer the virtual pad lives in.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return fail();
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  // Every controller button and axis is declared, so SDL's controller layer can map the virtual
  // joystick as a full controller.
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.name = "Virtual gamepad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  SDL_Joystick* joystick = index < 0 ? nullptr : SDL_JoystickOpen(index);
  if (!joystick) {
    // The message is taken first, before the cleanup below can replace SDL's error.
    fail();
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    // Balances the start of the subsystem above on the failing path.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    return nullptr;
  }
  // From here the gamepad owns the open joystick and the subsystem's start.
  return std::make_unique<TSdlVirtualGamepad>(joystick);
}

void ShowStartupMessage(const std::string& caption, const std::string& text) {
  // No parent window, so this works before any host exists.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
}
