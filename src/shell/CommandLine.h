// The player's command line: the editor's positional words and the options, and the
// scripted input of headless runs.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A bad command line (exit status 2); the message says what was wrong.
class ECommandLine : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A file written at the end of a frame tick: a screenshot or a state dump.
struct TScreenshotRequest {
  uint64_t Tick = 0;
  std::string File;
};
using TStateDumpRequest = TScreenshotRequest;

struct TCommandLine {
  // Words by position: "BattleTest"/"TestPlay", "HideTitle", "Window", the troop ID.
  std::vector<std::string> Words;
  std::string GameFolder;  // Empty: the default game.
  std::string RuntimePackage;
  std::optional<bool> FullScreen;  // --window / --fullscreen, over word 3.
  bool TestPlay = false;
  bool HideTitle = false;
  std::optional<std::string> BattleTestTroop;
  bool Help = false;
  bool Version = false;
  bool Headless = false;
  std::optional<uint64_t> Seed;
  std::optional<uint64_t> Frames;
  std::string InputFile;
  std::string RecordFile;  // --record: the session's input written as an input script.
  std::vector<TScreenshotRequest> Screenshots;
  std::string DumpState;
  std::vector<TStateDumpRequest> StateDumps;  // --dump-state-at, while the game runs.
  std::string AudioOut;
  std::string SoundFont;
  // The game's code page; empty: the game's talmor.ini "Encoding", else the code page
  // its texts look written in.
  std::string Encoding;
  // Decisions the player takes by itself (the guessed code page) are told on stderr.
  bool Verbose = false;
  // Words that mean nothing at their position: the program goes on without them.
  std::vector<std::string> Warnings;

  // The word at position (1..4), or empty.
  std::string Word(size_t position) const {
    return position >= 1 && position <= Words.size() ? Words[position - 1] : std::string();
  }
};

// Throws ECommandLine.
TCommandLine ParseCommandLine(int argc, const char* const* argv);
const char* CommandLineUsage();

// The key names of input scripts and the key codes they stand for.
const std::map<std::string, int>& InputScriptKeys();

// Keys held during ranges of frame ticks: lines "FROM[-TO] KEY[+KEY...]", "#" comments. A
// first line "# seed N" names the seed the script was recorded with.
class TScriptedInput {
public:
  TScriptedInput() = default;
  // Throws ECommandLine naming the line that is wrong.
  static TScriptedInput Parse(std::string_view text);
  // Throws ECommandLine naming the file when it cannot be read, or is not a regular file
  // of at most OrlithFileCap::kInputScript bytes.
  static TScriptedInput Load(const std::string& path);
  // The key codes held during a tick.
  std::set<int> KeysAt(uint64_t tick) const;
  // Every key the script ever holds.
  const std::set<int>& AllKeys() const { return m_allKeys; }
  // The last tick at which the script holds a key (0: none).
  uint64_t LastTick() const { return m_lastTick; }
  std::optional<uint64_t> Seed() const { return m_seed; }

private:
  // A run of ticks and its keys, one bit for each key name in the order of
  // InputScriptKeys: a long script takes 24 bytes a line.
  struct TRange {
    uint64_t From, To;
    uint32_t Keys;
  };
  // By From; m_reach[i] is the latest To of the ranges up to i, so that a tick's search
  // stops as soon as no earlier range can still hold it.
  std::vector<TRange> m_ranges;
  std::vector<uint64_t> m_reach;
  std::set<int> m_allKeys;
  uint64_t m_lastTick = 0;
  std::optional<uint64_t> m_seed;
};
