#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "device/AudioTestFiles.h"
#include "device/OrlithAudio.h"

using audiotest::Smf;
using audiotest::TTrack;
using audiotest::WriteTempFile;

namespace {

constexpr size_t kFrameValues = 2 * TOrlithAudio::kFrameSamples;

// 480 ticks a quarter at 120 bpm (960 ticks a second); a piano phrase of `seconds`.
std::vector<uint8_t> Phrase(int seconds) {
  TTrack track;
  track.Event(0, {0xC0, 0}).Event(0, {0xB0, 7, 120});
  for (int beat = 0; beat < seconds * 2; ++beat)
    track.Event(0, {0x90, uint8_t(60 + beat % 12), 110})
        .Event(480, {0x80, uint8_t(60 + beat % 12), 0});
  track.End(0);
  return Smf(0, 480, {track});
}

std::vector<uint8_t> Beep(int frames) {
  std::vector<int16_t> samples;
  for (int i = 0; i < frames; ++i) samples.push_back(int16_t((i / 20) % 2 ? 12000 : -12000));
  return audiotest::Wave16(1, 22050, samples);
}

// A headless module ready to play, with its warnings collected.
struct THeadless {
  TOrlithAudio Audio{TOrlithAudio::TMode::Headless};
  std::vector<std::string> Warnings;
  explicit THeadless(bool midi = false) {
    Audio.SetWarningSink([this](const std::string& text) { Warnings.push_back(text); });
    Audio.Create();
    if (midi) Audio.InitMidi();
    Audio.InitWave();
  }
  std::vector<int16_t> Frames(int count) {
    std::vector<int16_t> out;
    for (int i = 0; i < count; ++i) {
      int16_t frame[kFrameValues];
      Audio.RenderFrame(frame);
      out.insert(out.end(), frame, frame + kFrameValues);
    }
    return out;
  }
  void Skip(int count) {
    for (int i = 0; i < count; ++i) Audio.RenderFrame();
  }
};

int Peak(const std::vector<int16_t>& samples) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
  return peak;
}

// Sets an environment variable for the life of the object.
class TScopedEnv {
public:
  TScopedEnv(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    setenv(name, value.c_str(), 1);
  }
  ~TScopedEnv() {
    if (m_old) setenv(m_name, m_old->c_str(), 1);
    else unsetenv(m_name);
  }

private:
  const char* m_name;
  std::optional<std::string> m_old;
};

bool DefaultSoundFontInstalled() {
  return std::filesystem::exists(TOrlithAudio::kDefaultSoundFont);
}

}  // namespace

TEST(OrlithAudio, HeadlessRenderingIsTheSameOnEveryRun) {
  if (!DefaultSoundFontInstalled()) GTEST_SKIP() << "no General MIDI soundfont installed";
  const std::string song = WriteTempFile("det.mid", Phrase(2));
  const std::string beep = WriteTempFile("det.wav", Beep(4000));
  std::vector<int16_t> runs[2];
  for (std::vector<int16_t>& run : runs) {
    THeadless h(true);
    ASSERT_FALSE(h.Audio.SoundFontPath().empty());
    h.Audio.PlayMusic(song);
    h.Audio.FadeInMusic(200);
    h.Audio.SetMusicVolume(80);
    h.Audio.SetMusicSpeed(120);
    h.Audio.SetMusicPanpot(30);
    run = h.Frames(20);
    h.Audio.PlaySoundEx(beep, 90, 150, 70);
    const std::vector<int16_t> more = h.Frames(40);
    run.insert(run.end(), more.begin(), more.end());
    EXPECT_TRUE(h.Warnings.empty());
  }
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_GT(Peak(runs[0]), 1000);  // The synthesizer really played.
}

