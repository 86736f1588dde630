// The main menu: commands, gold and party panel, and the item screens that act on the party.
#pragma once

#include <cstdint>

#include "base/LS_Base.h"
#include "ui/GameWindows.h"

class TRuxItemRecord;
class TRuxMapTree;
class TRuxgPlayerItem;

// Every party member in a 58-pixel row with face, level, condition, experience, HP and SP.
class TRuxPartyPanel : public TRuxWindow {
public:
  using TRuxWindow::TRuxWindow;

  // Opens at (88, 0), 232 x 240, and writes every member.
  void OpenPanel();
  void Draw() override;
};

// The party as targets of an item, beside a name header and a value header.
class TRuxTargetPanel : public TRuxWindow {
public:
  explicit TRuxTargetPanel(const TRuxWindowParts& parts)
      : TRuxWindow(parts), NameHeader(parts), ValueHeader(parts) {}

  TRuxWindow NameHeader;
  TRuxWindow ValueHeader;

  void OpenPanel();
  // The members' rows written afresh.
  void WriteMembers();
  // One cursor over every row.
  void SetWholePartyCursor();
  void Close() override;
  void Update() override;
  void Draw() override;
};

// The teleport destinations in two columns: every entry of the teleport list but the
// escape destination at position 0, by the name of its map.
class TRuxTeleportWindow : public TRuxWindow {
public:
  // The map tree names the maps; it must outlive the window.
  TRuxTeleportWindow(const TRuxWindowParts& parts, TRuxMapTree& mapTree)
      : TRuxWindow(parts), m_mapTree(mapTree) {}

  // Opens at (0, 160), 320 x 80, with the cursor active on the first destination.
  void OpenList();
  void DrawItem(int x, int y, int index) override;

private:
  TRuxMapTree& m_mapTree;
};

class TRuxEquipWindow;

// The actor's attack, defense, spirit and agility as they are, and beside them, while
// the candidate list chooses, as they would be with the candidate under its cursor.
class TRuxEquipParameterWindow : public TRuxWindow {
public:
  // The owner outlives the panel; the panel reads its actor and its list cursor.
  TRuxEquipParameterWindow(const TRuxWindowParts& parts, const TRuxEquipWindow& owner)
      : TRuxWindow(parts), m_owner(owner) {}

  // Takes the actor's present values as the old ones and writes the whole panel.
  void Refresh() override;
  // The right-hand column afresh from the actor's present values, coloured against
  // the old ones; empty while the candidate list is not choosing.
  void WriteNewValues();

  int32_t OldValues[4] = {};

private:
  const TRuxEquipWindow& m_owner;
};

// The five slots with the names of the items in them; its cursor picks the slot.
class TRuxEquipSlotWindow : public TRuxWindow {
public:
  TRuxEquipSlotWindow(const TRuxWindowParts& parts, const TRuxEquipWindow& owner)
      : TRuxWindow(parts), m_owner(owner) {}

  void DrawItem(int x, int y, int index) override;

private:
  const TRuxEquipWindow& m_owner;
};

// The equipment screen: the candidates for one slot of one actor, with a help line,
// the parameter panel and the slot panel. Choosing in the list previews each
// candidate on the actor and then puts the saved equipment back; only a decision
// equips for good, through the inventory. Closes itself on cancel from the slots.
class TRuxEquipWindow : public TRuxWindow {
public:
  // The scene runs the fades of a change of actor; both must outlive the window.
  TRuxEquipWindow(const TRuxWindowParts& parts, TRuxScene& scene)
      : TRuxWindow(parts),
        HelpWindow(parts),
        ParameterWindow(parts, *this),
        SlotWindow(parts, *this),
        m_scene(scene) {}

  int32_t ActorId = 0;
  int32_t Slot = 0;
  int32_t SavedEquipment[5] = {};
  int32_t PreviewIndex = -1;
  TRuxHelpWindow HelpWindow;
  TRuxEquipParameterWindow ParameterWindow;
  TRuxEquipSlotWindow SlotWindow;

