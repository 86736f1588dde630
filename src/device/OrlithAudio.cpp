// The audio module: music (MIDI or sampled sound) and sound effects, with the entry
// points the game calls by name, on the sound card or in step with a virtual
// frame clock.
#include "device/OrlithAudio.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>

#include "device/MidiSynth.h"
#include "device/OrlithAudioOutput.h"
#include "device/OrlithFileRead.h"

namespace {

namespace fs = std::filesystem;

// Sampled sound is decoded whole only while it is short: past a few seconds it streams,
// decoded as it plays from its file, kept open. Whatever the file, only so much of a
// sound plays; the sound effects kept decoded share one budget.
constexpr TOrlithWaveLimits kSoundLimits = {TOrlithAudio::kWholeSoundBytes,
                                            TOrlithAudio::kMaxSoundEffectBytes};
// Music decodes whole under the same size limit as sound effects, but it has its own cap on how
// much of it plays.
constexpr TOrlithWaveLimits kMusicLimits = {TOrlithAudio::kWholeSoundBytes,
                                            TOrlithAudio::kMaxMusicBytes};
// MIDI files are read whole; real ones are far smaller than this.
constexpr uintmax_t kMaxMidiBytes = 16u << 20;
// Initial size of the mix buffer in stereo frames; Pull enlarges it when a call asks for more.
constexpr int kMixBufferFrames = 4096;

const char* const kTooLarge = "file too large";
const char* const kUnknownFormat = "neither MIDI nor a sound file";

// Turns an open failure into a null result, with the error text in reason for the caller's
// warning.
std::shared_ptr<const TOrlithSoundBytes> OpenSoundFile(const std::string& path,
                                                       std::string& reason) {
  try {
    return SoundBytesInFile(path, OrlithFileCap::kSoundOrMovie);
  } catch (const EOrlithFileError& error) {
    reason = error.what();
    return nullptr;
  }
}

// Files shorter than the 12-byte head are checked on the bytes actually read.
bool IsMidi(const TOrlithSoundBytes& file) {
  uint8_t head[12] = {};
  const size_t got = file.ReadAt(0, head, sizeof head);
  return TMidiFile::LooksLikeMidi(std::span<const uint8_t>(head, got));
}

// Sized from the reported size, then shrunk to what ReadAt returned, so a short read yields fewer
// bytes rather than trailing zeros.
std::vector<uint8_t> ReadAll(const TOrlithSoundBytes& file) {
  std::vector<uint8_t> bytes(size_t(file.Size()));
  bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

// Checks the bytes actually read against kMaxMidiBytes. A parse failure becomes a null result with
// the error text in reason.
std::shared_ptr<const TMidiFile> DecodeMidi(const std::vector<uint8_t>& bytes,
                                            std::string& reason) {
  if (bytes.size() > kMaxMidiBytes) {
    reason = kTooLarge;
    return nullptr;
  }
  try {
    return std::make_shared<const TMidiFile>(bytes);
  } catch (const EMidiFileError& error) {
    reason = error.what();
    return nullptr;
  }
}

// The size check comes before reading, so an oversized file is never loaded into memory.
std::shared_ptr<const TMidiFile> ReadMidi(const TOrlithSoundBytes& file, std::string& reason) {
  if (file.Size() > kMaxMidiBytes) {
    reason = kTooLarge;
    return nullptr;
  }
  return DecodeMidi(ReadAll(file), reason);
}

// On success, cut reports that only part of the sound will play, and the caller warns about it.
std::shared_ptr<const TOrlithWave> DecodeWave(std::shared_ptr<const TOrlithSoundBytes> file,
                                              const TOrlithWaveLimits& limits, bool& cut,
                                              std::string& reason) {
  try {
    return std::make_shared<const TOrlithWave>(OpenOrlithWave(std::move(file), limits, cut));
  } catch (const EOrlithWaveError& error) {
    reason = error.what();
    return nullptr;
  }
}

// Whole megabytes, rounded down: 3,145,727 bytes gives "2 MB".
std::string Megabytes(uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// Compares the last four characters without regard to case, so "Piano.SF2" matches; names shorter
// than four characters never match.
bool HasSf2Extension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".sf2";
}

}  // namespace

// Until SetWarningSink replaces it, warnings go to standard error. The mix buffer holds
// interleaved stereo floats, two per frame.
TOrlithAudio::TOrlithAudio(TMode mode)
    : m_mode(mode),
      m_warningSink([](const std::string& text) {
        std::fprintf(stderr, "talmor: warning: %s\n", text.c_str());
      }),
      m_mixBuffer(2 * kMixBufferFrames) {}

TOrlithAudio::~TOrlithAudio() { Release(); }

void TOrlithAudio::SetSoundFontPath(std::string path) { m_soundFontPath = std::move(path); }

void TOrlithAudio::SetRuntimePackageFolder(std::string folder) {
  m_runtimePackageFolder = std::move(folder);
}

// Ignored outside headless mode. Any error from an earlier writer is cleared so the new one starts
// clean.
void TOrlithAudio::SetWaveOutput(const std::string& path) {
  if (m_mode != TMode::Headless) return;
  m_waveOutputError.clear();
  m_waveOutput = std::make_unique<TOrlithWaveWriter>(path, kSampleRate);
}

void TOrlithAudio::SetWarningSink(TWarningSink sink) { m_warningSink = std::move(sink); }

void TOrlithAudio::Warn(const std::string& text) {
  if (m_warningSink) m_warningSink(text);
}

void TOrlithAudio::SetFileNamer(TFileNamer namer) { m_fileNamer = std::move(namer); }

// Shares m_warnedPaths with WarnCut, so a path gets one warning at most, of either kind, for as
// long as the set is kept.
void TOrlithAudio::WarnFile(const std::string& path, const std::string& reason) {
  if (m_warnedPaths.insert(path).second)
    Warn("cannot play \"" + (m_fileNamer ? m_fileNamer(path) : path) + "\": " + reason);
}

void TOrlithAudio::WarnCut(const std::string& path, const TOrlithWave& wave, uint64_t cap) {
  if (!m_warnedPaths.insert(path).second) return;
  // Whole seconds of what plays, rounded down: 441000 frames at 44100 Hz give 10. A sample rate of
  // 0 reports 0.
  const int64_t seconds = wave.SampleRate > 0 ? wave.Frames() / wave.SampleRate : 0;
  Warn("\"" + (m_fileNamer ? m_fileNamer(path) : path) + "\" decodes to more than " +
       Megabytes(cap) + ": only its first " + std::to_string(seconds) + " seconds play");
}

void TOrlithAudio::Create() {
  // Runs once until Release clears m_created. Only Device mode opens a card.
  if (m_created) return;
  m_created = true;
  if (m_mode != TMode::Device) return;
  try {
    // The card's thread calls this callback; Pull takes m_lock, and m_cardFrames counts every
    // frame delivered.
    m_output = std::make_unique<TOrlithAudioOutput>(kSampleRate, [this](int16_t* out, int frames) {
      Pull(out, frames);
      m_cardFrames += uint64_t(frames);
    });
  } catch (const EOrlithAudioOutputError& error) {
    Warn(std::string("no audio device (") + error.what() + "): the game plays silently");
    std::lock_guard lock(m_lock);
    // Without a card, time follows the steady clock: each later CatchUp renders silently up to the
    // elapsed time, so music still advances and ends.
    m_onWallClock = true;
    m_clockStart = std::chrono::steady_clock::now();
    m_clockFrames = 0;
  }
}

std::vector<TOrlithAudio::TSoundFontCandidate> TOrlithAudio::SoundFontCandidates() const {
  std::vector<TSoundFontCandidate> candidates;
  // Order of preference: the path set explicitly, then the environment variable (both marked as
  // asked for), then the runtime package folder, then the built-in default.
  if (!m_soundFontPath.empty()) candidates.push_back({m_soundFontPath, true});
  if (const char* fromEnvironment = std::getenv(kSoundFontVariable);
      fromEnvironment && *fromEnvironment)
    candidates.push_back({fromEnvironment, true});
  if (!m_runtimePackageFolder.empty()) {
    std::vector<std::string> found;
    std::error_code error;
    // Any directory error just ends the scan, and the folder then offers whatever was found before
    // it.
    for (fs::directory_iterator it(m_runtimePackageFolder, error), end; !error && it != end;
         it.increment(error)) {
      if (it->is_regular_file(error) && HasSf2Extension(it->path().filename().string()))
        found.push_back(it->path().string());
    }
    // Sorted so that, of several soundfonts, the same one is picked whatever order the directory
    // lists them in.
    std::sort(found.begin(), found.end());
    if (!found.empty()) candidates.push_back({found.front(), false});
  }
  candidates.push_back({kDefaultSoundFont, false});
  return candidates;
}

void TOrlithAudio::InitMidi() {
  if (m_synth) return;
  // Without a card nothing is heard: the sequencer alone keeps the ticks.
  if (m_mode == TMode::Device && !m_output) return;
  // A soundfont that was asked for by name and fails is worth a warning;
  // the others are only places to look.
  for (const auto& [candidate, asked] : SoundFontCandidates()) {
    // The first candidate that exists and passes TMidiSynth's check is kept; the rest are not
    // tried.
    std::error_code error;
    if (!fs::is_regular_file(candidate, error)) {
      if (asked) Warn("soundfont \"" + candidate + "\" not found");
      continue;
    }
    try {
      // Only checked here: it loads when first used, or on a worker (PreloadSoundFont).
      m_synth = std::make_unique<TMidiSynth>(candidate, kSampleRate);
    } catch (const EMidiSynthError&) {
      if (asked) Warn("cannot load soundfont \"" + candidate + "\"");
      continue;
    }
    // Attached under the lock, since the card's thread may be rendering through the mixer.
    std::lock_guard lock(m_lock);
    m_mixer.SetSynth(m_synth.get());
    m_soundFontInUse = candidate;
    return;
  }
  // Given at most once per audio object, since Release does not clear m_warnedNoSoundFont.
  if (!m_warnedNoSoundFont) {
    m_warnedNoSoundFont = true;
    Warn(std::string("no General MIDI soundfont: MIDI music is silent (set ") + kSoundFontVariable +
         ")");
  }
}

// Only Device mode loads ahead of time; elsewhere the soundfont loads when first used.
void TOrlithAudio::PreloadSoundFont() {
  if (m_mode != TMode::Device) return;
  // The card's thread may be using the synthesizer: the worker starts under its lock.
  std::lock_guard lock(m_lock);
  if (m_synth) m_synth->LoadInBackground();
}

void TOrlithAudio::InitWave() { m_waveEnabled = true; }

void TOrlithAudio::TermMidi() {
  {
    std::lock_guard lock(m_lock);
    // Detached under the lock before destruction, so no render reaches the synthesizer while it is
    // freed. The reset below, whose destructor waits for any background load, runs outside the
    // lock.
    m_mixer.SetSynth(nullptr);
  }
  m_synth.reset();
  m_soundFontInUse.clear();
}

void TOrlithAudio::TermWave() {
  std::lock_guard lock(m_lock);
  // Time elapsed so far is rendered under the old state first, so the stop takes effect at the
  // present moment. MIDI music keeps playing.
  CatchUp();
  m_mixer.StopSounds();
  if (m_mixer.MusicIsWave()) m_mixer.StopMusic();
  if (m_gameClock.MusicIsWave()) m_gameClock.StopMusic();
  m_waveEnabled = false;
}

void TOrlithAudio::Release() {
  {
    std::lock_guard lock(m_lock);
    m_mixer.StopMusic();
    m_gameClock.StopMusic();
    m_mixer.StopSounds();
    m_mixer.StopMovieSound();
    m_mixer.SetSynth(nullptr);
    m_onWallClock = false;
  }
  // Not under the lock: closing waits for a running pull, which takes it.
  m_output.reset();
  // Freed only after the output is closed, so no pull can still be using it. Clearing m_created
  // lets Create run again.
  m_synth.reset();
  m_soundFontInUse.clear();
  CloseWaveOutput();
  m_sounds.clear();
  m_cachedBytes = 0;
  m_lastWaveMusic = {};
  m_waveEnabled = false;
  m_created = false;
}

// Callers hold m_lock. Works only on the wall clock: for example, 2.5 s elapsed gives 2.5 ×
// kSampleRate frames, rendered silently in chunks of at most kSampleRate (one second).
void TOrlithAudio::CatchUp() {
  if (!m_onWallClock) return;
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - m_clockStart);
  const int64_t target = int64_t(elapsed.count()) * kSampleRate / 1000000;
  while (m_clockFrames < target) {
    const int frames = int(std::min<int64_t>(target - m_clockFrames, kSampleRate));
    m_mixer.Render(nullptr, frames);
    m_clockFrames += frames;
  }
}

