// Commands on the world and the game's settings: teleports and positions,
// screen effects, pictures, move routes, the map's tile set and panorama,
// music and sounds, the teleport list, the access flags and the scenes that
// events open.
#include <algorithm>
#include <vector>

#include "base/GameFolders.h"
#include "base/LS_Base.h"
#include "base/Warnings.h"
#include "data/DataBaseObj.h"
#include "data/LD_Animation.h"
#include "data/LD_ChipSet.h"
#include "data/LD_MoveRoute.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithAudio.h"
#include "device/OrlithDraw.h"
#include "interpreter/EventCode.h"
#include "interpreter/LGD_Scripter.h"
#include "screens/LS_SaveFile.h"
#include "ui/GameMessage.h"
#include "world/FieldControl.h"
#include "world/LGD_Character.h"
#include "world/LGD_Map.h"
#include "world/LGD_Party.h"
#include "world/LGD_Picture.h"
#include "world/LGD_Screen.h"
#include "world/LGD_Ship.h"
#include "world/LGD_System.h"
#include "world/LGD_Teleport.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

// Event reference that resolves to the running frame's own event.
constexpr int32_t kThisEvent = 10005;
// Durations in P[] count tenths of a second; 10 becomes 60 frames.
constexpr int kFramesPerTenth = 6;
// Fade step handed to the scene's FadeOut when the game ends.
constexpr double kGameOverFadeStep = 3;

// P[k] as a constant when the flag is 0, else the value of variable P[k].
int32_t FlaggedValue(const TRuxgSystem& system, const TRuxEventScriptLine& line, int flagIndex,
                     int k) {
  // For example, with P[1] = 1 and P[2] = 7 the result is the current value of variable 7, not 7
  // itself.
  return line.Param(flagIndex) == 0 ? line.Param(k) : system.GetVariable(line.Param(k));
}

// A waiting command's wait: at least one frame, so that the list stops.
void WaitFor(int32_t& waitFrames, bool wait, int32_t frames) {
  // Without the wait flag WaitFrames is left untouched; a zero-length effect with the flag still
  // waits one frame.
  if (wait) waitFrames = std::max(1, frames);
}

// Builds a music record from the line's name and numeric fields, in the order the commands store
// them.
TRuxMusic MusicOf(const std::string& name, int32_t fadeIn, int32_t volume, int32_t tempo,
                  int32_t balance) {
  TRuxMusic music;
  music.Name = name;
  music.FadeIn = fadeIn;
  music.Volume = volume;
  music.Tempo = tempo;
  music.Balance = balance;
  return music;
}

// Builds a sound record from a name and the line's volume, tempo and balance.
TRuxSound SoundOf(const std::string& name, int32_t volume, int32_t tempo, int32_t balance) {
  TRuxSound sound;
  sound.Name = name;
  sound.Volume = volume;
  sound.Tempo = tempo;
  sound.Balance = balance;
  return sound;
}

// The vehicle of a command's P[0]: 0 boat, 1 ship, 2 airship; null otherwise.
TRuxgShip* CommandVehicle(int32_t index) { return VehicleOfType(index + 1); }

}  // namespace

