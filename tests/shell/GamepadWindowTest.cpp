// The real player in a window (SDL's dummy video driver) played with a virtual gamepad that
// SDL's game-controller layer maps as a real one: a session played and recorded with the
// pad alone (its settings screen and a rebound button among it) replays headless to the
// same state, and the game chooser is worked with the pad.
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "device/OrlithHost.h"
#include "fixtures/FileText.h"
#include "fixtures/MovementGame.h"
#include "fixtures/PlayerRun.h"
#include "shell/GameMain.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Works the gamepad from another thread, as a person would, once a window is up. Each step
// waits for the game's tick it names and for a time after the step before it: the game's
// part of a session goes by ticks, so that a machine slower than the frame clock plays it
// the same; the settings screen, during which no tick passes, goes by time. A step that
// names a tick comes at least two ticks after the step before, so that the game has read
// the pad in between.
class TPadPlayer {
public:
  struct TStep {
    uint64_t Tick;
    std::chrono::milliseconds After;
    std::function<void(TVirtualGamepad&)> Act;
  };
  TPadPlayer(TVirtualGamepad& pad, std::vector<TStep> steps)
      : m_thread([this, &pad, steps = std::move(steps)] {
          // A window exists once a key event can be queued.
          while (!m_stop && !PushSyntheticKey(VirtualKey::F1 + 1, false))
            std::this_thread::sleep_for(5ms);
          auto last = std::chrono::steady_clock::now();
          uint64_t lastTick = 0;
          for (const TStep& step : steps) {
            const uint64_t tick = step.Tick ? std::max(step.Tick, lastTick + 2) : 0;
            while (!m_stop &&
                   (TicksEnded() < tick || std::chrono::steady_clock::now() - last < step.After))
              std::this_thread::sleep_for(1ms);
            if (m_stop) return;
            step.Act(pad);
            last = std::chrono::steady_clock::now();
            lastTick = TicksEnded();
            ++Done;
          }
        }) {}
  ~TPadPlayer() { Stop(); }
  void Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  std::atomic<int> Done{0};

private:
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// A button pressed at a tick and let go four ticks later.
void TapAt(std::vector<TPadPlayer::TStep>& steps, uint64_t tick, int button) {
  steps.push_back({tick, 0ms, [button](TVirtualGamepad& pad) { pad.SetButton(button, true); }});
  steps.push_back(
      {tick + 4, 0ms, [button](TVirtualGamepad& pad) { pad.SetButton(button, false); }});
}

// A button pressed `after` the step before and let go `hold` later, whatever the ticks.
void TapAfter(std::vector<TPadPlayer::TStep>& steps, std::chrono::milliseconds after, int button,
              std::chrono::milliseconds hold = 60ms) {
  steps.push_back({0, after, [button](TVirtualGamepad& pad) { pad.SetButton(button, true); }});
  steps.push_back({0, hold, [button](TVirtualGamepad& pad) { pad.SetButton(button, false); }});
}

class GamepadWindow : public testing::Test {
protected:
  void SetUp() override {
    fs::remove_all(m_root);
    for (const char* name : {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "XDG_CONFIG_HOME", "HOME",
                             "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS"})
      m_saved.emplace_back(
          name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
    ::setenv("HOME", (m_root / "home").c_str(), 1);
    // The dummy driver's window never has the keyboard focus, without which SDL drops
    // gamepad input.
    ::setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    std::string error;
    m_pad = AttachVirtualGamepad(&error);
    ASSERT_NE(m_pad, nullptr) << error;
  }
  void TearDown() override {
    m_pad.reset();
    for (const auto& [name, value] : m_saved)
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    fs::remove_all(m_root);
  }

  int Run(std::vector<std::string> words) {
    return player_run::RunInProcess(std::move(words), m_errors);
  }
  nlohmann::json Dump(const char* name) { return nlohmann::json::parse(ReadFile(m_root / name)); }
  std::string Path(const char* name) { return (m_root / name).string(); }

  const fs::path m_root =
      fs::temp_directory_path() / ("talmor_gamepad_" + std::to_string(::getpid()));
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
  std::unique_ptr<TVirtualGamepad> m_pad;
  std::string m_errors;
};

TEST_F(GamepadWindow, APadOnlySessionWithTheSettingsScreenReplaysHeadlessToTheSameState) {
  movement_game::Write(m_root / "game");
  player_run::MarkComplete(m_root / "game");
  std::vector<TPadPlayer::TStep> steps;
  // A until the title has taken one (a new game).
  for (int tap = 0; tap < 8; ++tap) TapAt(steps, 36 + 18 * tap, PadButton::A);
  // The stick left: past nothing to the person at (3, 7), so the party stops at (4, 7); the
  // d-pad down, fast-forward held: to the sign at (4, 9), so it stops at (4, 8) facing it.
  steps.push_back({216, 0ms, [](TVirtualGamepad& pad) { pad.SetStick(-32768, 0); }});
  steps.push_back({276, 0ms, [](TVirtualGamepad& pad) { pad.SetStick(0, 0); }});
  steps.push_back({288, 0ms, [](TVirtualGamepad& pad) {
                     pad.SetDpad(2);
                     pad.SetButton(PadButton::RightShoulder, true);
                   }});
  steps.push_back({348, 0ms, [](TVirtualGamepad& pad) {
                     pad.SetDpad(0);
                     pad.SetButton(PadButton::RightShoulder, false);
                   }});
  TapAt(steps, 360, PadButton::Y);  // Bound to nothing yet: the sign does not start.
  // Back opens the settings screen; the d-pad goes up five rows (from the first, round to
  // "Pad decision"), A waits for a button, Y is bound, B (held a while) closes.
  steps.push_back({390, 0ms, [](TVirtualGamepad& pad) { pad.SetButton(PadButton::Back, true); }});
  steps.push_back({0, 60ms, [](TVirtualGamepad& pad) { pad.SetButton(PadButton::Back, false); }});
  for (int row = 0; row < 5; ++row) {
    steps.push_back({0, row ? 90ms : 440ms, [](TVirtualGamepad& pad) { pad.SetDpad(8); }});
    steps.push_back({0, 60ms, [](TVirtualGamepad& pad) { pad.SetDpad(0); }});
  }
  TapAfter(steps, 240ms, PadButton::A);
  TapAfter(steps, 240ms, PadButton::Y);
  TapAfter(steps, 240ms, PadButton::B, 400ms);
  // Now a decision: the sign sets variable 1.
  steps.push_back({420, 500ms, [](TVirtualGamepad& pad) { pad.SetButton(PadButton::Y, true); }});
  steps.push_back({424, 0ms, [](TVirtualGamepad& pad) { pad.SetButton(PadButton::Y, false); }});
  {
    TPadPlayer player(*m_pad, steps);
    ASSERT_EQ(Run({"TestPlay", "HideTitle", "Window", "--game", (m_root / "game").string(),
                   "--seed", "31", "--frames", "780", "--record", Path("record.txt"),
                   "--dump-state", Path("window.json")}),
              0)
        << m_errors;
    player.Stop();
    EXPECT_EQ(player.Done, int(steps.size()));
  }
  const std::string record = ReadFile(m_root / "record.txt");
  const nlohmann::json window = Dump("window.json");
  ASSERT_TRUE(window["error"].is_null()) << window.dump();
  EXPECT_EQ(window["scene"], 0) << record;  // B closed the settings, not opened the menu.
  EXPECT_EQ(window["party"]["x"], movement_game::kSignX) << record;
  EXPECT_EQ(window["party"]["y"], movement_game::kSignY - 1) << record;
  EXPECT_EQ(window["variables"]["1"], 1) << window["variables"].dump() << record;
  EXPECT_NE(ReadFile(m_root / "config" / "talmor" / "settings.ini").find("Pad.Decision=A,X,Y\n"),
            std::string::npos);

  ASSERT_EQ(
      Run({"TestPlay", "HideTitle", "Window", "--game", (m_root / "game").string(), "--headless",
           "--input", Path("record.txt"), "--frames", "780", "--dump-state", Path("replay.json")}),
      0)
      << m_errors;
  EXPECT_EQ(Dump("replay.json"), window);
}

// Started with no game, the chooser lists those in ~/Games (a broken one first) and the
// bundled demo; the pad chooses or leaves.
TEST_F(GamepadWindow, TheGameChooserIsWorkedWithThePad) {
  fs::create_directories(m_root / "home" / "Games" / "alpha" / "data");
  std::ofstream(m_root / "home" / "Games" / "alpha" / "data" / "$$$.b") << "not a database";
  movement_game::Write(m_root / "home" / "Games" / "beta");
  player_run::MarkComplete(m_root / "home" / "Games" / "beta");
  fs::create_directories(m_root / "empty");
  const fs::path before = fs::current_path();
  fs::current_path(m_root / "empty");
  struct Case {
    const char* name;
    std::vector<TPadPlayer::TStep> steps;
    int status;
    int ticks;  // How far the chosen game ran.
  };
  std::vector<Case> cases;
  {
    Case down{"d-pad down, then A: the second game", {}, 0, 30};
    down.steps.push_back({0, 300ms, [](TVirtualGamepad& pad) { pad.SetDpad(2); }});
    down.steps.push_back({0, 100ms, [](TVirtualGamepad& pad) { pad.SetDpad(0); }});
    // The chooser acts on the press: the button is let go after the run.
    const auto press = [](int button) {
      return [button](TVirtualGamepad& pad) { pad.SetButton(button, true); };
    };
    down.steps.push_back({0, 200ms, press(PadButton::A)});
    cases.push_back(std::move(down));
    cases.push_back(
        {"X: the first game, which does not load", {{0, 300ms, press(PadButton::X)}}, 1, 0});
    cases.push_back({"B: no game", {{0, 300ms, press(PadButton::B)}}, 0, 0});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(m_root / "dump.json");
    {
      TPadPlayer player(*m_pad, c.steps);
      EXPECT_EQ(Run({"--frames", "30", "--dump-state", Path("dump.json")}), c.status) << m_errors;
      player.Stop();
      EXPECT_EQ(player.Done, int(c.steps.size()));
    }
    for (int button : {PadButton::A, PadButton::B, PadButton::X}) m_pad->SetButton(button, false);
    const nlohmann::json dump = Dump("dump.json");
    EXPECT_EQ(dump["ticks"], c.ticks) << dump.dump();
    EXPECT_EQ(dump["error"].is_null(), c.status == 0) << dump.dump();
  }
  fs::current_path(before);
}

}  // namespace
