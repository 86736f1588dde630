// The main menu's equipment screen: the slots of one actor, the candidates the party
// holds for a slot, and a preview of the parameters each candidate would give.
#include <cstdio>
#include <string>

#include "data/DataBaseObj.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "screens/LS_Menu.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_System.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

constexpr double kFadeStep = 20;
// Text colour indices; the preview column takes kHigherColor for a value that rose, kLowerColor
// for one that fell, and kNormalColor otherwise.
constexpr int kNormalColor = 0, kLabelColor = 1, kHigherColor = 2, kLowerColor = 3;
// Row k of the parameter panel, in the same order as ReadParameters fills its array.
constexpr TRuxTerm kParameterTerms[4] = {TRuxTerm::AttackParameter, TRuxTerm::DefenseParameter,
                                         TRuxTerm::SpiritParameter, TRuxTerm::AgilityParameter};
// The five slots' names; a second weapon in the shield's slot is named a weapon.
constexpr TRuxTerm kSlotTerms[5] = {TRuxTerm::Weapon, TRuxTerm::Shield, TRuxTerm::Armor,
                                    TRuxTerm::Helmet, TRuxTerm::Accessory};
// The column of the previewed values, cleared before each rewrite.
constexpr TOrlithRect kNewValueStrip{98, 24, 98 + 18, 24 + 64};

const std::string& Term(const TRuxWindowParts& parts, TRuxTerm term) {
  return parts.DataBase().Vocabulary().Term(term);
}

// snprintf writes at most 31 characters and a terminator into the buffer; "%3d" pads to a width of
// three, so 7 becomes "  7" and the columns line up.
std::string Format(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Tests bit number `button` of this frame's trigger mask: for button 2 and mask 0b0100, (mask >>
// 2) & 1 is 1.
bool Pressed(const TRuxWindowParts& parts, int button) {
  return (parts.Input().Trigger() >> button) & 1u;
}

void Sound(const TRuxWindowParts& parts, TRuxSystemSound role) {
  parts.System().PlaySystemSound(role);
}

// Fills the array in the order of kParameterTerms: attack, defense, spirit, agility.
void ReadParameters(const TRuxgPlayerItem& actor, int32_t (&values)[4]) {
  values[0] = actor.Attack();
  values[1] = actor.Defense();
  values[2] = actor.Spirit();
  values[3] = actor.Agility();
}

}  // namespace

// ---- TRuxEquipParameterWindow ----

void TRuxEquipParameterWindow::Refresh() {
  TRuxWindow::Refresh();
  const TRuxgPlayerItem& actor = m_owner.Actor();
  // The snapshot is taken from whatever the actor wears now. Callers therefore refresh only while
  // no preview is applied, so the previews are compared with the real equipment.
  ReadParameters(actor, OldValues);
  DrawText(8, 8, true, kNormalColor, actor.GetName());
  for (int k = 0; k < 4; ++k) {
    const int y = 24 + 16 * k;
    DrawText(8, y, true, kLabelColor, Term(Parts, kParameterTerms[k]));
    DrawText(68, y, true, kNormalColor, Format("%3d", OldValues[k]));
    DrawText(86, y, true, kLabelColor, "->");
  }
  WriteNewValues();
}

void TRuxEquipParameterWindow::WriteNewValues() {
  // The strip gets its background back and its content cleared before every rewrite, so a previous
  // preview leaves nothing behind when the list stops choosing.
  WindowSheet.CopyRect(kNewValueStrip.Left, kNewValueStrip.Top, kNewValueStrip, FrameSheet);
  ContentSheet.FillRect(kNewValueStrip, 0);
  // The owner's own cursor is the candidate list's; while the slots choose, the column stays
  // blank.
  if (!m_owner.CursorActive) return;
  int32_t values[4];
  ReadParameters(m_owner.Actor(), values);
  for (int k = 0; k < 4; ++k) {
    // Worked example: an old attack of 12 and a previewed 15 is drawn in kHigherColor, a previewed
    // 10 in kLowerColor, and 12 in kNormalColor.
    const int color = values[k] < OldValues[k]   ? kLowerColor
                      : values[k] > OldValues[k] ? kHigherColor
                                                 : kNormalColor;
    DrawText(kNewValueStrip.Left, 24 + 16 * k, true, color, Format("%3d", values[k]));
  }
}

