// Standard MIDI files composed in code: note lists, chord-driven accompaniment and a writer
// for format 1 files with a conductor track and one track per instrument.
#pragma once

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace art {

using TMidiBytes = std::vector<uint8_t>;

// A sixteenth is therefore 24 ticks and a 4/4 bar is 384 ticks. The value is also written as the
// header's low division byte, so it must stay below 256.
inline constexpr int kTicksPerQuarter = 96;
inline constexpr int kSixteenth = kTicksPerQuarter / 4;

// Start and Length are in ticks and Key is a MIDI key number. Velocity is clamped to 1..127 when
// encoded.
struct TNote {
  int Start, Length, Key, Velocity;
};

struct TMidiTrack {
  std::string Name;
  // Channel is masked to 0..15 on output, and channel 9 gets no program change. Volume and Pan go
  // out as controllers 7 and 10.
  int Channel, Program, Volume = 100, Pan = 64;
  std::vector<TNote> Notes;
};

struct TSong {
  int Tempo;   // Quarter notes per minute.
  int Length;  // In ticks; the tune loops here.
  std::vector<TMidiTrack> Tracks;
};

// Key number of a note name such as "C4", "F#5" or "Bb3" (C4 is 60).
inline int KeyOf(const std::string& name) {
  // Indexed by the letter minus 'A'. The octave adds 12 per step above octave -1, so "F#5" is 5 +
  // 1 + 72 = 78 and "Bb3" is 11 - 1 + 48 = 58.
  static const int steps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G.
  if (name.empty() || name[0] < 'A' || name[0] > 'G') throw std::runtime_error("bad note " + name);
  int key = steps[name[0] - 'A'];
  size_t i = 1;
  if (i < name.size() && name[i] == '#') ++key, ++i;
  else if (i < name.size() && name[i] == 'b') --key, ++i;
  // std::stoi throws if no digits follow the letter and accidental.
  return key + 12 * (std::stoi(name.substr(i)) + 1);
}

// A melody: tokens "NOTE:LEN" or "R:LEN", LEN in sixteenths; "NOTE:LEN" may join notes with
// '+' to sound them together ("C4+E4:4"). Returns the tick after the last token.
inline int AddMelody(TMidiTrack& track, int start, const std::string& text, int velocity = 96) {
  std::istringstream in(text);
  std::string token;
  int t = start;
  while (in >> token) {
    const size_t colon = token.find(':');
    if (colon == std::string::npos) throw std::runtime_error("bad token " + token);
    // LEN 4 becomes 96 ticks. The sounding length below is len - len / 8, which is 84 ticks,
    // leaving a short gap before the next note.
    const int len = std::stoi(token.substr(colon + 1)) * kSixteenth;
    const std::string notes = token.substr(0, colon);
    if (notes != "R") {
      size_t from = 0;
      // Each '+'-separated name starts at the same tick t. An empty piece, as in "C4+", reaches
      // KeyOf with an empty name and throws.
      while (from <= notes.size()) {
        const size_t plus = notes.find('+', from);
        const std::string one =
            notes.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
        track.Notes.push_back({t, len - len / 8, KeyOf(one), velocity});
        if (plus == std::string::npos) break;
        from = plus + 1;
      }
    }
    // Rests and chords alike advance t by the full token length.
    t += len;
  }
  return t;
}

// A chord: root name and quality ("C", "Am", "G7", "Bdim", "Fmaj7", "Dsus4") and its length.
struct TChord {
  std::string Name;
  int Sixteenths;
};

inline std::vector<int> ChordKeys(const std::string& name, int octave) {
  size_t i = 1;
  // A second character '#' or 'b' belongs to the root, and the rest is the quality. Any
  // unrecognized quality falls through to a major triad. ChordKeys("G7", 3) gives G3 = 55 and {55,
  // 59, 62, 65}.
  if (name.size() > 1 && (name[1] == '#' || name[1] == 'b')) i = 2;
  const int root = KeyOf(name.substr(0, i) + std::to_string(octave));
  const std::string q = name.substr(i);
  if (q == "m") return {root, root + 3, root + 7};
  if (q == "7") return {root, root + 4, root + 7, root + 10};
  if (q == "m7") return {root, root + 3, root + 7, root + 10};
  if (q == "maj7") return {root, root + 4, root + 7, root + 11};
  if (q == "dim") return {root, root + 3, root + 6};
  if (q == "sus4") return {root, root + 5, root + 7};
  return {root, root + 4, root + 7};
}

// Accompaniment patterns over a chord progression, repeated `times`.
enum class EAccompaniment { Pad, Bass, WalkingBass, Arpeggio, Strum, Pulse };

inline int AddChords(TMidiTrack& track, int start, const std::vector<TChord>& chords,
                     EAccompaniment kind, int octave, int velocity, int times = 1) {
  // t advances by each chord's full length whatever the pattern, so the result is start plus times
  // the progression length.
  int t = start;
  for (int r = 0; r < times; ++r)
    for (const TChord& c : chords) {
      const int len = c.Sixteenths * kSixteenth;
      const std::vector<int> keys = ChordKeys(c.Name, octave);
      switch (kind) {
      case EAccompaniment::Pad:
        // Each chord tone ends 4 ticks before the chord does.
        for (int k : keys) track.Notes.push_back({t, len - 4, k, velocity});
        break;
      case EAccompaniment::Bass:
        // Each half bar plays the root for 5 sixteenths, then the fifth an octave down 4
        // sixteenths later if it still fits. A 16-sixteenth chord gives roots at 0 and 8 and
        // fifths at 4 and 12.
        for (int s = 0; s < c.Sixteenths; s += 8) {
          track.Notes.push_back({t + s * kSixteenth, 5 * kSixteenth, keys[0], velocity});
          if (s + 4 < c.Sixteenths)
            track.Notes.push_back(
                {t + (s + 4) * kSixteenth, 3 * kSixteenth, keys[2] - 12, velocity - 12});
        }
        break;
      case EAccompaniment::WalkingBass: {
        // Plays one note per quarter, cycling root, third, fifth, third.
        const int walk[4] = {keys[0], keys[1], keys[2], keys[1]};
        for (int s = 0, n = 0; s < c.Sixteenths; s += 4, ++n)
          track.Notes.push_back({t + s * kSixteenth, 3 * kSixteenth, walk[n % 4], velocity});
        break;
      }
      case EAccompaniment::Arpeggio: {
        // An index of 3 reaches keys[3] on a four-note chord, but on a triad it wraps to keys[0]
        // an octave up. Every fourth eighth note is 10 louder than the rest.
        const int order[8] = {0, 1, 2, 1 + 2, 2, 1, 0 + 3, 1};
        for (int s = 0, n = 0; s < c.Sixteenths; s += 2, ++n) {
          const int idx = order[n % 8];
          const int key = idx < int(keys.size()) ? keys[idx] : keys[idx % keys.size()] + 12;
          track.Notes.push_back(
              {t + s * kSixteenth, 2 * kSixteenth, key, velocity - (n % 4 == 0 ? 0 : 10)});
        }
        break;
      }
      case EAccompaniment::Strum:
        // On each quarter the chord tones enter 3 ticks apart from the bottom up. Quarters at s =
        // 4 and 12 are 16 softer.
        for (int s = 0; s < c.Sixteenths; s += 4)
          for (size_t k = 0; k < keys.size(); ++k)
            track.Notes.push_back({t + s * kSixteenth + int(k) * 3, 3 * kSixteenth, keys[k],
                                   velocity - (s % 8 ? 16 : 0)});
        break;
      case EAccompaniment::Pulse:
        // Repeats the root on every eighth, each one sixteenth long, with the off-beat eighths 20
        // softer.
        for (int s = 0; s < c.Sixteenths; s += 2)
          track.Notes.push_back(
              {t + s * kSixteenth, kSixteenth, keys[0], velocity - (s % 4 ? 20 : 0)});
        break;
      }
      t += len;
    }
  return t;
}

// Drums on channel 10: one line per instrument, 'x' loud, 'o' soft, '.' silent, per sixteenth.
inline void AddDrums(TMidiTrack& track, int start, int end,
                     const std::vector<std::pair<int, std::string>>& lines) {
  // Each line repeats from start on its own, and steps at or after end are dropped, so a 64-step
  // line spans four bars.
  for (const auto& [key, pattern] : lines) {
    const int len = int(pattern.size()) * kSixteenth;
    for (int t = start; t < end; t += len)
      for (size_t s = 0; s < pattern.size() && t + int(s) * kSixteenth < end; ++s)
        if (pattern[s] != '.')
          track.Notes.push_back(
              {t + int(s) * kSixteenth, kSixteenth, key, pattern[s] == 'x' ? 100 : 64});
  }
}

// Stores the low 7 bits first, then emits them most significant first with the top bit set on all
// but the last byte, so 200 becomes 0x81 0x48. Five bytes cover any 32-bit value.
inline void PutVarLen(TMidiBytes& out, uint32_t v) {
  uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while (v >>= 7) buf[n++] = uint8_t((v & 0x7F) | 0x80);
  while (n) out.push_back(buf[--n]);
}

inline void PutChunk(TMidiBytes& out, const char* type, const TMidiBytes& body) {
  out.insert(out.end(), type, type + 4);
  // The body length is written as a 32-bit big-endian count.
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(body.size() >> s));
  out.insert(out.end(), body.begin(), body.end());
}

