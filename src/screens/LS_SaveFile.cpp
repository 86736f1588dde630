// The save and load screen: fifteen slots in a scrolling list, each with the leader
// and up to four faces, saving the game into a slot or loading it from one.
#include "screens/LS_SaveFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "base/GameFolders.h"
#include "base/GamePictures.h"
#include "base/LS_Base.h"
#include "base/Warnings.h"
#include "data/DataBaseObj.h"
#include "data/Messages.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithCodePage.h"
#include "device/OrlithDraw.h"
#include "graphics/GR_System.h"
#include "screens/GameEntry.h"
#include "world/LGD_Event.h"
#include "world/LGD_Map.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

constexpr int kFaceCells = 4;  // Columns of a face file.

// Tests one bit of the trigger mask, so button is a bit position: button 3 tests the mask's bit of
// value 8.
bool Triggered(const TRuxWindowParts& parts, int button) {
  return (parts.Input().Trigger() >> button) & 1u;
}
bool Repeated(const TRuxWindowParts& parts, int button) {
  return (parts.Input().Repeat() >> button) & 1u;
}

// A result longer than 15 characters is cut by snprintf; "%2d" of 7 gives " 7", and of 123 gives
// "123".
std::string Format(const char* format, int value) {
  char text[16];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

const std::string& Term(const TRuxWindowParts& parts, TRuxTerm term) {
  return parts.DataBase().Vocabulary().Term(term);
}

// A folder as the help window can draw it: the home folder as "~", and in the game's
// code page; a character the code page lacks is drawn as "?".
std::string DrawableFolder(const std::string& folder) {
  std::string shown = folder;
  // Only a folder that begins with the home prefix is shortened; with HOME unset or empty the full
  // path is kept.
  if (const char* home = std::getenv("HOME"); home && *home) {
    const std::string prefix = WithTrailingSlash(home);
    if (shown.compare(0, prefix.size(), prefix) == 0) shown = "~/" + shown.substr(prefix.size());
  }
  std::string bytes;
  for (size_t i = 0; i < shown.size();) {
    const auto lead = uint8_t(shown[i]);
    // Decodes UTF-8 by hand: a lead byte below 0xC0, including a stray continuation byte, counts
    // as one byte. For "é" (C3 A9), length is 2, code starts as C3 & 0x1F = 0x03 and becomes (0x03
    // << 6) | 0x29 = 0xE9.
    const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    // A sequence cut off at the end of the string stops reading early; i still moves by the full
    // length, which ends the loop.
    for (size_t k = 1; k < length && i + k < shown.size(); ++k)
      code = (code << 6) | (uint8_t(shown[i + k]) & 0x3F);
    i += length;
    // A one-byte code of 0x80 or above (a stray byte) never goes to the code page and becomes '?'.
    if (code < 0x80) bytes += char(code);
    else if (const std::string character = length > 1 ? GameCodePage().FromUnicode(code) : "";
             !character.empty())
      bytes += character;
    else bytes += '?';
  }
  return bytes;
}

}  // namespace

void TRuxSaveFileWindow::Draw() {
  TRuxWindow::Draw();
  // The faces are drawn over the frame only while the window is open; the frame's own Draw runs
  // first so the faces stay on top.
  if (!IsOpen()) return;
  TOrlithBoard* board = Parts.Draw().ScreenBoard();
  if (!board) return;
  for (size_t k = 0; k < Faces.size(); ++k)
    if (!Faces[k].Empty()) board->Draw(X + 96 + 56 * int(k), Y + 8, Faces[k].GetRect(), Faces[k]);
}

TRuxSaveFileScene::TRuxSaveFileScene(TRuxGame& game)
    : HelpWindow(game), m_game(game), m_graphic(game.State().System().SystemGraphic) {
  // Window k of m_slots holds slot k + 1, which is how SlotWindow maps 1..15 to 0..14.
  for (int slot = 1; slot <= kSlots; ++slot) {
    m_slots[size_t(slot - 1)] = std::make_unique<TRuxSaveFileWindow>(game);
    m_slots[size_t(slot - 1)]->Slot = slot;
  }
  Reset();
}

void TRuxSaveFileScene::Reset() {
  TRuxScene::Reset();
  // ToldSaveFolder is left alone, so the save-folder message is given once per run even across
  // resets.
  Entered = false;
  HelpWindow.Close();
  Notice.clear();
  SaveMode = false;
  ReturnToMenu = false;
  TopSlot = 1;
  SlotCursor = 1;
  BlinkCounter = 0;
  ScrollOffset = 0;
}

