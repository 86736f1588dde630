// Readable JSON forms of the records whose stored block is a list or a grid:
// event command lists and move routes are shown as arrays of commands, map
// layers as rows of tile codes.
#pragma once

#include "data/RecordJson.h"

// Adds the views of every record class that has one.
void AddRecordViews(TRecordJson& mapping);
