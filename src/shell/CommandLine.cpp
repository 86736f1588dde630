// The player's command line: the editor's positional words and the options, and the
// scripted input of headless runs.
#include "shell/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "device/OrlithFileRead.h"
#include "device/OrlithHost.h"

namespace {

// Succeeds only when the whole text is one unsigned decimal number: from_chars rejects a sign or
// leading space, the end check rejects trailing text such as "12x", and a value too large for 64
// bits fails with result_out_of_range.
bool ParseNumber(const std::string& text, uint64_t& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// The option's name goes into the message; for example, "--frames 0" throws "--frames: not a
// number of at least 1: 0".
uint64_t Number(const std::string& option, const std::string& text, uint64_t minimum) {
  uint64_t value = 0;
  if (!ParseNumber(text, value) || value < minimum)
    throw ECommandLine(option + ": not a number of at least " + std::to_string(minimum) + ": " +
                       text);
  return value;
}

}  // namespace

// The map is ordered by name, and that order gives each key its bit in TScriptedInput's ranges:
// cancel is bit 0, ctrl bit 1 and so on, up to up at bit 12. Adding a name moves the bits of every
// name after it, and at most 32 names fit in the mask.
const std::map<std::string, int>& InputScriptKeys() {
  static const std::map<std::string, int> keys = {
      {"up", VirtualKey::Up},       {"down", VirtualKey::Down},      {"left", VirtualKey::Left},
      {"right", VirtualKey::Right}, {"decision", VirtualKey::Space}, {"cancel", VirtualKey::Escape},
      {"shift", VirtualKey::Shift}, {"ctrl", VirtualKey::Control},   {"f4", VirtualKey::F4},
      {"f5", VirtualKey::F5},       {"f9", VirtualKey::F9},          {"f10", VirtualKey::F10},
      {"f12", VirtualKey::F12}};
  return keys;
}

const char* CommandLineUsage() {
  return "usage: talmor [WORD1 [WORD2 [WORD3 [WORD4]]]] [options]\n"
         "  words: BattleTest|TestPlay, HideTitle, Window, troop ID (battle test)\n"
         "  --game DIR            the game folder (default: the current folder when it holds\n"
         "                        data/$$$.b; else a chooser of the games found in the\n"
         "                        current folder, in ~/Games (and their sub-folders) and\n"
         "                        the bundled demo; with --headless, the bundled demo)\n"
         "  --rtp DIR             the runtime package folder\n"
         "  --encoding NAME       the code page of the game's texts (default: \"Encoding\" in\n"
         "                        the game's talmor.ini, else guessed from its texts)\n"
         "  --window, --fullscreen\n"
         "  --test-play, --hide-title, --battle-test TROOP\n"
         "  --headless            no window, no audio device, a virtual frame clock\n"
         "  --seed N              seed of the random generator\n"
         "  --frames N            end after N frame ticks\n"
         "  --input FILE          scripted input: lines FROM[-TO] KEY[+KEY...]; in a window it\n"
         "                        plays at real speed and the keyboard waits until it ends\n"
         "  --record FILE         the session's input written as such a script\n"
         "  --screenshot N:FILE   the screen at the end of tick N as a PNG (repeatable)\n"
         "  --dump-state FILE     the game state at exit as JSON\n"
         "  --dump-state-at N:FILE  the game state at the end of tick N (repeatable)\n"
         "  --audio-out FILE      with --headless, everything played as a WAVE file\n"
         "  --soundfont FILE      the General MIDI soundfont for MIDI music\n"
         "  --verbose             say on standard error what the player decided and why\n"
         "  --help, --version\n";
}

// argv[0] is skipped. An argument that does not start with "--" is a positional word, up to four
// of them. Later options overwrite earlier ones.
TCommandLine ParseCommandLine(int argc, const char* const* argv) {
  TCommandLine line;
  for (int index = 1; index < argc; ++index) {
    std::string argument = argv[index];
    if (argument.rfind("--", 0) != 0) {
      if (line.Words.size() == 4) throw ECommandLine("too many words: " + argument);
      line.Words.push_back(argument);
      continue;
    }
    std::optional<std::string> attached;
    // The value is split off at the first '='. For example, "--seed=5" becomes option "--seed"
    // with value "5", and "--window=" leaves an empty attached value, which flag() rejects.
    if (const size_t equals = argument.find('='); equals != std::string::npos) {
      attached = argument.substr(equals + 1);
      argument.resize(equals);
    }
    // Without an attached value, the next argument is taken and index moves past it, so that
    // argument is never read as a word. An option that comes last with no value throws.
    const auto value = [&]() -> std::string {
      if (attached) return *attached;
      if (index + 1 >= argc) throw ECommandLine(argument + " needs a value");
      return argv[++index];
    };
    const auto flag = [&] {
      if (attached) throw ECommandLine(argument + " takes no value");
    };
    if (argument == "--game") line.GameFolder = value();
    else if (argument == "--rtp") line.RuntimePackage = value();
    else if (argument == "--encoding") line.Encoding = value();
    else if (argument == "--window") {
      flag();
      line.FullScreen = false;
    } else if (argument == "--fullscreen") {
      flag();
      line.FullScreen = true;
    } else if (argument == "--test-play") {
      flag();
      line.TestPlay = true;
    } else if (argument == "--hide-title") {
      flag();
      line.HideTitle = true;
    } else if (argument == "--battle-test") line.BattleTestTroop = value();
    else if (argument == "--help") {
      flag();
      line.Help = true;
    } else if (argument == "--version") {
      flag();
      line.Version = true;
    } else if (argument == "--headless") {
      flag();
      line.Headless = true;
    } else if (argument == "--verbose") {
      flag();
      line.Verbose = true;
    } else if (argument == "--seed") line.Seed = Number(argument, value(), 0);
    else if (argument == "--frames") line.Frames = Number(argument, value(), 1);
    else if (argument == "--input") line.InputFile = value();
    else if (argument == "--record") line.RecordFile = value();
    else if (argument == "--dump-state") line.DumpState = value();
    else if (argument == "--audio-out") line.AudioOut = value();
    else if (argument == "--soundfont") line.SoundFont = value();
    else if (argument == "--screenshot" || argument == "--dump-state-at") {
      // The request is split at its first colon, so the file name may hold more colons. For
      // example, "120:shot.png" asks for tick 120. "shot.png", "120:" and "0:x" are all rejected.
      const bool screenshot = argument == "--screenshot";
      const std::string request = value();
      const size_t colon = request.find(':');
      if (colon == std::string::npos || colon + 1 == request.size())
        throw ECommandLine(argument + (screenshot ? " needs N:FILE.png: " : " needs N:FILE: ") +
                           request);
      (screenshot ? line.Screenshots : line.StateDumps)
          .push_back({Number(argument, request.substr(0, colon), 1), request.substr(colon + 1)});
    } else {
      throw ECommandLine("unknown option: " + argument);
    }
  }
  // The editor's words by position; a word elsewhere, or another word, has no effect.
  static const std::vector<std::vector<std::string>> kKnownWords = {
      {"BattleTest", "TestPlay"}, {"HideTitle"}, {"Window"}};
  // Only the first three positions are checked; word 4, the troop ID, is free text. A mismatch
  // only adds a warning.
  for (size_t position = 0; position < line.Words.size() && position < kKnownWords.size();
       ++position) {
    const std::vector<std::string>& known = kKnownWords[position];
    if (std::find(known.begin(), known.end(), line.Words[position]) != known.end()) continue;
    std::string expected;
    // The alternatives are joined with " or ", for example "BattleTest or TestPlay".
    for (const std::string& word : known) expected += (expected.empty() ? "" : " or ") + word;
    line.Warnings.push_back("word " + std::to_string(position + 1) + " \"" + line.Words[position] +
                            "\" means nothing (expected " + expected + "): ignored");
  }
  // This is checked after every argument has been read, so the two options may come in either
  // order.
  if (!line.AudioOut.empty() && !line.Headless) throw ECommandLine("--audio-out needs --headless");
  return line;
}

namespace {

// The words of a line, split at white space.
std::vector<std::string_view> Words(std::string_view line) {
  // The views point into the given line and must not outlive it.
  std::vector<std::string_view> words;
  // The characters tab through carriage return count as white space, so a CRLF line loses its
  // '\r'.
  const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && space(line[at])) ++at;
    const size_t start = at;
    while (at < line.size() && !space(line[at])) ++at;
    // This skips the empty word that trailing white space would otherwise produce.
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

}  // namespace

// Lines are numbered from 1 for the error messages. A last line with no newline is still read, and
// a final newline adds no extra line.
TScriptedInput TScriptedInput::Parse(std::string_view text) {
  TScriptedInput script;
  int number = 0;
  // Read in place, a line at a time: a long script is not copied.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (number == 1) {
      uint64_t seed = 0;
      const std::vector<std::string_view> words = Words(line);
      if (words.size() == 3 && words[0] == "#" && words[1] == "seed" &&
          ParseNumber(std::string(words[2]), seed))
        script.m_seed = seed;
    }
    // Everything from '#' on is dropped, so a comment may follow an entry, as in "10 up # walk".
    if (const size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    const std::vector<std::string_view> words = Words(line);
    if (words.empty()) continue;
    const auto fail = [&](const std::string& why) {
      return ECommandLine("input line " + std::to_string(number) + ": " + why);
    };
    // Keys are joined with '+', not spaces, so "10 up down" fails here.
    if (words.size() != 2) throw fail("expected FROM[-TO] KEY[+KEY...]");
    const std::string range(words[0]);
    const std::string_view keys = words[1];
    TRange entry{};
    // "30-45" gives ticks 30 to 45, and "30" gives From = To = 30. "0", "-5", "30-" and "45-30"
    // all fail, because the missing or empty part does not parse or the order is wrong.
    const size_t dash = range.find('-');
    if (!ParseNumber(range.substr(0, dash), entry.From) || entry.From < 1)
      throw fail("bad tick " + range);
    entry.To = entry.From;
    if (dash != std::string::npos &&
        (!ParseNumber(range.substr(dash + 1), entry.To) || entry.To < entry.From))
      throw fail("bad tick range " + range);
    // The loop runs while from <= size, so an empty name after a trailing '+' (as in "up+") is
    // looked up and rejected as unknown key "". A repeated name sets the same bit again.
    for (size_t from = 0; from <= keys.size();) {
      size_t plus = keys.find('+', from);
      if (plus == std::string_view::npos) plus = keys.size();
      const std::string name(keys.substr(from, plus - from));
      from = plus + 1;
      const auto key = InputScriptKeys().find(name);
      if (key == InputScriptKeys().end()) throw fail("unknown key " + name);
      entry.Keys |= 1u << std::distance(InputScriptKeys().begin(), key);
      script.m_allKeys.insert(key->second);
    }
    if (entry.Keys == 0) throw fail("no key");
    script.m_lastTick = std::max(script.m_lastTick, entry.To);
    script.m_ranges.push_back(entry);
  }
  // Ranges are sorted by From. The stable sort keeps the file order among ranges with the same
  // start, and KeysAt ORs their keys anyway.
  std::stable_sort(script.m_ranges.begin(), script.m_ranges.end(),
                   [](const TRange& a, const TRange& b) { return a.From < b.From; });
  script.m_reach.reserve(script.m_ranges.size());
  // m_reach holds the running maximum of To. For example, ranges 1-3, 5-6 and 10-12 give 3, 6, 12,
  // and ranges 1-100, 5-6, 10-12 give 100, 100, 100.
  for (const TRange& range : script.m_ranges)
    script.m_reach.push_back(
        std::max(range.To, script.m_reach.empty() ? 0 : script.m_reach.back()));
  return script;
}

