// The mixer: one music (MIDI through the sequencer and synthesizer, or a
// looping wave) and any number of sound effects, rendered in 44.1 kHz stereo.
#include "device/OrlithAudioMixer.h"

#include <algorithm>
#include <cmath>

#include "device/MidiSynth.h"

namespace {

// Converts a 16-bit sample to a float in -1..1; ToInt16 scales back by 32768.
constexpr float kSampleScale = 1.0f / 32768.0f;
// MIDI is synthesized in chunks of at most this many stereo frames, the size of m_scratch.
constexpr int kScratchFrames = 4096;

// Truncates: with 44100 frames a second, 500 ms gives 22050 frames and 1 ms gives 44.
int64_t MsToFrames(int ms) { return int64_t(ms) * TOrlithAudioMixer::kSampleRate / 1000; }

int ClampVolume(int v) { return std::clamp(v, 0, 100); }
int ClampTempo(int v) { return std::clamp(v, 1, 1000); }
int ClampBalance(int v) { return std::clamp(v, 0, 100); }

}  // namespace

// Interleaved stereo, two floats per frame, for the synthesizer's output.
TOrlithAudioMixer::TOrlithAudioMixer() : m_scratch(2 * kScratchFrames) {}

TOrlithAudioMixer::~TOrlithAudioMixer() = default;

// Linear from From to To over Total frames, counted from Done plus offset; from Total on it stays
// at To. Example: From 1.0, To 0.0, Total 44100, Done 22050, offset 0 gives 0.5.
double TOrlithAudioMixer::TFade::LevelAt(int64_t offset) const {
  const int64_t at = Done + offset;
  if (at >= Total) return To;
  return From + (To - From) * double(at) / double(Total);
}

// Example: a 22050 Hz wave at tempo 100 gives 0.5 in 32.32 (half a source frame per output frame);
// a 44100 Hz wave at tempo 200 gives 2.0.
uint64_t TOrlithAudioMixer::StepFor(const TOrlithWave& wave, int tempo) {
  // Source frames per output frame in 32.32: rate x tempo / 100 / 44100.
  return (uint64_t(wave.SampleRate) * uint64_t(ClampTempo(tempo)) << 32) / (100ull * kSampleRate);
}

// Only streamed waves get a reader; whole waves are read straight from Samples.
TOrlithAudioMixer::TVoice TOrlithAudioMixer::VoiceFor(std::shared_ptr<const TOrlithWave> wave) {
  TVoice voice;
  if (wave->Stream) voice.Reader = std::make_unique<TOrlithWaveReader>(*wave);
  voice.Wave = std::move(wave);
  return voice;
}

void TOrlithAudioMixer::Balance(int balance, float& left, float& right) {
  // Centre keeps both sides whole; moving away fades out the other side.
  balance = ClampBalance(balance);
  left = balance <= 50 ? 1.0f : float(100 - balance) / 50.0f;
  right = balance >= 50 ? 1.0f : float(balance) / 50.0f;
}

// Null is allowed: MIDI then still advances in RenderMidi but nothing is synthesized.
void TOrlithAudioMixer::SetSynth(TMidiSynth* synth) {
  m_synth = synth;
  if (m_synth) m_synth->Reset();
}

// StopMusic also clears any fade, so new music starts at full level; the stored speed carries over
// to the new sequencer.
void TOrlithAudioMixer::PlayMidiMusic(std::shared_ptr<const TMidiFile> song) {
  StopMusic();
  m_sequencer.emplace(std::move(song), kSampleRate);
  m_sequencer->SetSpeed(m_musicSpeed);
  m_musicKind = TMusicKind::Midi;
}

void TOrlithAudioMixer::PlayWaveMusic(std::shared_ptr<const TOrlithWave> wave) {
  StopMusic();
  // The step is taken before the wave is moved into the voice.
  const uint64_t step = StepFor(*wave, m_musicSpeed);
  m_waveMusic = VoiceFor(std::move(wave));
  m_waveMusic.Step = step;
  m_waveMusic.Loop = true;
  m_musicKind = TMusicKind::Wave;
}

// The synthesizer is reset only when the stopped music was MIDI, since wave music never drove it.
void TOrlithAudioMixer::StopMusic() {
  if (m_musicKind == TMusicKind::Midi && m_synth) m_synth->Reset();
  m_musicKind = TMusicKind::None;
  m_sequencer.reset();
  m_waveMusic = TVoice();
  m_fade = TFade();
}

