#include <gtest/gtest.h>

#include <memory>

#include "device/AudioTestFiles.h"
#include "device/MidiSequencer.h"

using audiotest::Smf;
using audiotest::TTrack;

namespace {

constexpr int kRate = 44100;

// Notes what arrives and at which sample.
class TRecordingSink final : public TMidiSink {
public:
  struct TEntry {
    int64_t Sample;
    uint8_t Status, Data1;
  };
  void Send(uint8_t status, uint8_t data1, uint8_t) override {
    Entries.push_back({Now, status, data1});
  }
  void AllNotesOff() override { Releases.push_back(Now); }
  int64_t Now = 0;
  std::vector<TEntry> Entries;
  std::vector<int64_t> Releases;
};

std::shared_ptr<const TMidiFile> Song(std::initializer_list<TTrack> tracks,
                                      uint16_t division = 480) {
  return std::make_shared<const TMidiFile>(Smf(1, division, tracks));
}

// Advances the sequencer by exactly `frames` samples in blocks of `block`.
void Play(TMidiSequencer& sequencer, int64_t frames, int block, TRecordingSink* sink = nullptr) {
  while (frames > 0) {
    const int step = sequencer.Advance(int(std::min<int64_t>(frames, block)), sink);
    ASSERT_GE(step, 1);
    frames -= step;
    if (sink) sink->Now += step;
  }
}

}  // namespace

TEST(MidiSequencer, TickAtAGivenTimeFollowsTempoChangesWhateverTheBlockSize) {
  // 480 ticks a quarter: 960 ticks/s at 120 bpm, then 1920 ticks/s from tick 960.
  TTrack track;
  track.Tempo(0, 500000).Tempo(960, 250000).End(20000);
  const auto song = Song({track});
  struct Point {
    int64_t sample;
    int64_t tick;
  };
  const Point points[] = {{0, 0}, {22050, 480}, {44100, 960}, {66150, 1920}, {88200, 2880}};
  for (int block : {1, 97, 735, 4096}) {
    SCOPED_TRACE(block);
    TMidiSequencer sequencer(song, kRate);
    int64_t at = 0;
    for (const Point& p : points) {
      Play(sequencer, p.sample - at, block);
      at = p.sample;
      EXPECT_EQ(sequencer.Tick(), p.tick) << "at sample " << p.sample;
    }
  }
}

TEST(MidiSequencer, EventsArriveOnTheSampleTheirTickFallsOn) {
  TTrack track;
  track.Event(0, {0xC0, 1}).Event(480, {0x90, 60, 100}).Event(1, {0x80, 60, 0}).End(479);
  TMidiSequencer sequencer(Song({track}), kRate);
  TRecordingSink sink;
  Play(sequencer, 40000, 735, &sink);
  ASSERT_EQ(sink.Entries.size(), 3u);
  EXPECT_EQ(sink.Entries[0].Sample, 0);
  // Tick 480 is 0.5 s in; tick 481 falls between samples and is sent on the next one.
  EXPECT_EQ(sink.Entries[1].Sample, 22050);
  EXPECT_EQ(sink.Entries[2].Sample, 22096);  // ceil(481 x 44100 / 960).
}

TEST(MidiSequencer, SpeedScalesTimeFromThePresentPosition) {
  TTrack track;
  track.End(100000);
  TMidiSequencer sequencer(Song({track}), kRate);
  Play(sequencer, 44100, 735);
  EXPECT_EQ(sequencer.Tick(), 960);
  sequencer.SetSpeed(200);
  Play(sequencer, 44100, 735);
  EXPECT_EQ(sequencer.Tick(), 960 + 1920);
  sequencer.SetSpeed(50);
  Play(sequencer, 44100, 735);
  EXPECT_EQ(sequencer.Tick(), 960 + 1920 + 480);
}

TEST(MidiSequencer, LoopsAtTheEndAndReportsHavingPlayedThrough) {
  // One second long; the tempo event at tick 0 must apply again on every pass.
  TTrack track;
  track.Tempo(0, 250000).Event(0, {0x90, 60, 100}).Event(1919, {0x80, 60, 0}).End(1);
  TMidiSequencer sequencer(Song({track}), kRate);
  TRecordingSink sink;
  Play(sequencer, 44099, 735, &sink);
  EXPECT_FALSE(sequencer.Looped());
  EXPECT_EQ(sequencer.Tick(), 1919);
  Play(sequencer, 1, 735, &sink);
  EXPECT_TRUE(sequencer.Looped());
  EXPECT_EQ(sequencer.Tick(), 0);
  Play(sequencer, 22050, 735, &sink);
  EXPECT_EQ(sequencer.Tick(), 960);  // Second pass at the file's own tempo.
  // The note-off of the last tick goes out before the release and the restart,
  // which happen on the sample where the song ends.
  EXPECT_EQ(sink.Releases, std::vector<int64_t>{44100});
  ASSERT_EQ(sink.Entries.size(), 3u);
  EXPECT_EQ(sink.Entries[1].Status, 0x80);
  EXPECT_EQ(sink.Entries[2].Sample, 44100);
  EXPECT_EQ(sink.Entries[2].Status, 0x90);
  EXPECT_TRUE(sequencer.Looped());
}

TEST(MidiSequencer, SmpteTimingRunsAtFramesTimesTicks) {
  TTrack track;
  track.End(5000);
  std::vector<uint8_t> bytes = Smf(0, 0, {track});
  bytes[12] = uint8_t(-25);
  bytes[13] = 40;  // 1000 ticks a second; tempo events do not change it.
  TMidiSequencer sequencer(std::make_shared<const TMidiFile>(bytes), kRate);
  Play(sequencer, 44100, 735);
  EXPECT_EQ(sequencer.Tick(), 1000);
}

TEST(MidiSequencer, ASongWithoutDurationCountsAsPlayedThroughAndNeverStalls) {
  TTrack track;
  track.Event(0, {0x90, 60, 100}).End(0);
  TMidiSequencer sequencer(Song({track}), kRate);
  TRecordingSink sink;
  EXPECT_EQ(sequencer.Advance(735, &sink), 735);
  EXPECT_EQ(sequencer.Advance(735, &sink), 735);
  EXPECT_TRUE(sequencer.Looped());
  EXPECT_EQ(sequencer.Tick(), 0);
  EXPECT_EQ(sink.Entries.size(), 1u);
}