// Called from the card's thread and from RenderFrame. The buffer only grows; the float mix is
// converted to 16-bit at the end.
void TOrlithAudio::Pull(int16_t* out, int frames) {
  std::lock_guard lock(m_lock);
  if (m_mixBuffer.size() < 2 * size_t(frames)) m_mixBuffer.resize(2 * size_t(frames));
  m_mixer.Render(m_mixBuffer.data(), frames);
  TOrlithAudioMixer::ToInt16(m_mixBuffer.data(), out, 2 * size_t(frames));
}

void TOrlithAudio::RenderFrame(int16_t* out) {
  // Outside headless mode the card drives m_mixer; each game frame advances only m_gameClock, by
  // one frame of samples.
  if (m_mode != TMode::Headless) {
    m_gameClock.Render(nullptr, kFrameSamples);
    return;
  }
  if (!out && !m_waveOutput) {
    // Nobody listens: only time passes, which is much cheaper than synthesis.
    std::lock_guard lock(m_lock);
    m_mixer.Render(nullptr, kFrameSamples);
    return;
  }
  int16_t samples[2 * kFrameSamples];
  Pull(samples, kFrameSamples);
  if (out) std::copy(std::begin(samples), std::end(samples), out);
  if (!m_waveOutput) return;
  // Once the writer reports an error, CloseWaveOutput keeps that message and the run stops with it
  // as the exception text.
  m_waveOutput->Write(samples);
  // What was asked for can no longer be written whole: the run ends here.
  if (!m_waveOutput->Error().empty()) {
    CloseWaveOutput();
    throw std::runtime_error(m_waveOutputError);
  }
}

