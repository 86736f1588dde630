// Keyboard, gamepad and mouse turned into ten logical buttons, sampled every 10 ms and
// latched once per frame.
#include "device/MultiInput.h"

#include <chrono>

namespace {

// Full range of a stick axis as the host reports it; SetUpJoystick cuts the dead zone from the
// middle of this range.
constexpr uint32_t kStickMin = 0;
constexpr uint32_t kStickMax = 65535;
// SetUpJoystick times this many reads. If together they take longer than kJoystickTooSlowMs (over
// about 8 ms a read), the gamepad is never read again.
constexpr int kJoystickTestReads = 60;
constexpr uint64_t kJoystickTooSlowMs = 500;

// Mask of one logical button; bit numbers 0..15 fit the 16-bit button sets.
uint16_t Bit(int button) { return static_cast<uint16_t>(1u << button); }

}  // namespace

void TMultiInput::DefaultKeys(int (&keys)[InputButton::kCount][kKeysPerButton]) {
  using namespace VirtualKey;
  // Rows follow the InputButton numbering from Down to Cancel. Rows and slots left out are zero,
  // meaning no key, so the MouseLeft, MouseRight, Shift and Ctrl rows stay empty; Sample reads
  // those four directly.
  const int defaults[InputButton::kCount][kKeysPerButton] = {
      {Down, Numpad2, 'J'},   {Left, Numpad4, 'H'},
      {Right, Numpad6, 'L'},  {Up, Numpad8, 'K'},
      {Space, Enter, 0, 'Z'}, {Escape, Numpad0, Insert, 'X', 'C', 'V', 'B', 'N'},
  };
  for (int button = 0; button < InputButton::kCount; ++button)
    for (int slot = 0; slot < kKeysPerButton; ++slot) keys[button][slot] = defaults[button][slot];
}

TMultiInput::TMultiInput(TOrlithHost& host, bool sampleOnTimer) : m_host(host) {
  DefaultKeys(Keys);
  SetUpJoystick();
  // Started last, once the key table and the stick limits that Sample reads are set.
  if (sampleOnTimer) m_timer = std::thread(&TMultiInput::TimerLoop, this);
}

TMultiInput::~TMultiInput() {
  {
    // m_stopping is set under the lock the sampling thread waits with, so the notify cannot fall
    // between that thread's check and its wait.
    std::lock_guard lock(m_stopLock);
    m_stopping = true;
  }
  m_stopSignal.notify_all();
  if (m_timer.joinable()) m_timer.join();
}

void TMultiInput::SetUpJoystick() {
  // The dead zone is a quarter of the half range on each side of centre: centre 32767 and half
  // 8191 give left/top 24576 and right/bottom 40958.
  const uint32_t centre = (kStickMin + kStickMax) / 2;
  const uint32_t half = (kStickMax - kStickMin) / 2 * 25 / 100;
  m_stickLeft = m_stickTop = centre - half;
  m_stickRight = m_stickBottom = centre + half;
  const uint64_t start = m_host.Milliseconds();
  TOrlithJoystick joystick;
  for (int read = 0; read < kJoystickTestReads; ++read) m_host.ReadJoystick(joystick);
  m_joystickDisabled = m_host.Milliseconds() - start > kJoystickTooSlowMs;
}

void TMultiInput::TimerLoop() {
  auto due = std::chrono::steady_clock::now();
  // The lock is held only around the wait, so the destructor can stop the loop while a sample
  // runs. Each deadline is the previous one plus the sample period, so the timing does not drift
  // with the time Sample takes.
  std::unique_lock lock(m_stopLock);
  while (!m_stopping) {
    lock.unlock();
    Sample();
    lock.lock();
    due += std::chrono::milliseconds(kSamplePeriodMs);
    const auto now = std::chrono::steady_clock::now();
    if (due < now) due = now;  // Late samples are not made up in a burst.
    m_stopSignal.wait_until(lock, due, [this] { return m_stopping; });
  }
}

