/*
 * Drives a TRuxSaveFileScene frame by frame on a save rig to check the save and load screen. The
 * fixture paints the system graphic, names the four system sounds, sets vocabulary terms 128, 129
 * and 146 to 148 to "T" plus their number, and routes audio to a logging port and warnings into a
 * vector. Pass releases every key, samples, presses the given keys, polls, then updates and draws
 * the scene once. Each test writes slots with SaveAt under a fixed clock and then checks the
 * cursor, scrolling, scene number, sounds, help text, warnings and the files on disk.
 */
#include "screens/LS_SaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/GameFolders.h"
#include "base/Warnings.h"
#include "graphics/SystemGraphicRig.h"
#include "ui/RigGame.h"
#include "world/LGD_Party.h"
#include "world/LGD_System.h"
#include "world/SaveRig.h"
#include "world/SaveSlotFile.h"
#include "world/SilentAudioPort.h"

namespace {

namespace fs = std::filesystem;
using savetest::TSaveRig;

// Sound and music calls, by the file's name.
class TSoundLog final : public TSilentAudioPort {
public:
  // Music calls carry a verb prefix and sounds only their base name, so one list can hold both in
  // order, e.g. "fadeout 800", "stop", "play Town".
  void PlayMusic(const std::string& path) override { Calls.push_back("play " + Base(path)); }
  void FadeInMusic(int ms) override { Calls.push_back("fadein " + std::to_string(ms)); }
  void FadeOutMusic(int ms) override { Calls.push_back("fadeout " + std::to_string(ms)); }
  void StopMusic() override { Calls.push_back("stop"); }
  void PlaySoundEx(const std::string& path, int, int, int) override { Calls.push_back(Base(path)); }

  // True if the call was logged at any point since Calls was last cleared.
  bool Has(const std::string& call) const {
    for (const std::string& c : Calls)
      if (c == call) return true;
    return false;
  }
  std::vector<std::string> Calls;

private:
  // Cuts everything up to the last '/' and from the first '.' on, so ".../Sound/Decide.wav" gives
  // "Decide"; with no '/', npos + 1 wraps to 0 and the whole name is kept.
  static std::string Base(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    return name.substr(0, name.find('.'));
  }
};

class SaveFileScene : public ::testing::Test {
protected:
  SaveFileScene() {
    rig::Paint(rig.saveData->System().SystemGraphic);
    TRuxSystem& system = rig.dataBase.System();
    system.CursorSound.Name = "Cursor";
    system.DecisionSound.Name = "Decide";
    system.CancelSound.Name = "Cancel";
    system.BuzzerSound.Name = "Buzzer";
    // The help window then shows "T146" in save mode and "T147" in load mode, which tells the
    // tests which term the scene chose.
    for (int term : {128, 129, 146, 147, 148})
      rig.dataBase.Vocabulary().SetTerm(term, "T" + std::to_string(term));
    rig.saveData->System().SetAudioPort(&sounds);
    scene = std::make_unique<TRuxSaveFileScene>(played.game);
    // The sink captures this, so the destructor must reset it before the fixture is gone.
    SetWarningSink([this](const std::string& text) { warnings.push_back(text); });
  }
  ~SaveFileScene() override {
    SetWarningSink(nullptr);
    rig.saveData->System().SetAudioPort(nullptr);
  }

  // One pass of the frame loop with these keys held (newly pressed when they were not).
  void Pass(std::initializer_list<int> keys = {}) {
    // The sample with every key up comes before the sample with the listed keys down, so each
    // listed key reads as newly pressed on this pass even if the last pass held it.
    for (int key : {VirtualKey::Enter, VirtualKey::Escape, VirtualKey::Up, VirtualKey::Down})
      rig.host.SetKeyDown(key, false);
    rig.input.Sample();
    for (int key : keys) rig.host.SetKeyDown(key, true);
    rig.input.Sample();
    rig.input.Poll();
    // Draw follows Update so the window sheets read by NumberColours and the pixel checks show the
    // state just reached.
    scene->Update();
    scene->Draw();
  }
  void SaveAt(int slot, double time) {
    // A fixed clock gives each slot a known SaveTime; load mode starts on the slot with the
    // largest one.
    rig.saveData->Now = [time] { return time; };
    rig.saveData->Save(slot);
  }
  // Text colours in the slot number's row of a slot window.
  std::set<int> NumberColours(int slot) {
    std::set<int> colours;
    const TOrlithSheet& sheet = scene->SlotWindow(slot).WindowSheet;
    // Pixels whose SwatchColour is negative are left out, so the set holds only the colours of
    // drawn text in the number's row.
    for (int y = 8; y < 24; ++y)
      for (int x = 8; x < 60; ++x)
        if (const int colour = rig::SwatchColour(sheet.ScanLine(y)[x]); colour >= 0)
          colours.insert(colour);
    return colours;
  }

