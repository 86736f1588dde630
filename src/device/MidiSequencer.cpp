// Plays a MIDI song against a sample clock: exact tick position, tempo
// changes, speed and endless looping, the same with or without a synthesizer.
#include "device/MidiSequencer.h"

#include <algorithm>

TMidiSequencer::TMidiSequencer(std::shared_ptr<const TMidiFile> file, int sampleRate)
    : m_file(std::move(file)), m_sampleRate(sampleRate) {
  UpdateRate();
}

void TMidiSequencer::SetSpeed(int percent) {
  m_speed = std::max(1, percent);
  UpdateRate();
}

void TMidiSequencer::UpdateRate() {
  int64_t num, den;
  if (m_file->IsSmpte()) {
    // Ticks per second = frames per second x ticks per frame; "29" is 29.97.
    const int64_t fpsNum = m_file->SmpteFps() == 29 ? 30000 : m_file->SmpteFps();
    const int64_t fpsDen = m_file->SmpteFps() == 29 ? 1001 : 1;
    num = fpsNum * m_file->TicksPerQuarter() * m_speed;
    den = fpsDen * 100 * m_sampleRate;
  } else {
    // Ticks per second = division x 1000000 / tempo, scaled by speed / 100.
    num = int64_t(m_file->TicksPerQuarter()) * 10000 * m_speed;
    den = int64_t(m_tempo) * m_sampleRate;
  }
  // Keep the fraction of a tick already passed when the rate changes.
  m_frac = static_cast<int64_t>(static_cast<__int128>(m_frac) * den / m_rateDen);
  m_rateNum = num;
  m_rateDen = den;
}

int64_t TMidiSequencer::Tick() const {
  const int64_t length = m_file->Length();
  return length > 0 && m_tick >= length ? m_tick % length : m_tick;
}

bool TMidiSequencer::Looped() const { return m_looped || m_tick >= m_file->Length(); }

void TMidiSequencer::DispatchDue(TMidiSink* sink) {
  const std::vector<TMidiEvent>& events = m_file->Events();
  while (m_next < events.size() && events[m_next].Tick <= m_tick) {
    const TMidiEvent& event = events[m_next++];
    if (event.Kind == TMidiEvent::TKind::Tempo) {
      if (!m_file->IsSmpte() && event.Tempo != m_tempo) {
        m_tempo = event.Tempo;
        UpdateRate();
      }
    } else if (sink) {
      sink->Send(event.Status, event.Data1, event.Data2);
    }
  }
}

void TMidiSequencer::Wrap(TMidiSink* sink) {
  m_tick %= m_file->Length();
  m_next = 0;
  m_looped = true;
  if (m_tempo != TMidiFile::kDefaultTempo) {
    m_tempo = TMidiFile::kDefaultTempo;
    UpdateRate();
  }
  if (sink) sink->AllNotesOff();
}

int TMidiSequencer::Advance(int frames, TMidiSink* sink) {
  if (frames <= 0) return 0;
  const int64_t length = m_file->Length();
  if (length == 0) {
    // A song without duration plays its events once and counts as looping at once.
    DispatchDue(sink);
    m_looped = true;
    return frames;
  }
  // Events due at the present position go out before anything is rendered
  // past it; the end of the song starts it over first.
  DispatchDue(sink);
  if (m_tick >= length) {
    Wrap(sink);
    DispatchDue(sink);
  }
  const std::vector<TMidiEvent>& events = m_file->Events();
  const int64_t target = m_next < events.size() ? std::min(events[m_next].Tick, length) : length;
  // Samples until the position reaches target: ceil(((target - tick) x den - frac) / num).
  const __int128 need = static_cast<__int128>(target - m_tick) * m_rateDen - m_frac;
  const __int128 samples = (need + m_rateNum - 1) / m_rateNum;
  const int step = static_cast<int>(std::clamp<__int128>(samples, 1, frames));
  const __int128 passed = static_cast<__int128>(m_frac) + static_cast<__int128>(step) * m_rateNum;
  m_tick += static_cast<int64_t>(passed / m_rateDen);
  m_frac = static_cast<int64_t>(passed % m_rateDen);
  return step;
}
