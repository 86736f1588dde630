// The audio module: music (MIDI or sampled sound) and sound effects, with the entry
// points the game calls by name, on the sound card or in step with a virtual
// frame clock.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "device/OrlithAudioMixer.h"
#include "device/OrlithMovieSound.h"

class TMidiSynth;
class TOrlithAudioOutput;
class TOrlithWaveWriter;

// Who calls what, and when (all calls from the game's one thread):
//
// Program start (shell): construct with the mode (TMode::Headless for
//   --headless), then the set-up calls: SetSoundFontPath (a soundfont given
//   on the command line), SetRuntimePackageFolder (the runtime package
//   folder), SetWaveOutput (--audio-out, headless only). Then Create,
//   InitMidi, InitWave, in this order. PreloadSoundFont once the first
//   frame is on the screen.
// Frame clock (shell): RenderFrame once per frame tick. Headless it mixes
//   exactly 1/60 s, and without it time does not pass for the music. On the
//   sound card the music is heard in real time, but what the game asks about
//   it (playing, played through, its tick) follows the frame ticks: a second,
//   silent mixer that hears every music call moves 1/60 s per RenderFrame,
//   so that the answers do not depend on the machine's speed, on
//   fast-forward or on a pause, and a session replayed headless gets the
//   same ones.
// Game (system state, scenes, battle animations, interpreter): PlayMusic
//   then FadeInMusic, then SetMusicVolume, SetMusicSpeed, SetMusicPanpot
//   after every music request; FadeOutMusic, StopMusic; GetMusicPlaying,
//   GetMusicLooping (the inn, an event condition), GetMidiTick (a variable
//   operand); PlaySoundEx, StopSound; ReserveSound / CancelSound for the
//   four menu sounds; TermWave then InitWave around a movie.
// Display device: StartMovieSound, QueueMovieSound, PauseMovieSound,
//   StopMovieSound for the sound track of a movie, which plays also between
//   TermWave and InitWave.
// Program end (shell): Release when the window is asked to close and again
//   when it is destroyed (the second call does nothing); the destructor also
//   releases.
//
// Paths are file paths from the resource lookup, or a bare name when nothing
// was found: a file that is missing or cannot be read is skipped with one
// warning per path and never stops the game.
//
// No sound card, or no soundfont, is not fatal either: one warning, then the
// game runs silent while every query answers as if the music played (ticks
// advance with the frame ticks, music plays, loops and fades out on time).
//
// Values: volume 0..100 %, tempo 1..1000 % (a wave plays faster and higher,
// MIDI only faster), balance 0 left, 50 centre, 100 right; clamped.
class TOrlithAudio final : public TOrlithMovieSound {
public:
  enum class TMode {
    Device,    // Real time on the sound card (or, without one, on the wall clock).
    Headless,  // No device: time passes only through RenderFrame.
  };
  using TWarningSink = std::function<void(const std::string&)>;

  static constexpr int kSampleRate = TOrlithAudioMixer::kSampleRate;
  static constexpr int kFrameSamples = kSampleRate / 60;  // 735 stereo frames per game frame.
  static constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";
  static constexpr const char* kSoundFontVariable = "TALMOR_SOUNDFONT";
  // Decoded sound, in bytes of 16-bit samples: a sound up to kWholeSoundBytes (about six
  // seconds of CD sound) is decoded whole, a longer one streams as it plays. Of a sound
  // effect that decodes to more than kMaxSoundEffectBytes (music: kMaxMusicBytes) only
  // that much plays, with a warning. The sound effects kept decoded for the next time
  // hold at most kSoundCacheBytes, and at most kMaxCachedStreams streams keep their
  // files open; past either the least recently played go.
  static constexpr uint64_t kWholeSoundBytes = uint64_t{1} << 20;
  static constexpr uint64_t kMaxSoundEffectBytes = uint64_t{32} << 20;
  static constexpr uint64_t kMaxMusicBytes = uint64_t{512} << 20;
  static constexpr uint64_t kSoundCacheBytes = uint64_t{64} << 20;
  static constexpr size_t kMaxCachedStreams = 16;