void TRuxSaveFileScene::RefreshSlot(int slot) {
  TRuxSaveFileWindow& window = SlotWindow(slot);
  window.Open(0, 0, 320, kSlotHeight, false);
  window.ItemCount = 1;
  window.ItemWidth =
      6 * int(Term(m_game, TRuxTerm::SaveSlot).size()) + 7;  // A cursor 6 x length + 15 wide.
  window.Slot = slot;
  // Damage keeps the header error only when the header failed to load, and Header() is read only
  // when it loaded, so header is null for an empty or damaged slot.
  window.HasSave = m_game.State().LoadHeader(slot);
  window.Damage = !window.HasSave ? m_game.State().HeaderError() : std::string();
  const TRuxgSaveHeader* header = window.HasSave ? &m_game.State().Header() : nullptr;
  window.SaveTime = header ? header->SaveTime : 0;
  // In load mode an empty slot's label is drawn in colour 3; in save mode every label uses colour
  // 0, since any slot can take a save.
  window.DrawText(8, 8, true, window.HasSave || SaveMode ? 0 : 3,
                  Term(m_game, TRuxTerm::SaveSlot) + '\x01' + Format("%2d", slot));
  // Every face is released before the header is read, so a slot that now holds fewer faces, or no
  // save, keeps none of the pictures from an earlier refresh.
  for (TOrlithSheet& face : window.Faces) {
    face.Release();
    face.Transparent = true;
  }
  if (!window.Damage.empty()) {
    window.DrawText(8, 24, true, 3, Msg::kDamagedSave);
    // The warning is keyed by the slot's read path, so reopening the screen does not print the
    // same damaged file again.
    WarnOnce("save:" + TRuxgSaveData::SlotReadPath(slot),
             ShownPath(TRuxgSaveData::SlotReadPath(slot)) + ": " + window.Damage);
  }
  if (!header) return;
  window.DrawText(8, 24, true, 0, header->LeaderName);
  window.DrawText(8, 40, true, 1, Term(m_game, TRuxTerm::LevelShort));
  window.DrawText(20, 40, true, 0, Format("%2d", header->LeaderLevel));
  window.DrawText(50, 40, true, 1, Term(m_game, TRuxTerm::HitPointsShort));
  window.DrawText(62, 40, true, 0, Format("%3d", header->LeaderHP));
  for (int k = 0; k < TRuxgSaveHeader::kFaces; ++k) {
    const int index = header->FaceIndexes[k];
    if (header->FaceNames[k].empty() || index < 0) continue;
    // The face index picks a cell row by row in a four-column file: index 5 is column 1, row 1, so
    // the picture starts at (48, 48).
    TOrlithSheet& face = window.Faces[size_t(k)];
    face.SetSize(TRuxSaveFileWindow::kFaceSize, TRuxSaveFileWindow::kFaceSize);
    // A face the game no longer carries leaves the slot without it.
    LoadGamePicture(face, header->FaceNames[k],
                    (index % kFaceCells) * TRuxSaveFileWindow::kFaceSize,
                    (index / kFaceCells) * TRuxSaveFileWindow::kFaceSize);
    face.Transparent = true;
  }
}

void TRuxSaveFileScene::Enter() {
  if (TOrlithBoard* board = m_game.Draw().ScreenBoard()) board->Clear();
  m_game.Draw().Present();
  Entered = true;
  HelpWindow.Open(0, 0, 320, 32, false);
  std::string help = Notice.empty()
                         ? Term(m_game, SaveMode ? TRuxTerm::SavePrompt : TRuxTerm::LoadPrompt)
                         : Notice;
  // A game folder that cannot be written saves elsewhere: the first save of the run
  // says where, so that the player can find (and keep) the saves.
  if (SaveMode && ExeReadOnly && !ToldSaveFolder) {
    // Set before the warning, so the message appears only on the first save-mode entry of the run.
    ToldSaveFolder = true;
    const std::string folder = SaveFolder();
    Warn("the game folder cannot be written: saves go to " + folder);
    // This replaces both the prompt and any Notice for this entry.
    help = Msg::kSavesGoTo + DrawableFolder(folder);
  }
  HelpWindow.SetText(help);
  HelpWindow.Refresh();
  Notice.clear();
  // All fifteen headers are read again on each entry, so a save made since the last visit shows
  // up.
  for (int slot = 1; slot <= kSlots; ++slot) RefreshSlot(slot);
  if (SaveMode) {
    // The last slot comes from a save file: any number outside the list is slot 1.
    const int last = m_game.State().System().LastSaveSlot;
    SlotCursor = last >= 1 && last <= kSlots ? last : 1;
  } else {
    SlotCursor = 1;
    // Load mode starts on the newest save. Empty slots have SaveTime 0, and the strict comparison
    // keeps the lower slot on a tie: slot 3 at 100 and slot 7 at 250 give 7, and all-empty slots
    // leave slot 1.
    for (int slot = 2; slot <= kSlots; ++slot)
      if (SlotWindow(slot).SaveTime > SlotWindow(SlotCursor).SaveTime) SlotCursor = slot;
  }
  // Puts the cursor on the lowest of the three visible rows when it can: cursor 7 gives top 5
  // (slots 5 to 7), cursor 2 gives top 1.
  TopSlot = std::max(1, SlotCursor - 2);
  SlotWindow(SlotCursor).SetCursorActive(true);
  BlinkCounter = 0;
  FadeIn(20);
}

