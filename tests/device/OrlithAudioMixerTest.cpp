#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "device/AudioTestFiles.h"
#include "device/OrlithAudioMixer.h"

using audiotest::Smf;
using audiotest::TTrack;

namespace {

std::shared_ptr<const TOrlithWave> MakeWave(int channels, int rate, std::vector<int16_t> samples) {
  auto wave = std::make_shared<TOrlithWave>();
  wave->Channels = channels;
  wave->SampleRate = rate;
  wave->Samples = std::move(samples);
  return wave;
}

std::shared_ptr<const TOrlithWave> Constant(int frames, int16_t value) {
  return MakeWave(1, 44100, std::vector<int16_t>(size_t(frames), value));
}

// 0, 1000, 2000, ... at 44.1 kHz, mono.
std::shared_ptr<const TOrlithWave> Ramp(int frames) {
  std::vector<int16_t> samples;
  for (int i = 0; i < frames; ++i) samples.push_back(int16_t(i * 100));
  return MakeWave(1, 44100, samples);
}

std::vector<float> Render(TOrlithAudioMixer& mixer, int frames) {
  std::vector<float> out(2 * size_t(frames));
  mixer.Render(out.data(), frames);
  return out;
}

constexpr float kHalf = 16384.0f / 32768.0f;

}  // namespace

TEST(OrlithAudioMixer, SoundVolumeAndBalanceScaleEachSide) {
  struct Case {
    int volume, balance;
    float left, right;
  };
  const Case cases[] = {
      {100, 50, 1.0f, 1.0f}, {50, 50, 0.5f, 0.5f},   {100, 0, 1.0f, 0.0f},
      {100, 25, 1.0f, 0.5f}, {100, 75, 0.5f, 1.0f},  {100, 100, 0.0f, 1.0f},
      {0, 50, 0.0f, 0.0f},   {150, -10, 1.0f, 0.0f},  // Out of range: clamped to 100 and 0.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << "/" << c.balance);
    TOrlithAudioMixer mixer;
    mixer.PlaySound(Constant(10, 16384), c.volume, 100, c.balance);
    const std::vector<float> out = Render(mixer, 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(out[2 * i], kHalf * c.left);
      EXPECT_FLOAT_EQ(out[2 * i + 1], kHalf * c.right);
    }
  }
}

TEST(OrlithAudioMixer, TempoResamplesAndSetsHowLongASoundLasts) {
  struct Case {
    int tempo;
    int sourceRate;
    std::vector<float> first;  // Left channel of the first frames, in source units.
    int framesUntilDone;
  };
  const Case cases[] = {
      {100, 44100, {0, 100, 200, 300}, 100},
      {200, 44100, {0, 200, 400, 600}, 50},
      {50, 44100, {0, 50, 100, 150}, 200},
      {100, 22050, {0, 50, 100, 150}, 200},  // Half the rate: half the step, same as tempo 50.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tempo << " at " << c.sourceRate);
    TOrlithAudioMixer mixer;
    std::vector<int16_t> samples;
    for (int i = 0; i < 100; ++i) samples.push_back(int16_t(i * 100));
    mixer.PlaySound(MakeWave(1, c.sourceRate, samples), 100, c.tempo, 50);
    const std::vector<float> out = Render(mixer, c.framesUntilDone - 1);
    for (size_t i = 0; i < c.first.size(); ++i) EXPECT_FLOAT_EQ(out[2 * i] * 32768.0f, c.first[i]);
    EXPECT_EQ(mixer.SoundCount(), 1u);
    Render(mixer, 1);
    EXPECT_EQ(mixer.SoundCount(), 0u);
  }
}

