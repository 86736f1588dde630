// The main menu: commands, gold and party panel, and the item screens that act on the party.
#include "screens/LS_Menu.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/LS_Base.h"
#include "data/DataBaseObj.h"
#include "data/LD_Animation.h"
#include "data/LD_Skill.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithDraw.h"
#include "graphics/GR_System.h"
#include "screens/LS_SaveFile.h"
#include "world/FieldControl.h"
#include "world/LGD_Map.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_System.h"
#include "world/LGD_Teleport.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

// Steps passed to FadeOut and FadeIn. The smaller step is used when the menu leaves for an escape
// skill or for the end of the game.
constexpr double kFadeStep = 20, kLongFadeStep = 4;
// Height of one member's row in both party panels: member a starts at y = 58a, so the third
// member's name stands at 116 + 8 = 124.
constexpr int kRow = 58;
// Colour indices for DrawText: normal text, labels, and grey for commands that cannot be chosen.
constexpr int kNormalColor = 0, kLabelColor = 1, kGreyColor = 3;

const std::string& Term(const TRuxWindowParts& parts, TRuxTerm term) {
  return parts.DataBase().Vocabulary().Term(term);
}

std::string Format(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string Format(const char* format, int first, int second) {
  char text[32];
  std::snprintf(text, sizeof text, format, first, second);
  return text;
}

bool Pressed(const TRuxWindowParts& parts, int button) {
  // Reads Trigger only, so a held key acts once.
  return (parts.Input().Trigger() >> button) & 1u;
}

void Sound(const TRuxWindowParts& parts, TRuxSystemSound role) {
  parts.System().PlaySystemSound(role);
}

int PartySize(const TRuxWindowParts& parts) { return parts.State().PartyInfo().MemberCount; }

// The members' faces beside the rows of a panel.
void DrawFaces(const TRuxWindowParts& parts, const TRuxWindow& panel) {
  TOrlithBoard* board = parts.Draw().ScreenBoard();
  for (int a = 0; a < PartySize(parts); ++a) {
    TOrlithSheet& face = parts.State().PartyInfo().MemberFace(a);
    // Faces are drawn straight on the screen after the window itself, at the panel's corner plus 8
    // with one row per member; a member without a face is skipped.
    if (!face.Empty()) board->Draw(panel.X + 8, panel.Y + kRow * a + 8, face.GetRect(), face);
  }
}

// Panel geometry shared by both party panels.
void SetRows(const TRuxWindowParts& parts, TRuxWindow& panel, int itemWidth) {
  panel.LeftMargin = 64;
  panel.ItemWidth = itemWidth;
  panel.CursorHeight = 48;
  panel.RowHeight = kRow;
  // Page rows equal to the member count keep every member on one page, so the cursor never
  // scrolls.
  panel.PageRows = PartySize(parts);
  panel.ItemCount = PartySize(parts);
}

}  // namespace

// ---- TRuxPartyPanel ----

void TRuxPartyPanel::OpenPanel() {
  // Placed right of the 88-wide command window. Refresh clears the text before the members are
  // written again, so each reopening shows current figures.
  Open(88, 0, 232, 240, false);
  SetRows(Parts, *this, 160);
  Refresh();
  for (int a = 0; a < PartySize(Parts); ++a) {
    const TRuxgPlayerItem& member = *Parts.State().PartyInfo().Member(a);
    const int y = kRow * a;
    DrawText(64, y + 8, true, kNormalColor, member.GetName());
    DrawText(152, y + 8, true, kNormalColor, member.GetTitle());
    DrawText(64, y + 24, true, kLabelColor, Term(Parts, TRuxTerm::LevelShort));
    DrawText(64, y + 40, true, kLabelColor, Term(Parts, TRuxTerm::ExperienceShort));
    DrawText(170, y + 24, true, kLabelColor, Term(Parts, TRuxTerm::HitPointsShort));
    DrawText(170, y + 40, true, kLabelColor, Term(Parts, TRuxTerm::SkillPointsShort));
    DrawText(76, y + 24, true, kNormalColor, Format("%2d", member.Level));
    DrawText(106, y + 24, true, member.ConditionColor(), member.ConditionName());
    DrawText(76, y + 40, true, kNormalColor,
             member.Level < member.MaxLevel() ? Format("%6d/%6d", member.Exp, member.NextLevelExp())
                                              : std::string("------/------"));
    DrawText(182, y + 24, true, member.HpColor(), Format("%3d", member.Hp));
    DrawText(182, y + 40, true, member.SpColor(), Format("%3d", member.Sp));
    DrawText(200, y + 24, true, kNormalColor, Format("/%3d", member.MaxHp()));
    DrawText(200, y + 40, true, kNormalColor, Format("/%3d", member.MaxSp()));
  }
}

