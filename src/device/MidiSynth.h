// The General MIDI synthesizer behind MIDI music: FluidSynth with one soundfont.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "device/MidiSequencer.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;

// The soundfont could not be loaded or the synthesizer not be made.
class EMidiSynthError : public std::runtime_error {
public:
  EMidiSynthError() : std::runtime_error(kMessage) {}
  static constexpr const char* kMessage = "Cannot load the soundfont";
};

// Not thread-safe: its owner serialises every call (the audio module's lock).
class TMidiSynth final : public TMidiSink {
public:
  TMidiSynth(const std::string& soundFontPath, int sampleRate);
  ~TMidiSynth() override;
  TMidiSynth(const TMidiSynth&) = delete;
  TMidiSynth& operator=(const TMidiSynth&) = delete;

  void Send(uint8_t status, uint8_t data1, uint8_t data2) override;
  void AllNotesOff() override;
  // Silences every voice and returns every channel to its power-on state.
  void Reset();
  // Renders frames of interleaved stereo into out (overwritten).
  void Render(float* out, int frames);

private:
  struct TSettingsDeleter { void operator()(_fluid_hashtable_t* settings) const; };
  struct TSynthDeleter { void operator()(_fluid_synth_t* synth) const; };
  std::unique_ptr<_fluid_hashtable_t, TSettingsDeleter> m_settings;
  std::unique_ptr<_fluid_synth_t, TSynthDeleter> m_synth;  // Declared last: freed first.
};
