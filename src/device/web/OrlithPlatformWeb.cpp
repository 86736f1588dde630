// The page's side of OrlithPlatform.h. The program runs on the browser's one thread; the
// frame loop's waits suspend it (Asyncify) and hand the thread back to the browser.
#include "device/OrlithPlatform.h"

#include <emscripten.h>

#include <chrono>

namespace {

// Resolves at the browser's next animation frame (or after the time, when the page is
// hidden and the browser shows none), and keeps the time of that frame as the clock.
EM_ASYNC_JS(void, WaitAnimationFrame, (int milliseconds), {
  await new Promise((resolve) => {
    if (document.hidden) {
      setTimeout(() => { Module.talmorFrameTime = performance.now(); resolve(); }, milliseconds);
    } else {
      requestAnimationFrame((time) => { Module.talmorFrameTime = time; resolve(); });
    }
  });
});

EM_JS(double, FrameTime, (), {
  if (Module.talmorFrameTime === undefined) Module.talmorFrameTime = performance.now();
  return Module.talmorFrameTime;
});

// Writes the in-memory file system's changes under the save folder's mount into the
// browser's database and waits until it is done. A failure is reported back as false.
EM_ASYNC_JS(int, SyncToDatabase, (), {
  return await new Promise((resolve) => {
    FS.syncfs(false, (error) => {
      if (error) console.error("talmor: saving to the browser's database failed:", error);
      resolve(error ? 0 : 1);
    });
  });
});

}  // namespace

uint64_t PlatformMilliseconds() { return static_cast<uint64_t>(FrameTime()); }

void PlatformSleep(int milliseconds) { WaitAnimationFrame(milliseconds); }

void PlatformVirtualTick() {
  // A turn every 50 ms of work keeps the page responsive without slowing the run down.
  using Clock = std::chrono::steady_clock;
  static Clock::time_point last = Clock::now();
  if (Clock::now() - last < std::chrono::milliseconds(50)) return;
  emscripten_sleep(0);
  last = Clock::now();
}

bool PlatformHasThreads() { return false; }

void PlatformProgramEnded(int exitCode) { emscripten_force_exit(exitCode); }

bool PlatformFolderWritten(const std::string&) { return SyncToDatabase() != 0; }

std::shared_ptr<void> PlatformQuietSoundLibraries() { return nullptr; }  // The browser's own.
