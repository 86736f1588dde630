// Recording and replaying a session's input: the keys the game sees are reduced, once per
// frame tick, to the keys of an input script, so that what is recorded is exactly what
// the game saw, and a replay shows the game exactly the recorded keys.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "device/MultiInput.h"
#include "device/OrlithHost.h"
#include "shell/CommandLine.h"

// Writes an input script as the session goes: the seed as the first comment line, then one
// line for each run of ticks during which the same keys are held. Lines are written when
// their run ends, so that a session that ends by an error keeps what came before. A
// recording that cannot be written whole ends the session: Record throws.
class TInputScriptWriter {
public:
  // Throws ECommandLine naming the file and the reason when it cannot be created or
  // written.
  TInputScriptWriter(const std::string& path, uint64_t seed);
  ~TInputScriptWriter();
  TInputScriptWriter(const TInputScriptWriter&) = delete;
  TInputScriptWriter& operator=(const TInputScriptWriter&) = delete;

  // The keys held during a tick; ticks come in order. Keys without a script name are left
  // out. Throws ECommandLine when the file cannot be written.
  void Record(uint64_t tick, const std::set<int>& keys);
  // Writes the run still open and closes the file; the message when the recording is not
  // whole and that was not said yet by Record (empty: it is). Nothing is recorded after.
  std::string Close();

private:
  // Writes the run still open; further ticks start a new one. False when it failed.
  bool Flush();
  std::string Failure() const;

  std::string m_path;
  std::FILE* m_file = nullptr;
  std::set<int> m_keys;
  uint64_t m_from = 0;
  uint64_t m_to = 0;
  int m_error = 0;  // The first errno of a failed write.
  bool m_reported = false;
};

// A host between the display and the window: the display still gets the window's events
// (screen mode, hot keys) and the real keyboard's state (fast-forward), but the game's
// input reader reads GameKeys, the keys latched at the start of each tick: the script's
// while a replay lasts, then the real keyboard and gamepad turned into the script's keys
// through the key table. F12, the one key the display acts on that changes the game, is
// taken from the latched keys too, so that it lands on the same tick in a replay.
class TInputTapeHost final : public TOrlithHost {
public:
  using TKeyTable = std::array<std::array<int, TMultiInput::kKeysPerButton>, InputButton::kCount>;

  // The host and the script (null: no replay) must outlive this one.
  TInputTapeHost(TOrlithHost& inner, const TKeyTable& keys, const TScriptedInput* replay);

  // Start of a tick: latches the keys the game sees during it.
  void Latch(uint64_t tick);
  // The keys latched for the current tick, as script key codes.
  const std::set<int>& Latched() const { return m_latched; }
  bool Replaying() const { return m_replaying; }
  // What the game's input reader reads.
  TOrlithHost& GameKeys() { return m_gameKeys; }

  uint64_t Milliseconds() override { return m_inner.Milliseconds(); }
  void Sleep(int milliseconds) override { m_inner.Sleep(milliseconds); }
  void ProcessEvents(TOrlithHostListener& listener) override;
  void WaitEvent() override { m_inner.WaitEvent(); }
  void ApplyScreenMode(bool fullScreen, bool zoom) override {
    m_inner.ApplyScreenMode(fullScreen, zoom);
  }
  void SetTitle(const std::string& title) override { m_inner.SetTitle(title); }
  void Present(const uint16_t* pixels) override { m_inner.Present(pixels); }
  bool ShowsLastPicture() const override { return m_inner.ShowsLastPicture(); }
  int PresentScale() const override { return m_inner.PresentScale(); }
  void SetWindowScale(int scale) override { m_inner.SetWindowScale(scale); }
  int LargestWindowScale() const override { return m_inner.LargestWindowScale(); }
  void SetSmoothScaling(bool smooth) override { m_inner.SetSmoothScaling(smooth); }
  void SetGamepadButtons(uint32_t decision, uint32_t cancel, uint32_t fastForward) override {
    m_inner.SetGamepadButtons(decision, cancel, fastForward);
  }
  uint32_t ReadPadButtons() const override { return m_inner.ReadPadButtons(); }
  // A new key table for the real keyboard (the player's settings).
  void SetKeyTable(const TKeyTable& keys) { m_keys = keys; }
  // Presses since the last latch are forgotten (keys typed into the player's own screens),
  // and keys held now that the game did not have stay away from it until let go: the key
  // or button that closed the settings screen is not the game's.
  void ForgetPresses();
  void CloseWindow() override { m_inner.CloseWindow(); }
  void ShowError(const std::string& title, const std::string& message) override {
    m_inner.ShowError(title, message);
  }
  bool IsActive() const override { return m_inner.IsActive(); }
  bool IsKeyDown(int virtualKey) const override { return m_inner.IsKeyDown(virtualKey); }
  bool ReadJoystick(TOrlithJoystick& joystick) const override {
    return m_inner.ReadJoystick(joystick);
  }

private:
  // The latched keys, seen as a keyboard that is always in front and has no gamepad.
  class TGameKeys final : public TOrlithHost {
  public:
    explicit TGameKeys(TInputTapeHost& tape) : m_tape(tape) {}
    uint64_t Milliseconds() override { return m_tape.Milliseconds(); }
    void Sleep(int milliseconds) override { m_tape.Sleep(milliseconds); }
    void ProcessEvents(TOrlithHostListener&) override {}
    void WaitEvent() override {}
    void ApplyScreenMode(bool, bool) override {}
    void SetTitle(const std::string&) override {}
    void Present(const uint16_t*) override {}
    void CloseWindow() override {}
    void ShowError(const std::string&, const std::string&) override {}
    bool IsActive() const override { return true; }
    bool IsKeyDown(int virtualKey) const override {
      return m_tape.m_latched.count(virtualKey) != 0;
    }
    bool ReadJoystick(TOrlithJoystick&) const override { return false; }

  private:
    TInputTapeHost& m_tape;
  };

  // Passes the window's events on, keeping the game's keys back and noting every press,
  // so that a key tapped between two ticks still counts at the next one.
  class TFilter final : public TOrlithHostListener {
  public:
    TFilter(TInputTapeHost& tape, TOrlithHostListener& listener)
        : m_tape(tape), m_listener(listener) {}
    void OnKeyDown(int virtualKey, bool altHeld) override;
    void OnCloseRequest() override { m_listener.OnCloseRequest(); }
    void OnExpose() override { m_listener.OnExpose(); }

  private:
    TInputTapeHost& m_tape;
    TOrlithHostListener& m_listener;
  };

  std::set<int> LiveKeys() const;

  TOrlithHost& m_inner;
  TKeyTable m_keys;
  const TScriptedInput* m_replay;
  TGameKeys m_gameKeys{*this};
  std::set<int> m_pressedSinceLatch;
  std::set<int> m_latched;
  std::set<int> m_heldBack;            // Kept from the game until let go.
  std::vector<int> m_pendingKeyDowns;  // Latched keys that went down, for the display.
  bool m_replaying = false;
};
