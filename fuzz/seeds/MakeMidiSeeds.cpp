// Writes the seed corpus of the MIDI fuzzer: small files that together use
// every part of the reader (running status, meta and sysex events, tempo
// changes, several tracks, SMPTE timing, the RIFF wrapper, a chunk it skips).
// Not built by default; from the source folder:
//   c++ -std=c++20 -Isrc -Itests fuzz/seeds/MakeMidiSeeds.cpp -o /tmp/make-midi-seeds
//   /tmp/make-midi-seeds fuzz/corpus/FuzzMidi
#include <fstream>
#include <string>
#include <vector>

#include "device/AudioTestFiles.h"

using audiotest::Smf;
using audiotest::TTrack;

namespace {

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TTrack Notes() {
  TTrack track;
  track
      .Event(0, {0xC0, 5})  // Program change: one data byte.
      .Event(0, {0x90, 60, 100})
      .Event(24, {64, 90})                     // Running status.
      .Event(0, {0xFF, 0x03, 0x02, 'h', 'i'})  // Track name between running events.
      .Event(24, {60, 0})
      .Event(0, {0xF0, 0x03, 0x7E, 0x7F, 0xF7})  // Sysex.
      .Event(12, {0xB0, 7, 100})
      .Event(12, {0xE0, 0x00, 0x40})
      .Event(0, {0xD0, 40})
      .Event(48, {0x80, 64, 0});
  return track;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root = std::string(argc > 1 ? argv[1] : "fuzz/corpus/FuzzMidi") + "/";

  TTrack single = Notes();
  single.End(0);
  Save(root + "format0.mid", Smf(0, 96, {single}));

  TTrack conductor;
  conductor.Tempo(0, 400000).Tempo(96, 600000).End(96);
  TTrack drums;
  drums.Event(0, {0x99, 36, 110})
      .Event(48, {0x89, 36, 0})
      .Event(0, {0x99, 38, 90})
      .Event(48, {0x89, 38, 0})
      .End(0);
  Save(root + "format1-tempo.mid", Smf(1, 480, {conductor, Notes(), drums}));

  std::vector<uint8_t> smpte = Smf(0, 0, {single});
  smpte[12] = uint8_t(-30);
  smpte[13] = 80;
  Save(root + "smpte.mid", smpte);

  // A chunk the reader skips before the track, and a longer header.
  std::vector<uint8_t> extra = Smf(0, 96, {single});
  extra[7] = 8;
  extra.insert(extra.begin() + 14, {0, 0});
  const std::vector<uint8_t> unknown = {'X', 'F', 'I', 'H', 0, 0, 0, 2, 1, 2};
  extra.insert(extra.begin() + 16, unknown.begin(), unknown.end());
  Save(root + "unknown-chunk.mid", extra);

  const std::vector<uint8_t> smf = Smf(0, 96, {single});
  std::vector<uint8_t> rmid = {'R', 'I', 'F', 'F', 0,   0, 0, 0, 'R', 'M', 'I',
                               'D', 'L', 'I', 'S', 'T', 1, 0, 0, 0,   'x', 0};
  rmid.insert(rmid.end(), {'d', 'a', 't', 'a'});
  audiotest::PutLe32(rmid, uint32_t(smf.size()));
  rmid.insert(rmid.end(), smf.begin(), smf.end());
  Save(root + "riff.rmi", rmid);
  return 0;
}