void TRuxPartyPanel::Draw() {
  TRuxWindow::Draw();
  if (IsOpen()) DrawFaces(Parts, *this);
}

// ---- TRuxTargetPanel ----

void TRuxTargetPanel::OpenPanel() {
  // The two headers stack in the 136-wide left column, and the panel takes the remaining 184 of
  // the 320 width.
  NameHeader.OpenAndRefresh(0, 0, 136, 32, false);
  ValueHeader.OpenAndRefresh(0, 32, 136, 32, false);
  Open(136, 0, 184, 240, false);
  SetRows(Parts, *this, 112);
  WriteMembers();
}

void TRuxTargetPanel::WriteMembers() {
  Refresh();
  for (int a = 0; a < PartySize(Parts); ++a) {
    const TRuxgPlayerItem& member = *Parts.State().PartyInfo().Member(a);
    const int y = kRow * a;
    DrawText(64, y + 8, true, kNormalColor, member.GetName());
    DrawText(64, y + 24, true, kLabelColor, Term(Parts, TRuxTerm::LevelShort));
    DrawText(122, y + 24, true, kLabelColor, Term(Parts, TRuxTerm::HitPointsShort));
    DrawText(122, y + 40, true, kLabelColor, Term(Parts, TRuxTerm::SkillPointsShort));
    DrawText(76, y + 24, true, kNormalColor, Format("%2d", member.Level));
    DrawText(64, y + 40, true, member.ConditionColor(), member.ConditionName());
    DrawText(134, y + 24, true, member.HpColor(), Format("%3d", member.Hp));
    DrawText(134, y + 40, true, member.SpColor(), Format("%3d", member.Sp));
    DrawText(152, y + 24, true, kNormalColor, Format("/%3d", member.MaxHp()));
    DrawText(152, y + 40, true, kNormalColor, Format("/%3d", member.MaxSp()));
  }
}

void TRuxTargetPanel::SetWholePartyCursor() {
  // One item whose cursor spans every row: three members give 58 * 3 - 10 = 164 pixels. With one
  // item the index stays 0, which the whole-party uses never read.
  CursorHeight = kRow * PartySize(Parts) - 10;
  ItemCount = 1;
}

void TRuxTargetPanel::Close() {
  // The headers belong to the panel, so they close, update and draw with it.
  NameHeader.Close();
  ValueHeader.Close();
  TRuxWindow::Close();
}

void TRuxTargetPanel::Update() {
  NameHeader.Update();
  ValueHeader.Update();
  TRuxWindow::Update();
}

void TRuxTargetPanel::Draw() {
  NameHeader.Draw();
  ValueHeader.Draw();
  TRuxWindow::Draw();
  if (IsOpen()) DrawFaces(Parts, *this);
}

// ---- TRuxMenuScene ----

TRuxMenuScene::TRuxMenuScene(TRuxGame& game)
    : CommandWindow(game),
      GoldWindow(game, m_gold),
      PartyPanel(game),
      TargetPanel(game),
      ItemWindow(game),
      SkillWindow(game),
      TeleportWindow(game, game.MapTree()),
      EquipWindow(game, *this),
      EndWindow(game),
      EndPrompt(game),
      m_game(game),
      m_graphic(game.State().System().SystemGraphic) {}

void TRuxMenuScene::Reset() {
  TRuxScene::Reset();
  Entered = false;
  // Each element is cast so the braced list has one pointer type to deduce. Every window closes,
  // so an Enter after a reset starts with all windows closed.
  for (TRuxWindow* window :
       {static_cast<TRuxWindow*>(&CommandWindow), static_cast<TRuxWindow*>(&GoldWindow),
        static_cast<TRuxWindow*>(&PartyPanel), static_cast<TRuxWindow*>(&TargetPanel),
        static_cast<TRuxWindow*>(&ItemWindow), static_cast<TRuxWindow*>(&SkillWindow),
        static_cast<TRuxWindow*>(&TeleportWindow), static_cast<TRuxWindow*>(&EquipWindow),
        &EndWindow, &EndPrompt})
    window->Close();
}