// ---- TRuxEquipSlotWindow ----

void TRuxEquipSlotWindow::DrawItem(int x, int y, int index) {
  const TRuxgPlayerItem& actor = m_owner.Actor();
  // Slot 1 is named by its content: an actor with two weapons shows the weapon term there.
  const TRuxTerm term = index == 1 && actor.HasTwoWeapons() ? TRuxTerm::Weapon : kSlotTerms[index];
  DrawText(x, y, false, kLabelColor, Term(Parts, term));
  // An empty slot (id 0) shows only its label.
  if (const int id = actor.EquipmentAt(index))
    DrawText(x + 60, y, false, kNormalColor, Parts.DataBase().Item().Get(id).Name);
}

// ---- TRuxEquipWindow ----

TRuxgPlayerItem& TRuxEquipWindow::Actor() const { return Parts.State().Player().Get(ActorId); }

// ActorId is set first because both panels' Refresh read Actor(). The slot panel starts with the
// active cursor, so slots are chosen before candidates.
void TRuxEquipWindow::OpenFor(int actorId) {
  ActorId = actorId;
  Columns = 2;
  Slot = 0;
  HelpWindow.Open(0, 0, 320, 32, false);
  ParameterWindow.Open(0, 32, 124, 96, false);
  SlotWindow.Open(124, 32, 196, 96, false);
  SlotWindow.SetCursorActive(true);
  ParameterWindow.Refresh();
  SlotWindow.Refresh();
  Open(0, 128, 320, 112, false);
  RefreshList();
}

// Each rebuild starts at the top row. An actor with fixed equipment gets an empty list, which
// UpdateHelp guards with Index < ItemCount.
void TRuxEquipWindow::RefreshList() {
  TopRow = 0;
  Index = 0;
  ItemCount = Actor().FixedEquipment() ? 0 : Actor().EquippableCount(Slot);
  TRuxWindow::Refresh();
  UpdateHelp();
}

void TRuxEquipWindow::DrawItem(int x, int y, int index) {
  const int id = Actor().EquippableAt(Slot, index);
  // Item 0 is the empty choice and is drawn as a blank row.
  if (id == 0) return;  // The empty choice.
  DrawText(x, y, false, kNormalColor, Parts.DataBase().Item().Get(id).Name);
  DrawText(x + 120, y, false, kNormalColor,
           Format(": %2d", Parts.State().PartyInfo().QuantityOf(id)));
}

// The help line describes the item in the chosen slot while the slots choose, and the candidate
// under the cursor while the list chooses. Otherwise, or for id 0, it shows empty text.
void TRuxEquipWindow::UpdateHelp() {
  int id = 0;
  if (SlotWindow.CursorActive) id = Actor().EquipmentAt(Slot);
  else if (Index < ItemCount) id = Actor().EquippableAt(Slot, Index);
  HelpWindow.SetText(id ? Parts.DataBase().Item().Get(id).Description : std::string());
}

// Raw setting bypasses the inventory, so repeated previews neither take items from the party nor
// give them back.
void TRuxEquipWindow::RestoreEquipment() {
  TRuxgPlayerItem& actor = Actor();
  for (int slot = 0; slot < TRuxgPlayerItem::kSlotCount; ++slot)
    actor.SetEquipmentRaw(slot, SavedEquipment[slot]);
}

void TRuxEquipWindow::Update() {
  TRuxWindow::Update();
  HelpWindow.Update();
  ParameterWindow.Update();
  if (IsActive()) UpdateHelp();
  SlotWindow.Update();
  if (!IsActive()) return;
  // Only one candidate is on the actor at a time. On a cursor move from 0 to 1, the saved
  // equipment is put back, candidate 1 goes raw into Slot, and the column is rewritten.
  if (CursorActive && Index != PreviewIndex) {
    PreviewIndex = Index;
    RestoreEquipment();
    Actor().SetEquipmentRaw(Slot, Actor().EquippableAt(Slot, Index));
    ParameterWindow.WriteNewValues();
  }
  // Input goes to the slots or to the candidates, never to both in one frame.
  if (SlotWindow.CursorActive) UpdateSlots();
  else if (CursorActive) UpdateCandidates();
}

