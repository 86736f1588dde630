// Recording and replaying input: the script writer, and the keys latched per tick.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "device/OrlithNullHost.h"
#include "fixtures/FileText.h"
#include "shell/InputTape.h"

namespace fs = std::filesystem;

namespace {

fs::path Scratch(const char* name) {
  return fs::temp_directory_path() / ("talmor_tape_" + std::to_string(::getpid()) + "_" + name);
}

TInputTapeHost::TKeyTable DefaultTable() {
  int keys[InputButton::kCount][TMultiInput::kKeysPerButton];
  TMultiInput::DefaultKeys(keys);
  TInputTapeHost::TKeyTable table{};
  for (int button = 0; button < InputButton::kCount; ++button)
    for (int slot = 0; slot < TMultiInput::kKeysPerButton; ++slot)
      table[button][slot] = keys[button][slot];
  return table;
}

// Records what the display would see of the listener's key events.
struct KeyLog : TOrlithHostListener {
  std::vector<int> Keys;
  void OnKeyDown(int key, bool) override { Keys.push_back(key); }
  void OnCloseRequest() override {}
  void OnExpose() override {}
};

TEST(InputScriptWriter, RunsOfEqualKeysBecomeLinesThatReadBackTickForTick) {
  using namespace VirtualKey;
  const std::vector<std::set<int>> ticks = {
      {},
      {Space},
      {Space},
      {Up, Shift},
      {Up, Shift},
      {Up, Shift},
      {},
      {},
      {F12},
      {Up, Tab},  // Tab has no script name: the tick records Up
                  // alone...
      {Up},       // ...and so continues the same run.
      {Escape},
  };
  const fs::path path = Scratch("writer.txt");
  {
    TInputScriptWriter writer(path.string(), 1234);
    for (size_t tick = 0; tick < ticks.size(); ++tick) writer.Record(tick + 1, ticks[tick]);
  }
  EXPECT_EQ(ReadFile(path),
            "# seed 1234\n"
            "2-3 decision\n"
            "4-6 shift+up\n"
            "9 f12\n"
            "10-11 up\n"
            "12 cancel\n");
  const TScriptedInput script = TScriptedInput::Load(path.string());
  EXPECT_EQ(script.Seed(), 1234u);
  EXPECT_EQ(script.LastTick(), 12u);
  for (size_t tick = 0; tick < ticks.size(); ++tick) {
    std::set<int> expected = ticks[tick];
    expected.erase(Tab);
    EXPECT_EQ(script.KeysAt(tick + 1), expected) << tick + 1;
  }
  fs::remove(path);
  EXPECT_THROW(TInputScriptWriter("/nonexistent/talmor/record.txt", 1), ECommandLine);
  EXPECT_FALSE(TScriptedInput::Parse("5 up\n# seed 9\n").Seed().has_value());  // First line only.
}

TEST(InputTapeHost, LatchesTheRealKeysAsScriptKeysOncePerTick) {
  using namespace VirtualKey;
  TOrlithNullHost window;
  TInputTapeHost::TKeyTable table = DefaultTable();
  table[InputButton::Up][7] = 'W';  // A key of the player's own choosing.
  TInputTapeHost tape(window, table, nullptr);
  KeyLog display;
  TOrlithHost& game = tape.GameKeys();

  // Keys of the table become the button's script key; Shift and F9 are read as they are.
  window.SetKeyDown('W', true);
  window.SetKeyDown('Z', true);
  window.SetKeyDown(Shift, true);
  tape.ProcessEvents(display);
  tape.Latch(1);
  EXPECT_EQ(tape.Latched(), (std::set<int>{Up, Space, Shift}));
  EXPECT_TRUE(game.IsKeyDown(Up));
  EXPECT_FALSE(game.IsKeyDown('W'));

  // A key tapped between two ticks counts at the next one, and only there.
  window.SetKeyDown('W', false);
  window.SetKeyDown('Z', false);
  window.SetKeyDown(Shift, false);
  window.SetKeyDown(Escape, true);
  window.SetKeyDown(Escape, false);
  tape.ProcessEvents(display);
  tape.Latch(2);
  EXPECT_EQ(tape.Latched(), (std::set<int>{Escape}));
  tape.Latch(3);
  EXPECT_TRUE(tape.Latched().empty());

  // Alt turns the table off; the gamepad counts; in the background nothing is held.
  window.SetKeyDown(Alt, true);
  window.SetKeyDown(Enter, true);
  window.SetJoystick(true, {0, 32767, 2});
  tape.ProcessEvents(display);
  tape.Latch(4);
  EXPECT_EQ(tape.Latched(), (std::set<int>{Left, Escape}));
  window.SetActive(false);
  tape.Latch(5);
  EXPECT_TRUE(tape.Latched().empty());
  EXPECT_TRUE(game.IsActive());  // The latched keys already say what the game may see.
  tape.ProcessEvents(display);   // Left and cancel, latched at tick 4, went down there.
  EXPECT_EQ(std::vector<int>(display.Keys.end() - 2, display.Keys.end()),
            (std::vector<int>{Escape, Left}));  // In key-code order.
  window.SetActive(true);
  window.SetJoystick(false);
  window.SetKeyDown(Alt, false);
  window.SetKeyDown(Enter, false);

  // The display gets the window's keys at once, except F12, which comes when latched.
  display.Keys.clear();
  window.SetKeyDown(F5, true);
  window.SetKeyDown(F12, true);
  tape.ProcessEvents(display);
  EXPECT_EQ(display.Keys, (std::vector<int>{F5}));
  tape.Latch(6);
  tape.ProcessEvents(display);
  EXPECT_EQ(display.Keys, (std::vector<int>{F5, F12}));
  tape.Latch(7);  // Still held: no second key-down.
  tape.ProcessEvents(display);
  EXPECT_EQ(display.Keys, (std::vector<int>{F5, F12}));
}

TEST(InputTapeHost, ReplayShowsTheScriptUntilItEndsThenTheKeyboard) {
  using namespace VirtualKey;
  TOrlithNullHost window;
  const TScriptedInput script = TScriptedInput::Parse("# seed 3\n2-3 right\n4 f12\n");
  TInputTapeHost tape(window, DefaultTable(), &script);
  KeyLog display;
  window.SetKeyDown(Down, true);  // Typed during the replay: ignored...
  window.SetKeyDown(F4, true);    // ...but the display keys still act.
  tape.ProcessEvents(display);
  const std::vector<std::set<int>> expected = {{}, {Right}, {Right}, {F12}, {Down}};
  for (size_t tick = 0; tick < expected.size(); ++tick) {
    tape.Latch(tick + 1);
    tape.ProcessEvents(display);
    EXPECT_EQ(tape.Latched(), expected[tick]) << tick + 1;
    EXPECT_EQ(tape.Replaying(), tick + 1 <= 4);
  }
  // The keyboard's own events reach the display (which acts on none of these but F4); the
  // latched keys come as they go down.
  EXPECT_EQ(display.Keys, (std::vector<int>{Down, F4, Right, F12, Down}));
}

}  // namespace
