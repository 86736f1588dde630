// The world's part of the headless state dump.
#include "shell/WorldState.h"

#include <string>

#include "base/CodePage.h"
#include "shell/LGD_PartyDump.h"
#include "world/LGD_Event.h"
#include "world/LGD_Map.h"
#include "world/LGD_Party.h"
#include "world/LGD_Picture.h"
#include "world/LGD_Screen.h"
#include "world/LGD_System.h"

namespace {

// The screen effects as they show now (rounded as drawn), and the pictures shown.
void DumpScreenEffects(nlohmann::ordered_json& dump) {
  {
    const TRuxgScreen& screen = *RuxgScreen;
    nlohmann::ordered_json& out = dump["screen"];
    // The tone as drawn now, while "tint_target" is where the tint is heading and "tint_frames"
    // how long it has left to get there.
    out["tint"] = {screen.ToneRed(), screen.ToneGreen(), screen.ToneBlue(),
                   screen.ToneSaturation()};
    out["tint_target"] = {screen.TintRed, screen.TintGreen, screen.TintBlue, screen.TintSaturation};
    out["tint_frames"] = screen.TintFrames;
    out["flash"] = {{"color", {screen.FlashRed, screen.FlashGreen, screen.FlashBlue}},
                    {"strength", screen.FlashLevel()},
                    {"frames", screen.FlashFrames}};
    out["shake"] = {{"power", screen.ShakePower},
                    {"speed", screen.ShakeSpeed},
                    {"frames", screen.ShakeFrames},
                    {"x", screen.ShakeX}};
    out["weather"] = {{"kind", screen.WeatherKind}, {"strength", screen.WeatherStrength}};
  }
  {
    TRuxgPicture& pictures = *RuxgPicture;
    nlohmann::ordered_json shown = nlohmann::ordered_json::array();
    // Picture IDs run from 1 to kCount; IDs with no record or no picture shown are left out.
    for (int id = 1; id <= TRuxgPicture::kCount; ++id) {
      const TRuxgPictureItem* picture = pictures.Find(id);
      if (!picture || !picture->IsShown()) continue;
      shown.push_back({{"id", id},
                       {"file", ReadableGameText(picture->FileName)},
                       {"x", picture->X},
                       {"y", picture->Y},
                       {"magnification", picture->Magnification},
                       {"transparency", picture->Transparency},
                       {"effect", picture->Effect},
                       {"angle", picture->Angle},
                       {"frames_left", picture->FramesLeft}});
    }
    dump["pictures"] = shown;
  }
}

}  // namespace

void DumpWorldState(nlohmann::ordered_json& dump) {
  dump["map_id"] = RuxgParty->MapID;
  // When DumpPartyState runs after this, it adds its keys to this same object.
  dump["party"] = {{"x", RuxgParty->X}, {"y", RuxgParty->Y}, {"direction", RuxgParty->Direction}};
  nlohmann::ordered_json events = nlohmann::ordered_json::array();
  for (int i = 0; i < RuxgMap->Events.Count(); ++i) {
    const TRuxgEventItem& event = *RuxgMap->Events.Items(i);
    events.push_back({{"id", event.ID},
                      {"x", event.X},
                      {"y", event.Y},
                      {"page", event.PageID()},
                      {"started", event.Started},
                      {"running", event.Running},
                      {"active", event.Active}});
  }
  dump["events"] = events;
  DumpScreenEffects(dump);
  nlohmann::ordered_json switches = nlohmann::ordered_json::array();
  for (int id = 1; id <= RuxgSystem->SwitchCount; ++id)
    if (RuxgSystem->GetSwitch(id)) switches.push_back(id);
  dump["switches_on"] = switches;
  nlohmann::ordered_json variables = nlohmann::ordered_json::object();
  for (int id = 1; id <= RuxgSystem->VariableCount; ++id)
    if (const int32_t value = RuxgSystem->GetVariable(id)) variables[std::to_string(id)] = value;
  dump["variables"] = variables;
  // A stopped track shows as TRuxMusic::kOff instead of the name of the last one played.
  dump["music"] = RuxgSystem->MusicStopped ? std::string(TRuxMusic::kOff)
                                           : ReadableGameText(RuxgSystem->CurrentMusic.Name);
}

nlohmann::ordered_json GameStateDump(uint64_t ticks, const std::string& error, bool gameLoaded) {
  nlohmann::ordered_json dump;
  dump["ticks"] = ticks;
  // With no game loaded the system record is not read; scene and frame count are 0.
  dump["scene"] = gameLoaded ? RuxgSystem->Scene : 0;
  dump["frame_count"] = gameLoaded ? RuxgSystem->FrameCount : 0;
  // An error may name a game file, in the game's bytes.
  dump["error"] = error.empty() ? nlohmann::ordered_json(nullptr)
                                : nlohmann::ordered_json(ReadableMessage(error));
  // Without a loaded game the dump ends after ticks, scene, frame count and error.
  if (!gameLoaded) return dump;
  DumpWorldState(dump);
  // The world goes first, so the party's dump adds its keys to the "party" object written there.
  DumpPartyState(dump);
  return dump;
}