void TRuxSaveFileScene::Leave() {
  FadeOut(20);
  if (TOrlithBoard* board = m_game.Draw().ScreenBoard()) board->Clear();
  m_game.Draw().Present();
  Entered = false;
  HelpWindow.Close();
  BlinkCounter = 0;
  ScrollOffset = 0;
}

void TRuxSaveFileScene::MoveCursorTo(int slot) {
  m_game.State().System().PlaySystemSound(ssCursor);
  // The old slot's cursor is hidden before the new one is shown, so only one slot has a cursor.
  SlotWindow(SlotCursor).SetCursorVisible(false);
  SlotCursor = slot;
  SlotWindow(SlotCursor).SetCursorActive(true);
}

int TRuxSaveFileScene::ReturnScene() const {
  // Loading is reached from the title, so cancelling it goes back there.
  if (!SaveMode) return TRuxgSystem::kSceneTitle;
  return ReturnToMenu ? TRuxgSystem::kSceneMenu : TRuxgSystem::kSceneField;
}

void TRuxSaveFileScene::Update() {
  // Enter runs on the first frame the scene is current, not when OpenSaveFileScene is called.
  if (!Entered) Enter();
  HelpWindow.Update();
  for (auto& window : m_slots) window->Update();
  ++BlinkCounter;
  // A scroll of 64 pixels takes 8 frames; cursor moves are ignored until it reaches 0, but
  // Decision and Cancel are not.
  ScrollOffset = ScrollOffset < 0 ? std::min(ScrollOffset + 8, 0) : std::max(ScrollOffset - 8, 0);

  if (ScrollOffset == 0) {
    if (Repeated(m_game, InputButton::Down) && SlotCursor < kSlots) {
      MoveCursorTo(SlotCursor + 1);
      // Moving from slot 4 with top 1 gives 4 - 3 >= 1, so the top becomes 2. The offset of -64
      // keeps the list where it was for this frame, and Draw then slides it up by 8 per frame.
      if (SlotCursor - kVisibleRows >= TopSlot) {
        ++TopSlot;
        ScrollOffset = -kSlotHeight;
      }
    } else if (Repeated(m_game, InputButton::Up) && SlotCursor > 1) {
      MoveCursorTo(SlotCursor - 1);
      if (SlotCursor < TopSlot) {
        --TopSlot;
        ScrollOffset = kSlotHeight;
      }
    }
  }

  if (Triggered(m_game, InputButton::Decision)) {
    if (SaveMode) {
      SaveGame();
    } else if (SlotWindow(SlotCursor).HasSave) {
      LoadGame();
    } else {
      m_game.State().System().PlaySystemSound(ssBuzzer);
      if (!SlotWindow(SlotCursor).Damage.empty())
        Tell(std::string(Msg::kDamagedSave) + ": " + SlotWindow(SlotCursor).Damage,
             TRuxgSaveData::SlotReadPath(SlotCursor));
    }
  } else if (Triggered(m_game, InputButton::Cancel)) {
    m_game.State().System().PlaySystemSound(ssCancel);
    Leave();
    m_game.State().System().Scene = uint8_t(ReturnScene());
  }
}