  explicit TOrlithAudio(TMode mode);
  ~TOrlithAudio() override;
  TOrlithAudio(const TOrlithAudio&) = delete;
  TOrlithAudio& operator=(const TOrlithAudio&) = delete;

  // Set-up, before InitMidi. The soundfont is the first that loads of: this
  // path, the environment variable TALMOR_SOUNDFONT, the first "*.sf2" (by
  // name) in the runtime package folder, kDefaultSoundFont.
  void SetSoundFontPath(std::string path);
  void SetRuntimePackageFolder(std::string folder);
  // Headless only: everything mixed goes to this 44.1 kHz 16-bit stereo WAVE
  // file until Release. Throws std::runtime_error when it cannot be created; RenderFrame
  // throws when it can no longer be written (a full disk), with the same reason as
  // WaveOutputError.
  void SetWaveOutput(const std::string& path);
  // Why the WAVE output is not whole (also when closing it failed); empty when it is.
  const std::string& WaveOutputError() const { return m_waveOutputError; }
  // Where warnings go (default: "talmor: warning: ..." on standard error), and how they
  // show a file's path (default: as it is).
  void SetWarningSink(TWarningSink sink);
  using TFileNamer = std::function<std::string(const std::string&)>;
  void SetFileNamer(TFileNamer namer);

  // Life cycle. Create opens the sound card; InitMidi loads the soundfont;
  // InitWave allows wave playback (music and sounds), which TermWave stops
  // and refuses until the next InitWave; TermMidi drops the synthesizer (MIDI
  // then runs silent). Release stops everything and closes the card and the
  // WAVE output; every call tolerates being repeated.
  void Create();
  void InitMidi();
  void InitWave();
  // On the sound card, the soundfont that InitMidi chose starts loading on a worker
  // thread (if nothing has made it load yet), so that the music finds it loaded; the
  // first use waits for it. Called once the game's first frame is shown, it is not in
  // the way of the start. Headless the soundfont loads only when MIDI is synthesized.
  void PreloadSoundFont();
  void TermMidi();
  void TermWave();
  void Release();

  // Starts the music file (MIDI or any sound file, told by content) from its start,
  // looping forever, at full level until FadeInMusic.
  void PlayMusic(const std::string& path);
  void FadeInMusic(int milliseconds);
  void SetMusicVolume(int volume);
  // The player's levels over the game's music and sounds (see the mixer).
  void SetPlayerVolumes(int musicPercent, int soundPercent);
  void SetMusicSpeed(int tempo);
  void SetMusicPanpot(int balance);
  // Fades from the present level to silence, then stops (0: stops at once).
  void FadeOutMusic(int milliseconds);
  void StopMusic();
  // Music is playing (also while it fades out).
  bool GetMusicPlaying();
  // The music has played through and started again, since PlayMusic.
  bool GetMusicLooping();
  // MIDI music's position in its file's ticks in the current pass; 0 for
  // wave music or none.
  int32_t GetMidiTick();
  bool CheckValidMidi(const std::string& path);
  bool CheckValidWave(const std::string& path);

  // Sound effects play over each other; StopSound stops all of them.
  void PlaySoundEx(const std::string& path, int volume, int tempo, int balance);
  void PlaySound(const std::string& path) { PlaySoundEx(path, 100, 100, 50); }
  void StopSound();
  // A reserved sound stays decoded until cancelled as often as reserved;
  // CacheSound only decodes it ahead of use.
  void ReserveSound(const std::string& path);
  void CancelSound(const std::string& path);
  void CacheSound(const std::string& path);

  void StartMovieSound() override;
  void QueueMovieSound(std::span<const int16_t> stereo) override;
  void PauseMovieSound(bool paused) override;
  void StopMovieSound() override;

  // Headless: mixes the next 1/60 s (kFrameSamples stereo frames) and writes
  // it to the WAVE output; out, when given, receives 2 x kFrameSamples
  // interleaved samples. With neither a WAVE output nor out, only time passes
  // (ticks, loops, fades, sound ends move on exactly as when mixing) and
  // nothing is synthesized; a run should not switch between the two if its
  // samples are compared. In Device mode only the game's music clock moves on
  // (out is left alone).
  void RenderFrame(int16_t* out = nullptr);

