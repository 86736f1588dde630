// Code-page conversion through the C library's iconv.
#include "data/CodePage.h"

#include <cerrno>
#include <iconv.h>

namespace {

void* Open(const std::string& to, const std::string& from, const std::string& name) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == iconv_t(-1)) throw std::runtime_error("unknown encoding " + name);
  return cd;
}

// Converts all of input or fails; a conversion descriptor carries shift state,
// so it is reset before and flushed after each text.
std::optional<std::string> Convert(void* descriptor, const std::string& input) {
  iconv_t cd = iconv_t(descriptor);
  // Called with all nulls, iconv puts the descriptor back in its initial shift state, so a text
  // left mid-shift by an earlier call cannot change how this one converts.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string output;
  // A first guess at the room needed: 10 input bytes get 56 bytes; each E2BIG below doubles the
  // buffer as often as needed.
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
  // With null input iconv writes whatever sequence returns to the initial shift state; that may
  // need more room too.
  while (iconv(cd, nullptr, nullptr, &out, &outLeft) == size_t(-1)) {
    if (errno != E2BIG) return std::nullopt;
    grow();
  }
  output.resize(size_t(out - output.data()));
  return output;
}

}  // namespace

TCodePage::TCodePage(const std::string& name)
    : m_name(name), m_toUtf8(Open("UTF-8", name, name)), m_fromUtf8(nullptr) {
  // A constructor that throws runs no destructor, so the descriptor already opened must be closed
  // here before the exception goes on.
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