void TRuxMenuScene::Enter() {
  // Reset first closes whatever a sub-screen left open; the screen is blacked and shown before the
  // windows open.
  Reset();
  if (TOrlithBoard* board = m_game.Draw().ScreenBoard()) {
    board->FillColor(board->GetRect(), 0, 0, 0);
    m_game.Draw().Present();
  }
  SubScreen = kCommands;
  Entered = true;
  // The gold window shows this copy, taken once per entry.
  m_gold = m_game.State().PartyInfo().Gold;
  CommandWindow.OpenAndRefresh(0, 0, 88, 96, false);
  GoldWindow.OpenAndRefresh(0, 208, 88, 32, false);
  PartyPanel.OpenPanel();
  // Item, skill and equipment are grey when there are no members, and save is grey unless saving
  // is allowed. UpdateCommands buzzes on the same conditions.
  const int partyColor = PartySize(m_game) == 0 ? kGreyColor : kNormalColor;
  CommandWindow.DrawText(8, 8, true, partyColor, Term(m_game, TRuxTerm::Item));
  CommandWindow.DrawText(8, 24, true, partyColor, Term(m_game, TRuxTerm::Skill));
  CommandWindow.DrawText(8, 40, true, partyColor, Term(m_game, TRuxTerm::Equipment));
  CommandWindow.DrawText(8, 56, true,
                         m_game.State().System().SaveAllowed ? kNormalColor : kGreyColor,
                         Term(m_game, TRuxTerm::Save));
  CommandWindow.DrawText(8, 72, true, kNormalColor, Term(m_game, TRuxTerm::EndGame));
  CommandWindow.SetCursorActive(true);
  // Coming back from the save screen puts the cursor on the save command; the flag is cleared so
  // this happens once.
  if (auto* save = dynamic_cast<TRuxSaveFileScene*>(SceneObject(TRuxSaveFileScene::kSceneNumber));
      save && save->ReturnToMenu) {
    CommandWindow.SetIndex(kSaveCommand);
    save->ReturnToMenu = false;
  }
  FadeIn(kFadeStep);
}

void TRuxMenuScene::LeaveToMap(double step) {
  // The screen is faded out, blacked and presented before the reset, then the field scene is
  // chosen; the next visit goes through Enter again.
  FadeOut(step);
  if (TOrlithBoard* board = m_game.Draw().ScreenBoard()) {
    board->FillColor(board->GetRect(), 0, 0, 0);
    m_game.Draw().Present();
  }
  Reset();
  m_game.State().System().Scene = TRuxgSystem::kSceneField;
}

void TRuxMenuScene::FadeToCommands() {
  FadeOut(kFadeStep);
  SubScreen = kCommands;
  TargetPanel.Close();
  // Reopening the party panel writes the members' figures again, since items or skills may have
  // changed them.
  PartyPanel.OpenPanel();
  FadeIn(kFadeStep);
}

void TRuxMenuScene::FadeToItemList(bool keepPosition) {
  FadeOut(kFadeStep);
  SubScreen = kItemList;
  TargetPanel.Close();
  ItemWindow.OpenFor(0);
  // The saved position is restored only if the list still has entries, since the last item may
  // have been used up.
  if (keepPosition && ItemWindow.ItemCount > 0) {
    ItemWindow.SetTopRow(ItemTopRow);
    ItemWindow.SetIndex(ItemIndex);
    ItemWindow.Update();
  }
  FadeIn(kFadeStep);
}

void TRuxMenuScene::FadeToItemTarget() {
  FadeOut(kFadeStep);
  SubScreen = kItemTarget;
  // The list's position is kept for FadeToItemList(true).
  ItemTopRow = ItemWindow.TopRow;
  ItemIndex = ItemWindow.Index;
  ItemWindow.Close();
  TargetPanel.OpenPanel();
  const TRuxItemRecord& item = m_game.DataBase().Item().Get(UsedItem);
  // A scope-1 medicine, or a special item whose skill has scope 4, acts on the whole party. A
  // scope-2 skill acts on its user, so the single cursor sits on the party panel's chosen row: row
  // 1 gives a top margin of 58 + 8 = 66.
  if (item.Type == TRuxItemRecord::kMedicine && item.Scope == 1) TargetPanel.SetWholePartyCursor();
  if (item.Type == TRuxItemRecord::kSpecial) {
    const TRuxSkillItem& skill = m_game.DataBase().Skill().Get(item.SkillID);
    if (skill.Scope == 4) TargetPanel.SetWholePartyCursor();
    if (skill.Scope == 2) {
      TargetPanel.TopMargin = kRow * PartyPanel.Index + 8;
      TargetPanel.ItemCount = 1;
    }
  }
  WriteItemHeaders();
  TargetPanel.SetCursorActive(true);
  FadeIn(kFadeStep);
}