void TMultiInput::Sample() {
  // In the background every button reads as released; the per-frame sets follow at
  // the next Poll (they belong to the main thread and are not touched from here).
  if (!m_host.IsActive()) {
    m_current = 0;
    m_newPresses = 0;
    return;
  }
  // Rising edges between samples pile up in m_newPresses until Poll takes them. A button pressed
  // and released between two Polls therefore still appears in the next Trigger, though never in
  // Press.
  const uint16_t previous = m_current;
  uint16_t current = 0;
  TOrlithJoystick joystick;
  if (!m_joystickDisabled && m_host.ReadJoystick(joystick)) {
    if (joystick.X < m_stickLeft) current |= Bit(InputButton::Left);
    if (joystick.X > m_stickRight) current |= Bit(InputButton::Right);
    if (joystick.Y < m_stickTop) current |= Bit(InputButton::Up);
    if (joystick.Y > m_stickBottom) current |= Bit(InputButton::Down);
    // Gamepad buttons 1 and 3 (masks 1 and 4) both press Decision.
    if (joystick.Buttons & 1) current |= Bit(InputButton::Decision);
    if (joystick.Buttons & 2) current |= Bit(InputButton::Cancel);
    if (joystick.Buttons & 4) current |= Bit(InputButton::Decision);
  }
  // Alt turns the key table off, so that Alt+Enter does not also press decision.
  if (!m_host.IsKeyDown(VirtualKey::Alt)) {
    std::lock_guard lock(m_keysLock);
    for (int button = 0; button < InputButton::kCount; ++button)
      for (int slot = 0; slot < kKeysPerButton; ++slot)
        if (Keys[button][slot] != 0 && m_host.IsKeyDown(Keys[button][slot])) current |= Bit(button);
  }
  if (m_host.IsKeyDown(VirtualKey::LeftButton)) current |= Bit(InputButton::MouseLeft);
  if (m_host.IsKeyDown(VirtualKey::RightButton)) current |= Bit(InputButton::MouseRight);
  if (m_host.IsKeyDown(VirtualKey::Shift)) current |= Bit(InputButton::Shift);
  if (m_host.IsKeyDown(VirtualKey::Control)) current |= Bit(InputButton::Ctrl);
  m_current = current;
  m_newPresses.fetch_or(static_cast<uint16_t>(current & ~previous));
}

void TMultiInput::SetKeys(const int (&keys)[InputButton::kCount][kKeysPerButton]) {
  std::lock_guard lock(m_keysLock);
  for (int button = 0; button < InputButton::kCount; ++button)
    for (int slot = 0; slot < kKeysPerButton; ++slot) Keys[button][slot] = keys[button][slot];
}

void TMultiInput::Poll() {
  m_press = m_current;
  // One exchange: a press sampled while Poll runs lands either in this frame's Trigger
  // or in the next one, never in neither.
  m_trigger = m_newPresses.exchange(0);
  UpdateRepeat();
  UpdateDirection();
}

void TMultiInput::Flush() {
  Poll();
  Poll();
}

void TMultiInput::UpdateRepeat() {
  if (m_trigger != 0) {
    m_repeatCounter = 1;
    // When several buttons trigger in the same frame, the highest-numbered one becomes the
    // repeating button.
    for (int button = 15; button >= 0; --button)
      if (m_trigger & Bit(button)) {
        m_repeatButton = button;
        break;
      }
  }
  m_repeat = 0;
  // Once the repeating button is released, repeats stop until a new trigger resets the counter to
  // 1.
  if (m_repeatCounter <= 0 || !(m_press & Bit(m_repeatButton))) return;
  const int interval = RepeatInterval;
  // With RepeatInterval 4 a repeat comes on the press frame (counter 1) and then at counters 24,
  // 28, 32 and so on while held. An interval of 0 or less gives only the first.
  if (m_repeatCounter == 1 ||
      (interval > 0 && m_repeatCounter >= 6 * interval && m_repeatCounter % interval == 0))
    m_repeat = Bit(m_repeatButton);
  ++m_repeatCounter;
}

void TMultiInput::UpdateDirection() {
  int dy = 0;
  int dx = 0;
  if (m_press & Bit(InputButton::Down)) ++dy;
  if (m_press & Bit(InputButton::Up)) --dy;
  if (m_press & Bit(InputButton::Left)) --dx;
  if (m_press & Bit(InputButton::Right)) ++dx;
  // With both axes held, the one pressed last wins. A frame with only a horizontal key sets
  // m_verticalWins, so a vertical key added later takes over, and the reverse. Opposite keys on
  // one axis cancel each other out.
  if (dx != 0 && dy != 0) {
    if (m_verticalWins) dx = 0;
    else dy = 0;
  } else if (dx != 0) {
    m_verticalWins = true;
  } else if (dy != 0) {
    m_verticalWins = false;
  }
  m_dir4 = dy > 0 ? 2 : dx < 0 ? 4 : dx > 0 ? 6 : dy < 0 ? 8 : 0;
}
