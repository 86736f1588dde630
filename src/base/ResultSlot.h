// The branch slot of an interpreter frame that receives an outcome: a choice, the inn's
// answer, how a battle ended.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

// The interpreter hands the slot over as an accessor, not an address, because a frame's
// slot array may grow; the accessor returns null once the frame is gone.
class TRuxResultSlot {
public:
  using TAccess = std::function<uint8_t*()>;

  TRuxResultSlot() = default;
  explicit TRuxResultSlot(TAccess access) : m_access(std::move(access)) {}

  bool IsSet() const { return static_cast<bool>(m_access); }
  void Reset() { m_access = nullptr; }
  // Nothing when no slot is set or its frame is gone.
  void Write(uint8_t value) const {
    if (!m_access) return;
    if (uint8_t* slot = m_access()) *slot = value;
  }
  // The slot's value; -1 when no slot is set or its frame is gone.
  int Read() const {
    if (!m_access) return -1;
    const uint8_t* slot = m_access();
    return slot ? *slot : -1;
  }

private:
  TAccess m_access;
};
