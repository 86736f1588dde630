// The game system state and the one path for music and sounds.
#include "world/LGD_System.h"

#include <algorithm>

#include "base/GameFolders.h"
#include "base/GamePictures.h"
#include "data/DataBaseObj.h"
#include "data/InputLimits.h"
#include "device/Devices.h"
#include "device/OrlithAudio.h"
#include "device/OrlithDraw.h"

TRuxgSystem* RuxgSystem = nullptr;

namespace {

// Forwards each audio call unchanged to one TOrlithAudio held by reference, so the port must not
// outlive that module. Audio builds a new port when the module changes.
class TOrlithAudioPort final : public TRuxgAudioPort {
public:
  explicit TOrlithAudioPort(TOrlithAudio& audio) : m_audio(audio) {}
  void PlayMusic(const std::string& path) override { m_audio.PlayMusic(path); }
  void FadeInMusic(int milliseconds) override { m_audio.FadeInMusic(milliseconds); }
  void SetMusicVolume(int volume) override { m_audio.SetMusicVolume(volume); }
  void SetMusicSpeed(int tempo) override { m_audio.SetMusicSpeed(tempo); }
  void SetMusicPanpot(int balance) override { m_audio.SetMusicPanpot(balance); }
  void FadeOutMusic(int milliseconds) override { m_audio.FadeOutMusic(milliseconds); }
  void StopMusic() override { m_audio.StopMusic(); }
  void PlaySoundEx(const std::string& path, int volume, int tempo, int balance) override {
    m_audio.PlaySoundEx(path, volume, tempo, balance);
  }
  void ReserveSound(const std::string& path) override { m_audio.ReserveSound(path); }
  void CancelSound(const std::string& path) override { m_audio.CancelSound(path); }

private:
  TOrlithAudio& m_audio;
};

// Chunk IDs of the music replacements, by role.
constexpr int kMusicChunks[kSystemMusicCount] = {71, 72, 73, 74, 79, 80, 81, 82};
constexpr int kFirstSoundChunk = 91, kFirstTransitionChunk = 111;

// Names follow role order, the same order as the chunk table and the database tables below.
const char* const kMusicNames[kSystemMusicCount] = {
    "TitleMusic", "BattleMusic", "BattleEndMusic", "InnMusic",
    "BoatMusic",  "ShipMusic",   "AirshipMusic",   "GameOverMusic"};
const char* const kSoundNames[kSystemSoundCount] = {
    "CursorSound",       "DecisionSound", "CancelSound",        "BuzzerSound",
    "BattleStartSound",  "EscapeSound",   "EnemyAttackSound",   "EnemyDamagedSound",
    "ActorDamagedSound", "EvasionSound",  "EnemyDefeatedSound", "ItemUseSound"};
const char* const kTransitionNames[kSystemTransitionCount] = {"TeleportErase",    "TeleportShow",
                                                              "BattleStartErase", "BattleStartShow",
                                                              "BattleEndErase",   "BattleEndShow"};

// Without a database (a test of the state alone) every role is silent.
const TRuxMusic& SilentMusic() {
  // Built once on first use and shared, so the returned reference stays valid for any caller.
  static const TRuxMusic music;
  return music;
}
const TRuxSound& SilentSound() {
  static const TRuxSound sound;
  return sound;
}

}  // namespace

// Factory for the adapter over a module; Audio uses it for the global one.
std::unique_ptr<TRuxgAudioPort> CreateAudioPort(TOrlithAudio& audio) {
  return std::make_unique<TOrlithAudioPort>(audio);
}

// The face sheet is sized to one cell before Clear, whose LoadFace fills it.
TRuxgSystem::TRuxgSystem() {
  FaceSheet.SetSize(kFaceSize, kFaceSize);
  FaceSheet.Transparent = true;
  Clear();
}

TRuxgSystem::~TRuxgSystem() = default;

// A port set through SetAudioPort wins. Otherwise the global module is wrapped, the wrapper is
// rebuilt whenever the global pointer differs from the one last seen, and null is returned while
// there is no module.
TRuxgAudioPort* TRuxgSystem::Audio() {
  if (m_port) return m_port;
  if (OrlithAudio != m_module) {
    // A module that went away took its reservations with it.
    m_modulePort = OrlithAudio ? CreateAudioPort(*OrlithAudio) : nullptr;
    m_module = OrlithAudio;
    m_reserved.clear();
  }
  return m_modulePort.get();
}

