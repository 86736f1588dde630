/*
 * Checks how TMidiFile parses Standard MIDI File bytes built with the Smf and TTrack helpers. It
 * covers running status, merging tracks by tick, song length, damaged or truncated tracks,
 * rejected headers, SMPTE division and RIFF-wrapped files. Each test passes bytes to the TMidiFile
 * constructor and reads back Events, Length, TicksPerQuarter, IsSmpte or SmpteFps. Unusable
 * headers are expected to throw EMidiFileError.
 */
#include <gtest/gtest.h>

#include "device/AudioTestFiles.h"
#include "device/MidiFile.h"

using audiotest::Smf;
using audiotest::TTrack;

namespace {

// A flattened channel event. The defaulted equality lets whole vectors be compared with EXPECT_EQ,
// so a difference in any field or in the count fails.
struct TSimple {
  int64_t Tick;
  uint8_t Status, Data1, Data2;
  bool operator==(const TSimple&) const = default;
};

// Keeps only channel-kind events, in the file's merged order, so tests can compare note data
// without the tempo and other kinds.
std::vector<TSimple> ChannelEvents(const TMidiFile& file) {
  std::vector<TSimple> out;
  for (const TMidiEvent& e : file.Events())
    if (e.Kind == TMidiEvent::TKind::Channel) out.push_back({e.Tick, e.Status, e.Data1, e.Data2});
  return out;
}

}  // namespace

TEST(MidiFile, RunningStatusSurvivesMetaAndSysexAndShortMessagesTakeOneByte) {
  TTrack track;
  track
      .Event(0, {0xC0, 5})  // Program change: one data byte.
      .Event(0, {0x90, 60, 100})
      .Event(10, {62, 90})                       // Running status.
      .Event(5, {0xFF, 0x01, 0x02, 'h', 'i'})    // Text meta in between.
      .Event(5, {60, 0})                         // Still running on 0x90.
      .Event(0, {0xF0, 0x03, 0x7E, 0x7F, 0xF7})  // Sysex, skipped.
      .Event(1, {0xD1, 40})                      // Channel pressure: one data byte.
      .Event(1, {0xE1, 0x00, 0x40})
      .End(4);
  const TMidiFile file(Smf(0, 96, {track}));
  // Ticks are the running sum of deltas: 0, 0, 10, then 15 for the meta, 20 for the note and the
  // sysex, then 21 and 22. Messages with one data byte read back with Data2 as zero.
  const std::vector<TSimple> expected = {
      {0, 0xC0, 5, 0},   {0, 0x90, 60, 100}, {10, 0x90, 62, 90},
      {20, 0x90, 60, 0}, {21, 0xD1, 40, 0},  {22, 0xE1, 0x00, 0x40},
  };
  EXPECT_EQ(ChannelEvents(file), expected);
  // The end event's delta of 4 after tick 22 gives 26.
  EXPECT_EQ(file.Length(), 26);
  EXPECT_EQ(file.TicksPerQuarter(), 96);
  EXPECT_FALSE(file.IsSmpte());
}

TEST(MidiFile, TracksMergeInTickOrderAndTheLongestTrackSetsTheLength) {
  TTrack tempo;
  // The tempo track ends at 0+100+20+10 = 130 ticks and the notes track at 120+300 = 420, the
  // expected length. Because the zero tempo at tick 100 is dropped, four events remain.
  tempo.Tempo(0, 400000).Tempo(100, 0).Tempo(20, 250000).End(10);  // A zero tempo is dropped.
  TTrack notes;
  notes.Event(0, {0x90, 60, 1}).Event(120, {0x80, 60, 0}).End(300);
  const TMidiFile file(Smf(1, 480, {tempo, notes}));
  ASSERT_EQ(file.Events().size(), 4u);
  EXPECT_EQ(file.Events()[0].Kind, TMidiEvent::TKind::Tempo);  // Same tick: the first track first.
  EXPECT_EQ(file.Events()[0].Tempo, 400000u);
  EXPECT_EQ(file.Events()[1].Status, 0x90);
  EXPECT_EQ(file.Events()[2].Tick, 120);
  EXPECT_EQ(file.Events()[2].Tempo, 250000u);
  EXPECT_EQ(file.Events()[3].Status, 0x80);  // Tempo track first at tick 120 too.
  EXPECT_EQ(file.Length(), 420);
}

