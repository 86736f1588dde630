// The game system state: the current scene, the frame counter, switches and
// variables, message and face settings, the music now playing, the per-game
// replacements of the database's system music, sounds and transitions, and the
// one path through which the game plays music and sounds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "data/LD_System.h"
#include "device/OrlithSheet.h"
#include "graphics/GR_System.h"

class TOrlithAudio;

// The audio operations the game state uses; paths come from the resource
// lookup. An interface so that the order of calls can be watched in tests.
class TRuxgAudioPort {
public:
  virtual ~TRuxgAudioPort() = default;
  virtual void PlayMusic(const std::string& path) = 0;
  virtual void FadeInMusic(int milliseconds) = 0;
  virtual void SetMusicVolume(int volume) = 0;
  virtual void SetMusicSpeed(int tempo) = 0;
  virtual void SetMusicPanpot(int balance) = 0;
  virtual void FadeOutMusic(int milliseconds) = 0;
  virtual void StopMusic() = 0;
  virtual void PlaySoundEx(const std::string& path, int volume, int tempo, int balance) = 0;
  virtual void ReserveSound(const std::string& path) = 0;
  virtual void CancelSound(const std::string& path) = 0;
};

// The port onto the program's audio module.
std::unique_ptr<TRuxgAudioPort> CreateAudioPort(TOrlithAudio& audio);

// Roles of the eight system music replacements, in their stored order.
enum TRuxSystemMusic : int {
  smTitle,
  smBattle,
  smBattleEnd,
  smInn,
  smBoat,
  smShip,
  smAirship,
  smGameOver,
  kSystemMusicCount
};
// Roles of the twelve system sound replacements, in their stored order.
enum TRuxSystemSound : int {
  ssCursor,
  ssDecision,
  ssCancel,
  ssBuzzer,
  ssBattleStart,
  ssEscape,
  ssEnemyAttack,
  ssEnemyDamaged,
  ssActorDamaged,
  ssEvasion,
  ssEnemyDefeated,
  ssItemUse,
  kSystemSoundCount
};
// Roles of the six transition replacements, in their stored order.
enum TRuxSystemTransition : int {
  stTeleportErase,
  stTeleportShow,
  stBattleStartErase,
  stBattleStartShow,
  stBattleEndErase,
  stBattleEndShow,
  kSystemTransitionCount
};

class TRuxgSystem final : public TCatalogBaseItem {
public:
  // Scene numbers.
  enum : uint8_t {
    kSceneField = 0,
    kSceneMenu = 1,
    kSceneBattle = 2,
    kSceneShop = 3,
    kSceneName = 4,
    kSceneSaveFile = 5,
    kSceneTitle = 6,
    kSceneGameOver = 7,
    kSceneDebug = 8
  };
  // Switch and variable IDs from game data or a save can be anything: the
  // arrays never grow past this, reads beyond give 0 and writes are dropped.
  static constexpr int32_t kMaxSwitches = 100000, kMaxVariables = 100000;
  static constexpr uint8_t kNoTransition = 255;  // Replacement unset: the database's.
  static constexpr int kFaceSize = 48, kFaceCells = 16;

  TRuxgSystem();
  ~TRuxgSystem() override;

  // Music and sounds go to the program's audio module (OrlithAudio; none
  // while it is null) unless a port is set here: tests watch the calls
  // through one of their own (not owned; null goes back to the module).
  void SetAudioPort(TRuxgAudioPort* port);

  // Fields to their new-game values, then applies the system graphic,
  // reserves the menu sounds and reloads the face.
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  // The record read (which clears first), then the arrays are brought to their
  // counts within the caps, the system graphic applied and the face reloaded.
  void LoadFromStream(TMemoryStream& stream) override;

  // 0 for an ID outside 1..SwitchCount.
  uint8_t GetSwitch(int index) const;
  // IDs below 1 or above kMaxSwitches are ignored; the array grows with zeros.
  void SetSwitch(int index, uint8_t value);
  void ResizeSwitches(int count);
  int32_t GetVariable(int index) const;
  void SetVariable(int index, int32_t value);
  void ResizeVariables(int count);

