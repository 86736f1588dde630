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
#include "world/LGD_Map.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_System.h"
#include "world/LGD_Teleport.h"
#include "world/LS_Field.h"
#include "world/RuxGame.h"
#include "world/SaveData.h"

namespace {

constexpr double kFadeStep = 20, kLongFadeStep = 4;
constexpr int kRow = 58;
constexpr int kNormalColor = 0, kLabelColor = 1, kGreyColor = 3;

// Terms the menu shows.
constexpr int kItemTerm = 106, kSkillTerm = 107, kEquipTerm = 108, kSaveTerm = 110, kEndTerm = 112;
constexpr int kQuantityTerm = 92, kSpCostTerm = 131;
constexpr int kExpTerm = 127, kLevelTerm = 128, kHpTerm = 129, kSpTerm = 130;
constexpr int kEndQuestionTerm = 151, kYesTerm = 152, kNoTerm = 153;

const std::string& Term(int id) { return DataBase->Vocabulary().Term(id); }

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

bool Pressed(int button) { return (MultiInput->Trigger() >> button) & 1u; }

void Sound(TRuxSystemSound role) { RuxgSystem->PlaySystemSound(role); }

int PartySize() { return RuxgPartyInfo->MemberCount; }

// The members' faces beside the rows of a panel.
void DrawFaces(const TRuxWindow& panel) {
  TOrlithBoard* board = OrlithDraw->ScreenBoard();
  for (int a = 0; a < PartySize(); ++a) {
    TOrlithSheet& face = RuxgPartyInfo->MemberFace(a);
    if (!face.Empty()) board->Draw(panel.X + 8, panel.Y + kRow * a + 8, face.GetRect(), face);
  }
}

// Panel geometry shared by both party panels.
void SetRows(TRuxWindow& panel, int itemWidth) {
  panel.LeftMargin = 64;
  panel.ItemWidth = itemWidth;
  panel.CursorHeight = 48;
  panel.RowHeight = kRow;
  panel.PageRows = PartySize();
  panel.ItemCount = PartySize();
}

}  // namespace

// ---- TRuxPartyPanel ----

