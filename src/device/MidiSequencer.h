// Plays a MIDI song against a sample clock: exact tick position, tempo
// changes, speed and endless looping, the same with or without a synthesizer.
#pragma once

#include <cstdint>
#include <memory>

#include "device/MidiFile.h"

// Receives the channel messages of a playing song.
class TMidiSink {
public:
  virtual ~TMidiSink() = default;
  virtual void Send(uint8_t status, uint8_t data1, uint8_t data2) = 0;
  // The song starts over: notes still sounding are released.
  virtual void AllNotesOff() = 0;
};

// Time is counted in samples; the tick position is kept as an exact fraction
// (whole ticks plus a remainder over the current rate's denominator), so the
// same calls always give the same ticks whatever the block sizes.
class TMidiSequencer {
public:
  TMidiSequencer(std::shared_ptr<const TMidiFile> file, int sampleRate);

  // Speed in percent of the file's own tempo (1 or more); takes effect at
  // the current position.
  void SetSpeed(int percent);

  // Sends the events due at the current position to sink (may be null), then
  // moves time forward by at most `frames` samples, stopping early where the
  // next event or the end of the song falls so that the caller can render the
  // synthesizer up to that point. Returns the samples advanced: at least 1
  // when frames >= 1.
  int Advance(int frames, TMidiSink* sink);

  // Position in the current pass through the song, below Length: the end of
  // the song already counts as the start of the next pass.
  int64_t Tick() const;
  // The song has reached its end (and so started again) at least once.
  bool Looped() const;

private:
  void DispatchDue(TMidiSink* sink);
  void UpdateRate();
  void Wrap(TMidiSink* sink);

  std::shared_ptr<const TMidiFile> m_file;
  int m_sampleRate;
  int m_speed = 100;
  uint32_t m_tempo = TMidiFile::kDefaultTempo;
  size_t m_next = 0;  // Index of the next event to send.
  int64_t m_tick = 0;
  // Ticks per sample = m_rateNum / m_rateDen; m_frac < m_rateDen is the
  // part of a tick already passed.
  int64_t m_rateNum = 1;
  int64_t m_rateDen = 1;
  int64_t m_frac = 0;
  bool m_looped = false;
};
