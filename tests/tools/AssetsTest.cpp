// The demo's generated assets: picture sizes and layouts, that the player's own decoders read
// every picture back exactly, well-formed MIDI and WAVE files, and repeatable output.
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "../../tools/talmor-assets/Assets.h"
#include "device/MidiFile.h"
#include "device/OrlithAudioWave.h"
#include "device/OrlithBitmap.h"

namespace {

using art::EPictureKind;
using art::TPicture;
using art::TPictureAsset;

const std::vector<TPictureAsset>& Pictures() {
  static const std::vector<TPictureAsset> pictures = art::DrawAllPictures();
  return pictures;
}

// Searches by exact name and throws when none matches, so a missing picture fails the test instead
// of giving nothing.
const TPictureAsset& Find(const std::string& name) {
  for (const TPictureAsset& a : Pictures())
    if (a.Name == name) return a;
  throw std::runtime_error("no picture " + name);
}

// True as soon as one pixel in the rectangle uses palette index 0, the see-through index; an empty
// rectangle gives false.
bool RegionHasIndex0(const TPicture& p, int x, int y, int w, int h) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (p.At(i, j) == 0) return true;
  return false;
}
// True when every pixel in the rectangle is index 0; an empty rectangle gives true.
bool RegionEmpty(const TPicture& p, int x, int y, int w, int h) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (p.At(i, j) != 0) return false;
  return true;
}

TEST(Assets, EveryPictureHasTheSizeItsUseAsks) {
  // Width and height 0 mean "any"; a height step asks for whole rows of cells.
  struct Expect {
    int W, H, HStep;
  };
  // at() below throws for a kind missing from this map, so every kind the drawing code makes must
  // have its sizes listed here.
  const std::map<EPictureKind, Expect> sizes = {
      {EPictureKind::System, {160, 80, 0}},    {EPictureKind::TileSet, {480, 256, 0}},
      {EPictureKind::CharSet, {288, 256, 0}},  {EPictureKind::FaceSet, {192, 192, 0}},
      {EPictureKind::Backdrop, {320, 160, 0}}, {EPictureKind::Animation, {480, 0, 96}},
      {EPictureKind::Title, {320, 240, 0}},    {EPictureKind::GameOver, {320, 240, 0}},
      {EPictureKind::Panorama, {0, 0, 0}},     {EPictureKind::Monster, {0, 0, 0}},
      {EPictureKind::Picture, {0, 0, 0}},
  };
  std::set<std::string> names;
  for (const TPictureAsset& a : Pictures()) {
    SCOPED_TRACE(a.Name);
    EXPECT_TRUE(names.insert(a.Name).second) << "two pictures share a name";
    const Expect e = sizes.at(a.Kind);
    if (e.W) {
      EXPECT_EQ(a.Picture.Width(), e.W);
    }
    if (e.H) {
      EXPECT_EQ(a.Picture.Height(), e.H);
    }
    if (e.HStep) {
      // An animation 288 high passes as three rows of 96; one 300 high would fail.
      EXPECT_EQ(a.Picture.Height() % e.HStep, 0);
    }
    EXPECT_LE(a.Picture.Width(), 640);
    EXPECT_LE(a.Picture.Height(), 480);
  }
  // The demo needs at least these.
  for (const char* name : {"System", "Outdoor", "Cavern", "Heroes", "People", "Vehicles", "Objects",
                           "Faces", "Title", "GameOver", "Sky", "Grassland"})
    EXPECT_TRUE(names.count(name)) << name;
}