// Maps each map and system event code to its handler. Both teleport codes share CmdTeleport, and
// the four allow codes share CmdAllowAccess, which tells them apart by line.Code. Entries with a
// third field carry a TRuxgCommandWait kind; the others take the default.
std::span<const TRuxgCommand> TRuxgBaseScripter::MapCommands() {
  using T = TRuxgBaseScripter;
  static const TRuxgCommand commands[] = {
      {ecChangeVehicleSprite, &T::CmdChangeVehicleSprite},
      {ecChangeSystemMusic, &T::CmdChangeSystemMusic},
      {ecChangeSystemSound, &T::CmdChangeSystemSound},
      {ecChangeSystemGraphic, &T::CmdChangeSystemGraphic},
      {ecChangeTransition, &T::CmdChangeTransition},
      {ecTeleport, &T::CmdTeleport, TRuxgCommandWait::MessageGone},
      {ecStorePartyPosition, &T::CmdStorePartyPosition},
      {ecTeleportByVariables, &T::CmdTeleport, TRuxgCommandWait::MessageGone},
      {ecBoardOrLeaveVehicle, &T::CmdBoardOrLeaveVehicle},
      {ecSetVehiclePosition, &T::CmdSetVehiclePosition},
      {ecSetEventPosition, &T::CmdSetEventPosition},
      {ecSwapEvents, &T::CmdSwapEvents},
      {ecGetTerrainId, &T::CmdGetTerrainId},
      {ecGetEventId, &T::CmdGetEventId},
      {ecEraseScreen, &T::CmdEraseScreen, TRuxgCommandWait::MessageGone},
      {ecShowScreen, &T::CmdShowScreen, TRuxgCommandWait::MessageGone},
      {ecTintScreen, &T::CmdTintScreen},
      {ecFlashScreen, &T::CmdFlashScreen},
      {ecShakeScreen, &T::CmdShakeScreen},
      {ecPanScreen, &T::CmdPanScreen},
      {ecSetWeather, &T::CmdSetWeather},
      {ecShowPicture, &T::CmdShowPicture, TRuxgCommandWait::MessageGone},
      {ecMovePicture, &T::CmdMovePicture, TRuxgCommandWait::MessageGone},
      {ecErasePicture, &T::CmdErasePicture, TRuxgCommandWait::MessageGone},
      {ecShowAnimation, &T::CmdShowAnimation},
      {ecSetPartyVisibility, &T::CmdSetPartyVisibility},
      {ecFlashCharacter, &T::CmdFlashCharacter},
      {ecSetMoveRoute, &T::CmdSetMoveRoute},
      {ecCancelAllMoves, &T::CmdCancelAllMoves},
      {ecPlayMusic, &T::CmdPlayMusic},
      {ecFadeOutMusic, &T::CmdFadeOutMusic},
      {ecMemorizeMusic, &T::CmdMemorizeMusic},
      {ecPlayMemorizedMusic, &T::CmdPlayMemorizedMusic},
      {ecPlaySound, &T::CmdPlaySound},
      {ecPlayMovie, &T::CmdPlayMovie, TRuxgCommandWait::MessageGone},
      {ecChangeChipSet, &T::CmdChangeChipSet},
      {ecChangePanorama, &T::CmdChangePanorama},
      {ecChangeEncounterRate, &T::CmdChangeEncounterRate},
      {ecReplaceTile, &T::CmdReplaceTile},
      {ecEditTeleportList, &T::CmdEditTeleportList},
      {ecAllowTeleport, &T::CmdAllowAccess},
      {ecSetEscapeTarget, &T::CmdSetEscapeTarget},
      {ecAllowEscape, &T::CmdAllowAccess},
      {ecOpenSaveScreen, &T::CmdOpenSaveScreen, TRuxgCommandWait::MessageGone},
      {ecAllowSave, &T::CmdAllowAccess},
      {ecOpenMenu, &T::CmdOpenMenu, TRuxgCommandWait::MessageGone},
      {ecAllowMenu, &T::CmdAllowAccess},
      {ecGameOver, &T::CmdGameOver, TRuxgCommandWait::MessageGone},
      {ecReturnToTitle, &T::CmdReturnToTitle, TRuxgCommandWait::MessageGone},
  };
  return commands;
}

// ---- Teleports and positions ----

void TRuxgBaseScripter::CmdTeleport(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgSystem& system = m_game.State().System();
  int32_t mapId = line.Param(0), x = line.Param(1), y = line.Param(2);
  // In the by-variables form, P[0..2] are variable ids holding the map, x and y.
  if (line.Code == ecTeleportByVariables) {
    mapId = system.GetVariable(mapId);
    x = system.GetVariable(x);
    y = system.GetVariable(y);
  }
  FieldScene->RequestTeleport(mapId, x, y);
  // A parallel list goes on; the field scene moves the party at the end of its frame.
  if (dynamic_cast<TRuxgRegularScripter*>(this)) return;
  // The party's map is read before PerformTeleport moves it, so the comparison sees the old map.
  const int32_t previousMap = m_game.State().Party().MapID;
  FieldScene->PerformTeleport();
  // The events of the old map are gone: the list belongs to none of them.
  if (mapId != previousMap)
    for (int i = 0; i < m_state.Frames.Count(); ++i) m_state.Frames.Items(i)->EventId = 0;
}

