// The game's code page through the system's character converter.
#include "device/OrlithCodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>

namespace {

constexpr const char* kShiftJis = "CP932";
constexpr const char* kDefaultName = "Shift-JIS";

enum class TConversion { Done, Incomplete, Invalid };

class TConverter {
public:
  explicit TConverter(const std::string& name)
      : m_handle(iconv_open("UTF-32LE", CodePageConverterName(name).c_str())) {
    if (m_handle == reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1)))
      throw EOrlithCodePage("Unknown text encoding: " + name);
  }
  ~TConverter() { iconv_close(m_handle); }
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;

  // One character of one or two bytes, converted from the initial state.
  TConversion Convert(const char* bytes, size_t length, char32_t& codePoint) {
    iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
    char input[2] = {bytes[0], length > 1 ? bytes[1] : char{0}};
    char* in = input;
    size_t inLeft = length;
    unsigned char output[16];
    char* out = reinterpret_cast<char*>(output);
    size_t outLeft = sizeof output;
    if (iconv(m_handle, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1))
      return errno == EINVAL ? TConversion::Incomplete : TConversion::Invalid;
    // Bytes that stand for nothing (a shift state) or for several characters are no
    // drawable character.
    if (sizeof output - outLeft != 4) return TConversion::Invalid;
    codePoint = static_cast<char32_t>(output[0] | output[1] << 8 | output[2] << 16 |
                                      static_cast<uint32_t>(output[3]) << 24);
    return TConversion::Done;
  }

private:
  iconv_t m_handle;
};

}  // namespace

TOrlithCodePage::TOrlithCodePage(const std::string& name) : m_name(name) {
  TConverter converter(name);
  int leadCount = 0;
  for (int byte = 0; byte < 256; ++byte) {
    const char single = static_cast<char>(byte);
    char32_t codePoint = 0;
    const TConversion result = converter.Convert(&single, 1, codePoint);
    m_leadBytes[byte] = result == TConversion::Incomplete;
    if (result == TConversion::Done) m_singles[byte] = codePoint;
    m_leadRow[byte] = m_leadBytes[byte] ? leadCount++ : -1;
  }
  m_pairs.assign(static_cast<size_t>(leadCount) * 256, 0);
  for (int lead = 0; lead < 256; ++lead) {
    if (!m_leadBytes[lead]) continue;
    for (int trail = 0; trail < 256; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      char32_t codePoint = 0;
      switch (converter.Convert(pair, 2, codePoint)) {
      case TConversion::Done:
        m_pairs[static_cast<size_t>(m_leadRow[lead]) * 256 + trail] = codePoint;
        break;
      case TConversion::Incomplete:
        // Widths are counted per byte and a character has at most two of them: a code
        // page whose characters run longer (UTF-8) would be cut into garbage everywhere.
        throw EOrlithCodePage("Unsupported text encoding: " + name);
      case TConversion::Invalid:
        break;
      }
    }
  }
}

int TOrlithCodePage::CharLength(std::string_view text, size_t position) const {
  if (position + 1 < text.size() && IsLeadByte(static_cast<uint8_t>(text[position]))) return 2;
  return 1;
}

char32_t TOrlithCodePage::ToUnicode(std::string_view character) const {
  if (character.size() == 1) return m_singles[static_cast<uint8_t>(character[0])];
  if (character.size() != 2) return 0;
  const int row = m_leadRow[static_cast<uint8_t>(character[0])];
  if (row < 0) return 0;
  return m_pairs[static_cast<size_t>(row) * 256 + static_cast<uint8_t>(character[1])];
}

std::string TOrlithCodePage::FromUnicode(char32_t codePoint) const {
  if (codePoint == 0) return {};
  for (int byte = 0; byte < 256; ++byte)
    if (m_singles[byte] == codePoint) return std::string(1, static_cast<char>(byte));
  for (int lead = 0; lead < 256; ++lead) {
    if (m_leadRow[lead] < 0) continue;
    for (int trail = 0; trail < 256; ++trail)
      if (m_pairs[static_cast<size_t>(m_leadRow[lead]) * 256 + trail] == codePoint)
        return {static_cast<char>(lead), static_cast<char>(trail)};
  }
  return {};
}

namespace {
std::unique_ptr<TOrlithCodePage>& CurrentCodePage() {
  static std::unique_ptr<TOrlithCodePage> current =
      std::make_unique<TOrlithCodePage>(kDefaultName);
  return current;
}
}  // namespace

std::string CodePageConverterName(const std::string& name) {
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (upper == "SHIFT-JIS" || upper == "SHIFT_JIS" || upper == "SJIS") return kShiftJis;
  return name;
}

const TOrlithCodePage& GameCodePage() { return *CurrentCodePage(); }

void SetGameCodePage(const std::string& name) {
  auto next = std::make_unique<TOrlithCodePage>(name);
  CurrentCodePage() = std::move(next);
}
