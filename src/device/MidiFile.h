// Standard MIDI file reader: merges every track into one list of timed events.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

// A file that cannot be read as MIDI music.
class EMidiFileError : public std::runtime_error {
public:
  EMidiFileError() : std::runtime_error(kMessage) {}
  static constexpr const char* kMessage = "Invalid MIDI file";
};

struct TMidiEvent {
  enum class TKind : uint8_t { Channel, Tempo };
  int64_t Tick = 0;  // Absolute, from the start of the song.
  TKind Kind = TKind::Channel;
  uint8_t Status = 0;  // Channel: 0x80..0xEF with the channel in the low nibble.
  uint8_t Data1 = 0;
  uint8_t Data2 = 0;
  uint32_t Tempo = 0;  // Tempo: microseconds per quarter note, never 0.
};

// The song as the sequencer plays it. Time base: either ticks per quarter
// note (tempo events then set the speed) or SMPTE frames, where ticks run at
// a fixed rate of FramesPerSecond x TicksPerFrame.
class TMidiFile {
public:
  static constexpr uint32_t kDefaultTempo = 500000;  // 120 quarter notes a minute.

  // Throws EMidiFileError when the header is missing or unusable. Damage
  // inside a track is tolerated: the track ends at the first event that
  // cannot be read, as many hand-edited files need.
  explicit TMidiFile(std::span<const uint8_t> bytes);

  const std::vector<TMidiEvent>& Events() const { return m_events; }
  // The tick at which the song ends and starts again: the latest end of a track.
  int64_t Length() const { return m_length; }
  bool IsSmpte() const { return m_smpteFps != 0; }
  int TicksPerQuarter() const { return m_division; }  // Ticks per frame for SMPTE.
  int SmpteFps() const { return m_smpteFps; }         // 24, 25, 29 (29.97 drop-frame) or 30.

  // True when the bytes start like a MIDI file ("MThd", or RIFF "RMID").
  static bool LooksLikeMidi(std::span<const uint8_t> bytes);

private:
  void ReadTrack(std::span<const uint8_t> track, std::vector<TMidiEvent>& out);

  std::vector<TMidiEvent> m_events;
  int64_t m_length = 0;
  int m_division = 0;
  int m_smpteFps = 0;
};
