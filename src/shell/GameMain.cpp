// Program start, settings and shutdown: the command line, the settings files, the
// per-game reset and the order in which everything is built and torn down.
#include "shell/GameMain.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/CodePage.h"
#include "base/GameFolders.h"
#include "base/GameRandom.h"
#include "base/IniFile.h"
#include "base/PlayerSettings.h"
#include "base/ProgramFlags.h"
#include "base/SceneFlags.h"
#include "base/Warnings.h"
#include "battle/LS_Battle.h"
#include "data/CodePageGuess.h"
#include "data/DataBaseObj.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "data/Messages.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithAudio.h"
#include "device/OrlithCodePage.h"
#include "device/OrlithDraw.h"
#include "device/OrlithNullHost.h"
#include "device/OrlithPlatform.h"
#include "device/PngWriter.h"
#include "interpreter/LGD_Scripter.h"
#include "scenes/LS_Field.h"
#include "screens/GameChooser.h"
#include "screens/SettingsScreen.h"
#include "shell/CommandLine.h"
#include "shell/GameScenes.h"
#include "shell/InputTape.h"
#include "shell/Screenshots.h"
#include "shell/WorldState.h"
#include "ui/GameMessage.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBattleScene = 2;
constexpr int kTitleScene = 6;
constexpr int kFramesAfterReset = 20;
// Scenes reset by the per-game reset: all but the debug scene (8).
constexpr int kResetScenes = 8;
// A test battle first brings every member down to level 1.
constexpr int kTestLevelDrop = 100;

// The folder of the running program file.
fs::path ProgramFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path() : self.parent_path();
}

bool HoldsGame(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / "data" / "$$$.b", error);
}

// Why the game folder holds no game, naming the folder and the option that changes it;
// empty when it does hold one.
std::string MissingGameMessage(const std::string& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error))
    return "No game folder at " + folder +
           ": it does not exist. Give the game's folder with --game DIR.";
  const fs::path dataBase = fs::path(folder) / "data" / "$$$.b";
  if (!fs::exists(dataBase, error))
    return "No game in " + folder +
           ": data/$$$.b is missing. Give the folder that holds data/$$$.b with --game DIR.";
  if (!HoldsGame(folder)) return "No game in " + folder + ": data/$$$.b is not a regular file.";
  return {};
}

// The design's runtime-package message, then where the player looked and how to point
// it at a package.
std::string RuntimePackageMessage() {
  const std::string settings = UserSettingsPath();
  std::error_code error;
  std::string text = Msg::kRuntimePackageNotFound;
  text += "\nLooked for the runtime package folder in: the --rtp option (not given), TALMOR_RTP (";
  text += std::getenv("TALMOR_RTP") ? "empty" : "not set";
  text += "), ";
  if (settings.empty()) text += "the settings file (no HOME to find it in)";
  else
    text +=
        settings + (fs::exists(settings, error) ? " (no RuntimePackagePath)" : " (no such file)");
  text +=
      ".\nPoint the player at a package with --rtp DIR, TALMOR_RTP=DIR or a line "
      "RuntimePackagePath=DIR in the settings file; a game that carries all its files has "
      "FullPackageFlag=1 under [TALMOR] in data/$$$.i.";
  return text;
}

// The game folder: --game, else the current folder when it holds a game, else the
// demo game built beside the program (a window first offers the games it can find).
std::string ChooseGameFolder(const TCommandLine& line) {
  if (!line.GameFolder.empty()) return line.GameFolder;
  if (HoldsGame(fs::current_path())) return fs::current_path().string();
  return (ProgramFolder() / "games" / "demo").string();
}

