// What differs between the desktop program and the page in a browser, below the host:
// the clock and the pause between frames, threads, and making written files durable.
// One unit implements it for each platform; the build picks the unit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Milliseconds since an arbitrary start. In a page it moves with the display's frames.
uint64_t PlatformMilliseconds();
// Gives the machine back for about `milliseconds`; in a page, at least until the browser
// has shown the next animation frame.
void PlatformSleep(int milliseconds);
// A run on the virtual clock gives the page a turn now and then; the desktop has nothing
// to do.
void PlatformVirtualTick();
// Whether the program may start threads of its own (a page runs on one thread).
bool PlatformHasThreads();
// The files just written into `folder` are made durable before this returns (the page
// keeps its saves in the browser's database); false when they could not be.
bool PlatformFolderWritten(const std::string& folder);
// While the returned object lives, the system's sound libraries keep their own complaints
// off standard error (the desktop's ALSA prints lines of its own when no card is there);
// the audio module says once, in its own words, what they come to.
std::shared_ptr<void> PlatformQuietSoundLibraries();
// The program's last step, with its exit code: a page ends its runtime (which tells the
// page the game is over) even while the browser still holds callbacks of it; the desktop
// has nothing to do.
void PlatformProgramEnded(int exitCode);
