// The game chooser, drawn with the program's own font: there is no game yet whose
// system graphic could draw it.
#include "screens/GameChooser.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "base/CodePage.h"
#include "base/GameFolders.h"
#include "base/IniFile.h"
#include "data/CodePageGuess.h"
#include "device/OrlithFont.h"
#include "device/OrlithHost.h"
#include "device/OrlithSheet.h"

namespace {

namespace fs = std::filesystem;

// The chooser draws into a board the size of the game screen and hands its pixels to the host each
// frame.
constexpr int kWidth = TOrlithBoard::kScreenWidth, kHeight = TOrlithBoard::kScreenHeight;
// Up to ten list rows of 16 pixels each, the first starting at y 40; the list scrolls to show the
// rest.
constexpr int kTop = 40, kRowHeight = 16, kRows = 10;
constexpr int kFrameMs = 16;

// A folder counts as a game only when data/$$$.b in it is a regular file; the error_code overload
// makes an unreadable path count as no game instead of throwing.
bool HoldsGame(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / "data" / "$$$.b", error);
}

// The next character of UTF-8 text (U+FFFD for a byte that does not start one).
char32_t NextCodePoint(const std::string& text, size_t& position) {
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(position);
  // The count of leading one bits gives the length: 0xxxxxxx is 1 byte, 110xxxxx 2, 1110xxxx 3,
  // 11110xxx 4; a continuation byte or longer form as lead gives 0.
  const int length = lead < 0x80         ? 1
                     : (lead >> 5) == 6  ? 2
                     : (lead >> 4) == 14 ? 3
                     : (lead >> 3) == 30 ? 4
                                         : 0;
  // On a bad or cut-off sequence only one byte is consumed, so the next byte is tried as a start
  // of its own.
  if (length == 0 || position + length > text.size()) {
    ++position;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte: for "é" (C3 A9) the lead gives 0xC3 & 0x1F = 3, and
  // the loop makes 3 << 6 | 0x29 = 0xE9.
  char32_t point = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(position + i) & 0xC0) != 0x80) {
      ++position;
      return 0xFFFD;
    }
    point = point << 6 | (byte(position + i) & 0x3F);
  }
  position += length;
  return point;
}

// Drawn at half the font's width (6 pixels), else at full width.
bool HalfWidth(char32_t point) { return point < 0x100 || (point >= 0xFF61 && point <= 0xFF9F); }

// An off-screen picture of the chooser; fills and text go into it, and Pixels hands it to the host
// to present.
class TChooserPicture {
public:
  explicit TChooserPicture(TOrlithFont& font) : m_font(font), m_board(kWidth, kHeight) {}

  void Fill(int left, int top, int right, int bottom, int red, int green, int blue) {
    m_board.FillColor({left, top, right, bottom}, red, green, blue);
  }
  // White text with a dark shadow, cut at the right edge.
  void Text(int x, int y, const std::string& text, uint16_t ink = 0xFFFF) {
    // Stops once fewer than 6 pixels remain before the right edge, so a line never starts a glyph
    // it cannot fit.
    for (size_t position = 0; position < text.size() && x < kWidth - 6;) {
      const char32_t point = NextCodePoint(text, position);
      const bool half = HalfWidth(point);
      const TOrlithGlyph& glyph = m_font.Glyph(0, point, half);
      const int advance = half ? 6 : 12;
      for (int i = 0; i < TOrlithGlyph::kSize; ++i)
        for (int j = 0; j < TOrlithGlyph::kSize; ++j)
          if (glyph.Pixel(j, i)) {
            // The shadow of a lit pixel lands one pixel down and right; a lit pixel there comes in
            // a later row, so its ink is drawn over that shadow.
            Put(x + j + 1, y + i + 1, 0x0000);
            Put(x + j, y + i, ink);
          }
      x += advance;
    }
  }
  const uint16_t* Pixels() { return m_board.Pixels(); }

private:
  // Drops pixels outside the board, so shadows and glyphs at the edges need no checks by the
  // caller.
  void Put(int x, int y, uint16_t colour) {
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
      m_board.Pixels()[size_t(y) * kWidth + x] = colour;
  }
  TOrlithFont& m_font;
  TOrlithBoard m_board;
};

// The folder's own name, also for a path that ends with a slash.
std::string FolderName(const std::string& folder) {
  // "games/Foo/" normalizes to a path with an empty filename; its parent "games/Foo" then gives
  // "Foo".
  fs::path path = fs::path(folder).lexically_normal();
  if (path.filename().empty()) path = path.parent_path();
  return path.filename().string();
}

// True when no byte has its high bit set, also for an empty text.
bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// The text, or when it is wider than `limit` half-width characters "..." and its end: of a
// folder's path, the end says most.
std::string EndOf(const std::string& text, int limit) {
  // Widths count half-width characters as 1 and full-width ones as 2, the units of `limit`.
  std::vector<std::pair<size_t, int>> characters;  // Where each begins, and its width.
  int width = 0;
  for (size_t position = 0; position < text.size();) {
    const size_t start = position;
    characters.emplace_back(start, HalfWidth(NextCodePoint(text, position)) ? 1 : 2);
    width += characters.back().second;
  }
  if (width <= limit) return text;
  int kept = 0;
  size_t from = text.size();
  // Keeps whole characters from the end while they fit in limit - 3, leaving room for "...": 60
  // half-width characters with limit 48 keep the last 45, 48 in all.
  for (auto it = characters.rbegin(); it != characters.rend() && kept + it->second <= limit - 3;
       ++it) {
    kept += it->second;
    from = it->first;
  }
  return "..." + text.substr(from);
}

