/*
 * Tests the character-set graphic cache. Use loads a sheet by name into an indexed slot, and
 * DrawCharacter copies one 24 x 32 picture from that sheet onto a 320 x 240 board, applying
 * opacity, bush depth, transparency and grey. BeginUse and EndUse trim the sheets that went
 * unused. The fixture points the game folder at the test tiles, loads the test sheet and fills the
 * board with a grey that shows blends; Drawn predicts single pixels so whole pictures can be
 * compared.
 */
#include "graphics/GR_CharSet.h"

#include <gtest/gtest.h>

#include "base/GameFolders.h"
#include "graphics/TileFixture.h"

namespace {

// Filling with (64, 64, 64) gives this value in RGB565: 64 >> 3 = 8 red, 64 >> 2 = 16 green and 8
// blue.
constexpr uint16_t kBackground = 0x4208;  // Grey (8, 16, 8): blends show on it.

class GR_CharSet : public ::testing::Test {
protected:
  void SetUp() override {
    SetGameFolder(TileFixture::kFolder);
    m_index = m_cache.Use(TileFixture::kCharSetName);
    m_board.FillColor(m_board.GetRect(), 64, 64, 64);
  }

  // The board colour of one sheet pixel drawn at opacity over the background.
  uint16_t Drawn(uint8_t index, int opacity) const {
    const TOrlithSheet& sheet = *m_cache.SheetAt(m_index);
    if (m_cache.Transparent && index == 0) return kBackground;
    const uint16_t s = sheet.Colors()[index];
    if (opacity >= 255) return s;
    // o + p is always 256, so each channel is a weighted mean of sheet and background; opacity 127
    // gives o = p = 128, the plain average.
    const int o = opacity + 1, p = 257 - o;
    const int r = (o * (s >> 11) + p * (kBackground >> 11)) / 256;
    const int g = (o * ((s >> 5) & 63) + p * ((kBackground >> 5) & 63)) / 256;
    const int b = (o * (s & 31) + p * (kBackground & 31)) / 256;
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
  }

  TRuxCharSetGraphic m_cache;
  TOrlithBoard m_board;
  int m_index = -1;
};

}  // namespace

TEST(GR_CharSetPicture, CharacterFacingAndPatternPickThePicture) {
  struct Case {
    int character, facing, pattern, left, top;
  };
  // Each character owns a 72 x 128 block, four blocks to a row of the 288 x 256 sheet. Facing
  // picks the 32-pixel row and pattern picks the 24-pixel column, with pattern 3 reusing column 1.
  // Character 5, facing 3, pattern 2 gives left 72 + 48 = 120 and top 128 + 96 = 224.
  const Case cases[] = {
      {5, 3, 2, 120, 224}, {0, 0, 0, 0, 0},   {0, 0, 1, 24, 0},    {0, 0, 3, 24, 0},
      {3, 1, 3, 240, 32},  {4, 2, 0, 0, 192}, {7, 3, 2, 264, 224},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.character << " " << c.facing << " " << c.pattern);
    EXPECT_EQ(TRuxCharSetGraphic::PictureRect(c.character, c.facing, c.pattern),
              (TOrlithRect{c.left, c.top, c.left + 24, c.top + 32}));
  }
  // Indexes from game data outside their ranges pick no picture at all.
  for (const auto& [character, facing, pattern] :
       {std::tuple{8, 0, 0}, std::tuple{-1, 0, 0}, std::tuple{0, 4, 0}, std::tuple{0, -1, 0},
        std::tuple{0, 0, 4}, std::tuple{0, 0, -1}})
    EXPECT_EQ(TRuxCharSetGraphic::PictureRect(character, facing, pattern).Width(), 0)
        << character << " " << facing << " " << pattern;
}