void TRuxMenuScene::WriteItemHeaders() {
  // Written again after every use, so the quantity shown drops as the item is used.
  TargetPanel.NameHeader.Refresh();
  TargetPanel.ValueHeader.Refresh();
  TargetPanel.NameHeader.DrawText(8, 8, true, kNormalColor,
                                  m_game.DataBase().Item().Get(UsedItem).Name);
  TargetPanel.ValueHeader.DrawText(8, 8, true, kLabelColor, Term(m_game, TRuxTerm::Possessed));
  TargetPanel.ValueHeader.DrawText(116, 8, true, kNormalColor,
                                   Format("%2d", m_game.State().PartyInfo().QuantityOf(UsedItem)));
}

void TRuxMenuScene::FadeToEndGame() {
  FadeOut(kFadeStep);
  SubScreen = kEndGame;
  // Six pixels per byte plus 16 of border, centred on x 160: a 20-byte prompt gives width 136 and
  // x 92.
  const int promptWidth = 6 * int(Term(m_game, TRuxTerm::EndGamePrompt).size()) + 16;
  EndPrompt.OpenAndRefresh(160 - promptWidth / 2, 72, promptWidth, 32, false);
  EndPrompt.DrawText(8, 8, true, kNormalColor, Term(m_game, TRuxTerm::EndGamePrompt));
  // The choice window is as wide as the longer of the two answers.
  const int choiceWidth =
      6 * int(std::max(Term(m_game, TRuxTerm::Yes).size(), Term(m_game, TRuxTerm::No).size())) + 16;
  EndWindow.OpenAndRefresh(160 - choiceWidth / 2, 120, choiceWidth, 48, false);
  EndWindow.DrawText(8, 8, true, kNormalColor, Term(m_game, TRuxTerm::Yes));
  EndWindow.DrawText(8, 24, true, kNormalColor, Term(m_game, TRuxTerm::No));
  EndWindow.SetCursorActive(true);
  FadeIn(kFadeStep);
}

void TRuxMenuScene::Update() {
  // Enter runs on the first update after a reset; each frame then goes to the current sub-screen's
  // handler alone.
  if (!Entered) Enter();
  switch (SubScreen) {
  case kCommands: UpdateCommands(); break;
  case kItemList: UpdateItemList(); break;
  case kItemTarget: UpdateItemTarget(); break;
  case kSkillList: UpdateSkillList(); break;
  case kSkillTarget: UpdateSkillTarget(); break;
  case kTeleportList: UpdateTeleportList(); break;
  case kEquipment: UpdateEquipment(); break;
  case kEndGame: UpdateEndGame(); break;
  default: break;
  }
}

void TRuxMenuScene::UpdateCommands() {
  CommandWindow.Update();
  GoldWindow.Update();
  PartyPanel.Update();
  if (!CommandWindow.IsActive()) return;
  if (!CommandWindow.CursorActive) {
    // The party panel chooses whose skills or equipment to show.
    const bool decision = Pressed(m_game, InputButton::Decision);
    if (!decision && !Pressed(m_game, InputButton::Cancel)) return;
    const bool skills = CommandWindow.Index == kSkillCommand;
    // A member who cannot act gets no skill list, and the cursor stays on the panel.
    if (decision && skills && !m_game.State().PartyInfo().Member(PartyPanel.Index)->CanAct()) {
      Sound(m_game, ssBuzzer);
      return;
    }
    Sound(m_game, decision ? ssDecision : ssCancel);
    // Decision and cancel both return the cursor to the commands; a decision then opens the list
    // for the member under the panel's cursor.
    CommandWindow.SetCursorActive(true);
    PartyPanel.SetCursorActive(false);
    PartyPanel.SetCursorVisible(false);
    if (decision) skills ? FadeToSkillList(false) : FadeToEquipment();
    return;
  }
  if (Pressed(m_game, InputButton::Cancel)) {
    Sound(m_game, ssCancel);
    LeaveToMap(kFadeStep);
    return;
  }
  if (!Pressed(m_game, InputButton::Decision)) return;
  // A command whose condition fails breaks out of the switch into the buzzer at the end.
  const bool party = PartySize(m_game) > 0;
  switch (CommandWindow.Index) {
  case kItemCommand:
    if (!party) break;
    Sound(m_game, ssDecision);
    FadeOut(kFadeStep);
    SubScreen = kItemList;
    // The item list opens at its start; only a return from the target panel restores a position.
    ItemWindow.OpenFor(0);
    FadeIn(kFadeStep);
    return;
  case kSkillCommand:
  case kEquipCommand:
    if (!party) break;
    Sound(m_game, ssDecision);
    CommandWindow.SetCursorActive(false);
    PartyPanel.SetCursorActive(true);
    PartyPanel.SetIndex(0);
    return;
  case kSaveCommand:
    if (!m_game.State().System().SaveAllowed) break;
    Sound(m_game, ssDecision);
    // The menu leaves for the field before the save screen is opened.
    LeaveToMap(kFadeStep);
    OpenSaveFileScene(true, true);
    return;
  case kEndCommand:
    Sound(m_game, ssDecision);
    FadeToEndGame();
    return;
  default: break;
  }
  Sound(m_game, ssBuzzer);
}