void TOrlithAudioMixer::FadeInMusic(int ms) {
  m_fade = TFade();
  // Without music, or with 0 ms, there is no fade at all and the music stays at full level.
  if (ms <= 0 || m_musicKind == TMusicKind::None) return;
  m_fade.From = 0.0;
  m_fade.Total = std::max<int64_t>(1, MsToFrames(ms));
}

void TOrlithAudioMixer::FadeOutMusic(int ms) {
  if (m_musicKind == TMusicKind::None) return;
  const int64_t frames = ms <= 0 ? 0 : std::max<int64_t>(1, MsToFrames(ms));
  if (frames == 0) {
    StopMusic();
    return;
  }
  // Starts from the level heard now, so fading out in the middle of a fade-in does not jump.
  // Example: halfway into a fade-in from 0 the level is 0.5, and it falls from there.
  const double level = m_fade.LevelAt(0);
  m_fade = TFade();
  m_fade.From = level;
  m_fade.To = 0.0;
  m_fade.Total = frames;
  // Render ends the music on the fade's last frame.
  m_fade.StopsMusic = true;
}

void TOrlithAudioMixer::SetMusicVolume(int percent) { m_musicVolume = ClampVolume(percent); }

void TOrlithAudioMixer::SetPlayerVolumes(int musicPercent, int soundPercent) {
  m_playerMusic = ClampVolume(musicPercent);
  m_playerSound = ClampVolume(soundPercent);
}

// Kept for music played later, and applied at once to the MIDI or wave music now playing.
void TOrlithAudioMixer::SetMusicSpeed(int percent) {
  m_musicSpeed = ClampTempo(percent);
  if (m_sequencer) m_sequencer->SetSpeed(m_musicSpeed);
  if (m_waveMusic.Wave) m_waveMusic.Step = StepFor(*m_waveMusic.Wave, m_musicSpeed);
}

void TOrlithAudioMixer::SetMusicPanpot(int balance) { m_musicBalance = ClampBalance(balance); }

bool TOrlithAudioMixer::MusicPlaying() const { return m_musicKind != TMusicKind::None; }

bool TOrlithAudioMixer::MusicIsWave() const { return m_musicKind == TMusicKind::Wave; }

// A sequencer exists whenever the kind is Midi, because PlayMidiMusic sets both and StopMusic
// clears both.
bool TOrlithAudioMixer::MusicLooped() const {
  switch (m_musicKind) {
  case TMusicKind::Midi: return m_sequencer->Looped();
  case TMusicKind::Wave: return m_waveMusic.Looped;
  case TMusicKind::None: break;
  }
  return false;
}

int64_t TOrlithAudioMixer::MidiTick() const {
  return m_musicKind == TMusicKind::Midi ? m_sequencer->Tick() : 0;
}

void TOrlithAudioMixer::PlaySound(std::shared_ptr<const TOrlithWave> wave, int volume, int tempo,
                                  int balance) {
  if (!wave || wave->Frames() == 0) return;
  // At kMaxSounds the oldest sound, at the front, makes room for the new one.
  if (m_sounds.size() >= kMaxSounds) m_sounds.erase(m_sounds.begin());
  const uint64_t step = StepFor(*wave, tempo);
  TVoice voice = VoiceFor(std::move(wave));
  voice.Step = step;
  voice.Gain = float(ClampVolume(volume)) / 100.0f;
  Balance(balance, voice.Left, voice.Right);
  m_sounds.push_back(std::move(voice));
}

void TOrlithAudioMixer::StopSounds() { m_sounds.clear(); }

void TOrlithAudioMixer::StartMovieSound() {
  StopMovieSound();
  m_movieSoundOn = true;
}

void TOrlithAudioMixer::QueueMovieSound(std::span<const int16_t> stereo) {
  if (!m_movieSoundOn) return;
  // What was played goes once it is the larger part, so the queue stays as long as
  // what is ahead of the clock.
  if (m_movieRead > 0 && m_movieRead >= m_movieQueue.size() / 2) {
    m_movieQueue.erase(m_movieQueue.begin(), m_movieQueue.begin() + std::ptrdiff_t(m_movieRead));
    m_movieRead = 0;
  }
  // An odd final sample is dropped, so the queue holds whole stereo frames (5 samples give 4).
  m_movieQueue.insert(m_movieQueue.end(), stereo.begin(),
                      stereo.begin() + std::ptrdiff_t(stereo.size() & ~size_t(1)));
}

