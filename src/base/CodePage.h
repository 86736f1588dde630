// Conversion between the game's code page and UTF-8: the data converter's text, and
// game text that the player writes where people read it (logs, the state dump).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// Text in a game file is bytes in the code page the game was authored in; the
// converter shows it as UTF-8. The player draws the bytes themselves and converts
// only what it writes out for people.
class TCodePage {
public:
  // The game files' default code page.
  static constexpr const char* kDefaultName = "CP932";

  // Raises std::runtime_error "unknown encoding NAME" when the system's
  // converter does not know the name. "Shift-JIS" means code page 932, as for
  // the player.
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

  // Whether a text is kept apart from its surroundings: Game text is all bytes in
  // the code page; a Message is a line of the program's own (UTF-8) that may hold
  // game text, such as a file name, among its words.
  enum class TSource { GameText, Message };
  // Game text for people to read, always valid UTF-8: every character the code page
  // has becomes its UTF-8 form; every byte that does not decode is shown as \xHH. A
  // Message keeps its sequences that are valid UTF-8 as they are and decodes only the
  // rest; its control characters but the line break and the tab are shown as \xHH too,
  // so that nothing in it can steer a terminal.
  std::string Readable(std::string_view bytes, TSource source = TSource::GameText) const;

private:
  std::string m_name;
  void* m_toUtf8;    // iconv_t
  void* m_fromUtf8;  // iconv_t
};

// The running game's text for people to read, through the game's code page (the one
// the player draws with): for logs, error lines and the state dump.
std::string ReadableGameText(std::string_view bytes);
std::string ReadableMessage(std::string_view line);
