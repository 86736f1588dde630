// The title scene: logos, title picture, and the new game / continue / shut down menu.
#include "screens/LS_Title.h"

#include <algorithm>

#include "base/GameFolders.h"
#include "base/GamePictures.h"
#include "base/LS_Base.h"
#include "base/ProgramFlags.h"
#include "base/Warnings.h"
#include "data/DataBaseObj.h"
#include "data/Messages.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithDraw.h"
#include "graphics/GR_System.h"
#include "graphics/ProgramResources.h"
#include "screens/GameEntry.h"
#include "screens/LS_SaveFile.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

constexpr int kFieldScene = 0;
constexpr const char* kLogos[] = {"LOGO1", "LOGO2", "LOGO3"};

// Tests this button's bit in the trigger mask, where bit n belongs to button n; with button 4 and
// a mask of 0x10 the result is true.
bool Pressed(const TRuxWindowParts& parts, int button) {
  return (parts.Input().Trigger() >> button) & 1u;
}

}  // namespace

// A slot counts as saved only if its header loads and its save time is above 0, so one such slot
// is enough. A header that fails with no error text is passed over as empty. One that fails with
// error text is listed as damaged and warned about.
TSaveSlotSurvey SurveySaveSlots(TRuxgSaveData& state) {
  TSaveSlotSurvey survey;
  for (int slot = 1; slot <= TRuxgSaveData::kSlotCount; ++slot) {
    if (state.LoadHeader(slot)) {
      survey.HasSaves = survey.HasSaves || state.Header().SaveTime > 0;
    } else if (!state.HeaderError().empty()) {
      survey.DamagedSlots.push_back(slot);
      const std::string path = TRuxgSaveData::SlotReadPath(slot);
      // The load list names it under the same key: once a run.
      WarnOnce("save:" + path, ShownPath(path) + ": " + state.HeaderError());
    }
  }
  // The header read last is nobody's.
  state.Header().Clear();
  return survey;
}

TRuxTitleScene::TRuxTitleScene(TRuxGame& game, const TRuxSceneFlags& flags)
    : LogosPending(flags.WithLogos),
      CommandWindow(game),
      NoticeWindow(game),
      m_game(game),
      m_showTitle(flags.WithTitle),
      m_graphic(game.State().System().SystemGraphic) {
  // The flags start as they are after a soft reset, so FirstTime is true.
  Reset();
}

void TRuxTitleScene::Reset() {
  TRuxScene::Reset();
  Entered = false;
  FirstTime = true;
  Picture.Release();
  CommandWindow.Close();
  NoticeWindow.Close();
}

void TRuxTitleScene::Enter() {
  Entered = true;
  Picture.SetSize(TOrlithBoard::kScreenWidth, TOrlithBoard::kScreenHeight);
  // Shown only on the first entry. Clearing LogosPending afterwards means a later return to the
  // title skips them.
  if (FirstTime && LogosPending) {
    for (int frame = 0; frame < 10; ++frame) IdleFrame();
    for (const char* logo : kLogos) {
      Picture.LoadFromXyzResource(ProgramResourceBytes(logo), true);
      ShowLogo();
    }
    LogosPending = false;
  }
  // A read-only game also continues from the saves it came with.
  const TSaveSlotSurvey saves = SurveySaveSlots(m_game.State());
  HasSaves = saves.HasSaves;
  HasDamagedSaves = !saves.DamagedSlots.empty();
  // The warning comes only when no slot is readable and at least one is damaged; a mix of both
  // stays silent.
  if (!HasSaves && HasDamagedSaves)
    WarnOnce("saves:damaged", "Continue is greyed: every save file is damaged");
  const TRuxSystem& system = m_game.DataBase().System();
  LoadGamePicture(Picture, system.TitlePicture);
  if (m_showTitle)
    m_game.State().System().PlayMusic(m_game.State().System().GetSystemMusic(smTitle));

  const TRuxVocabulary& terms = m_game.DataBase().Vocabulary();
  const size_t longest =
      std::max({terms.Term(TRuxTerm::NewGame).size(), terms.Term(TRuxTerm::Continue).size(),
                terms.Term(TRuxTerm::ShutDown).size()});
  // Six pixels for each character of the longest term, plus 16 for the margins. A longest term of
  // 8 characters gives a width of 64, and the window's left edge at 160 - 32 = 128 centres it on x
  // 160.
  const int width = 6 * static_cast<int>(longest) + 16;
  if (m_showTitle && FirstTime) FadeIn(3);
  // Over the title picture the menu sits lower and opens animated only the first time; without the
  // picture it sits at y 88 and never animates.
  if (m_showTitle) CommandWindow.Open(160 - width / 2, 148, width, 64, FirstTime);
  else CommandWindow.Open(160 - width / 2, 88, width, 64, false);
  CommandWindow.DrawText(8, 8, true, 0, terms.Term(TRuxTerm::NewGame));
  // Colour 3 greys Continue when no slot has a save.
  CommandWindow.DrawText(8, 24, true, HasSaves ? 0 : 3, terms.Term(TRuxTerm::Continue));
  CommandWindow.DrawText(8, 40, true, 0, terms.Term(TRuxTerm::ShutDown));
  CommandWindow.SetCursorActive(true);
  // Coming back from a game puts the cursor on Continue.
  if (!FirstTime) CommandWindow.SetIndex(kContinue);
  FadeIn(20);
}