void TOrlithAudio::CloseWaveOutput() {
  if (!m_waveOutput) return;
  m_waveOutput->Close();
  // Keeps the first error, which may come from the writes or from Close itself.
  if (m_waveOutputError.empty()) m_waveOutputError = m_waveOutput->Error();
  m_waveOutput.reset();
}

void TOrlithAudio::PlayMusic(const std::string& path) {
  // reason starts as the unknown-format text; each failing step overwrites it with its own.
  std::string reason = kUnknownFormat;
  std::shared_ptr<const TMidiFile> song;
  std::shared_ptr<const TOrlithWave> wave;
  bool cut = false;
  const std::optional<TFileStamp> stamp = StampOf(path);
  // The last wave music is reused when path, size and write time all match, so restarting the same
  // track does not decode it again. MIDI is always read anew.
  if (stamp && m_lastWaveMusic.Wave && m_lastWaveMusic.Path == path &&
      m_lastWaveMusic.Stamp == *stamp) {
    wave = m_lastWaveMusic.Wave;
  } else if (std::shared_ptr<const TOrlithSoundBytes> file = OpenSoundFile(path, reason)) {
    if (IsMidi(*file)) song = ReadMidi(*file, reason);
    else wave = DecodeWave(std::move(file), kMusicLimits, cut, reason);
    if (wave && stamp) m_lastWaveMusic = {path, *stamp, wave};
  }
  // All file work happens before the lock is taken, so the card's thread is not held up by
  // decoding.
  if (!song && !wave) WarnFile(path, reason);
  if (cut) WarnCut(path, *wave, kMaxMusicBytes);
  std::lock_guard lock(m_lock);
  CatchUp();
  for (TOrlithAudioMixer* mixer : MusicMixers()) {
    // A file that failed, or wave music while wave is disabled, stops whatever music was playing.
    if (song) mixer->PlayMidiMusic(song);
    else if (wave && m_waveEnabled) mixer->PlayWaveMusic(wave);
    else mixer->StopMusic();
  }
}

