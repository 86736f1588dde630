// The event interpreter: how many commands run per frame and what stops a
// frame, the dispatch on command codes and the indent-based control flow, run
// on a state the world keeps (world/LGD_ScriptState.h). Three kinds run on it:
// the one foreground interpreter, one parallel interpreter per map event and
// common event, and the battle-event interpreter.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "data/LD_Event.h"
#include "data/Messages.h"
#include "world/LGD_ScriptState.h"

class TRuxgCharacter;
class TRuxGame;
class TRuxgBaseScripter;

// "data/0001.m: event 1 \"Elder\", page 1, line 3" for the line at a position of a
// list (counted from 0) of that origin, with the names the game's files hold for
// the map's events (when that map is loaded), common events and troops. Empty when
// the origin is not known (LGD_ScripterPlace.cpp).
std::string ListPlace(const TRuxgListOrigin& origin, int position);

// An error raised by an event command, with the place of the command in front of
// the lookup's own message: `data/0001.m: event 1 "Elder", page 1, line 3: Invalid Hero`.
class ERuxEventError : public ERuxError {
public:
  ERuxEventError(const std::string& place, const std::string& reason)
      : ERuxError(place + ": " + reason), m_reason(reason) {}
  // The message of the failing lookup, unchanged.
  const std::string& Reason() const { return m_reason; }

private:
  std::string m_reason;
};

// A command handler: the frame whose line runs (its Index already after the
// line) and the line. A handler that ends that frame must not use frame or
// line afterwards.
using TRuxgCommandRun = void (TRuxgBaseScripter::*)(TRuxgScriptData& frame,
                                                    const TRuxEventScriptLine& line);
// What a command waits for before it runs while the message window shows.
enum class TRuxgCommandWait : uint8_t {
  None,
  // Opens the message window: waits for it unless the window is in the frame in which a
  // message was dismissed and another follows.
  MessageFollows,
  // Hands over to another scene or changes the whole screen: waits until the window is gone.
  MessageGone,
};
struct TRuxgCommand {
  int32_t Code;
  TRuxgCommandRun Run;
  TRuxgCommandWait Wait = TRuxgCommandWait::None;
};

// The interpreter: runs the lists of the state it is handed, on the running game it
// is handed. A kind of interpreter differs only in what ending a list does.
class TRuxgBaseScripter {
public:
  // Commands run per call at most: a list that loops without waiting goes on
  // in the next frame instead of freezing the program.
  static constexpr int kBudget = 10000;
  // A call is refused once more than this many frames exist.
  static constexpr int kCallLimit = 1000;

  TRuxgBaseScripter(TRuxGame& game, TRuxgScriptState& state) : m_game(game), m_state(state) {}
  TRuxgBaseScripter(const TRuxgBaseScripter&) = delete;
  TRuxgBaseScripter& operator=(const TRuxgBaseScripter&) = delete;
  virtual ~TRuxgBaseScripter() = default;

  TRuxgScriptState& State() const { return m_state; }
  // Ends the top frame. When it is the bottom frame of a map event's list,
  // the event is handed back (it turns back and may move again).
  virtual void EndList();

  // Runs at most one command of the top frame. False: stop for this frame
  // without having run one; the same checks are made again next frame. An
  // error of what the command looks up (a record, a map event, a file, a line
  // of the list) comes out as an ERuxEventError naming its place, when the
  // frame's origin is known.
  bool Step();
  // The foreground instance, once per field-scene frame: takes started
  // events when idle and runs commands until one waits, the scene changes or
  // the budget is spent.
  void UpdateMain();
  // Once per battle frame by the battle scene.
  void UpdateBattle();