TEST(Assets, PlayerDecodersReadEveryPictureBackExactly) {
  std::set<art::EImageFormat> formats;
  for (const TPictureAsset& a : Pictures()) {
    SCOPED_TRACE(a.Name);
    formats.insert(a.Format);
    // Round trip through the assets' own encoder and the player's decoder, which must keep the
    // picture indexed.
    const TOrlithBitmap bmp = DecodePicture(art::EncodePicture(a));
    ASSERT_TRUE(bmp.Indexed());
    ASSERT_EQ(bmp.Width(), a.Picture.Width());
    ASSERT_EQ(bmp.Height(), a.Picture.Height());
    // The decoded palette packs red, green and blue in three bytes per entry; all 256 entries are
    // compared, whether used or not.
    for (int i = 0; i < 256; ++i) {
      EXPECT_EQ(bmp.Palette[3 * i], a.Picture.Palette[i].R);
      EXPECT_EQ(bmp.Palette[3 * i + 1], a.Picture.Palette[i].G);
      EXPECT_EQ(bmp.Palette[3 * i + 2], a.Picture.Palette[i].B);
    }
    EXPECT_EQ(bmp.Pixels(), a.Picture.Pixels());
  }
  EXPECT_EQ(formats.size(), 3u) << "PNG, XYZ and BMP each used at least once";
}

TEST(Assets, SystemGraphicLayout) {
  for (const char* name : {"System", "SystemWood"}) {
    SCOPED_TRACE(name);
    const TPicture& p = Find(name).Picture;
    EXPECT_FALSE(RegionHasIndex0(p, 0, 0, 32, 32)) << "window background";
    // The frame's inside lets the background show, apart from the two arrows.
    EXPECT_TRUE(RegionEmpty(p, 36, 4, 4, 24));
    EXPECT_FALSE(RegionEmpty(p, 40, 8, 16, 8)) << "up arrow";
    EXPECT_FALSE(RegionEmpty(p, 40, 16, 16, 8)) << "down arrow";
    for (int f = 0; f < 2; ++f) {
      // Two cursor frames sit 32 apart starting at x 64; each has a drawn edge on row 0 and an
      // empty 16 x 16 inside.
      EXPECT_NE(p.At(64 + 32 * f + 8, 0), 0) << "cursor edge";
      EXPECT_TRUE(RegionEmpty(p, 64 + 32 * f + 8, 8, 16, 16)) << "cursor inside";
    }
    // Sixteen symbols lie in a 4 x 4 grid of 8 x 8 cells starting at x 128; symbol 5 is at (136,
    // 8).
    for (int c = 0; c < 16; ++c)
      EXPECT_FALSE(RegionEmpty(p, 128 + 8 * (c % 4), 8 * (c / 4), 8, 8)) << "symbol " << c;
    EXPECT_NE(p.At(16, 32), 0) << "text shadow";
    // Eleven timer cells of 8 x 16 run from x 32 to 119 on row 32.
    for (int d = 0; d < 11; ++d)
      EXPECT_FALSE(RegionEmpty(p, 32 + 8 * d, 32, 8, 16)) << "timer cell " << d;
    EXPECT_FALSE(RegionEmpty(p, 128, 32, 16, 16));
    EXPECT_FALSE(RegionEmpty(p, 144, 32, 16, 16));
    // Text takes its colours from the 12 x 12 middle of each swatch: no hole may show there.
    for (int k = 0; k < 20; ++k)
      EXPECT_FALSE(RegionHasIndex0(p, 16 * (k % 10) + 2, 48 + 16 * (k / 10) + 4, 12, 12))
          << "colour " << k;
  }
}