  // The help window's text with its thin spaces as plain ones.
  std::string HelpText() const {
    std::string text = scene->HelpWindow.Text;
    // Turning thin spaces into plain ones lets the expected messages be written with ordinary
    // spaces.
    std::replace(text.begin(), text.end(), TRuxSystemGraphic::kThinSpace, ' ');
    return text;
  }

  TSaveRig rig;
  // Declared after rig because it is built from the rig's parts; scene is only made in the
  // constructor, once the audio port is set.
  TRigGame played{rig.draw, rig.input, rig.dataBase, rig.mapTree, rig.map, *rig.saveData};
  TSoundLog sounds;
  std::unique_ptr<TRuxSaveFileScene> scene;
  std::vector<std::string> warnings;
};

TEST_F(SaveFileScene, LoadModeStartsOnTheNewestSaveAndGreysEmptySlots) {
  // Slot 5 is newest (45001.0 beats 45000.5 and 44000.0), so the cursor starts there and TopSlot
  // becomes 3.
  SaveAt(2, 45000.5);
  SaveAt(5, 45001.0);
  SaveAt(7, 44000.0);
  Pass();
  EXPECT_TRUE(scene->Entered);
  EXPECT_EQ(scene->SlotCursor, 5);
  EXPECT_EQ(scene->TopSlot, 3);
  EXPECT_TRUE(scene->SlotWindow(5).CursorActive);
  EXPECT_FALSE(scene->SlotWindow(2).CursorActive);
  EXPECT_EQ(scene->SlotWindow(5).SaveTime, 45001.0);
  EXPECT_EQ(scene->HelpWindow.Text, "T147");
  // Empty slot 1 draws its number in colour 3, saved slot 2 in colour 0.
  EXPECT_EQ(NumberColours(1), std::set<int>{3});
  EXPECT_EQ(NumberColours(2), std::set<int>{0});
  EXPECT_TRUE(scene->SlotWindow(2).Faces[0].Pixels());
  EXPECT_FALSE(scene->SlotWindow(2).Faces[1].Pixels());
  // Slot 3 at the top under the help window, slot 5 two rows lower.
  EXPECT_EQ(scene->SlotWindow(3).Y, 40);
  // Rows are 64 pixels apart below a top of 40: slot 5 is two rows under TopSlot 3, so 40 + 2 * 64
  // = 168.
  EXPECT_EQ(scene->SlotWindow(5).Y, 168);

  // Save mode: every number in colour 0, the cursor on the last slot saved.
  scene->Reset();
  scene->SaveMode = true;
  rig.saveData->System().LastSaveSlot = 14;
  Pass();
  EXPECT_EQ(NumberColours(1), std::set<int>{0});
  EXPECT_EQ(scene->SlotCursor, 14);
  // LastSaveSlot 14 puts the cursor there, with TopSlot 12 two rows above it.
  EXPECT_EQ(scene->TopSlot, 12);
  EXPECT_EQ(scene->HelpWindow.Text, "T146");
}

TEST_F(SaveFileScene, TheListScrollsAndIgnoresKeysMeanwhile) {
  Pass();
  EXPECT_EQ(scene->SlotCursor, 1);  // No saves: slot 1.
  // The idle passes between presses are kept, as in every test here, before each new Down.
  Pass({VirtualKey::Down});
  Pass();
  Pass({VirtualKey::Down});
  EXPECT_EQ(scene->SlotCursor, 3);
  EXPECT_EQ(scene->TopSlot, 1);
  EXPECT_EQ(scene->ScrollOffset, 0);
  Pass();
  Pass({VirtualKey::Down});
  EXPECT_EQ(scene->SlotCursor, 4);
  EXPECT_EQ(scene->TopSlot, 2);
  // With slots 1 to 3 in view, moving to slot 4 raises TopSlot to 2 and starts a -64 offset that
  // climbs 8 each frame.
  EXPECT_EQ(scene->ScrollOffset, -64);
  EXPECT_FALSE(scene->SlotWindow(3).CursorActive);
  EXPECT_TRUE(scene->SlotWindow(4).CursorActive);
  // Slot 4 is drawn where it stood, then slides up 64 pixels over 8 frames.
  EXPECT_EQ(scene->SlotWindow(4).Y, 3 * 64 + 40);
  for (int frame = 1; frame <= 7; ++frame) {
    // Down on every other frame checks that presses during the scroll leave the cursor on slot 4.
    Pass(frame % 2 ? std::initializer_list<int>{VirtualKey::Down} : std::initializer_list<int>{});
    EXPECT_EQ(scene->ScrollOffset, -64 + 8 * frame);
    EXPECT_EQ(scene->SlotCursor, 4);
  }
  Pass();
  EXPECT_EQ(scene->ScrollOffset, 0);
  EXPECT_EQ(scene->SlotWindow(4).Y, 2 * 64 + 40);
  // Up within the list moves only the cursor; above the top it scrolls back.
  Pass({VirtualKey::Up});
  Pass();
  Pass({VirtualKey::Up});
  EXPECT_EQ(scene->SlotCursor, 2);
  EXPECT_EQ(scene->TopSlot, 2);
  Pass();
  Pass({VirtualKey::Up});
  EXPECT_EQ(scene->SlotCursor, 1);
  EXPECT_EQ(scene->TopSlot, 1);
  // Going above the top scrolls the other way, starting at +64.
  EXPECT_EQ(scene->ScrollOffset, 64);
}

TEST_F(SaveFileScene, SavingCountsTheSaveAndReturns) {
  struct Case {
    bool returnToMenu;
    int scene;
  };
  // Saving returns to scene 0, or to 1 when ReturnToMenu is set.
  for (const Case c : {Case{false, 0}, Case{true, 1}}) {
    SCOPED_TRACE(c.returnToMenu);
    scene->Reset();
    rig.saveData->System().Scene = 5;
    scene->SaveMode = true;
    scene->ReturnToMenu = c.returnToMenu;
    rig.saveData->System().LastSaveSlot = 1;
    const int32_t count = rig.saveData->System().SaveCount;
    Pass();
    Pass({VirtualKey::Down});
    Pass();
    Pass({VirtualKey::Enter});
    EXPECT_FALSE(scene->Entered);
    EXPECT_EQ(rig.saveData->System().Scene, c.scene);
    EXPECT_EQ(rig.saveData->System().LastSaveSlot, 2);
    EXPECT_EQ(rig.saveData->System().SaveCount, count + 1);
    EXPECT_TRUE(sounds.Has("Decide"));
    // The file holds the counters as they were when it was written.
    const int32_t saved = rig.saveData->System().SaveCount;
    // Zeroing the count before loading proves the value after Load came from the file.
    rig.saveData->System().SaveCount = 0;
    ASSERT_TRUE(rig.saveData->Load(2));
    EXPECT_EQ(rig.saveData->System().SaveCount, saved);
    EXPECT_EQ(rig.saveData->System().LastSaveSlot, 2);
  }
}

TEST_F(SaveFileScene, AFailedSaveStaysWithTheCountersUnchanged) {
  // The folder's lock file cannot be opened.
  const fs::path lock = rig.Slot(1).parent_path() / kSaveLockName;
  // A directory under the lock file's name cannot be opened as a file, so the save fails before
  // anything is written.
  fs::create_directories(lock);
  rig.saveData->System().Scene = 5;
  scene->SaveMode = true;
  Pass();
  Pass({VirtualKey::Enter});
  EXPECT_TRUE(scene->Entered);
  EXPECT_EQ(rig.saveData->System().Scene, 5);
  EXPECT_EQ(rig.saveData->System().SaveCount, 0);
  EXPECT_EQ(rig.saveData->System().LastSaveSlot, 1);
  EXPECT_TRUE(sounds.Has("Buzzer"));
  EXPECT_FALSE(fs::exists(rig.Slot(1)));
  // The player learns why, and stays to choose another slot.
  EXPECT_EQ(HelpText(), "Cannot write the save file: Saves.lock: is a directory");
  // The warning is the help text prefixed with the slot's file name.
  EXPECT_EQ(warnings, std::vector<std::string>{"Save01.qsv: " + HelpText()});
  fs::remove_all(lock);
  // Once the lock is gone, the same slot saves and leaves the screen.
  Pass({VirtualKey::Enter});
  EXPECT_TRUE(fs::exists(rig.Slot(1)));
  EXPECT_EQ(rig.saveData->System().Scene, 0);
}

// A game folder that cannot be written saves in the user's folder: the first save screen
// of the run says where, in its help window and on standard error; later ones do not.
TEST_F(SaveFileScene, AGameFolderThatCannotBeWrittenSaysOnceWhereSavesGo) {
  const char* home = std::getenv("HOME");
  const char* data = std::getenv("XDG_DATA_HOME");
  const std::string savedHome = home ? home : "", savedData = data ? data : "";
  ::setenv("HOME", fs::path(ExeFolder).parent_path().c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
  ExeReadOnly = true;
  const std::string folder = ExeFolder + ".local/share/talmor/" + GameFolderName + "/";
  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time);
    scene->Reset();
    scene->SaveMode = true;
    rig.saveData->System().Scene = 5;
    Pass();
    // The first save screen shows the folder with "~" and warns with the full path; the second
    // shows the plain term and adds no warning.
    if (time == 0) {
      EXPECT_EQ(HelpText(), "Saves go to ~/.local/share/talmor/" + GameFolderName + "/");
      EXPECT_EQ(warnings, std::vector<std::string>{
                              "the game folder cannot be written: saves go to " + folder});
    } else {
      EXPECT_EQ(HelpText(), "T146");
      EXPECT_EQ(warnings.size(), 1u);
    }
    Pass({VirtualKey::Enter});
    EXPECT_FALSE(scene->Entered);
  }
  EXPECT_TRUE(fs::exists(folder + "Save01.qsv"));
  EXPECT_FALSE(fs::exists(fs::path(ExeFolder) / "Save01.qsv"));
  ExeReadOnly = false;
  ::setenv("HOME", savedHome.c_str(), 1);
  // XDG_DATA_HOME is restored only if it was set before the test.
  if (data) ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);
}

