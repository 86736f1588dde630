// The desktop program's side of OrlithPlatform.h.
#include "device/OrlithPlatform.h"

#include <SDL.h>
#include <dlfcn.h>

namespace {

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

uint64_t PlatformMilliseconds() { return SDL_GetTicks64(); }

void PlatformSleep(int milliseconds) { SDL_Delay(static_cast<Uint32>(milliseconds)); }

void PlatformVirtualTick() {}

bool PlatformHasThreads() { return true; }

void PlatformProgramEnded(int) {}

bool PlatformFolderWritten(const std::string&) { return true; }

std::shared_ptr<void> PlatformQuietSoundLibraries() {
  // SDL loads ALSA's library by name: while this holds the same library loaded, the
  // handler set here is the one SDL's calls meet.
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;  // No ALSA, nothing of it to hear.
  using THandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using TSetHandler = int (*)(THandler);
  if (auto set = reinterpret_cast<TSetHandler>(dlsym(library, "snd_lib_error_set_handler")))
    set(QuietAlsa);
  return std::shared_ptr<void>(library, [](void* handle) { dlclose(handle); });
}
