// The settings screen: what its keys change, and that the game's picture and frame
// ticks are left as they were.
#include <gtest/gtest.h>

#include <vector>

#include "data/DataBaseObj.h"
#include "graphics/SystemGraphicRig.h"
#include "screens/SettingsScreen.h"
#include "shell/ShellRig.h"

namespace {

class SettingsScreen : public testing::Test {
protected:
  void SetUp() override { rig::Paint(graphic); }
  TSettingsScreen Screen() {
    return TSettingsScreen(parts, shell.host, settings, [this](const TPlayerSettings& applied) {
      ++applies;
      EXPECT_EQ(&applied, &settings);
    });
  }
  TShellRig shell;
  TRuxSystemGraphic graphic;
  TRuxDataBase dataBase;
  TRuxWindowParts parts{graphic, shell.draw, shell.input, dataBase, shell.state};
  TPlayerSettings settings;
  int applies = 0;
};

constexpr int Pad(int button) { return -1 - button; }

TEST_F(SettingsScreen, KeysMoveChangeAndBind) {
  using namespace VirtualKey;
  using S = TSettingsScreen;
  TSettingsScreen screen = Screen();
  struct Step {
    int key;
    int index;            // The row under the cursor afterwards.
    const char* rowText;  // Its text afterwards ("" : not checked).
  };
  const Step steps[] = {
      {Left, S::rScale, "Window size   1x"},
      {Right, S::rScale, "Window size   2x"},
      {Right, S::rScale, "Window size   2x"},  // The null host's desktop fits 2x at most.
      {Down, S::rFullScreen, "Full screen   off"},
      {Enter, S::rFullScreen, "Full screen   on"},
      {Down, S::rFilter, "Scaling       sharp"},
      {Right, S::rFilter, "Scaling       smooth"},
      {Down, S::rMusic, ""},
      {Left, S::rMusic, "Music volume  90%"},
      {Down, S::rSound, ""},
      {Left, S::rSound, "Sound volume  90%"},
      {Down, S::rSpeed, ""},
      {Right, S::rSpeed, "Fast speed    4x"},
      {Down, int(S::rFirstKey) + TPlayerSettings::Down, "Down          Down Num2 J"},
      {Up, S::rSpeed, ""},
      {Up, S::rSound, ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.rowText);
    EXPECT_TRUE(screen.HandleKey(step.key));
    EXPECT_EQ(screen.Index(), step.index);
    if (*step.rowText) {
      EXPECT_EQ(screen.RowText(step.index), step.rowText);
    }
  }
  EXPECT_EQ(settings.WindowScale, 2);
  EXPECT_EQ(settings.FullScreen, true);
  EXPECT_TRUE(settings.Smooth);
  EXPECT_EQ(settings.MusicVolume, 90);
  EXPECT_EQ(settings.SoundVolume, 90);
  EXPECT_EQ(settings.FastForwardSpeed, 4);
  EXPECT_EQ(applies, 8);  // Each change, also one that stays at its limit.

  // Decision on a key row waits for a key: a new one is added, a bound one taken off;
  // a gamepad row takes gamepad buttons only.
  for (int step = 0; step < 2 + TPlayerSettings::Decision; ++step) screen.HandleKey(Down);
  ASSERT_EQ(screen.Index(), int(S::rFirstKey) + TPlayerSettings::Decision);
  screen.HandleKey(Enter);
  EXPECT_TRUE(screen.Capturing());
  screen.HandleKey('Q');
  EXPECT_EQ(screen.RowText(screen.Index()), "Decision      Space Enter Z Q");
  screen.HandleKey(Enter);
  screen.HandleKey(Enter);  // Enter itself, while waiting, is the key to take off.
  EXPECT_EQ(screen.RowText(screen.Index()), "Decision      Space Z Q");
  EXPECT_FALSE(screen.Capturing());
  // F1 (also the gamepad's Back), F4, F5 and F12 keep their own task: never bound.
  for (int fixed : {F1, F4, F5, F12}) {
    screen.HandleKey(Enter);
    EXPECT_TRUE(screen.HandleKey(fixed)) << fixed;
    EXPECT_FALSE(screen.Capturing());
  }
  EXPECT_EQ(screen.RowText(screen.Index()), "Decision      Space Z Q");
  while (screen.Index() != S::rFirstPad) screen.HandleKey(Down);
  screen.HandleKey(Enter);
  screen.HandleKey('Y');  // A key for a gamepad row changes nothing.
  screen.HandleKey(Enter);
  screen.HandleKey(Pad(PadButton::Y));
  EXPECT_EQ(screen.RowText(screen.Index()), "Pad decision  A X Y");
  EXPECT_EQ(settings.PadDecision, 1u << PadButton::A | 1u << PadButton::X | 1u << PadButton::Y);

  // The defaults row puts keys and buttons back and nothing else.
  screen.HandleKey(Down);
  screen.HandleKey(Down);
  screen.HandleKey(Down);
  ASSERT_EQ(screen.Index(), S::rDefaults);
  screen.HandleKey(Enter);
  const TPlayerSettings defaults;
  EXPECT_EQ(settings.Keys, defaults.Keys);
  EXPECT_EQ(settings.PadDecision, defaults.PadDecision);
  EXPECT_EQ(settings.FastForwardSpeed, 4);

  // A row shows as many names as fit on the screen, then how many more.
  {
    using namespace VirtualKey;
    settings.Keys[TPlayerSettings::Cancel] = {PrintScreen, Escape, Insert, Space,
                                              Enter,       Shift,  Right,  Left};
    EXPECT_EQ(screen.RowText(int(S::rFirstKey) + TPlayerSettings::Cancel),
              "Cancel        PrintScreen Escape Insert Space +4");
    settings.Keys[TPlayerSettings::Cancel] = {'X', 'C', 'V', 'B', 'N', Escape, Insert, Numpad0};
    EXPECT_EQ(screen.RowText(int(S::rFirstKey) + TPlayerSettings::Cancel),
              "Cancel        X C V B N Escape Insert Num0");
  }

  // Escape, F1, the gamepad's B and the last row close it.
  for (int key : {Escape, F1, Pad(PadButton::B)}) EXPECT_FALSE(screen.HandleKey(key)) << key;
  screen.HandleKey(Down);
  ASSERT_EQ(screen.Index(), S::rClose);
  EXPECT_FALSE(screen.HandleKey(Enter));
}

TEST_F(SettingsScreen, RunsOverTheGameAndPutsItsPictureBackWithoutATick) {
  TOrlithBoard& board = *shell.draw.ScreenBoard();
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      board.Pixels()[y * 320 + x] = static_cast<uint16_t>(x * 7 + y * 13);
  board.Brightness = 40;  // Mid-fade: the screen itself is shown at full light.
  const std::vector<uint16_t> game(board.Pixels(), board.Pixels() + 320 * 240);
  const uint64_t ticks = shell.draw.Ticks();
  const int presents = shell.host.PresentCount();
  // Typed ahead: down to full screen, switch it, close.
  for (int key : {VirtualKey::Down, VirtualKey::Right, VirtualKey::Escape}) {
    shell.host.SetKeyDown(key, true);
    shell.host.SetKeyDown(key, false);
  }
  TSettingsScreen screen = Screen();
  screen.Run();
  EXPECT_EQ(settings.FullScreen, true);
  EXPECT_EQ(shell.draw.Ticks(), ticks);
  EXPECT_EQ(std::vector<uint16_t>(board.Pixels(), board.Pixels() + 320 * 240), game);
  EXPECT_EQ(board.Brightness, 40);
  // It was shown (the window frame's pixels), and the game's picture after it.
  EXPECT_GE(shell.host.PresentCount() - presents, 2);
  EXPECT_EQ(shell.host.LastPresented(), game);
}

}  // namespace