TEST_F(SaveFileScene, LoadingEntersTheSavedGame) {
  rig.saveData->Party().PlaceAt(1, 12, 9);
  rig.saveData->System().CurrentMusic.Name = "Town";
  rig.saveData->System().CurrentMusic.FadeIn = 1500;
  SaveAt(1, 45000);
  rig.saveData->ClearAll();
  rig.saveData->System().Scene = 5;
  // An empty slot refuses with the buzzer.
  Pass();
  // Slot 2 is empty, so deciding there only sounds the buzzer and the scene stays 5.
  Pass({VirtualKey::Down});
  Pass();
  Pass({VirtualKey::Enter});
  EXPECT_TRUE(sounds.Has("Buzzer"));
  EXPECT_TRUE(scene->Entered);
  EXPECT_EQ(rig.saveData->System().Scene, 5);
  Pass({VirtualKey::Up});
  Pass();
  sounds.Calls.clear();
  Pass({VirtualKey::Enter});
  EXPECT_EQ(rig.saveData->System().Scene, 0);
  EXPECT_EQ(rig.saveData->Party().MapID, 1);
  EXPECT_EQ(rig.saveData->Party().X, 12);
  EXPECT_EQ(rig.saveData->Party().Y, 9);
  // Fade out, stop, then the saved music again at once.
  const std::vector<std::string> expected = {"Decide", "fadeout 800", "stop", "play Town",
                                             "fadein 0"};
  std::vector<std::string> seen;
  for (const std::string& call : sounds.Calls)
    if (std::find(expected.begin(), expected.end(), call) != expected.end()) seen.push_back(call);
  EXPECT_EQ(seen, expected);
  // The load also resets the saved fade-in to 0, as the logged "fadein 0" shows.
  EXPECT_EQ(rig.saveData->System().CurrentMusic.FadeIn, 0);
}