TEST(OrlithAudioMixer, SoundsAddUpAndTheOldestMakesRoomPastTheLimit) {
  TOrlithAudioMixer mixer;
  mixer.PlaySound(Constant(10, 8192), 100, 100, 50);
  mixer.PlaySound(MakeWave(2, 44100, {8192, -8192, 8192, -8192}), 100, 100, 50);
  std::vector<float> out = Render(mixer, 1);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[1], 0.0f);

  for (size_t i = 0; i < TOrlithAudioMixer::kMaxSounds + 5; ++i)
    mixer.PlaySound(Constant(1000, 1000), 100, 100, 50);
  EXPECT_EQ(mixer.SoundCount(), TOrlithAudioMixer::kMaxSounds);
  mixer.StopSounds();
  EXPECT_EQ(mixer.SoundCount(), 0u);
  out = Render(mixer, 1);
  EXPECT_EQ(out[0], 0.0f);
}

TEST(OrlithAudioMixer, ConversionTo16BitsRoundsAndClips) {
  const float in[] = {0.5f, -1.0f, 1.5f, -2.0f, 1.0f / 65536.0f * 3.0f};
  int16_t out[5];
  TOrlithAudioMixer::ToInt16(in, out, 5);
  EXPECT_EQ(out[0], 16384);
  EXPECT_EQ(out[1], -32768);
  EXPECT_EQ(out[2], 32767);
  EXPECT_EQ(out[3], -32768);
  EXPECT_EQ(out[4], 2);  // 1.5 rounds to even.
}

TEST(OrlithAudioMixer, WaveMusicLoopsAndReportsHavingPlayedThrough) {
  TOrlithAudioMixer mixer;
  mixer.PlayWaveMusic(Ramp(100));
  mixer.SetMusicVolume(100);
  std::vector<float> out = Render(mixer, 99);
  EXPECT_TRUE(mixer.MusicPlaying());
  EXPECT_FALSE(mixer.MusicLooped());
  EXPECT_EQ(mixer.MidiTick(), 0);
  out = Render(mixer, 51);
  EXPECT_TRUE(mixer.MusicLooped());
  EXPECT_FLOAT_EQ(out[0] * 32768.0f, 9900.0f);
  EXPECT_FLOAT_EQ(out[2] * 32768.0f, 0.0f);  // Frame 100 is frame 0 again.
  EXPECT_FLOAT_EQ(out[2 * 50] * 32768.0f, 4900.0f);

  // A new music starts from the top, not yet played through; volume and balance stay.
  mixer.SetMusicVolume(50);
  mixer.SetMusicPanpot(100);
  mixer.PlayWaveMusic(Constant(10, 16384));
  EXPECT_FALSE(mixer.MusicLooped());
  out = Render(mixer, 1);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_FLOAT_EQ(out[1], kHalf * 0.5f);
}

TEST(OrlithAudioMixer, FadesRampTheLevelAndAFadeOutStopsOnItsLastFrame) {
  TOrlithAudioMixer mixer;
  mixer.PlayWaveMusic(Constant(1000, 16384));
  mixer.FadeInMusic(10);  // 441 frames.
  std::vector<float> out = Render(mixer, 441);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_FLOAT_EQ(out[2 * 147], kHalf * 147.0f / 441.0f);
  EXPECT_FLOAT_EQ(out[2 * 440], kHalf * 440.0f / 441.0f);
  out = Render(mixer, 1);
  EXPECT_FLOAT_EQ(out[0], kHalf);

  // Fade-out from full over 5 ms (220 frames): plays 220 frames, then stops.
  mixer.FadeOutMusic(5);
  out = Render(mixer, 219);
  EXPECT_FLOAT_EQ(out[0], kHalf);
  EXPECT_FLOAT_EQ(out[2 * 110], kHalf * 0.5f);
  EXPECT_TRUE(mixer.MusicPlaying());
  out = Render(mixer, 2);
  EXPECT_FALSE(mixer.MusicPlaying());
  EXPECT_EQ(out[2], 0.0f);

  // A fade-out during a fade-in starts from the level reached.
  mixer.PlayWaveMusic(Constant(1000, 16384));
  mixer.FadeInMusic(10);
  Render(mixer, 147);
  mixer.FadeOutMusic(10);
  out = Render(mixer, 1);
  EXPECT_FLOAT_EQ(out[0], kHalf * 147.0f / 441.0f);

  // Zero time stops at once; fading with no music does nothing.
  mixer.FadeOutMusic(0);
  EXPECT_FALSE(mixer.MusicPlaying());
  mixer.FadeInMusic(100);
  mixer.FadeOutMusic(100);
  EXPECT_FALSE(mixer.MusicPlaying());
}

