// The desktop program's side of OrlithPlatform.h.
#include "device/OrlithPlatform.h"

#include <SDL.h>

uint64_t PlatformMilliseconds() { return SDL_GetTicks64(); }

void PlatformSleep(int milliseconds) { SDL_Delay(static_cast<Uint32>(milliseconds)); }

void PlatformVirtualTick() {}

bool PlatformHasThreads() { return true; }

void PlatformProgramEnded(int) {}

bool PlatformFolderWritten(const std::string&) { return true; }