void TOrlithAudio::FadeInMusic(int milliseconds) {
  std::lock_guard lock(m_lock);
  CatchUp();
  // Each music control first catches up the wall clock, so the change lands at the present moment.
  for (TOrlithAudioMixer* mixer : MusicMixers()) mixer->FadeInMusic(milliseconds);
}

void TOrlithAudio::SetPlayerVolumes(int musicPercent, int soundPercent) {
  std::lock_guard lock(m_lock);
  m_mixer.SetPlayerVolumes(musicPercent, soundPercent);
}

void TOrlithAudio::SetMusicVolume(int volume) {
  std::lock_guard lock(m_lock);
  CatchUp();
  for (TOrlithAudioMixer* mixer : MusicMixers()) mixer->SetMusicVolume(volume);
}

void TOrlithAudio::SetMusicSpeed(int tempo) {
  std::lock_guard lock(m_lock);
  CatchUp();
  for (TOrlithAudioMixer* mixer : MusicMixers()) mixer->SetMusicSpeed(tempo);
}

void TOrlithAudio::SetMusicPanpot(int balance) {
  std::lock_guard lock(m_lock);
  CatchUp();
  for (TOrlithAudioMixer* mixer : MusicMixers()) mixer->SetMusicPanpot(balance);
}

void TOrlithAudio::FadeOutMusic(int milliseconds) {
  std::lock_guard lock(m_lock);
  CatchUp();
  for (TOrlithAudioMixer* mixer : MusicMixers()) mixer->FadeOutMusic(milliseconds);
}

