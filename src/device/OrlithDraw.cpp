// The display device: owns the screen board, shows it through the host, keeps the frame
// clock, runs the game's frame loop and catches the program's errors.
#include "device/OrlithDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string_view>

#include "device/DeviceMessages.h"
#include "device/OrlithMovie.h"

TOrlithDraw::TOrlithDraw(TOrlithHost& host)
    : m_host(host),
      m_screenBoard(
          std::make_unique<TOrlithBoard>(TOrlithBoard::kScreenWidth, TOrlithBoard::kScreenHeight)),
      m_lastPresented(size_t(TOrlithBoard::kScreenWidth) * TOrlithBoard::kScreenHeight, 0),
      m_timeBase(host.Milliseconds()) {}

TOrlithDraw::~TOrlithDraw() = default;

void TOrlithDraw::SetFrameRate(int frameRate) {
  if (frameRate < 1) return;
  m_frameRate = frameRate;
  m_frameTime = 1000.0 / frameRate;
}

void TOrlithDraw::SetMaxLag(int maxLag) { m_maxLag = maxLag < 2 ? 1 : maxLag; }

void TOrlithDraw::SetScreenMode(TScreenMode mode) {
  if (mode == m_screenMode) return;
  m_screenMode = mode;
  if (!m_initialised || m_closed) return;
  m_host.ApplyScreenMode(m_screenMode == smFullScreen, m_screenZoom);
  Present();
  ResetTiming();
}

void TOrlithDraw::ToggleScreenMode() {
  SetScreenMode(m_screenMode == smWindow ? smFullScreen : smWindow);
}

void TOrlithDraw::SetScreenZoom(bool zoom) {
  if (zoom == m_screenZoom) return;
  m_screenZoom = zoom;
  if (!m_initialised || m_closed) return;
  m_host.ApplyScreenMode(m_screenMode == smFullScreen, m_screenZoom);
  Present();
  ResetTiming();
}

void TOrlithDraw::SetTitle(const std::string& title) {
  m_title = title;
  m_host.SetTitle(title);
}

void TOrlithDraw::SetFastForward(std::vector<int> virtualKeys, int speed) {
  m_fastKeys = std::move(virtualKeys);
  m_fastSpeed = std::max(1, speed);
}

void TOrlithDraw::SetWindowScale(int scale) {
  m_host.SetWindowScale(std::max(1, scale));
  m_screenZoom = scale > 1;
  if (!m_initialised || m_closed) return;
  m_host.ApplyScreenMode(m_screenMode == smFullScreen, m_screenZoom);
  Present();
  ResetTiming();
}

bool TOrlithDraw::FastForwardHeld() const {
  if (m_fastSpeed < 2 || m_virtualClock || !m_host.IsActive()) return false;
  for (int key : m_fastKeys)
    if (key != 0 && m_host.IsKeyDown(key)) return true;
  constexpr uint32_t kFastForwardButton = 8;
  TOrlithJoystick joystick;
  return m_host.ReadJoystick(joystick) && (joystick.Buttons & kFastForwardButton) != 0;
}

void TOrlithDraw::InitDevice() {
  m_initialised = true;
  m_host.ApplyScreenMode(m_screenMode == smFullScreen, m_screenZoom);
}

void TOrlithDraw::Present() {
  if (!m_screenBoard) return;
  if (m_movie) {
    ComposeMovie();
    ShowPixels(m_movieScreen.data());
  } else {
    ShowPixels(m_screenBoard->Pixels());
  }
}

void TOrlithDraw::ShowPixels(const uint16_t* pixels) {
  // A picture that the window shows already, unspoilt, is not sent again: scaling it up
  // to the window is most of what a frame costs when nothing moves.
  if (m_keepPresented && m_hostShowsKept && m_host.ShowsLastPicture() &&
      std::memcmp(pixels, m_lastPresented.data(), m_lastPresented.size() * sizeof(uint16_t)) == 0)
    return;
  m_hostShowsKept = false;
  if (m_keepPresented) std::copy(pixels, pixels + m_lastPresented.size(), m_lastPresented.begin());
  // Fast-forward shows one frame of every `speed`: presenting is what costs in a window.
  if (m_speed > 1 && (m_ticks + 1) % static_cast<uint64_t>(m_speed) != 0) return;
  m_host.Present(pixels);
  m_hostShowsKept = m_keepPresented;
}

