// The General MIDI synthesizer behind MIDI music: FluidSynth with one soundfont.
#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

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
//
// Loading a soundfont takes long, so it is put off: the constructor only checks that the
// file looks like a soundfont, and the synthesizer is made when a note or a sample is
// first asked for (a run that never synthesizes never loads it), or on a worker thread
// started by LoadInBackground, whose end the first use waits for. A soundfont that passes
// the check but then fails to load leaves the synthesizer silent.
class TMidiSynth final : public TMidiSink {
public:
  // Raises EMidiSynthError when the file is missing or is no soundfont.
  TMidiSynth(const std::string& soundFontPath, int sampleRate);
  ~TMidiSynth() override;
  TMidiSynth(const TMidiSynth&) = delete;
  TMidiSynth& operator=(const TMidiSynth&) = delete;

  // Starts loading on a worker thread unless loading has begun or ended already.
  void LoadInBackground();

  void Send(uint8_t status, uint8_t data1, uint8_t data2) override;
  void AllNotesOff() override;
  // Silences every voice and returns every channel to its power-on state.
  void Reset();
  // Renders frames of interleaved stereo into out (overwritten).
  void Render(float* out, int frames);

  // The soundfont has been loaded (or its loading has ended in failure).
  bool Loaded() const { return m_loaded; }
  // Loaded and usable: false until loaded, and after a failed load.
  bool Ready();

private:
  void Load();
  // Waits for, or does, the loading; false when there is no synthesizer to use.
  bool EnsureLoaded();

  struct TSettingsDeleter {
    void operator()(_fluid_hashtable_t* settings) const;
  };
  struct TSynthDeleter {
    void operator()(_fluid_synth_t* synth) const;
  };
  std::string m_path;
  int m_sampleRate;
  std::atomic<bool> m_loaded{false};
  std::unique_ptr<_fluid_hashtable_t, TSettingsDeleter> m_settings;
  std::unique_ptr<_fluid_synth_t, TSynthDeleter> m_synth;  // Freed before the settings.
  std::thread m_loader;  // Declared last: joined before anything else goes.
};