TEST(OrlithAudioMixer, PassingTimeWithoutOutputMovesEverythingTheSameWay) {
  TTrack track;
  track.Event(0, {0x90, 60, 100}).End(1500);  // 480 ticks a quarter: 960 ticks a second.
  const auto song = std::make_shared<const TMidiFile>(Smf(0, 480, {track}));

  TOrlithAudioMixer rendered, timed;
  for (TOrlithAudioMixer* mixer : {&rendered, &timed}) {
    mixer->PlayWaveMusic(Ramp(300));
    mixer->SetMusicSpeed(150);
    mixer->PlaySound(Constant(10000, 100), 100, 100, 50);
    mixer->FadeOutMusic(1000);
  }
  for (int i = 0; i < 10; ++i) {
    Render(rendered, 735);
    timed.Render(nullptr, 735);
  }
  EXPECT_EQ(rendered.MusicLooped(), timed.MusicLooped());
  EXPECT_TRUE(timed.MusicLooped());
  EXPECT_EQ(timed.SoundCount(), 1u);
  EXPECT_EQ(rendered.SoundCount(), 1u);
  EXPECT_EQ(Render(rendered, 100), Render(timed, 100));  // Same positions, same fade level.

  // MIDI music without a synthesizer keeps its ticks and loops.
  rendered.PlayMidiMusic(song);
  timed.PlayMidiMusic(song);
  Render(rendered, 44100);
  timed.Render(nullptr, 44100);
  EXPECT_EQ(timed.MidiTick(), 960 * 150 / 100);
  EXPECT_EQ(rendered.MidiTick(), timed.MidiTick());
  EXPECT_FALSE(timed.MusicLooped());
  Render(rendered, 2000);
  timed.Render(nullptr, 2000);
  EXPECT_TRUE(timed.MusicLooped());
  EXPECT_EQ(rendered.MidiTick(), timed.MidiTick());
  EXPECT_LT(timed.MidiTick(), 100);
}

TEST(OrlithAudioMixer, MovieSoundPlaysAsQueuedBesideSoundsAndHoldsItsPlaceWhilePaused) {
  TOrlithAudioMixer mixer;
  std::vector<int16_t> ramp;  // Stereo frames 0, 100, 200...: left and right alike.
  for (int16_t i = 0; i < 10; ++i) ramp.insert(ramp.end(), {int16_t(100 * i), int16_t(-100 * i)});
  mixer.QueueMovieSound(ramp);  // Before the start: nothing to play.
  EXPECT_FALSE(mixer.MovieSoundPlaying());
  mixer.StartMovieSound();
  mixer.QueueMovieSound(std::span(ramp).first(8));
  mixer.PlaySound(Constant(100, 16384), 100, 100, 50);
  mixer.StopSounds();  // The game's sounds stop; the movie's sound is not one of them.
  std::vector<float> out = Render(mixer, 2);
  EXPECT_FLOAT_EQ(out[2], 100.0f / 32768.0f);
  EXPECT_FLOAT_EQ(out[3], -100.0f / 32768.0f);
  mixer.PauseMovieSound(true);
  EXPECT_FLOAT_EQ(Render(mixer, 3)[0], 0.0f);
  mixer.PauseMovieSound(false);
  mixer.QueueMovieSound(std::span(ramp).subspan(8));  // The rest follows what was queued.
  EXPECT_EQ(mixer.MovieSoundQueued(), 8u);
  out = Render(mixer, 10);
  EXPECT_FLOAT_EQ(out[0], 200.0f / 32768.0f);  // On from where it was paused.
  EXPECT_FLOAT_EQ(out[2 * 7], 900.0f / 32768.0f);
  EXPECT_FLOAT_EQ(out[2 * 8], 0.0f);  // Run dry: silence, still on until stopped.
  EXPECT_TRUE(mixer.MovieSoundPlaying());
  mixer.StopMovieSound();
  EXPECT_FALSE(mixer.MovieSoundPlaying());
  EXPECT_EQ(mixer.MovieSoundQueued(), 0u);
}