void TOrlithDraw::ComposeMovie() {
  const int width = m_screenBoard->Width(), height = m_screenBoard->Height();
  const uint16_t* board = m_screenBoard->Pixels();
  m_movieScreen.assign(board, board + size_t(width) * height);
  const TMovieRect& rect = m_movieRect;
  if (rect.Width <= 0 || rect.Height <= 0) return;
  const int64_t movieWidth = m_movie->Width(), movieHeight = m_movie->Height();
  const std::vector<uint16_t>& picture = m_movie->Picture();
  const int64_t x0 = std::clamp<int64_t>(rect.Left, 0, width),
                x1 = std::clamp<int64_t>(rect.Left + rect.Width, 0, width);
  const int64_t y0 = std::clamp<int64_t>(rect.Top, 0, height),
                y1 = std::clamp<int64_t>(rect.Top + rect.Height, 0, height);
  // Nearest sample: the rectangle may be larger or smaller than the movie.
  for (int64_t y = y0; y < y1; ++y) {
    const int64_t sourceY = (y - rect.Top) * movieHeight / rect.Height;
    const uint16_t* sourceRow = picture.data() + sourceY * movieWidth;
    uint16_t* row = m_movieScreen.data() + y * width;
    for (int64_t x = x0; x < x1; ++x) row[x] = sourceRow[(x - rect.Left) * movieWidth / rect.Width];
  }
}

std::string TOrlithDraw::PlayMovie(const std::string& file, int left, int top, int width,
                                   int height) {
  std::unique_ptr<TOrlithMovie> movie;
  try {
    movie = TOrlithMovie::OpenFile(file);
  } catch (const EOrlithMovieError& error) {
    ResetTiming();
    return error.what();
  }
  // However the movie ends (also by F12 or the window's close), the board shows again
  // and the time it took is not lag.
  struct TEnd {
    TOrlithDraw& Draw;
    ~TEnd() {
      Draw.m_movie = nullptr;
      if (Draw.m_movieSound) Draw.m_movieSound->StopMovieSound();
      Draw.Present();
      Draw.ResetTiming();
    }
  };
  m_movieRect = {left, top, width, height};
  m_movie = movie.get();
  TEnd end{*this};
  ResetTiming();  // Reading the file is not lag either.
  TMovieSoundSink sound;
  if (m_movieSound && movie->HasSound()) {
    m_movieSound->StartMovieSound();
    sound = [this](std::span<const int16_t> stereo) { m_movieSound->QueueMovieSound(stereo); };
  }
  for (uint64_t tick = 0; movie->AdvanceTo(tick, m_frameRate, sound); ++tick) {
    Present();
    WaitFrame();
  }
  return {};
}

int64_t TOrlithDraw::Elapsed() const {
  return static_cast<int64_t>(m_host.Milliseconds() - m_timeBase);
}

int TOrlithDraw::FrameLag() const {
  // Fast-forward runs as fast as it can up to its speed: falling behind there is not lag,
  // or draws would be skipped (and the game could differ) where normal speed draws.
  if (m_virtualClock || m_speed > 1) return 0;
  const double behind =
      (static_cast<double>(Elapsed() - m_secondBase) - m_frameInSecond * m_frameTime) / m_frameTime;
  return static_cast<int>(std::nearbyint(behind));  // Ties to even.
}

void TOrlithDraw::ResetTiming() {
  m_secondBase = m_virtualClock ? m_secondBase : Elapsed();
  m_frameInSecond = 0;
}

void TOrlithDraw::AdvanceFrame() {
  // Due times come from whole seconds, so no rounding error accumulates.
  if (++m_frameInSecond >= m_frameRate) {
    m_secondBase += 1000;
    m_frameInSecond = 0;
  }
}

void TOrlithDraw::ProcessMessages() {
  m_host.ProcessEvents(*this);
  if (m_terminated) throw EOrlithDrawAbort();
}

void TOrlithDraw::RequestReset() { throw EOrlithDrawReset(); }

void TOrlithDraw::WaitFrame() {
  const uint64_t tick = ++m_ticks;
  // The tick ends (screenshots, the frame limit) even when a key event unwinds it.
  std::exception_ptr pending;
  try {
    if (OnTickBegin) OnTickBegin(tick);
    if (m_virtualClock) {
      WaitFrameVirtual();
    } else {
      const int speed = FastForwardHeld() ? m_fastSpeed : 1;
      if (speed != m_speed) {
        m_speed = speed;
        ResetTiming();
        m_fastDue = static_cast<double>(Elapsed());
      }
      if (m_speed > 1) WaitFrameFast();
      else WaitFrameReal();
    }
  } catch (...) {
    pending = std::current_exception();
  }
  if (OnTickEnd) OnTickEnd(tick);
  if (pending) std::rethrow_exception(pending);
}

void TOrlithDraw::WaitFrameVirtual() {
  ProcessMessages();
  AdvanceFrame();
}

