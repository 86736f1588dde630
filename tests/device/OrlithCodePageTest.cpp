#include <gtest/gtest.h>

#include <string>

#include "device/OrlithCodePage.h"

TEST(OrlithCodePage, ShiftJisLeadBytesAreThoseOfCodePage932) {
  const TOrlithCodePage codePage("Shift-JIS");
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    EXPECT_EQ(codePage.IsLeadByte(static_cast<uint8_t>(byte)), lead);
  }
}

TEST(OrlithCodePage, ConvertsCharactersToUnicode) {
  struct Case {
    const char* encoding;
    std::string bytes;
    char32_t expected;
  };
  const Case cases[] = {
      {"Shift-JIS", "A", U'A'},
      {"Shift-JIS", "\\", U'\\'},            // Windows' Shift-JIS keeps the backslash.
      {"SJIS", "\x82\xA0", U'\u3042'},       // Hiragana a.
      {"Shift_JIS", "\x81\x60", U'\uFF5E'},  // The full-width tilde of code page 932.
      {"Shift-JIS", "\xB1", U'\uFF71'},      // Half-width katakana a.
      {"Shift-JIS", "\x82", 0},              // A lead byte alone is no character.
      {"Shift-JIS", "\x81\x20", 0},          // Nor a lead byte with a byte that cannot follow.
      {"Shift-JIS", "\xA0", 0},
      {"WINDOWS-1252", "\xE9", U'\u00E9'},
      {"WINDOWS-1252", "\x80", U'\u20AC'},
      {"WINDOWS-1252", "\x81", 0},  // Unassigned.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding + (" " + c.bytes));
    const TOrlithCodePage codePage(c.encoding);
    EXPECT_EQ(codePage.ToUnicode(c.bytes), c.expected);
  }
}

TEST(OrlithCodePage, SingleByteCodePageHasNoLeadBytes) {
  const TOrlithCodePage codePage("WINDOWS-1252");
  for (int byte = 0; byte < 256; ++byte)
    EXPECT_FALSE(codePage.IsLeadByte(static_cast<uint8_t>(byte)));
  EXPECT_EQ(codePage.CharLength("\xE9\xE9", 0), 1);
}

TEST(OrlithCodePage, LeadByteAtTheEndStandsAlone) {
  const TOrlithCodePage codePage("Shift-JIS");
  // The view ends before the trail byte that the buffer happens to hold.
  const char buffer[] = "A\x82\xA0";
  const std::string_view text(buffer, 2);
  EXPECT_EQ(codePage.CharLength(text, 0), 1);
  EXPECT_EQ(codePage.CharLength(text, 1), 1);
  EXPECT_EQ(codePage.CharLength(std::string_view(buffer, 3), 1), 2);
}

TEST(OrlithCodePage, RefusesUnknownAndLongerThanDoubleByteEncodings) {
  EXPECT_THROW(TOrlithCodePage("NO-SUCH-ENCODING"), EOrlithCodePage);
  // Characters of three or four bytes, found when the code page is built although most
  // double-byte characters are converted only when first looked up.
  for (const char* longer : {"UTF-8", "GB18030", "EUC-JP", "EUC-TW"}) {
    SCOPED_TRACE(longer);
    EXPECT_THROW(TOrlithCodePage{longer}, EOrlithCodePage);
  }
  struct Case {
    const char* encoding;
    std::string bytes;
    char32_t expected;
  };
  const Case doubleByte[] = {
      {"CP949", "\xB0\xA1", U'\uAC00'},  // Hangul ga.
      {"CP936", "\xB0\xA1", U'\u554A'},
      {"BIG5", "\xA4\x40", U'\u4E00'},
  };
  for (const Case& c : doubleByte) {
    SCOPED_TRACE(c.encoding);
    const TOrlithCodePage codePage(c.encoding);
    EXPECT_EQ(codePage.ToUnicode(c.bytes), c.expected);
    EXPECT_EQ(codePage.ToUnicode(c.bytes), c.expected);  // Again, from the kept row.
  }
}

TEST(OrlithCodePage, GameCodePageIsShiftJisUntilChanged) {
  EXPECT_EQ(GameCodePage().Name(), "Shift-JIS");
  SetGameCodePage("WINDOWS-1252");
  EXPECT_FALSE(GameCodePage().IsLeadByte(0x82));
  EXPECT_THROW(SetGameCodePage("NO-SUCH-ENCODING"), EOrlithCodePage);
  EXPECT_EQ(GameCodePage().Name(), "WINDOWS-1252");  // A refused name keeps the current one.
  SetGameCodePage("Shift-JIS");
  EXPECT_TRUE(GameCodePage().IsLeadByte(0x82));
}