void TRuxSaveFileScene::SaveGame() {
  m_game.State().System().PlaySystemSound(ssDecision);
  const int32_t lastSlot = m_game.State().System().LastSaveSlot,
                saveCount = m_game.State().System().SaveCount;
  // The counters change before Save and are put back from these copies if it throws.
  m_game.State().System().LastSaveSlot = SlotCursor;
  ++m_game.State().System().SaveCount;
  try {
    m_game.State().Save(SlotCursor);
  } catch (const std::runtime_error& error) {
    // Nothing was saved: the counters are as before and the player stays to choose,
    // knowing why.
    m_game.State().System().LastSaveSlot = lastSlot;
    m_game.State().System().SaveCount = saveCount;
    m_game.State().System().PlaySystemSound(ssBuzzer);
    const auto* fileError = dynamic_cast<const EGameFileError*>(&error);
    // A file error gives its own reason whole; any other runtime_error is prefixed with the
    // cannot-write message.
    Tell(fileError ? fileError->Reason() : std::string(Msg::kCannotWriteSave) + ": " + error.what(),
         TRuxgSaveData::SlotPath(SlotCursor));
    return;
  }
  Leave();
  m_game.State().System().Scene = uint8_t(ReturnScene());
}

void TRuxSaveFileScene::Tell(const std::string& reason, const std::string& path) {
  HelpWindow.SetText(reason);
  HelpWindow.Refresh();
  Warn(ShownPath(path) + ": " + reason);
}

void TRuxSaveFileScene::LoadGame() {
  LeaveForGame(m_game, [this] { Leave(); });
  bool loaded = false;
  try {
    loaded = m_game.State().Load(SlotCursor);
  } catch (const std::runtime_error& error) {
    // A damaged save: the game state is back as it was, and the screen opens
    // again on its next frame, saying so.
    Notice = std::string(Msg::kDamagedSave) + ": " + error.what();
    Warn(ShownPath(TRuxgSaveData::SlotReadPath(SlotCursor)) + ": " + error.what());
  }
  // Both a false return and a caught exception arrive here, so the screen stays current.
  if (!loaded) {
    // The state put back may be the cleared one, whose scene is the field.
    m_game.State().System().Scene = TRuxgSystem::kSceneSaveFile;
    m_game.State().System().PlaySystemSound(ssBuzzer);
    return;
  }
  m_game.State().System().Scene = TRuxgSystem::kSceneField;
  // FadeIn 0 makes the saved music start at full volume.
  TRuxMusic music;
  music.Assign(m_game.State().System().CurrentMusic);
  music.FadeIn = 0;
  m_game.State().System().PlayMusic(music, true);
  m_game.State().Map().Events.RefreshAll();
  // The field fades in over 3 frames, much shorter than this screen's 20-frame fade.
  if (TRuxScene* field = SceneObject(TRuxgSystem::kSceneField)) field->FadeIn(3);
}

void TRuxSaveFileScene::Draw() {
  if (!Entered) return;
  TOrlithBoard* board = m_game.Draw().ScreenBoard();
  const TOrlithPaletteEntry background = m_graphic.BackgroundColor();
  board->FillColor(board->GetRect(), background.Red, background.Green, background.Blue);
  for (int slot = 1; slot <= kSlots; ++slot) {
    TRuxSaveFileWindow& window = SlotWindow(slot);
    // Each slot is 64 pixels below the one before, with the top slot at Y 40 once scrolling ends:
    // with top 5, slot 7 sits at 168 and ends at 232.
    window.Y = kSlotHeight * (slot - TopSlot) + 40 - ScrollOffset;
    // Only windows that overlap the screen vertically are drawn.
    if (window.Y + kSlotHeight > 0 && window.Y < TOrlithBoard::kScreenHeight) window.Draw();
  }
  HelpWindow.Draw();
  // The bands hide the slots that scroll under them.
  board->FillColor({0, 32, 320, 40}, background.Red, background.Green, background.Blue);
  board->FillColor({0, 232, 320, 240}, background.Red, background.Green, background.Blue);
  // The arrows show for 20 frames and hide for 20 frames.
  if ((BlinkCounter / 20) % 2 == 0) {
    if (TopSlot > 1) m_graphic.DrawUpArrow(*board, 152, 32);
    // With three rows visible, the top can go no lower than 13, so the down arrow shows while
    // slots remain below.
    if (TopSlot < kSlots - 2) m_graphic.DrawDownArrow(*board, 152, 232);
  }
}

void OpenSaveFileScene(bool saveMode, bool returnToMenu) {
  // The flags are set only when the scene object really is a save-file scene; the scene switch
  // happens either way.
  if (auto* scene =
          dynamic_cast<TRuxSaveFileScene*>(SceneObject(TRuxSaveFileScene::kSceneNumber))) {
    scene->SaveMode = saveMode;
    scene->ReturnToMenu = returnToMenu;
  }
  RuxgSystem->Scene = TRuxgSystem::kSceneSaveFile;
}
