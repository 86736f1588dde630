// The mixer: one music (MIDI through the sequencer and synthesizer, or a
// looping wave) and any number of sound effects, rendered in 44.1 kHz stereo.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "device/MidiSequencer.h"
#include "device/OrlithAudioWave.h"

class TMidiSynth;

// Everything here is a pure function of the calls made and the frames
// rendered: no clock, no thread. Its owner serialises access.
// Value ranges: volume 0..100 (percent), tempo 1..1000 (percent), balance
// 0 (left) .. 50 (centre) .. 100 (right); values outside are clamped.
class TOrlithAudioMixer {
public:
  static constexpr int kSampleRate = 44100;
  static constexpr size_t kMaxSounds = 32;  // Beyond this the oldest sound is dropped.

  TOrlithAudioMixer();
  ~TOrlithAudioMixer();

  // The synthesizer that voices MIDI music (not owned; null: MIDI runs silent).
  void SetSynth(TMidiSynth* synth);

  void PlayMidiMusic(std::shared_ptr<const TMidiFile> song);
  void PlayWaveMusic(std::shared_ptr<const TOrlithWave> wave);
  void StopMusic();
  // The music's level rises from silence over ms (ms <= 0: full at once).
  void FadeInMusic(int ms);
  // The level falls from where it is to silence over ms, then the music stops
  // (ms <= 0: stops at once).
  void FadeOutMusic(int ms);
  void SetMusicVolume(int percent);
  // The player's own levels over all music and all sound effects (the settings screen's,
  // not the game's), 0..100; at 100 the mix is untouched.
  void SetPlayerVolumes(int musicPercent, int soundPercent);
  void SetMusicSpeed(int percent);
  void SetMusicPanpot(int balance);
  bool MusicPlaying() const;
  bool MusicIsWave() const;
  // The music has played through and started again at least once.
  bool MusicLooped() const;
  // Position of MIDI music in ticks of its file; 0 for wave music or none.
  int64_t MidiTick() const;

  void PlaySound(std::shared_ptr<const TOrlithWave> wave, int volume, int tempo, int balance);
  void StopSounds();
  size_t SoundCount() const { return m_sounds.size(); }

  // A movie's sound track, queued as the movie decodes it (stereo at kSampleRate): it
  // plays at full level beside the music and the sounds, which StopSounds leaves
  // alone; a paused one keeps its place, and when the queue runs dry it is silent
  // until more comes.
  void StartMovieSound();
  void QueueMovieSound(std::span<const int16_t> stereo);
  void PauseMovieSound(bool paused) { m_movieSoundPaused = paused; }
  void StopMovieSound();
  bool MovieSoundPlaying() const { return m_movieSoundOn; }
  // Stereo frames queued and not yet played.
  size_t MovieSoundQueued() const { return (m_movieQueue.size() - m_movieRead) / 2; }

  // Renders frames of interleaved stereo into out (overwritten, nominal range
  // -1..1). With out null, time passes the same way without any mixing or
  // synthesis: positions, ticks, loops and fades move on.
  void Render(float* out, int frames);

  // Float samples to 16 bits, rounded and clipped.
  static void ToInt16(const float* in, int16_t* out, size_t count);

private:
  struct TVoice {
    std::shared_ptr<const TOrlithWave> Wave;
    std::unique_ptr<TOrlithWaveReader> Reader;  // A stream's own decoding.
    uint64_t Position = 0;                      // Source frames, 32.32 fixed point.
    uint64_t Step = 0;
    float Gain = 1.0f;
    float Left = 1.0f, Right = 1.0f;
    bool Loop = false;
    bool Looped = false;
    bool Done = false;
  };
  struct TFade {
    double From = 1.0, To = 1.0;
    int64_t Total = 0, Done = 0;
    bool StopsMusic = false;
    double LevelAt(int64_t offset) const;
  };
  enum class TMusicKind { None, Midi, Wave };

  static uint64_t StepFor(const TOrlithWave& wave, int tempo);
  static TVoice VoiceFor(std::shared_ptr<const TOrlithWave> wave);
  static void Balance(int balance, float& left, float& right);
  // Mixes voice into out (or only moves it on when out is null); the music's
  // fade is applied when fade is given.
  static void RenderVoice(TVoice& voice, float* out, int frames, const TFade* fade);
  // The mixing loop of RenderVoice; fetch(index, next, l0, r0, l1, r1) gives the two
  // frames between which the position lies.
  template <typename TFetch>
  static void MixFrames(TVoice& voice, float* out, int frames, const TFade* fade, uint64_t length,
                        TFetch fetch);
  void RenderMidi(float* out, int frames);
  void RenderMusic(float* out, int frames);

  TMidiSynth* m_synth = nullptr;
  TMusicKind m_musicKind = TMusicKind::None;
  std::optional<TMidiSequencer> m_sequencer;
  TVoice m_waveMusic;
  TFade m_fade;
  int m_musicVolume = 100;
  int m_musicSpeed = 100;
  int m_musicBalance = 50;
  std::vector<TVoice> m_sounds;
  void RenderMovieSound(float* out, int frames);

  std::vector<int16_t> m_movieQueue;
  size_t m_movieRead = 0;  // Samples of m_movieQueue already played.
  bool m_movieSoundOn = false;
  bool m_movieSoundPaused = false;
  std::vector<float> m_scratch;
  int m_playerMusic = 100;
  int m_playerSound = 100;
  std::vector<float> m_soundScratch;
};
