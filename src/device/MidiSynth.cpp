// The General MIDI synthesizer behind MIDI music: FluidSynth with one soundfont.
#include "device/MidiSynth.h"

#include <fluidsynth.h>

#include <cstring>
#include <fstream>
#include <mutex>

namespace {

// FluidSynth reports to standard error by default; the audio module gives
// its own single warning instead.
void QuietLog(int, const char*, void*) {}

void SilenceFluidLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, QuietLog, nullptr);
  });
}

// Loud enough to sit beside full-scale sound effects without clipping at once.
constexpr double kSynthGain = 0.4;

// A RIFF "sfbk" (SoundFont 2 or 3) or "DLS " file; anything else is refused
// before the synthesizer's loaders see it.
bool LooksLikeSoundFont(const std::string& path) {
  char header[12] = {};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(header, sizeof header)) return false;
  return std::memcmp(header, "RIFF", 4) == 0 &&
         (std::memcmp(header + 8, "sfbk", 4) == 0 || std::memcmp(header + 8, "DLS ", 4) == 0);
}

}  // namespace

void TMidiSynth::TSettingsDeleter::operator()(_fluid_hashtable_t* settings) const { delete_fluid_settings(settings); }
void TMidiSynth::TSynthDeleter::operator()(_fluid_synth_t* synth) const { delete_fluid_synth(synth); }

TMidiSynth::TMidiSynth(const std::string& soundFontPath, int sampleRate) {
  if (!LooksLikeSoundFont(soundFontPath)) throw EMidiSynthError();
  SilenceFluidLog();
  m_settings.reset(new_fluid_settings());
  if (!m_settings) throw EMidiSynthError();
  fluid_settings_setnum(m_settings.get(), "synth.sample-rate", sampleRate);
  fluid_settings_setnum(m_settings.get(), "synth.gain", kSynthGain);
  // Our own lock serialises every call; one core keeps rendering on the caller's thread.
  fluid_settings_setint(m_settings.get(), "synth.threadsafe-api", 0);
  fluid_settings_setint(m_settings.get(), "synth.cpu-cores", 1);
  m_synth.reset(new_fluid_synth(m_settings.get()));
  if (!m_synth) throw EMidiSynthError();
  if (fluid_synth_sfload(m_synth.get(), soundFontPath.c_str(), 1) == FLUID_FAILED) throw EMidiSynthError();
}

TMidiSynth::~TMidiSynth() = default;

void TMidiSynth::Send(uint8_t status, uint8_t data1, uint8_t data2) {
  fluid_synth_t* synth = m_synth.get();
  const int channel = status & 0x0F;
  switch (status & 0xF0) {
  case 0x80: fluid_synth_noteoff(synth, channel, data1); break;
  case 0x90:
    if (data2 == 0) fluid_synth_noteoff(synth, channel, data1);
    else fluid_synth_noteon(synth, channel, data1, data2);
    break;
  case 0xA0: fluid_synth_key_pressure(synth, channel, data1, data2); break;
  case 0xB0: fluid_synth_cc(synth, channel, data1, data2); break;
  case 0xC0: fluid_synth_program_change(synth, channel, data1); break;
  case 0xD0: fluid_synth_channel_pressure(synth, channel, data1); break;
  case 0xE0: fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7)); break;
  }
}

void TMidiSynth::AllNotesOff() { fluid_synth_all_notes_off(m_synth.get(), -1); }

void TMidiSynth::Reset() { fluid_synth_system_reset(m_synth.get()); }

void TMidiSynth::Render(float* out, int frames) {
  fluid_synth_write_float(m_synth.get(), frames, out, 0, 2, out, 1, 2);
}