// Writes the party's map id, x and y into the variables named by P[0], P[1] and P[2].
void TRuxgBaseScripter::CmdStorePartyPosition(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgSystem& system = m_game.State().System();
  TRuxgParty& party = m_game.State().Party();
  system.SetVariable(line.Param(0), party.MapID);
  system.SetVariable(line.Param(1), party.X);
  system.SetVariable(line.Param(2), party.Y);
}

void TRuxgBaseScripter::CmdBoardOrLeaveVehicle(TRuxgScriptData&, const TRuxEventScriptLine&) {
  m_game.State().Party().BoardOrLeave();
}

void TRuxgBaseScripter::CmdSetVehiclePosition(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgCharacter* character = nullptr;
  // If the chosen vehicle is the one the party rides, the party itself is moved, so rider and
  // vehicle stay together.
  if (line.Param(0) + 1 == m_game.State().Party().VehicleType) character = RuxgParty;
  else character = CommandVehicle(line.Param(0));
  // A P[0] that names no vehicle does nothing.
  if (!character) return;
  // The three values come from P[2], P[3] and P[4], each a constant or a variable as flag P[1]
  // says.
  character->PlaceAt(FlaggedValue(m_game.State().System(), line, 1, 2),
                     FlaggedValue(m_game.State().System(), line, 1, 3),
                     FlaggedValue(m_game.State().System(), line, 1, 4));
}

void TRuxgBaseScripter::CmdSetEventPosition(TRuxgScriptData& frame,
                                            const TRuxEventScriptLine& line) {
  // The this-event reference resolves to the running frame's event.
  TRuxgCharacter& event =
      m_game.State().Map().Events.Get(line.Param(0) == kThisEvent ? frame.EventId : line.Param(0));
  event.PlaceAt(0, FlaggedValue(m_game.State().System(), line, 1, 2),
                FlaggedValue(m_game.State().System(), line, 1, 3));
}

void TRuxgBaseScripter::CmdSwapEvents(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  TRuxgMap& map = m_game.State().Map();
  const auto eventId = [&](int32_t reference) {
    return reference == kThisEvent ? frame.EventId : reference;
  };
  TRuxgCharacter& a = map.Events.Get(eventId(line.Param(0)));
  TRuxgCharacter& b = map.Events.Get(eventId(line.Param(1)));
  // All four coordinates are copied before either move, otherwise the second event would receive
  // the first one's new position.
  const int32_t ax = a.X, ay = a.Y, bx = b.X, by = b.Y;
  a.PlaceAt(0, bx, by);
  b.PlaceAt(0, ax, ay);
}

void TRuxgBaseScripter::CmdGetTerrainId(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgMap& map = m_game.State().Map();
  // x and y are constants or variables by flag P[0]. The terrain of the lower-layer tile there
  // goes into variable P[3].
  const int32_t x = FlaggedValue(m_game.State().System(), line, 0, 1),
                y = FlaggedValue(m_game.State().System(), line, 0, 2);
  m_game.State().System().SetVariable(line.Param(3),
                                      map.ChipSet->TileTerrain(map.LowerTileAt(x, y)));
}

void TRuxgBaseScripter::CmdGetEventId(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  const int32_t x = FlaggedValue(m_game.State().System(), line, 0, 1),
                y = FlaggedValue(m_game.State().System(), line, 0, 2);
  // Stores the id of the event at (x, y), as EventIDAt reports it, into variable P[3].
  m_game.State().System().SetVariable(line.Param(3), m_game.State().Map().EventIDAt(x, y));
}

// ---- Screen ----

void TRuxgBaseScripter::CmdEraseScreen(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  // Any open message window is closed first.
  if (MessageWindow) MessageWindow->Close();
  const TOrlithBoard* board = m_game.Draw().ScreenBoard();
  // With no screen board, or a screen already at zero brightness, no erase transition is started.
  if (!board || board->Brightness == 0) return;
  const int32_t t = line.Param(0);
  // A negative P[0] uses the system's teleport-erase transition instead of a fixed one.
  FieldScene->EraseScreen(t < 0 ? m_game.State().System().GetTransition(stTeleportErase) : t);
}