TEST(Assets, TileSetLayout) {
  for (const char* name : {"Outdoor", "Cavern"}) {
    SCOPED_TRACE(name);
    const TPicture& p = Find(name).Picture;
    // Water and its three frames, the animated tiles and the automatic tiles cover their cells.
    EXPECT_FALSE(RegionHasIndex0(p, 0, 0, 96, 64));
    EXPECT_FALSE(RegionHasIndex0(p, 0, 64, 48, 64));
    // The animated tiles take three 16-wide columns at x 48, 64 and 80, below the water block.
    for (int a = 0; a < 3; ++a)
      EXPECT_FALSE(RegionHasIndex0(p, 48 + 16 * a, 64, 16, 64)) << "animated " << a;
    // Each of the 12 automatic tiles covers 48 x 64 from the origin that art::AutoTileOrigin
    // gives.
    for (int a = 0; a < 12; ++a) {
      const auto [x, y] = art::AutoTileOrigin(a);
      EXPECT_FALSE(RegionHasIndex0(p, x, y, 48, 64)) << "automatic " << a;
    }
    // A blank upper layer is upper tile 0: it must draw nothing.
    const auto [ux, uy] = art::UpperTileOrigin(0);
    // Upper tile 0 lies at (288, 128), and all of its pixels must be index 0.
    EXPECT_EQ(ux, 288);
    EXPECT_EQ(uy, 128);
    EXPECT_TRUE(RegionEmpty(p, ux, uy, 16, 16));
    const auto [lx, ly] = art::LowerTileOrigin(0);
    EXPECT_FALSE(RegionHasIndex0(p, lx, ly, 16, 16)) << "lower tile 0 is plain ground";
  }
  // Origins of the three tile regions.
  EXPECT_EQ(art::LowerTileOrigin(95), std::make_pair(272, 240));
  EXPECT_EQ(art::LowerTileOrigin(96), std::make_pair(288, 0));
  EXPECT_EQ(art::UpperTileOrigin(48), std::make_pair(384, 0));
  EXPECT_EQ(art::UpperTileOrigin(143), std::make_pair(464, 240));
}

// Automatic tiles are cut into 8 x 8 quarters and put together by shape: quarters that meet
// must continue each other. Shape 0 (plain ground) and shape 46 (bordered all round) join the
// middle piece seamlessly when their texture repeats every 16 pixels.
TEST(Assets, AutoTileMiddleRepeatsEvery16Pixels) {
  // Covers both tile sets and all 12 automatic tiles; the ASSERT stops the whole test at the first
  // pixel that differs.
  for (const char* name : {"Outdoor", "Cavern"})
    for (int a = 0; a < 12; ++a) {
      const TPicture& p = Find(name).Picture;
      SCOPED_TRACE(testing::Message() << name << " " << a);
      // Compares rows y+32 to y+47 with rows y to y+15, over columns x+16 to x+31.
      const auto [x, y] = art::AutoTileOrigin(a);
      // The middle piece (cells 2..3, 4..5) equals the spare plain piece (cells 2..3, 0..1).
      for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
          ASSERT_EQ(p.At(x + 16 + i, y + 32 + j), p.At(x + 16 + i, y + j));
    }
}

TEST(Assets, CharacterSheetsFillEveryPictureOfTheirCharacters) {
  const std::map<std::string, int> used = {
      {"Heroes", 8}, {"People", 8}, {"Vehicles", 3}, {"Objects", 8}};
  for (const auto& [name, count] : used) {
    SCOPED_TRACE(name);
    const TPicture& p = Find(name).Picture;
    for (int c = 0; c < 8; ++c)
      for (int f = 0; f < 4; ++f)
        for (int k = 0; k < 3; ++k) {
          // Characters are 72 x 128 blocks, four across and two down, each holding 3 columns of 24
          // by 4 facings of 32; character 5, facing 2, column 1 starts at (96, 192).
          const int x = (c % 4) * 72 + k * 24, y = (c / 4) * 128 + f * 32;
          SCOPED_TRACE(testing::Message()
                       << "character " << c << " facing " << f << " column " << k);
          if (c < count) {
            EXPECT_FALSE(RegionEmpty(p, x, y, 24, 32));
            EXPECT_EQ(p.At(x, y), 0) << "see-through background";
          } else {
            // Unused slots, such as the Vehicles sheet's characters 3 to 7, must be blank.
            EXPECT_TRUE(RegionEmpty(p, x, y, 24, 32));
          }
        }
  }
}

TEST(Assets, FaceSetHasSixteenPortraits) {
  const TPicture& p = Find("Faces").Picture;
  for (int i = 0; i < 16; ++i) {
    // Sixteen 48 x 48 portraits lie in a 4 x 4 grid; each portrait's 32 x 32 middle is drawn and
    // its corner is see-through.
    const int x = (i % 4) * 48, y = (i / 4) * 48;
    EXPECT_FALSE(RegionEmpty(p, x + 8, y + 8, 32, 32)) << i;
    EXPECT_EQ(p.At(x, y), 0) << i;
  }
}

