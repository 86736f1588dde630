// The title scene: logos, title picture, and the new game / continue / shut down menu.
#include "screens/LS_Title.h"

#include <algorithm>

#include "base/GameFolders.h"
#include "base/GamePictures.h"
#include "base/LS_Base.h"
#include "base/ProgramFlags.h"
#include "data/Catalog.h"
#include "data/DataBaseObj.h"
#include "data/StreamUtils.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithDraw.h"
#include "graphics/GR_System.h"
#include "graphics/ProgramResources.h"
#include "screens/GameEntry.h"
#include "screens/LS_SaveFile.h"
#include "world/LGD_System.h"
#include "world/SaveData.h"

namespace {

constexpr int kFieldScene = 0;
constexpr int kNewGameTerm = 114, kContinueTerm = 115, kShutDownTerm = 117;
constexpr const char* kLogos[] = {"LOGO1", "LOGO2", "LOGO3"};

bool Pressed(int button) { return (MultiInput->Trigger() >> button) & 1u; }

// The save header's first field, the time of saving; the rest of the header is for the
// load screen.
class TSaveTime : public TCatalogBaseItem {
public:
  double Time = 0;
  void Clear() override { Time = 0; }
  void DescribeField(int id, TCatalogVarData& field, bool) override {
    if (id == 1) field.DeclareDouble("Time", &Time, 0);
  }
};

double ReadSaveTime(const std::string& path) {
  TMemoryStream stream = TMemoryStream::FromFile(path);
  if (ReadBerString(stream) != TRuxgSaveData::kFileHeader) return 0;
  if (ReadBer(stream) != TRuxgSaveData::kFirstChunk) return 0;
  const size_t length = ReadBerLength(stream);
  TStreamLimit limit(stream, length);
  TSaveTime header;
  header.LoadFromStream(stream);
  return header.Time;
}

}  // namespace

bool AnySaveExists(const std::string& saveFolder) {
  for (int slot = 1; slot <= TRuxgSaveData::kSlotCount; ++slot) {
    try {
      if (ReadSaveTime(saveFolder + TRuxgSaveData::SlotFileName(slot)) > 0) return true;
    } catch (const std::exception&) {
      // A missing or damaged slot is an empty one.
    }
  }
  return false;
}

TRuxTitleScene::TRuxTitleScene(TRuxSystemGraphic& graphic)
    : CommandWindow(graphic), m_graphic(graphic) {
  Reset();
}

void TRuxTitleScene::Reset() {
  TRuxScene::Reset();
  Entered = false;
  FirstTime = true;
  Picture.Release();
  CommandWindow.Close();
}

void TRuxTitleScene::Enter() {
  Entered = true;
  Picture.SetSize(TOrlithBoard::kScreenWidth, TOrlithBoard::kScreenHeight);
  if (FirstTime && ShowLogos) {
    for (int frame = 0; frame < 10; ++frame) IdleFrame();
    for (const char* logo : kLogos) {
      Picture.LoadFromXyzResource(ProgramResourceBytes(logo), true);
      ShowLogo();
    }
    ShowLogos = false;
  }
  // A read-only game also continues from the saves it came with.
  HasSaves = AnySaveExists(SaveFolder()) || (ExeReadOnly && AnySaveExists(ExeFolder));
  const TRuxSystem& system = DataBase->System();
  LoadGamePicture(Picture, system.TitlePicture);
  if (ShowTitle) RuxgSystem->PlayMusic(RuxgSystem->GetSystemMusic(smTitle));

  const TRuxVocabulary& terms = DataBase->Vocabulary();
  const size_t longest =
      std::max({terms.Term(kNewGameTerm).size(), terms.Term(kContinueTerm).size(),
                terms.Term(kShutDownTerm).size()});
  const int width = 6 * static_cast<int>(longest) + 16;
  if (ShowTitle && FirstTime) FadeIn(3);
  if (ShowTitle) CommandWindow.Open(160 - width / 2, 148, width, 64, FirstTime);
  else CommandWindow.Open(160 - width / 2, 88, width, 64, false);
  CommandWindow.DrawText(8, 8, true, 0, terms.Term(kNewGameTerm));
  CommandWindow.DrawText(8, 24, true, HasSaves ? 0 : 3, terms.Term(kContinueTerm));
  CommandWindow.DrawText(8, 40, true, 0, terms.Term(kShutDownTerm));
  CommandWindow.SetCursorActive(true);
  if (!FirstTime) CommandWindow.SetIndex(kContinue);
  FadeIn(20);
}

void TRuxTitleScene::ShowLogo() {
  FadeIn(10);
  OrlithDraw->ResetTiming();
  for (int frame = 0; frame < 20; ++frame) IdleFrame();
  // Holding the decision key cuts the logo short.
  for (int frame = 0; frame < 60; ++frame) {
    MultiInput->Poll();
    if ((MultiInput->Press() >> InputButton::Decision) & 1u) break;
    IdleFrame();
  }
  MultiInput->Flush();
  FadeOut(10);
}

void TRuxTitleScene::Leave() {
  FadeOut(20);
  if (TOrlithBoard* board = OrlithDraw->ScreenBoard()) board->Clear();
  OrlithDraw->Present();
  Reset();
  FirstTime = false;
}

void TRuxTitleScene::Update() {
  if (!Entered) Enter();
  CommandWindow.Update();
  if (!CommandWindow.IsActive() || !Pressed(InputButton::Decision)) return;
  switch (CommandWindow.Index) {
  case kNewGame: NewGame(); break;
  case kContinue: Continue(); break;
  case kShutDown: ShutDown(); break;
  }
}

void TRuxTitleScene::NewGame() {
  LeaveForGame([this] { Leave(); });
  // Every record reset and the party at its start.
  GameState().NewGame();
  RuxgSystem->Scene = kFieldScene;
  if (TRuxScene* field = SceneObject(kFieldScene)) field->FadeIn(3);
}

void TRuxTitleScene::Continue() {
  if (!HasSaves) {
    RuxgSystem->PlaySystemSound(ssBuzzer);
    return;
  }
  RuxgSystem->PlaySystemSound(ssDecision);
  Leave();
  OpenSaveFileScene(false, false);
}

void TRuxTitleScene::ShutDown() {
  RuxgSystem->PlaySystemSound(ssDecision);
  RuxgSystem->FadeOutMusic(400);
  FadeOut(4);
  OrlithDraw->Close();
}

void TRuxTitleScene::Draw() {
  if (!Entered) return;
  TOrlithBoard* board = OrlithDraw->ScreenBoard();
  const TOrlithPaletteEntry background = m_graphic.BackgroundColor();
  board->FillColor(board->GetRect(), background.Red, background.Green, background.Blue);
  if (ShowLogos || ShowTitle) board->Draw(0, 0, Picture.GetRect(), Picture);
  CommandWindow.Draw();
}
