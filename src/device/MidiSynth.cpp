// The General MIDI synthesizer behind MIDI music: FluidSynth with one soundfont.
#include "device/MidiSynth.h"

#include <fluidsynth.h>

#include <dlfcn.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <mutex>

#include "device/SoundFontFile.h"

namespace {

// FluidSynth reports to standard error by default; the audio module gives
// its own single warning instead.
void QuietLog(int, const char*, void*) {}

void SilenceFluidLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, QuietLog, nullptr);
  });
}

// The synthesizer's sample loader may spread over a team of OpenMP threads, which then
// keep spinning for a while after the load; one thread loads just as well. The OpenMP
// runtime, when the synthesizer's library brought one, is asked through its public entry.
void KeepSampleLoadingOnThisThread() {
  using TSetThreads = void (*)(int);
  if (auto setThreads = reinterpret_cast<TSetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads")))
    setThreads(1);
}

// Loud enough to sit beside full-scale sound effects without clipping at once.
constexpr double kSynthGain = 0.4;

}  // namespace

void TMidiSynth::TSettingsDeleter::operator()(_fluid_hashtable_t* settings) const {
  delete_fluid_settings(settings);
}
void TMidiSynth::TSynthDeleter::operator()(_fluid_synth_t* synth) const {
  delete_fluid_synth(synth);
}

TMidiSynth::TMidiSynth(const std::string& soundFontPath, int sampleRate)
    : m_path(soundFontPath), m_sampleRate(sampleRate) {
  if (!LooksLikeSoundFont(soundFontPath)) throw EMidiSynthError();
}

void TMidiSynth::LoadInBackground() {
  if (!m_loaded && !m_loader.joinable()) m_loader = std::thread([this] { Load(); });
}

TMidiSynth::~TMidiSynth() {
  if (m_loader.joinable()) m_loader.join();
}

void TMidiSynth::Load() {
  SilenceFluidLog();
  KeepSampleLoadingOnThisThread();
  m_settings.reset(new_fluid_settings());
  if (m_settings) {
    fluid_settings_setnum(m_settings.get(), "synth.sample-rate", m_sampleRate);
    fluid_settings_setnum(m_settings.get(), "synth.gain", kSynthGain);
    // Our own lock serialises every call; one core keeps rendering on the caller's thread.
    fluid_settings_setint(m_settings.get(), "synth.threadsafe-api", 0);
    fluid_settings_setint(m_settings.get(), "synth.cpu-cores", 1);
    {
      // The library fills its shared tables (default modulators, conversions) inside the
      // first synthesizer's creation, and a second one created meanwhile would start
      // before they are filled: a note would then play louder on one than on the other.
      static std::mutex creation;
      const std::lock_guard lock(creation);
      m_synth.reset(new_fluid_synth(m_settings.get()));
    }
    if (m_synth && fluid_synth_sfload(m_synth.get(), m_path.c_str(), 1) == FLUID_FAILED)
      m_synth.reset();
  }
#ifdef __GLIBC__
  // The loader's scratch (megabytes, on this thread's own heap) goes back to the system
  // rather than waiting there for allocations that never come.
  malloc_trim(0);
#endif
  m_loaded = true;
}

bool TMidiSynth::EnsureLoaded() {
  if (m_loader.joinable()) m_loader.join();
  if (!m_loaded) Load();
  return m_synth != nullptr;
}

bool TMidiSynth::Ready() { return m_loaded && EnsureLoaded(); }

void TMidiSynth::Send(uint8_t status, uint8_t data1, uint8_t data2) {
  if (!EnsureLoaded()) return;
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

// A synthesizer not loaded yet has no note playing and every channel at power-on: both
// are then nothing to do.
void TMidiSynth::AllNotesOff() {
  if (Ready()) fluid_synth_all_notes_off(m_synth.get(), -1);
}

void TMidiSynth::Reset() {
  if (Ready()) fluid_synth_system_reset(m_synth.get());
}

void TMidiSynth::Render(float* out, int frames) {
  if (!EnsureLoaded()) {
    std::fill(out, out + 2 * static_cast<size_t>(std::max(frames, 0)), 0.0f);
    return;
  }
  fluid_synth_write_float(m_synth.get(), frames, out, 0, 2, out, 1, 2);
}
