// The program's devices: the display, the input reader and the audio module. The
// shell creates them at start and clears these references when it frees them; code
// above device/ reaches the devices through them.
#pragma once

class TOrlithAudio;
class TOrlithDraw;
class TMultiInput;

// Set while the program runs; null before start and after shutdown.
extern TOrlithDraw* OrlithDraw;
extern TMultiInput* MultiInput;
extern TOrlithAudio* OrlithAudio;
