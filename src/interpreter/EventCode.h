// The command codes of event command lists: what Step dispatches on. Their names and
// numbers are listed once, in EventCodes.def.
#pragma once

#include <cstdint>

enum TRuxEventCode : int32_t {
#define EVENT_CODE(name, number) name = number,
#include "interpreter/EventCodes.def"
#undef EVENT_CODE
};