// Reservations taken on the old port are cancelled there before the switch, then taken again on
// the new one. Passing null returns to the global module.
void TRuxgSystem::SetAudioPort(TRuxgAudioPort* port) {
  if (TRuxgAudioPort* audio = Audio())
    for (const std::string& path : m_reserved) audio->CancelSound(path);
  m_reserved.clear();
  m_port = port;
  ReserveSystemSounds();
}

// Sets field values only; Clear adds the applied graphic, the reservations and the face.
void TRuxgSystem::ClearFields() {
  Scene = kSceneField;
  FrameCount = 0;
  SystemGraphicName.clear();
  WallpaperMode = 0;
  FontIndex = 0;
  SwitchCount = 0;
  Switches.clear();
  VariableCount = 0;
  Variables.clear();
  MessageTransparent = 0;
  // Position 2 matches the field table's default for chunk 42.
  MessagePosition = 2;
  MessageAvoidPlayer = true;
  MessageEventsContinue = false;
  FaceName.clear();
  FaceIndex = 0;
  FaceRight = 0;
  FaceFlipped = false;
  MessageFromEvent = false;
  MusicStopped = false;
  CurrentMusic.Clear();
  VehicleReturnMusic.Clear();
  BattleReturnMusic.Clear();
  MemorizedMusic.Clear();
  // An empty name stands for the database's music or sound of the role.
  for (TRuxMusic& music : MusicReplacements) {
    music.Clear();
    music.Name.clear();
  }
  for (TRuxSound& sound : SoundReplacements) {
    sound.Clear();
    sound.Name.clear();
  }
  TransitionReplacements.fill(kNoTransition);
  TeleportAllowed = EscapeAllowed = SaveAllowed = MenuAllowed = true;
  BattleBackground.clear();
  SaveCount = 0;
  LastSaveSlot = 1;
}

// The fields come first, because the graphic, the sound reservations and the face are all built
// from them.
void TRuxgSystem::Clear() {
  ClearFields();
  ApplySystemGraphic();
  ReserveSystemSounds();
  LoadFace();
}

void TRuxgSystem::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  // Music chunks are not contiguous, so they are found through the table. Sounds and transitions
  // are ranges, e.g. ID 93 is sound role 2, CancelSound. Transitions are one-byte blocks.
  for (int role = 0; role < kSystemMusicCount; ++role)
    if (id == kMusicChunks[role])
      return field.DeclareRecord(kMusicNames[role], &MusicReplacements[role]);
  if (id >= kFirstSoundChunk && id < kFirstSoundChunk + kSystemSoundCount) {
    const int role = id - kFirstSoundChunk;
    return field.DeclareRecord(kSoundNames[role], &SoundReplacements[role]);
  }
  if (id >= kFirstTransitionChunk && id < kFirstTransitionChunk + kSystemTransitionCount) {
    const int role = id - kFirstTransitionChunk;
    return field.DeclareField(kTransitionNames[role], fkBlock, &TransitionReplacements[role], 1);
  }
  switch (id) {
  // Scene is stored as a one-byte block, not as an integer chunk.
  case 1: field.DeclareField("Scene", fkBlock, &Scene, 1); break;
  case 11: field.DeclareInteger("FrameCount", &FrameCount, 0); break;
  case 21: field.DeclareString("SystemGraphicName", &SystemGraphicName, true); break;
  case 22: field.DeclareInteger("WallpaperMode", &WallpaperMode, 0); break;
  case 23: field.DeclareInteger("FontIndex", &FontIndex, 0); break;
  case 31: field.DeclareInteger("SwitchCount", &SwitchCount, 0); break;
  case 32: field.DeclareDynBlock("Switches", &Switches); break;
  case 33: field.DeclareInteger("VariableCount", &VariableCount, 0); break;
  case 34: field.DeclareDynBlock("Variables", &Variables); break;
  case 41: field.DeclareInteger("MessageTransparent", &MessageTransparent, 0); break;
  case 42: field.DeclareInteger("MessagePosition", &MessagePosition, 2); break;
  case 43: field.DeclareBool("MessageAvoidPlayer", &MessageAvoidPlayer, true); break;
  case 44: field.DeclareBool("MessageEventsContinue", &MessageEventsContinue, false); break;
  case 51: field.DeclareString("FaceName", &FaceName, true); break;
  case 52: field.DeclareInteger("FaceIndex", &FaceIndex, 0); break;
  case 53: field.DeclareInteger("FaceRight", &FaceRight, 0); break;
  case 54: field.DeclareBool("FaceFlipped", &FaceFlipped, false); break;
  case 55: field.DeclareBool("MessageFromEvent", &MessageFromEvent, false); break;
  case 61: field.DeclareBool("MusicStopped", &MusicStopped, false); break;
  case 75: field.DeclareRecord("CurrentMusic", &CurrentMusic); break;
  case 76: field.DeclareRecord("VehicleReturnMusic", &VehicleReturnMusic); break;
  case 77: field.DeclareRecord("BattleReturnMusic", &BattleReturnMusic); break;
  case 78: field.DeclareRecord("MemorizedMusic", &MemorizedMusic); break;
  case 121: field.DeclareBool("TeleportAllowed", &TeleportAllowed, true); break;
  case 122: field.DeclareBool("EscapeAllowed", &EscapeAllowed, true); break;
  case 123: field.DeclareBool("SaveAllowed", &SaveAllowed, true); break;
  case 124: field.DeclareBool("MenuAllowed", &MenuAllowed, true); break;
  case 125: field.DeclareString("BattleBackground", &BattleBackground, true); break;
  case 131: field.DeclareInteger("SaveCount", &SaveCount, 0); break;
  case 132: field.DeclareInteger("LastSaveSlot", &LastSaveSlot, 1); break;
  }
}

