// Recording and replaying a session's input.
#include "shell/InputTape.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// The script key that stands for each row of the key table (0: the row is not a key's).
constexpr int kButtonKeys[InputButton::kCount] = {VirtualKey::Down,
                                                  VirtualKey::Left,
                                                  VirtualKey::Right,
                                                  VirtualKey::Up,
                                                  VirtualKey::Space,
                                                  VirtualKey::Escape,
                                                  0,
                                                  0,
                                                  VirtualKey::Shift,
                                                  VirtualKey::Control};
// Keys the game reads directly, outside the key table.
constexpr int kDirectKeys[] = {VirtualKey::Shift, VirtualKey::Control, VirtualKey::F9,
                               VirtualKey::F10, VirtualKey::F12};

// The gamepad's stick zone beyond which it counts as a direction, as the input reader has it.
constexpr uint32_t kStickCentre = 32767;
constexpr uint32_t kStickDeadZone = kStickCentre * 25 / 100;

std::string KeyNames(const std::set<int>& keys) {
  std::string names;
  for (const auto& [name, key] : InputScriptKeys())
    if (keys.count(key)) names += (names.empty() ? "" : "+") + name;
  return names;
}

}  // namespace

TInputScriptWriter::TInputScriptWriter(const std::string& path, uint64_t seed)
    : m_path(path), m_file(std::fopen(path.c_str(), "wb")) {
  if (!m_file)
    throw ECommandLine(std::string("cannot write the record file ") + path + ": " +
                       std::strerror(errno));
  // Written through at once: a file that cannot be written is known before the game starts.
  if (std::fprintf(m_file, "# seed %llu\n", static_cast<unsigned long long>(seed)) < 0 ||
      std::fflush(m_file) != 0) {
    m_error = errno;
    const std::string failure = Failure();
    std::fclose(m_file);
    throw ECommandLine(failure);
  }
}

TInputScriptWriter::~TInputScriptWriter() { Close(); }

std::string TInputScriptWriter::Failure() const {
  return "cannot write the record file " + m_path + ": " + std::strerror(m_error);
}

void TInputScriptWriter::Record(uint64_t tick, const std::set<int>& keys) {
  if (!m_file) return;
  std::set<int> named;
  for (int key : keys)
    if (!KeyNames({key}).empty()) named.insert(key);
  if (m_from != 0 && named == m_keys && tick == m_to + 1) {
    m_to = tick;
    return;
  }
  if (!Flush()) {
    m_reported = true;
    throw ECommandLine(Failure());
  }
  if (named.empty()) return;
  m_keys = std::move(named);
  m_from = m_to = tick;
}

bool TInputScriptWriter::Flush() {
  if (m_from == 0 || !m_file || m_error != 0) return m_error == 0;
  std::string line = std::to_string(m_from);
  if (m_to != m_from) line += '-' + std::to_string(m_to);
  line += ' ' + KeyNames(m_keys) + '\n';
  m_from = m_to = 0;
  m_keys.clear();
  if (std::fwrite(line.data(), 1, line.size(), m_file) != line.size() || std::fflush(m_file) != 0)
    m_error = errno;
  return m_error == 0;
}

std::string TInputScriptWriter::Close() {
  if (m_file) {
    Flush();
    if (std::fclose(m_file) != 0 && m_error == 0) m_error = errno;
    m_file = nullptr;
  }
  return m_error == 0 || m_reported ? std::string() : Failure();
}

TInputTapeHost::TInputTapeHost(TOrlithHost& inner, const TKeyTable& keys,
                               const TScriptedInput* replay)
    : m_inner(inner),
      m_keys(keys),
      m_replay(replay),
      m_replaying(replay && replay->LastTick() > 0) {}

std::set<int> TInputTapeHost::LiveKeys() const {
  std::set<int> keys;
  // In the background every key reads as released, as the input reader has it.
  if (!m_inner.IsActive()) return keys;
  const auto held = [this](int key) {
    return key != 0 && (m_inner.IsKeyDown(key) || m_pressedSinceLatch.count(key));
  };
  // Alt turns the key table off, so that Alt+Enter does not also press decision.
  const bool tableOn = !m_inner.IsKeyDown(VirtualKey::Alt);
  for (int button = 0; button < InputButton::kCount; ++button)
    for (int key : m_keys[button])
      if (tableOn && kButtonKeys[button] != 0 && held(key)) keys.insert(kButtonKeys[button]);
  TOrlithJoystick joystick;
  if (m_inner.ReadJoystick(joystick)) {
    if (joystick.X < kStickCentre - kStickDeadZone) keys.insert(VirtualKey::Left);
    if (joystick.X > kStickCentre + kStickDeadZone) keys.insert(VirtualKey::Right);
    if (joystick.Y < kStickCentre - kStickDeadZone) keys.insert(VirtualKey::Up);
    if (joystick.Y > kStickCentre + kStickDeadZone) keys.insert(VirtualKey::Down);
    if (joystick.Buttons & 5) keys.insert(VirtualKey::Space);
    if (joystick.Buttons & 2) keys.insert(VirtualKey::Escape);
  }
  for (int key : kDirectKeys)
    if (held(key)) keys.insert(key);
  return keys;
}

void TInputTapeHost::ForgetPresses() {
  m_pressedSinceLatch.clear();
  for (int key : LiveKeys())
    if (!m_latched.count(key)) m_heldBack.insert(key);
}

void TInputTapeHost::Latch(uint64_t tick) {
  m_replaying = m_replay && tick <= m_replay->LastTick();
  std::set<int> keys = m_replaying ? m_replay->KeysAt(tick) : LiveKeys();
  // A key let go (or typed anew) since then is the game's again.
  if (!m_replaying)
    for (auto key = m_heldBack.begin(); key != m_heldBack.end();)
      key = !m_pressedSinceLatch.count(*key) && keys.erase(*key) ? std::next(key)
                                                                 : m_heldBack.erase(key);
  m_pressedSinceLatch.clear();
  for (int key : keys)
    if (!m_latched.count(key)) m_pendingKeyDowns.push_back(key);
  m_latched = std::move(keys);
}

void TInputTapeHost::ProcessEvents(TOrlithHostListener& listener) {
  TFilter filter(*this, listener);
  m_inner.ProcessEvents(filter);
  // The listener may throw (a soft reset): the key is taken off the list first.
  while (!m_pendingKeyDowns.empty()) {
    const int key = m_pendingKeyDowns.front();
    m_pendingKeyDowns.erase(m_pendingKeyDowns.begin());
    listener.OnKeyDown(key, false);
  }
}

void TInputTapeHost::TFilter::OnKeyDown(int virtualKey, bool altHeld) {
  // Keys typed during a replay count only once it has ended.
  if (!m_tape.m_replaying) m_tape.m_pressedSinceLatch.insert(virtualKey);
  if (virtualKey == VirtualKey::F12) return;
  m_listener.OnKeyDown(virtualKey, altHeld);
}