void TRuxMenuScene::UpdateItemList() {
  ItemWindow.Update();
  if (!ItemWindow.IsActive()) return;
  if (Pressed(m_game, InputButton::Cancel)) {
    Sound(m_game, ssCancel);
    ItemWindow.Close();
    FadeToCommands();
    return;
  }
  // Also ignores a decision on an empty list, where index 0 equals a count of 0.
  if (!Pressed(m_game, InputButton::Decision) || ItemWindow.Index >= ItemWindow.ItemCount) return;
  const int id = m_game.State().PartyInfo().ItemIDAt(ItemWindow.Index);
  const TRuxItemRecord& item = m_game.DataBase().Item().Get(id);
  if (!m_game.State().PartyInfo().ItemUsableNow(id)) {
    Sound(m_game, ssBuzzer);
    return;
  }
  UsedItem = id;
  Sound(m_game, ssDecision);
  // Medicine, skill books and seeds need a target. A special item runs its skill with UsedItem
  // still set, so the skill path charges the item instead of SP. A switch item counts its use,
  // sets its switch, refreshes the map's events and returns to the map.
  switch (item.Type) {
  case TRuxItemRecord::kMedicine:
  case TRuxItemRecord::kSkillBook:
  case TRuxItemRecord::kSeed: FadeToItemTarget(); break;
  case TRuxItemRecord::kSpecial:
    UsedSkill = item.SkillID;
    StartSkill();
    break;
  case TRuxItemRecord::kSwitch:
    m_game.State().PartyInfo().CountItemUse(id);
    m_game.State().System().SetSwitch(item.SwitchID, 1);
    m_game.State().Map().Events.RefreshAll();
    LeaveToMap(kFadeStep);
    break;
  default: break;
  }
}

void TRuxMenuScene::UpdateItemTarget() {
  TargetPanel.Update();
  if (!TargetPanel.IsActive()) return;
  if (Pressed(m_game, InputButton::Cancel)) {
    Sound(m_game, ssCancel);
    FadeToItemList(true);
    return;
  }
  if (!Pressed(m_game, InputButton::Decision)) return;
  // Special items go through UseSkill, which buzzes on its own when nothing happens; a used-up
  // item buzzes here.
  if (m_game.DataBase().Item().Get(UsedItem).Type == TRuxItemRecord::kSpecial) {
    if (m_game.State().PartyInfo().QuantityOf(UsedItem) <= 0) Sound(m_game, ssBuzzer);
    else if (UseSkill()) RewriteTargets();
    return;
  }
  // Only a use that changed someone counts the item and rewrites the headers and the members.
  if (UseItem()) {
    Sound(m_game, ssItemUse);
    m_game.State().PartyInfo().CountItemUse(UsedItem);
    WriteItemHeaders();
    RewriteTargets();
  } else {
    Sound(m_game, ssBuzzer);
  }
}

void TRuxMenuScene::RewriteTargets() {
  // The cursor's index, count and height are kept across the redraw, so a whole-party or
  // single-row cursor set up on entry stays as it was.
  const int index = TargetPanel.Index;
  const int count = TargetPanel.ItemCount, height = TargetPanel.CursorHeight;
  TargetPanel.WriteMembers();
  TargetPanel.ItemCount = count;
  TargetPanel.CursorHeight = height;
  TargetPanel.SetIndex(index);
}

bool TRuxMenuScene::UseItem() {
  if (m_game.State().PartyInfo().QuantityOf(UsedItem) <= 0) return false;
  const TRuxItemRecord& item = m_game.DataBase().Item().Get(UsedItem);
  if (item.Type == TRuxItemRecord::kMedicine && item.Scope == 1) {
    bool any = false;
    for (int a = 0; a < PartySize(m_game); ++a)
      any = ApplyMedicine(item, *m_game.State().PartyInfo().Member(a)) || any;
    return any;
  }
  TRuxgPlayerItem* member = m_game.State().PartyInfo().Member(TargetPanel.Index);
  if (!member) return false;
  return item.Type == TRuxItemRecord::kMedicine ? ApplyMedicine(item, *member)
                                                : ApplyToMember(item, *member);
}