TEST(OrlithAudioMixer, PlayerVolumesScaleMusicAndSoundsApartOverTheGamesLevels) {
  struct Case {
    int music, sound;
  };
  const Case cases[] = {{100, 100}, {50, 100}, {100, 25}, {0, 60}, {150, -5}};  // The last clamped.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.music << "/" << c.sound);
    TOrlithAudioMixer mixer;
    mixer.PlayWaveMusic(Constant(100, 8192));  // A quarter, in both ears.
    mixer.SetMusicVolume(50);                  // The game's level stays under the player's.
    mixer.PlaySound(Constant(100, 16384), 100, 100, 0);  // A half, left only.
    mixer.SetPlayerVolumes(c.music, c.sound);
    const float music = 0.25f * 0.5f * float(std::clamp(c.music, 0, 100)) / 100.0f;
    const float sound = kHalf * float(std::clamp(c.sound, 0, 100)) / 100.0f;
    const std::vector<float> out = Render(mixer, 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FLOAT_EQ(out[2 * i], music + sound);
      EXPECT_FLOAT_EQ(out[2 * i + 1], music);
    }
  }
}

// A sound that streams is heard exactly as the same sound held decoded: as a sound at
// several tempos (slower, faster than a block a frame) and as looping music through a
// fade, across its blocks and loops; and passing time without output moves it the same.
TEST(OrlithAudioMixer, AStreamSoundsExactlyAsTheSameSoundHeldDecoded) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    std::vector<int16_t> samples;
    for (int i = 0; i < 9000 * channels; ++i)
      samples.push_back(int16_t((i * 7919) % 20000 - 10000));
    TOrlithWave decoded;
    decoded.SampleRate = 32000;
    decoded.Channels = channels;
    decoded.Samples = samples;
    const std::vector<uint8_t> file = EncodeOrlithSound(decoded, TSoundEncoding::WavePcm16);
    bool cut = false;
    auto held = std::make_shared<const TOrlithWave>(
        OpenOrlithWave(SoundBytesInMemory(file), {uint64_t{1} << 20, uint64_t{1} << 20}, cut));
    auto stream = std::make_shared<const TOrlithWave>(
        OpenOrlithWave(SoundBytesInMemory(file), {1000, uint64_t{1} << 20}, cut));
    ASSERT_FALSE(held->Stream);
    ASSERT_TRUE(stream->Stream);
    TOrlithAudioMixer a, b;
    for (TOrlithAudioMixer* mixer : {&a, &b}) {
      const auto& wave = mixer == &a ? held : stream;
      mixer->PlayWaveMusic(wave);
      mixer->FadeInMusic(100);
      mixer->SetMusicSpeed(150);
      mixer->PlaySound(wave, 80, 37, 30);
      mixer->PlaySound(wave, 100, 1000, 70);
    }
    for (int chunk = 0; chunk < 12; ++chunk) {
      ASSERT_EQ(Render(a, 1500), Render(b, 1500)) << chunk;
      if (chunk == 5) {
        a.Render(nullptr, 7000);
        b.Render(nullptr, 7000);
      }
    }
    EXPECT_TRUE(b.MusicLooped());
    EXPECT_EQ(a.SoundCount(), b.SoundCount());
  }
}
