// The sound card: an SDL audio device that pulls 16-bit stereo from a callback.
#include "device/OrlithAudioOutput.h"

#include <SDL.h>

#include "device/OrlithPlatform.h"

namespace {

constexpr int kBufferFrames =
    1024;  // About 23 ms: short enough for sound effects to feel immediate.

}  // namespace

TOrlithAudioOutput::TOrlithAudioOutput(int sampleRate, TPull pull)
    : m_quietLibraries(PlatformQuietSoundLibraries()), m_pull(std::move(pull)) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw EOrlithAudioOutputError(SDL_GetError());
  SDL_AudioSpec want{};
  want.freq = sampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kBufferFrames;
  want.callback = &TOrlithAudioOutput::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the card wants, so the
  // mixer always works at its own rate and format.
  m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (m_device == 0) {
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    throw EOrlithAudioOutputError(reason);
  }
  SDL_PauseAudioDevice(m_device, 0);
}

TOrlithAudioOutput::~TOrlithAudioOutput() {
  SDL_CloseAudioDevice(m_device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void TOrlithAudioOutput::Callback(void* self, uint8_t* stream, int bytes) {
  auto* output = static_cast<TOrlithAudioOutput*>(self);
  output->m_pull(reinterpret_cast<int16_t*>(stream), bytes / 4);
}