// The message window while it shows: its lines, whether it waits for the player's key, and the
// cursor of a choice or number input.
nlohmann::ordered_json MessageState() {
  const TRuxMessageWindow* window = MessageWindow;
  if (!window || !window->IsVisible()) return nullptr;
  nlohmann::ordered_json message;
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  for (const std::string& line : window->Lines) lines.push_back(ReadableGameText(line));
  message["lines"] = lines;
  message["waiting"] = window->IsActive() && window->TextComplete();
  message["cursor"] = window->CursorActive ? nlohmann::ordered_json(window->Index)
                                           : nlohmann::ordered_json(nullptr);
  message["digits"] = window->NumberDigits;
  return message;
}

// Writes the text as the whole file; the reason when it could not be written whole
// (empty: it was), also when the system said so only at the end.
std::string WriteWholeFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return std::strerror(errno);
  int error = 0;
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0)
    error = errno;
  if (std::fclose(file) != 0 && error == 0) error = errno;
  return error == 0 ? std::string() : std::strerror(error);
}

// The game state as JSON; the message when the file could not be written whole.
std::string WriteStateDump(const std::string& path, uint64_t ticks, const std::string& error,
                           bool gameLoaded = true) {
  nlohmann::ordered_json dump = GameStateDump(ticks, error, gameLoaded);
  dump["message"] = MessageState();
  // Game text in the dump is converted already; any byte that still is not UTF-8
  // becomes U+FFFD rather than ending the program without a dump.
  const std::string reason = WriteWholeFile(
      path, dump.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n');
  return reason.empty() ? reason : "Cannot write the state dump " + path + ": " + reason;
}

// Everything the running program owns, built in start-up order; the destructor frees it
// in the order written in the destructor, clearing each program-wide reference.
class TGameProgram {
public:
  TGameProgram(const TCommandLine& line, TScriptedInput script)
      : m_line(line), m_script(std::move(script)) {}
  ~TGameProgram();

  int Run();

private:
  std::string CheckGameFolder();
  std::string CheckRuntimePackage();
  // The host (a window, or none when headless), the display device and its handlers.
  void OpenDisplay();
  // Audio, input, map tree, database, game state, message window and scenes.
  void LoadGame();
  // The display's close handler: both pages black, audio released.
  void CloseDisplay();
  // The code page named by --encoding, else by the game's talmor.ini, else guessed.
  std::string GameEncoding(const TIniFile& settings) const;
  void OnTickBegin(uint64_t tick);
  void OnTickEnd(uint64_t tick);
  void OnHotKey(int key);
  // Puts the settings into effect; the screen mode only when the settings screen changed
  // it (at start the command line decides it).
  void ApplySettings(const TPlayerSettings& settings, bool screenMode);
  void OpenSettingsScreen();
  int Finish(const std::string& error);

  const TCommandLine& m_line;
  TScriptedInput m_script;
  uint64_t m_seed = 0;
  TOrlithNullHost* m_nullHost = nullptr;
  std::unique_ptr<TOrlithHost> m_host;
  // Between the window and the rest while a windowed session is recorded or replayed.
  std::unique_ptr<TInputTapeHost> m_tape;
  std::unique_ptr<TInputScriptWriter> m_recorder;
  TOrlithHost* m_displayHost =
      nullptr;  // What the display sees: the window, or the tape before it.
  // The player's own settings; a headless run keeps the defaults and reads no file.
  TPlayerSettings m_settings;
  std::string m_settingsPath;
  int m_appliedScale = 0;
  std::unique_ptr<TOrlithDraw> m_draw;
  std::unique_ptr<TOrlithAudio> m_audio;
  std::unique_ptr<TRuxgSaveData> m_saveData;
  // The game state holds the game's records (the database is loaded).
  bool m_gameLoaded = false;
  std::unique_ptr<TRuxMessagePool> m_messagePool;
  std::unique_ptr<TRuxMessageWindow> m_messageWindow;
  std::unique_ptr<TRuxDataBase> m_dataBase;
  std::unique_ptr<TRuxMap> m_map;
  std::unique_ptr<TRuxMapTree> m_mapTree;
  std::unique_ptr<TMultiInput> m_input;
  // The running game, handed to the parts that work on it; built last, freed first.
  std::unique_ptr<TRuxGame> m_game;
  // The interpreter the game state runs its lists with; built with the running game.
  std::unique_ptr<TRuxgScripts> m_scripts;
};

TGameProgram::~TGameProgram() {
  // Creation order: input reader, map object, map tree, database, game state, scenes.
  if (m_saveData) m_saveData->SetScripts(nullptr);
  m_scripts.reset();
  m_game.reset();
  MultiInput = nullptr;
  m_input.reset();
  MapData = nullptr;
  m_map.reset();
  MapTree = nullptr;
  m_mapTree.reset();
  DataBase = nullptr;
  m_dataBase.reset();
  DestroyScenes();
  // The message window refers to the system graphic and the gold of the game state.
  MessageWindow = nullptr;
  m_messageWindow.reset();
  MessagePool = nullptr;
  m_messagePool.reset();
  m_saveData.reset();
  OrlithAudio = nullptr;
  if (m_draw) m_draw->SetMovieSound(nullptr);
  if (m_audio) m_audio->Release();
  m_audio.reset();
  OrlithDraw = nullptr;
  m_draw.reset();
  m_recorder.reset();
  m_tape.reset();
  m_host.reset();
}

// Start-up failures before any window exists: on standard error and, with a display,
// in a message box. Both return the message (empty: no failure).
std::string TGameProgram::CheckGameFolder() {
  const std::string folder =
      ExeFolder.size() > 1 ? ExeFolder.substr(0, ExeFolder.size() - 1) : ExeFolder;
  const std::string message = MissingGameMessage(folder);
  if (message.empty()) return {};
  std::fprintf(stderr, "%s\n", message.c_str());
  if (!m_line.Headless) ShowStartupMessage(Msg::kStartupCaption, message);
  return message;
}

std::string TGameProgram::CheckRuntimePackage() {
  const bool fullPackage =
      TIniFile(ExeFolder + "data/$$$.i").ReadBool("TALMOR", "FullPackageFlag", false);
  const std::string package = ReadRuntimePackageSetting(m_line.RuntimePackage);
  SetRuntimePackageFolder(package);
  std::error_code error;
  if (!package.empty() && !fs::is_directory(package, error))
    Warn("the runtime package folder " + package +
         " does not exist: only the game's own files are found");
  if (fullPackage || !package.empty()) return {};
  const std::string message = RuntimePackageMessage();
  std::fprintf(stderr, "%s\n", message.c_str());
  if (!m_line.Headless) ShowStartupMessage(Msg::kStartupCaption, message);
  return message;
}

void TGameProgram::OpenDisplay() {
  if (m_line.Headless) {
    auto nullHost = std::make_unique<TOrlithNullHost>();
    m_nullHost = nullHost.get();
    m_host = std::move(nullHost);
  }
  // --window or --fullscreen, else word 3, else the settings file, else full screen.
  const bool fullScreen = m_line.FullScreen.value_or(
      !m_line.Word(3).empty() ? m_line.Word(3) != "Window" : m_settings.FullScreen.value_or(true));
  if (!m_host) m_host = CreateSdlHost(fullScreen, true);
  TOrlithHost* displayHost = m_host.get();
  // Without threads nothing samples the keyboard between frames: the tape latches the keys
  // at each tick instead, and a key tapped between two ticks still counts at the next one.
  if (!m_nullHost &&
      (!m_line.InputFile.empty() || !m_line.RecordFile.empty() || !PlatformHasThreads())) {
    int defaults[InputButton::kCount][TMultiInput::kKeysPerButton];
    TMultiInput::DefaultKeys(defaults);
    TInputTapeHost::TKeyTable keys{};
    for (int button = 0; button < InputButton::kCount; ++button)
      for (int slot = 0; slot < TMultiInput::kKeysPerButton; ++slot)
        keys[button][slot] = defaults[button][slot];
    m_tape = std::make_unique<TInputTapeHost>(*m_host, keys,
                                              m_line.InputFile.empty() ? nullptr : &m_script);
    displayHost = m_tape.get();
  }
  m_displayHost = displayHost;
  m_draw = std::make_unique<TOrlithDraw>(*displayHost);
  OrlithDraw = m_draw.get();
  m_draw->SetFrameRate(60);
  m_draw->SetMaxLag(20);
  m_draw->SetWindowScale(m_settings.WindowScale);
  m_appliedScale = m_settings.WindowScale;
  m_draw->SetScreenMode(fullScreen ? smFullScreen : smWindow);
  m_draw->SetVirtualClock(m_line.Headless);
  // Screenshots of a headless run come from the window-less host's own copy; a window
  // keeps its last picture for the screenshot key.
  m_draw->SetKeepPresented(!m_nullHost);
  m_draw->InitDevice();
  const TIniFile settings(ExeFolder + "talmor.ini");
  SetGameCodePage(GameEncoding(settings));
  // Game text reaches people as UTF-8: the window title, error lines and warnings.
  m_draw->SetTitle(ReadableGameText(settings.ReadString("TALMOR", "GameTitle", "Untitled")));
  m_draw->OnReadableText = ReadableMessage;
  m_draw->OnMain = OrlithDrawMain;
  m_draw->OnCloseQuery = [this] { CloseDisplay(); };
  m_draw->OnTickBegin = [this](uint64_t tick) { OnTickBegin(tick); };
  m_draw->OnTickEnd = [this](uint64_t tick) { OnTickEnd(tick); };
  m_draw->OnHotKey = [this](int key) { OnHotKey(key); };
}

std::string TGameProgram::GameEncoding(const TIniFile& settings) const {
  const TCodePageGuess chosen = ChooseGameCodePage(ExeFolder, settings, m_line.Encoding);
  if (m_line.Verbose)
    std::fprintf(stderr, "talmor: code page %s, %s\n", ReadableMessage(chosen.Name).c_str(),
                 chosen.Reason.c_str());
  return chosen.Name;
}

void TGameProgram::LoadGame() {
  m_draw->Present();
  m_audio = std::make_unique<TOrlithAudio>(m_line.Headless ? TOrlithAudio::TMode::Headless
                                                           : TOrlithAudio::TMode::Device);
  OrlithAudio = m_audio.get();
  // Sound warnings name the game's files: they join the program's other warnings.
  m_audio->SetWarningSink([](const std::string& text) { Warn(text); });
  m_audio->SetFileNamer(ShownPath);
  m_draw->SetMovieSound(m_audio.get());
  if (!m_line.SoundFont.empty()) m_audio->SetSoundFontPath(m_line.SoundFont);
  m_audio->SetRuntimePackageFolder(RuntimePackageFolder());
  if (!m_line.AudioOut.empty()) m_audio->SetWaveOutput(m_line.AudioOut);
  m_audio->Create();
  m_audio->InitMidi();
  m_audio->InitWave();
  RandomSeed(m_seed);
  // Headless runs sample the input once per frame tick, in step with the virtual clock;
  // recorded and replayed sessions too, from the keys latched at each tick, and so does a
  // platform without threads, which always goes through the tape.
  if (m_tape) m_input = std::make_unique<TMultiInput>(m_tape->GameKeys(), false);
  else m_input = std::make_unique<TMultiInput>(*m_host, !m_line.Headless && PlatformHasThreads());
  MultiInput = m_input.get();
  m_mapTree = std::make_unique<TRuxMapTree>();
  MapTree = m_mapTree.get();
  m_map = std::make_unique<TRuxMap>();
  MapData = m_map.get();
  m_mapTree->LoadTree(ExeFolder);
  m_dataBase = std::make_unique<TRuxDataBase>();
  m_dataBase->LoadFromFile(ExeFolder);
  DataBase = m_dataBase.get();
  // The records that read the database and the map tree take what they give.
  m_saveData->ClearAll();
  m_gameLoaded = true;
  m_messagePool = std::make_unique<TRuxMessagePool>();
  MessagePool = m_messagePool.get();
  m_messageWindow = std::make_unique<TRuxMessageWindow>(
      TRuxWindowParts{m_saveData->System().SystemGraphic, *m_draw, *m_input, *m_dataBase,
                      *m_saveData},
      IsTestPlay);
  MessageWindow = m_messageWindow.get();
  m_game = std::make_unique<TRuxGame>(*m_draw, *m_input, *m_audio, *m_dataBase, *m_mapTree, *m_map,
                                      *m_saveData, *m_messagePool, *m_messageWindow);
  m_scripts = std::make_unique<TRuxgScripts>(*m_game);
  m_saveData->SetScripts(m_scripts.get());
  CreateScenes(*m_game, {.BattleTest = IsBattleTest,
                         .TestPlay = IsTestPlay,
                         .WithLogos = ShowLogos,
                         .WithTitle = ShowTitle});
  ApplySettings(m_settings, false);
}

void TGameProgram::CloseDisplay() {
  // Both pages of a flipping display end black.
  for (int page = 0; page < 2; ++page) {
    if (TOrlithBoard* board = m_draw->ScreenBoard()) board->Clear();
    m_draw->Present();
  }
  if (m_audio) m_audio->Release();
}

void TGameProgram::OnTickBegin(uint64_t tick) {
  // The music as the game sees it moves exactly one frame per tick (headless, the sound
  // too), so runs repeat to the sample and fast-forward changes nothing the game reads.
  if (m_audio) m_audio->RenderFrame();
  if (m_tape) {
    m_tape->Latch(tick);
    if (m_input) m_input->Sample();
    if (m_recorder) m_recorder->Record(tick, m_tape->Latched());
    return;
  }
  if (!m_nullHost) return;
  const std::set<int> held = m_script.KeysAt(tick);
  for (int key : m_script.AllKeys()) m_nullHost->SetKeyDown(key, held.count(key) != 0);
  if (m_input) m_input->Sample();
  if (m_recorder) m_recorder->Record(tick, held);
}

void TGameProgram::OnHotKey(int key) {
  const auto& shotKeys = m_settings.Keys[TPlayerSettings::Screenshot];
  if (std::find(shotKeys.begin(), shotKeys.end(), key) != shotKeys.end())
    SaveScreenshots(m_draw->LastPresented(), m_host->PresentScale(), GameFolderName);
  else if (key == VirtualKey::F1 && !m_nullHost) OpenSettingsScreen();
}

void TGameProgram::ApplySettings(const TPlayerSettings& settings, bool screenMode) {
  int table[InputButton::kCount][TMultiInput::kKeysPerButton] = {};
  TInputTapeHost::TKeyTable tapeTable{};
  const int rows[][2] = {{InputButton::Down, TPlayerSettings::Down},
                         {InputButton::Left, TPlayerSettings::Left},
                         {InputButton::Right, TPlayerSettings::Right},
                         {InputButton::Up, TPlayerSettings::Up},
                         {InputButton::Decision, TPlayerSettings::Decision},
                         {InputButton::Cancel, TPlayerSettings::Cancel},
                         {InputButton::Shift, TPlayerSettings::Shift},
                         {InputButton::Ctrl, TPlayerSettings::Ctrl}};
  for (const auto& [button, action] : rows)
    for (int slot = 0; slot < TMultiInput::kKeysPerButton; ++slot)
      table[button][slot] = tapeTable[button][slot] = settings.Keys[action][slot];
  // A tape shows the game the script's keys: the player's keys go into its translation.
  if (m_tape) m_tape->SetKeyTable(tapeTable);
  else if (m_input) m_input->SetKeys(table);
  m_displayHost->SetGamepadButtons(settings.PadDecision, settings.PadCancel,
                                   settings.PadFastForward);
  const auto& fast = settings.Keys[TPlayerSettings::FastForward];
  m_draw->SetFastForward(std::vector<int>(fast.begin(), fast.end()), settings.FastForwardSpeed);
  if (m_audio) m_audio->SetPlayerVolumes(settings.MusicVolume, settings.SoundVolume);
  m_displayHost->SetSmoothScaling(settings.Smooth);
  // Only a new size touches the window (each change presents and restarts the clock).
  if (settings.WindowScale != m_appliedScale) m_draw->SetWindowScale(settings.WindowScale);
  m_appliedScale = settings.WindowScale;
  if (screenMode && settings.FullScreen)
    m_draw->SetScreenMode(*settings.FullScreen ? smFullScreen : smWindow);
}

void TGameProgram::OpenSettingsScreen() {
  // Until the game is loaded there is no system graphic to draw the screen with.
  if (!m_messageWindow) return;
  // The screen mode as it is now (F4 may have changed it) is what the screen starts from.
  m_settings.FullScreen = m_draw->ScreenMode() == smFullScreen;
  const TPlayerSettings before = m_settings;
  TSettingsScreen screen(
      *m_game, *m_displayHost, m_settings,
      [this](const TPlayerSettings& settings) { ApplySettings(settings, true); });
  screen.Run();
  // What was typed into the screen is not the game's.
  if (m_input) m_input->DropPendingPresses();
  if (m_tape) m_tape->ForgetPresses();
  if (m_settings == before || m_settingsPath.empty()) return;
  if (const std::string error = WritePlayerSettings(m_settingsPath, m_settings); !error.empty())
    Warn(error);
}

std::atomic<uint64_t> ticksEnded{0};

void TGameProgram::OnTickEnd(uint64_t tick) {
  ticksEnded.store(tick);
  for (const TScreenshotRequest& request : m_line.Screenshots)
    if (request.Tick == tick)
      WriteRgb565Png(request.File, TOrlithBoard::kScreenWidth, TOrlithBoard::kScreenHeight,
                     (m_nullHost ? m_nullHost->LastPresented() : m_draw->LastPresented()).data(),
                     TOrlithBoard::kScreenWidth);
  // An output that cannot be written ends the run, as a failed screenshot does.
  for (const TStateDumpRequest& request : m_line.StateDumps)
    if (request.Tick == tick)
      if (const std::string failure = WriteStateDump(request.File, tick, ""); !failure.empty())
        throw std::runtime_error(failure);
  if (m_line.Frames && tick >= *m_line.Frames) {
    m_draw->Terminate();
    throw EOrlithDrawAbort();
  }
  // The first frame is on the screen: now the soundfont may take a core for a while.
  if (tick == 1 && m_audio) m_audio->PreloadSoundFont();
}

int TGameProgram::Finish(const std::string& error) {
  // Every output asked for is whole, or the run says which is not and fails.
  std::vector<std::string> failures;
  if (m_recorder) failures.push_back(m_recorder->Close());
  if (m_audio) {
    m_audio->Release();
    // Already the run's error when it ended the run.
    if (m_audio->WaveOutputError() != error) failures.push_back(m_audio->WaveOutputError());
  }
  if (!m_line.DumpState.empty())
    failures.push_back(
        WriteStateDump(m_line.DumpState, m_draw ? m_draw->Ticks() : 0, error, m_gameLoaded));
  bool failed = !error.empty();
  for (const std::string& failure : failures) {
    if (failure.empty()) continue;
    std::fprintf(stderr, "talmor: %s\n", failure.c_str());
    failed = true;
  }
  return failed ? 1 : 0;
}

int TGameProgram::Run() {
  // The game state is there for the whole run: built empty before anything that could
  // read it, it takes the game's records once the database is loaded.
  m_saveData = std::make_unique<TRuxgSaveData>();
  IsBattleTest = m_line.Word(1) == "BattleTest" || m_line.BattleTestTroop.has_value();
  IsTestPlay = IsBattleTest || m_line.Word(1) == "TestPlay" || m_line.TestPlay;
  ShowLogos = !IsTestPlay;
  ShowTitle = m_line.Word(2) != "HideTitle" && !m_line.HideTitle;
  BattleTestTroop = m_line.BattleTestTroop.value_or(m_line.Word(4));
  // A replay keeps the seed it was recorded with unless the command line names one.
  m_seed = m_line.Seed.value_or(m_script.Seed().value_or(
      static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())));
  // The player's settings belong to a person at a window: runs without one stay as the
  // command line says, whoever runs them.
  if (!m_line.Headless) {
    m_settingsPath = UserSettingsPath();
    if (!m_settingsPath.empty()) m_settings = ReadPlayerSettings(m_settingsPath);
  }
  std::string folder = ChooseGameFolder(m_line);
  // Started with no game in a window: the person picks one of those that can be found.
  if (m_line.GameFolder.empty() && !HoldsGame(fs::current_path()) && !m_line.Headless) {
    const char* home = std::getenv("HOME");
    std::vector<std::string> places = {fs::current_path().string()};
    if (home && *home) places.push_back((fs::path(home) / "Games").string());
    places.push_back(folder);  // The bundled demo.
    const std::vector<std::string> games = FindGames(places);
    if (games.empty()) {
      std::string message = "No game found: looked for folders holding data/$$$.b in";
      for (const std::string& place : places) message += " " + place;
      message += ". Give the game's folder with --game DIR.";
      std::fprintf(stderr, "%s\n", message.c_str());
      ShowStartupMessage(Msg::kStartupCaption, message);
      return Finish(message);
    }
    // The chooser's window goes on as the game's: a second window made after the first was
    // torn down was seen to hang in the system's software OpenGL driver.
    try {
      m_host = CreateSdlHost(false, true);
      std::vector<TChooserGame> choices;
      for (const std::string& game : games)
        choices.push_back({game, GameTitle(game, m_line.Encoding)});
      folder = ChooseGame(*m_host, choices);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
      return Finish(error.what());
    }
    if (folder.empty()) return Finish("");
  }
  SetGameFolder(folder);
  if (const std::string missing = CheckGameFolder(); !missing.empty()) return Finish(missing);
  if (const std::string missing = CheckRuntimePackage(); !missing.empty()) return Finish(missing);
  try {
    if (!m_line.RecordFile.empty())
      m_recorder = std::make_unique<TInputScriptWriter>(m_line.RecordFile, m_seed);
  } catch (const ECommandLine& error) {
    std::fprintf(stderr, "talmor: %s\n", error.what());
    return Finish(error.what());
  }
  try {
    OpenDisplay();
  } catch (const std::exception& error) {
    // No window to show the message in.
    std::fprintf(stderr, "%s\n", ReadableMessage(error.what()).c_str());
    return Finish(error.what());
  }
  try {
    LoadGame();
  } catch (const std::exception& error) {
    m_draw->ShowError(error.what());
    m_draw->Close();
    return Finish(m_draw->ErrorMessage());
  }
  m_draw->Run();
  return Finish(m_draw->ErrorMessage());
}

