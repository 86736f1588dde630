// A real window (SDL's dummy video driver) driven by synthetic key events: a recorded
// session replayed headless reaches the same state, and a replay in the window under
// fast-forward reaches the state of the same script run headless.
#include <gtest/gtest.h>
#include "TestPaths.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>

#include "device/OrlithHost.h"
#include "fixtures/FileText.h"
#include "fixtures/MovementGame.h"
#include "fixtures/PlayerRun.h"
#include "shell/GameMain.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Presses keys in the window from another thread, as a person would, once the window is up.
class TKeyPresser {
public:
  struct TStep {
    std::chrono::milliseconds At;
    int Key;
    bool Down;
  };
  explicit TKeyPresser(std::vector<TStep> steps)
      : m_thread([this, steps = std::move(steps)] {
          // The window exists once a key event can be queued.
          while (!m_stop && !PushSyntheticKey(VirtualKey::F1 + 1, false))
            std::this_thread::sleep_for(5ms);
          const auto start = std::chrono::steady_clock::now();
          for (const TStep& step : steps) {
            while (!m_stop && std::chrono::steady_clock::now() - start < step.At)
              std::this_thread::sleep_for(2ms);
            if (m_stop) return;
            if (PushSyntheticKey(step.Key, step.Down)) ++Pushed;
          }
        }) {}
  ~TKeyPresser() { Stop(); }
  void Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  std::atomic<int> Pushed{0};

private:
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

class RecordReplay : public testing::Test {
protected:
  void SetUp() override {
    fs::remove_all(m_root);
    movement_game::Write(m_root / "game");
    player_run::MarkComplete(m_root / "game");
    for (const char* name :
         {"SDL_VIDEODRIVER", "SDL_AUDIODRIVER", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"})
      m_saved.emplace_back(
          name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
    ::setenv("XDG_PICTURES_DIR", (m_root / "pictures").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : m_saved)
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    fs::remove_all(m_root);
  }

  // Test play without the title picture, in a window or headless.
  int Run(std::vector<std::string> words) {
    words.insert(words.begin(),
                 {"TestPlay", "HideTitle", "Window", "--game", (m_root / "game").string()});
    return player_run::RunInProcess(std::move(words), m_errors);
  }
  nlohmann::json Dump(const char* name) { return nlohmann::json::parse(ReadFile(m_root / name)); }
  std::string Path(const char* name) { return (m_root / name).string(); }

  const fs::path m_root =
      fs::temp_directory_path() / ("talmor_record_" + std::to_string(::getpid()));
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
  std::string m_errors;
};

TEST_F(RecordReplay, WindowedSessionRecordedAndReplayedHeadlessReachesTheSameState) {
  using namespace VirtualKey;
  constexpr const char* kFrames = "420";  // Seven seconds of the window at real speed.
  // Decision taps until the title has taken one (a new game), then a walk right and down.
  std::vector<TKeyPresser::TStep> steps;
  for (int tap = 0; tap < 8; ++tap) {
    steps.push_back({std::chrono::milliseconds(600 + 300 * tap), Space, true});
    steps.push_back({std::chrono::milliseconds(650 + 300 * tap), Space, false});
  }
  steps.insert(steps.end(), {{4200ms, Right, true},
                             {5000ms, Right, false},
                             {5100ms, 'J', true},
                             {5600ms, 'J', false},
                             {5800ms, F11, true},
                             {5850ms, F11, false}});  // A screenshot: not the game's key.
  {
    TKeyPresser presser(steps);
    ASSERT_EQ(Run({"--seed", "77", "--frames", kFrames, "--record", Path("record.txt"),
                   "--dump-state", Path("window.json")}),
              0)
        << m_errors;
    presser.Stop();
    EXPECT_EQ(presser.Pushed, int(steps.size()));
  }
  const std::string record = ReadFile(m_root / "record.txt");
  EXPECT_EQ(record.rfind("# seed 77\n", 0), 0u) << record;
  EXPECT_NE(record.find(" decision\n"), std::string::npos) << record;
  EXPECT_NE(record.find(" right\n"), std::string::npos) << record;
  EXPECT_NE(record.find(" down\n"), std::string::npos)
      << record;  // J is a down key: recorded as down.
  const nlohmann::json window = Dump("window.json");
  ASSERT_TRUE(window["error"].is_null()) << window.dump();
  // The game was started and the party walked: the replay has something to get right.
  EXPECT_EQ(window["scene"], 0) << record;
  EXPECT_NE(window["party"]["x"], movement_game::kStartX) << record;

  // The screenshot key wrote the screen at 1x and at the window's 2x.
  std::vector<std::string> shots;
  for (const auto& entry : fs::directory_iterator(m_root / "pictures" / "Talmor"))
    shots.push_back(entry.path().filename());
  std::sort(shots.begin(), shots.end());  // "NAME-2x.png" sorts before "NAME.png".
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[1].rfind("game-", 0), 0u) << shots[1];
  EXPECT_EQ(shots[0], shots[1].substr(0, shots[1].size() - 4) + "-2x.png");
  EXPECT_NE(m_errors.find("screenshot saved to"), std::string::npos) << m_errors;

  // No --seed: the replay takes the recorded one.
  ASSERT_EQ(Run({"--headless", "--input", Path("record.txt"), "--frames", kFrames, "--dump-state",
                 Path("replay.json")}),
            0)
      << m_errors;
  EXPECT_EQ(Dump("replay.json"), window);
}

TEST_F(RecordReplay, ReplayInTheWindowUnderFastForwardReachesTheStateOfTheHeadlessRun) {
  using namespace VirtualKey;
  const std::string script = "# seed 5\n60 decision\n250-400 down\n330-500 right\n";
  std::ofstream(m_root / "script.txt") << script;
  ASSERT_EQ(Run({"--headless", "--input", Path("script.txt"), "--frames", "520", "--dump-state",
                 Path("headless.json")}),
            0)
      << m_errors;
  const nlohmann::json headless = Dump("headless.json");
  EXPECT_EQ(headless["party"]["x"], 9);  // Down to the wall of row 12, then right to column 10's.
  EXPECT_EQ(headless["party"]["y"], 11);
  {
    // Fast-forward held all along; keys typed while the replay runs change nothing.
    TKeyPresser presser({{0ms, Tab, true},
                         {300ms, Up, true},
                         {1200ms, Up, false},
                         {1300ms, Escape, true},
                         {1400ms, Escape, false}});
    ASSERT_EQ(Run({"--input", Path("script.txt"), "--frames", "520", "--dump-state",
                   Path("window.json")}),
              0)
        << m_errors;
    presser.Stop();
    EXPECT_EQ(presser.Pushed, 5);
  }
  EXPECT_EQ(Dump("window.json"), headless);
}

}  // namespace