bool TRuxMenuScene::ApplyMedicine(const TRuxItemRecord& item, TRuxgPlayerItem& member) {
  if (!item.UsableBy(member.ID)) return false;
  // Items for the fallen act only on a member at 0 HP.
  if (item.IncapacitatedOnly && member.Hp != 0) return false;
  const int32_t before = member.Hp;
  // A percentage of maximum HP with integer division, plus the flat amount: 30 percent of 250 plus
  // 10 is 85.
  const int32_t hpGain = member.MaxHp() * item.HpPercent / 100 + item.HpAmount;
  bool did = false;
  if (item.HpPercent > 0 || item.HpAmount > 0) did = member.GainHp(hpGain) > 0 || did;
  if (item.SpPercent > 0 || item.SpAmount > 0)
    did = member.GainSp(member.MaxSp() * item.SpPercent / 100 + item.SpAmount) > 0 || did;
  // States are numbered from 1; each state the item lists and the member has is removed.
  for (int state = 1; state <= item.States.Count(); ++state) {
    if (item.States.Get(state) && member.HasState(state)) {
      member.RemoveState(state);
      did = true;
    }
  }
  // A member who was at 0 HP and has HP after the steps above gains a further hpGain - 1, never a
  // negative amount.
  if (before == 0 && member.Hp > 0) member.GainHp(std::max(0, hpGain - 1));
  return did;
}

bool TRuxMenuScene::ApplyToMember(const TRuxItemRecord& item, TRuxgPlayerItem& member) {
  // Fallen members can take neither skill books nor seeds.
  if (!item.UsableBy(member.ID) || member.Hp <= 0) return false;
  if (item.Type == TRuxItemRecord::kSkillBook) {
    if (member.KnowsSkill(item.SkillID)) return false;
    member.LearnSkill(item.SkillID);
    return true;
  }
  if (item.Type != TRuxItemRecord::kSeed) return false;
  const int32_t gains[] = {item.MaxHpGain,   item.MaxSpGain,  item.AttackGain,
                           item.DefenseGain, item.SpiritGain, item.AgilityGain};
  // The six gains go to parameters 0 to 5 in the order of the array; a seed counts as used even
  // when every gain is zero.
  for (int k = 0; k < 6; ++k) member.ChangeParameter(k, gains[k]);
  return true;
}

void TRuxMenuScene::UpdateEndGame() {
  EndPrompt.Update();
  EndWindow.Update();
  if (!EndWindow.IsActive()) return;
  const bool decision = Pressed(m_game, InputButton::Decision);
  // Row 0 is the Yes answer: the music fades over 400 ms, the menu leaves with the smaller fade
  // step and a reset of the game is requested.
  if (decision && EndWindow.Index == 0) {
    Sound(m_game, ssDecision);
    m_game.State().System().FadeOutMusic(400);
    LeaveToMap(kLongFadeStep);
    m_game.Draw().RequestReset();
    return;
  }
  // No, or cancel on either row, goes back to the commands.
  if (!decision && !Pressed(m_game, InputButton::Cancel)) return;
  Sound(m_game, decision ? ssDecision : ssCancel);
  EndPrompt.Close();
  EndWindow.Close();
  FadeToCommands();
}

void TRuxMenuScene::Draw() {
  if (!Entered) return;
  TOrlithBoard* board = m_game.Draw().ScreenBoard();
  const TOrlithPaletteEntry background = m_graphic.BackgroundColor();
  board->FillColor(board->GetRect(), background.Red, background.Green, background.Blue);
  // Only the current sub-screen's windows are drawn; the command screen is the default.
  switch (SubScreen) {
  case kItemList: ItemWindow.Draw(); break;
  case kItemTarget:
  case kSkillTarget: TargetPanel.Draw(); break;
  case kSkillList: SkillWindow.Draw(); break;
  case kTeleportList: TeleportWindow.Draw(); break;
  case kEquipment: EquipWindow.Draw(); break;
  case kEndGame:
    EndPrompt.Draw();
    EndWindow.Draw();
    break;
  default:
    CommandWindow.Draw();
    GoldWindow.Draw();
    PartyPanel.Draw();
    break;
  }
}

// ---- Skills ----

void TRuxMenuScene::FadeToSkillList(bool keepPosition) {
  FadeOut(kFadeStep);
  SubScreen = kSkillList;
  TargetPanel.Close();
  // The list is for the member chosen on the party panel. That row also stays the skill's user in
  // UseSkill and PaySkillCost.
  SkillWindow.OpenFor(m_game.State().PartyInfo().MemberID(PartyPanel.Index));
  if (keepPosition && SkillWindow.ItemCount > 0) {
    SkillWindow.SetTopRow(SkillTopRow);
    SkillWindow.SetIndex(SkillIndex);
    SkillWindow.Update();
  }
  FadeIn(kFadeStep);
}