  // A character reference of a command: 10001 the party, 10002..10004 the
  // vehicles, 10005 the frame's own event, anything else a map event ID.
  // Raises "Invalid Event Name" for a map event that is not there.
  TRuxgCharacter& FindCharacter(int32_t reference, const TRuxgScriptData& frame) const;
  // The key-input command's code 0..6 from the keys newly pressed (waiting)
  // or held (not waiting).
  int ReadKeyCode(bool waiting) const;
  // Moves the frame's Index on to the next line at the indent of line.
  static void SkipToSibling(TRuxgScriptData& frame, const TRuxEventScriptLine& line);

protected:
  // The game the lists act on, and the state they run on.
  TRuxGame& m_game;
  TRuxgScriptState& m_state;

  // The gate of the parallel and battle loops: false while a wait counts
  // down (one frame of it spent) or the message window the list opened is
  // still shown.
  bool PassWaits();
  // Every command of every area, sorted by code; built once.
  static const std::vector<TRuxgCommand>& CommandTable();
  // The table's entry of a code; null for closing lines and codes without a handler.
  static const TRuxgCommand* FindCommand(int32_t code);
  void Dispatch(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  // The page refresh of every map event, after commands changed what the
  // page conditions test.
  static void RefreshMapEvents();

  // The world as the interpreter sees it (LGD_ScripterWorld.cpp).
  // Pushes a ready autorun common event and then the first started map event.
  void StartWaitingEvents();
  // The map event whose list ended turns back and may move by itself again.
  static void HandBackEvent(int32_t eventId);
  static bool IsEventErased(int32_t eventId);
  // Where a frame pushed without an origin (one loaded from a save) comes from:
  // the page of its event on the current map, or the common event, whose list
  // is the frame's; None when no list is (LGD_ScripterPlace.cpp).
  static TRuxgListOrigin FindOrigin(const TRuxgScriptData& frame);

  // The message window as the interpreter sees it (LGD_ScripterWindow.cpp).
  static bool MessageVisible();
  static bool MessageClosing();
  // The window is closing in the frame in which its message was dismissed and
  // is kept for the next message of the chain.
  static bool MessageFollowsDismissed();
  static void CloseMessageAnimated();
  // The lines queued outside event lists, shown a page at a time; true when
  // the frame must stop for them.
  bool ShowQueuedMessages();
  // An inn offer is applied once its window is gone: the price paid and the
  // rest taken when the stay was chosen. False while the offer is still shown.
  bool ApplyInn();

  // Areas of commands, each in the file named with it. An area lists its
  // codes and handlers; CommandTable joins the lists.
  // Control flow (LGD_ScripterFlow.cpp).
  static std::span<const TRuxgCommand> FlowCommands();
  void CmdEndOfList(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdCase(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdConditionalBranch(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdEndLoop(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdBreakLoop(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdJumpToLabel(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdComment(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdEraseEvent(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdCallEvent(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdWait(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdWaitForAllMoves(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  // Whether the condition of a conditional branch line holds.
  bool ConditionHolds(const TRuxgScriptData& frame, const TRuxEventScriptLine& line) const;
  // Party, items and variables (LGD_ScripterParty.cpp).
  static std::span<const TRuxgCommand> PartyCommands();
  void CmdChangeSwitches(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdChangeVariables(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdControlTimer(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdChangeGold(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdChangeItems(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdKeyInput(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdChangeParty(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  // ecChangeExperience..ecDealDamage: one change applied to each actor the line names.
  void CmdActorChange(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  // ecChangeActorName..ecChangeActorFace: an actor's name, title, sprite or face.
  void CmdActorLooks(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  // Messages, choices, number input and the inn (LGD_ScripterMessage.cpp).
  static std::span<const TRuxgCommand> MessageCommands();
  void CmdShowMessage(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdMessageOptions(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdSelectFace(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdShowChoices(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdInputNumber(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdInn(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  // The operand of a variable command for one target.
  int32_t VariableOperand(const TRuxgScriptData& frame, const TRuxEventScriptLine& line) const;
  // Name entry (LGD_ScripterName.cpp).
  static std::span<const TRuxgCommand> NameCommands();
  void CmdInputName(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  // The world, the screen and the game's settings (LGD_ScripterMap.cpp).
  static std::span<const TRuxgCommand> MapCommands();
  void CmdChangeVehicleSprite(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdChangeSystemMusic(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdChangeSystemSound(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdChangeSystemGraphic(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdChangeTransition(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdTeleport(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdStorePartyPosition(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdBoardOrLeaveVehicle(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdSetVehiclePosition(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdSetEventPosition(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdSwapEvents(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdGetTerrainId(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdGetEventId(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdEraseScreen(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdShowScreen(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdTintScreen(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdFlashScreen(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdShakeScreen(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdPanScreen(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdSetWeather(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdShowPicture(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdMovePicture(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdErasePicture(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdShowAnimation(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdSetPartyVisibility(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdFlashCharacter(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdSetMoveRoute(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdCancelAllMoves(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdPlayMusic(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdFadeOutMusic(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdMemorizeMusic(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdPlayMemorizedMusic(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdPlaySound(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdPlayMovie(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdChangeChipSet(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdChangePanorama(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdChangeEncounterRate(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdReplaceTile(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdEditTeleportList(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdAllowAccess(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdSetEscapeTarget(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdOpenSaveScreen(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdOpenMenu(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdGameOver(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdReturnToTitle(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  // The shop (LGD_ScripterShop.cpp).
  static std::span<const TRuxgCommand> ShopCommands();
  void CmdOpenShop(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  // Battles and battle events (LGD_ScripterBattle.cpp).
  static std::span<const TRuxgCommand> BattleCommands();
  void CmdStartBattle(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdChangeMonsterHp(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdChangeMonsterSp(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdChangeMonsterState(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdShowMonster(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdChangeBattleBackground(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdShowBattleAnimation(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdBattleBranch(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  void CmdEndBattle(TRuxgScriptData& frame, const TRuxEventScriptLine& line);
  // The last battle's outcome slot holds an escape.
  static bool EscapedFromBattle();
};

// The one foreground interpreter: map events the player starts or that start
// themselves, and autorun common events.
class TRuxgScripter final : public TRuxgBaseScripter {
public:
  using TRuxgBaseScripter::TRuxgBaseScripter;
};

// The interpreter of one parallel map event or common event: its list starts
// over at its end.
class TRuxgRegularScripter final : public TRuxgBaseScripter {
public:
  using TRuxgBaseScripter::TRuxgBaseScripter;
  // One frame of the parallel list: at most one pass of it.
  void UpdateParallel();
  // The bottom frame starts over instead of ending.
  void EndList() override;
};

// The battle-event interpreter.
class TRuxgBattleScripter final : public TRuxgBaseScripter {
public:
  TRuxgBattleScripter(TRuxGame& game, TRuxgBattleScriptState& state)
      : TRuxgBaseScripter(game, state), m_battle(state) {}
  // As the base, then the input is flushed, so that the key that closed the
  // last message does not act on the battle menu.
  void EndList() override;
  // Pushes the list of the troop's first battle event page that has not run
  // in this battle, has some condition and whose conditions all hold; marks
  // it done. False when none qualifies. Raises "Invalid Monsters Group" for a
  // troop the database lacks.
  bool StartBattlePage(int32_t troopId);

private:
  TRuxgBattleScriptState& m_battle;
};

// The interpreter handed to the game state: each call runs the state it is given
// with the interpreter of its kind, on the running game.
class TRuxgScripts final : public IRuxgScriptRunner {
public:
  explicit TRuxgScripts(TRuxGame& game) : m_game(game) {}

  void UpdateMain(TRuxgScriptState& state) override { TRuxgScripter(m_game, state).UpdateMain(); }
  void UpdateParallel(TRuxgScriptState& state) override {
    TRuxgRegularScripter(m_game, state).UpdateParallel();
  }
  void UpdateBattle(TRuxgBattleScriptState& state) override {
    TRuxgBattleScripter(m_game, state).UpdateBattle();
  }
  bool StartBattlePage(TRuxgBattleScriptState& state, int32_t troopId) override {
    return TRuxgBattleScripter(m_game, state).StartBattlePage(troopId);
  }

private:
  TRuxGame& m_game;
};
