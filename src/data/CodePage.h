// Conversion between the game's code page and UTF-8, for the data converter.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

// Text in a game file is bytes in the code page the game was authored in; the
// converter shows it as UTF-8. The player itself never converts text.
class TCodePage {
public:
  // The game files' default code page.
  static constexpr const char* kDefaultName = "CP932";

  // Raises std::runtime_error "unknown encoding NAME" when the system's
  // converter does not know the name.
  explicit TCodePage(const std::string& name = kDefaultName);
  ~TCodePage();
  TCodePage(const TCodePage&) = delete;
  TCodePage& operator=(const TCodePage&) = delete;

  const std::string& Name() const { return m_name; }

  // The UTF-8 form of bytes in the code page, or nothing when they do not
  // decode or when encoding the result would not give back the same bytes
  // (code pages with two byte forms of one character): the caller must then
  // keep the bytes as they are.
  std::optional<std::string> Decode(const std::string& bytes) const;
  // The code-page bytes of UTF-8 text, or nothing when the text is not valid
  // UTF-8 or holds a character the code page lacks.
  std::optional<std::string> Encode(const std::string& utf8) const;

private:
  std::string m_name;
  void* m_toUtf8;    // iconv_t
  void* m_fromUtf8;  // iconv_t
};
