// Sound effects synthesised in code and written as 16-bit mono PCM WAVE files.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Picture.h"

namespace art {

// Samples per second. Every time given in seconds is multiplied by it and truncated to a sample
// count, so a 0.06 s signal holds about 1323 samples; EncodeWave also builds the header's rate
// fields from it.
inline constexpr int kSampleRate = 22050;

using TWaveBytes = std::vector<uint8_t>;

// A mono signal in -1..1 being built up by adding voices.
class TSignal {
public:
  // Starts silent, because Tone and Noise add into the samples rather than overwrite them.
  explicit TSignal(double seconds) : m_samples(size_t(seconds * kSampleRate), 0.0) {}
  size_t Size() const { return m_samples.size(); }
  // Index access with no bounds check.
  double& operator[](size_t i) { return m_samples[i]; }
  const std::vector<double>& Samples() const { return m_samples; }

  // Adds a tone from `start` seconds: frequency sweeps from f0 to f1, volume follows a quick
  // attack and an exponential decay. Shapes: 0 sine, 1 square, 2 triangle, 3 saw.
  void Tone(double start, double length, double f0, double f1, double volume, int shape,
            double decay = 4.0, double vibrato = 0.0) {
    // Phase is kept in cycles and advanced one sample at a time, not computed as f * t, so the
    // waveform stays continuous while the frequency sweeps.
    double phase = 0;
    // Start and length are truncated to samples. The loop stops at the signal's end, so any part
    // of a voice that runs past Seconds is dropped without notice.
    const size_t from = size_t(start * kSampleRate), n = size_t(length * kSampleRate);
    for (size_t i = 0; i < n && from + i < Size(); ++i) {
      // t is seconds since the tone began and drives the attack and the vibrato; u runs from 0 to
      // just under 1 across the tone and drives the sweep and the decay.
      const double t = double(i) / kSampleRate, u = double(i) / n;
      // The sweep is exponential, f0 * (f1 / f0)^u. For example, 900 to 300 Hz is about 520 Hz
      // halfway through. Equal f0 and f1 give a steady pitch. Vibrato scales the frequency by up
      // to ±vibrato at 6 Hz.
      const double f = f0 * std::pow(f1 / f0, u) * (1.0 + vibrato * std::sin(2 * kPi * 6 * t));
      phase += f / kSampleRate;
      // The fractional part of the phase, in [0, 1), is what the wave shapes read.
      const double p = phase - std::floor(phase);
      double s = 0;
      switch (shape) {
      case 0: s = std::sin(2 * kPi * p); break;
      case 1: s = p < 0.5 ? 0.6 : -0.6; break;
      // Triangle: 1 at p = 0, falling to -1 at p = 0.5, then back to 1.
      case 2: s = 4 * std::abs(p - 0.5) - 1; break;
      // Any shape number other than 0, 1 or 2 gives the saw.
      default: s = (2 * p - 1) * 0.7; break;
      }
      // The envelope has a linear attack over 4 ms (about 88 samples) and exp(-decay * u), which
      // ends at e^-decay. The factor 1 - u^8 pulls the last part of the tone down to zero by its
      // end.
      const double env = std::min(1.0, t / 0.004) * std::exp(-decay * u) * (1.0 - std::pow(u, 8));
      // Voices add, so overlapping voices can go past ±1; EncodeWave's tanh brings the sum back
      // into range.
      m_samples[from + i] += s * env * volume;
    }
  }