void TRuxgBaseScripter::CmdShowScreen(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  if (MessageWindow) MessageWindow->Close();
  const int32_t t = line.Param(0);
  // A negative P[0] uses the system's teleport-show transition.
  FieldScene->ShowScreen(t < 0 ? m_game.State().System().GetTransition(stTeleportShow) : t);
}

void TRuxgBaseScripter::CmdTintScreen(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  // P[0..3] are passed as the tint, P[4] is the duration and P[5] says whether the list waits for
  // it.
  const int32_t frames = line.Param(4) * kFramesPerTenth;
  m_game.State().Screen().SetTint(line.Param(0), line.Param(1), line.Param(2), line.Param(3),
                                  frames);
  WaitFor(m_state.WaitFrames, line.Param(5) != 0, frames);
}

void TRuxgBaseScripter::CmdFlashScreen(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  const int32_t frames = line.Param(4) * kFramesPerTenth;
  m_game.State().Screen().SetFlash(line.Param(0), line.Param(1), line.Param(2), line.Param(3),
                                   frames);
  WaitFor(m_state.WaitFrames, line.Param(5) != 0, frames);
}

void TRuxgBaseScripter::CmdShakeScreen(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  // P[2] is the duration in tenths and P[3] the wait flag.
  const int32_t frames = line.Param(2) * kFramesPerTenth;
  m_game.State().Screen().SetShake(line.Param(0), line.Param(1), frames);
  WaitFor(m_state.WaitFrames, line.Param(3) != 0, frames);
}

void TRuxgBaseScripter::CmdPanScreen(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgParty& party = m_game.State().Party();
  // P[0] modes: 0 lock the camera, 1 let it follow the party, 2 pan by P[1], P[2] at speed P[3], 3
  // pan back at speed P[3]. Only modes 2 and 3 can wait, by P[4].
  switch (line.Param(0)) {
  case 0: party.CameraFollows = false; break;
  case 1: party.CameraFollows = true; break;
  case 2: party.PanBy(line.Param(1), line.Param(2), line.Param(3)); break;
  case 3: party.PanBack(line.Param(3)); break;
  }
  // The pan's own length, which may be 0: the list then goes on at once.
  if (line.Param(0) >= 2 && line.Param(4) != 0) m_state.WaitFrames = party.PanFramesLeft();
}

void TRuxgBaseScripter::CmdSetWeather(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  m_game.State().Screen().SetWeather(line.Param(0), line.Param(1));
}

void TRuxgBaseScripter::CmdShowAnimation(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  // The this-event reference resolves to the frame's event, and P[3] is passed on as a flag.
  const int32_t target = line.Param(1) == kThisEvent ? frame.EventId : line.Param(1);
  // With P[2] set, an animation of 10 frames in the database holds the list for 20 game frames.
  m_game.State().Screen().ShowAnimation(line.Param(0), target, line.Param(3) != 0);
  // Each animation frame lasts two game frames.
  if (line.Param(2) != 0)
    m_state.WaitFrames = 2 * m_game.DataBase().Animation().Get(line.Param(0)).Frames.Count();
}

// ---- Pictures ----
// A number outside 1..20 names no picture: the command does nothing.

void TRuxgBaseScripter::CmdShowPicture(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgPictureItem* picture = m_game.State().Picture().Find(line.Param(0));
  if (!picture) return;
  // The position comes from P[2], P[3] by flag P[1]; the line's text names the image, and the
  // remaining parameters are passed as stored, with P[4] and P[7] as flags.
  picture->Show(line.Text, FlaggedValue(m_game.State().System(), line, 1, 2),
                FlaggedValue(m_game.State().System(), line, 1, 3), line.Param(4) != 0,
                line.Param(5), line.Param(6), line.Param(7) != 0, line.Param(8), line.Param(9),
                line.Param(10), line.Param(11), line.Param(12), line.Param(13));
}

