// Warnings on standard error, each key once.
#include "base/Warnings.h"

#include <cstdio>
#include <set>

#include "base/CodePage.h"

namespace {

TWarningSink& Sink() {
  static TWarningSink sink;
  return sink;
}

std::set<std::string>& Warned() {
  static std::set<std::string> keys;
  return keys;
}

}  // namespace

void Warn(const std::string& text) {
  if (Sink()) {
    Sink()(text);
    return;
  }
  // A warning may name a game file in the game's bytes.
  std::fprintf(stderr, "talmor: warning: %s\n", ReadableMessage(text).c_str());
  std::fflush(stderr);
}

void WarnOnce(const std::string& key, const std::string& text) {
  if (Warned().insert(key).second) Warn(text);
}

void SetWarningSink(TWarningSink sink) {
  Sink() = std::move(sink);
  // A new listener hears every warning afresh.
  Warned().clear();
}