TEST(Assets, TransparentPicturesKeepIndex0AroundTheirSubject) {
  for (const TPictureAsset& a : Pictures()) {
    if (a.Kind != EPictureKind::Monster && a.Kind != EPictureKind::Animation) continue;
    SCOPED_TRACE(a.Name);
    const TPicture& p = a.Picture;
    EXPECT_EQ(p.At(0, 0), 0);
    EXPECT_EQ(p.At(p.Width() - 1, 0), 0);
    // min keeps the 96 x 96 window inside pictures smaller than that.
    EXPECT_FALSE(RegionEmpty(p, 0, 0, std::min(p.Width(), 96), std::min(p.Height(), 96)));
  }
}

// A small reader of standard MIDI files, strict about what the player's synthesiser reads.
struct TMidiSummary {
  // -1 marks a value not yet read: Format stays -1 when the header does not match, and EndTick
  // stays -1 until the first track ends.
  int Format = -1, TrackCount = 0, Division = 0, NoteOns = 0, EndTick = -1;
  bool AllTracksEnd = true, AllTracksEndTogether = true, NotesBalanced = true;
};

// Joins n bytes big-endian; at() throws std::out_of_range if the file is cut short.
uint32_t Be(const art::TMidiBytes& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | b.at(at + i);
  return v;
}

TMidiSummary ReadMidi(const art::TMidiBytes& b) {
  TMidiSummary s;
  // The header chunk must carry the standard id and a length of 6; otherwise the summary is
  // returned with Format -1.
  if (Be(b, 0, 4) != 0x4D546864 || Be(b, 4, 4) != 6) return s;
  s.Format = int(Be(b, 8, 2));
  const int declared = int(Be(b, 10, 2));
  s.Division = int(Be(b, 12, 2));
  size_t at = 14;
  while (at < b.size()) {
    // Every chunk after the header must be a track chunk; nothing else is accepted.
    if (Be(b, at, 4) != 0x4D54726B) throw std::runtime_error("chunk is not a track");
    const size_t len = Be(b, at + 4, 4), end = at + 8 + len;
    if (end > b.size()) throw std::runtime_error("track runs past the file");
    size_t p = at + 8;
    int tick = 0;
    uint8_t status = 0;
    bool ended = false;
    std::map<std::pair<int, int>, int> sounding;
    while (p < end && !ended) {
      uint32_t delta = 0;
      // Delta times are variable-length: 7 bits per byte, with the high bit set while more bytes
      // follow, and at most 4 bytes; the bytes 0x81 0x00 read as 128.
      for (int i = 0;; ++i) {
        if (i == 4) throw std::runtime_error("delta time too long");
        const uint8_t c = b.at(p++);
        delta = (delta << 7) | (c & 0x7F);
        if (!(c & 0x80)) break;
      }
      tick += int(delta);
      // Running status: an event whose first byte is below 0x80 reuses the last status.
      if (b.at(p) & 0x80) status = b.at(p++);
      // Meta events skip their data using a one-byte length; the end-of-track type 0x2F stops the
      // loop.
      if (status == 0xFF) {
        const uint8_t type = b.at(p++);
        const uint8_t n = b.at(p++);
        p += n;
        if (type == 0x2F) ended = true;
      } else if ((status & 0xF0) == 0x90 || (status & 0xF0) == 0x80) {
        // Counted per channel and key: a note on with nonzero velocity adds one, and a note off or
        // a note on with velocity 0 takes one away.
        const int key = b.at(p++), vel = b.at(p++);
        auto& n = sounding[{status & 15, key}];
        if ((status & 0xF0) == 0x90 && vel > 0) n++, s.NoteOns++;
        else n--;
      } else if ((status & 0xF0) == 0xC0) {
        // A program change has one data byte; a control change, below, has two.
        p += 1;
      } else if ((status & 0xF0) == 0xB0) {
        p += 2;
      } else {
        // Any other status, pitch bend included, throws, which fails the test.
        throw std::runtime_error("unexpected status byte");
      }
    }
    // A track passes only if it ended with an end-of-track event exactly at the end of its chunk.
    s.AllTracksEnd = s.AllTracksEnd && ended && p == end;
    for (auto& [key, n] : sounding) s.NotesBalanced = s.NotesBalanced && n == 0;
    if (s.EndTick >= 0 && s.EndTick != tick) s.AllTracksEndTogether = false;
    s.EndTick = tick;
    ++s.TrackCount;
    at = end;
  }
  // A count that differs from the header's is stored as minus the declared count, so a file
  // declaring 4 tracks with 3 read reports -4 and matches no real count.
  if (declared != s.TrackCount) s.TrackCount = -declared;
  return s;
}