inline TMidiBytes EncodeMidi(const TSong& song) {
  TMidiBytes out;
  const uint16_t tracks = uint16_t(song.Tracks.size() + 1);
  // The header gives format 1, a track count that includes the conductor, and a division of
  // kTicksPerQuarter with a zero high byte.
  PutChunk(out, "MThd", {0, 1, uint8_t(tracks >> 8), uint8_t(tracks), 0, kTicksPerQuarter});
  // Conductor: tempo and a 4/4 signature, ending with the loop.
  TMidiBytes conductor;
  // Microseconds per quarter, written as 3 big-endian bytes; a tempo of 120 gives 500000.
  const uint32_t usPerQuarter = 60000000u / uint32_t(song.Tempo);
  conductor.insert(conductor.end(), {0, 0xFF, 0x51, 3, uint8_t(usPerQuarter >> 16),
                                     uint8_t(usPerQuarter >> 8), uint8_t(usPerQuarter)});
  // Time signature of 4 beats with denominator 2 to the power 2, 24 clocks per click and 8
  // thirty-seconds per quarter.
  conductor.insert(conductor.end(), {0, 0xFF, 0x58, 4, 4, 2, 24, 8});
  // End of track falls at song.Length, so the conductor is exactly one loop long.
  PutVarLen(conductor, uint32_t(song.Length));
  conductor.insert(conductor.end(), {0xFF, 0x2F, 0});
  PutChunk(out, "MTrk", conductor);

  for (const TMidiTrack& tr : song.Tracks) {
    // Putting offs first keeps a note that ends where the same key starts again from silencing the
    // new note.
    struct TEvent {
      int Tick, Order;  // Offs (0) before ons (1) at the same tick.
      uint8_t Status, A, B;
    };
    std::vector<TEvent> events;
    const uint8_t ch = uint8_t(tr.Channel & 15);
    for (const TNote& n : tr.Notes) {
      // Notes starting at or past the loop are dropped. The rest last at least one tick and are
      // cut at song.Length.
      if (n.Start >= song.Length) continue;
      const int end = std::min(n.Start + std::max(1, n.Length), song.Length);
      events.push_back({n.Start, 1, uint8_t(0x90 | ch), uint8_t(n.Key),
                        uint8_t(std::clamp(n.Velocity, 1, 127))});
      events.push_back({end, 0, uint8_t(0x80 | ch), uint8_t(n.Key), 64});
    }
    // The sort is stable, so events with equal tick and order keep the order they were added.
    std::stable_sort(events.begin(), events.end(), [](const TEvent& a, const TEvent& b) {
      return a.Tick != b.Tick ? a.Tick < b.Tick : a.Order < b.Order;
    });
    TMidiBytes body;
    const std::string& name = tr.Name;
    // Track name meta event, whose length is a single byte.
    body.insert(body.end(), {0, 0xFF, 0x03, uint8_t(name.size())});
    body.insert(body.end(), name.begin(), name.end());
    if (ch != 9) body.insert(body.end(), {0, uint8_t(0xC0 | ch), uint8_t(tr.Program)});
    body.insert(body.end(), {0, uint8_t(0xB0 | ch), 7, uint8_t(tr.Volume)});
    body.insert(body.end(), {0, uint8_t(0xB0 | ch), 10, uint8_t(tr.Pan)});
    int last = 0;
    for (const TEvent& e : events) {
      PutVarLen(body, uint32_t(e.Tick - last));
      body.insert(body.end(), {e.Status, e.A, e.B});
      last = e.Tick;
    }
    // Pads the track to song.Length so every track ends at the loop point.
    PutVarLen(body, uint32_t(song.Length - last));
    body.insert(body.end(), {0xFF, 0x2F, 0});
    PutChunk(out, "MTrk", body);
  }
  return out;
}

}  // namespace art