void TRuxgBaseScripter::CmdMovePicture(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgPictureItem* picture = m_game.State().Picture().Find(line.Param(0));
  if (!picture) return;
  // P[14] is the move's duration in tenths and P[15] the wait flag; the new position follows flag
  // P[1] as in Show.
  const int32_t frames = line.Param(14) * kFramesPerTenth;
  picture->Move(FlaggedValue(m_game.State().System(), line, 1, 2),
                FlaggedValue(m_game.State().System(), line, 1, 3), line.Param(5), line.Param(6),
                line.Param(8), line.Param(9), line.Param(10), line.Param(11), line.Param(12),
                line.Param(13), frames);
  WaitFor(m_state.WaitFrames, line.Param(15) != 0, frames);
}

void TRuxgBaseScripter::CmdErasePicture(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  if (TRuxgPictureItem* picture = m_game.State().Picture().Find(line.Param(0))) picture->Erase();
}

// ---- Characters ----

void TRuxgBaseScripter::CmdSetPartyVisibility(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  // P[0] of 0 hides the party; any other value shows it.
  m_game.State().Party().SetHidden(line.Param(0) == 0);
}

void TRuxgBaseScripter::CmdFlashCharacter(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  // P[1..4] are passed as the flash colour and strength, P[5] is the duration and P[6] the wait
  // flag.
  const int32_t frames = line.Param(5) * kFramesPerTenth;
  FindCharacter(line.Param(0), frame)
      .SetFlash(line.Param(1), line.Param(2), line.Param(3), line.Param(4), frames);
  WaitFor(m_state.WaitFrames, line.Param(6) != 0, frames);
}

void TRuxgBaseScripter::CmdSetMoveRoute(TRuxgScriptData& frame, const TRuxEventScriptLine& line) {
  TRuxgCharacter* character = &FindCharacter(line.Param(0), frame);
  // The vehicle the party sits in moves as the party.
  if (m_game.State().Party().VehicleType != 0 && character == m_game.State().Party().Vehicle())
    character = RuxgParty;
  std::vector<uint8_t> bytes;
  // The route is stored from P[4] onward, one byte per parameter; each is cut to 8 bits before
  // decoding.
  for (int i = 4; i < line.ParamCount(); ++i) bytes.push_back(uint8_t(line.Param(i)));
  std::vector<TRuxMoveRouteItem> route;
  TRuxMoveRoute::DecodeRoute(bytes, route);
  // P[3] and P[2] are passed as flags and P[1] as stored.
  character->StartForcedRoute(route, line.Param(3) != 0, line.Param(2) != 0, line.Param(1));
}

void TRuxgBaseScripter::CmdCancelAllMoves(TRuxgScriptData&, const TRuxEventScriptLine&) {
  // Ends the forced route of every character MapCharacters returns.
  for (TRuxgCharacter* character : MapCharacters()) character->EndForcedRoute();
}

void TRuxgBaseScripter::CmdChangeVehicleSprite(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  if (TRuxgShip* vehicle = CommandVehicle(line.Param(0))) {
    // RefreshGraphic follows the change so that the new sprite is used; an invalid P[0] does
    // nothing.
    vehicle->SetVehicleGraphic(line.Text, line.Param(1));
    vehicle->RefreshGraphic();
  }
}

// ---- The map ----

void TRuxgBaseScripter::CmdChangeChipSet(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  m_game.State().Map().SetChipSet(line.Param(0));
}

void TRuxgBaseScripter::CmdChangePanorama(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgMap& map = m_game.State().Map();
  // The scroll flags and speeds are set before SetPanorama receives the image name.
  map.PanoramaHScroll = line.Param(0) != 0;
  map.PanoramaVScroll = line.Param(1) != 0;
  map.PanoramaHAuto = line.Param(2) != 0;
  map.PanoramaHSpeed = line.Param(3);
  map.PanoramaVAuto = line.Param(4) != 0;
  map.PanoramaVSpeed = line.Param(5);
  map.SetPanorama(line.Text);
}

void TRuxgBaseScripter::CmdChangeEncounterRate(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  m_game.State().Map().SetEncounterSteps(line.Param(0));
}

void TRuxgBaseScripter::CmdReplaceTile(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  m_game.State().Map().SubstituteTile(line.Param(0), line.Param(1), line.Param(2));
}

// ---- System settings ----