void TRuxgSystem::LoadFromStream(TMemoryStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  // The frame and save counters grow by one; the message window's place is multiplied
  // into a screen position.
  FrameCount = InputLimits::Count(FrameCount);
  SaveCount = InputLimits::Count(SaveCount);
  MessagePosition = InputLimits::Position(MessagePosition);
  // The counts and the blocks come from separate chunks: the counts rule,
  // within the caps, and the arrays follow them.
  ResizeSwitches(SwitchCount);
  ResizeVariables(VariableCount);
  // The graphic, the reservations and the face are rebuilt from the loaded fields, as Clear does.
  ApplySystemGraphic();
  ReserveSystemSounds();
  LoadFace();
}

uint8_t TRuxgSystem::GetSwitch(int index) const {
  // Indexes are 1-based. 0, negatives and anything past the count read as 0 without growing the
  // array.
  return index >= 1 && index <= SwitchCount ? Switches[size_t(index - 1)] : 0;
}

void TRuxgSystem::SetSwitch(int index, uint8_t value) {
  if (index < 1 || index > kMaxSwitches) return;
  // Writing past the count grows the array to that index: SetSwitch(50, 1) with 10 switches leaves
  // 50 switches, with 11..49 at 0. Indexes above kMaxSwitches are ignored.
  if (index > SwitchCount) ResizeSwitches(index);
  Switches[size_t(index - 1)] = value;
}

void TRuxgSystem::ResizeSwitches(int count) {
  // Shrinking drops the trailing switches; growing fills with 0.
  SwitchCount = std::clamp(count, 0, kMaxSwitches);
  Switches.resize(size_t(SwitchCount), 0);
}

int32_t TRuxgSystem::GetVariable(int index) const {
  return index >= 1 && index <= VariableCount ? Variables[size_t(index - 1)] : 0;
}

void TRuxgSystem::SetVariable(int index, int32_t value) {
  if (index < 1 || index > kMaxVariables) return;
  // Grows the same way as SetSwitch, capped at kMaxVariables; the new variables start at 0.
  if (index > VariableCount) ResizeVariables(index);
  Variables[size_t(index - 1)] = value;
}

void TRuxgSystem::ResizeVariables(int count) {
  VariableCount = std::clamp(count, 0, kMaxVariables);
  Variables.resize(size_t(VariableCount), 0);
}

std::string TRuxgSystem::GetSystemGraphicName() const {
  // An empty stored name hands all three settings (name, tiling and font) to the database, so a
  // stored WallpaperMode or FontIndex alone has no effect. Without a database the stored values
  // are returned.
  if (!SystemGraphicName.empty() || !DataBase) return SystemGraphicName;
  return DataBase->System().SystemGraphic;
}

int32_t TRuxgSystem::GetWallpaperMode() const {
  if (!SystemGraphicName.empty() || !DataBase) return WallpaperMode;
  return DataBase->System().WindowTiling;
}

int32_t TRuxgSystem::GetFontIndex() const {
  if (!SystemGraphicName.empty() || !DataBase) return FontIndex;
  return DataBase->System().MessageFont;
}

