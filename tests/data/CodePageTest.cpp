#include "data/CodePage.h"

#include <gtest/gtest.h>

TEST(CodePage, DecodesShiftJisAndRefusesWhatWouldNotComeBack) {
  const TCodePage cp932;
  struct Case {
    std::string bytes;
    std::optional<std::string> utf8;
  };
  const Case cases[] = {
      {"", std::string()},
      {"Hero", std::string("Hero")},
      {"\x82\xa0\x83\x41", std::string("\xe3\x81\x82\xe3\x82\xa2")},  // Hiragana a, katakana a.
      {"\xb1", std::string("\xef\xbd\xb1")},                          // Half-width katakana.
      {"\x82", std::nullopt},                                          // Lead byte cut off.
      {"\x82\x20", std::nullopt},                                      // Invalid trail byte.
      // A character with two byte forms: it would come back as FA 5C.
      {"\xed\x40", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(cp932.Decode(c.bytes), c.utf8);
    if (c.utf8) {
      EXPECT_EQ(cp932.Encode(*c.utf8), c.bytes);
    }
  }
}

TEST(CodePage, EncodesOnlyWhatTheCodePageHolds) {
  const TCodePage cp932;
  EXPECT_EQ(cp932.Encode("\xe2\x82\xac"), std::nullopt);  // The euro sign is not in CP932.
  EXPECT_EQ(cp932.Encode("\xff"), std::nullopt);          // Not UTF-8.
  const TCodePage cp1252("WINDOWS-1252");
  EXPECT_EQ(cp1252.Encode("\xe2\x82\xac"), "\x80");
  EXPECT_EQ(cp1252.Decode("caf\xe9"), "caf\xc3\xa9");
  EXPECT_EQ(cp1252.Decode("\x81"), std::nullopt);  // Unassigned in that code page.
}

TEST(CodePage, UnknownNameIsAnError) {
  EXPECT_THROW(TCodePage("NO-SUCH-CODEPAGE"), std::runtime_error);
}