void TRuxgBaseScripter::CmdChangeSystemMusic(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  // Role P[0] counts from the battle music: the title music cannot be changed.
  static const TRuxSystemMusic roles[] = {smBattle, smBattleEnd, smInn,     smBoat,
                                          smShip,   smAirship,   smGameOver};
  const int32_t role = line.Param(0);
  // Roles outside the table are ignored; for example role 0 sets the battle music and role 6 the
  // game-over music.
  if (role < 0 || role >= int32_t(std::size(roles))) return;
  m_game.State().System().SetSystemMusic(
      roles[role], MusicOf(line.Text, line.Param(1), line.Param(2), line.Param(3), line.Param(4)));
}

void TRuxgBaseScripter::CmdChangeSystemSound(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  const int32_t role = line.Param(0);
  // A valid role is used directly as the system sound's index.
  if (role < 0 || role >= kSystemSoundCount) return;
  m_game.State().System().SetSystemSound(
      TRuxSystemSound(role), SoundOf(line.Text, line.Param(1), line.Param(2), line.Param(3)));
}

void TRuxgBaseScripter::CmdChangeSystemGraphic(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  m_game.State().System().SetSystemGraphic(line.Text, line.Param(0), line.Param(1));
}

void TRuxgBaseScripter::CmdChangeTransition(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  const int32_t role = line.Param(0);
  // Out-of-range roles are ignored; P[1] is stored truncated to 8 bits.
  if (role < 0 || role >= kSystemTransitionCount) return;
  m_game.State().System().SetTransition(TRuxSystemTransition(role), uint8_t(line.Param(1)));
}

// ---- Music and sounds ----

void TRuxgBaseScripter::CmdPlayMusic(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  m_game.State().System().PlayMusic(
      MusicOf(line.Text, line.Param(0), line.Param(1), line.Param(2), line.Param(3)), false);
}

void TRuxgBaseScripter::CmdFadeOutMusic(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  m_game.State().System().FadeOutMusic(line.Param(0));
}

void TRuxgBaseScripter::CmdMemorizeMusic(TRuxgScriptData&, const TRuxEventScriptLine&) {
  TRuxgSystem& system = m_game.State().System();
  // Copies the music now playing into the memorized slot.
  system.MemorizedMusic.Assign(system.CurrentMusic);
}

void TRuxgBaseScripter::CmdPlayMemorizedMusic(TRuxgScriptData&, const TRuxEventScriptLine&) {
  TRuxgSystem& system = m_game.State().System();
  // The fade-in is cleared on the memorized record itself, so it stays 0 for later replays too.
  system.MemorizedMusic.FadeIn = 0;
  system.PlayMusic(system.MemorizedMusic, false);
}

void TRuxgBaseScripter::CmdPlaySound(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  const TRuxSound sound = SoundOf(line.Text, line.Param(0), line.Param(1), line.Param(2));
  // A sound that is off stops the sounds already playing instead of starting one.
  if (!sound.IsOff()) m_game.State().System().PlaySound(sound);
  else if (OrlithAudio) OrlithAudio->StopSound();
}

void TRuxgBaseScripter::CmdPlayMovie(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgSystem& system = m_game.State().System();
  // Wave music (and Ogg, FLAC, MP3 alike) cannot go on while the wave output is closed
  // for the movie; it starts again from its beginning afterwards, while MIDI music
  // plays on throughout.
  if (IsSampledMusicFile(FindResourceFile(system.CurrentMusic.Name, TResourceKind::Music)))
    system.FadeOutMusic(0);
  // The movie's position comes from P[1] and P[2], each a constant or a variable by flag P[0].
  const int32_t left = FlaggedValue(m_game.State().System(), line, 0, 1),
                top = FlaggedValue(m_game.State().System(), line, 0, 2);
  // Reopening the wave output also reserves the system sounds again; it runs on both the normal
  // path and the error path.
  const auto reopenWave = [&system] {
    if (OrlithAudio) OrlithAudio->InitWave();
    system.ReserveSystemSounds();
  };
  // The wave output is closed before the movie plays.
  if (OrlithAudio) OrlithAudio->TermWave();
  try {
    // A movie that cannot be played is skipped: a lost cut-scene is better than lost
    // progress.
    const std::string file = FindResourceFile(line.Text, TResourceKind::Movie);
    // A refused name has been named in a warning by the lookup.
    const bool refused = file.empty() && !line.Text.empty();
    // An empty failure string means the movie played; a refused name is not played at all.
    const std::string failure =
        !refused ? m_game.Draw().PlayMovie(file, left, top, line.Param(3), line.Param(4)) : "";
    if (!failure.empty())
      Warn("cannot play movie \"" + (file.empty() ? line.Text : ShownPath(file)) +
           "\": " + failure + "; skipped");
    m_game.Input().Poll();
  } catch (...) {
    reopenWave();
    // The error is passed on only after the wave output has been reopened.
    throw;
  }
  reopenWave();
  // The current music restarts without a fade-in.
  system.CurrentMusic.FadeIn = 0;
  system.PlayMusic(system.CurrentMusic, false);
}

