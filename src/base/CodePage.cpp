// Code-page conversion through the C library's iconv.
#include "base/CodePage.h"

#include <iconv.h>
#include <cerrno>

#include <memory>
#include <mutex>

#include "device/OrlithCodePage.h"

namespace {

void* Open(const std::string& to, const std::string& from, const std::string& name) {
  iconv_t cd = iconv_t(OpenCodePageConverter(to, from));
  if (cd == iconv_t(-1)) throw std::runtime_error("unknown encoding " + name);
  return cd;
}

// Converts all of input or fails; a conversion descriptor carries shift state,
// so it is reset before and flushed after each text.
std::optional<std::string> Convert(void* descriptor, const std::string& input) {
  iconv_t cd = iconv_t(descriptor);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string output;
  output.resize(input.size() * 4 + 16);
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  char* out = output.data();
  size_t outLeft = output.size();
  auto grow = [&] {
    const size_t used = size_t(out - output.data());
    output.resize(output.size() * 2);
    out = output.data() + used;
    outLeft = output.size() - used;
  };
  while (inLeft) {
    if (iconv(cd, &in, &inLeft, &out, &outLeft) != size_t(-1)) continue;
    if (errno != E2BIG) return std::nullopt;  // An invalid or incomplete sequence.
    grow();
  }
  while (iconv(cd, nullptr, nullptr, &out, &outLeft) == size_t(-1)) {
    if (errno != E2BIG) return std::nullopt;
    grow();
  }
  output.resize(size_t(out - output.data()));
  return output;
}

// The length of the valid UTF-8 sequence at the start of text (no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0.
size_t Utf8Length(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(0);
  if (first < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // The range of the second byte.
  if (first >= 0xC2 && first <= 0xDF) length = 2;
  else if (first == 0xE0) length = 3, low = 0xA0;
  else if (first == 0xED) length = 3, high = 0x9F;
  else if (first >= 0xE1 && first <= 0xEF) length = 3;
  else if (first == 0xF0) length = 4, low = 0x90;
  else if (first == 0xF4) length = 4, high = 0x8F;
  else if (first >= 0xF1 && first <= 0xF3) length = 4;
  else return 0;
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

// Control characters other than the line break and the tab, which a message of
// several lines keeps.
bool IsControl(std::string_view utf8) {
  if (utf8.size() == 1)
    return (static_cast<unsigned char>(utf8[0]) < 0x20 && utf8[0] != '\n' && utf8[0] != '\t') ||
           utf8[0] == 0x7F;
  // C1 controls, U+0080..U+009F.
  return utf8.size() == 2 && static_cast<unsigned char>(utf8[0]) == 0xC2 &&
         static_cast<unsigned char>(utf8[1]) < 0xA0;
}

void AppendEscape(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 15];
}

}  // namespace

TCodePage::TCodePage(const std::string& name)
    : m_name(name), m_toUtf8(Open("UTF-8", name, name)), m_fromUtf8(nullptr) {
  try {
    m_fromUtf8 = Open(name, "UTF-8", name);
  } catch (...) {
    iconv_close(iconv_t(m_toUtf8));
    throw;
  }
}

TCodePage::~TCodePage() {
  iconv_close(iconv_t(m_toUtf8));
  iconv_close(iconv_t(m_fromUtf8));
}

std::optional<std::string> TCodePage::Decode(const std::string& bytes) const {
  std::optional<std::string> text = Convert(m_toUtf8, bytes);
  if (!text) return std::nullopt;
  std::optional<std::string> back = Convert(m_fromUtf8, *text);
  if (!back || *back != bytes) return std::nullopt;
  return text;
}

std::optional<std::string> TCodePage::Encode(const std::string& utf8) const {
  return Convert(m_fromUtf8, utf8);
}

std::string TCodePage::Readable(std::string_view bytes, TSource source) const {
  std::string out;
  out.reserve(bytes.size());
  size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    // Printable ASCII is the same in every code page a game can use.
    if (rest[0] >= 0x20 && rest[0] < 0x7F) {
      out += rest[0];
      ++at;
      continue;
    }
    if (source == TSource::Message) {
      // ASCII and whole UTF-8 characters of the program's own words pass through.
      const size_t length = Utf8Length(rest);
      if (length > 0 && !IsControl(rest.substr(0, length))) {
        out += rest.substr(0, length);
        at += length;
        continue;
      }
    }
    // One character of one or two bytes in the code page (up to four in UTF-8): a further
    // byte is taken only when those before it are no character.
    bool decoded = false;
    for (size_t length = 1; length <= 4 && length <= rest.size(); ++length) {
      const std::optional<std::string> text =
          Convert(m_toUtf8, std::string(rest.substr(0, length)));
      if (!text) continue;
      if (!text->empty() && !(source == TSource::Message && IsControl(*text))) {
        out += *text;
        at += length;
        decoded = true;
      }
      break;
    }
    if (decoded) continue;
    AppendEscape(out, static_cast<unsigned char>(rest[0]));
    ++at;
  }
  return out;
}

namespace {

// The game's code page as the converter sees it, rebuilt when the game chooses another.
std::string ReadableInGameCodePage(std::string_view bytes, TCodePage::TSource source) {
  static std::mutex mutex;
  static std::unique_ptr<TCodePage> codePage;
  const std::lock_guard<std::mutex> lock(mutex);
  const std::string& name = GameCodePage().Name();
  if (!codePage || codePage->Name() != name) codePage = std::make_unique<TCodePage>(name);
  return codePage->Readable(bytes, source);
}

}  // namespace

std::string ReadableGameText(std::string_view bytes) {
  return ReadableInGameCodePage(bytes, TCodePage::TSource::GameText);
}

std::string ReadableMessage(std::string_view line) {
  return ReadableInGameCodePage(line, TCodePage::TSource::Message);
}