void TRuxTitleScene::ShowLogo() {
  FadeIn(10);
  m_game.Draw().ResetTiming();
  for (int frame = 0; frame < 20; ++frame) IdleFrame();
  // Holding the decision key cuts the logo short.
  for (int frame = 0; frame < 60; ++frame) {
    m_game.Input().Poll();
    if ((m_game.Input().Press() >> InputButton::Decision) & 1u) break;
    IdleFrame();
  }
  // Flushed so the key that cut the logo short is not read by the next logo or by the menu.
  m_game.Input().Flush();
  FadeOut(10);
}

void TRuxTitleScene::Leave() {
  FadeOut(20);
  if (TOrlithBoard* board = m_game.Draw().ScreenBoard()) board->Clear();
  m_game.Draw().Present();
  // Reset sets FirstTime back to true, so it must be cleared after Reset, not before.
  Reset();
  FirstTime = false;
}

void TRuxTitleScene::Update() {
  if (!Entered) Enter();
  CommandWindow.Update();
  if (NoticeWindow.IsOpen() && CommandWindow.Index != kContinue) NoticeWindow.Close();
  // Acts only on a new decision press while the menu takes input.
  if (!CommandWindow.IsActive() || !Pressed(m_game, InputButton::Decision)) return;
  switch (CommandWindow.Index) {
  case kNewGame: NewGame(); break;
  case kContinue: Continue(); break;
  case kShutDown: ShutDown(); break;
  }
}

void TRuxTitleScene::NewGame() {
  LeaveForGame(m_game, [this] { Leave(); });
  // Every record reset and the party at its start.
  m_game.State().NewGame();
  m_game.State().System().Scene = kFieldScene;
  if (TRuxScene* field = SceneObject(kFieldScene)) field->FadeIn(3);
}

void TRuxTitleScene::Continue() {
  if (!HasSaves) {
    m_game.State().System().PlaySystemSound(ssBuzzer);
    // Without a word a greyed command over saves that are there looks like a fault.
    if (HasDamagedSaves && !NoticeWindow.IsOpen()) {
      NoticeWindow.Open(0, 0, TOrlithBoard::kScreenWidth, 32, false);
      NoticeWindow.SetText(Msg::kEverySaveDamaged);
      NoticeWindow.Refresh();
    }
    return;
  }
  m_game.State().System().PlaySystemSound(ssDecision);
  // Leave runs before the save scene opens, so FirstTime is false and the cursor returns to
  // Continue.
  Leave();
  OpenSaveFileScene(false, false);
}

void TRuxTitleScene::ShutDown() {
  m_game.State().System().PlaySystemSound(ssDecision);
  m_game.State().System().FadeOutMusic(400);
  FadeOut(4);
  m_game.Draw().Close();
}

void TRuxTitleScene::Draw() {
  if (!Entered) return;
  TOrlithBoard* board = m_game.Draw().ScreenBoard();
  const TOrlithPaletteEntry background = m_graphic.BackgroundColor();
  board->FillColor(board->GetRect(), background.Red, background.Green, background.Blue);
  // The picture is drawn while logos are pending or when the title is shown; otherwise only the
  // background colour lies under the menu.
  if (LogosPending || m_showTitle) board->Draw(0, 0, Picture.GetRect(), Picture);
  CommandWindow.Draw();
  NoticeWindow.Draw();
}