// The database's test party, each member at its test level with its test equipment
// and in full health, and 99 of every item usable in battle.
void SetUpTestParty() {
  const TRuxSystem& system = DataBase->System();
  TRuxgPartyInfo& party = *RuxgPartyInfo;
  while (party.MemberCount > 0) party.RemoveMember(party.MemberID(0));
  for (int i = 0; i < system.TestParty.Count(); ++i) {
    const TRuxTestPlayerItem& entry = *system.TestParty.Items(i);
    party.AddMember(entry.ActorId);
    TRuxgPlayerItem& actor = RuxgPlayer->Get(entry.ActorId);
    actor.LoseLevels(kTestLevelDrop);
    actor.GainLevels(entry.Level - 1, false);
    for (int slot = 0; slot < TRuxgPlayerItem::kSlotCount; ++slot) actor.Equipment[slot] = 0;
    for (int slot = 0; slot < TRuxgPlayerItem::kSlotCount; ++slot)
      if (actor.CanEquip(slot, entry.Equipment(slot))) actor.Equip(slot, entry.Equipment(slot));
    actor.RecoverAll();
  }
  for (int item = 1; item <= DataBase->Item().Count(); ++item)
    if (party.ItemUsableNow(item)) party.AddItem(item, TRuxgPartyInfo::kMaxQuantity);
}

}  // namespace