TEST_F(SaveFileScene, ADamagedSaveBuzzesAndReopensTheList) {
  SaveAt(1, 45000);
  std::vector<uint8_t> damaged = rig.SaveBytes();
  // Cutting 40 bytes keeps the header whole, so the slot still lists as saved, but a full load
  // fails.
  damaged.resize(damaged.size() - 40);
  rig.WriteFile(rig.Slot(1), damaged);
  rig.saveData->ClearAll();
  rig.saveData->System().Scene = 5;
  Pass();
  ASSERT_TRUE(scene->SlotWindow(1).HasSave);  // Its header is whole.
  Pass({VirtualKey::Enter});
  EXPECT_TRUE(sounds.Has("Buzzer"));
  EXPECT_EQ(rig.saveData->System().Scene, 5);
  // MapID stays 0 from ClearAll: the failed load left the party untouched.
  EXPECT_EQ(rig.saveData->Party().MapID, 0);  // The title's cleared game, as before.
  EXPECT_FALSE(scene->Entered);
  Pass();
  // The scene leaves for one pass, then enters again with the failure in its help window.
  EXPECT_TRUE(scene->Entered);
  // Reopened, the list says what went wrong; the file is named on standard error.
  EXPECT_EQ(HelpText(), "Damaged save file: Stream read error");
  EXPECT_EQ(warnings, std::vector<std::string>{"Save01.qsv: Stream read error"});
}

