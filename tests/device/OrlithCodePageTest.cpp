#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  // double-byte characters are converted only when first looked up. (UTF-8 is the one
  // such code page the player draws: its own lead bytes say how long a character is.)
  for (const char* longer : {"GB18030", "EUC-JP", "EUC-TW"}) {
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

// A game's settings spell a code page as people do.
TEST(OrlithCodePage, UsualSpellingsNameTheCodePagesThePlayerKnows) {
  struct Case {
    const char* spelling;
    const char* name;
  };
  const Case cases[] = {
      {"1251", "WINDOWS-1251"},
      {"cp1251", "WINDOWS-1251"},
      {"windows-1251", "WINDOWS-1251"},
      {"Windows-1252", "WINDOWS-1252"},
      {"WINDOWS-1252", "WINDOWS-1252"},
      {"CP-1250", "WINDOWS-1250"},
      {" 1253 ", "WINDOWS-1253"},
      {"win1254", "WINDOWS-1254"},
      {"ms1257", "WINDOWS-1257"},
      {"874", "WINDOWS-874"},
      {"Shift_JIS", "Shift-JIS"},
      {"shift-jis", "Shift-JIS"},
      {"SJIS", "Shift-JIS"},
      {"sjis", "Shift-JIS"},
      {"932", "Shift-JIS"},
      {"cp932", "Shift-JIS"},
      {"Windows-932", "Shift-JIS"},
      {"949", "CP949"},
      {"cp936", "CP936"},
      {"GBK", "CP936"},
      {"Big5", "CP950"},
      {"950", "CP950"},
      {"UTF-8", "UTF-8"},
      {"utf8", "UTF-8"},
      {"65001", "UTF-8"},
      {"ISO-8859-5", "ISO-8859-5"},
      {"klingon", "klingon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spelling);
    EXPECT_EQ(CodePageCanonicalName(c.spelling), c.name);
    if (std::string(c.name) == "klingon") {
      EXPECT_THROW(TOrlithCodePage{c.spelling}, EOrlithCodePage);
      continue;
    }
    // Every spelling builds the code page, which keeps the usual name.
    const TOrlithCodePage codePage(c.spelling);
    EXPECT_EQ(codePage.Name(), c.name);
  }
  EXPECT_EQ(TOrlithCodePage("1251").ToUnicode("\xC0"), U'\u0410');
  EXPECT_EQ(TOrlithCodePage("sjis").ToUnicode("\x82\xA0"), U'\u3042');
}

// UTF-8 texts: a lead byte takes the continuation bytes it announces, and no more.
TEST(OrlithCodePage, Utf8CharactersAreTheirLeadBytesLength) {
  const TOrlithCodePage codePage("UTF-8");
  struct Case {
    std::string text;
    std::vector<int> lengths;
    std::vector<char32_t> characters;
  };
  const Case cases[] = {
      {"A\xC3\xA9", {1, 2}, {U'A', U'\u00E9'}},
      {"\xE3\x81\x82!", {3, 1}, {U'\u3042', U'!'}},
      {"\xF0\x9F\x98\x80", {4}, {U'\U0001F600'}},
      {"\xD0\x98\xD0\xB2", {2, 2}, {U'\u0418', U'\u0432'}},
      // Broken sequences: a lead cut short keeps only its continuations, a stray
      // continuation byte and an overlong form stand for nothing.
      {"\xE3\x81\\n", {2, 1, 1}, {0, U'\\', U'n'}},
      {"\x81"
       "A",
       {1, 1},
       {0, U'A'}},
      {"\xC0\xAF", {1, 1}, {0, 0}},
      {"\xE3", {1}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<int> lengths;
    std::vector<char32_t> characters;
    for (size_t at = 0; at < c.text.size();) {
      const int length = codePage.CharLength(c.text, at);
      lengths.push_back(length);
      characters.push_back(codePage.ToUnicode(std::string_view(c.text).substr(at, size_t(length))));
      at += size_t(length);
    }
    EXPECT_EQ(lengths, c.lengths);
    EXPECT_EQ(characters, c.characters);
  }
  EXPECT_TRUE(codePage.IsLeadByte(0xE3));
  EXPECT_FALSE(codePage.IsLeadByte(0x81));
  EXPECT_EQ(codePage.FromUnicode(U'\u3042'), "\xE3\x81\x82");
  EXPECT_EQ(codePage.FromUnicode(U'\U0001F600'), "\xF0\x9F\x98\x80");
  EXPECT_EQ(codePage.FromUnicode(U'A'), "A");
  EXPECT_EQ(codePage.FromUnicode(0xD800), "");
}
