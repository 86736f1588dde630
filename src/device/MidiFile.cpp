// Standard MIDI file reader: merges every track into one list of timed events.
#include "device/MidiFile.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

uint32_t Le32(const uint8_t* p) {
  return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

bool HasTag(std::span<const uint8_t> bytes, size_t at, const char* tag) {
  return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

// A variable-length quantity of at most four bytes; none when it is cut off or longer.
std::optional<uint32_t> ReadVarLen(std::span<const uint8_t> data, size_t& pos) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos >= data.size()) return std::nullopt;
    const uint8_t b = data[pos++];
    value = (value << 7) | (b & 0x7F);
    if ((b & 0x80) == 0) return value;
  }
  return std::nullopt;
}

// The standard MIDI data inside a RIFF "RMID" wrapper, or the bytes themselves.
std::span<const uint8_t> UnwrapRmid(std::span<const uint8_t> bytes) {
  if (!HasTag(bytes, 0, "RIFF") || !HasTag(bytes, 8, "RMID")) return bytes;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const size_t size = Le32(bytes.data() + pos + 4);
    const size_t start = pos + 8;
    const size_t available = std::min(size, bytes.size() - start);
    if (HasTag(bytes, pos, "data")) return bytes.subspan(start, available);
    pos = start + available + (available & 1);
  }
  return {};
}

}  // namespace

bool TMidiFile::LooksLikeMidi(std::span<const uint8_t> bytes) {
  return HasTag(bytes, 0, "MThd") || (HasTag(bytes, 0, "RIFF") && HasTag(bytes, 8, "RMID"));
}

TMidiFile::TMidiFile(std::span<const uint8_t> bytes) {
  const std::span<const uint8_t> smf = UnwrapRmid(bytes);
  if (!HasTag(smf, 0, "MThd") || smf.size() < 14) throw EMidiFileError();
  const uint32_t headerSize = Be32(smf.data() + 4);
  if (headerSize < 6 || headerSize > smf.size() - 8) throw EMidiFileError();
  const int trackCount = (smf[10] << 8) | smf[11];
  const uint8_t divHigh = smf[12];
  const uint8_t divLow = smf[13];
  if (divHigh & 0x80) {
    m_smpteFps = -static_cast<int8_t>(divHigh);
    m_division = divLow;
    if (m_smpteFps != 24 && m_smpteFps != 25 && m_smpteFps != 29 && m_smpteFps != 30)
      throw EMidiFileError();
  } else {
    m_division = (divHigh << 8) | divLow;
  }
  if (m_division == 0) throw EMidiFileError();

  // Tracks are chunks "MTrk"; other chunks are skipped by their length, and a
  // length that runs past the end of the file is cut to what is there.
  size_t pos = 8 + headerSize;
  int tracksRead = 0;
  while (pos + 8 <= smf.size() && tracksRead < trackCount) {
    const size_t size = Be32(smf.data() + pos + 4);
    const size_t start = pos + 8;
    const size_t available = std::min(size, smf.size() - start);
    if (HasTag(smf, pos, "MTrk")) {
      ReadTrack(smf.subspan(start, available), m_events);
      ++tracksRead;
    }
    pos = start + available;
  }
  // Equal ticks keep the order of the tracks and, within a track, of the file.
  std::stable_sort(m_events.begin(), m_events.end(),
                   [](const TMidiEvent& a, const TMidiEvent& b) { return a.Tick < b.Tick; });
}

void TMidiFile::ReadTrack(std::span<const uint8_t> track, std::vector<TMidiEvent>& out) {
  size_t pos = 0;
  int64_t tick = 0;
  uint8_t running = 0;
  while (pos < track.size()) {
    const std::optional<uint32_t> delta = ReadVarLen(track, pos);
    if (!delta || pos >= track.size()) break;
    tick += *delta;
    const uint8_t lead = track[pos];
    if (lead == 0xFF) {
      if (++pos >= track.size()) break;
      const uint8_t type = track[pos++];
      const std::optional<uint32_t> length = ReadVarLen(track, pos);
      if (!length || *length > track.size() - pos) break;
      if (type == 0x2F) break;  // End of track.
      if (type == 0x51 && *length >= 3) {
        const uint32_t tempo =
            (uint32_t(track[pos]) << 16) | (uint32_t(track[pos + 1]) << 8) | track[pos + 2];
        // A tempo of zero would stop time; such an event is ignored.
        if (tempo != 0) {
          TMidiEvent event;
          event.Tick = tick;
          event.Kind = TMidiEvent::TKind::Tempo;
          event.Tempo = tempo;
          out.push_back(event);
        }
      }
      pos += *length;
      continue;  // Running status survives meta events: some files rely on it.
    }
    if (lead == 0xF0 || lead == 0xF7) {
      ++pos;
      const std::optional<uint32_t> length = ReadVarLen(track, pos);
      if (!length || *length > track.size() - pos) break;
      pos += *length;
      continue;
    }
    if (lead > 0xF0) break;  // System common and real-time bytes have no place in a file.
    uint8_t status = running;
    if (lead & 0x80) {
      status = lead;
      ++pos;
    }
    if (status == 0) break;  // A data byte with no status to run on.
    running = status;
    const size_t dataBytes =
        (status & 0xE0) == 0xC0 ? 1 : 2;  // Program and channel pressure take one.
    if (dataBytes > track.size() - pos) break;
    TMidiEvent event;
    event.Tick = tick;
    event.Status = status;
    event.Data1 = track[pos] & 0x7F;
    event.Data2 = dataBytes == 2 ? track[pos + 1] & 0x7F : 0;
    out.push_back(event);
    pos += dataBytes;
  }
  m_length = std::max(m_length, tick);
}
