// The display device: owns the screen board, shows it through the host, keeps the frame
// clock, runs the game's frame loop and catches the program's errors.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/OrlithHost.h"
#include "device/OrlithMovieSound.h"
#include "device/OrlithSheet.h"

class TOrlithMovie;

// Soft reset: unwinds the frame loop, which then starts over. Control flow, not an error.
class EOrlithDrawReset {};
// Silent end of the program: unwinds the frame loop once termination was asked for.
class EOrlithDrawAbort {};

enum TScreenMode { smWindow = 0, smFullScreen = 1 };

class TOrlithDraw final : private TOrlithHostListener {
public:
  // The host must outlive the device.
  explicit TOrlithDraw(TOrlithHost& host);
  ~TOrlithDraw() override;
  TOrlithDraw(const TOrlithDraw&) = delete;
  TOrlithDraw& operator=(const TOrlithDraw&) = delete;

  // Frames per second; values below 1 are ignored.
  int FrameRate() const { return m_frameRate; }
  void SetFrameRate(int frameRate);
  // Lag in frames beyond which the clock restarts; values below 2 become 1.
  int MaxLag() const { return m_maxLag; }
  void SetMaxLag(int maxLag);
  TScreenMode ScreenMode() const { return m_screenMode; }
  void SetScreenMode(TScreenMode mode);
  void ToggleScreenMode();
  bool ScreenZoom() const { return m_screenZoom; }
  void SetScreenZoom(bool zoom);
  // Headless runs: each WaitFrame advances the clock by exactly one frame and returns
  // at once, and the game never lags.
  void SetVirtualClock(bool isVirtual) { m_virtualClock = isVirtual; }
  void SetTitle(const std::string& title);
  const std::string& Title() const { return m_title; }
  // While one of the keys (or gamepad button 4) is held, frame ticks come `speed` times as fast and
  // the window shows only every `speed`-th of them; what the game does at each tick stays
  // the same, and the frame clock never counts as lagging then, so that no draw is
  // skipped that normal speed would have made. Off on a virtual clock. Speeds below 2
  // turn fast-forward off.
  void SetFastForward(std::vector<int> virtualKeys, int speed);
  // The window's factor when zoomed (1: not zoomed); applied at once.
  void SetWindowScale(int scale);
  int FastForwardSpeed() const { return m_fastSpeed; }
  // The speed of the last frame tick: 1, or the fast-forward speed while it was held.
  int Speed() const { return m_speed; }

  // Shows the window in the chosen mode; call once after the properties are set.
  void InitDevice();

  // Null once the window has closed: from then on nothing may draw.
  TOrlithBoard* ScreenBoard() { return m_screenBoard.get(); }
  void Present();
  // Returns when the next frame tick is due, handling window events meanwhile. Raises
  // EOrlithDrawReset for F12 and EOrlithDrawAbort once the program is ending.
  void WaitFrame();
  void ResetTiming();
  // Frames by which real time is ahead of the frames already waited for.
  int FrameLag() const;
  void ProcessMessages();
  [[noreturn]] void RequestReset();

  // Plays the movie file scaled into the rectangle of the game screen and returns when
  // it has ended, one frame tick after another (so keys, the window's close and headless
  // screenshots act as in any other wait). Raises what WaitFrame raises. A file that
  // cannot be played shows nothing and takes no time: the reason comes back (empty once
  // the movie has played), for the caller to name the file in a warning.
  std::string PlayMovie(const std::string& file, int left, int top, int width, int height);
  bool MoviePlaying() const { return m_movie != nullptr; }
  // Where movie sound goes (not owned; null: movies are silent).
  void SetMovieSound(TOrlithMovieSound* sound) { m_movieSound = sound; }

