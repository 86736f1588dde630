// The program's device references; the shell sets them.
#include "device/Devices.h"

TOrlithDraw* OrlithDraw = nullptr;
TMultiInput* MultiInput = nullptr;
TOrlithAudio* OrlithAudio = nullptr;