void TRuxPartyPanel::OpenPanel() {
  Open(88, 0, 232, 240, false);
  SetRows(*this, 160);
  Refresh();
  for (int a = 0; a < PartySize(); ++a) {
    const TRuxgPlayerItem& member = *RuxgPartyInfo->Member(a);
    const int y = kRow * a;
    DrawText(64, y + 8, true, kNormalColor, member.GetName());
    DrawText(152, y + 8, true, kNormalColor, member.GetTitle());
    DrawText(64, y + 24, true, kLabelColor, Term(kLevelTerm));
    DrawText(64, y + 40, true, kLabelColor, Term(kExpTerm));
    DrawText(170, y + 24, true, kLabelColor, Term(kHpTerm));
    DrawText(170, y + 40, true, kLabelColor, Term(kSpTerm));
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
  if (IsOpen()) DrawFaces(*this);
}

// ---- TRuxTargetPanel ----

void TRuxTargetPanel::OpenPanel() {
  NameHeader.OpenAndRefresh(0, 0, 136, 32, false);
  ValueHeader.OpenAndRefresh(0, 32, 136, 32, false);
  Open(136, 0, 184, 240, false);
  SetRows(*this, 112);
  WriteMembers();
}

void TRuxTargetPanel::WriteMembers() {
  Refresh();
  for (int a = 0; a < PartySize(); ++a) {
    const TRuxgPlayerItem& member = *RuxgPartyInfo->Member(a);
    const int y = kRow * a;
    DrawText(64, y + 8, true, kNormalColor, member.GetName());
    DrawText(64, y + 24, true, kLabelColor, Term(kLevelTerm));
    DrawText(122, y + 24, true, kLabelColor, Term(kHpTerm));
    DrawText(122, y + 40, true, kLabelColor, Term(kSpTerm));
    DrawText(76, y + 24, true, kNormalColor, Format("%2d", member.Level));
    DrawText(64, y + 40, true, member.ConditionColor(), member.ConditionName());
    DrawText(134, y + 24, true, member.HpColor(), Format("%3d", member.Hp));
    DrawText(134, y + 40, true, member.SpColor(), Format("%3d", member.Sp));
    DrawText(152, y + 24, true, kNormalColor, Format("/%3d", member.MaxHp()));
    DrawText(152, y + 40, true, kNormalColor, Format("/%3d", member.MaxSp()));
  }
}

void TRuxTargetPanel::SetWholePartyCursor() {
  CursorHeight = kRow * PartySize() - 10;
  ItemCount = 1;
}

void TRuxTargetPanel::Close() {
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
  if (IsOpen()) DrawFaces(*this);
}

// ---- TRuxMenuScene ----

TRuxMenuScene::TRuxMenuScene(TRuxGame& game)
    : CommandWindow(game),
      GoldWindow(game, m_gold),
      PartyPanel(game),
      TargetPanel(game),
      ItemWindow(game),
      SkillWindow(game),
      TeleportWindow(game),
      EquipWindow(game, *this),
      EndWindow(game),
      EndPrompt(game),
      m_game(game),
      m_graphic(game.State().System().SystemGraphic) {}

void TRuxMenuScene::Reset() {
  TRuxScene::Reset();
  Entered = false;
  for (TRuxWindow* window :
       {static_cast<TRuxWindow*>(&CommandWindow), static_cast<TRuxWindow*>(&GoldWindow),
        static_cast<TRuxWindow*>(&PartyPanel), static_cast<TRuxWindow*>(&TargetPanel),
        static_cast<TRuxWindow*>(&ItemWindow), static_cast<TRuxWindow*>(&SkillWindow),
        static_cast<TRuxWindow*>(&TeleportWindow), static_cast<TRuxWindow*>(&EquipWindow),
        &EndWindow, &EndPrompt})
    window->Close();
}

void TRuxMenuScene::Enter() {
  Reset();
  if (TOrlithBoard* board = OrlithDraw->ScreenBoard()) {
    board->FillColor(board->GetRect(), 0, 0, 0);
    OrlithDraw->Present();
  }
  SubScreen = kCommands;
  Entered = true;
  m_gold = RuxgPartyInfo->Gold;
  CommandWindow.OpenAndRefresh(0, 0, 88, 96, false);
  GoldWindow.OpenAndRefresh(0, 208, 88, 32, false);
  PartyPanel.OpenPanel();
  const int partyColor = PartySize() == 0 ? kGreyColor : kNormalColor;
  CommandWindow.DrawText(8, 8, true, partyColor, Term(kItemTerm));
  CommandWindow.DrawText(8, 24, true, partyColor, Term(kSkillTerm));
  CommandWindow.DrawText(8, 40, true, partyColor, Term(kEquipTerm));
  CommandWindow.DrawText(8, 56, true, RuxgSystem->SaveAllowed ? kNormalColor : kGreyColor,
                         Term(kSaveTerm));
  CommandWindow.DrawText(8, 72, true, kNormalColor, Term(kEndTerm));
  CommandWindow.SetCursorActive(true);
  if (auto* save = dynamic_cast<TRuxSaveFileScene*>(SceneObject(TRuxSaveFileScene::kSceneNumber));
      save && save->ReturnToMenu) {
    CommandWindow.SetIndex(kSaveCommand);
    save->ReturnToMenu = false;
  }
  FadeIn(kFadeStep);
}

void TRuxMenuScene::LeaveToMap(double step) {
  FadeOut(step);
  if (TOrlithBoard* board = OrlithDraw->ScreenBoard()) {
    board->FillColor(board->GetRect(), 0, 0, 0);
    OrlithDraw->Present();
  }
  Reset();
  RuxgSystem->Scene = TRuxgSystem::kSceneField;
}

void TRuxMenuScene::FadeToCommands() {
  FadeOut(kFadeStep);
  SubScreen = kCommands;
  TargetPanel.Close();
  PartyPanel.OpenPanel();
  FadeIn(kFadeStep);
}

void TRuxMenuScene::FadeToItemList(bool keepPosition) {
  FadeOut(kFadeStep);
  SubScreen = kItemList;
  TargetPanel.Close();
  ItemWindow.OpenFor(0);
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
  ItemTopRow = ItemWindow.TopRow;
  ItemIndex = ItemWindow.Index;
  ItemWindow.Close();
  TargetPanel.OpenPanel();
  const TRuxItemRecord& item = DataBase->Item().Get(UsedItem);
  if (item.Type == TRuxItemRecord::kMedicine && item.Scope == 1) TargetPanel.SetWholePartyCursor();
  if (item.Type == TRuxItemRecord::kSpecial) {
    const TRuxSkillItem& skill = DataBase->Skill().Get(item.SkillID);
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
  TargetPanel.NameHeader.Refresh();
  TargetPanel.ValueHeader.Refresh();
  TargetPanel.NameHeader.DrawText(8, 8, true, kNormalColor, DataBase->Item().Get(UsedItem).Name);
  TargetPanel.ValueHeader.DrawText(8, 8, true, kLabelColor, Term(kQuantityTerm));
  TargetPanel.ValueHeader.DrawText(116, 8, true, kNormalColor,
                                   Format("%2d", RuxgPartyInfo->QuantityOf(UsedItem)));
}

void TRuxMenuScene::FadeToEndGame() {
  FadeOut(kFadeStep);
  SubScreen = kEndGame;
  const int promptWidth = 6 * int(Term(kEndQuestionTerm).size()) + 16;
  EndPrompt.OpenAndRefresh(160 - promptWidth / 2, 72, promptWidth, 32, false);
  EndPrompt.DrawText(8, 8, true, kNormalColor, Term(kEndQuestionTerm));
  const int choiceWidth = 6 * int(std::max(Term(kYesTerm).size(), Term(kNoTerm).size())) + 16;
  EndWindow.OpenAndRefresh(160 - choiceWidth / 2, 120, choiceWidth, 48, false);
  EndWindow.DrawText(8, 8, true, kNormalColor, Term(kYesTerm));
  EndWindow.DrawText(8, 24, true, kNormalColor, Term(kNoTerm));
  EndWindow.SetCursorActive(true);
  FadeIn(kFadeStep);
}

void TRuxMenuScene::Update() {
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
    const bool decision = Pressed(InputButton::Decision);
    if (!decision && !Pressed(InputButton::Cancel)) return;
    const bool skills = CommandWindow.Index == kSkillCommand;
    if (decision && skills && !RuxgPartyInfo->Member(PartyPanel.Index)->CanAct()) {
      Sound(ssBuzzer);
      return;
    }
    Sound(decision ? ssDecision : ssCancel);
    CommandWindow.SetCursorActive(true);
    PartyPanel.SetCursorActive(false);
    PartyPanel.SetCursorVisible(false);
    if (decision) skills ? FadeToSkillList(false) : FadeToEquipment();
    return;
  }
  if (Pressed(InputButton::Cancel)) {
    Sound(ssCancel);
    LeaveToMap(kFadeStep);
    return;
  }
  if (!Pressed(InputButton::Decision)) return;
  const bool party = PartySize() > 0;
  switch (CommandWindow.Index) {
  case kItemCommand:
    if (!party) break;
    Sound(ssDecision);
    FadeOut(kFadeStep);
    SubScreen = kItemList;
    ItemWindow.OpenFor(0);
    FadeIn(kFadeStep);
    return;
  case kSkillCommand:
  case kEquipCommand:
    if (!party) break;
    Sound(ssDecision);
    CommandWindow.SetCursorActive(false);
    PartyPanel.SetCursorActive(true);
    PartyPanel.SetIndex(0);
    return;
  case kSaveCommand:
    if (!RuxgSystem->SaveAllowed) break;
    Sound(ssDecision);
    LeaveToMap(kFadeStep);
    OpenSaveFileScene(true, true);
    return;
  case kEndCommand:
    Sound(ssDecision);
    FadeToEndGame();
    return;
  default: break;
  }
  Sound(ssBuzzer);
}

void TRuxMenuScene::UpdateItemList() {
  ItemWindow.Update();
  if (!ItemWindow.IsActive()) return;
  if (Pressed(InputButton::Cancel)) {
    Sound(ssCancel);
    ItemWindow.Close();
    FadeToCommands();
    return;
  }
  if (!Pressed(InputButton::Decision) || ItemWindow.Index >= ItemWindow.ItemCount) return;
  const int id = RuxgPartyInfo->ItemIDAt(ItemWindow.Index);
  const TRuxItemRecord& item = DataBase->Item().Get(id);
  if (!RuxgPartyInfo->ItemUsableNow(id)) {
    Sound(ssBuzzer);
    return;
  }
  UsedItem = id;
  Sound(ssDecision);
  switch (item.Type) {
  case TRuxItemRecord::kMedicine:
  case TRuxItemRecord::kSkillBook:
  case TRuxItemRecord::kSeed: FadeToItemTarget(); break;
  case TRuxItemRecord::kSpecial:
    UsedSkill = item.SkillID;
    StartSkill();
    break;
  case TRuxItemRecord::kSwitch:
    RuxgPartyInfo->CountItemUse(id);
    RuxgSystem->SetSwitch(item.SwitchID, 1);
    RuxgMap->Events.RefreshAll();
    LeaveToMap(kFadeStep);
    break;
  default: break;
  }
}

void TRuxMenuScene::UpdateItemTarget() {
  TargetPanel.Update();
  if (!TargetPanel.IsActive()) return;
  if (Pressed(InputButton::Cancel)) {
    Sound(ssCancel);
    FadeToItemList(true);
    return;
  }
  if (!Pressed(InputButton::Decision)) return;
  if (DataBase->Item().Get(UsedItem).Type == TRuxItemRecord::kSpecial) {
    if (RuxgPartyInfo->QuantityOf(UsedItem) <= 0) Sound(ssBuzzer);
    else if (UseSkill()) RewriteTargets();
    return;
  }
  if (UseItem()) {
    Sound(ssItemUse);
    RuxgPartyInfo->CountItemUse(UsedItem);
    WriteItemHeaders();
    RewriteTargets();
  } else {
    Sound(ssBuzzer);
  }
}

void TRuxMenuScene::RewriteTargets() {
  const int index = TargetPanel.Index;
  const int count = TargetPanel.ItemCount, height = TargetPanel.CursorHeight;
  TargetPanel.WriteMembers();
  TargetPanel.ItemCount = count;
  TargetPanel.CursorHeight = height;
  TargetPanel.SetIndex(index);
}

bool TRuxMenuScene::UseItem() {
  if (RuxgPartyInfo->QuantityOf(UsedItem) <= 0) return false;
  const TRuxItemRecord& item = DataBase->Item().Get(UsedItem);
  if (item.Type == TRuxItemRecord::kMedicine && item.Scope == 1) {
    bool any = false;
    for (int a = 0; a < PartySize(); ++a)
      any = ApplyMedicine(item, *RuxgPartyInfo->Member(a)) || any;
    return any;
  }
  TRuxgPlayerItem* member = RuxgPartyInfo->Member(TargetPanel.Index);
  if (!member) return false;
  return item.Type == TRuxItemRecord::kMedicine ? ApplyMedicine(item, *member)
                                                : ApplyToMember(item, *member);
}

bool TRuxMenuScene::ApplyMedicine(const TRuxItemRecord& item, TRuxgPlayerItem& member) {
  if (!item.UsableBy(member.ID)) return false;
  if (item.IncapacitatedOnly && member.Hp != 0) return false;
  const int32_t before = member.Hp;
  const int32_t hpGain = member.MaxHp() * item.HpPercent / 100 + item.HpAmount;
  bool did = false;
  if (item.HpPercent > 0 || item.HpAmount > 0) did = member.GainHp(hpGain) > 0 || did;
  if (item.SpPercent > 0 || item.SpAmount > 0)
    did = member.GainSp(member.MaxSp() * item.SpPercent / 100 + item.SpAmount) > 0 || did;
  for (int state = 1; state <= item.States.Count(); ++state) {
    if (item.States.Get(state) && member.HasState(state)) {
      member.RemoveState(state);
      did = true;
    }
  }
  if (before == 0 && member.Hp > 0) member.GainHp(std::max(0, hpGain - 1));
  return did;
}

bool TRuxMenuScene::ApplyToMember(const TRuxItemRecord& item, TRuxgPlayerItem& member) {
  if (!item.UsableBy(member.ID) || member.Hp <= 0) return false;
  if (item.Type == TRuxItemRecord::kSkillBook) {
    if (member.KnowsSkill(item.SkillID)) return false;
    member.LearnSkill(item.SkillID);
    return true;
  }
  if (item.Type != TRuxItemRecord::kSeed) return false;
  const int32_t gains[] = {item.MaxHpGain,   item.MaxSpGain,  item.AttackGain,
                           item.DefenseGain, item.SpiritGain, item.AgilityGain};
  for (int k = 0; k < 6; ++k) member.ChangeParameter(k, gains[k]);
  return true;
}

void TRuxMenuScene::UpdateEndGame() {
  EndPrompt.Update();
  EndWindow.Update();
  if (!EndWindow.IsActive()) return;
  const bool decision = Pressed(InputButton::Decision);
  if (decision && EndWindow.Index == 0) {
    Sound(ssDecision);
    RuxgSystem->FadeOutMusic(400);
    LeaveToMap(kLongFadeStep);
    OrlithDraw->RequestReset();
    return;
  }
  if (!decision && !Pressed(InputButton::Cancel)) return;
  Sound(decision ? ssDecision : ssCancel);
  EndPrompt.Close();
  EndWindow.Close();
  FadeToCommands();
}

void TRuxMenuScene::Draw() {
  if (!Entered) return;
  TOrlithBoard* board = OrlithDraw->ScreenBoard();
  const TOrlithPaletteEntry background = m_graphic.BackgroundColor();
  board->FillColor(board->GetRect(), background.Red, background.Green, background.Blue);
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
  SkillWindow.OpenFor(RuxgPartyInfo->MemberID(PartyPanel.Index));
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
  SkillTopRow = SkillWindow.TopRow;
  SkillIndex = SkillWindow.Index;
  SkillWindow.Close();
  TargetPanel.OpenPanel();
  const TRuxSkillItem& skill = DataBase->Skill().Get(UsedSkill);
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
  const TRuxSkillItem& skill = DataBase->Skill().Get(UsedSkill);
  TargetPanel.NameHeader.Refresh();
  TargetPanel.ValueHeader.Refresh();
  TargetPanel.NameHeader.DrawText(8, 8, true, kNormalColor, skill.Name);
  TargetPanel.ValueHeader.DrawText(8, 8, true, kLabelColor, Term(kSpCostTerm));
  TargetPanel.ValueHeader.DrawText(110, 8, true, kNormalColor, Format("%3d", skill.SpCost));
}

void TRuxMenuScene::UpdateSkillList() {
  SkillWindow.Update();
  if (!SkillWindow.IsActive()) return;
  if (Pressed(InputButton::Cancel)) {
    Sound(ssCancel);
    SkillWindow.Close();
    FadeToCommands();
    return;
  }
  if (!Pressed(InputButton::Decision) || SkillWindow.Index >= SkillWindow.ItemCount) return;
  const TRuxgPlayerItem& actor = RuxgPlayer->Get(SkillWindow.ActorId);
  const int id = actor.SkillAt(SkillWindow.Index);
  if (!actor.CanUseSkill(id)) {
    Sound(ssBuzzer);
    return;
  }
  UsedItem = 0;
  UsedSkill = id;
  Sound(ssDecision);
  StartSkill();
}

void TRuxMenuScene::StartSkill() {
  switch (DataBase->Skill().Get(UsedSkill).Type) {
  case TRuxSkillItem::kNormal: UsedItem ? FadeToItemTarget() : FadeToSkillTarget(); break;
  case TRuxSkillItem::kEscape: UseEscapeSkill(); break;
  case TRuxSkillItem::kSwitch: UseSwitchSkill(); break;
  case TRuxSkillItem::kTeleport: FadeToTeleportList(); break;
  default: break;
  }
}

TRuxgPlayerItem* TRuxMenuScene::ItemUser(const TRuxItemRecord& item) {
  TRuxgPlayerItem* best = nullptr;
  for (int a = 0; a < PartySize(); ++a) {
    TRuxgPlayerItem* member = RuxgPartyInfo->Member(a);
    if (item.UsableBy(member->ID) && member->CanAct() && (!best || member->Level > best->Level))
      best = member;
  }
  return best;
}

void TRuxMenuScene::PaySkillCost() {
  if (UsedItem) {
    RuxgPartyInfo->CountItemUse(UsedItem);
    return;
  }
  TRuxgPlayerItem& user = *RuxgPartyInfo->Member(PartyPanel.Index);
  const int32_t cost = DataBase->Skill().Get(UsedSkill).SpCost;
  user.LoseSp(user.HalfSpCost() ? (cost + 1) / 2 : cost);
}

void TRuxMenuScene::UseEscapeSkill() {
  RuxgSystem->PlaySound(DataBase->Skill().Get(UsedSkill).Sound);
  PaySkillCost();
  LeaveToMap(kLongFadeStep);
  RuxgTeleport->EscapeDestination().UseDestination();
  if (FieldScene) {
    FieldScene->UpdateMapEventsOnce();
    FieldScene->FadeIn(2);
  }
}

void TRuxMenuScene::UseSwitchSkill() {
  const TRuxSkillItem& skill = DataBase->Skill().Get(UsedSkill);
  RuxgSystem->PlaySound(skill.Sound);
  PaySkillCost();
  RuxgSystem->SetSwitch(skill.SwitchID, 1);
  RuxgMap->Events.RefreshAll();
  LeaveToMap(kFadeStep);
}

void TRuxMenuScene::UpdateSkillTarget() {
  TargetPanel.Update();
  if (!TargetPanel.IsActive()) return;
  if (Pressed(InputButton::Cancel)) {
    Sound(ssCancel);
    FadeToSkillList(true);
    return;
  }
  if (Pressed(InputButton::Decision) && UseSkill()) RewriteTargets();
}

bool TRuxMenuScene::UseSkill() {
  TRuxgPlayerItem* user =
      UsedItem ? ItemUser(DataBase->Item().Get(UsedItem)) : RuxgPartyInfo->Member(PartyPanel.Index);
  const TRuxSkillItem& skill = DataBase->Skill().Get(UsedSkill);
  bool did = false;
  if (user && (UsedItem || user->CanUseSkill(UsedSkill))) {
    switch (skill.Scope) {
    case 2: did = ApplySkill(*user, UsedSkill, *user); break;
    case 3:
      if (TRuxgPlayerItem* target = RuxgPartyInfo->Member(TargetPanel.Index))
        did = ApplySkill(*user, UsedSkill, *target);
      break;
    case 4:
      for (int a = 0; a < PartySize(); ++a)
        did = ApplySkill(*user, UsedSkill, *RuxgPartyInfo->Member(a)) || did;
      break;
    default: break;
    }
  }
  if (!did) {
    Sound(ssBuzzer);
    return false;
  }
  if (const TRuxAnimationItem* animation = DataBase->Animation().Find(skill.Animation)) {
    for (int n = 0; n < animation->Timings.Count(); ++n) {
      const TRuxAnimationTimingItem& timing = *animation->Timings.Items(n);
      if (timing.Sound.Name != "(OFF)") {
        RuxgSystem->PlaySound(timing.Sound);
        break;
      }
    }
  }
  PaySkillCost();
  UsedItem ? WriteItemHeaders() : WriteSkillHeaders();
  return true;
}

bool TRuxMenuScene::ApplySkill(const TRuxgPlayerItem& user, int skillId, TRuxgPlayerItem& target) {
  const TRuxSkillItem& skill = DataBase->Skill().Get(skillId);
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
  if (down && target.Hp > 0) target.GainHp(skill.AffectHp ? v - 1 : v * target.MaxHp() / 100 - 1);
  return did;
}