  // The frame loop; runs from Run until it returns or unwinds.
  std::function<void()> OnMain;
  // The program's own close handler (it may still draw and present).
  std::function<void()> OnCloseQuery;
  // Around every WaitFrame, with the tick number counted from 1; they may throw
  // EOrlithDrawReset or, after Terminate, EOrlithDrawAbort.
  std::function<void(uint64_t)> OnTickBegin;
  std::function<void(uint64_t)> OnTickEnd;
  // Turns a message that may hold game text (a file name in the game's bytes) into the
  // UTF-8 line that people read; unset, messages are shown as they are.
  std::function<std::string(const std::string&)> OnReadableText;
  // A key pressed in the window that the display does not handle itself (F1, F11...),
  // while the frame loop runs.
  std::function<void(int)> OnHotKey;

  // Runs OnMain again and again, restarting it after a soft reset, until the program
  // is told to end or an error ends it.
  void Run();
  // Closes the main window: the close handler runs, the board is released, the program
  // ends at the next message processing.
  void Close();
  // Ends the program at the next message processing.
  void Terminate() { m_terminated = true; }
  bool Terminated() const { return m_terminated; }
  // Shows an error that ends the program (message box titled with the game title, and
  // standard error, both through OnReadableText) and ends the program.
  void ShowError(const std::string& message);
  // The message of the error that ended the program, as shown; empty when none did.
  const std::string& ErrorMessage() const { return m_errorMessage; }

  uint64_t Ticks() const { return m_ticks; }
  bool InMain() const { return m_inMain; }
  // The picture of the last Present, kept after the board is gone. Keeping it costs a copy
  // of the screen at every Present; a program that never reads it turns it off (then it
  // stays black).
  const std::vector<uint16_t>& LastPresented() const { return m_lastPresented; }
  void SetKeepPresented(bool keep) { m_keepPresented = keep; }

private:
  void OnKeyDown(int virtualKey, bool altHeld) override;
  void OnCloseRequest() override;
  void OnExpose() override;
  void WaitFrameVirtual();
  void WaitFrameReal();
  void WaitFrameFast();
  // Restarts the clock when a lag that skips drawing has not come down for
  // kWaitsToCatchUp waits.
  void RestartStuckLag();
  bool FastForwardHeld() const;
  int64_t Elapsed() const;
  void AdvanceFrame();
  void ShowPixels(const uint16_t* pixels);
  // The board with the movie's picture scaled into its rectangle.
  void ComposeMovie();

  TOrlithHost& m_host;
  std::unique_ptr<TOrlithBoard> m_screenBoard;
  std::vector<uint16_t> m_lastPresented;
  int m_frameRate = 20;
  int m_maxLag = 4;
  double m_frameTime = 50.0;
  TScreenMode m_screenMode = smFullScreen;
  bool m_screenZoom = false;
  bool m_virtualClock = false;
  bool m_keepPresented = true;
  // The host was last given the kept picture (not one that fast-forward held back).
  bool m_hostShowsKept = false;
  bool m_initialised = false;
  std::string m_title;
  uint64_t m_timeBase = 0;
  int64_t m_secondBase = 0;
  int m_frameInSecond = 0;
  uint64_t m_ticks = 0;
  static constexpr int kWaitsToCatchUp = 4;
  int m_lowestLag = 0;  // The lowest lag since it began to skip drawing.
  int m_waitsWithoutCatchUp = 0;
  bool m_inMain = false;
  bool m_terminated = false;
  bool m_closed = false;
  std::string m_errorMessage;
  std::vector<int> m_fastKeys;
  int m_fastSpeed = 1;
  int m_speed = 1;
  double m_fastDue = 0;  // Milliseconds since the time base at which the next fast tick is due.
  TOrlithMovieSound* m_movieSound = nullptr;
  const TOrlithMovie* m_movie = nullptr;  // Set while a movie plays.
  struct TMovieRect {
    int64_t Left = 0, Top = 0, Width = 0, Height = 0;
  } m_movieRect;
  std::vector<uint16_t> m_movieScreen;
};
