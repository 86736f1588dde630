// The game's code page: which bytes begin a double-byte character, and which Unicode
// character a byte or byte pair stands for.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A code-page name that the system's converter does not know.
class EOrlithCodePage : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Texts of a game are byte strings in one code page; every width is counted in bytes
// (6 pixels each), so only single- and double-byte code pages make sense. Lead bytes are
// found by asking the converter which single bytes are an incomplete character. Single
// bytes are converted when the code page is built; the characters of a lead byte when
// the first of them is looked up (one row of 256), and kept.
class TOrlithCodePage {
public:
  // Any spelling CodePageCanonicalName knows ("1251", "cp932", "Shift_JIS" ...); other
  // names go to the converter as they are. Raises EOrlithCodePage for a name the converter
  // does not know, or for a code page whose characters run longer than two bytes (UTF-8
  // excepted, which needs no converter: its lead bytes announce their lengths).
  explicit TOrlithCodePage(const std::string& name);

  // The name in its usual spelling (CodePageCanonicalName).
  const std::string& Name() const { return m_name; }
  bool IsLeadByte(uint8_t byte) const { return m_leadBytes[byte]; }
  // 1 or 2: a lead byte takes its follower, whatever it is, except at the very end of
  // the text, where it stands alone. In UTF-8, 1 to 4: a lead byte takes the
  // continuation bytes that follow it, as many as it announces.
  int CharLength(std::string_view text, size_t position) const;
  // The Unicode character of one character's bytes (1 or 2, in UTF-8 up to 4); 0 when
  // the code page has none there (a stray trail byte, an unassigned code).
  char32_t ToUnicode(std::string_view character) const;
  // The bytes (1 or 2, in UTF-8 up to 4) of a Unicode character; empty when the code page
  // has none.
  std::string FromUnicode(char32_t codePoint) const;

private:
  class TConverter;
  const std::array<char32_t, 256>& Row(uint8_t lead) const;

  std::string m_name;
  bool m_utf8 = false;
  std::shared_ptr<TConverter> m_converter;
  std::array<bool, 256> m_leadBytes{};
  std::array<char32_t, 256> m_singles{};
  std::array<int, 256> m_leadRow{};  // Index of a lead byte's row in m_rows.
  // The characters of each lead byte by trail byte, null until first looked up.
  mutable std::vector<std::unique_ptr<std::array<char32_t, 256>>> m_rows;
};

// The usual spelling of a code page the player knows, whatever the case and spelling a
// game's settings use: "1251", "cp1251", "Windows-1251" are "WINDOWS-1251" (as are the
// other Windows code pages, 874 and 1250 to 1258); "932", "cp932", "Shift_JIS",
// "shift-jis", "sjis" are "Shift-JIS"; "949", "936", "950" (and "uhc", "gbk", "big5") are
// "CP949", "CP936", "CP950"; "utf8", "65001" are "UTF-8". Any other name is given back as
// it is, for the converter to know or not.
std::string CodePageCanonicalName(const std::string& name);
// The name the system's converter knows a code page by: "Shift-JIS" is code page 932;
// any other name as CodePageCanonicalName spells it.
std::string CodePageConverterName(const std::string& name);
// The C library's converter (an iconv_t) between two code pages named as games name them;
// (void*)-1 when there is none.
void* OpenCodePageConverter(const std::string& to, const std::string& from);

// The code page of the running game: Shift-JIS until SetGameCodePage chooses another.
// The reference is good until the next SetGameCodePage.
const TOrlithCodePage& GameCodePage();
// Raises EOrlithCodePage (and keeps the current one) when the name is unknown.
void SetGameCodePage(const std::string& name);
