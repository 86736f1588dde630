/*
 * Tests how the player's command line becomes a TCommandLine and how an input script becomes a
 * TScriptedInput; every rejected form must throw ECommandLine. The Parse helper feeds words
 * through ParseCommandLine as argv, and the tests read back the positional words, option fields
 * and tick:file lists. The script tests give tick ranges and key names, then ask KeysAt for single
 * ticks. The last test checks that Load refuses FIFOs, devices and oversized files with exact
 * messages.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "device/OrlithHost.h"
#include "shell/CommandLine.h"

namespace {

// Puts a program name first so the words land at argv[1] onward, as in a real start; argc is taken
// after the insert so it counts that name.
TCommandLine Parse(std::vector<const char*> words) {
  words.insert(words.begin(), "talmor");
  return ParseCommandLine(static_cast<int>(words.size()), words.data());
}

TEST(CommandLine, WordsByPositionAndOptions) {
  // The tick:file values split at the first colon only: "20:b:c.png" gives tick 20 and file
  // "b:c.png", and the "=" form "40:s:40.json" gives 40 and "s:40.json".
  const TCommandLine line =
      Parse({"TestPlay",   "HideTitle",       "Window",      "--game",
             "/g",         "--rtp=/r",        "--headless",  "--seed",
             "42",         "--frames",        "600",         "--input",
             "in.txt",     "--screenshot",    "10:a.png",    "--screenshot",
             "20:b:c.png", "--dump-state",    "d.json",      "--audio-out",
             "o.wav",      "--dump-state-at", "30:s30.json", "--dump-state-at=40:s:40.json"});
  EXPECT_EQ(line.Word(1), "TestPlay");
  EXPECT_EQ(line.Word(2), "HideTitle");
  EXPECT_EQ(line.Word(3), "Window");
  // Asking for a word past those given yields an empty string rather than throwing.
  EXPECT_EQ(line.Word(4), "");
  EXPECT_EQ(line.GameFolder, "/g");
  EXPECT_EQ(line.RuntimePackage, "/r");
  EXPECT_TRUE(line.Headless);
  EXPECT_EQ(line.Seed, 42u);
  EXPECT_EQ(line.Frames, 600u);
  EXPECT_EQ(line.InputFile, "in.txt");
  ASSERT_EQ(line.Screenshots.size(), 2u);
  EXPECT_EQ(line.Screenshots[1].Tick, 20u);
  EXPECT_EQ(line.Screenshots[1].File, "b:c.png");
  EXPECT_EQ(line.DumpState, "d.json");
  EXPECT_EQ(line.AudioOut, "o.wav");
  ASSERT_EQ(line.StateDumps.size(), 2u);
  EXPECT_EQ(line.StateDumps[0].Tick, 30u);
  EXPECT_EQ(line.StateDumps[0].File, "s30.json");
  EXPECT_EQ(line.StateDumps[1].Tick, 40u);
  EXPECT_EQ(line.StateDumps[1].File, "s:40.json");
  // FullScreen stays unset when no fullscreen option is given.
  EXPECT_FALSE(line.FullScreen.has_value());

  // The option spellings set the same flags as the positional words, and the battle test's troop
  // stays the text "12".
  const TCommandLine battle =
      Parse({"--battle-test", "12", "--fullscreen", "--test-play", "--hide-title"});
  EXPECT_EQ(battle.BattleTestTroop, "12");
  EXPECT_EQ(battle.FullScreen, true);
  EXPECT_TRUE(battle.TestPlay);
  EXPECT_TRUE(battle.HideTitle);
  EXPECT_TRUE(Parse({"--help"}).Help);
  EXPECT_TRUE(Parse({"--version"}).Version);
}

TEST(CommandLine, BadCommandLines) {
  // Each entry is rejected for its own reason: an unknown option, too many words, a missing or
  // non-numeric value, a zero frame count or dump tick, a negative seed, a screenshot with no
  // colon, a bad tick or an empty file, a value on a flag, audio output without headless, or a
  // record option with no file.
  const std::vector<std::vector<const char*>> bad = {
      {"--bogus"},
      {"a", "b", "c", "d", "e"},
      {"--game"},
      {"--frames", "0"},
      {"--frames", "ten"},
      {"--seed", "-1"},
      {"--screenshot", "10"},
      {"--screenshot", "x:a.png"},
      {"--screenshot", "5:"},
      {"--dump-state-at", "0:s.json"},
      {"--dump-state-at", "s.json"},
      {"--window=yes"},
      {"--audio-out", "o.wav"},  // Only headless runs write the mix.
      {"--record"},
  };
  for (const auto& words : bad) {
    // Names the failing entry by its first word.
    SCOPED_TRACE(words.front());
    EXPECT_THROW(Parse(words), ECommandLine);
  }
}

TEST(ScriptedInput, RangesKeysAndComments) {
  const TScriptedInput script = TScriptedInput::Parse(
      "# a comment\n"
      "5 decision\n"
      "  10-12 up+shift   # held three ticks\n"
      "\n"
      "12-20 f12\n");
  // Ranges are inclusive, so "10-12" and "12-20" share tick 12, and that tick holds up, shift and
  // f12. A single tick such as "5" covers only that tick. Comments, blank lines and leading spaces
  // are skipped.
  EXPECT_TRUE(script.KeysAt(4).empty());
  EXPECT_EQ(script.KeysAt(5), (std::set<int>{VirtualKey::Space}));
  EXPECT_TRUE(script.KeysAt(6).empty());
  EXPECT_EQ(script.KeysAt(10), (std::set<int>{VirtualKey::Up, VirtualKey::Shift}));
  EXPECT_EQ(script.KeysAt(12), (std::set<int>{VirtualKey::Up, VirtualKey::Shift, VirtualKey::F12}));
  EXPECT_EQ(script.KeysAt(20), (std::set<int>{VirtualKey::F12}));
  EXPECT_TRUE(script.KeysAt(21).empty());
  // Counts the distinct keys across the script: space, up, shift and f12 make 4.
  EXPECT_EQ(script.AllKeys().size(), 4u);

  const TScriptedInput every =
      TScriptedInput::Parse("1 up+down+left+right+decision+cancel+shift+ctrl+f4+f5+f9+f10+f12");
  // Each of the 13 key names maps to a different key.
  EXPECT_EQ(every.KeysAt(1).size(), 13u);

  for (const char* bad :
       {"0 up", "5", "5 jump", "7-6 up", "x up", "5 up down", "5 up+", "3-x up"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(TScriptedInput::Parse(bad), ECommandLine);
  }
  EXPECT_THROW(TScriptedInput::Load("/nonexistent/talmor/input.txt"), ECommandLine);
}

// Ranges that overlap and come in any order: each tick holds the keys of every range
// that covers it.
TEST(ScriptedInput, OverlappingRangesInAnyOrder) {
  using namespace VirtualKey;
  // The ranges are given out of order. Tick 55 lies in 50-60, 1-100 and 55, so it holds up, shift
  // and space.
  const TScriptedInput script =
      TScriptedInput::Parse("50-60 up\n1-100 shift\n55 decision\n10-20 left\n12 right\n");
  const std::pair<uint64_t, std::set<int>> expected[] = {{1, {Shift}},
                                                         {10, {Shift, Left}},
                                                         {12, {Shift, Left, Right}},
                                                         {21, {Shift}},
                                                         {55, {Shift, Up, Space}},
                                                         {60, {Shift, Up}},
                                                         {100, {Shift}},
                                                         {101, {}}};
  for (const auto& [tick, keys] : expected) EXPECT_EQ(script.KeysAt(tick), keys) << tick;
  // LastTick is the largest range end, 100 here, though that range is not written last.
  EXPECT_EQ(script.LastTick(), 100u);
}

// The input script is read as the player reads its files: a FIFO or a device is refused
// without waiting or reading, and so is a file past the script's cap, unread.
TEST(ScriptedInput, OnlyRegularFilesOfAScriptsSizeAreRead) {
  // The process id in the folder name keeps parallel runs apart.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("talmor_script_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::ofstream(folder / "huge") << "1 up\n";
  // Makes the file one byte past 16 MiB, the smallest size that must hit the cap.
  std::filesystem::resize_file(folder / "huge", (uint64_t{16} << 20) + 1);
  const std::pair<std::string, std::string> cases[] = {
      {(folder / "fifo").string(), "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {(folder / "huge").string(), "file too large (over 16 MB)"}};
  for (const auto& [path, reason] : cases) {
    try {
      TScriptedInput::Load(path);
      // Reached only if Load returned instead of refusing the file.
      ADD_FAILURE() << path << " was read";
    } catch (const ECommandLine& error) {
      EXPECT_EQ(std::string(error.what()), "cannot read the input file " + path + ": " + reason);
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