void TRuxEquipWindow::UpdateSlots() {
  // Moving the slot cursor rebuilds the list for the new slot.
  if (SlotWindow.Index != Slot) {
    Slot = SlotWindow.Index;
    RefreshList();
  }
  if (Pressed(Parts, InputButton::Decision)) {
    if (Actor().FixedEquipment()) {
      Sound(Parts, ssBuzzer);
      return;
    }
    Sound(Parts, ssDecision);
    // The snapshot must be taken before the list gets the cursor; every preview and
    // RestoreEquipment go back to it.
    for (int slot = 0; slot < TRuxgPlayerItem::kSlotCount; ++slot)
      SavedEquipment[slot] = Actor().EquipmentAt(slot);
    SlotWindow.SetCursorActive(false);
    SetCursorActive(true);
    // Setting -1 forces a preview on the next Update even if Index still equals the value from the
    // last time the list chose.
    PreviewIndex = -1;
  } else if (Pressed(Parts, InputButton::Cancel)) {
    Sound(Parts, ssCancel);
    Close();
  } else if (Parts.State().PartyInfo().MemberCount >= 2) {
    if (Pressed(Parts, InputButton::Left)) ChangeActor(-1);
    else if (Pressed(Parts, InputButton::Right)) ChangeActor(1);
  }
}

// Fading out first hides the panels while they are rewritten for the new actor.
void TRuxEquipWindow::ChangeActor(int step) {
  Sound(Parts, ssCursor);
  m_scene.FadeOut(kFadeStep);
  const int count = Parts.State().PartyInfo().MemberCount;
  int position = 0;
  while (position < count && Parts.State().PartyInfo().MemberID(position) != ActorId) ++position;
  if (position == count) position = 0;  // The actor left the party: start from the leader.
  // Wraps in both directions: with 3 members, position 2 and step 1 give (2+1+3)%3 = 0, and
  // position 0 and step -1 give (0-1+3)%3 = 2.
  ActorId = Parts.State().PartyInfo().MemberID((position + step + count) % count);
  ParameterWindow.Refresh();
  SlotWindow.Refresh();
  RefreshList();
  m_scene.FadeIn(kFadeStep);
}

void TRuxEquipWindow::UpdateCandidates() {
  const bool decision = Pressed(Parts, InputButton::Decision);
  if (!decision && !Pressed(Parts, InputButton::Cancel)) return;
  Sound(Parts, decision ? ssDecision : ssCancel);
  SetCursorVisible(false);
  SlotWindow.SetCursorActive(true);
  // The preview is undone before Equip. Equip then sees the real current item, not the raw
  // candidate.
  RestoreEquipment();
  if (decision) {
    // The empty choice at the end lists item 0 and takes the item off.
    Actor().Equip(Slot, Actor().EquippableAt(Slot, Index));
    // After equipping, ParameterWindow.Refresh takes the new values as the old ones.
    RefreshList();
    ParameterWindow.Refresh();
    SlotWindow.Refresh();
  } else {
    RefreshList();
    ParameterWindow.WriteNewValues();
  }
}

// The list is drawn last, over the three panels.
void TRuxEquipWindow::Draw() {
  HelpWindow.Draw();
  ParameterWindow.Draw();
  SlotWindow.Draw();
  TRuxWindow::Draw();
}

void TRuxEquipWindow::Close() {
  TRuxWindow::Close();
  HelpWindow.Close();
  ParameterWindow.Close();
  SlotWindow.Close();
}

// ---- TRuxMenuScene: the equipment screen ----

void TRuxMenuScene::FadeToEquipment() {
  FadeOut(kFadeStep);
  SubScreen = kEquipment;
  // The actor is the party member under the party panel's cursor.
  EquipWindow.OpenFor(m_game.State().PartyInfo().MemberID(PartyPanel.Index));
  FadeIn(kFadeStep);
}

void TRuxMenuScene::UpdateEquipment() {
  EquipWindow.Update();
  // The equipment window closes itself on cancel from the slots; the menu then returns to its
  // commands.
  if (!EquipWindow.IsOpen()) FadeToCommands();
}
