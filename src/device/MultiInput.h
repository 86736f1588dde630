// Keyboard, gamepad and mouse turned into ten logical buttons, sampled every 10 ms and
// latched once per frame.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "device/OrlithHost.h"

// Logical buttons: bit numbers of every button set.
namespace InputButton {
inline constexpr int Down = 0, Left = 1, Right = 2, Up = 3, Decision = 4, Cancel = 5, MouseLeft = 6,
                     MouseRight = 7, Shift = 8, Ctrl = 9;
inline constexpr int kCount = 10;
}  // namespace InputButton

class TMultiInput {
public:
  static constexpr int kKeysPerButton = 8;
  static constexpr int kSamplePeriodMs = 10;

  // With sampleOnTimer, a thread of its own samples the host every 10 ms until the
  // reader is destroyed; without, the owner calls Sample (headless runs sample once per
  // frame tick, in step with their virtual clock). The host must outlive the reader.
  TMultiInput(TOrlithHost& host, bool sampleOnTimer);
  ~TMultiInput();
  TMultiInput(const TMultiInput&) = delete;
  TMultiInput& operator=(const TMultiInput&) = delete;

  // Main thread, once per frame: what was sampled becomes this frame's state.
  void Poll();
  // Poll twice: presses made before now no longer act.
  void Flush();
  // One sample of the devices; thread-safe against Poll.
  void Sample();

  uint16_t Press() const { return m_press; }
  uint16_t Trigger() const { return m_trigger; }
  uint16_t Repeat() const { return m_repeat; }
  // 0 none, 2 down, 4 left, 6 right, 8 up.
  int Dir4() const { return m_dir4; }
  bool JoystickDisabled() const { return m_joystickDisabled; }
  // A key read directly, outside the button sets (F9, F10, F12).
  bool IsKeyDown(int virtualKey) const { return m_host.IsKeyDown(virtualKey); }

  // Frames between auto-repeats; the first repeat comes after six intervals.
  int RepeatInterval = 4;
  // The key table every reader starts with.
  static void DefaultKeys(int (&keys)[InputButton::kCount][kKeysPerButton]);
  // Key codes per button, 0 = no key; change them through SetKeys once sampling runs.
  int Keys[InputButton::kCount][kKeysPerButton] = {};
  // A new key table, safely against the sampling thread.
  void SetKeys(const int (&keys)[InputButton::kCount][kKeysPerButton]);
  // Presses sampled since the last Poll are forgotten (keys typed into the player's own
  // screens while the game was paused).
  void DropPendingPresses() { m_newPresses = 0; }

private:
  void SetUpJoystick();
  void UpdateRepeat();
  void UpdateDirection();
  void TimerLoop();

  TOrlithHost& m_host;
  std::atomic<uint16_t> m_current{0};
  std::atomic<uint16_t> m_newPresses{0};
  uint16_t m_press = 0;
  uint16_t m_trigger = 0;
  uint16_t m_repeat = 0;
  int m_dir4 = 0;
  int m_repeatButton = 0;
  int m_repeatCounter = 0;
  bool m_verticalWins = false;
  uint32_t m_stickLeft = 0, m_stickRight = 0, m_stickTop = 0, m_stickBottom = 0;
  bool m_joystickDisabled = false;

  std::mutex m_keysLock;  // Held by Sample and SetKeys.
  std::mutex m_stopLock;
  std::condition_variable m_stopSignal;
  bool m_stopping = false;
  std::thread m_timer;  // Last member: starts once everything it reads is built.
};