void TRuxgSystem::SetSystemGraphic(const std::string& name, int32_t wallpaperMode,
                                   int32_t fontIndex) {
  // Only an exact match of all three with the database's values stores the empty form, so a later
  // database change shows through. Any difference stores the whole triple.
  const bool asDataBase = DataBase && name == DataBase->System().SystemGraphic &&
                          wallpaperMode == DataBase->System().WindowTiling &&
                          fontIndex == DataBase->System().MessageFont;
  if (asDataBase) {
    SystemGraphicName.clear();
    WallpaperMode = FontIndex = 0;
  } else {
    SystemGraphicName = name;
    WallpaperMode = wallpaperMode;
    FontIndex = fontIndex;
  }
  ApplySystemGraphic();
}

void TRuxgSystem::ApplySystemGraphic() {
  // Without a database the window graphic is left as it was.
  if (!DataBase) return;
  SystemGraphic.LoadGraphic(GetSystemGraphicName());
  SystemGraphic.WallpaperMode = GetWallpaperMode();
  SystemGraphic.SetFont(GetFontIndex());
}

void TRuxgSystem::LoadFace() {
  // An index outside the 4 x 4 cells would cut a region off the sheet: no face.
  if (FaceName.empty() || FaceIndex < 0 || FaceIndex >= kFaceCells) {
    FaceSheet.Clear();
    return;
  }
  // Cells are numbered four per row. Index 6 is column 2, row 1, so its region starts at (2 *
  // kFaceSize, kFaceSize).
  LoadGamePicture(FaceSheet, FaceName, (FaceIndex % 4) * kFaceSize, (FaceIndex / 4) * kFaceSize);
  if (FaceFlipped) FaceSheet.MirrorRows();
}

bool TRuxgSystem::FaceVisible() const {
  // Also needs MessageFromEvent, so a loaded face stays hidden for messages without that flag.
  return !FaceName.empty() && MessageFromEvent && FaceIndex >= 0 && FaceIndex < kFaceCells;
}

void TRuxgSystem::PlayMusic(const TRuxMusic& music, bool force) {
  if (TRuxgAudioPort* audio = Audio()) {
    // The track restarts only when forced, after a stop, or for a different name. Playing the same
    // name again keeps its place and only takes the new volume, tempo and balance.
    if (force || MusicStopped || CurrentMusic.Name != music.Name) {
      // A refused name (named in a warning by the lookup) plays as silence, as "(OFF)".
      const std::string path =
          music.IsOff() ? std::string() : FindResourceFile(music.Name, TResourceKind::Music);
      if (path.empty()) {
        audio->StopMusic();
      } else {
        audio->PlayMusic(path);
        audio->FadeInMusic(music.FadeIn);
      }
    }
    audio->SetMusicVolume(music.Volume);
    audio->SetMusicSpeed(music.Tempo);
    audio->SetMusicPanpot(music.Balance);
  }
  // Recorded even without an audio port, so the state and a save still name the music.
  CurrentMusic.Assign(music);
  MusicStopped = false;
  // Opening the file must not count as lag.
  if (OrlithDraw) OrlithDraw->ResetTiming();
}

void TRuxgSystem::FadeOutMusic(int milliseconds) {
  // A second fade does nothing. The stopped flag makes the next PlayMusic restart even the same
  // track.
  if (MusicStopped) return;
  if (TRuxgAudioPort* audio = Audio()) audio->FadeOutMusic(milliseconds);
  MusicStopped = true;
}

void TRuxgSystem::StopMusic() {
  // Unlike the fade, this stops whatever the flag says.
  if (TRuxgAudioPort* audio = Audio()) audio->StopMusic();
  MusicStopped = true;
}

void TRuxgSystem::PlaySound(const TRuxSound& sound) {
  TRuxgAudioPort* audio = Audio();
  // With no port or an off sound, nothing is looked up.
  if (sound.IsOff() || !audio) return;
  // A refused name has been named in a warning by the lookup: nothing to play.
  const std::string path = FindResourceFile(sound.Name, TResourceKind::Sound);
  if (!path.empty()) audio->PlaySoundEx(path, sound.Volume, sound.Tempo, sound.Balance);
}

