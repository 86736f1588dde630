// The message fonts through FreeType: the Shinonome 12-pixel bitmap fonts of the system.
#include "device/OrlithFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <iconv.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/X11/misc/";
// Half-width: Latin-1 first (it has the ASCII backslash), then JIS X 0201 for the
// half-width katakana.
constexpr const char* kLatinFile = "shnm6x12a.pcf.gz";
constexpr const char* kKanaFile = "shnm6x12r.pcf.gz";
constexpr const char* kWideFiles[2] = {"shnmk12.pcf.gz", "shnmk12min.pcf.gz"};

// The whole file, gunzipped; empty when it cannot be read. FreeType could read the
// compressed file itself, but may then decompress again on every backward seek.
std::vector<unsigned char> ReadGzip(const std::string& path) {
  std::vector<unsigned char> bytes;
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) return bytes;
  unsigned char buffer[65536];
  int count;
  while ((count = gzread(file, buffer, sizeof buffer)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + count);
  if (count < 0) bytes.clear();
  gzclose(file);
  return bytes;
}

// One bitmap font held in memory, read from its file when it is first needed.
class TFace {
public:
  TFace(FT_Library library, std::string path) : m_library(library), m_path(std::move(path)) {}
  ~TFace() {
    if (m_face) FT_Done_Face(m_face);
  }
  TFace(const TFace&) = delete;
  TFace& operator=(const TFace&) = delete;

  bool Usable() {
    Open();
    return m_face != nullptr;
  }

  // Renders the font's character code into glyph, its cell's top at row 0.
  bool Render(FT_ULong code, TOrlithGlyph& glyph) {
    if (!Usable()) return false;
    const FT_UInt index = FT_Get_Char_Index(m_face, code);
    if (index == 0) return false;
    if (FT_Load_Glyph(m_face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return false;
    const FT_Bitmap& bitmap = m_face->glyph->bitmap;
    const int left = m_face->glyph->bitmap_left;
    const int top = m_ascent - m_face->glyph->bitmap_top;
    glyph = TOrlithGlyph{};
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        const bool ink = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                             ? (line[column / 8] & (0x80u >> (column % 8))) != 0
                             : line[column] >= 128;
        const int x = left + static_cast<int>(column), y = top + static_cast<int>(row);
        if (ink && x >= 0 && x < TOrlithGlyph::kSize && y >= 0 && y < TOrlithGlyph::kSize)
          glyph.Set(x, y);
      }
    }
    return true;
  }

private:
  void Open() {
    if (m_opened) return;
    m_opened = true;
    m_bytes = ReadGzip(m_path);
    if (m_bytes.empty()) return;
    if (FT_New_Memory_Face(m_library, m_bytes.data(), static_cast<FT_Long>(m_bytes.size()), 0,
                           &m_face) != 0) {
      m_face = nullptr;
      return;
    }
    // The one strike of a bitmap font; its charmap may be a raw encoding (JIS codes),
    // which FreeType does not select by itself.
    if (m_face->num_fixed_sizes > 0) FT_Select_Size(m_face, 0);
    if (!m_face->charmap && m_face->num_charmaps > 0) FT_Set_Charmap(m_face, m_face->charmaps[0]);
    m_ascent = static_cast<int>(m_face->size->metrics.ascender >> 6);
  }

  FT_Library m_library;
  std::string m_path;
  bool m_opened = false;
  std::vector<unsigned char> m_bytes;  // FreeType reads the face from here.
  FT_Face m_face = nullptr;
  int m_ascent = 0;
};