TEST(Assets, MidiFilesAreWellFormedLoops) {
  for (const art::TSongPlan& plan : art::SongPlans()) {
    SCOPED_TRACE(plan.Name);
    const art::TSong song = art::ComposeSong(plan);
    // Each melody fills its loop exactly, and the chords too.
    art::TMidiTrack scratch;
    // The melody, written from tick 0, must end at the song's length.
    EXPECT_EQ(art::AddMelody(scratch, 0, plan.Melody.second), song.Length);
    int chordLength = 0;
    // Chord durations are given in sixteenths; kSixteenth turns each into ticks.
    for (const art::TChord& c : plan.Chords) chordLength += c.Sixteenths * art::kSixteenth;
    EXPECT_EQ(chordLength, song.Length);
    const TMidiSummary s = ReadMidi(art::EncodeMidi(song));
    EXPECT_EQ(s.Format, 1);
    EXPECT_EQ(s.Division, art::kTicksPerQuarter);
    EXPECT_EQ(s.TrackCount, int(song.Tracks.size()) + 1);
    EXPECT_TRUE(s.AllTracksEnd);
    EXPECT_TRUE(s.AllTracksEndTogether);
    EXPECT_EQ(s.EndTick, song.Length);
    EXPECT_TRUE(s.NotesBalanced);
    EXPECT_GT(s.NoteOns, 16);
    // The player's sequencer reads the same song: loop length, time base and tempo.
    const art::TMidiBytes bytes = art::EncodeMidi(song);
    const TMidiFile file(bytes);
    EXPECT_EQ(file.Length(), song.Length);
    EXPECT_EQ(file.TicksPerQuarter(), art::kTicksPerQuarter);
    int ons = 0;
    bool tempoSeen = false;
    for (const TMidiEvent& e : file.Events()) {
      // The tempo event gives microseconds per quarter note, 60,000,000 over beats per minute: 120
      // beats give 500,000. Only the last tempo event decides the result.
      if (e.Kind == TMidiEvent::TKind::Tempo)
        tempoSeen = e.Tempo == 60000000u / uint32_t(plan.Tempo);
      // Counted the way ReadMidi counts them, so the two readers must agree.
      if (e.Kind == TMidiEvent::TKind::Channel && (e.Status & 0xF0) == 0x90 && e.Data2 > 0) ++ons;
    }
    EXPECT_TRUE(tempoSeen);
    EXPECT_EQ(ons, s.NoteOns);
  }
}

TEST(Assets, MidiNoteNames) {
  // C4 is key 60; a sharp adds one and a flat takes one away, so Bb3 is 58.
  EXPECT_EQ(art::KeyOf("C4"), 60);
  EXPECT_EQ(art::KeyOf("A4"), 69);
  EXPECT_EQ(art::KeyOf("F#5"), 78);
  EXPECT_EQ(art::KeyOf("Bb3"), 58);
  // H is not a note name here, so KeyOf throws.
  EXPECT_THROW(art::KeyOf("H2"), std::runtime_error);
}