  void OpenFor(int actorId);
  // The candidates of Slot from the top, or none for an actor whose equipment is fixed.
  void RefreshList();
  void DrawItem(int x, int y, int index) override;
  void Update() override;
  void Draw() override;
  void Close() override;
  TRuxgPlayerItem& Actor() const;

private:
  void UpdateHelp();
  void UpdateSlots();
  void UpdateCandidates();
  // The actor's five slots put back as they were when the list began choosing.
  void RestoreEquipment();
  void ChangeActor(int step);

  TRuxScene& m_scene;
};

class TRuxMenuScene : public TRuxScene {
public:
  static constexpr int kSceneNumber = 1;
  enum : uint8_t {
    kCommands = 0,
    kItemList = 1,
    kItemTarget = 2,
    kSkillList = 3,
    kSkillTarget = 4,
    kTeleportList = 5,
    kEquipment = 6,
    kEndGame = 7
  };
  // Positions of the command window.
  enum : int {
    kItemCommand = 0,
    kSkillCommand = 1,
    kEquipCommand = 2,
    kSaveCommand = 3,
    kEndCommand = 4
  };

  // The running game must outlive the scene.
  explicit TRuxMenuScene(TRuxGame& game);

  void Reset() override;
  void Update() override;
  void Draw() override;

  // A medicine on one member: whether it did anything. Nothing for an actor that may not
  // use it, nor for a member with HP left when it works only on incapacitated targets; a
  // revived member gets the item's recovery on top of the 1 HP of revival.
  static bool ApplyMedicine(const TRuxItemRecord& item, TRuxgPlayerItem& member);
  // A skill book or a seed on one member (who must be allowed the item and have HP).
  static bool ApplyToMember(const TRuxItemRecord& item, TRuxgPlayerItem& member);
  // A skill from a user on one target: whether it did anything. A revived target gets the
  // skill's recovery on top of the 1 HP of revival.
  bool ApplySkill(const TRuxgPlayerItem& user, int skillId, TRuxgPlayerItem& target);
  // Who uses a special item's skill: the member of highest level (the first on a tie)
  // who may use the item and can act; null when nobody can.
  TRuxgPlayerItem* ItemUser(const TRuxItemRecord& item);

  TRuxWindow CommandWindow;
  TRuxGoldWindow GoldWindow;
  TRuxPartyPanel PartyPanel;
  TRuxTargetPanel TargetPanel;
  TRuxItemWindow ItemWindow;
  TRuxSkillWindow SkillWindow;
  TRuxTeleportWindow TeleportWindow;
  TRuxEquipWindow EquipWindow;
  TRuxWindow EndWindow;
  TRuxWindow EndPrompt;
  bool Entered = false;
  uint8_t SubScreen = kCommands;
  int32_t ItemTopRow = 0, ItemIndex = 0;
  int32_t SkillTopRow = 0, SkillIndex = 0;
  int32_t UsedItem = 0;
  int32_t UsedSkill = 0;

private:
  void Enter();
  // Fade out, the menu's windows dropped, and the field scene current.
  void LeaveToMap(double step);
  void FadeToCommands();
  void FadeToItemList(bool keepPosition);
  void FadeToItemTarget();
  void FadeToEndGame();
  void FadeToSkillList(bool keepPosition);
  void FadeToSkillTarget();
  void UpdateSkillList();
  void UpdateSkillTarget();
  void WriteSkillHeaders();
  bool UseSkill();
  // One use of the item, or else the SP cost paid by the member chosen in the party panel.
  void PaySkillCost();
  // The action of UsedSkill's type, after it was chosen from the skill or the item list.
  void StartSkill();
  // Escape and switch skills act at once and return to the map.
  void UseEscapeSkill();
  void UseSwitchSkill();
  // After a change to the members, the target panel's rows rewritten under the same cursor.
  void RewriteTargets();
  void UpdateCommands();
  void UpdateItemList();
  void UpdateItemTarget();
  void UpdateEndGame();
  // The equipment screen and the teleport list.
  void FadeToEquipment();
  void UpdateEquipment();
  void FadeToTeleportList();
  void UpdateTeleportList();
  void WriteItemHeaders();
  bool UseItem();

  TRuxGame& m_game;
  TRuxSystemGraphic& m_graphic;
  int32_t m_gold = 0;
};
