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

}  // namespace

enum class TConversion { Done, Incomplete, Invalid };

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1));

// The C library's converter; a library that lacks the Windows form of Shift-JIS (a small
// C library, such as the browser build's) is given its plain Shift_JIS, which reads every
// character but those of the Windows extension rows.
iconv_t OpenConverter(const std::string& to, const std::string& from) {
  iconv_t handle = iconv_open(to.c_str(), from.c_str());
  if (handle != kNoConverter) return handle;
  if (to == kShiftJis) return iconv_open("SHIFT_JIS", from.c_str());
  if (from == kShiftJis) return iconv_open(to.c_str(), "SHIFT_JIS");
  return handle;
}

class TOrlithCodePage::TConverter {
public:
  explicit TConverter(const std::string& name)
      : m_handle(OpenConverter("UTF-32LE", CodePageConverterName(name))) {
    if (m_handle == kNoConverter) throw EOrlithCodePage("Unknown text encoding: " + name);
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

namespace {

// Trail bytes tried with every lead byte when a code page is built: a character longer
// than two bytes leaves one of them incomplete (UTF-8 continuations, the four-byte forms
// of GB 18030 and EUC-TW, the three-byte form of EUC-JP).
constexpr unsigned char kProbeTrails[] = {0x30, 0x39, 0x40, 0x7E, 0x80,
                                          0x9F, 0xA0, 0xA1, 0xBF, 0xFE};

}  // namespace

TOrlithCodePage::TOrlithCodePage(const std::string& name)
    : m_name(name), m_converter(std::make_shared<TConverter>(name)) {
  TConverter& converter = *m_converter;
  int leadCount = 0;
  for (int byte = 0; byte < 256; ++byte) {
    const char single = static_cast<char>(byte);
    char32_t codePoint = 0;
    const TConversion result = converter.Convert(&single, 1, codePoint);
    m_leadBytes[byte] = result == TConversion::Incomplete;
    if (result == TConversion::Done) m_singles[byte] = codePoint;
    m_leadRow[byte] = m_leadBytes[byte] ? leadCount++ : -1;
  }
  for (int lead = 0; lead < 256; ++lead) {
    if (!m_leadBytes[lead]) continue;
    for (unsigned char trail : kProbeTrails) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      char32_t codePoint = 0;
      // Widths are counted per byte and a character has at most two of them: a code
      // page whose characters run longer (UTF-8) would be cut into garbage everywhere.
      if (converter.Convert(pair, 2, codePoint) == TConversion::Incomplete)
        throw EOrlithCodePage("Unsupported text encoding: " + name);
    }
  }
  m_rows.resize(static_cast<size_t>(leadCount));
}

const std::array<char32_t, 256>& TOrlithCodePage::Row(uint8_t lead) const {
  std::unique_ptr<std::array<char32_t, 256>>& row = m_rows[static_cast<size_t>(m_leadRow[lead])];
  if (row) return *row;
  // Each lead byte's characters are converted when one of them is first looked up.
  row = std::make_unique<std::array<char32_t, 256>>();
  for (int trail = 0; trail < 256; ++trail) {
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    char32_t codePoint = 0;
    // A pair the probes missed that is still incomplete is no drawable character.
    if (m_converter->Convert(pair, 2, codePoint) == TConversion::Done) (*row)[trail] = codePoint;
  }
  return *row;
}

int TOrlithCodePage::CharLength(std::string_view text, size_t position) const {
  if (position + 1 < text.size() && IsLeadByte(static_cast<uint8_t>(text[position]))) return 2;
  return 1;
}

char32_t TOrlithCodePage::ToUnicode(std::string_view character) const {
  if (character.size() == 1) return m_singles[static_cast<uint8_t>(character[0])];
  if (character.size() != 2) return 0;
  const uint8_t lead = static_cast<uint8_t>(character[0]);
  if (m_leadRow[lead] < 0) return 0;
  return Row(lead)[static_cast<uint8_t>(character[1])];
}

std::string TOrlithCodePage::FromUnicode(char32_t codePoint) const {
  if (codePoint == 0) return {};
  // The other direction through its own converter, so that no row of the table is built
  // for it; only bytes that read back as the same character count.
  iconv_t handle = OpenConverter(CodePageConverterName(m_name), "UTF-32LE");
  if (handle == kNoConverter) return {};
  char input[4];
  for (int k = 0; k < 4; ++k) input[k] = static_cast<char>((codePoint >> (8 * k)) & 0xFF);
  char output[8];
  char* in = input;
  char* out = output;
  size_t inLeft = sizeof input;
  size_t outLeft = sizeof output;
  const size_t result = iconv(handle, &in, &inLeft, &out, &outLeft);
  iconv_close(handle);
  if (result == static_cast<size_t>(-1) || inLeft != 0) return {};
  std::string bytes(output, sizeof output - outLeft);
  if (bytes.empty() || bytes.size() > 2 || ToUnicode(bytes) != codePoint) return {};
  return bytes;
}

namespace {
// Null until the game's code page is chosen or first asked for.
std::unique_ptr<TOrlithCodePage>& CurrentCodePage() {
  static std::unique_ptr<TOrlithCodePage> current;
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

void* OpenCodePageConverter(const std::string& to, const std::string& from) {
  return OpenConverter(CodePageConverterName(to), CodePageConverterName(from));
}

const TOrlithCodePage& GameCodePage() {
  std::unique_ptr<TOrlithCodePage>& current = CurrentCodePage();
  if (!current) current = std::make_unique<TOrlithCodePage>(kDefaultName);
  return *current;
}

void SetGameCodePage(const std::string& name) {
  auto next = std::make_unique<TOrlithCodePage>(name);
  CurrentCodePage() = std::move(next);
}