TEST(Assets, WaveFilesHaveValidHeadersAndSound) {
  for (const art::TSoundPlan& plan : art::SoundPlans()) {
    SCOPED_TRACE(plan.Name);
    art::TSignal signal(plan.Seconds);
    plan.Make(signal);
    const art::TWaveBytes w = art::EncodeWave(signal);
    // WAVE fields are little-endian, so the bytes are joined from the last one down.
    auto le = [&](size_t at, int n) {
      uint32_t v = 0;
      for (int i = n - 1; i >= 0; --i) v = (v << 8) | w.at(at + i);
      return v;
    };
    ASSERT_GE(w.size(), 44u);
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    EXPECT_EQ(le(4, 4), w.size() - 8);
    EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le(16, 4), 16u);
    EXPECT_EQ(le(20, 2), 1u) << "PCM";
    EXPECT_EQ(le(22, 2), 1u) << "mono";
    EXPECT_EQ(le(24, 4), uint32_t(art::kSampleRate));
    // Byte rate and block align follow from one channel of 16-bit samples: the rate times 2 bytes
    // per second, and 2 bytes per frame.
    EXPECT_EQ(le(28, 4), uint32_t(art::kSampleRate * 2));
    EXPECT_EQ(le(32, 2), 2u);
    EXPECT_EQ(le(34, 2), 16u);
    EXPECT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
    // The data chunk fills the rest of the file, so no other chunk follows the 44-byte header.
    EXPECT_EQ(le(40, 4), w.size() - 44);
    int peak = 0;
    // Samples are 2 bytes each from offset 44; a trailing odd byte is skipped.
    for (size_t i = 44; i + 1 < w.size(); i += 2)
      peak = std::max(peak, std::abs(int(int16_t(le(i, 2)))));
    EXPECT_GT(peak, 3000) << "audible";
    EXPECT_LT(peak, 32767) << "not clipped";
    // The player's own reader takes it as it is.
    const TOrlithWave wave = ReadOrlithWave(w);
    EXPECT_EQ(wave.SampleRate, art::kSampleRate);
    EXPECT_EQ(wave.Channels, 1);
    EXPECT_EQ(wave.Frames(), int64_t(signal.Size()));
  }
}

TEST(Assets, GenerationIsRepeatable) {
  const std::vector<art::TAssetFile> first = art::BuildAllAssets();
  const std::vector<art::TAssetFile> second = art::BuildAllAssets();
  ASSERT_EQ(first.size(), second.size());
  std::set<std::string> lowerNames;
  for (size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(first[i].Path);
    EXPECT_EQ(first[i].Path, second[i].Path);
    EXPECT_TRUE(first[i].Bytes == second[i].Bytes);
    EXPECT_EQ(first[i].Path.rfind("data/", 0), 0u);
    // One name, one file per kind: the lookup tries a kind's extensions in turn (pictures
    // "bmp", "png", "xyz"; music "mid", "wav") and must not find a twin.
    const size_t dot = first[i].Path.rfind('.');
    const std::string ext = first[i].Path.substr(dot + 1);
    std::string key =
        (ext == "mid" || ext == "wav" ? "audio:" : "image:") + first[i].Path.substr(0, dot);
    // Lower-cased so that names differing only in case clash too: data/Sky.png and data/sky.bmp
    // both become image:data/sky.
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(lowerNames.insert(key).second);
  }
  // The build's copy, written by another process, holds the same bytes.
  const char* binary = std::getenv("TALMOR_BINARY_DIR");
  // TALMOR_BINARY_DIR in the environment overrides the build folder compiled in.
  const std::filesystem::path game =
      std::filesystem::path(binary ? binary : TALMOR_BINARY_DIR) / "games" / "demo";
  if (!std::filesystem::exists(game / "data" / "System.png"))
    GTEST_SKIP() << "demo assets not built";
  for (const art::TAssetFile& f : first) {
    SCOPED_TRACE(f.Path);
    std::ifstream in(game / f.Path, std::ios::binary);
    ASSERT_TRUE(in);
    const art::TBytes onDisk((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    EXPECT_TRUE(onDisk == f.Bytes);
  }
}

}  // namespace
