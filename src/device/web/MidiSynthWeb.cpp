// The General MIDI synthesizer of the page: the same synthesizer compiled for the browser
// (the page loads it as the script "JSSynth"), driven event by event by our sequencer and
// rendered into our mixer, so that timing, tempo and fades stay ours. Each TMidiSynth owns
// one synthesizer of that script, known to it by a number.
#include "device/MidiSynth.h"

#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "device/SoundFontFile.h"

namespace {

// Loud enough to sit beside full-scale sound effects without clipping at once.
constexpr double kSynthGain = 0.4;

// A new synthesizer with the soundfont read from our file system; 0 when the page has no
// synthesizer script or the soundfont does not load.
EM_JS(int, WebSynthCreate, (const char* path, int sampleRate, double gain), {
  const JSSynth = globalThis.JSSynth;
  if (!JSSynth || !globalThis.talmorSynthReady) return 0;
  try {
    const synth = new JSSynth.Synthesizer();
    synth.init(sampleRate, { initialGain: gain });
    synth.loadSFont(FS.readFile(UTF8ToString(path)).buffer).catch((error) => {
      console.error("talmor: soundfont:", error);
    });
    Module.talmorSynths = Module.talmorSynths || [null];
    Module.talmorSynths.push(synth);
    return Module.talmorSynths.length - 1;
  } catch (error) {
    console.error("talmor: synthesizer:", error);
    return 0;
  }
});

EM_JS(void, WebSynthDelete, (int handle), {
  const synth = Module.talmorSynths[handle];
  if (synth) synth.close();
  Module.talmorSynths[handle] = null;
});

EM_JS(void, WebSynthSend, (int handle, int status, int data1, int data2), {
  const synth = Module.talmorSynths[handle];
  const channel = status & 15;
  switch (status & 0xF0) {
    case 0x80: synth.midiNoteOff(channel, data1); break;
    case 0x90: if (data2 === 0) synth.midiNoteOff(channel, data1); else synth.midiNoteOn(channel, data1, data2); break;
    case 0xA0: synth.midiKeyPressure(channel, data1, data2); break;
    case 0xB0: synth.midiControl(channel, data1, data2); break;
    case 0xC0: synth.midiProgramChange(channel, data1); break;
    case 0xD0: synth.midiChannelPressure(channel, data1); break;
    case 0xE0: synth.midiPitchBend(channel, data1 | (data2 << 7)); break;
  }
});

EM_JS(void, WebSynthAllNotesOff, (int handle), { Module.talmorSynths[handle].midiAllNotesOff(); });

EM_JS(void, WebSynthReset, (int handle), { Module.talmorSynths[handle].midiSystemReset(); });

// Renders frames as interleaved stereo into our memory at `out`.
EM_JS(void, WebSynthRender, (int handle, float* out, int frames), {
  const synth = Module.talmorSynths[handle];
  if (!Module.talmorRenderLeft || Module.talmorRenderLeft.length < frames) {
    Module.talmorRenderLeft = new Float32Array(frames);
    Module.talmorRenderRight = new Float32Array(frames);
  }
  const left = Module.talmorRenderLeft.subarray(0, frames), right = Module.talmorRenderRight.subarray(0, frames);
  synth.render([left, right]);
  const base = out >> 2;
  for (let i = 0; i < frames; ++i) {
    HEAPF32[base + 2 * i] = left[i];
    HEAPF32[base + 2 * i + 1] = right[i];
  }
});

}  // namespace

// The page's synthesizer is no library object: the handles below stay empty.
void TMidiSynth::TSettingsDeleter::operator()(_fluid_hashtable_t*) const {}
void TMidiSynth::TSynthDeleter::operator()(_fluid_synth_t*) const {}

namespace {
// The script's synthesizer of each TMidiSynth, by address: the class's members are the
// desktop library's handles.
struct TWebSynths {
  std::vector<std::pair<const TMidiSynth*, int>> Handles;
  int& Of(const TMidiSynth* synth) {
    for (auto& [owner, handle] : Handles)
      if (owner == synth) return handle;
    Handles.emplace_back(synth, 0);
    return Handles.back().second;
  }
  void Forget(const TMidiSynth* synth) {
    std::erase_if(Handles, [synth](const auto& entry) { return entry.first == synth; });
  }
};
TWebSynths& WebSynths() {
  static TWebSynths synths;
  return synths;
}
}  // namespace

TMidiSynth::TMidiSynth(const std::string& soundFontPath, int sampleRate)
    : m_path(soundFontPath), m_sampleRate(sampleRate) {
  if (!LooksLikeSoundFont(soundFontPath)) throw EMidiSynthError();
}

// The page loads its soundfont when it is first used.
void TMidiSynth::LoadInBackground() {}

TMidiSynth::~TMidiSynth() {
  if (const int handle = WebSynths().Of(this)) WebSynthDelete(handle);
  WebSynths().Forget(this);
}

void TMidiSynth::Load() {
  WebSynths().Of(this) = WebSynthCreate(m_path.c_str(), m_sampleRate, kSynthGain);
  m_loaded = true;
}

bool TMidiSynth::EnsureLoaded() {
  if (!m_loaded) Load();
  return WebSynths().Of(this) != 0;
}

bool TMidiSynth::Ready() { return m_loaded && EnsureLoaded(); }

void TMidiSynth::Send(uint8_t status, uint8_t data1, uint8_t data2) {
  if (EnsureLoaded()) WebSynthSend(WebSynths().Of(this), status, data1, data2);
}

void TMidiSynth::AllNotesOff() {
  if (Ready()) WebSynthAllNotesOff(WebSynths().Of(this));
}

void TMidiSynth::Reset() {
  if (Ready()) WebSynthReset(WebSynths().Of(this));
}

void TMidiSynth::Render(float* out, int frames) {
  if (frames <= 0) return;
  if (!EnsureLoaded()) {
    std::fill(out, out + 2 * static_cast<size_t>(frames), 0.0f);
    return;
  }
  WebSynthRender(WebSynths().Of(this), out, frames);
}