const TRuxMusic& TRuxgSystem::DataBaseMusic(TRuxSystemMusic role) {
  if (!DataBase) return SilentMusic();
  TRuxSystem& system = DataBase->System();
  // Laid out in role order. role must lie in 0..kSystemMusicCount-1, since it indexes the table
  // directly.
  const TRuxMusic* musics[kSystemMusicCount] = {
      &system.TitleMusic, &system.BattleMusic, &system.VictoryMusic, &system.InnMusic,
      &system.BoatMusic,  &system.ShipMusic,   &system.AirshipMusic, &system.GameOverMusic};
  return *musics[role];
}

const TRuxSound& TRuxgSystem::DataBaseSound(TRuxSystemSound role) {
  if (!DataBase) return SilentSound();
  TRuxSystem& system = DataBase->System();
  const TRuxSound* sounds[kSystemSoundCount] = {
      &system.CursorSound,        &system.DecisionSound,      &system.CancelSound,
      &system.BuzzerSound,        &system.BattleStartSound,   &system.EscapeSound,
      &system.MonsterAttackSound, &system.MonsterDamageSound, &system.ActorDamageSound,
      &system.EvasionSound,       &system.MonsterDefeatSound, &system.ItemSound};
  return *sounds[role];
}

uint8_t TRuxgSystem::DataBaseTransition(TRuxSystemTransition role) {
  if (!DataBase) return 0;
  const TRuxSystem& system = DataBase->System();
  const uint8_t values[kSystemTransitionCount] = {
      system.TeleportEraseTransition,    system.TeleportShowTransition,
      system.BattleStartEraseTransition, system.BattleStartShowTransition,
      system.BattleEndEraseTransition,   system.BattleEndShowTransition};
  return values[role];
}

TRuxMusic TRuxgSystem::GetSystemMusic(TRuxSystemMusic role) const {
  // A copy is returned: the replacement when its name is set, otherwise the database's entry.
  TRuxMusic music;
  music.Assign(MusicReplacements[role].Name.empty() ? DataBaseMusic(role)
                                                    : MusicReplacements[role]);
  return music;
}

void TRuxgSystem::SetSystemMusic(TRuxSystemMusic role, const TRuxMusic& music) {
  // When the music equals the database's, only the name is cleared. The replacement's other values
  // stay but are ignored, and the role follows the database from then on.
  if (music == DataBaseMusic(role)) MusicReplacements[role].Name.clear();
  else MusicReplacements[role].Assign(music);
}

TRuxSound TRuxgSystem::GetSystemSound(TRuxSystemSound role) const {
  TRuxSound sound;
  sound.Assign(SoundReplacements[role].Name.empty() ? DataBaseSound(role)
                                                    : SoundReplacements[role]);
  return sound;
}

void TRuxgSystem::SetSystemSound(TRuxSystemSound role, const TRuxSound& sound) {
  if (sound == DataBaseSound(role)) SoundReplacements[role].Name.clear();
  else SoundReplacements[role].Assign(sound);
  // The first four roles are the reserved menu sounds, so changing one renews the reservations.
  if (role <= ssBuzzer) ReserveSystemSounds();
}

uint8_t TRuxgSystem::GetTransition(TRuxSystemTransition role) const {
  const uint8_t value = TransitionReplacements[role];
  // A stored kNoTransition defers to the database, which SetTransition arranges for any value
  // equal to the database's.
  return value == kNoTransition ? DataBaseTransition(role) : value;
}

void TRuxgSystem::SetTransition(TRuxSystemTransition role, uint8_t value) {
  TransitionReplacements[role] = value == DataBaseTransition(role) ? kNoTransition : value;
}

std::string TRuxgSystem::MenuSoundPath(TRuxSystemSound role) const {
  const TRuxSound sound = GetSystemSound(role);
  // Empty for an off sound or for a name the lookup did not find.
  return sound.IsOff() ? std::string() : FindResourceFile(sound.Name, TResourceKind::Sound);
}

void TRuxgSystem::ReserveSystemSounds() {
  TRuxgAudioPort* audio = Audio();
  if (!audio) return;
  // Reservations are counted by the audio module: cancel ours before taking
  // new ones, so that clearing the state again and again does not pile them up.
  for (const std::string& path : m_reserved) audio->CancelSound(path);
  m_reserved.clear();
  // Only roles with a found file are reserved and remembered, so the next call cancels exactly
  // these.
  for (TRuxSystemSound role : {ssCursor, ssDecision, ssCancel, ssBuzzer}) {
    const std::string path = MenuSoundPath(role);
    if (path.empty()) continue;
    audio->ReserveSound(path);
    m_reserved.push_back(path);
  }
}