TScriptedInput TScriptedInput::Load(const std::string& path) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadRegularFile(path, OrlithFileCap::kInputScript);
  } catch (const EOrlithFileError& error) {
    throw ECommandLine("cannot read the input file " + path + ": " + error.what());
  }
  try {
    // The view lasts only for this call; the returned script keeps numbers and key codes, not
    // views into bytes.
    return Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const ECommandLine& error) {
    throw ECommandLine(path + ": " + error.what());
  }
}

// i counts the ranges whose From is at most the tick. The walk goes backward only while the
// running maximum of To still reaches the tick. For example, with 1-3, 5-6, 10-12 and tick 11, i
// starts at 3, range 10-12 adds its keys, and m_reach[1] = 6 stops the walk. With tick 4,
// m_reach[0] = 3 stops it at once, giving no keys. Tick 0 finds no range.
std::set<int> TScriptedInput::KeysAt(uint64_t tick) const {
  uint32_t held = 0;
  // The ranges that start by the tick, latest first, while one could still reach it.
  size_t i =
      size_t(std::upper_bound(m_ranges.begin(), m_ranges.end(), tick,
                              [](uint64_t t, const TRange& range) { return t < range.From; }) -
             m_ranges.begin());
  while (i > 0 && m_reach[i - 1] >= tick) {
    --i;
    if (m_ranges[i].To >= tick) held |= m_ranges[i].Keys;
  }
  // The bits are turned back into key codes in the same map order that Parse used to assign them.
  std::set<int> keys;
  int bit = 0;
  for (const auto& [name, code] : InputScriptKeys())
    if (held & (1u << bit++)) keys.insert(code);
  return keys;
}