TEST(OrlithAudio, TheWaveOutputHoldsExactlyWhatWasRendered) {
  const std::string beep = WriteTempFile("out-beep.wav", Beep(3000));
  const std::string path = WriteTempFile("out.wav", {});
  std::vector<int16_t> rendered;
  {
    THeadless h;
    h.Audio.SetWaveOutput(path);
    h.Audio.PlaySoundEx(beep, 100, 100, 50);
    rendered = h.Frames(3);
    h.Audio.Release();
    h.Audio.RenderFrame();  // After Release nothing more is written.
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  const TOrlithWave written = ReadOrlithWave(bytes);
  EXPECT_EQ(written.SampleRate, 44100);
  EXPECT_EQ(written.Channels, 2);
  EXPECT_EQ(written.Frames(), 3 * TOrlithAudio::kFrameSamples);
  EXPECT_EQ(written.Samples, rendered);
  EXPECT_GT(Peak(rendered), 10000);
}

TEST(OrlithAudio, MidiTicksLoopingAndFadesFollowTheFrameClock) {
  // No soundfont needed: the song keeps time without a voice.
  const std::string song = WriteTempFile("clock.mid", Phrase(2));  // 1920 ticks.
  THeadless h;
  h.Audio.PlayMusic(song);
  EXPECT_TRUE(h.Audio.GetMusicPlaying());
  h.Skip(30);
  EXPECT_EQ(h.Audio.GetMidiTick(), 480);
  EXPECT_FALSE(h.Audio.GetMusicLooping());
  h.Audio.SetMusicSpeed(200);
  h.Skip(30);  // Another 960 ticks.
  EXPECT_EQ(h.Audio.GetMidiTick(), 1440);
  h.Skip(15);  // 1920: the end, so the start again.
  EXPECT_EQ(h.Audio.GetMidiTick(), 0);
  EXPECT_TRUE(h.Audio.GetMusicLooping());
  h.Skip(1);
  EXPECT_EQ(h.Audio.GetMidiTick(), 32);

  h.Audio.FadeOutMusic(1000);
  h.Skip(59);
  EXPECT_TRUE(h.Audio.GetMusicPlaying());
  h.Skip(1);
  EXPECT_FALSE(h.Audio.GetMusicPlaying());
  EXPECT_FALSE(h.Audio.GetMusicLooping());
  EXPECT_EQ(h.Audio.GetMidiTick(), 0);

  // Playing again starts from the top and has not played through yet.
  h.Audio.PlayMusic(song);
  EXPECT_FALSE(h.Audio.GetMusicLooping());
  h.Skip(1);
  EXPECT_EQ(h.Audio.GetMidiTick(), 32);  // The speed set before still holds.
}

TEST(OrlithAudio, MissingAndBrokenFilesAreSkippedWithOneWarningEach) {
  const std::string song = WriteTempFile("good.mid", Phrase(2));
  const std::string brokenMidi = WriteTempFile("broken.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0});
  const std::string brokenWave =
      WriteTempFile("broken.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
  const std::string text = WriteTempFile("notes.txt", {'h', 'e', 'l', 'l', 'o'});
  const std::string missing = (std::filesystem::temp_directory_path() / "no-such-music").string();
  THeadless h;
  h.Audio.PlayMusic(song);
  h.Audio.PlayMusic(missing);  // Stops what played.
  EXPECT_FALSE(h.Audio.GetMusicPlaying());
  h.Audio.PlayMusic(missing);
  h.Audio.PlayMusic(brokenMidi);
  h.Audio.PlayMusic(brokenWave);
  h.Audio.PlayMusic(text);
  h.Audio.PlayMusic("");
  h.Audio.PlaySoundEx(brokenWave, 100, 100, 50);
  h.Audio.PlaySoundEx(missing, 100, 100, 50);
  h.Audio.ReserveSound(missing);
  h.Audio.CancelSound(missing);
  EXPECT_FALSE(h.Audio.GetMusicPlaying());
  EXPECT_EQ(h.Audio.GetMidiTick(), 0);
  EXPECT_EQ(Peak(h.Frames(2)), 0);
  const std::vector<std::string> expected = {
      "cannot play \"" + missing + "\": file not found",
      "cannot play \"" + brokenMidi + "\": Invalid MIDI file",
      "cannot play \"" + brokenWave + "\": Error in WAV file. No 'data' chunk marker.",
      "cannot play \"" + text + "\": Format not recognised.",
      "cannot play \"\": file not found",
  };
  EXPECT_EQ(h.Warnings, expected);

  EXPECT_TRUE(h.Audio.CheckValidMidi(song));
  EXPECT_FALSE(h.Audio.CheckValidMidi(brokenMidi));
  EXPECT_FALSE(h.Audio.CheckValidMidi(missing));
  EXPECT_FALSE(h.Audio.CheckValidWave(brokenWave));
  EXPECT_FALSE(h.Audio.CheckValidWave(song));
}

TEST(OrlithAudio, ABrokenSoundIsReadAgainOnlyOnceItsFileChanges) {
  std::vector<uint8_t> broken = Beep(2000);
  broken[8] = 'X';  // No longer WAVE.
  const std::string path = WriteTempFile("mended.wav", broken);
  THeadless h;
  for (int i = 0; i < 3; ++i) h.Audio.PlaySoundEx(path, 100, 100, 50);
  EXPECT_EQ(Peak(h.Frames(1)), 0);
  EXPECT_EQ(h.Warnings.size(), 1u);
  // Mended in place (same size): its new time tells it apart.
  std::filesystem::last_write_time(
      path, std::filesystem::last_write_time(path) - std::chrono::seconds(5));
  WriteTempFile("mended.wav", Beep(2000));
  h.Audio.PlaySoundEx(path, 100, 100, 50);
  EXPECT_GT(Peak(h.Frames(1)), 0);
}

TEST(OrlithAudio, SoundFilesOver512MegabytesAreRefusedUnread) {
  // A sparse file: a good WAVE header, then a size without the bytes.
  const std::string path = WriteTempFile("huge.wav", Beep(2000));
  std::filesystem::resize_file(path, (uintmax_t(512) << 20) + 1);
  THeadless h;
  h.Audio.PlaySoundEx(path, 100, 100, 50);
  h.Audio.PlayMusic(path);
  EXPECT_EQ(Peak(h.Frames(1)), 0);
  EXPECT_EQ(h.Warnings,
            std::vector<std::string>{"cannot play \"" + path + "\": file too large (over 512 MB)"});
  std::filesystem::remove(path);
}

TEST(OrlithAudio, WaveOutputPausesBetweenTermWaveAndInitWaveWhileMidiGoesOn) {
  const std::string song = WriteTempFile("term.mid", Phrase(4));
  const std::string waveSong = WriteTempFile("term-music.wav", Beep(50000));
  const std::string beep = WriteTempFile("term-beep.wav", Beep(20000));
  THeadless h;
  h.Audio.PlayMusic(waveSong);
  h.Audio.PlaySoundEx(beep, 100, 100, 50);
  EXPECT_GT(Peak(h.Frames(1)), 0);
  h.Audio.TermWave();
  EXPECT_FALSE(h.Audio.GetMusicPlaying());
  h.Audio.PlaySoundEx(beep, 100, 100, 50);
  h.Audio.PlayMusic(waveSong);
  EXPECT_FALSE(h.Audio.GetMusicPlaying());
  EXPECT_EQ(Peak(h.Frames(1)), 0);
  // A movie's sound track is the one wave that plays meanwhile.
  const TOrlithWave track = ReadOrlithWave(Beep(20000));
  std::vector<int16_t> stereo;
  for (int16_t sample : track.Samples) stereo.insert(stereo.end(), {sample, sample});
  h.Audio.StartMovieSound();
  h.Audio.QueueMovieSound(stereo);
  EXPECT_GT(Peak(h.Frames(1)), 0);
  h.Audio.StopMovieSound();
  EXPECT_EQ(Peak(h.Frames(1)), 0);
  h.Audio.PlayMusic(song);
  h.Skip(30);
  EXPECT_EQ(h.Audio.GetMidiTick(), 480);
  h.Audio.InitWave();
  h.Audio.PlaySoundEx(beep, 100, 100, 50);
  EXPECT_GT(Peak(h.Frames(1)), 0);
  EXPECT_TRUE(h.Warnings.empty());
}

TEST(OrlithAudio, LifeCycleCallsTolerateRepetitionAndLateCalls) {
  const std::string beep = WriteTempFile("life-beep.wav", Beep(20000));
  THeadless h;
  h.Audio.Create();
  h.Audio.InitWave();
  h.Audio.PlaySoundEx(beep, 100, 100, 50);
  h.Audio.Release();
  h.Audio.Release();
  // After Release: nothing plays, nothing fails.
  h.Audio.PlaySoundEx(beep, 100, 100, 50);
  h.Audio.PlayMusic(beep);
  h.Audio.FadeOutMusic(100);
  h.Audio.StopSound();
  EXPECT_FALSE(h.Audio.GetMusicPlaying());
  EXPECT_EQ(Peak(h.Frames(1)), 0);
  // And it can start again.
  h.Audio.Create();
  h.Audio.InitWave();
  h.Audio.PlaySoundEx(beep, 100, 100, 50);
  EXPECT_GT(Peak(h.Frames(1)), 0);
  h.Audio.StopSound();
  EXPECT_EQ(Peak(h.Frames(1)), 0);
}

TEST(OrlithAudio, AReservedSoundStaysReadyWhenItsFileGoesAway) {
  const std::string beep = WriteTempFile("reserved.wav", Beep(2000));
  THeadless h;
  h.Audio.ReserveSound(beep);
  h.Audio.ReserveSound(beep);
  std::filesystem::remove(beep);
  h.Audio.CancelSound(beep);  // Reserved twice: still held.
  h.Audio.PlaySoundEx(beep, 100, 100, 50);
  EXPECT_GT(Peak(h.Frames(1)), 0);
  EXPECT_TRUE(h.Warnings.empty());
}

// On the sound card (here none: silent) the music is heard in real time, but what the game
// asks about it moves with the frame ticks alone, answering exactly as a headless run does:
// a pause or fast-forward changes nothing the game reads.
TEST(OrlithAudio, OnTheCardTheGameReadsTheMusicOnItsFrameTicks) {
  const TScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
  const std::string song = WriteTempFile("ticks.mid", Phrase(2));    // 1920 ticks.
  const std::string loop = WriteTempFile("ticks.wav", Beep(22050));  // One second.
  std::vector<std::string> warnings;
  TOrlithAudio audio(TOrlithAudio::TMode::Device);
  audio.SetWarningSink([&](const std::string& text) { warnings.push_back(text); });
  audio.Create();
  audio.InitMidi();
  audio.InitWave();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("no audio device (", 0), 0u) << warnings[0];
  EXPECT_TRUE(audio.SoundFontPath().empty());  // Nothing to hear: nothing loaded.
  THeadless headless;
  // The game's calls at given frames, made to both.
  const std::map<int, std::function<void(TOrlithAudio&)>> calls = {
      {0, [&](TOrlithAudio& a) { a.PlayMusic(song); }},
      {20, [](TOrlithAudio& a) { a.SetMusicSpeed(200); }},
      {100, [](TOrlithAudio& a) { a.FadeOutMusic(500); }},
      {140, [&](TOrlithAudio& a) { a.PlayMusic(loop); }},
      {150, [](TOrlithAudio& a) { a.SetMusicSpeed(100); }},
      {260, [](TOrlithAudio& a) { a.StopMusic(); }},
  };
  bool looped = false;
  for (int frame = 0; frame < 270; ++frame) {
    SCOPED_TRACE(frame);
    if (auto call = calls.find(frame); call != calls.end()) {
      call->second(audio);
      call->second(headless.Audio);
    }
    if (frame == 10) std::this_thread::sleep_for(std::chrono::milliseconds(60));  // A pause.
    EXPECT_EQ(audio.GetMidiTick(), headless.Audio.GetMidiTick());
    EXPECT_EQ(audio.GetMusicLooping(), headless.Audio.GetMusicLooping());
    EXPECT_EQ(audio.GetMusicPlaying(), headless.Audio.GetMusicPlaying());
    looped = looped || audio.GetMusicLooping();
    audio.RenderFrame();
    headless.Skip(1);
  }
  EXPECT_TRUE(looped);  // The MIDI song and the wave both played through on the way.
  EXPECT_FALSE(audio.GetMusicPlaying());
  audio.PlayMusic(song);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(audio.GetMidiTick(), 0);  // Time heard is not the game's time.
  audio.Release();
  EXPECT_EQ(warnings.size(), 1u);
}

TEST(OrlithAudio, TheSoundFontIsSearchedInOrder) {
  if (!DefaultSoundFontInstalled()) GTEST_SKIP() << "no General MIDI soundfont installed";
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(WriteTempFile("rtp-marker", {})).parent_path() / "rtp";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path target = fs::canonical(TOrlithAudio::kDefaultSoundFont);
  for (const char* name : {"b.sf2", "A.SF2", "c.sf2"}) fs::create_symlink(target, dir / name);
  const std::string env = (dir / "c.sf2").string();
  const std::string garbage = WriteTempFile("garbage.sf2", {'R', 'I', 'F', 'F', 0, 0});
  const std::string missing = (dir / "none.sf2").string();

  struct Case {
    const char* name;
    std::string option;
    std::optional<std::string> environment;
    std::string folder;
    std::string expected;
    size_t warnings;
  };
  const Case cases[] = {
      {"option first", (dir / "b.sf2").string(), env, dir.string(), (dir / "b.sf2").string(), 0},
      {"environment next", "", env, dir.string(), env, 0},
      {"then the package folder, first by name", "", std::nullopt, dir.string(),
       (dir / "A.SF2").string(), 0},
      {"then the system default", "", std::nullopt, "", TOrlithAudio::kDefaultSoundFont, 0},
      {"a missing option warns and falls back", missing, std::nullopt, "",
       TOrlithAudio::kDefaultSoundFont, 1},
      {"a broken one warns and falls back", garbage, std::nullopt, dir.string(),
       (dir / "A.SF2").string(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<TScopedEnv> environment;
    if (c.environment) environment.emplace(TOrlithAudio::kSoundFontVariable, *c.environment);
    else environment.emplace(TOrlithAudio::kSoundFontVariable, "");
    std::vector<std::string> warnings;
    TOrlithAudio audio(TOrlithAudio::TMode::Headless);
    audio.SetWarningSink([&](const std::string& text) { warnings.push_back(text); });
    audio.SetSoundFontPath(c.option);
    audio.SetRuntimePackageFolder(c.folder);
    audio.Create();
    audio.InitMidi();
    EXPECT_EQ(audio.SoundFontPath(), c.expected);
    EXPECT_EQ(warnings.size(), c.warnings);
  }
}

TEST(OrlithAudio, OnACardTheDeviceThreadPullsTheMixer) {
  // SDL's dummy driver consumes sound in real time without hardware.
  const TScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  const std::string song = WriteTempFile("card.mid", Phrase(60));
  const std::string beep = WriteTempFile("card-beep.wav", Beep(2000));
  std::vector<std::string> warnings;
  TOrlithAudio audio(TOrlithAudio::TMode::Device);
  audio.SetWarningSink([&](const std::string& text) { warnings.push_back(text); });
  audio.Create();
  audio.InitMidi();
  audio.InitWave();
  EXPECT_EQ(warnings.size(), DefaultSoundFontInstalled() ? 0u : 1u);
  audio.PlayMusic(song);
  audio.PlaySoundEx(beep, 100, 100, 50);
  // The card's thread takes its first block soon; a busy machine may make it wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (audio.CardFrames() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(audio.CardFrames(), 0u);
  // The game's view of the music moves with its frame ticks, not with the card.
  EXPECT_EQ(audio.GetMidiTick(), 0);
  for (int frame = 0; frame < 30; ++frame) audio.RenderFrame();
  EXPECT_EQ(audio.GetMidiTick(), 480);
  EXPECT_TRUE(audio.GetMusicPlaying());
  audio.Release();  // Closes the card while it may be pulling.
  EXPECT_FALSE(audio.GetMusicPlaying());
}

TEST(OrlithAudio, CompressedMusicAndSoundsPlayWithTempoPanVolumeAndFades) {
  // One second of a 440 Hz tone at 48 kHz, the same on both sides.
  TOrlithWave tone;
  tone.SampleRate = 48000;
  tone.Channels = 2;
  for (int i = 0; i < 48000; ++i) {
    const auto s = int16_t(16000 * std::sin(2 * 3.14159265358979 * 440 * i / 48000));
    tone.Samples.insert(tone.Samples.end(), {s, s});
  }
  const auto channelPeak = [](const std::vector<int16_t>& samples, int channel) {
    int peak = 0;
    for (size_t i = size_t(channel); i < samples.size(); i += 2)
      peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
  };
  struct Case {
    const char* extension;
    TSoundEncoding encoding;
  };
  const Case cases[] = {{"ogg", TSoundEncoding::OggVorbis},
                        {"opus", TSoundEncoding::OggOpus},
                        {"flac", TSoundEncoding::Flac},
                        {"mp3", TSoundEncoding::Mp3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    const std::string path =
        WriteTempFile(std::string("tone.") + c.extension, EncodeOrlithSound(tone, c.encoding));
    THeadless h;
    h.Audio.PlayMusic(path);
    ASSERT_TRUE(h.Audio.GetMusicPlaying());
    h.Skip(10);
    const std::vector<int16_t> full = h.Frames(5);
    EXPECT_NEAR(channelPeak(full, 0), 16000, 1600);
    EXPECT_NEAR(channelPeak(full, 1), 16000, 1600);
    h.Audio.SetMusicVolume(50);
    EXPECT_NEAR(Peak(h.Frames(5)), 8000, 1000);
    h.Audio.SetMusicPanpot(0);  // All to the left.
    const std::vector<int16_t> left = h.Frames(5);
    EXPECT_GT(channelPeak(left, 0), 6000);
    EXPECT_EQ(channelPeak(left, 1), 0);
    // Twice the tempo: the one-second tone, 20 frames in already, has come round
    // within the next 20 frames of the clock.
    h.Audio.SetMusicSpeed(200);
    EXPECT_FALSE(h.Audio.GetMusicLooping());
    h.Skip(22);
    EXPECT_TRUE(h.Audio.GetMusicLooping());
    h.Audio.FadeOutMusic(250);
    h.Skip(15);
    EXPECT_FALSE(h.Audio.GetMusicPlaying());
    EXPECT_EQ(Peak(h.Frames(2)), 0);
    // The same file as a sound effect.
    h.Audio.PlaySoundEx(path, 100, 100, 100);
    const std::vector<int16_t> sound = h.Frames(5);
    EXPECT_EQ(channelPeak(sound, 0), 0);
    EXPECT_GT(channelPeak(sound, 1), 12000);
    EXPECT_TRUE(h.Warnings.empty());
  }
}

// Eight small files of silence that each decode to more than a sound effect may play
// stream, with one warning each naming the file, and hold nothing decoded; short sounds
// stay decoded up to the cache's budget, the least recently played going first.
TEST(OrlithAudio, SoundBombsStreamAndTheCacheKeepsToItsBudget) {
  TOrlithWave second;
  second.SampleRate = 44100;
  second.Channels = 2;
  second.Samples.assign(2 * 44100, 0);
  // 200 seconds: past the 32 MB (190 seconds of CD sound) a sound effect may decode to.
  const std::vector<uint8_t> bomb = EncodeOrlithSound(second, TSoundEncoding::Flac, 200);
  ASSERT_LT(bomb.size(), 300000u);
  THeadless h;
  const char* const names[] = {"Cursor", "Decision", "Cancel", "Buzzer",
                               "Item",   "Save",     "Door",   "Chest"};
  for (const char* name : names) {
    const std::string path = WriteTempFile(std::string(name) + ".flac", bomb);
    h.Audio.PlaySound(path);
    h.Audio.PlaySound(path);
    EXPECT_EQ(h.Audio.CachedSoundBytes(), 0u);
  }
  EXPECT_EQ(Peak(h.Frames(10)), 0);
  ASSERT_EQ(h.Warnings.size(), 8u);
  for (size_t i = 0; i < 8; ++i)
    EXPECT_EQ(h.Warnings[i], "\"" + (audiotest::TempFolder() / names[i]).string() +
                                 ".flac\" decodes to more than 32 MB: only its first 190 "
                                 "seconds play");

  // Sounds of almost 1 MB each, held decoded, more than the budget can take.
  TOrlithWave shortSound = second;
  shortSound.Samples.assign(2 * 260000, 1000);
  const std::vector<uint8_t> bytes = EncodeOrlithSound(shortSound, TSoundEncoding::Flac);
  std::vector<std::string> paths;
  for (int i = 0; i < 80; ++i) {
    paths.push_back(WriteTempFile("short" + std::to_string(i) + ".flac", bytes));
    h.Audio.PlaySound(paths.back());
    h.Audio.PlaySound(paths[0]);  // Played again each time: never the least recent.
    EXPECT_LE(h.Audio.CachedSoundBytes(), TOrlithAudio::kSoundCacheBytes);
  }
  EXPECT_GT(h.Audio.CachedSoundBytes(), TOrlithAudio::kSoundCacheBytes - (uint64_t{2} << 20));
  h.Warnings.clear();
  for (const std::string& path : paths) std::filesystem::remove(path);
  // Still decoded: the one played all along and the latest. Dropped: the second.
  h.Audio.PlaySound(paths[0]);
  h.Audio.PlaySound(paths[79]);
  EXPECT_TRUE(h.Warnings.empty());
  h.Audio.PlaySound(paths[1]);
  EXPECT_EQ(h.Warnings,
            std::vector<std::string>{"cannot play \"" + paths[1] + "\": file not found"});
  EXPECT_GT(Peak(h.Frames(1)), 0);
}

// ALSA without a card to open (named so here, whatever the machine has): its library's own
// lines stay off standard error, and the one warning says what they come to.
TEST(OrlithAudio, WithoutACardOnlyTheOneWarningIsSaid) {
  const TScopedEnv driver("SDL_AUDIODRIVER", "alsa");
  const TScopedEnv card("ALSA_CARD", "no-such-card");
  std::vector<std::string> warnings;
  testing::internal::CaptureStderr();
  {
    TOrlithAudio audio(TOrlithAudio::TMode::Device);
    audio.SetWarningSink([&](const std::string& text) { warnings.push_back(text); });
    audio.Create();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("no audio device (", 0), 0u) << warnings[0];
}
