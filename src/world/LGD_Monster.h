// The troop being fought: one battler per troop member, the battle animation
// played on the monsters, their drawing back to front and the monsters' own
// choice of actions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/Catalog.h"
#include "device/OrlithSheet.h"
#include "graphics/GR_Animation.h"
#include "world/LGD_Unit.h"

class TRuxMonsterItem;
class TRuxMonsterActItem;
class TRuxgSaveData;

// A member of the troop. Its ID is the troop position + 1. Everything that is
// not run-time state (parameters, ranks, criticals, the action list) comes
// from the database monster it is now.
class TRuxgMonsterItem final : public TRuxgUnitItem {
public:
  static constexpr int32_t kFadeFrames = 36;   // Defeat or flight.
  static constexpr int32_t kBurstFrames = 20;  // Self-destruct.
  static constexpr int32_t kTransformFlashFrames = 20;

  explicit TRuxgMonsterItem(int32_t id);

  // The unit's clearing, then no monster, no picture, no flash or blinking.
  void Clear() override;

  std::string GetName() const override;
  int32_t MaxHp() const override;
  int32_t MaxSp() const override;
  int32_t BaseAttack() const override;
  int32_t BaseDefense() const override;
  int32_t BaseSpirit() const override;
  int32_t BaseAgility() const override;
  int AttributeRank(int attribute) const override;
  int StateRank(int state) const override;
  double CriticalChance() const override;
  int32_t HitRate() const override;
  bool IsSameKind(const TRuxgUnitItem& other) const override { return other.IsMonster(); }
  bool IsActor() const override { return false; }
  bool IsMonster() const override { return true; }
  // A weighted draw among the actions of the list whose conditions hold and
  // whose rating is within 9 of the best; a monster that cannot act, or finds
  // nothing to do, is left without an action.
  void ChooseAction() override;

  // Cleared, then the monster at full HP and SP with its battler picture.
  // The picture loader's errors pass on.
  void Initialize(int32_t monsterId);
  // Becomes another monster: HP kept (within the new maximum), SP at least
  // the new maximum, the new picture, a white flash. States, buffs and the
  // action stay.
  void Transform(int32_t monsterId);
  // The flash fades from strength to 0 over the frames.
  void SetFlash(int red, int green, int blue, int strength, int frames);
  void SetBlink(int frames) { BlinkCounter = frames; }
  void StartFade() { FadeCounter = kFadeFrames; }
  void StartBurst() { BurstCounter = kBurstFrames; }

  // Position in the troop, from 0.
  int Position() const { return ID - 1; }
  // The database monster; raises "Invalid Monster Chara" when it is missing.
  const TRuxMonsterItem& Record() const;

  // One frame of the flash and of the blink, fade and burst counters.
  void UpdateEffects();
  // This member's picture as it stands this frame (the troop decides who is drawn).
  void Draw(TOrlithBoard& board);

  int32_t MonsterId;
  int32_t X, Y;  // Centre of the picture on the battle screen.
  TOrlithSheet Picture;
  int32_t FlashRed, FlashGreen, FlashBlue;  // 0..31
  double FlashStrength;                     // 0..31
  int32_t FlashFrames;
  int32_t BlinkCounter;
  int32_t FadeCounter;
  int32_t BurstCounter;

private:
  void LoadPicture();
  // The choice's rules read the switches, the party and the troop of the game state.
  bool ConditionHolds(const TRuxMonsterActItem& act, const TRuxgSaveData& state) const;
  // The one actor (TargetKind 1) of the party drawn at random among the
  // living; the action becomes none when nobody in the party lives.
  void TargetRandomLivingActor(const TRuxgSaveData& state);
  void FillChosenAction(const TRuxMonsterActItem& act, const TRuxgSaveData& state);
};

// One entry of the troop's drawing order.
struct TMonsterOrder {
  int Position;
  int32_t Key;
};

// The troop of the current battle. One exists for the whole run; the battle
// rebuilds it at each start and nothing of it is saved.
class TRuxgMonster final : public TCatalogOf<TRuxgMonsterItem> {
public:
  // Values of AnimationTarget besides a troop position.
  static constexpr int32_t kTargetAllMonsters = -1;
  static constexpr int32_t kTargetParty = -2;
  // The plain enemy attack: a sound for this many frames, no picture.
  static constexpr int32_t kEnemyAttackFrames = 20;

  TRuxgMonster() { Clear(); }

  // No members, no troop, no animation.
  void Clear();
  // The members of the database troop, each at full strength at its place;
  // members the troop hides are not shown. Raises "Invalid Monsters Group"
  // for a troop the database lacks.
  void SetUp(int32_t troopId);
  // Raises "Invalid Monster Chara" when no member stands at the position.
  TRuxgMonsterItem& At(int position) const;

  // Replaces any running animation. Animation 0 is the plain enemy attack;
  // target is a troop position, kTargetAllMonsters or kTargetParty.
  void PlayAnimation(int32_t animationId, int32_t target);
  // Every member's agility (hidden and fallen members too) over the member
  // count; 1 instead of 0.
  int32_t AverageAgility() const;
  int32_t LivingCount() const;
  // Each member's ChooseAction in troop order.
  void ChooseActions();

  // One frame of the members' effects and of the animation, which renews the
  // flashes of its targets and of the screen while it runs.
  void Update();
  // The members back to front, then the animation frame over them.
  void Draw(TOrlithBoard& board);
  // The members drawn this frame, in drawing order: by the foot of the
  // picture, a bursting member over the rest, and on a tie the higher
  // position first (so the lower one ends in front).
  std::vector<TMonsterOrder> DrawOrder() const;

  int32_t TroopId;
  TRuxAnimationGraphic AnimationGraphic;
  int32_t AnimationId;
  int32_t AnimationTarget;
  int32_t AnimationTick;
  bool AnimationPlaying;

private:
  void UpdateAnimation();
  void DrawAnimation(TOrlithBoard& board, const std::vector<TMonsterOrder>& order);
};

// The one troop, created by the save-data container (never saved).
extern TRuxgMonster* RuxgMonster;
