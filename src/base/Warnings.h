// Warnings: things the player can live with but the person running it should know,
// one line each on standard error.
#pragma once

#include <functional>
#include <string>

// "talmor: warning: TEXT" on standard error (or to the sink a test installed).
void Warn(const std::string& text);
// The same, only the first time for this key in the program's run: a picture that is
// missing is named once, not on every frame that would draw it.
void WarnOnce(const std::string& key, const std::string& text);

// Tests catch the warnings here; an empty sink restores standard error.
using TWarningSink = std::function<void(const std::string&)>;
void SetWarningSink(TWarningSink sink);
