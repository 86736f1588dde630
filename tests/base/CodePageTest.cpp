#include "base/CodePage.h"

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
      {"\x82", std::nullopt},                                         // Lead byte cut off.
      {"\x82\x20", std::nullopt},                                     // Invalid trail byte.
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

TEST(CodePage, ReadableTextDecodesWhatItCanAndEscapesTheRest) {
  const TCodePage cp932("Shift-JIS");  // The player's name for code page 932.
  const TCodePage cp1252("WINDOWS-1252");
  using Source = TCodePage::TSource;
  struct Case {
    const TCodePage& codePage;
    Source source;
    std::string bytes, readable;
  };
  const Case cases[] = {
      {cp932, Source::GameText, "Hero", "Hero"},
      {cp932, Source::GameText, "\x82\xa0\x83\x41", "\xe3\x81\x82\xe3\x82\xa2"},
      // A lead byte at the end, a lead byte before a byte that cannot follow it, the
      // first letter cell's old filler byte.
      {cp932, Source::GameText, "A\x82", "A\\x82"},
      {cp932, Source::GameText, "\x82 B", "\\x82 B"},
      {cp932, Source::GameText, "A\xa0", "A\\xA0"},
      // A character with two byte forms still reads as itself.
      {cp932, Source::GameText, "\xed\x40", "\xe7\xba\x8a"},
      // Control characters stay in game text (a JSON writer escapes them) ...
      {cp932, Source::GameText,
       "a\x01"
       "b",
       "a\x01"
       "b"},
      // ... but not in a message, which keeps only its line breaks and tabs.
      {cp932, Source::Message, "a\x1b[2J\nb\tc\x07", "a\\x1B[2J\nb\tc\\x07"},
      // A message keeps its own UTF-8 and decodes the game's name within it.
      {cp932, Source::Message, "/home/\xc3\xa9t\xc3\xa9/Picture/\x83\x6e.png",
       "/home/\xc3\xa9t\xc3\xa9/Picture/\xe3\x83\x8f.png"},
      {cp1252, Source::GameText, "caf\xe9", "caf\xc3\xa9"},
      {cp1252, Source::GameText, "\x81x", "\\x81x"},
      {cp1252, Source::Message, "Caf\xe9: Stream read error", "Caf\xc3\xa9: Stream read error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(c.codePage.Readable(c.bytes, c.source), c.readable);
  }
}