TEST_F(SaveFileScene, ASlotThatCannotBeReadShowsAsDamaged) {
  SaveAt(2, 45000);
  // Four bytes that do not form a save header mark slot 3 as damaged as soon as the list is read.
  rig.WriteFile(rig.Slot(3), {3, 'B', 'a', 'd'});
  rig.saveData->System().Scene = 5;
  Pass();
  EXPECT_EQ(scene->SlotWindow(3).Damage, "Stream read error");
  EXPECT_FALSE(scene->SlotWindow(3).HasSave);
  EXPECT_EQ(scene->SlotWindow(1).Damage, "");
  EXPECT_EQ(scene->SlotWindow(2).Damage, "");
  // Its second row says so, in the disabled colour.
  std::set<int> colours;
  const TOrlithSheet& sheet = scene->SlotWindow(3).WindowSheet;
  for (int y = 24; y < 40; ++y)
    for (int x = 8; x < 100; ++x)
      if (const int colour = rig::SwatchColour(sheet.ScanLine(y)[x]); colour >= 0)
        colours.insert(colour);
  EXPECT_EQ(colours, std::set<int>{3});
  EXPECT_EQ(warnings, std::vector<std::string>{"Save03.qsv: Stream read error"});
  // Chosen in load mode: the buzzer, and the reason in the help window.
  Pass({VirtualKey::Down});
  // The idle passes let any scroll run out, since keys are ignored while the list moves.
  for (int i = 0; i < 8; ++i) Pass();
  ASSERT_EQ(scene->SlotCursor, 3);
  sounds.Calls.clear();
  Pass({VirtualKey::Enter});
  EXPECT_TRUE(sounds.Has("Buzzer"));
  EXPECT_TRUE(scene->Entered);
  EXPECT_EQ(HelpText(), "Damaged save file: Stream read error");
}

TEST_F(SaveFileScene, CancelReturnsToWhereTheScreenWasOpenedFrom) {
  struct Case {
    bool saveMode, returnToMenu;
    int scene;
  };
  // Cancel goes to scene 6 from load mode, 0 from save mode and 1 when ReturnToMenu is set.
  for (const Case c : {Case{false, false, 6}, Case{true, false, 0}, Case{true, true, 1}}) {
    scene->Reset();
    scene->SaveMode = c.saveMode;
    scene->ReturnToMenu = c.returnToMenu;
    rig.saveData->System().Scene = 5;
    Pass();
    Pass({VirtualKey::Escape});
    EXPECT_EQ(rig.saveData->System().Scene, c.scene);
    EXPECT_FALSE(scene->Entered);
  }
  EXPECT_TRUE(sounds.Has("Cancel"));
  // No save file is written by cancelling.
  EXPECT_FALSE(fs::exists(rig.Slot(1)));
}

}  // namespace