void TOrlithAudio::StopMusic() {
  std::lock_guard lock(m_lock);
  CatchUp();
  for (TOrlithAudioMixer* mixer : MusicMixers()) mixer->StopMusic();
}

bool TOrlithAudio::GetMusicPlaying() {
  std::lock_guard lock(m_lock);
  CatchUp();
  return GameClock().MusicPlaying();
}

bool TOrlithAudio::GetMusicLooping() {
  std::lock_guard lock(m_lock);
  CatchUp();
  return GameClock().MusicLooped();
}

// Ticks past 2147483647 read as that value rather than wrapping negative.
int32_t TOrlithAudio::GetMidiTick() {
  std::lock_guard lock(m_lock);
  CatchUp();
  return int32_t(std::min<int64_t>(GameClock().MidiTick(), std::numeric_limits<int32_t>::max()));
}

bool TOrlithAudio::CheckValidMidi(const std::string& path) {
  std::string reason;
  const std::shared_ptr<const TOrlithSoundBytes> file = OpenSoundFile(path, reason);
  // Reads and parses the whole file each time; nothing is cached.
  return file && IsMidi(*file) && ReadMidi(*file, reason);
}

bool TOrlithAudio::CheckValidWave(const std::string& path) {
  std::string reason;
  bool cut = false;
  std::shared_ptr<const TOrlithSoundBytes> file = OpenSoundFile(path, reason);
  // Judged under the sound effect limits; whether the sound would be cut is ignored.
  return file && DecodeWave(std::move(file), kSoundLimits, cut, reason);
}

// File size plus last write time, used to notice a changed file. Any error, such as a missing
// file, gives no stamp.
std::optional<TOrlithAudio::TFileStamp> TOrlithAudio::StampOf(const std::string& path) {
  std::error_code error;
  TFileStamp stamp{fs::file_size(path, error), {}};
  if (!error) stamp.Time = fs::last_write_time(path, error);
  if (error) return std::nullopt;
  return stamp;
}