TEST(MidiFile, DamagedTracksEndAtTheFirstUnreadableEvent) {
  struct Case {
    const char* name;
    std::vector<uint8_t> body;
    size_t events;
  };
  // Each track starts with a good note-on at tick 0 unless it says otherwise.
  const Case cases[] = {
      {"data byte without status", {0x00, 60, 100}, 0},
      {"event cut in half", {0x00, 0x90, 60, 100, 0x00, 0x90, 61}, 1},
      {"delta cut off", {0x00, 0x90, 60, 100, 0x81}, 1},
      {"five-byte delta", {0x00, 0x90, 60, 100, 0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 1, 1}, 1},
      {"sysex longer than the track", {0x00, 0x90, 60, 100, 0x00, 0xF0, 0x20, 1, 2}, 1},
      {"real-time byte", {0x00, 0x90, 60, 100, 0x00, 0xF8, 0x00, 0x90, 1, 1}, 1},
      {"meta longer than the track",
       {0x00, 0x90, 60, 100, 0x00, 0x80, 60, 0, 0x00, 0xFF, 0x01, 0x7F},
       2},
  };
  // Each body becomes the raw track bytes with no end event added. The expected count is the
  // number of channel events read before the first unreadable one: a leading good note-on counts
  // 1, and the "meta longer" case keeps both its note-on and its note-off.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTrack track;
    track.Bytes = c.body;
    const TMidiFile file(Smf(0, 96, {track}));
    EXPECT_EQ(ChannelEvents(file).size(), c.events);
  }
}

TEST(MidiFile, TrackLengthPastTheEndOfTheFileIsCut) {
  TTrack track;
  track.Event(0, {0x90, 60, 100}).Event(48, {0x80, 60, 0});
  std::vector<uint8_t> bytes = Smf(0, 96, {track});
  // In the standard layout, the 14-byte header is followed by "MTrk" and a four-byte big-endian
  // length at offsets 18 to 21. This raises the low byte of the first track's length. Both events
  // are still read, and with no end event the length is the last event's tick, 48.
  bytes[21] = 0xFF;  // The track claims far more bytes than follow.
  const TMidiFile file(bytes);
  EXPECT_EQ(ChannelEvents(file).size(), 2u);
  EXPECT_EQ(file.Length(), 48);
}

TEST(MidiFile, UnusableHeadersAreRejected) {
  TTrack track;
  track.End(0);
  const std::vector<uint8_t> good = Smf(0, 96, {track});
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Copies the good file and overwrites the single byte at the given offset.
  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> b = good;
    b[at] = value;
    return b;
  };
  // Bytes 4 to 7 hold the big-endian header length, which is 6 in a good file. Setting byte 7 to 5
  // shrinks it, and setting byte 6 to 0x7F makes it longer than the file. Bytes 12 and 13 are the
  // division: a negative high byte selects SMPTE frames per second, and the low byte gives ticks
  // per frame.
  const Case cases[] = {
      {"empty", {}},
      {"not MIDI", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0}},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
      {"header size 5", with(7, 5)},
      {"header size past the end", with(6, 0x7F)},
      {"division 0",
       [&] {
         auto b = with(12, 0);
         b[13] = 0;
         return b;
       }()},
      {"SMPTE 23 fps", with(12, uint8_t(-23))},
      {"SMPTE 0 ticks per frame",
       [&] {
         auto b = with(12, uint8_t(-25));
         b[13] = 0;
         return b;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case passes only if construction throws EMidiFileError with exactly this message. Any
    // accepted file is reported through ADD_FAILURE.
    try {
      TMidiFile file(c.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const EMidiFileError& error) {
      EXPECT_STREQ(error.what(), "Invalid MIDI file");
    }
  }
}

TEST(MidiFile, ReadsSmpteTimingAndRiffWrappedFiles) {
  TTrack track;
  track.Event(0, {0x90, 60, 100}).End(40);
  std::vector<uint8_t> smpte = Smf(0, 0, {track});
  // A high byte of -25 and a low byte of 40 read back as 25 frames per second, with
  // TicksPerQuarter reporting the 40 ticks per frame.
  smpte[12] = uint8_t(-25);
  smpte[13] = 40;
  const TMidiFile fromSmpte(smpte);
  EXPECT_TRUE(fromSmpte.IsSmpte());
  EXPECT_EQ(fromSmpte.SmpteFps(), 25);
  EXPECT_EQ(fromSmpte.TicksPerQuarter(), 40);

  const std::vector<uint8_t> smf = Smf(0, 96, {track});
  // The RIFF size is left at zero. A LIST chunk of odd size 1, holding 'x' plus a pad byte, comes
  // before the data chunk, so the MIDI data is found only if the padded chunk is skipped. The data
  // chunk's size is written little-endian.
  std::vector<uint8_t> rmid = {'R', 'I', 'F', 'F', 0,   0, 0, 0, 'R', 'M', 'I',
                               'D', 'L', 'I', 'S', 'T', 1, 0, 0, 0,   'x', 0};
  rmid.insert(rmid.end(), {'d', 'a', 't', 'a'});
  audiotest::PutLe32(rmid, uint32_t(smf.size()));
  rmid.insert(rmid.end(), smf.begin(), smf.end());
  EXPECT_TRUE(TMidiFile::LooksLikeMidi(rmid));
  const TMidiFile fromRmid(rmid);
  EXPECT_EQ(ChannelEvents(fromRmid).size(), 1u);
  EXPECT_EQ(fromRmid.Length(), 40);
}