// ---- Teleport list and access ----

void TRuxgBaseScripter::CmdEditTeleportList(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgTeleport& teleports = m_game.State().Teleport();
  // P[0] of 0 sets entry P[1] from P[2..5], with P[4] as a flag; any other value removes entry
  // P[1].
  if (line.Param(0) == 0)
    teleports.SetEntry(line.Param(1), line.Param(2), line.Param(3), line.Param(4) != 0,
                       line.Param(5));
  else teleports.RemoveEntry(line.Param(1));
}

void TRuxgBaseScripter::CmdSetEscapeTarget(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  // The escape destination takes map P[0] and position P[1], P[2], and optionally sets switch P[4]
  // when P[3] is nonzero.
  TRuxgTeleportItem& escape = m_game.State().Teleport().EscapeDestination();
  escape.MapID = line.Param(0);
  escape.X = line.Param(1);
  escape.Y = line.Param(2);
  escape.SetsSwitch = line.Param(3) != 0;
  escape.SwitchID = line.Param(4);
}

void TRuxgBaseScripter::CmdAllowAccess(TRuxgScriptData&, const TRuxEventScriptLine& line) {
  TRuxgSystem& system = m_game.State().System();
  // Any nonzero P[0] allows the feature; 0 forbids it.
  const bool allowed = line.Param(0) != 0;
  switch (line.Code) {
  case ecAllowTeleport: system.TeleportAllowed = allowed; break;
  case ecAllowEscape: system.EscapeAllowed = allowed; break;
  case ecAllowSave: system.SaveAllowed = allowed; break;
  case ecAllowMenu: system.MenuAllowed = allowed; break;
  }
}

// ---- Scenes ----

void TRuxgBaseScripter::CmdOpenSaveScreen(TRuxgScriptData&, const TRuxEventScriptLine&) {
  OpenSaveFileScene(true, false);
}

void TRuxgBaseScripter::CmdOpenMenu(TRuxgScriptData&, const TRuxEventScriptLine&) {
  // Only records the menu as the next scene; the switch itself happens wherever Scene is read.
  m_game.State().System().Scene = TRuxgSystem::kSceneMenu;
}

void TRuxgBaseScripter::CmdGameOver(TRuxgScriptData&, const TRuxEventScriptLine&) {
  TRuxgSystem& system = m_game.State().System();
  // The game-over music starts first. The battle scene fades if a battle is running, otherwise the
  // field scene; a missing scene is skipped before the scene is set.
  system.PlayMusic(system.GetSystemMusic(smGameOver), false);
  TRuxScene* scene = system.Scene == TRuxgSystem::kSceneBattle
                         ? SceneObject(TRuxgSystem::kSceneBattle)
                         : static_cast<TRuxScene*>(FieldScene);
  if (scene) scene->FadeOut(kGameOverFadeStep);
  system.Scene = TRuxgSystem::kSceneGameOver;
}

void TRuxgBaseScripter::CmdReturnToTitle(TRuxgScriptData&, const TRuxEventScriptLine&) {
  // Music and sounds stop before the reset is thrown, and no line after this one runs.
  if (OrlithAudio) {
    OrlithAudio->StopMusic();
    OrlithAudio->StopSound();
  }
  throw EOrlithDrawReset();
}