void ResetGame() {
  OrlithAudio->StopMusic();
  OrlithAudio->StopSound();
  if (TOrlithBoard* board = OrlithDraw->ScreenBoard()) {
    board->Clear();
    board->Brightness = 0;
  }
  OrlithDraw->Present();
  GameState().ClearAll();
  if (MessagePool) MessagePool->Clear();
  if (MessageWindow) MessageWindow->Close();
  for (int scene = 0; scene < kResetScenes; ++scene)
    if (TRuxScene* object = SceneObject(scene)) object->Reset();
  // A soft reset by F12 keeps the screen black until the key is released.
  while (MultiInput->IsKeyDown(VirtualKey::F12)) OrlithDraw->WaitFrame();
  for (int frame = 0; frame < kFramesAfterReset; ++frame) OrlithDraw->WaitFrame();
  if (IsBattleTest) SetUpBattleTest();
  else RuxgSystem->Scene = kTitleScene;
}

void SetUpBattleTest() {
  RuxgSystem->Scene = kBattleScene;
  if (BattleScene && DataBase)
    BattleScene->Request.BackgroundName = DataBase->System().TestBattleBackground;
  int troop = 0;
  const char* end = BattleTestTroop.data() + BattleTestTroop.size();
  const auto result = std::from_chars(BattleTestTroop.data(), end, troop);
  if (BattleTestTroop.empty() || result.ec != std::errc() || result.ptr != end)
    throw ERuxError(Msg::kInvalidMonstersGroup);
  if (BattleScene) {
    BattleScene->Request.TroopId = troop;
    BattleScene->Request.CanEscape = 1;
  }
  // A program without the database (the shell's tests) fights with the party as it is.
  if (DataBase) SetUpTestParty();
  RuxgSystem->PlayMusic(RuxgSystem->GetSystemMusic(smBattle));
  RuxgSystem->PlaySystemSound(ssBattleStart);
}

uint64_t TicksEnded() { return ticksEnded.load(); }

int RunTalmor(int argc, char** argv) {
  TCommandLine line;
  TScriptedInput script;
  try {
    line = ParseCommandLine(argc, argv);
  } catch (const ECommandLine& error) {
    std::fprintf(stderr, "talmor: %s\n%s", error.what(), CommandLineUsage());
    return 2;
  }
  for (const std::string& warning : line.Warnings) Warn(warning);
  try {
    if (!line.InputFile.empty()) script = TScriptedInput::Load(line.InputFile);
  } catch (const ECommandLine& error) {
    // The command line itself was right: the usage would not help.
    std::fprintf(stderr, "talmor: %s\n", error.what());
    return 2;
  }
  if (line.Help) {
    std::fputs(CommandLineUsage(), stdout);
    return 0;
  }
  if (line.Version) {
    std::printf("talmor %s\n", TALMOR_VERSION);
    return 0;
  }
  ticksEnded.store(0);
  TGameProgram program(line, std::move(script));
  return program.Run();
}
