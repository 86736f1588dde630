// The game's code page through the system's character converter.
#include "device/OrlithCodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kShiftJis = "CP932";
constexpr const char* kDefaultName = "Shift-JIS";
constexpr const char* kUtf8 = "UTF-8";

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

namespace {

// The length a UTF-8 lead byte announces (2 to 4); 0 for any other byte.
int Utf8SequenceLength(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool IsUtf8Continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The character of one whole, shortest-form UTF-8 sequence; 0 for anything else.
char32_t DecodeUtf8(std::string_view bytes) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  if (bytes.size() == 1) return byte(0) < 0x80 ? char32_t(byte(0)) : 0;
  if (bytes.empty() || Utf8SequenceLength(byte(0)) != int(bytes.size())) return 0;
  char32_t codePoint = byte(0) & (0x7F >> bytes.size());
  for (size_t i = 1; i < bytes.size(); ++i) {
    if (!IsUtf8Continuation(byte(i))) return 0;
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  static constexpr char32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kShortest[bytes.size()] || codePoint > 0x10FFFF ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return 0;
  return codePoint;
}

std::string EncodeUtf8(char32_t codePoint) {
  if (codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return {};
  std::string bytes;
  if (codePoint < 0x80) {
    bytes += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    bytes += static_cast<char>(0xC0 | (codePoint >> 6));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    bytes += static_cast<char>(0xE0 | (codePoint >> 12));
    bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | (codePoint >> 18));
    bytes += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    bytes += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return bytes;
}

}  // namespace

TOrlithCodePage::TOrlithCodePage(const std::string& name) : m_name(CodePageCanonicalName(name)) {
  if (m_name == kUtf8) {
    // UTF-8 needs no converter: a lead byte announces its sequence's length itself.
    m_utf8 = true;
    for (int byte = 0; byte < 256; ++byte) {
      m_leadBytes[byte] = Utf8SequenceLength(static_cast<uint8_t>(byte)) > 0;
      m_singles[byte] = byte < 0x80 ? char32_t(byte) : 0;
      m_leadRow[byte] = -1;
    }
    return;
  }
  m_converter = std::make_shared<TConverter>(m_name);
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
  if (position >= text.size()) return 1;
  const auto lead = static_cast<uint8_t>(text[position]);
  if (m_utf8) {
    // The bytes that continue the sequence, up to the length its lead byte announces: a
    // broken sequence never swallows the character after it.
    int length = 1;
    const int announced = Utf8SequenceLength(lead);
    while (length < announced && position + size_t(length) < text.size() &&
           IsUtf8Continuation(static_cast<uint8_t>(text[position + size_t(length)])))
      ++length;
    return length;
  }
  if (position + 1 < text.size() && IsLeadByte(lead)) return 2;
  return 1;
}

char32_t TOrlithCodePage::ToUnicode(std::string_view character) const {
  if (m_utf8) return DecodeUtf8(character);
  if (character.size() == 1) return m_singles[static_cast<uint8_t>(character[0])];
  if (character.size() != 2) return 0;
  const uint8_t lead = static_cast<uint8_t>(character[0]);
  if (m_leadRow[lead] < 0) return 0;
  return Row(lead)[static_cast<uint8_t>(character[1])];
}

std::string TOrlithCodePage::FromUnicode(char32_t codePoint) const {
  if (m_utf8) return EncodeUtf8(codePoint);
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

std::string CodePageCanonicalName(const std::string& name) {
  std::string lower;
  for (const char c : name)
    if (!std::isspace(static_cast<unsigned char>(c)))
      lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // "windows-1251", "cp1251", "cp-1251", "ms1251" and "1251" are one code page.
  std::string number = lower;
  for (const char* prefix : {"windows", "win", "cp", "ms", "ibm"}) {
    if (number.rfind(prefix, 0) != 0) continue;
    number.erase(0, std::strlen(prefix));
    if (!number.empty() && (number[0] == '-' || number[0] == '_')) number.erase(0, 1);
    break;
  }
  const bool numbered =
      !number.empty() && number.size() <= 5 &&
      std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (numbered) {
    const int page = std::stoi(number);
    if (page == 932) return kDefaultName;
    if (page == 65001) return kUtf8;
    if (page == 874 || (page >= 1250 && page <= 1258)) return "WINDOWS-" + std::to_string(page);
    return "CP" + std::to_string(page);
  }
  struct TAlias {
    const char* spelling;
    const char* name;
  };
  static constexpr TAlias kAliases[] = {
      {"shift-jis", kDefaultName},
      {"shift_jis", kDefaultName},
      {"shiftjis", kDefaultName},
      {"sjis", kDefaultName},
      {"s-jis", kDefaultName},
      {"ms_kanji", kDefaultName},
      {"utf-8", kUtf8},
      {"utf8", kUtf8},
      {"gbk", "CP936"},
      {"big5", "CP950"},
      {"uhc", "CP949"},
      {"tis-620", "WINDOWS-874"},
  };
  for (const TAlias& alias : kAliases)
    if (lower == alias.spelling) return alias.name;
  return name;
}

std::string CodePageConverterName(const std::string& name) {
  const std::string canonical = CodePageCanonicalName(name);
  return canonical == kDefaultName ? kShiftJis : canonical;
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