  // The replacement when its name is set, else the database's.
  std::string GetSystemGraphicName() const;
  int32_t GetWallpaperMode() const;
  int32_t GetFontIndex() const;
  // Stores nothing when all three equal the database's values; then applies.
  void SetSystemGraphic(const std::string& name, int32_t wallpaperMode, int32_t fontIndex);
  // Loads the system graphic in effect into SystemGraphic with its wallpaper
  // mode and font; does nothing before the database exists.
  void ApplySystemGraphic();

  // Cuts the face cell out of the face file into FaceSheet; clears the sheet
  // when there is no face or its index is outside 0..15. Raises the picture
  // loader's error for a face file that cannot be read.
  void LoadFace();
  bool FaceVisible() const;

  // Restarts the file only when forced, stopped or named differently; always
  // applies volume, tempo and balance, then becomes the current music.
  void PlayMusic(const TRuxMusic& music, bool force = false);
  void FadeOutMusic(int milliseconds);
  void StopMusic();
  void PlaySound(const TRuxSound& sound);
  // Convenience for the roles: play the sound now in effect for it.
  void PlaySystemSound(TRuxSystemSound role) { PlaySound(GetSystemSound(role)); }

  TRuxMusic GetSystemMusic(TRuxSystemMusic role) const;
  void SetSystemMusic(TRuxSystemMusic role, const TRuxMusic& music);
  TRuxSound GetSystemSound(TRuxSystemSound role) const;
  void SetSystemSound(TRuxSystemSound role, const TRuxSound& sound);
  uint8_t GetTransition(TRuxSystemTransition role) const;
  void SetTransition(TRuxSystemTransition role, uint8_t value);
  // Reserves the cursor, decision, cancel and buzzer sounds now in effect,
  // dropping what this state reserved before.
  void ReserveSystemSounds();

  uint8_t Scene;
  int32_t FrameCount;
  std::string SystemGraphicName;
  int32_t WallpaperMode;
  int32_t FontIndex;
  TRuxSystemGraphic SystemGraphic;  // The live system graphic; not saved.
  int32_t SwitchCount;
  std::vector<uint8_t> Switches;
  int32_t VariableCount;
  std::vector<int32_t> Variables;
  int32_t MessageTransparent;
  int32_t MessagePosition;  // 0 top, 1 middle, 2 bottom.
  bool MessageAvoidPlayer;
  bool MessageEventsContinue;
  std::string FaceName;
  int32_t FaceIndex;
  int32_t FaceRight;
  bool FaceFlipped;
  TOrlithSheet FaceSheet;  // Not saved.
  bool MessageFromEvent;
  bool MusicStopped;
  TRuxMusic CurrentMusic;
  TRuxMusic VehicleReturnMusic;
  TRuxMusic BattleReturnMusic;
  TRuxMusic MemorizedMusic;
  std::array<TRuxMusic, kSystemMusicCount> MusicReplacements;
  std::array<TRuxSound, kSystemSoundCount> SoundReplacements;
  std::array<uint8_t, kSystemTransitionCount> TransitionReplacements;
  bool TeleportAllowed;
  bool EscapeAllowed;
  bool SaveAllowed;
  bool MenuAllowed;
  std::string BattleBackground;
  int32_t SaveCount;
  int32_t LastSaveSlot;

private:
  void ClearFields();
  static const TRuxMusic& DataBaseMusic(TRuxSystemMusic role);
  static const TRuxSound& DataBaseSound(TRuxSystemSound role);
  static uint8_t DataBaseTransition(TRuxSystemTransition role);
  // The resolved path of a menu sound now in effect; empty for silence.
  std::string MenuSoundPath(TRuxSystemSound role) const;

  // The port in use: the test's, or one onto the program's audio module.
  TRuxgAudioPort* Audio();

  TRuxgAudioPort* m_port = nullptr;
  std::unique_ptr<TRuxgAudioPort> m_modulePort;
  TOrlithAudio* m_module = nullptr;     // What m_modulePort talks to.
  std::vector<std::string> m_reserved;  // Paths this state reserved, to cancel later.
};

// The one instance, created by the save-data container.
extern TRuxgSystem* RuxgSystem;