void TRuxMenuScene::FadeToSkillTarget() {
  FadeOut(kFadeStep);
  SubScreen = kSkillTarget;
  // The list's position is kept for FadeToSkillList(true).
  SkillTopRow = SkillWindow.TopRow;
  SkillIndex = SkillWindow.Index;
  SkillWindow.Close();
  TargetPanel.OpenPanel();
  const TRuxSkillItem& skill = m_game.DataBase().Skill().Get(UsedSkill);
  // Scope 4 covers the whole party; scope 2 pins the single-row cursor on the user, as for special
  // items.
  if (skill.Scope == 4) TargetPanel.SetWholePartyCursor();
  if (skill.Scope == 2) {
    TargetPanel.TopMargin = kRow * PartyPanel.Index + 8;
    TargetPanel.ItemCount = 1;
  }
  WriteSkillHeaders();
  TargetPanel.SetCursorActive(true);
  FadeIn(kFadeStep);
}

void TRuxMenuScene::WriteSkillHeaders() {
  const TRuxSkillItem& skill = m_game.DataBase().Skill().Get(UsedSkill);
  TargetPanel.NameHeader.Refresh();
  TargetPanel.ValueHeader.Refresh();
  TargetPanel.NameHeader.DrawText(8, 8, true, kNormalColor, skill.Name);
  TargetPanel.ValueHeader.DrawText(8, 8, true, kLabelColor, Term(m_game, TRuxTerm::SkillCost));
  // The cost shown is the skill's listed one; PaySkillCost may halve it.
  TargetPanel.ValueHeader.DrawText(110, 8, true, kNormalColor, Format("%3d", skill.SpCost));
}

void TRuxMenuScene::UpdateSkillList() {
  SkillWindow.Update();
  if (!SkillWindow.IsActive()) return;
  if (Pressed(m_game, InputButton::Cancel)) {
    Sound(m_game, ssCancel);
    SkillWindow.Close();
    FadeToCommands();
    return;
  }
  if (!Pressed(m_game, InputButton::Decision) || SkillWindow.Index >= SkillWindow.ItemCount) return;
  const TRuxgPlayerItem& actor = m_game.State().Player().Get(SkillWindow.ActorId);
  const int id = actor.SkillAt(SkillWindow.Index);
  if (!actor.CanUseSkill(id)) {
    Sound(m_game, ssBuzzer);
    return;
  }
  // Zero marks a skill cast from the member's own SP, which StartSkill, UseSkill and PaySkillCost
  // test.
  UsedItem = 0;
  UsedSkill = id;
  Sound(m_game, ssDecision);
  StartSkill();
}

void TRuxMenuScene::StartSkill() {
  switch (m_game.DataBase().Skill().Get(UsedSkill).Type) {
  // Normal skills pick targets on the item's or the skill's panel, depending on what started them.
  // Escape and switch skills act at once, teleport skills open a destination list, and other types
  // do nothing.
  case TRuxSkillItem::kNormal: UsedItem ? FadeToItemTarget() : FadeToSkillTarget(); break;
  case TRuxSkillItem::kEscape: UseEscapeSkill(); break;
  case TRuxSkillItem::kSwitch: UseSwitchSkill(); break;
  case TRuxSkillItem::kTeleport: FadeToTeleportList(); break;
  default: break;
  }
}

TRuxgPlayerItem* TRuxMenuScene::ItemUser(const TRuxItemRecord& item) {
  // The highest-level member who may use the item and can act; on equal levels the first in the
  // party stays. Null when nobody qualifies.
  TRuxgPlayerItem* best = nullptr;
  for (int a = 0; a < PartySize(m_game); ++a) {
    TRuxgPlayerItem* member = m_game.State().PartyInfo().Member(a);
    if (item.UsableBy(member->ID) && member->CanAct() && (!best || member->Level > best->Level))
      best = member;
  }
  return best;
}

void TRuxMenuScene::PaySkillCost() {
  // A skill from an item costs one use of the item, not SP.
  if (UsedItem) {
    m_game.State().PartyInfo().CountItemUse(UsedItem);
    return;
  }
  TRuxgPlayerItem& user = *m_game.State().PartyInfo().Member(PartyPanel.Index);
  const int32_t cost = m_game.DataBase().Skill().Get(UsedSkill).SpCost;
  // A halved cost rounds up: 5 becomes 3.
  user.LoseSp(user.HalfSpCost() ? (cost + 1) / 2 : cost);
}

