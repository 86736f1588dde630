// TExtended: a real number with a 64-bit mantissa, rounded to nearest (ties to even) after
// every operation, as the game's formulas are defined. Where `long double` is exactly that
// (x86), TExtended is `long double`. Elsewhere (WebAssembly, whose `long double` has a
// 113-bit mantissa) it is a value of that wider type rounded back to 64 bits after each
// operation; an exact result is then the same, and a rounded one differs only where the
// wide result lies exactly halfway between two 64-bit values after its own rounding (about
// once in 2^49 operations).
#pragma once

#include <cfloat>
#include <cmath>
#include <compare>
#include <concepts>
#include <numbers>

#if LDBL_MANT_DIG == 64

using TExtended = long double;
inline constexpr int kExtendedDigits = LDBL_MANT_DIG;

inline bool ExtIsNan(TExtended value) { return std::isnan(value); }
inline TExtended ExtNearbyInt(TExtended value) { return std::nearbyint(value); }
inline TExtended ExtFloor(TExtended value) { return std::floor(value); }
inline TExtended ExtTrunc(TExtended value) { return std::trunc(value); }
inline TExtended ExtSin(TExtended value) { return std::sin(value); }
inline TExtended ExtCos(TExtended value) { return std::cos(value); }
inline constexpr TExtended kExtendedPi = std::numbers::pi_v<long double>;

#else

static_assert(LDBL_MANT_DIG > 64, "no type to emulate a 64-bit mantissa with");

class TExtended {
public:
  TExtended() = default;
  // From a number of the machine's types: integers up to 64 bits and doubles are exact;
  // a wide `long double` (a literal such as 0.01L) is rounded to 64 bits.
  template <typename T>
  requires std::is_arithmetic_v<T> TExtended(T value)
      : m_value(Round(static_cast<long double>(value))) {}

  template <typename T>
  requires std::is_arithmetic_v<T>
  explicit operator T() const { return static_cast<T>(m_value); }

  long double Wide() const { return m_value; }
  static TExtended FromWide(long double value) { return TExtended(value); }

  friend TExtended operator+(TExtended a, TExtended b) { return TExtended(a.m_value + b.m_value); }
  friend TExtended operator-(TExtended a, TExtended b) { return TExtended(a.m_value - b.m_value); }
  friend TExtended operator*(TExtended a, TExtended b) { return TExtended(a.m_value * b.m_value); }
  friend TExtended operator/(TExtended a, TExtended b) { return TExtended(a.m_value / b.m_value); }
  TExtended operator-() const { return Exact(-m_value); }
  TExtended& operator+=(TExtended other) { return *this = *this + other; }
  TExtended& operator-=(TExtended other) { return *this = *this - other; }
  TExtended& operator*=(TExtended other) { return *this = *this * other; }
  TExtended& operator/=(TExtended other) { return *this = *this / other; }
  friend bool operator==(TExtended a, TExtended b) { return a.m_value == b.m_value; }
  friend std::partial_ordering operator<=>(TExtended a, TExtended b) {
    return a.m_value <=> b.m_value;
  }

  // The mixed forms take the other operand to TExtended first, as `long double` does.
#define TALMOR_EXTENDED_MIXED(op)                                         \
  template <typename T>                                                   \
  requires std::is_arithmetic_v<T>                                        \
  friend auto operator op(TExtended a, T b) { return a op TExtended(b); } \
  template <typename T>                                                   \
  requires std::is_arithmetic_v<T>                                        \
  friend auto operator op(T a, TExtended b) { return TExtended(a) op b; }
  TALMOR_EXTENDED_MIXED(+)
  TALMOR_EXTENDED_MIXED(-)
  TALMOR_EXTENDED_MIXED(*)
  TALMOR_EXTENDED_MIXED(/)
  TALMOR_EXTENDED_MIXED(==)
  TALMOR_EXTENDED_MIXED(<)
  TALMOR_EXTENDED_MIXED(>)
  TALMOR_EXTENDED_MIXED(<=)
  TALMOR_EXTENDED_MIXED(>=)
#undef TALMOR_EXTENDED_MIXED

  // The nearest value with a 64-bit mantissa, ties to even.
  static long double Round(long double wide) {
    if (!std::isfinite(wide) || wide == 0) return wide;
    int exponent = 0;
    const long double mantissa = std::frexp(wide, &exponent);  // 0.5 <= |mantissa| < 1
    return std::ldexp(std::nearbyint(std::ldexp(mantissa, 64)), exponent - 64);
  }

private:
  static TExtended Exact(long double value) {
    TExtended result;
    result.m_value = value;
    return result;
  }
  long double m_value = 0;
};

inline constexpr int kExtendedDigits = 64;

inline bool ExtIsNan(TExtended value) { return std::isnan(value.Wide()); }
inline TExtended ExtNearbyInt(TExtended value) {
  return TExtended::FromWide(std::nearbyint(value.Wide()));
}
inline TExtended ExtFloor(TExtended value) { return TExtended::FromWide(std::floor(value.Wide())); }
inline TExtended ExtTrunc(TExtended value) { return TExtended::FromWide(std::trunc(value.Wide())); }
inline TExtended ExtSin(TExtended value) { return TExtended::FromWide(std::sin(value.Wide())); }
inline TExtended ExtCos(TExtended value) { return TExtended::FromWide(std::cos(value.Wide())); }
inline const TExtended kExtendedPi = TExtended(std::numbers::pi_v<long double>);

#endif