  // Stereo frames the sound card has taken from the mixer so far.
  uint64_t CardFrames() const { return m_cardFrames; }

  // The decoded samples the sound effect cache holds, in bytes.
  uint64_t CachedSoundBytes() const { return m_cachedBytes; }

  // The soundfont in use; empty when MIDI is silent.
  const std::string& SoundFontPath() const { return m_soundFontInUse; }

private:
  struct TCachedSound {
    std::shared_ptr<const TOrlithWave> Wave;  // Null: the file could not be read.
    int Reservations = 0;
    uint64_t LastUse = 0;
  };

  void Warn(const std::string& text);
  void WarnFile(const std::string& path, const std::string& reason);
  // A sound that plays only its first part, once per path.
  void WarnCut(const std::string& path, const TOrlithWave& wave, uint64_t cap);
  struct TSoundFontCandidate {
    std::string Path;
    bool Asked;  // Named by the command line or the environment.
  };
  std::vector<TSoundFontCandidate> SoundFontCandidates() const;
  std::shared_ptr<const TOrlithWave> LoadSound(const std::string& path);
  void TrimCache();
  void CloseWaveOutput();
  // Without a sound card, brings the mixer up to the wall clock. Needs m_lock.
  void CatchUp();
  void Pull(int16_t* out, int frames);
  // The mixers that hear the music calls: the one heard, and in Device mode the game's clock.
  std::vector<TOrlithAudioMixer*> MusicMixers() {
    if (m_mode == TMode::Device) return {&m_mixer, &m_gameClock};
    return {&m_mixer};
  }
  // The mixer whose music the game's questions are about.
  const TOrlithAudioMixer& GameClock() const {
    return m_mode == TMode::Device ? m_gameClock : m_mixer;
  }

  TMode m_mode;
  TWarningSink m_warningSink;
  TFileNamer m_fileNamer;
  std::string m_soundFontPath;
  std::string m_runtimePackageFolder;
  std::string m_soundFontInUse;
  std::set<std::string> m_warnedPaths;
  bool m_created = false;
  bool m_waveEnabled = false;
  bool m_warnedNoSoundFont = false;

  // Guards the mixer and the synthesizer: the sound card's thread renders.
  std::mutex m_lock;
  TOrlithAudioMixer m_mixer;
  // Device mode: the music as the frame ticks have it, silent (main thread; under m_lock
  // with the rest).
  TOrlithAudioMixer m_gameClock;
  std::vector<float> m_mixBuffer;
  std::unique_ptr<TMidiSynth> m_synth;

  // Without a card in Device mode: the wall clock since Create, and the
  // frames already advanced.
  bool m_onWallClock = false;
  std::chrono::steady_clock::time_point m_clockStart;
  int64_t m_clockFrames = 0;

  std::map<std::string, TCachedSound> m_sounds;
  // Sound files that could not be read, by path, with the size and time they had: not
  // read again until they change (a game may ask for a broken sound every frame).
  struct TFileStamp {
    uintmax_t Size = 0;
    std::filesystem::file_time_type Time;
    bool operator==(const TFileStamp&) const = default;
  };
  std::map<std::string, TFileStamp> m_unreadable;
  // The size and time of the file at path now; nothing when it cannot be told.
  static std::optional<TFileStamp> StampOf(const std::string& path);
  // The wave music played last, kept so that playing it again (a map entered anew) does
  // not read a long file through again for its length; taken only while its file is
  // unchanged.
  struct TKnownMusic {
    std::string Path;
    TFileStamp Stamp;
    std::shared_ptr<const TOrlithWave> Wave;
  };
  TKnownMusic m_lastWaveMusic;
  uint64_t m_useCounter = 0;
  uint64_t m_cachedBytes = 0;  // Decoded samples in m_sounds.

  std::atomic<uint64_t> m_cardFrames{0};
  std::unique_ptr<TOrlithWaveWriter> m_waveOutput;
  std::string m_waveOutputError;
  std::unique_ptr<TOrlithAudioOutput> m_output;  // Declared last: stopped first.
};