void TOrlithDraw::WaitFrameReal() {
  for (;;) {
    m_host.Sleep(1);
    if (FrameLag() > m_maxLag) ResetTiming();
    RestartStuckLag();
    const int64_t start = Elapsed();
    for (;;) {
      ProcessMessages();
      const double ahead = m_frameInSecond * m_frameTime + static_cast<double>(m_secondBase) -
                           static_cast<double>(Elapsed());
      if (ahead < 0) break;
      // Asleep until about a millisecond before the frame is due, then a millisecond at a
      // time: the machine is left alone between frames.
      m_host.Sleep(std::clamp(static_cast<int>(ahead) - 1, 1, 1000));
    }
    AdvanceFrame();
    // A wait held up for long (a dragged window, a modal loop) is not made up for.
    if (static_cast<double>(Elapsed() - start) > 2 * m_frameTime) ResetTiming();
    if (m_host.IsActive()) return;
    // In the background the game pauses, and the pause does not count as lag.
    const bool movieSound = m_movie && m_movieSound;
    if (movieSound) m_movieSound->PauseMovieSound(true);
    m_host.WaitEvent();
    if (movieSound) m_movieSound->PauseMovieSound(false);
    ResetTiming();
  }
}

void TOrlithDraw::RestartStuckLag() {
  // Drawing waits while the game is behind by half of MaxLag or more, for the waits to
  // make the frames up. A wait that cannot (in the page each wait lasts one of the
  // browser's frames, however late the game is) would keep the picture still for good:
  // once the lag has not come down for a few waits, the clock restarts, as it does
  // beyond MaxLag.
  const int lag = FrameLag();
  if (lag <= 0 || lag < m_maxLag / 2) {
    m_waitsWithoutCatchUp = 0;
    return;
  }
  if (m_waitsWithoutCatchUp == 0 || lag < m_lowestLag) {
    m_lowestLag = lag;
    m_waitsWithoutCatchUp = 0;
  }
  if (++m_waitsWithoutCatchUp > kWaitsToCatchUp) {
    ResetTiming();
    m_waitsWithoutCatchUp = 0;
  }
}

void TOrlithDraw::WaitFrameFast() {
  const double period = m_frameTime / m_speed;
  ProcessMessages();
  // Behind by more than a tick: go on from now rather than run a burst to catch up.
  const double now = static_cast<double>(Elapsed());
  if (m_fastDue < now - period) m_fastDue = now;
  m_fastDue += period;
  for (;;) {
    const double ahead = m_fastDue - static_cast<double>(Elapsed());
    if (ahead <= 0) break;
    m_host.Sleep(std::clamp(static_cast<int>(ahead), 1, 1000));
    ProcessMessages();
  }
  // A window gone to the background lets go of the key: the next tick waits at normal
  // speed, and pauses there.
}

void TOrlithDraw::OnKeyDown(int virtualKey, bool altHeld) {
  if (!m_inMain) return;
  if ((virtualKey == VirtualKey::F4 && !altHeld) || (virtualKey == VirtualKey::Enter && altHeld))
    ToggleScreenMode();
  else if (virtualKey == VirtualKey::F5) SetScreenZoom(!m_screenZoom);
  else if (virtualKey == VirtualKey::F12) RequestReset();
  else if (OnHotKey) OnHotKey(virtualKey);
}

void TOrlithDraw::OnCloseRequest() { Close(); }

void TOrlithDraw::OnExpose() { Present(); }

void TOrlithDraw::Close() {
  if (m_closed) return;
  m_closed = true;
  if (OnCloseQuery) OnCloseQuery();
  m_screenBoard.reset();
  m_host.CloseWindow();
  m_terminated = true;
}

void TOrlithDraw::ShowError(const std::string& text) {
  const std::string message = OnReadableText ? OnReadableText(text) : text;
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  if (m_errorMessage.empty()) m_errorMessage = message;
  // Full screen is left first, so that the message box can be seen.
  if (m_screenMode == smFullScreen) SetScreenMode(smWindow);
  m_host.ShowError(m_title, message);
  Terminate();
}

void TOrlithDraw::Run() {
  while (!m_terminated && OnMain) {
    m_inMain = true;
    try {
      OnMain();
      WaitFrame();
    } catch (const EOrlithDrawReset&) {
      // The soft reset: the loop starts over.
    } catch (const EOrlithDrawAbort&) {
    } catch (const std::bad_alloc&) {
      m_inMain = false;
      ShowError(OrlithMsg::kOutOfMemory);
    } catch (const std::exception& error) {
      m_inMain = false;
      ShowError(error.what());
    }
    m_inMain = false;
  }
  if (!m_closed) Close();
}