void TRuxMenuScene::UseEscapeSkill() {
  m_game.State().System().PlaySound(m_game.DataBase().Skill().Get(UsedSkill).Sound);
  PaySkillCost();
  // The cost is paid before the menu leaves. The escape destination is used after the field scene
  // is chosen, then the field's events update once before it fades in.
  LeaveToMap(kLongFadeStep);
  m_game.State().Teleport().EscapeDestination().UseDestination();
  if (FieldScene) {
    FieldScene->UpdateMapEventsOnce();
    FieldScene->FadeIn(2);
  }
}

void TRuxMenuScene::UseSwitchSkill() {
  const TRuxSkillItem& skill = m_game.DataBase().Skill().Get(UsedSkill);
  m_game.State().System().PlaySound(skill.Sound);
  PaySkillCost();
  m_game.State().System().SetSwitch(skill.SwitchID, 1);
  m_game.State().Map().Events.RefreshAll();
  LeaveToMap(kFadeStep);
}

void TRuxMenuScene::UpdateSkillTarget() {
  TargetPanel.Update();
  if (!TargetPanel.IsActive()) return;
  if (Pressed(m_game, InputButton::Cancel)) {
    Sound(m_game, ssCancel);
    FadeToSkillList(true);
    return;
  }
  // UseSkill buzzes on its own when it fails.
  if (Pressed(m_game, InputButton::Decision) && UseSkill()) RewriteTargets();
}

bool TRuxMenuScene::UseSkill() {
  // From an item, the user is the member found by ItemUser and that member's own CanUseSkill check
  // is skipped; otherwise the user is the member chosen on the party panel.
  TRuxgPlayerItem* user = UsedItem ? ItemUser(m_game.DataBase().Item().Get(UsedItem))
                                   : m_game.State().PartyInfo().Member(PartyPanel.Index);
  const TRuxSkillItem& skill = m_game.DataBase().Skill().Get(UsedSkill);
  bool did = false;
  if (user && (UsedItem || user->CanUseSkill(UsedSkill))) {
    // Scope 2 acts on the user, 3 on the target row, and 4 on every member, with ApplySkill before
    // the || so none is skipped. Any other scope does nothing and buzzes.
    switch (skill.Scope) {
    case 2: did = ApplySkill(*user, UsedSkill, *user); break;
    case 3:
      if (TRuxgPlayerItem* target = m_game.State().PartyInfo().Member(TargetPanel.Index))
        did = ApplySkill(*user, UsedSkill, *target);
      break;
    case 4:
      for (int a = 0; a < PartySize(m_game); ++a)
        did = ApplySkill(*user, UsedSkill, *m_game.State().PartyInfo().Member(a)) || did;
      break;
    default: break;
    }
  }
  if (!did) {
    Sound(m_game, ssBuzzer);
    return false;
  }
  // The first animation timing whose sound is not "(OFF)" gives the one sound played.
  if (const TRuxAnimationItem* animation = m_game.DataBase().Animation().Find(skill.Animation)) {
    for (int n = 0; n < animation->Timings.Count(); ++n) {
      const TRuxAnimationTimingItem& timing = *animation->Timings.Items(n);
      if (timing.Sound.Name != "(OFF)") {
        m_game.State().System().PlaySound(timing.Sound);
        break;
      }
    }
  }
  // Paid only after a use that changed someone; the headers are then rewritten.
  PaySkillCost();
  UsedItem ? WriteItemHeaders() : WriteSkillHeaders();
  return true;
}

bool TRuxMenuScene::ApplySkill(const TRuxgPlayerItem& user, int skillId, TRuxgPlayerItem& target) {
  const TRuxSkillItem& skill = m_game.DataBase().Skill().Get(skillId);
  // One effect amount, from the user's SkillEffect on this target, serves HP and SP alike.
  const int32_t v = user.SkillEffect(skillId, target);
  const bool down = target.Hp == 0;
  bool did = false;
  if (skill.AffectHp && target.GainHp(v) > 0) did = true;
  if (skill.AffectSp && target.GainSp(v) > 0) did = true;
  for (int state = 1; state <= skill.States.Count(); ++state) {
    if (skill.HasState(state) && target.HasState(state)) {
      target.RemoveState(state);
      did = true;
    }
  }
  // A target at 0 HP that now has HP gains v - 1 more when the skill affects HP, else v percent of
  // its maximum HP minus 1: v 50 with a maximum of 200 gives 99.
  if (down && target.Hp > 0) target.GainHp(skill.AffectHp ? v - 1 : v * target.MaxHp() / 100 - 1);
  return did;
}
