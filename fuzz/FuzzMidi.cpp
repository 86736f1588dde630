// The MIDI reader on arbitrary bytes, and the sequencer playing what it
// accepts: every message that reaches the synthesizer is a well-formed channel
// message, and time always moves on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>

#include "device/MidiFile.h"
#include "device/MidiSequencer.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

class TCheckingSink final : public TMidiSink {
public:
  void Send(uint8_t status, uint8_t data1, uint8_t data2) override {
    if (status < 0x80 || status > 0xEF)
      Fail("the sequencer sent a status that is no channel message");
    if (data1 > 0x7F || data2 > 0x7F) Fail("the sequencer sent a data byte above 127");
  }
  void AllNotesOff() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  std::shared_ptr<const TMidiFile> song;
  try {
    song = std::make_shared<const TMidiFile>(bytes);
  } catch (const EMidiFileError&) {
    return 0;
  }
  // The audio layer only hands a file to the reader when it looks like MIDI.
  if (!TMidiFile::LooksLikeMidi(bytes))
    Fail("the reader accepted a file that does not look like MIDI");

  // Play a bounded stretch: each call stops at the next event, so one call
  // per event and a few more cover a short song and wrap it around.
  TCheckingSink sink;
  TMidiSequencer sequencer(song, 44100);
  const size_t calls = song->Events().size() + 64;
  for (size_t i = 0; i < calls; ++i) {
    if (i == calls / 2) sequencer.SetSpeed(i % 2 ? 37 : 250);
    const int frames = 1 + int(i * 977 % 4096);
    const int advanced = sequencer.Advance(frames, &sink);
    if (advanced < 1 || advanced > frames)
      Fail("the sequencer did not advance by 1 to frames samples");
    if (song->Length() > 0 && (sequencer.Tick() < 0 || sequencer.Tick() >= song->Length()))
      Fail("the position left the song");
  }
  return 0;
}
