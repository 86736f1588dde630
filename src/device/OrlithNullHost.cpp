// A host without a window, for headless runs and tests.
#include "device/OrlithNullHost.h"

#include <algorithm>

#include "device/OrlithPlatform.h"

namespace {
// Present copies exactly this many pixels, one 320 x 240 board.
constexpr int kBoardPixels = 320 * 240;
}

TOrlithNullHost::TOrlithNullHost() : m_lastPresented(kBoardPixels, 0) {}

void TOrlithNullHost::ProcessEvents(TOrlithHostListener& listener) {
  PlatformVirtualTick();
  // The clock moves before the queued events are delivered, so listeners see the new time.
  m_now += m_processStep;
  // The listener may throw (a soft reset); events after that one stay queued.
  while (!m_pending.empty()) {
    // The event is copied and popped before dispatch, so one that throws is not delivered again.
    const Event event = m_pending.front();
    m_pending.pop_front();
    switch (event.kind) {
    case Event::Key: listener.OnKeyDown(event.virtualKey, event.alt); break;
    case Event::Close: listener.OnCloseRequest(); break;
    case Event::Expose: listener.OnExpose(); break;
    }
  }
}

void TOrlithNullHost::WaitEvent() {
  // Each wait moves the clock one millisecond, so a loop that waits for time to pass still ends.
  ++m_now;
  if (m_onWaitEvent) m_onWaitEvent();
}

void TOrlithNullHost::ApplyScreenMode(bool fullScreen, bool zoom) {
  m_fullScreen = fullScreen;
  m_zoom = zoom;
}

void TOrlithNullHost::Present(const uint16_t* pixels) {
  // Once the window is closed, pictures are no longer kept or counted.
  if (m_closed) return;
  std::copy(pixels, pixels + kBoardPixels, m_lastPresented.begin());
  ++m_presentCount;
}

void TOrlithNullHost::ShowError(const std::string& /*title*/, const std::string& message) {
  m_errorShown = message;
}

bool TOrlithNullHost::IsKeyDown(int virtualKey) const {
  return virtualKey >= 0 && virtualKey < VirtualKey::kCount && m_keys[virtualKey];
}

void TOrlithNullHost::SetKeyDown(int virtualKey, bool down) {
  if (virtualKey < 0 || virtualKey >= VirtualKey::kCount) return;
  // Only a key that goes from up to down queues an event; setting it down again queues nothing.
  const bool wasDown = m_keys[virtualKey].exchange(down);
  // The Alt state is read when the key goes down.
  if (down && !wasDown) m_pending.push_back({Event::Key, virtualKey, m_keys[VirtualKey::Alt]});
}

bool TOrlithNullHost::ReadJoystick(TOrlithJoystick& joystick) const {
  std::lock_guard lock(m_joystickLock);
  // With no gamepad the caller's value is left as it was.
  if (m_joystickPresent) joystick = m_joystick;
  return m_joystickPresent;
}

void TOrlithNullHost::SetJoystick(bool present, const TOrlithJoystick& joystick) {
  std::lock_guard lock(m_joystickLock);
  m_joystickPresent = present;
  m_joystick = joystick;
}