  // Adds noise through a low-pass filter whose cutoff sweeps from c0 to c1 (0..1).
  void Noise(double start, double length, double c0, double c1, double volume, double decay = 4.0,
             uint32_t seed = 1) {
    // Multiplying the seed spreads neighbouring seeds such as 10 to 14 far apart, so each burst
    // gets its own noise.
    uint32_t state = seed * 2654435761u + 1;
    double low = 0;
    const size_t from = size_t(start * kSampleRate), n = size_t(length * kSampleRate);
    for (size_t i = 0; i < n && from + i < Size(); ++i) {
      // A linear congruential step; unsigned overflow gives the wrap modulo 2^32.
      state = state * 1664525u + 1013904223u;
      // The top 24 bits, divided by 2^24, give [0, 1), which is then mapped to [-1, 1).
      const double white = (state >> 8) / double(1 << 24) * 2 - 1;
      const double u = double(i) / n;
      const double c = c0 + (c1 - c0) * u;
      // A one-pole low-pass: low moves the fraction c of the way toward the new white sample. With
      // c = 1 the noise passes unchanged; with a small c such as 0.02 only a dull rumble remains.
      low += c * (white - low);
      // The attack here lasts a fixed 40 samples rather than 4 ms.
      const double env = std::min(1.0, i / 40.0) * std::exp(-decay * u) * (1.0 - std::pow(u, 8));
      m_samples[from + i] += low * env * volume;
    }
  }

private:
  std::vector<double> m_samples;
};

// Appends the low `bytes` bytes of v, least significant first. For example, v = 0x12345678 with
// bytes = 2 appends 0x78 and then 0x56.
inline void PutLe(TWaveBytes& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// RIFF "WAVE" with one "fmt " chunk (PCM, mono, 16 bits) and one "data" chunk.
inline TWaveBytes EncodeWave(const TSignal& signal) {
  TWaveBytes out;
  // Two bytes for each 16-bit mono sample.
  const uint32_t dataSize = uint32_t(signal.Size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts everything after these first 8 bytes: 4 for "WAVE", 24 for the fmt chunk
  // and 8 for the data header make 36, plus the data itself.
  PutLe(out, 36 + dataSize, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // The fmt chunk body is 16 bytes long.
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM.
  PutLe(out, 1, 2);  // Mono.
  PutLe(out, kSampleRate, 4);
  PutLe(out, kSampleRate * 2, 4);  // Bytes per second.
  PutLe(out, 2, 2);                // Block align.
  PutLe(out, 16, 2);               // Bits per sample.
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, dataSize, 4);
  for (double s : signal.Samples()) {
    // Soft clipping keeps loud mixes round instead of cracking.
    const double v = std::tanh(s * 1.2) * 0.9;
    // Because tanh * 0.9 keeps |v| at or below 0.9, the rounded value stays within ±29491 and fits
    // int16. The cast through uint16 keeps negative samples in two's complement before they are
    // written.
    PutLe(out, uint32_t(uint16_t(int16_t(std::lround(v * 32767)))), 2);
  }
  return out;
}

// One sound: the file name, the signal length in seconds to allocate, and a function that adds
// voices into that signal.
struct TSoundPlan {
  std::string Name;
  double Seconds;
  std::function<void(TSignal&)> Make;
};

// Key number to frequency in equal temperament: key 69 gives 440 Hz, 81 gives 880 Hz, and each
// step is one semitone.
inline double Note(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// Tone's arguments are start, length, f0, f1, volume, shape, decay and vibrato. Noise's are start,
// length, c0, c1, volume, decay and seed.
inline std::vector<TSoundPlan> SoundPlans() {
  return {
      {"Cursor", 0.06, [](TSignal& s) { s.Tone(0, 0.05, 1760, 1760, 0.35, 1, 6); }},
      {"Decision", 0.16,
       [](TSignal& s) {
         // Two square notes an octave and a fifth above 440 Hz, the second starting 0.01 s before
         // the first ends.
         s.Tone(0, 0.06, Note(81), Note(81), 0.35, 1, 3);
         s.Tone(0.05, 0.1, Note(88), Note(88), 0.35, 1, 4);
       }},
      {"Cancel", 0.16,
       [](TSignal& s) {
         s.Tone(0, 0.07, Note(76), Note(76), 0.35, 1, 3);
         // The second note drops to key 69 (440 Hz), a fourth below the first.
         s.Tone(0.06, 0.09, Note(69), Note(69), 0.35, 1, 4);
       }},
      {"Buzzer", 0.25,
       [](TSignal& s) {
         // Two low voices a few hertz apart beat against each other, which gives the rough sound.
         s.Tone(0, 0.24, 110, 104, 0.45, 3, 1.5);
         s.Tone(0, 0.24, 117, 110, 0.3, 1, 1.5);
       }},
      {"BattleStart", 0.8,
       [](TSignal& s) {
         s.Noise(0, 0.5, 0.05, 0.6, 0.9, 1.5, 3);
         // Keys 64, 69, 74 and 79 start 0.08 s apart; the last runs from 0.49 to 0.79 s, inside
         // the 0.8 s signal.
         for (int i = 0; i < 4; ++i)
           s.Tone(0.25 + i * 0.08, 0.3, Note(64 + i * 5), Note(64 + i * 5), 0.25, 1, 5);
       }},
      {"Escape", 0.5,
       [](TSignal& s) {
         // Five short bursts with seeds 10 to 14; the last runs from 0.36 to 0.43 s.
         for (int i = 0; i < 5; ++i) s.Noise(i * 0.09, 0.07, 0.3, 0.1, 0.7, 6, 10 + i);
         s.Tone(0, 0.45, 900, 300, 0.15, 0, 2);
       }},
      {"EnemyAttack", 0.3, [](TSignal& s) { s.Noise(0, 0.28, 0.1, 0.7, 0.9, 3, 4); }},
      {"EnemyDamage", 0.25,
       [](TSignal& s) {
         s.Noise(0, 0.2, 0.5, 0.05, 1.0, 5, 5);
         s.Tone(0, 0.15, 300, 80, 0.5, 0, 4);
       }},
      {"ActorDamage", 0.3,
       [](TSignal& s) {
         s.Noise(0, 0.25, 0.3, 0.03, 1.0, 4, 6);
         s.Tone(0, 0.25, 160, 50, 0.6, 2, 3);
       }},
      {"Evasion", 0.3, [](TSignal& s) { s.Noise(0, 0.28, 0.02, 0.35, 0.7, 2, 7); }},
      {"EnemyDefeat", 0.7,
       [](TSignal& s) {
         s.Tone(0, 0.6, 800, 90, 0.35, 1, 2);
         s.Noise(0.05, 0.6, 0.4, 0.02, 0.6, 3, 8);
       }},
      {"Item", 0.4,
       [](TSignal& s) {
         for (int i = 0; i < 4; ++i)
           s.Tone(i * 0.06, 0.2, Note(84 + i * 4), Note(84 + i * 4), 0.25, 0, 5);
       }},
      {"Heal", 0.8,
       [](TSignal& s) {
         // A rising run of six sine notes 0.08 s apart, each lasting 0.4 s, so they ring together.
         const int keys[6] = {72, 76, 79, 84, 88, 91};
         for (int i = 0; i < 6; ++i)
           s.Tone(i * 0.08, 0.4, Note(keys[i]), Note(keys[i]), 0.22, 0, 3, 0.01);
       }},
      {"LevelUp", 0.9,
       [](TSignal& s) {
         // Only the first four keys are played in the loop; the held chord below uses Note(84) and
         // Note(88) directly.
         const int keys[5] = {72, 76, 79, 84, 84};
         for (int i = 0; i < 4; ++i)
           s.Tone(i * 0.09, 0.12, Note(keys[i]), Note(keys[i]), 0.3, 1, 3);
         s.Tone(0.36, 0.5, Note(84), Note(84), 0.3, 1, 2, 0.01);
         s.Tone(0.36, 0.5, Note(88), Note(88), 0.2, 1, 2, 0.01);
       }},
      {"Door", 0.5,
       [](TSignal& s) {
         s.Tone(0, 0.3, 180, 260, 0.2, 3, 1, 0.04);
         s.Noise(0.3, 0.18, 0.2, 0.02, 0.9, 5, 9);
       }},
      {"Chest", 0.6,
       [](TSignal& s) {
         s.Noise(0, 0.05, 0.6, 0.3, 0.7, 6, 11);
         for (int i = 0; i < 3; ++i)
           s.Tone(0.1 + i * 0.07, 0.3, Note(88 + i * 3), Note(88 + i * 3), 0.2, 0, 4);
       }},
      {"Switch", 0.2,
       [](TSignal& s) {
         s.Noise(0, 0.04, 0.8, 0.5, 0.8, 8, 12);
         s.Tone(0.04, 0.12, 220, 180, 0.4, 2, 6);
       }},
      {"Save", 0.9,
       [](TSignal& s) {
         s.Tone(0, 0.8, Note(84), Note(84), 0.25, 0, 2);
         s.Tone(0.12, 0.7, Note(91), Note(91), 0.2, 0, 2);
       }},
      {"Slash", 0.3,
       [](TSignal& s) {
         s.Noise(0, 0.25, 0.1, 0.9, 0.8, 3, 13);
         s.Tone(0.05, 0.2, 2400, 1800, 0.08, 0, 6);
       }},
      {"Fire", 0.8,
       [](TSignal& s) {
         s.Noise(0, 0.75, 0.08, 0.15, 0.9, 1.5, 14);
         // Ten 0.02 s crackles with seeds 20 to 29, spaced 0.07 s apart, lie over the low roar.
         for (int i = 0; i < 10; ++i) s.Noise(0.05 + i * 0.07, 0.02, 0.9, 0.9, 0.4, 8, 20 + i);
       }},
      {"Ice", 0.7,
       [](TSignal& s) {
         const int keys[6] = {96, 100, 93, 98, 103, 95};
         for (int i = 0; i < 6; ++i)
           s.Tone(i * 0.07, 0.25, Note(keys[i]), Note(keys[i]), 0.15, 0, 6);
         s.Noise(0, 0.6, 0.6, 0.9, 0.2, 3, 15);
       }},
      {"Thunder", 1.0,
       [](TSignal& s) {
         s.Noise(0, 0.12, 0.9, 0.7, 1.0, 3, 16);
         // A short bright crack, then from 0.05 s a long rumble whose cutoff closes from 0.06 to
         // 0.01.
         s.Noise(0.05, 0.95, 0.06, 0.01, 1.0, 2, 17);
       }},
      {"Splash", 0.5, [](TSignal& s) { s.Noise(0, 0.45, 0.5, 0.05, 0.8, 4, 18); }},
      {"Magic", 0.6,
       [](TSignal& s) {
         s.Tone(0, 0.55, 400, 1600, 0.25, 2, 1.5, 0.02);
         s.Tone(0.05, 0.5, 600, 2400, 0.12, 0, 1.5);
       }},
  };
}

}  // namespace art