// Collects key-downs in arrival order and a close request, for the chooser loop to read after each
// ProcessEvents.
struct TKeys final : TOrlithHostListener {
  std::deque<int> Pressed;
  bool Closed = false;
  void OnKeyDown(int key, bool) override { Pressed.push_back(key); }
  void OnCloseRequest() override { Closed = true; }
  void OnExpose() override {}
};

}  // namespace

// Each place and then its direct subfolders in sorted order; a folder reached twice is listed
// once, compared by its weakly canonical path, or as given when that fails.
std::vector<std::string> FindGames(const std::vector<std::string>& places) {
  std::vector<std::string> games;
  std::set<fs::path> seen;
  const auto add = [&](const fs::path& folder) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(folder, error);
    if (HoldsGame(folder) && seen.insert(error ? folder : canonical).second)
      games.push_back(folder.string());
  };
  for (const std::string& place : places) {
    // Empty entries are skipped; a place that cannot be listed still counts itself but gives no
    // subfolders, since iteration stops at the first error.
    if (place.empty()) continue;
    add(place);
    std::error_code error;
    std::vector<fs::path> children;
    for (fs::directory_iterator it(place, error), end; !error && it != end; it.increment(error))
      if (it->is_directory(error)) children.push_back(it->path());
    std::sort(children.begin(), children.end());
    for (const fs::path& child : children) add(child);
  }
  return games;
}

// The GameTitle from talmor.ini, turned into readable text through the game's code page; with no
// title, the folder's name.
std::string GameTitle(const std::string& folder, const std::string& encoding) {
  const TIniFile settings((fs::path(folder) / "talmor.ini").string());
  const std::string title = settings.ReadString("TALMOR", "GameTitle", "");
  if (title.empty()) return FolderName(folder);
  try {
    // Plain ASCII reads the same in every code page: no game's texts need reading to
    // guess one.
    const std::string codePage =
        IsAscii(title) ? TCodePage::kDefaultName
                       : ChooseGameCodePage(WithTrailingSlash(folder), settings, encoding).Name;
    return TCodePage(codePage).Readable(title);
  } catch (const std::exception&) {
    return FolderName(folder);  // A code page the system does not know.
  }
}

std::string ChooseGame(TOrlithHost& host, const std::vector<TChooserGame>& games) {
  // With no games nothing opens and the empty string comes back, the same answer as quitting or
  // closing the window.
  if (games.empty()) return {};
  TOrlithFont font;
  TChooserPicture picture(font);
  TKeys keys;
  int index = 0, top = 0;
  // All bits set mask every button at the first read; after that only buttons not held in the
  // previous frame count as presses.
  uint32_t padBefore = ~0u;  // Buttons held when the chooser opens do not count.
  int stickBefore = 0;
  host.SetTitle("Talmor Player");
  host.ApplyScreenMode(false, true);
  for (;;) {
    host.ProcessEvents(keys);
    if (keys.Closed) return {};
    TOrlithJoystick stick;
    if (host.ReadJoystick(stick)) {
      const int direction = stick.Y < 16384   ? VirtualKey::Up
                            : stick.Y > 49151 ? VirtualKey::Down
                                              : 0;
      // Only a change of stick direction counts, so holding it moves the selection once.
      if (direction != 0 && direction != stickBefore) keys.Pressed.push_back(direction);
      stickBefore = direction;
      const uint32_t pressed = stick.Buttons & ~padBefore;
      if (pressed & 5) keys.Pressed.push_back(VirtualKey::Enter);
      if (pressed & 2) keys.Pressed.push_back(VirtualKey::Escape);
      padBefore = stick.Buttons;
    }
    const int count = static_cast<int>(games.size());
    while (!keys.Pressed.empty()) {
      const int key = keys.Pressed.front();
      keys.Pressed.pop_front();
      // Moving wraps around: up from the first entry selects the last.
      if (key == VirtualKey::Up || key == 'K' || key == VirtualKey::Numpad8)
        index = (index + count - 1) % count;
      if (key == VirtualKey::Down || key == 'J' || key == VirtualKey::Numpad2)
        index = (index + 1) % count;
      if (key == VirtualKey::Enter || key == VirtualKey::Space || key == 'Z')
        return games[index].Folder;
      if (key == VirtualKey::Escape) return {};
    }
    // Scrolls just enough to keep the selection on screen: with index 12 and top 0, top becomes 12
    // - 10 + 1 = 3.
    top = std::clamp(top, index - kRows + 1, index);
    picture.Fill(0, 0, kWidth, kHeight, 16, 24, 56);
    picture.Text(8, 10, "Choose a game");
    picture.Fill(8, 28, kWidth - 8, 29, 160, 176, 208);
    for (int row = 0; row < kRows && top + row < count; ++row) {
      const int at = top + row;
      const int y = kTop + row * kRowHeight;
      if (at == index) picture.Fill(8, y - 2, kWidth - 8, y + kRowHeight - 2, 64, 96, 168);
      // 48 half-width columns of 6 pixels fit between x 16 and the right margin.
      picture.Text(16, y, EndOf(games[at].Title, 48));
    }
    if (top > 0) picture.Text(kWidth - 20, kTop - 12, "^");
    if (top + kRows < count) picture.Text(kWidth - 20, kTop + kRows * kRowHeight - 4, "v");
    // The selected game's folder in grey, shortened from the front so its end stays visible.
    picture.Text(8, kHeight - 36, EndOf(games[index].Folder, 50), 0xC618);
    picture.Text(8, kHeight - 18, "Up, down: choose   Enter: play   Esc: quit", 0xC618);
    host.Present(picture.Pixels());
    host.Sleep(kFrameMs);
  }
}
