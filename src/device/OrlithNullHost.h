// A host without a window, for headless runs and tests: its clock moves only when told,
// and its keys, gamepad and window events are set by the caller.
#pragma once

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "device/OrlithHost.h"

class TOrlithNullHost : public TOrlithHost {
public:
  TOrlithNullHost();

  uint64_t Milliseconds() override { return m_now; }
  void Sleep(int milliseconds) override { m_now += milliseconds; }
  void ProcessEvents(TOrlithHostListener& listener) override;
  void WaitEvent() override;
  void ApplyScreenMode(bool fullScreen, bool zoom) override;
  void SetTitle(const std::string& title) override { m_title = title; }
  void Present(const uint16_t* pixels) override;
  int PresentScale() const override { return m_zoom ? 2 : 1; }
  void CloseWindow() override { m_closed = true; }
  void ShowError(const std::string& title, const std::string& message) override;
  bool IsActive() const override { return m_active; }
  bool IsKeyDown(int virtualKey) const override;
  bool ReadJoystick(TOrlithJoystick& joystick) const override;

  // Test and script controls.
  void Advance(uint64_t milliseconds) { m_now += milliseconds; }
  // Milliseconds that pass during each ProcessEvents (0: time stands still).
  void SetProcessStep(uint64_t milliseconds) { m_processStep = milliseconds; }
  // A key going down also sends its key-down event, as a window would.
  void SetKeyDown(int virtualKey, bool down);
  void SetActive(bool active) { m_active = active; }
  void SetJoystick(bool present, const TOrlithJoystick& joystick = {});
  void RequestClose() { m_pending.push_back({Event::Close, 0, false}); }
  void Expose() { m_pending.push_back({Event::Expose, 0, false}); }
  // Runs when WaitEvent blocks; tests use it to bring the window back to the front.
  void SetOnWaitEvent(std::function<void()> onWaitEvent) { m_onWaitEvent = std::move(onWaitEvent); }

  const std::vector<uint16_t>& LastPresented() const { return m_lastPresented; }
  int PresentCount() const { return m_presentCount; }
  bool FullScreen() const { return m_fullScreen; }
  bool Zoom() const { return m_zoom; }
  bool Closed() const { return m_closed; }
  const std::string& Title() const { return m_title; }
  const std::string& ErrorShown() const { return m_errorShown; }

private:
  struct Event {
    enum Kind { Key, Close, Expose } kind;
    int virtualKey;
    bool alt;
  };
  uint64_t m_now = 0;
  uint64_t m_processStep = 0;
  std::atomic<bool> m_active{true};
  std::array<std::atomic<bool>, VirtualKey::kCount> m_keys{};
  mutable std::mutex m_joystickLock;
  bool m_joystickPresent = false;
  TOrlithJoystick m_joystick;
  std::deque<Event> m_pending;
  std::function<void()> m_onWaitEvent;
  std::vector<uint16_t> m_lastPresented;
  int m_presentCount = 0;
  bool m_fullScreen = false;
  bool m_zoom = false;
  bool m_closed = false;
  std::string m_title;
  std::string m_errorShown;
};
