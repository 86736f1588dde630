/*
 * Tests the runtime side of map events, driven through TMovementRig: which page an event takes
 * from its conditions, what a page change copies, how and when events start, how they block or
 * stand in for tiles, how they move by themselves, lookups, and saving. Each test first builds
 * events and pages on the rig's map file, then calls RuxgMap->Events.CreateFromMap() to make the
 * runtime events. After that it either runs frames with held keys or calls runtime methods
 * directly, and reads runtime fields. Page conditions are checked when the runtime events are
 * created and again only on RefreshAll or RefreshPage, so a test changes switches or variables
 * before one of these calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/GameRandom.h"
#include "data/LD_Event.h"
#include "data/Messages.h"
#include "interpreter/EventCode.h"
#include "world/LGD_Event.h"
#include "world/MovementRig.h"

using namespace movement_rig;

namespace {

namespace VK = VirtualKey;

// A map event of the rig's map file, with one default page.
TRuxEventItem& AddEvent(TMovementRig& rig, int id, int x, int y) {
  // Only the map-file event is made here. Its runtime counterpart exists only after the test calls
  // CreateFromMap.
  TRuxEventItem& event = *rig.Map().Events.GetOrCreate(id);
  event.X = x;
  event.Y = y;
  return event;
}

// A page is made or found by its id. Tests use id 2 for a page over the default one: when both
// pages' conditions hold, the higher id is the page expected.
TRuxEventPageItem& AddPage(TRuxEventItem& event, int id) { return *event.Pages.GetOrCreate(id); }

// A command besides the end of the page, so that the page can start.
void GiveCommands(TRuxEventPageItem& page) {
  // Clearing first makes the list exactly two lines long, whatever the page held before. The
  // second Add leaves a default line that serves as the end.
  page.Commands.Clear();
  TRuxEventScriptLine& message = page.Commands.Add();
  message.Code = ecShowMessage;
  page.Commands.Add();
}

// Looks up by event id, not by list position. An unknown id throws with kInvalidEventName (see
// LookupsOfMissingEventsRaise), so this is only called after CreateFromMap.
TRuxgEventItem& Runtime(int id) { return RuxgMap->Events.Get(id); }

// Passes only when the action throws a std::runtime_error whose text equals the message. Returning
// normally records a failure. An exception of an unrelated type is not caught here and fails the
// test on its own.
void ExpectMessage(const std::function<void()>& action, const char* message) {
  try {
    action();
    ADD_FAILURE() << "no error, expected " << message;
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), message);
  }
}

}  // namespace

// Each case gives page 2 a single condition kind. The case checks that this condition alone
// decides between the default page 1 and page 2.
TEST(LGD_Event, HighestPageWhoseConditionsHoldIsChosen) {
  struct Case {
    const char* name;
    uint8_t flag;
    std::function<void(TRuxEventCondition&)> condition;
    std::function<void()> makeTrue;
  };
  const Case cases[] = {
      {"switch A", TRuxEventCondition::kSwitchA, [](TRuxEventCondition& c) { c.SwitchAId = 5; },
       [] { RuxgSystem->SetSwitch(5, 1); }},
      {"switch B", TRuxEventCondition::kSwitchB, [](TRuxEventCondition& c) { c.SwitchBId = 6; },
       [] { RuxgSystem->SetSwitch(6, 1); }},
      {"variable reaches value", TRuxEventCondition::kVariable,
       [](TRuxEventCondition& c) {
         c.VariableId = 3;
         c.VariableValue = 7;
       },
       [] { RuxgSystem->SetVariable(3, 7); }},
      {"item in the bag", TRuxEventCondition::kItem, [](TRuxEventCondition& c) { c.ItemId = 4; },
       [] { RuxgPartyInfo->AddItem(4, 1); }},
      {"actor in the party", TRuxEventCondition::kActor,
       [](TRuxEventCondition& c) { c.ActorId = 2; }, [] { RuxgPartyInfo->AddMember(2); }},
      // The timer shows 10 seconds: a page for 10 seconds or fewer holds.
      {"timer at most", TRuxEventCondition::kTimer,
       [](TRuxEventCondition& c) { c.TimerSeconds = 10; },
       [] { RuxgPartyInfo->SetTimerSeconds(10); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMovementRig rig;
    // Actor 2 is put in the database for the actor case, which adds that actor to the party.
    rig.Db().Player().GetOrCreate(2);
    // Every value starts just short of its condition: switch 5 off, variable 3 at 6 against 7, and
    // the timer at 11 against at most 10. makeTrue then meets each condition exactly, e.g.
    // variable 3 set to 7 or the timer to 10.
    RuxgSystem->SetSwitch(5, 0);
    RuxgSystem->SetVariable(3, 6);
    RuxgPartyInfo->SetTimerSeconds(11);
    TRuxEventItem& event = AddEvent(rig, 1, 3, 3);
    TRuxEventPageItem& page = AddPage(event, 2);
    page.Condition.Flags = c.flag;
    c.condition(page.Condition);
    RuxgMap->Events.CreateFromMap();
    // Page 2's condition fails at creation, so the default page is taken.
    EXPECT_EQ(Runtime(1).PageID(), 1);
    c.makeTrue();
    // The condition now holds, but it is seen only through this refresh.
    RuxgMap->Events.RefreshAll();
    EXPECT_EQ(Runtime(1).PageID(), 2);
  }
}

TEST(LGD_Event, SwitchPageFallsBackWhenTheSwitchTurnsOff) {
  TMovementRig rig;
  TRuxEventItem& event = AddEvent(rig, 1, 3, 3);
  // The two graphic names tell which page's settings the runtime copied, not just which page id it
  // chose.
  event.Pages.Items(0)->CharSetName = "People";
  TRuxEventPageItem& second = AddPage(event, 2);
  second.Condition.Flags = TRuxEventCondition::kSwitchA;
  second.Condition.SwitchAId = 5;
  second.CharSetName = "Other";
  RuxgSystem->SetSwitch(5, 1);
  RuxgMap->Events.CreateFromMap();
  EXPECT_EQ(Runtime(1).PageID(), 2);
  EXPECT_EQ(Runtime(1).CharSetName, "Other");
  RuxgSystem->SetSwitch(5, 0);
  EXPECT_EQ(Runtime(1).PageID(), 2);  // Nothing changes before the refresh.
  RuxgMap->Events.RefreshAll();
  EXPECT_EQ(Runtime(1).PageID(), 1);
  EXPECT_EQ(Runtime(1).CharSetName, "People");
}

// The event's only page needs switch 9, which is off, so the event has no page at all.
TEST(LGD_Event, WithoutAPageAnEventIsPassableInvisibleAndNeverStarts) {
  TMovementRig rig;
  TRuxEventItem& event = AddEvent(rig, 1, 5, 4);
  TRuxEventPageItem& page = *event.Pages.Items(0);
  page.Condition.Flags = TRuxEventCondition::kSwitchA;
  page.Condition.SwitchAId = 9;
  page.Trigger = TRuxgEventItem::kTriggerAutorun;
  GiveCommands(page);
  RuxgMap->Events.CreateFromMap();
  TRuxgEventItem& runtime = Runtime(1);
  // Page id 0 stands for no page. The autorun trigger and the commands of the unmet page are not
  // used.
  EXPECT_EQ(runtime.PageID(), 0);
  EXPECT_EQ(runtime.Trigger(), TRuxgEventItem::kTriggerNone);
  EXPECT_TRUE(runtime.Through);
  // A direct call does not start an event without a page, even though its unmet page had commands.
  runtime.Start();
  EXPECT_FALSE(runtime.Started);
  // The party walks onto its tile.
  rig.Place(*RuxgParty, 5, 5);
  // Eight frames of Up take the party from (5, 5) onto the event's tile at (5, 4). The tile is
  // therefore not blocked, and stepping on it starts nothing.
  rig.Frames(8, {VK::Up});
  EXPECT_EQ(RuxgParty->Y, 4);
  EXPECT_FALSE(runtime.Started);
}

TEST(LGD_Event, ANewPageBringsItsGraphicAndMovementSettings) {
  TMovementRig rig;
  TRuxEventItem& event = AddEvent(rig, 1, 3, 3);
  TRuxEventPageItem& first = *event.Pages.Items(0);
  // The default page's route differs from page 2's route of {2}, {3}. Because the routes differ,
  // the route index set below is expected back at 0.
  first.MoveRoute.Commands = {{1}};
  TRuxEventPageItem& page = AddPage(event, 2);
  page.Condition.Flags = TRuxEventCondition::kSwitchA;
  page.Condition.SwitchAId = 1;
  page.CharSetName = "Guard";
  page.CharSetIndex = 5;
  page.Direction = TRuxgCharacter::kLeft;
  page.Pattern = 2;
  page.Translucent = 1;
  page.MoveType = TRuxgEventItem::kMoveCustom;
  page.MoveFrequency = 5;  // W = 16.
  page.Layer = TRuxgCharacter::kAbove;
  page.NoOverlap = 1;
  page.AnimationType = 4;  // Fixed graphic: pattern taken, facing locked.
  page.MoveSpeed = 9;      // Outside the table: the nearest end.
  page.MoveRoute.Commands = {{2}, {3}};
  RuxgMap->Events.CreateFromMap();
  TRuxgEventItem& runtime = Runtime(1);
  // Nonzero values are set first so the refresh is seen to reset the route index. Phasing is seen
  // to make the event Through.
  runtime.CustomRouteIndex = 1;
  runtime.Phasing = true;
  RuxgSystem->SetSwitch(1, 1);
  // RefreshPage re-chooses the page for this one event only, where RefreshAll covers every event.
  runtime.RefreshPage();
  EXPECT_EQ(runtime.PageID(), 2);
  EXPECT_EQ(runtime.CharSetName, "Guard");
  EXPECT_EQ(runtime.CharSetIndex, 5);
  EXPECT_EQ(runtime.Direction, TRuxgCharacter::kLeft);
  EXPECT_EQ(runtime.Facing, TRuxgCharacter::kLeft);
  EXPECT_EQ(runtime.Pattern, 2);
  EXPECT_EQ(runtime.Translucency, 3);
  EXPECT_EQ(runtime.MoveFrequency, 5);
  EXPECT_EQ(runtime.Layer, TRuxgCharacter::kAbove);
  EXPECT_TRUE(runtime.NoOverlap);
  EXPECT_TRUE(runtime.FacingLocked);
  // With speed 9 the expected 6 shows the clamp to the table's upper end.
  EXPECT_EQ(runtime.MoveSpeed, 6);
  EXPECT_EQ(runtime.WaitTarget, 8);        // A custom route waits W / 2.
  EXPECT_EQ(runtime.CustomRouteIndex, 0);  // Another route starts over.
  EXPECT_TRUE(runtime.Through);            // Phasing.

  // The same page again changes nothing.
  runtime.Direction = runtime.Facing = TRuxgCharacter::kUp;
  // The page stays 2 on this refresh, so the direction, facing and route index set by hand are all
  // expected to survive.
  runtime.CustomRouteIndex = 1;
  runtime.RefreshPage();
  EXPECT_EQ(runtime.Direction, TRuxgCharacter::kUp);
  EXPECT_EQ(runtime.CustomRouteIndex, 1);
}

TEST(LGD_Event, StepsOfRefreshPageOnAPageChange) {
  // Direction follows the page only when direction or pattern differ, and
  // only while standing; a route with the same codes keeps its position.
  struct Case {
    const char* name;
    uint8_t secondDirection;
    int32_t secondPattern;
    bool stepping;
    std::vector<TRuxMoveRouteItem> secondRoute;
    uint8_t direction;
    int32_t routeIndex;
  };
  const std::vector<TRuxMoveRouteItem> route = {{1}, {2}};
  // The first case's name says page 2 matches the default page's direction 2 and pattern 1, so the
  // runtime keeps the Up set below. Changing either value makes it take page 2's direction: 3
  // gives kLeft, and pattern 0 with direction 2 gives kDown.
  const Case cases[] = {
      {"same direction and pattern", 2, 1, false, route, TRuxgCharacter::kUp, 1},
      {"other direction", 3, 1, false, {{1}, {2}}, TRuxgCharacter::kLeft, 1},
      {"other pattern", 2, 0, false, {{2}, {2}}, TRuxgCharacter::kDown, 0},
      {"stepping keeps the direction", 3, 1, true, {{1}}, TRuxgCharacter::kUp, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMovementRig rig;
    TRuxEventItem& event = AddEvent(rig, 1, 3, 3);
    event.Pages.Items(0)->MoveRoute.Commands = route;
    TRuxEventPageItem& second = AddPage(event, 2);
    // The switch id is left at its default. Turning switch 1 on below is what makes page 2 be
    // chosen in every case.
    second.Condition.Flags = TRuxEventCondition::kSwitchA;
    second.Direction = c.secondDirection;
    second.Pattern = c.secondPattern;
    // In the first two cases the route equals the first page's {1}, {2}, so index 1 is kept. The
    // other cases' routes differ and restart at 0.
    second.MoveRoute.Commands = c.secondRoute;
    RuxgMap->Events.CreateFromMap();
    TRuxgEventItem& runtime = Runtime(1);
    runtime.Direction = TRuxgCharacter::kUp;
    runtime.CustomRouteIndex = 1;
    // A StepProgress of 128 puts the event mid-step, and 0 has it standing. Only the standing
    // event takes the new page's direction.
    runtime.StepProgress = c.stepping ? 128 : 0;
    RuxgSystem->SetSwitch(1, 1);
    runtime.RefreshPage();
    EXPECT_EQ(runtime.PageID(), 2);
    EXPECT_EQ(runtime.Direction, c.direction);
    EXPECT_EQ(runtime.CustomRouteIndex, c.routeIndex);
  }
}

TEST(LGD_Event, StartNeedsCommandsAndHappensOnce) {
  TMovementRig rig;
  // The party stands to the right of the events in column 3. For event 2 at (3, 5) it is three
  // columns right and two rows up, and that event is expected to face right.
  rig.Place(*RuxgParty, 6, 3);
  AddEvent(rig, 1, 3, 3);
  TRuxEventPageItem& talker = *AddEvent(rig, 2, 3, 5).Pages.Items(0);
  GiveCommands(talker);
  TRuxEventPageItem& statue = *AddEvent(rig, 3, 3, 7).Pages.Items(0);
  GiveCommands(statue);
  statue.AnimationType = 2;  // Fixed facing.
  RuxgMap->Events.CreateFromMap();

  // Event 1 has only its default commands, so it neither starts nor runs.
  Runtime(1).Start();
  EXPECT_FALSE(Runtime(1).Started);
  EXPECT_FALSE(Runtime(1).Running);

  // A decision-key event turns to the party; its direction of movement stays.
  TRuxgEventItem& runtime = Runtime(2);
  runtime.Start();
  EXPECT_TRUE(runtime.Started);
  EXPECT_TRUE(runtime.Running);
  EXPECT_EQ(runtime.Facing, TRuxgCharacter::kRight);
  EXPECT_EQ(runtime.Direction, TRuxgCharacter::kDown);
  // Started and not yet taken: a second start changes nothing.
  runtime.Facing = TRuxgCharacter::kUp;
  runtime.Start();
  EXPECT_EQ(runtime.Facing, TRuxgCharacter::kUp);

  Runtime(3).Start();
  EXPECT_TRUE(Runtime(3).Started);
  // Animation type 2 keeps the statue's facing at down, even though it starts.
  EXPECT_EQ(Runtime(3).Facing, TRuxgCharacter::kDown);

  // An erased event does not start.
  runtime.Started = false;
  runtime.Active = false;
  runtime.Start();
  EXPECT_FALSE(runtime.Started);
}

TEST(LGD_Event, AutorunStaysStartedAndHoldsTheParty) {
  TMovementRig rig;
  rig.Place(*RuxgParty, 5, 5);
  TRuxEventPageItem& page = *AddEvent(rig, 1, 10, 10).Pages.Items(0);
  page.Trigger = TRuxgEventItem::kTriggerAutorun;
  GiveCommands(page);
  RuxgMap->Events.CreateFromMap();
  // One frame is enough for an autorun page to start.
  rig.Frame();
  EXPECT_TRUE(Runtime(1).Started);
  EXPECT_FALSE(Runtime(1).StartedByDecision);
  // Nothing takes it here: the party waits.
  rig.Frames(20, {VK::Right});
  EXPECT_EQ(RuxgParty->X, 5);
  EXPECT_TRUE(Runtime(1).Started);
  // Once taken (and its commands ended), the party walks again.
  Runtime(1).Started = false;
  Runtime(1).Running = false;
  page.Trigger = TRuxgEventItem::kTriggerDecision;
  // Two frames of Right move the party one tile to X 6.
  rig.Frames(2, {VK::Right});
  EXPECT_EQ(RuxgParty->X, 6);
}

TEST(LGD_Event, PartyTriggersByKeyAndTouch) {
  struct Case {
    const char* name;
    uint8_t trigger, layer;
    int eventX, eventY;
    std::vector<std::set<int>> keys;  // One entry per frame.
    bool started, byDecision;
  };
  // The party stands at (5, 5) facing down.
  const std::vector<std::set<int>> decision = {{VK::Enter}};
  // Twelve frames of Down are enough to walk into, or onto, the tile below.
  std::vector<std::set<int>> walkDown(12, std::set<int>{VK::Down});
  const Case cases[] = {
      {"decision key in front", TRuxgEventItem::kTriggerDecision, TRuxgCharacter::kSame, 5, 6,
       decision, true, true},
      {"decision key on another layer in front", TRuxgEventItem::kTriggerDecision,
       TRuxgCharacter::kBelow, 5, 6, decision, false, false},
      {"decision key on the own tile, below", TRuxgEventItem::kTriggerDecision,
       TRuxgCharacter::kBelow, 5, 5, decision, true, true},
      {"decision key on the own tile, same layer", TRuxgEventItem::kTriggerDecision,
       TRuxgCharacter::kSame, 5, 5, decision, false, false},
      {"walking against a touch event", TRuxgEventItem::kTriggerTouch, TRuxgCharacter::kSame, 5, 6,
       walkDown, true, false},
      {"stepping onto a touch event", TRuxgEventItem::kTriggerTouch, TRuxgCharacter::kBelow, 5, 6,
       walkDown, true, false},
      {"decision key starts a touch event too", TRuxgEventItem::kTriggerTouch,
       TRuxgCharacter::kSame, 5, 6, decision, true, true},
      {"walking against an event-touch event", TRuxgEventItem::kTriggerCollision,
       TRuxgCharacter::kSame, 5, 6, walkDown, true, false},
      {"walking against a decision event", TRuxgEventItem::kTriggerDecision, TRuxgCharacter::kSame,
       5, 6, walkDown, false, false},
      {"decision key, event beside", TRuxgEventItem::kTriggerDecision, TRuxgCharacter::kSame, 6, 5,
       decision, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMovementRig rig;
    rig.Place(*RuxgParty, 5, 5);
    TRuxEventPageItem& page = *AddEvent(rig, 1, c.eventX, c.eventY).Pages.Items(0);
    page.Trigger = c.trigger;
    page.Layer = c.layer;
    GiveCommands(page);
    RuxgMap->Events.CreateFromMap();
    // Each entry of keys is held for one frame, in order.
    for (const std::set<int>& keys : c.keys) rig.Frame(keys);
    EXPECT_EQ(Runtime(1).Started, c.started);
    EXPECT_EQ(Runtime(1).StartedByDecision, c.byDecision);
  }
}

TEST(LGD_Event, DecisionKeyReachesAcrossUpToThreeCounterTiles) {
  for (int counters = 1; counters <= 4; ++counters) {
    SCOPED_TRACE(counters);
    TMovementRig rig;
    TRuxChipSetItem& tiles = rig.Db().ChipSet().Get(1);
    const int counter = TRuxgMap::kUpper + 3;
    // Fifteen opens every side, and kCounter adds the counter property.
    tiles.UpperPassageTable[TRuxChipSetItem::TileIndex(counter)] = 15 | TRuxChipSetItem::kCounter;
    rig.Place(*RuxgParty, 5, 2);
    // The counters fill rows 3 through 2 + counters below the party, and the event stands just
    // past them. With three counters the event is at (5, 6) and starts. With four it is at (5, 7)
    // and does not.
    for (int i = 1; i <= counters; ++i) rig.SetUpper(5, 2 + i, counter);
    TRuxEventPageItem& page = *AddEvent(rig, 1, 5, 3 + counters).Pages.Items(0);
    page.Layer = TRuxgCharacter::kSame;
    GiveCommands(page);
    RuxgMap->Events.CreateFromMap();
    rig.Frame({VK::Enter});
    EXPECT_EQ(Runtime(1).Started, counters < 4);
  }
}

TEST(LGD_Event, EventsOnTheCharactersLayerBlockThePartyOthersDoNot) {
  struct Case {
    const char* name;
    uint8_t layer;
    bool erased;
    int y;
  };
  const Case cases[] = {
      {"same layer", TRuxgCharacter::kSame, false, 5},
      {"below", TRuxgCharacter::kBelow, false, 7},
      {"above", TRuxgCharacter::kAbove, false, 7},
      {"erased", TRuxgCharacter::kSame, true, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMovementRig rig;
    rig.Place(*RuxgParty, 5, 5);
    AddEvent(rig, 1, 5, 6).Pages.Items(0)->Layer = c.layer;
    // The wall at (5, 8) stops a party that passes the event at y 7. A party blocked by the event
    // stays at y 5.
    rig.SetTile(5, 8, kWall);
    RuxgMap->Events.CreateFromMap();
    // Active is set after CreateFromMap, since creation builds the runtime event from the page.
    Runtime(1).Active = !c.erased;
    rig.Frames(30, {VK::Down});
    EXPECT_EQ(RuxgParty->Y, c.y);
  }
}

TEST(LGD_Event, CollisionTestsFindEventsWhereverTheyWentTo) {
  // Set: how event 2 comes to stand below the party after the first frame.
  struct Case {
    const char* name;
    void (*Set)(TRuxgEventItem& event);
  };
  const Case cases[] = {
      {"placed", [](TRuxgEventItem& event) { event.PlaceAt(1, 5, 6); }},
      {"jumped", [](TRuxgEventItem& event) { event.JumpTo(5, 6); }},
      {"written, then a frame", [](TRuxgEventItem& event) { event.X = 5, event.Y = 6; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMovementRig rig;
    rig.Place(*RuxgParty, 5, 5);
    // All three events start on (9, 9), and each is on the characters' layer.
    for (int id = 1; id <= 3; ++id)
      AddEvent(rig, id, 9, 9).Pages.Items(0)->Layer = TRuxgCharacter::kSame;
    rig.SetTile(5, 8, kWall);
    RuxgMap->Events.CreateFromMap();
    rig.Frame();
    EXPECT_EQ(RuxgMap->EventIDAt(9, 9), 3);  // The last in list order.
    // Each case moves event 2 in a different way. The tile lookups below must follow it in every
    // case.
    c.Set(Runtime(2));
    rig.Frames(30, {VK::Down});
    // Event 2 now stands at (5, 6), so the party cannot leave (5, 5).
    EXPECT_EQ(RuxgParty->Y, 5);
    EXPECT_EQ(RuxgMap->EventIDAt(5, 6), 2);
    EXPECT_EQ(RuxgMap->EventIDAt(9, 9), 3);
    // Placing it back clears (5, 6) at once, with no frame run in between.
    Runtime(2).PlaceAt(1, 9, 9);
    EXPECT_EQ(RuxgMap->EventIDAt(5, 6), 0);
    rig.Frames(30, {VK::Down});
    // Freed, the party walks down to y 7, just above the wall at (5, 8).
    EXPECT_EQ(RuxgParty->Y, 7);
  }
}

TEST(LGD_Event, ATileEventBelowTheCharactersStandsInForTheUpperTile) {
  TMovementRig rig;
  TRuxChipSetItem& tiles = rig.Db().ChipSet().Get(1);
  // The event's graphic index 7, on the below layer, makes it stand in for upper tile kUpper + 7.
  // That tile's passage of 0 closes it on every side.
  const int crate = TRuxgMap::kUpper + 7;
  tiles.UpperPassageTable[TRuxChipSetItem::TileIndex(crate)] = 0;
  rig.Place(*RuxgParty, 5, 5);
  TRuxEventPageItem& page = *AddEvent(rig, 1, 5, 6).Pages.Items(0);
  page.Layer = TRuxgCharacter::kBelow;
  page.CharSetIndex = 7;
  RuxgMap->Events.CreateFromMap();
  EXPECT_EQ(RuxgMap->TileEventAt(5, 6, 0), crate);
  EXPECT_EQ(RuxgMap->TileEventAt(5, 6, 1), 0);  // Not for itself.
  EXPECT_EQ(RuxgMap->EventIDAt(5, 6), 1);
  EXPECT_EQ(RuxgMap->EventIDAt(5, 7), 0);
  // The party cannot enter (5, 6) because the substituted upper tile blocks it.
  rig.Frames(20, {VK::Down});
  EXPECT_EQ(RuxgParty->Y, 5);
  // Erased, it stands in for nothing.
  Runtime(1).Active = false;
  EXPECT_EQ(RuxgMap->TileEventAt(5, 6, 0), 0);
  rig.Frames(8, {VK::Down});
  // With the event erased, eight frames of Down move the party one tile onto (5, 6).
  EXPECT_EQ(RuxgParty->Y, 6);
}

TEST(LGD_Event, MovementTypesMoveTheEventByThemselves) {
  struct Case {
    const char* name;
    uint8_t moveType;
    int frames;
    std::function<void(TMovementRig&, TRuxEventPageItem&)> setup;
    int x, y;
    uint8_t direction;
  };
  // Frequency 8 (no wait), speed 6 (two frames a step); the event starts at
  // (10, 7) facing down, the party far away at (1, 1).
  const Case cases[] = {
      {"stay", TRuxgEventItem::kMoveStay, 40, nullptr, 10, 7, TRuxgCharacter::kDown},
      // Down against the wall at (10, 9); 20 frames later it turns and walks
      // up to the wall at (10, 4), where it stands still at frame 29.
      {"up and down", TRuxgEventItem::kMoveUpDown, 30,
       [](TMovementRig& rig, TRuxEventPageItem&) {
         rig.SetTile(10, 9, kWall);
         rig.SetTile(10, 4, kWall);
       },
       10, 5, TRuxgCharacter::kUp},
      // A page facing down walks right first.
      {"left and right", TRuxgEventItem::kMoveLeftRight, 30,
       [](TMovementRig& rig, TRuxEventPageItem&) {
         rig.SetTile(12, 7, kWall);
         rig.SetTile(7, 7, kWall);
       },
       8, 7, TRuxgCharacter::kLeft},
      {"custom route", TRuxgEventItem::kMoveCustom, 12,
       [](TMovementRig&, TRuxEventPageItem& page) {
         // Three steps at two frames each fit inside 12 frames. With Repeat off the event then
         // stops, ending at (12, 8).
         page.MoveRoute.Commands = {{1}, {1}, {2}};
         page.MoveRoute.Repeat = false;
       },
       12, 8, TRuxgCharacter::kDown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMovementRig rig;
    rig.Place(*RuxgParty, 1, 1);
    TRuxEventPageItem& page = *AddEvent(rig, 1, 10, 7).Pages.Items(0);
    page.MoveType = c.moveType;
    page.MoveFrequency = 8;
    page.MoveSpeed = 6;
    if (c.setup) c.setup(rig, page);
    RuxgMap->Events.CreateFromMap();
    rig.Frames(c.frames);
    const TRuxgEventItem& runtime = Runtime(1);
    EXPECT_EQ(runtime.X, c.x);
    EXPECT_EQ(runtime.Y, c.y);
    EXPECT_EQ(runtime.Direction, c.direction);
  }
}

TEST(LGD_Event, BlockedUpAndDownEventTurnsAfterWaitingWPlusTwenty) {
  TMovementRig rig;
  rig.Place(*RuxgParty, 1, 1);
  TRuxEventPageItem& page = *AddEvent(rig, 1, 10, 7).Pages.Items(0);
  page.MoveType = TRuxgEventItem::kMoveUpDown;
  page.MoveFrequency = 7;  // W = 4.
  rig.SetTile(10, 8, kWall);
  RuxgMap->Events.CreateFromMap();
  // The wait counter reaches W + 20 = 24 on frame 25.
  rig.Frames(24);
  EXPECT_EQ(Runtime(1).Y, 7);
  EXPECT_EQ(Runtime(1).Direction, TRuxgCharacter::kDown);
  // Frame 25 brings the counter to W + 20, so the event turns up and steps to y 6 on that same
  // frame.
  rig.Frame();
  EXPECT_EQ(Runtime(1).Y, 6);
  EXPECT_EQ(Runtime(1).Direction, TRuxgCharacter::kUp);
}

TEST(LGD_Event, RandomMovementFollowsTheRoll) {
  // The roll is predicted by drawing from the same seed; each seed shows one
  // branch: turn left (0-1), right (2-3), around (4), keep (5-7), wait (8-9).
  int seen[10] = {};
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    TMovementRig rig;
    rig.Place(*RuxgParty, 1, 1);
    TRuxEventPageItem& page = *AddEvent(rig, 1, 10, 7).Pages.Items(0);
    page.MoveType = TRuxgEventItem::kMoveRandom;
    page.MoveFrequency = 4;  // W = 32: the wait target is (3..6) x 32 div 5.
    RuxgMap->Events.CreateFromMap();
    TRuxgEventItem& runtime = Runtime(1);
    // The counter is put at its target so that the next DecideMove acts at once instead of
    // waiting.
    runtime.WaitCounter = runtime.WaitTarget;
    const int32_t target = runtime.WaitTarget;
    // Seeding twice with the same value gives RandomInt(10) the same roll that DecideMove draws
    // first.
    RandomSeed(seed);
    const int r = RandomInt(10);
    ++seen[r];
    RandomSeed(seed);
    runtime.DecideMove();
    // From facing down, a quarter turn left faces right.
    static constexpr uint8_t kAfter[10] = {1, 1, 3, 3, 0, 2, 2, 2, 2, 2};
    // A roll of 8 or 9 takes no step and keeps the facing. It only sets the wait counter somewhere
    // below the old target.
    if (r >= 8) {
      EXPECT_EQ(runtime.StepProgress, 0);
      EXPECT_GE(runtime.WaitCounter, 0);
      EXPECT_LT(runtime.WaitCounter, target);
      EXPECT_EQ(runtime.Direction, TRuxgCharacter::kDown);
      continue;
    }
    EXPECT_EQ(runtime.StepProgress, 256);
    EXPECT_EQ(runtime.Direction, kAfter[r]);
    // With W = 32 the new target lies between 3 × 32 / 5 = 19 and 6 × 32 / 5 = 38.
    EXPECT_GE(runtime.WaitTarget, 3 * 32 / 5);
    EXPECT_LE(runtime.WaitTarget, 6 * 32 / 5);
  }
  // Over 60 seeds every roll from 0 to 9 must have been drawn, so each branch above was actually
  // checked.
  for (int r = 0; r < 10; ++r) EXPECT_GT(seen[r], 0) << "roll " << r << " never drawn";
}

TEST(LGD_Event, TowardAndAwayFromTheParty) {
  struct Case {
    const char* name;
    uint8_t moveType;
    bool nearer;
  };
  const Case cases[] = {{"toward", TRuxgEventItem::kMoveToward, true},
                        {"away", TRuxgEventItem::kMoveAway, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RandomSeed(3);
    TMovementRig rig;
    // Party and event start three tiles apart on row 7.
    rig.Place(*RuxgParty, 9, 7);
    TRuxEventPageItem& page = *AddEvent(rig, 1, 12, 7).Pages.Items(0);
    page.MoveType = c.moveType;
    page.MoveFrequency = 8;
    page.MoveSpeed = 6;
    page.Layer = TRuxgCharacter::kSame;
    RuxgMap->Events.CreateFromMap();
    // Tracks the smallest and largest Manhattan distance over 120 frames, so that a single lucky
    // frame is enough.
    int nearest = 100, farthest = 0;
    for (int frame = 0; frame < 120; ++frame) {
      rig.Frame();
      const int distance = std::abs(Runtime(1).X - 9) + std::abs(Runtime(1).Y - 7);
      nearest = std::min(nearest, distance);
      farthest = std::max(farthest, distance);
    }
    if (c.nearer) {
      EXPECT_EQ(nearest, 1);  // Next to the party, which blocks it.
    } else {
      EXPECT_GE(farthest, 9);
    }
  }
}

TEST(LGD_Event, EventTouchStartsWhenTheEventMeetsTheParty) {
  // On the characters' layer, by walking into the party.
  {
    TMovementRig rig;
    rig.Place(*RuxgParty, 10, 9);
    TRuxEventPageItem& page = *AddEvent(rig, 1, 10, 7).Pages.Items(0);
    page.Trigger = TRuxgEventItem::kTriggerCollision;
    page.Layer = TRuxgCharacter::kSame;
    page.MoveType = TRuxgEventItem::kMoveUpDown;
    page.MoveFrequency = 8;
    page.MoveSpeed = 6;
    GiveCommands(page);
    RuxgMap->Events.CreateFromMap();
    // The up-and-down event first walks down. Two frames take it from y 7 to y 8, next to the
    // party at (10, 9), without starting it.
    rig.Frames(2);
    EXPECT_EQ(Runtime(1).Y, 8);
    EXPECT_FALSE(Runtime(1).Started);
    // On the next frame it tries to step into the party, and that touch starts it without the
    // decision key.
    rig.Frame();
    EXPECT_TRUE(Runtime(1).Started);
    EXPECT_FALSE(Runtime(1).StartedByDecision);
    EXPECT_EQ(Runtime(1).Facing, TRuxgCharacter::kDown);
  }
  // Below the characters, when the party stands on it.
  {
    TMovementRig rig;
    rig.Place(*RuxgParty, 10, 7);
    TRuxEventPageItem& page = *AddEvent(rig, 1, 10, 7).Pages.Items(0);
    page.Trigger = TRuxgEventItem::kTriggerCollision;
    page.Layer = TRuxgCharacter::kBelow;
    GiveCommands(page);
    RuxgMap->Events.CreateFromMap();
    // The party stands on the below-layer event's own tile, so a direct check reports the touch
    // and starts it.
    EXPECT_TRUE(Runtime(1).CheckTouchByEvent());
    EXPECT_TRUE(Runtime(1).Started);
    // Not while the party follows a forced route.
    Runtime(1).Started = Runtime(1).Running = false;
    // With a forced party route the same check reports nothing.
    RuxgParty->RouteForced = true;
    EXPECT_FALSE(Runtime(1).CheckTouchByEvent());
    EXPECT_FALSE(Runtime(1).Started);
  }
}

TEST(LGD_Event, RouteSwitchRefreshesThePagesOfEveryEvent) {
  TMovementRig rig;
  rig.Place(*RuxgParty, 1, 1);
  TRuxEventPageItem& walker = *AddEvent(rig, 1, 10, 7).Pages.Items(0);
  walker.MoveType = TRuxgEventItem::kMoveCustom;
  walker.MoveFrequency = 8;
  TRuxMoveRouteItem on;
  on.Code = TRuxMoveRoute::kSwitchOn;
  on.SwitchId = 4;
  // A single switch-on command with Repeat off, so the route turns switch 4 on once.
  walker.MoveRoute.Commands = {on};
  walker.MoveRoute.Repeat = false;
  TRuxEventItem& door = AddEvent(rig, 2, 3, 3);
  TRuxEventPageItem& open = AddPage(door, 2);
  open.Condition.Flags = TRuxEventCondition::kSwitchA;
  open.Condition.SwitchAId = 4;
  RuxgMap->Events.CreateFromMap();
  EXPECT_EQ(Runtime(2).PageID(), 1);
  // One frame runs the walker's route. The door's page is already 2 after the same frame, with no
  // refresh called by the test.
  rig.Frame();
  EXPECT_EQ(RuxgSystem->GetSwitch(4), 1);
  EXPECT_EQ(Runtime(2).PageID(), 2);
}

TEST(LGD_Event, LookupsOfMissingEventsRaise) {
  TMovementRig rig;
  AddEvent(rig, 1, 3, 3);
  RuxgMap->Events.CreateFromMap();
  ExpectMessage([] { RuxgMap->Events.Get(2); }, Msg::kInvalidEventName);
  ExpectMessage([] { RuxgMap->Events.GetAt(1); }, Msg::kInvalidEventName);
  // Constructing a runtime event for an id the map file lacks throws too.
  ExpectMessage([] { TRuxgEventItem event(7); }, Msg::kInvalidEventName);
  // GetAt counts list positions from 0, and Get takes ids, so position 0 holds event 1.
  EXPECT_EQ(&RuxgMap->Events.GetAt(0), &RuxgMap->Events.Get(1));
}

TEST(LGD_Event, SavedEventsComeBackOnlyForTheSameMapVersion) {
  for (bool sameVersion : {true, false}) {
    SCOPED_TRACE(sameVersion);
    TMovementRig rig;
    GiveCommands(*AddEvent(rig, 1, 3, 3).Pages.Items(0));
    AddEvent(rig, 2, 6, 6);
    RuxgMap->Events.CreateFromMap();
    Runtime(1).X = 8;
    Runtime(1).Start();
    Runtime(1).CustomRouteIndex = 2;
    const std::vector<uint8_t> saved = RuxgMap->SaveToBytes();

    // Rebuilding from the map file drops the runtime changes, so only the loaded bytes can bring
    // them back.
    RuxgMap->Events.CreateFromMap();
    rig.Map().FileSaveCount = 3;
    // The state comes back only when the party's save count equals the map file's, here 3.
    // Otherwise the events load as the file has them: X 3, not started, route index 0.
    RuxgParty->MapSaveCount = sameVersion ? 3 : 2;
    RuxgMap->LoadFromBytes(saved);
    ASSERT_EQ(RuxgMap->Events.Count(), 2);
    const TRuxgEventItem& loaded = Runtime(1);
    EXPECT_EQ(loaded.X, sameVersion ? 8 : 3);
    EXPECT_EQ(loaded.Started, sameVersion);
    EXPECT_EQ(loaded.CustomRouteIndex, sameVersion ? 2 : 0);
    EXPECT_EQ(loaded.PageID(), 1);  // Chosen again, not saved.
    // The loaded event links back to the map-file event of the same id.
    EXPECT_EQ(loaded.MapEvent, rig.Map().Events.Find(1));
  }
}

TEST(LGD_Event, AnEventWithAPageKeepsTheAirshipFromLandingAndTheBoatFromMooring) {
  TMovementRig rig;
  rig.Place(*RuxgParty, 5, 5);
  // An event on the party's tile, below the characters, is what forbids landing. Erasing it allows
  // landing again.
  AddEvent(rig, 1, 5, 5).Pages.Items(0)->Layer = TRuxgCharacter::kBelow;
  TRuxEventPageItem& post = *AddEvent(rig, 2, 6, 5).Pages.Items(0);
  post.Layer = TRuxgCharacter::kSame;
  RuxgMap->Events.CreateFromMap();
  EXPECT_FALSE(RuxgParty->CanLandAirship());
  Runtime(1).Active = false;
  EXPECT_TRUE(RuxgParty->CanLandAirship());

  // Aboard a boat facing the post, the decision key does not leave the boat.
  RuxgParty->Aboard = true;
  RuxgParty->VehicleType = 1;
  RuxgParty->Direction = RuxgParty->Facing = TRuxgCharacter::kRight;
  // The boat faces the post at (6, 5), and leaving the boat there is refused.
  EXPECT_FALSE(RuxgParty->BoardOrLeave());
  post.Condition.Flags = TRuxEventCondition::kSwitchA;  // Without a page it is no obstacle.
  RuxgMap->Events.RefreshAll();
  // After the refresh the post has no page, and leaving the boat works.
  EXPECT_TRUE(RuxgParty->BoardOrLeave());
}