void TOrlithAudioMixer::StopMovieSound() {
  m_movieQueue.clear();
  // Releases the memory a long movie's sound held.
  m_movieQueue.shrink_to_fit();
  m_movieRead = 0;
  m_movieSoundOn = false;
  m_movieSoundPaused = false;
}

void TOrlithAudioMixer::RenderMovieSound(float* out, int frames) {
  const size_t count = std::min(size_t(frames), MovieSoundQueued());
  if (out) {
    const int16_t* samples = m_movieQueue.data() + m_movieRead;
    for (size_t i = 0; i < 2 * count; ++i) out[i] += float(samples[i]) * kSampleScale;
  }
  // The read position moves on even when out is null, so the movie's sound keeps pace when only
  // time passes; a short queue leaves the rest silent.
  m_movieRead += 2 * count;
}

template <typename TFetch>
void TOrlithAudioMixer::MixFrames(TVoice& voice, float* out, int frames, const TFade* fade,
                                  uint64_t length, TFetch fetch) {
  // Positions are 32.32 fixed point, so end is the wave's length in that form.
  const uint64_t end = length << 32;
  for (int i = 0; i < frames; ++i) {
    const uint64_t index = voice.Position >> 32;
    const float t = float(voice.Position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
    // The next frame for interpolation: the first again on a loop, the last at the end.
    const uint64_t next = index + 1 < length ? index + 1 : (voice.Loop ? 0 : index);
    float l0, r0, l1, r1;
    fetch(index, next, l0, r0, l1, r1);
    const float left = l0 + (l1 - l0) * t;
    const float right = r0 + (r1 - r0) * t;
    // The fade level is per frame, with i counted from the fade's Done, which Render moves on
    // after each chunk.
    const float gain = fade ? voice.Gain * float(fade->LevelAt(i)) : voice.Gain;
    out[2 * i] += left * kSampleScale * gain * voice.Left;
    out[2 * i + 1] += right * kSampleScale * gain * voice.Right;
    voice.Position += voice.Step;
    // Past the last frame a sound is over at once and music starts over: the
    // state is the same whether or not the frames were mixed.
    if (voice.Position >= end) {
      if (!voice.Loop) {
        voice.Done = true;
        return;
      }
      // The modulo keeps the fractional part across the loop; Looped stays set from then on.
      voice.Position %= end;
      voice.Looped = true;
    }
  }
}

void TOrlithAudioMixer::RenderVoice(TVoice& voice, float* out, int frames, const TFade* fade) {
  const TOrlithWave& wave = *voice.Wave;
  const uint64_t length = uint64_t(wave.Frames());
  if (length == 0) {
    // Nothing to play: a looping wave has played through at once, a sound is over.
    voice.Looped = voice.Loop;
    voice.Done = !voice.Loop;
    return;
  }
  const uint64_t end = length << 32;
  // Example: position 0, step 1.0, 735 frames, a looping wave of 500 frames: 735 % 500 leaves
  // position 235 and sets Looped.
  if (!out) {
    // Only time passes: move the position in one step.
    const uint64_t moved = voice.Position + voice.Step * uint64_t(frames);
    if (moved < end) {
      voice.Position = moved;
    } else if (voice.Loop) {
      voice.Position = moved % end;
      voice.Looped = true;
    } else {
      voice.Done = true;
    }
    return;
  }
  const bool stereo = wave.Channels == 2;
  if (voice.Reader) {
    TOrlithWaveReader& reader = *voice.Reader;
    MixFrames(voice, out, frames, fade, length,
              [&](uint64_t index, uint64_t next, float& l0, float& r0, float& l1, float& r1) {
                const int16_t* frame = reader.Frame(index);
                l0 = frame[0];
                r0 = frame[stereo ? 1 : 0];
                if (next == index) {
                  l1 = l0;
                  r1 = r0;
                  return;
                }
                // Back to the start (a loop), or the frame after, which may be in the next block.
                frame = next < index ? wave.FirstFrame.data() : reader.Frame(next);
                l1 = frame[0];
                r1 = frame[stereo ? 1 : 0];
              });
    return;
  }
  // Whole waves hold interleaved samples for stereo and one sample per frame for mono, which is
  // used on both sides.
  const int16_t* samples = wave.Samples.data();
  MixFrames(voice, out, frames, fade, length,
            [&](uint64_t index, uint64_t next, float& l0, float& r0, float& l1, float& r1) {
              if (stereo) {
                l0 = samples[2 * index];
                l1 = samples[2 * next];
                r0 = samples[2 * index + 1];
                r1 = samples[2 * next + 1];
              } else {
                l0 = r0 = samples[index];
                l1 = r1 = samples[next];
              }
            });
}

void TOrlithAudioMixer::RenderMidi(float* out, int frames) {
  // With no output or no synthesizer, the sequencer still advances, so ticks and loops move on in
  // silence.
  const bool synthesize = out && m_synth;
  TMidiSink* sink = synthesize ? static_cast<TMidiSink*>(m_synth) : nullptr;
  float left, right;
  Balance(m_musicBalance, left, right);
  const float volume = float(m_musicVolume) / 100.0f;
  int done = 0;
  while (done < frames) {
    const int step = m_sequencer->Advance(std::min(frames - done, kScratchFrames), sink);
    if (synthesize) {
      m_synth->Render(m_scratch.data(), step);
      float* dest = out + 2 * done;
      for (int i = 0; i < step; ++i) {
        // The fade offset counts from the start of Render's chunk, not from the start of this
        // call's scratch block.
        const float gain = volume * float(m_fade.LevelAt(done + i));
        dest[2 * i] += m_scratch[2 * i] * gain * left;
        dest[2 * i + 1] += m_scratch[2 * i + 1] * gain * right;
      }
    }
    done += step;
  }
}

void TOrlithAudioMixer::RenderMusic(float* out, int frames) {
  if (m_musicKind == TMusicKind::Midi) {
    RenderMidi(out, frames);
  } else if (m_musicKind == TMusicKind::Wave) {
    // Volume and balance are refreshed on every render, so SetMusicVolume and SetMusicPanpot apply
    // from the next frames on.
    m_waveMusic.Gain = float(m_musicVolume) / 100.0f;
    Balance(m_musicBalance, m_waveMusic.Left, m_waveMusic.Right);
    RenderVoice(m_waveMusic, out, frames, &m_fade);
  }
}

// Order: clear, render music in chunks that stop at a fade-out's end, apply the player's music
// level, mix the sounds, drop the finished ones, add the movie sound.
void TOrlithAudioMixer::Render(float* out, int frames) {
  if (frames <= 0) return;
  if (out) std::fill(out, out + 2 * size_t(frames), 0.0f);
  int done = 0;
  while (done < frames && m_musicKind != TMusicKind::None) {
    // A fade-out ends the music exactly on its last frame.
    int chunk = frames - done;
    // Example: fade Total 1000, Done 900, 735 frames asked: 100 frames are rendered, the music
    // stops, and the other 635 frames get no music.
    if (m_fade.StopsMusic) chunk = int(std::min<int64_t>(chunk, m_fade.Total - m_fade.Done));
    if (chunk > 0) {
      RenderMusic(out ? out + 2 * done : nullptr, chunk);
      // Done moves on only after rendering, because LevelAt measures from it.
      m_fade.Done = std::min(m_fade.Total, m_fade.Done + chunk);
      done += chunk;
    }
    if (m_fade.StopsMusic && m_fade.Done >= m_fade.Total) StopMusic();
  }
  const size_t samples = 2 * size_t(frames);
  if (out && m_playerMusic != 100) {
    const float level = float(m_playerMusic) / 100.0f;
    for (size_t i = 0; i < samples; ++i) out[i] *= level;
  }
  // Sounds mix apart when the player turned them down, then join the music at that level.
  float* soundOut = out;
  if (out && m_playerSound != 100) {
    m_soundScratch.assign(samples, 0.0f);
    soundOut = m_soundScratch.data();
  }
  for (TVoice& voice : m_sounds) RenderVoice(voice, soundOut, frames, nullptr);
  if (soundOut != out) {
    const float level = float(m_playerSound) / 100.0f;
    for (size_t i = 0; i < samples; ++i) out[i] += soundOut[i] * level;
  }
  // Finished sounds are removed only after the whole block is mixed.
  std::erase_if(m_sounds, [](const TVoice& voice) { return voice.Done; });
  // The movie sound is added after the player's levels, so neither level scales it.
  if (m_movieSoundOn && !m_movieSoundPaused) RenderMovieSound(out, frames);
}

void TOrlithAudioMixer::ToInt16(const float* in, int16_t* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const float scaled = in[i] * 32768.0f;
    // Rounds and clamps: 1.0 scales to 32768 and becomes 32767, and -1.0 gives -32768.
    out[i] = static_cast<int16_t>(std::clamp(std::lrint(scaled), -32768L, 32767L));
  }
}