std::shared_ptr<const TOrlithWave> TOrlithAudio::LoadSound(const std::string& path) {
  if (auto it = m_sounds.find(path); it != m_sounds.end()) {
    // A rising use counter serves as the recency mark for TrimCache.
    it->second.LastUse = ++m_useCounter;
    return it->second.Wave;
  }
  const std::optional<TFileStamp> stamp = StampOf(path);
  // A file that failed before and has not changed since is skipped without another attempt.
  // Without a stamp it is tried again each time.
  if (auto it = m_unreadable.find(path); stamp && it != m_unreadable.end() && it->second == *stamp)
    return nullptr;
  std::string reason;
  std::shared_ptr<const TOrlithWave> wave;
  bool cut = false;
  if (std::shared_ptr<const TOrlithSoundBytes> file = OpenSoundFile(path, reason))
    wave = DecodeWave(std::move(file), kSoundLimits, cut, reason);
  if (!wave) {
    // Not kept: the file may still appear or be mended; the warning is given once.
    WarnFile(path, reason);
    if (stamp) m_unreadable[path] = *stamp;
    return nullptr;
  }
  if (cut) WarnCut(path, *wave, kMaxSoundEffectBytes);
  m_unreadable.erase(path);
  // The returned pointer keeps the wave alive even if TrimCache then drops it from the cache.
  m_sounds[path] = TCachedSound{wave, 0, ++m_useCounter};
  m_cachedBytes += wave->DecodedBytes();
  TrimCache();
  return wave;
}

void TOrlithAudio::TrimCache() {
  // The least recently played go first; reserved sounds stay whatever they hold.
  for (;;) {
    // Each pass recounts the unreserved streams and finds the oldest unreserved entry. Reserved
    // sounds still count toward m_cachedBytes, so if they alone exceed the budget, every
    // unreserved sound is evicted and the loop ends with nothing left to drop.
    size_t streams = 0;
    auto oldest = m_sounds.end();
    for (auto it = m_sounds.begin(); it != m_sounds.end(); ++it) {
      if (it->second.Reservations > 0) continue;
      if (it->second.Wave->Stream) ++streams;
      if (oldest == m_sounds.end() || it->second.LastUse < oldest->second.LastUse) oldest = it;
    }
    if (oldest == m_sounds.end() ||
        (m_cachedBytes <= kSoundCacheBytes && streams <= kMaxCachedStreams))
      return;
    m_cachedBytes -= oldest->second.Wave->DecodedBytes();
    m_sounds.erase(oldest);  // A sound still playing keeps its own reference.
  }
}

void TOrlithAudio::PlaySoundEx(const std::string& path, int volume, int tempo, int balance) {
  if (!m_waveEnabled) return;
  // Loaded outside the lock; only the mixer call runs under it.
  std::shared_ptr<const TOrlithWave> wave = LoadSound(path);
  if (!wave) return;
  std::lock_guard lock(m_lock);
  CatchUp();
  m_mixer.PlaySound(std::move(wave), volume, tempo, balance);
}

void TOrlithAudio::StopSound() {
  std::lock_guard lock(m_lock);
  CatchUp();
  m_mixer.StopSounds();
}

void TOrlithAudio::ReserveSound(const std::string& path) {
  if (!LoadSound(path)) return;
  // Each reservation pins the sound against trimming until a matching CancelSound.
  if (auto it = m_sounds.find(path); it != m_sounds.end()) ++it->second.Reservations;
}

void TOrlithAudio::CancelSound(const std::string& path) {
  auto it = m_sounds.find(path);
  // A cancel without a matching reservation is ignored.
  if (it == m_sounds.end() || it->second.Reservations == 0) return;
  --it->second.Reservations;
  // Trimming here lets a sound over budget go as soon as its last reservation ends.
  TrimCache();
}

// Decodes and caches ahead of time; the result is unused.
void TOrlithAudio::CacheSound(const std::string& path) { LoadSound(path); }

void TOrlithAudio::StartMovieSound() {
  std::lock_guard lock(m_lock);
  CatchUp();
  // Like the music controls, each movie sound call catches up the wall clock before it acts.
  m_mixer.StartMovieSound();
}

void TOrlithAudio::QueueMovieSound(std::span<const int16_t> stereo) {
  std::lock_guard lock(m_lock);
  CatchUp();
  m_mixer.QueueMovieSound(stereo);
}

void TOrlithAudio::PauseMovieSound(bool paused) {
  std::lock_guard lock(m_lock);
  CatchUp();
  m_mixer.PauseMovieSound(paused);
}

void TOrlithAudio::StopMovieSound() {
  std::lock_guard lock(m_lock);
  CatchUp();
  m_mixer.StopMovieSound();
}