// Unicode to the row and cell of JIS X 0208, through the Microsoft flavour of EUC-JP,
// which maps the characters of code page 932 (the full-width tilde and its kin) to the
// JIS codes that the fonts use.
class TJisConverter {
public:
  TJisConverter() : m_handle(iconv_open("EUC-JP-MS", "UTF-32LE")) {
    if (m_handle == reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1)))
      m_handle = iconv_open("EUC-JP", "UTF-32LE");
  }
  ~TJisConverter() {
    if (Usable()) iconv_close(m_handle);
  }
  TJisConverter(const TJisConverter&) = delete;
  TJisConverter& operator=(const TJisConverter&) = delete;

  // 0 when the character is not in JIS X 0208.
  FT_ULong ToJis(char32_t codePoint) {
    if (!Usable()) return 0;
    iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
    unsigned char input[4] = {
        static_cast<unsigned char>(codePoint), static_cast<unsigned char>(codePoint >> 8),
        static_cast<unsigned char>(codePoint >> 16), static_cast<unsigned char>(codePoint >> 24)};
    char* in = reinterpret_cast<char*>(input);
    size_t inLeft = sizeof input;
    unsigned char output[8];
    char* out = reinterpret_cast<char*>(output);
    size_t outLeft = sizeof output;
    if (iconv(m_handle, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) return 0;
    if (sizeof output - outLeft != 2 || output[0] < 0xA1 || output[0] > 0xFE || output[1] < 0xA1 ||
        output[1] > 0xFE)
      return 0;
    return static_cast<FT_ULong>((output[0] - 0x80) << 8 | (output[1] - 0x80));
  }

private:
  bool Usable() const { return m_handle != reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1)); }
  iconv_t m_handle;
};

}  // namespace

bool TOrlithGlyph::Empty() const {
  for (uint16_t row : Rows)
    if (row != 0) return false;
  return true;
}

class TOrlithFont::TImpl {
public:
  TImpl() {
    if (FT_Init_FreeType(&m_library) != 0) {
      m_library = nullptr;
      return;
    }
    const std::string folder = kFontFolder;
    m_latin = std::make_unique<TFace>(m_library, folder + kLatinFile);
    m_kana = std::make_unique<TFace>(m_library, folder + kKanaFile);
    for (int face = 0; face < 2; ++face)
      m_wide[face] = std::make_unique<TFace>(m_library, folder + kWideFiles[face]);
  }
  ~TImpl() {
    m_latin.reset();
    m_kana.reset();
    for (auto& wide : m_wide) wide.reset();
    if (m_library) FT_Done_FreeType(m_library);
  }
  TImpl(const TImpl&) = delete;
  TImpl& operator=(const TImpl&) = delete;

  bool HasFonts() {
    return m_library &&
           (m_latin->Usable() || m_kana->Usable() || m_wide[0]->Usable() || m_wide[1]->Usable());
  }

  bool RenderHalf(char32_t codePoint, TOrlithGlyph& glyph) {
    if (!m_library) return false;
    if (codePoint < 0x100 && m_latin->Render(codePoint, glyph)) return true;
    if (codePoint >= 0xFF61 && codePoint <= 0xFF9F)
      return m_kana->Render(codePoint - 0xFF61 + 0xA1, glyph);
    if (codePoint == 0x203E) return m_kana->Render(0x7E, glyph);  // The overline.
    return false;
  }

  bool RenderWide(int face, char32_t codePoint, TOrlithGlyph& glyph) {
    if (!m_library) return false;
    const FT_ULong jis = m_jis.ToJis(codePoint);
    if (jis == 0) return false;
    TFace& chosen = m_wide[face]->Usable() ? *m_wide[face] : *m_wide[1 - face];
    return chosen.Render(jis, glyph);
  }

private:
  FT_Library m_library = nullptr;
  std::unique_ptr<TFace> m_latin, m_kana, m_wide[2];
  TJisConverter m_jis;
};

TOrlithFont::TOrlithFont() = default;
TOrlithFont::~TOrlithFont() = default;

TOrlithFont::TImpl& TOrlithFont::Impl() {
  if (!m_impl) m_impl = std::make_unique<TImpl>();
  return *m_impl;
}

bool TOrlithFont::HasFonts() { return Impl().HasFonts(); }

const TOrlithGlyph& TOrlithFont::Glyph(int face, char32_t codePoint, bool halfWidth) {
  face = face == 0 ? 0 : 1;
  const uint64_t key = static_cast<uint64_t>(codePoint) << 2 | static_cast<uint64_t>(face) << 1 |
                       (halfWidth ? 1u : 0u);
  if (auto found = m_cache.find(key); found != m_cache.end()) return found->second;
  TOrlithGlyph glyph;
  if (codePoint != 0) {
    TImpl& impl = Impl();
    if (halfWidth) {
      if (!impl.RenderHalf(codePoint, glyph)) impl.RenderWide(face, codePoint, glyph);
    } else if (!impl.RenderWide(face, codePoint, glyph)) {
      impl.RenderHalf(codePoint, glyph);
    }
  }
  return m_cache.emplace(key, glyph).first->second;
}