// Anchor (x, y) is the bottom centre; bush depths split the picture into a
// full-opacity top and a half-opacity bottom.
TEST_F(GR_CharSet, BushDepthDrawsTheBottomRowsAtHalfOpacity) {
  const TOrlithSheet& sheet = *m_cache.SheetAt(m_index);
  m_cache.Transparent = true;
  struct Case {
    int translucency, bush, fullRows;
  };
  // Bush depths 1, 2 and 3 leave 21, 16 and 0 of the 32 rows at full opacity.
  const Case cases[] = {{0, 0, 32}, {0, 1, 21}, {0, 2, 16}, {0, 3, 0},
                        {7, 0, 32}, {7, 1, 21}, {3, 2, 16}, {7, 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "translucency " << c.translucency << " bush " << c.bush);
    m_board.FillColor(m_board.GetRect(), 64, 64, 64);
    m_cache.Translucency = c.translucency;
    // After the anchor come bush, pattern 2, facing 3, character 5 and the sheet; this picks the
    // picture at (120, 224) and places it from (88, 48).
    m_cache.DrawCharacter(m_board, 100, 80, c.bush, 2, 3, 5, m_index);
    const int full = 255 - 30 * c.translucency;  // 45 and 22 at translucency 7.
    int wrong = 0;
    // A two-pixel margin around the picture must keep the background; only the first wrong pixel
    // is reported, and the count catches the rest.
    for (int j = -2; j < 34; ++j)
      for (int i = -2; i < 26; ++i) {
        uint16_t expected = kBackground;
        if (i >= 0 && i < 24 && j >= 0 && j < 32)
          expected = Drawn(sheet.ScanLine(224 + j)[120 + i], j < c.fullRows ? full : full / 2);
        if (m_board.Pixel(88 + i, 48 + j) != expected && wrong++ == 0)
          ADD_FAILURE() << "pixel (" << i << ", " << j << ")";
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(GR_CharSet, NothingIsDrawnForIndexesOutOfRange) {
  struct Case {
    int bush, pattern, facing, character, sheet;
  };
  // The valid ranges are 0 to 3 for bush, pattern and facing and 0 to 7 for character, and only
  // sheet 0 exists; the last case combines several faults.
  const Case cases[] = {{4, 0, 0, 0, 0}, {-1, 0, 0, 0, 0}, {0, 4, 0, 0, 0},
                        {0, 0, 4, 0, 0}, {0, 0, 0, 8, 0},  {0, 0, 0, -1, 0},
                        {0, 0, 0, 0, 1}, {0, 0, 0, 0, -1}, {0, -1, -1, 9, 0}};
  const std::vector<uint16_t> before(m_board.Pixels(), m_board.Pixels() + 320 * 240);
  for (const Case& c : cases) {
    m_cache.DrawCharacter(m_board, 160, 120, c.bush, c.pattern, c.facing, c.character, c.sheet);
    EXPECT_EQ(std::vector<uint16_t>(m_board.Pixels(), m_board.Pixels() + 320 * 240), before)
        << c.bush << " " << c.pattern << " " << c.facing << " " << c.character << " " << c.sheet;
  }
  // In range, the same call draws.
  m_cache.DrawCharacter(m_board, 160, 120, 0, 0, 0, 0, 0);
  // Anchor (160, 120) puts the picture's top left at (148, 88).
  EXPECT_NE(m_board.Pixel(148, 88), kBackground);
}

TEST_F(GR_CharSet, TransparentAndGreyedApplyToTheSheet) {
  TOrlithSheet& sheet = *m_cache.SheetAt(m_index);
  // Column 23 of every picture is index 0.
  m_cache.DrawCharacter(m_board, 12, 32, 0, 0, 2, 0, m_index);
  EXPECT_EQ(m_board.Pixel(23, 5), sheet.Colors()[0]);
  m_board.FillColor(m_board.GetRect(), 64, 64, 64);
  m_cache.Transparent = true;
  m_cache.DrawCharacter(m_board, 12, 32, 0, 0, 2, 0, m_index);
  EXPECT_EQ(m_board.Pixel(23, 5), kBackground);
  // The transparency setting is passed on to the sheet itself.
  EXPECT_TRUE(sheet.Transparent);

  // Grey: red and blue share one level, green holds twice it.
  m_cache.Greyed = true;
  m_cache.DrawCharacter(m_board, 12, 32, 0, 0, 2, 0, m_index);
  int greys = 0;
  for (int j = 0; j < 32; ++j)
    for (int i = 0; i < 23; ++i) {
      const uint16_t c = m_board.Pixel(i, j);
      EXPECT_EQ(c >> 11, c & 31);
      EXPECT_EQ((c >> 5) & 63, 2 * (c & 31));
      if (c != 0) ++greys;
    }
  EXPECT_GT(greys, 0);
  m_cache.Greyed = false;
  m_cache.DrawCharacter(m_board, 12, 32, 0, 0, 2, 0, m_index);
  // Turning grey off restores the plain colours, with index 0 still transparent.
  EXPECT_EQ(m_board.Pixel(5, 5), Drawn(sheet.ScanLine(64 + 5)[5], 255));

  m_cache.Clear();
  EXPECT_EQ(m_cache.Count(), 0);
  EXPECT_FALSE(m_cache.Transparent);
  EXPECT_EQ(m_cache.SheetAt(0), nullptr);
}

TEST_F(GR_CharSet, UseLoadsEachNameOnceWhateverItsCase) {
  // The fixture loaded this sheet first, so it has slot 0.
  EXPECT_EQ(m_index, 0);
  const TOrlithSheet& sheet = *m_cache.SheetAt(0);
  EXPECT_EQ(sheet.Width(), 288);
  EXPECT_EQ(sheet.ScanLine(0)[0], 1);
  EXPECT_EQ(sheet.ScanLine(255)[287], 0);
  EXPECT_EQ(m_cache.Use("chartest"), 0);
  EXPECT_EQ(m_cache.IndexOf("CHARTEST"), 0);
  EXPECT_EQ(m_cache.Count(), 1);

  // A sheet that cannot be loaded is a warning, and stays cached, blank.
  EXPECT_EQ(m_cache.Use("Missing"), 1);
  EXPECT_EQ(m_cache.Use("Missing"), 1);
  EXPECT_TRUE(m_cache.SheetAt(1)->IsEmptyRegion(m_cache.SheetAt(1)->GetRect()));
  // A name reaching out of the data folders loads nothing.
  EXPECT_EQ(m_cache.Use("../data/CharTest"), 2);
  EXPECT_TRUE(m_cache.SheetAt(2)->IsEmptyRegion(m_cache.SheetAt(2)->GetRect()));
  EXPECT_EQ(m_cache.IndexOf("Other"), -1);
}

// Unused sheets go from the front while 20 or more are cached; the last never.
TEST(GR_CharSetCache, EndUseFreesUnusedSheetsOnlyWhileTheCacheIsLarge) {
  SetGameFolder(TileFixture::kFolder);
  struct Case {
    int count;
    std::vector<int> used;
    std::vector<int> kept;
  };
  // With 25 sheets and 2, 10 and 24 used, the unused sheets 0, 1, 3, 4, 5 and 6 go, which drops
  // the count to 19, where trimming stops. With 22 sheets and 0 to 19 used, sheet 20 goes and 21
  // stays as the last.
  const Case cases[] = {
      {25, {2, 10, 24}, {2, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
      {10, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {20, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
      {22,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    TRuxCharSetGraphic cache;
    // Names of missing files stay cached all the same.
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(cache.Use("Sheet" + std::to_string(i)), i);
    cache.BeginUse();
    for (int i : c.used) EXPECT_EQ(cache.Use("Sheet" + std::to_string(i)), i);
    cache.EndUse();
    std::vector<std::string> kept;
    for (int i : c.kept) kept.push_back("Sheet" + std::to_string(i));
    EXPECT_EQ(cache.Names(), kept);
    // The remaining sheets keep their order, and every remaining slot still holds a sheet.
    for (int i = 0; i < cache.Count(); ++i) EXPECT_NE(cache.SheetAt(i), nullptr);
  }
}
