// The demo's tunes: short loops for General MIDI instruments, written as note lists over a
// chord progression that the accompaniment follows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Midi.h"

namespace art {

// General MIDI programs and drum keys used below.
namespace gm {
// GM program numbers counted from 0, the form that goes into the program change byte.
inline constexpr int Piano = 0, Celesta = 8, MusicBox = 10, Vibraphone = 11, Organ = 19,
                     SteelGuitar = 25, FingerBass = 33, SynthBass = 38, Contrabass = 43,
                     Pizzicato = 45, Harp = 46, Timpani = 47, Strings = 48, Choir = 52,
                     Trumpet = 56, Horn = 60, Brass = 61, Oboe = 68, Clarinet = 71, Flute = 73,
                     WarmPad = 89;
// Key numbers on the drum channel, index 9, where the drum track is placed.
inline constexpr int Kick = 36, Snare = 38, ClosedHat = 42, Crash = 49, Rim = 37;
}  // namespace gm

// A 4/4 bar is 16 sixteenths, or 384 ticks, so Bars(8) is 3072.
inline int Bars(int n) { return n * 16 * kSixteenth; }

struct TSongPlan {
  std::string Name;
  int Tempo;
  int BarCount;
  std::vector<TChord> Chords;
  std::pair<int, std::string> Melody;                                 // Program, notes.
  std::vector<std::pair<int, std::pair<EAccompaniment, int>>> Parts;  // Program, (pattern, octave).
  std::vector<std::pair<int, std::string>> Drums;
};

// The melody takes channel 0, the parts take channels 1, 2 and 3 in order, and drums go on channel
// 9. The progression and the melody each play once from tick 0, so both should fill BarCount bars;
// Title's chords are 8 × 16 sixteenths, exactly 8 bars.
inline TSong ComposeSong(const TSongPlan& plan) {
  TSong song{plan.Tempo, Bars(plan.BarCount), {}};
  TMidiTrack melody{"Melody", 0, plan.Melody.first, 110, 64, {}};
  // The returned end tick is ignored. Notes running past the song length are cut or dropped by
  // EncodeMidi.
  AddMelody(melody, 0, plan.Melody.second, 100);
  song.Tracks.push_back(std::move(melody));
  int channel = 1;
  for (const auto& [program, part] : plan.Parts) {
    // Bass-type patterns get the centre pan, volume 100 and velocity 92. The others get volume 80
    // and velocity 70.
    const bool low = part.first == EAccompaniment::Bass ||
                     part.first == EAccompaniment::WalkingBass ||
                     part.first == EAccompaniment::Pulse;
    // A braced initializer evaluates left to right, so the pan sees the channel already
    // incremented. The first part gets channel 1 and pan 48 + 16 × 2 = 80, the second channel 2
    // and pan 48, and the third channel 3 and pan 64.
    TMidiTrack t{low ? "Bass" : "Harmony",           channel++, program, low ? 100 : 80,
                 low ? 64 : 48 + 16 * (channel % 3), {}};
    AddChords(t, 0, plan.Chords, part.first, part.second, low ? 92 : 70);
    song.Tracks.push_back(std::move(t));
  }
  // Only plans with drum lines get a drum track, and its lines repeat from 0 to the song's end.
  if (!plan.Drums.empty()) {
    TMidiTrack d{"Drums", 9, 0, 90, 64, {}};
    AddDrums(d, 0, song.Length, plan.Drums);
    song.Tracks.push_back(std::move(d));
  }
  return song;
}

// Each plan gives name, tempo, bar count, chords, melody program and notes, parts and drum lines.
// Drum lines of 16 characters repeat every bar and the 64-character crash lines every four bars,
// so Boss crashes in bars 1 and 5.
inline std::vector<TSongPlan> SongPlans() {
  using A = EAccompaniment;
  return {
      {"Title",
       84,
       8,
       {{"C", 16}, {"Am", 16}, {"F", 16}, {"G", 16}, {"C", 16}, {"Em", 16}, {"F", 16}, {"G7", 16}},
       {gm::Flute,
        "E5:6 D5:2 C5:4 G4:4 A4:6 B4:2 C5:4 E5:4 F5:6 E5:2 D5:4 C5:4 D5:12 R:4 "
        "E5:6 G5:2 G5:4 E5:4 B4:6 C5:2 D5:4 E5:4 A5:4 G5:4 F5:4 A4:4 B4:6 C5:2 D5:8"},
       {{gm::Harp, {A::Arpeggio, 4}}, {gm::Strings, {A::Pad, 3}}, {gm::Contrabass, {A::Bass, 2}}},
       {}},
      {"Town",
       116,
       8,
       {{"F", 16},
        {"C", 16},
        {"Dm", 16},
        {"Bb", 16},
        {"F", 16},
        {"C", 16},
        {"Bb", 8},
        {"C", 8},
        {"F", 16}},
       {gm::Clarinet,
        "A4:2 C5:2 F5:4 E5:2 D5:2 C5:4 G4:2 A4:2 Bb4:2 C5:2 E5:4 C5:4 "
        "D5:2 F5:2 A5:4 G5:2 F5:2 E5:2 D5:2 F5:4 D5:4 Bb4:8 "
        "A4:2 C5:2 F5:4 G5:2 A5:2 G5:2 F5:2 E5:4 G5:4 C5:8 "
        "D5:2 F5:2 Bb5:4 G5:2 E5:2 C5:4 F5:8 R:8"},
       {{gm::SteelGuitar, {A::Strum, 3}}, {gm::Pizzicato, {A::Bass, 2}}},
       {{gm::Kick, "x.......x......."},
        {gm::ClosedHat, "..o...o...o...o."},
        {gm::Rim, "....o.......o..."}}},
      {"Field",
       132,
       8,
       {{"D", 16}, {"A", 16}, {"Bm", 16}, {"G", 16}, {"D", 16}, {"A", 16}, {"G", 16}, {"A", 16}},
       {gm::Horn,
        "D4:4 A4:4 D5:6 E5:2 C#5:4 A4:4 E4:8 D5:4 F#5:4 B4:6 C#5:2 D5:4 B4:4 G4:8 "
        "F#5:4 E5:2 D5:2 A5:6 F#5:2 E5:4 C#5:4 A4:8 B4:2 C#5:2 D5:4 G5:4 F#5:2 E5:2 "
        "E5:8 C#5:4 A4:4"},
       {{gm::Strings, {A::Pad, 4}},
        {gm::Strings, {A::Arpeggio, 3}},
        {gm::FingerBass, {A::Bass, 2}}},
       {{gm::Kick, "x.......x.x....."},
        {gm::Snare, "....x.......x..."},
        {gm::ClosedHat, "o.o.o.o.o.o.o.o."}}},
      {"Dungeon",
       76,
       8,
       {{"Am", 16},
        {"F", 16},
        {"Dm", 16},
        {"E", 16},
        {"Am", 16},
        {"F", 16},
        {"Dm", 16},
        {"E7", 16}},
       {gm::Celesta,
        "E5:4 R:2 A4:2 C5:4 B4:4 A4:8 R:4 F4:4 D5:4 R:2 F5:2 E5:4 D5:4 B4:8 G#4:8 "
        "C5:4 R:2 E5:2 A5:4 G5:4 F5:8 R:4 C5:4 D5:4 F5:4 A4:4 D5:4 E5:12 R:4"},
       {{gm::WarmPad, {A::Pad, 3}}, {gm::Contrabass, {A::Pad, 2}}},
       {{gm::Kick, "o..............."}}},
      {"Battle",
       156,
       8,
       {{"Em", 16},
        {"C", 16},
        {"D", 16},
        {"B7", 16},
        {"Em", 16},
        {"C", 16},
        {"Am", 16},
        {"B7", 16}},
       {gm::Brass,
        "E5:3 E5:3 G5:2 B5:4 A5:2 G5:2 E5:4 G5:4 C6:4 B5:4 A5:3 A5:3 F#5:2 D5:4 E5:2 F#5:2 "
        "D#5:4 F#5:4 B4:8 E5:2 F#5:2 G5:4 B5:4 E6:4 D6:4 C6:4 B5:4 G5:4 "
        "A5:4 C6:4 E5:4 A5:4 B5:8 A5:4 F#5:4"},
       {{gm::Strings, {A::Strum, 4}}, {gm::FingerBass, {A::Pulse, 2}}},
       {{gm::Kick, "x..x..x.x..x..x."},
        {gm::Snare, "....x.......x..x"},
        {gm::ClosedHat, "x.x.x.x.x.x.x.x."}}},
      {"Boss",
       144,
       8,
       {{"Dm", 16},
        {"Bb", 16},
        {"C", 16},
        {"A7", 16},
        {"Dm", 16},
        {"Gm", 16},
        {"A7", 16},
        {"A7", 16}},
       {gm::Strings,
        "D5:4 F5:4 A5:4 D6:4 D6:4 Bb5:4 F5:4 D5:4 E5:4 G5:4 C6:4 E6:4 C#6:8 A5:8 "
        "F5:2 E5:2 D5:4 A5:4 F5:4 G5:2 A5:2 Bb5:4 D6:4 Bb5:4 A5:4 G5:4 E5:4 C#5:4 A5:12 R:4"},
       {{gm::Organ, {A::Pad, 3}}, {gm::SynthBass, {A::Pulse, 2}}},
       {{gm::Kick, "x.x...x.x.x...x."},
        {gm::Snare, "....x.......x.xx"},
        {gm::ClosedHat, "x.x.x.x.x.x.x.x."},
        {gm::Crash, "x..............................................................."}}},
      {"Victory",
       140,
       4,
       {{"C", 16}, {"F", 8}, {"G", 8}, {"C", 16}, {"G7", 8}, {"C", 8}},
       {gm::Trumpet,
        "G4:2 G4:2 G4:2 C5:10 A4:4 C5:4 B4:4 D5:4 E5:4 G5:4 E5:2 D5:2 C5:4 D5:4 B4:4 C5:8"},
       {{gm::Strings, {A::Pad, 4}}, {gm::Timpani, {A::Bass, 2}}},
       {{gm::Snare, "x.x.x.x.xxxx...."},
        {gm::Crash, "x..............................................................."}}},
      {"Inn",
       72,
       4,
       {{"C", 16}, {"F", 8}, {"G", 8}, {"Am", 8}, {"Em", 8}, {"C", 16}},
       {gm::MusicBox,
        "E5:2 G5:2 C6:4 G5:4 E5:4 F5:2 A5:2 C6:4 B5:2 G5:2 D5:4 E5:4 C5:4 G5:4 E5:4 C5:12 R:4"},
       {{gm::Strings, {A::Pad, 3}}},
       {}},
      // The inn's night: the screen stays black until the tune has played once.
      {"Night",
       120,
       1,
       {{"F", 8}, {"C", 8}},
       {gm::MusicBox, "C6:1 A5:1 F5:1 C5:1 A5:2 F5:2 E5:2 G5:2 C5:4"},
       {{gm::Harp, {A::Arpeggio, 4}}, {gm::Strings, {A::Pad, 3}}},
       {}},
      {"GameOver",
       64,
       4,
       {{"Am", 16}, {"F", 16}, {"Dm", 16}, {"E", 16}},
       {gm::Piano, "A4:4 C5:4 B4:4 A4:4 F4:8 A4:8 D5:4 C5:4 B4:4 A4:4 G#4:12 R:4"},
       {{gm::Piano, {A::Arpeggio, 3}}, {gm::Strings, {A::Pad, 3}}},
       {}},
  };
}

}  // namespace art
