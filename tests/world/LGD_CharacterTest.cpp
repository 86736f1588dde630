/*
 * Tests for how a map character walks, jumps, turns, faces, collides and finds its place on
 * screen, each run on a fresh or shared TMovementRig. A test places a TRouteWalker on the rig's
 * map, sets its fields or starts a forced move route, and advances the rig frame by frame with
 * Frame or Frames, passing no keys and only that walker. Route codes appear as bare numbers, and
 * each test's expectations show what each code does. The small helpers build routes from those
 * codes and count the frames a step takes.
 */
#include <gtest/gtest.h>

#include "base/GameRandom.h"
#include "world/LGD_Character.h"
#include "world/MovementRig.h"

using namespace movement_rig;

namespace {

// Builds a route item with only its code set, so every other field keeps its default.
TRuxMoveRouteItem Cmd(int code) {
  TRuxMoveRouteItem item;
  item.Code = code;
  return item;
}

// Turns a list of codes into a route in the same order, so Route({24, 2, 25}) runs its three
// commands in that sequence.
std::vector<TRuxMoveRouteItem> Route(std::initializer_list<int> codes) {
  std::vector<TRuxMoveRouteItem> route;
  for (int code : codes) route.push_back(Cmd(code));
  return route;
}

// Frames until a character standing now has finished its next step.
int FramesForStep(TMovementRig& rig, TRuxgCharacter& walker) {
  // The counting starts with a frame already taken, so the frame that begins the step is counted
  // too.
  int frames = 0;
  do {
    rig.Frame({}, {&walker});
    ++frames;
  } while (walker.StepProgress > 0 && frames < 1000);
  // The 1000-frame cap stops the loop if a step never finishes, and the count it returns then
  // fails the test's check.
  return frames;
}

}  // namespace

TEST(LGD_Character, StepAndJumpLastTheFramesOfTheirSpeed) {
  struct Case {
    int speed;
    bool jump;
    int frames;
  };
  // Each walking step covers 256 units of progress, so the frame count is 256 divided by the
  // amount per frame: speed 1 gives 4 a frame and 64 frames, speed 4 gives 32 and 8 frames, speed
  // 6 gives 128 and 2 frames. A jump at speed 4 covers 24 a frame.
  const Case cases[] = {
      {1, false, 64}, {3, false, 16}, {4, false, 8},
      {6, false, 2},  {4, true, 11},  // 256 / 24, rounded up.
      {1, true, 32},  {6, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << (c.jump ? " jump" : " walk"));
    TMovementRig rig;
    TRouteWalker walker;
    rig.Place(walker, 2, 2);
    walker.SetMoveSpeed(c.speed);
    walker.StartForcedRoute(c.jump ? Route({24, 2, 25}) : Route({2}), false, false, 8);
    EXPECT_EQ(FramesForStep(rig, walker), c.frames);
    // The position is already the destination once the step has ended, and so is the landing tile
    // after a jump.
    EXPECT_EQ(walker.Y, 3);
    EXPECT_FALSE(walker.Jumping);
  }
}

TEST(LGD_Character, DiagonalNeedsOneFreeLShapedPath) {
  // The walker at (5, 5) moves down-right to (6, 6); walls on the two corner
  // tiles (6, 5) and (5, 6) as each case says.
  struct Case {
    bool wallRight, wallBelow, wallTarget;
    bool moves;
  };
  const Case cases[] = {
      {false, false, false, true}, {true, false, false, true}, {false, true, false, true},
      {true, true, false, false},  // Both paths blocked, the diagonal tile free.
      {false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wallRight << c.wallBelow << c.wallTarget);
    TMovementRig rig;
    if (c.wallRight) rig.SetTile(6, 5, kWall);
    if (c.wallBelow) rig.SetTile(5, 6, kWall);
    if (c.wallTarget) rig.SetTile(6, 6, kWall);
    TRouteWalker walker;
    rig.Place(walker, 5, 5);
    walker.Move(TRuxgCharacter::kDownRight);
    // A nonzero StepProgress shows that a step has begun, and X and Y jump to the target tile at
    // that moment.
    EXPECT_EQ(walker.StepProgress > 0, c.moves);
    EXPECT_EQ(walker.X, c.moves ? 6 : 5);
    EXPECT_EQ(walker.Y, c.moves ? 6 : 5);
    EXPECT_EQ(walker.Direction, TRuxgCharacter::kDownRight);  // Turned either way.
  }
}

TEST(LGD_Character, BlockedRouteMoveWaitsUnlessSkippable) {
  for (bool skippable : {false, true}) {
    SCOPED_TRACE(skippable);
    TMovementRig rig;
    rig.SetTile(5, 4, kWall);
    TRouteWalker walker;
    rig.Place(walker, 5, 5);
    walker.Facing = walker.Direction = TRuxgCharacter::kLeft;
    // Code 0 steps up into the wall at (5, 4); code 2 then steps down.
    walker.StartForcedRoute(Route({0, 2}), skippable, false, 8);
    rig.Frames(3, {}, {&walker});
    if (skippable) {
      // Skipped: the facing came back, and the next command walked down.
      EXPECT_EQ(walker.Y, 6);
      EXPECT_EQ(walker.Facing, TRuxgCharacter::kDown);
    } else {
      EXPECT_EQ(walker.RouteIndex, 0);
      EXPECT_EQ(walker.Y, 5);
      // The blocked move still turns the walker to face up, and RouteIndex stays on the command so
      // it can be tried again.
      EXPECT_EQ(walker.Facing, TRuxgCharacter::kUp);
      rig.SetTile(5, 4, kFloor);  // The wall goes: the retry walks.
      rig.Frame({}, {&walker});
      EXPECT_EQ(walker.Y, 4);
    }
  }
}

TEST(LGD_Character, RepeatingTurnsWithoutWaitEndTheFrameAfterWrapping) {
  TMovementRig rig;
  TRouteWalker walker;
  rig.Place(walker, 5, 5);
  // The third argument makes the route repeat. Because neither turn waits, the frame must end once
  // the route wraps back to its start.
  walker.StartForcedRoute(Route({16, 16}), false, true, 8);
  rig.Frame({}, {&walker});  // Would never return if the route looped on.
  // The index is back at the start and RouteDone is set, yet the forced route goes on repeating.
  EXPECT_EQ(walker.RouteIndex, 0);
  EXPECT_TRUE(walker.RouteForced);
  EXPECT_TRUE(walker.RouteDone);
  EXPECT_EQ(walker.Facing, TRuxgCharacter::kUp);  // Down, then two right turns.
}

TEST(LGD_Character, JumpsLandWhereTheMovesBetweenTheirEndsLead) {
  struct Case {
    std::vector<int> codes;
    bool wallAtTarget;
    int x, y;
    bool jumped;
  };
  const Case cases[] = {
      {{24, 25}, false, 5, 5, true},        // In place.
      {{24, 1, 1, 25}, false, 7, 5, true},  // Over (6, 5), even when it is a wall.
      {{24, 5, 25}, false, 6, 6, true},     // Diagonal.
      {{24, 1, 1, 25}, true, 5, 5, false},  // The landing tile refuses.
      {{24, 1, 1}, false, 5, 5, false},     // No end: no jump.
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.codes.size() << " " << c.x << "," << c.y);
    TMovementRig rig;
    rig.SetTile(6, 5, kWall);
    if (c.wallAtTarget) rig.SetTile(7, 5, kWall);
    TRouteWalker walker;
    rig.Place(walker, 5, 5);
    std::vector<TRuxMoveRouteItem> route;
    for (int code : c.codes) route.push_back(Cmd(code));
    walker.StartForcedRoute(route, false, false, 8);
    rig.Frame({}, {&walker});
    EXPECT_EQ(walker.Jumping, c.jumped);
    EXPECT_EQ(walker.X, c.x);
    EXPECT_EQ(walker.Y, c.y);
    if (c.jumped) {
      // JumpFromX and JumpFromY keep the takeoff tile while X and Y already hold the landing tile.
      EXPECT_EQ(walker.JumpFromX, 5);
      EXPECT_EQ(walker.JumpFromY, 5);
      EXPECT_EQ(walker.Pattern, 1);
    }
  }
}

TEST(LGD_Character, JumpHeightRisesToSixteenInTheMiddle) {
  TMovementRig rig;
  TRouteWalker walker;
  walker.Jumping = true;
  // The pairs give StepProgress and the expected height. The height is 0 at both ends, peaks at 16
  // at 128, and is the same at 64 and 192.
  const std::pair<int, int> heights[] = {{256, 0}, {128, 16}, {192, 12}, {64, 12}, {1, 1}};
  for (const auto& [progress, height] : heights) {
    walker.StepProgress = progress;
    EXPECT_EQ(walker.JumpHeight(), height) << progress;
  }
}

TEST(LGD_Character, WalkerStopsOnAStandingPicture) {
  TMovementRig rig;
  TRouteWalker walker;
  rig.Place(walker, 2, 2);
  walker.SetMoveSpeed(4);
  walker.StartForcedRoute(Route({2, 2, 2}), false, false, 8);
  std::set<int> patterns;
  // At speed 4, 24 frames are the three 8-frame steps of the route.
  for (int frame = 0; frame < 24; ++frame) {
    rig.Frame({}, {&walker});
    patterns.insert(walker.Pattern);
  }
  EXPECT_GE(patterns.size(), 3u);  // It walked through its patterns.
  // Once the route has ended, 100 idle frames give the animation time to settle on a standing
  // picture. The next 50 frames check that it stays there.
  for (int frame = 0; frame < 100; ++frame) rig.Frame({}, {&walker});
  const int rest = walker.Pattern;
  EXPECT_TRUE(rest == 1 || rest == 3) << rest;
  rig.Frames(50, {}, {&walker});
  EXPECT_EQ(walker.Pattern, rest);
}

TEST(LGD_Character, FacingOfDiagonalsKeepsTheSideAlreadyShown) {
  struct Case {
    int direction, facing, result;
  };
  // Directions 0 to 3 are up, right, down and left, and 4 to 7 are diagonals that each touch two
  // of them. A facing already on one of those sides stays; a facing on neither side turns to its
  // opposite. For example, direction 5 with facing 3 (left) gives 1 (right).
  const Case cases[] = {
      {4, 2, 0}, {4, 3, 1}, {4, 0, 0}, {4, 1, 1}, {5, 0, 2}, {5, 3, 1}, {5, 2, 2},
      {6, 0, 2}, {6, 1, 3}, {6, 3, 3}, {7, 1, 3}, {7, 2, 0}, {7, 0, 0},
  };
  TMovementRig rig;
  TRouteWalker walker;
  for (const Case& c : cases) {
    walker.Direction = uint8_t(c.direction);
    walker.Facing = uint8_t(c.facing);
    walker.UpdateFacing();
    EXPECT_EQ(walker.Facing, c.result) << c.direction << " " << c.facing;
  }
  // With the lock set, UpdateFacing leaves Facing alone even though the direction changed.
  walker.FacingLocked = true;
  walker.Direction = 0;
  walker.UpdateFacing();
  EXPECT_EQ(walker.Facing, 0);  // Unchanged from the last case.
}

TEST(LGD_Character, TurnsAndFacingTowardAPlace) {
  TMovementRig rig(30, 15);
  TRouteWalker walker;
  rig.Place(walker, 5, 5);
  struct Turn {
    void (TRuxgCharacter::*turn)();
    int from, to;
  };
  // From a diagonal, a 90-degree right turn and a 180-degree turn both end on the cardinal
  // directions the table lists, for example 5 to 2 and 6 to 2.
  const Turn turns[] = {
      {&TRuxgCharacter::TurnRight90, 0, 1}, {&TRuxgCharacter::TurnRight90, 3, 0},
      {&TRuxgCharacter::TurnRight90, 1, 2}, {&TRuxgCharacter::TurnRight90, 5, 2},
      {&TRuxgCharacter::TurnLeft90, 0, 3},  {&TRuxgCharacter::TurnLeft90, 2, 1},
      {&TRuxgCharacter::TurnLeft90, 3, 2},  {&TRuxgCharacter::Turn180, 1, 3},
      {&TRuxgCharacter::Turn180, 0, 2},     {&TRuxgCharacter::Turn180, 6, 2},
  };
  for (const Turn& t : turns) {
    walker.Direction = uint8_t(t.from);
    (walker.*t.turn)();
    EXPECT_EQ(walker.Direction, t.to) << t.from;
  }
  struct Toward {
    int x, y, direction;
  };
  // The horizontal or vertical distance that is larger decides the direction. On a tie the
  // vertical one wins, so (7, 7) gives down and (3, 3) gives up. The walker's own tile gives down.
  const Toward towards[] = {{5, 5, 2}, {8, 6, 1}, {2, 4, 3}, {7, 7, 2}, {3, 3, 0}, {5, 9, 2}};
  for (const Toward& t : towards) {
    walker.FaceToward(t.x, t.y);
    EXPECT_EQ(walker.Direction, t.direction) << t.x << "," << t.y;
  }
  // On a horizontally looping map the other side can be nearer.
  rig.Map().LowerLayer.HorizontalWrap = true;
  walker.X = 1;
  // On the 30-wide map, going left from x = 1 to x = 28 is 3 tiles, against 27 to the right.
  walker.FaceToward(28, 5);
  EXPECT_EQ(walker.Direction, TRuxgCharacter::kLeft);
}

TEST(LGD_Character, SpeedsAndFrequenciesFromSavesAndRoutesStayInTheirTables) {
  TMovementRig rig;
  TRouteWalker walker;
  walker.MoveSpeed = 99;
  walker.MoveFrequency = -4;
  walker.StepProgress = 9000;
  TRouteWalker copy;
  // Out-of-range values are clamped on load: speed to 6, frequency to 1, and progress to one full
  // step of 256.
  copy.LoadFromBytes(walker.SaveToBytes());
  EXPECT_EQ(copy.MoveSpeed, 6);
  EXPECT_EQ(copy.MoveFrequency, 1);
  EXPECT_EQ(copy.StepProgress, 256);
  // The last argument is the route's frequency and is clamped into 1 to 8, so 0 becomes 1 and 40
  // becomes 8.
  copy.StartForcedRoute(Route({28, 28}), false, false, 0);
  EXPECT_EQ(copy.MoveFrequency, 1);
  copy.StartForcedRoute(Route({28}), false, false, 40);
  EXPECT_EQ(copy.MoveFrequency, 8);
  // Table indices past either end give the end entries. WalkAmount(0) is speed 1's 4 per frame,
  // WalkAmount(7) is speed 6's 128, and FrequencyWait(9) and FrequencyWait(-1) give the waits for
  // frequency 8 and frequency 1.
  EXPECT_EQ(TRuxgCharacter::WalkAmount(0), 4);
  EXPECT_EQ(TRuxgCharacter::WalkAmount(7), 128);
  EXPECT_EQ(TRuxgCharacter::FrequencyWait(9), 0);
  EXPECT_EQ(TRuxgCharacter::FrequencyWait(-1), 256);
}

TEST(LGD_Character, RouteCommandsChangeSpeedFrequencyLooksAndSwitches) {
  TMovementRig rig;
  TRouteWalker walker;
  rig.Place(walker, 5, 5);
  std::vector<TRuxMoveRouteItem> route = Route({28, 28, 28, 28, 30, 40, 40, 36, 26, 38, 32, 99});
  route[10].SwitchId = 7;
  walker.StartForcedRoute(route, false, false, 8);
  // None of these commands waits, so a single frame runs the whole route. Code 32 takes its switch
  // from the item's SwitchId.
  rig.Frame({}, {&walker});
  EXPECT_EQ(walker.MoveSpeed, 6);  // 3 + 4, at most 6.
  EXPECT_EQ(walker.Translucency, 2);
  EXPECT_TRUE(walker.Through);
  EXPECT_TRUE(walker.FacingLocked);
  EXPECT_TRUE(walker.AnimationPaused);
  EXPECT_EQ(RuxgSystem->GetSwitch(7), 1);
  EXPECT_FALSE(walker.RouteForced);    // Ran to its end.
  // The frequency of 8 passed in holds only while the route is forced; the walker's own frequency
  // comes back when the route ends.
  EXPECT_EQ(walker.MoveFrequency, 2);  // Restored.
}

TEST(LGD_Character, WaitCommandWaitsHalfTheFrequencyAndTwenty) {
  TMovementRig rig;
  TRouteWalker walker;
  rig.Place(walker, 5, 5);
  walker.StartForcedRoute(Route({23, 2}), false, false, 7);  // W = 4: wait 22 frames.
  int frames = 0;
  while (walker.Y == 5 && frames < 100) {
    rig.Frame({}, {&walker});
    ++frames;
  }
  // 22 frames of waiting, plus the frame in which the downward step starts and sets Y to 6.
  EXPECT_EQ(frames, 23);
}

TEST(LGD_Character, RandomTurnsDrawFromTheGameGenerator) {
  TMovementRig rig;
  TRouteWalker walker;
  std::set<int> seen;
  // The turns draw from the game's generator, so seeding it makes the 64 draws repeatable.
  RandomSeed(7);
  for (int i = 0; i < 64; ++i) {
    walker.FaceRandom();
    seen.insert(walker.Direction);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
}

TEST(LGD_Character, ScreenPositionFollowsTheStep) {
  TMovementRig rig(40, 30);
  TRouteWalker walker;
  rig.Place(walker, 10, 10);
  RuxgMap->SetScrollX(0);
  RuxgMap->SetScrollY(0);
  // A tile is 16 pixels. X is the tile's centre and Y its bottom edge, so tile 10 gives 10 * 16 +
  // 8 = 168 and 10 * 16 + 16 = 176.
  EXPECT_EQ(walker.ScreenX(), 168);
  EXPECT_EQ(walker.ScreenY(), 176);
  walker.Direction = TRuxgCharacter::kRight;
  walker.StepProgress = 200;  // Still 200/256 of a tile behind the destination.
  // 200 / 256 of 16 pixels is 12.5. The walker is drawn that far back from the destination, 13
  // pixels on X and 12 on Y as expected here.
  EXPECT_EQ(walker.ScreenX(), 168 - 13);
  walker.Direction = TRuxgCharacter::kUp;
  EXPECT_EQ(walker.ScreenY(), 176 + 12);
  EXPECT_TRUE(walker.IsOnScreen());
  walker.X = 30;
  EXPECT_FALSE(walker.IsOnScreen());
}

TEST(LGD_Character, CollisionsByLayerAndOverlap) {
  TMovementRig rig;
  TRouteWalker a, b;
  struct Case {
    uint8_t layerA, layerB;
    bool noOverlapB;
    bool also;
    bool collides;
  };
  // Walkers on the same layer collide, and different layers do not unless the second argument is
  // set or b has NoOverlap. Through on b overrides all of these.
  const Case cases[] = {
      {1, 1, false, false, true}, {0, 1, false, false, false},
      {0, 1, false, true, true},  // A blocking tile graphic below the others.
      {0, 2, true, false, true},  // Two events, one with no overlap.
      {2, 2, false, false, true},
  };
  for (const Case& c : cases) {
    a.Layer = c.layerA;
    b.Layer = c.layerB;
    b.NoOverlap = c.noOverlapB;
    EXPECT_EQ(a.CollidesWith(b, c.also), c.collides) << int(c.layerA) << int(c.layerB);
  }
  b.Through = true;
  EXPECT_FALSE(a.CollidesWith(b, false));
}

TEST(LGD_Character, LoopingMapsShowFarPositionsWithinOneMapSize) {
  TMovementRig rig(30, 20);
  rig.Map().LowerLayer.HorizontalWrap = rig.Map().LowerLayer.VerticalWrap = true;
  TRouteWalker walker;
  struct Case {
    int x, y, screenX, screenY;
  };
  // The 30 x 20 map is 480 x 320 pixels. A position is moved by whole map sizes into the visible
  // range: x = -3 gives -40 + 480 = 440, and y = 25 gives 416 - 320 = 96. 2000000000 mod 30 is 20,
  // giving 328, and 2000000000 mod 20 is 0, giving 16.
  const Case cases[] = {
      {3, 2, 56, 48},
      {-1, -1, -8, 0},                    // Already within -8 .. 487 and 0 .. 319.
      {-3, 25, 440, 96},                  // One map size on.
      {2000000000, 2000000000, 328, 16},  // A position from a save: no endless walk.
  };
  for (const Case& c : cases) {
    walker.X = c.x;
    walker.Y = c.y;
    EXPECT_EQ(walker.ScreenX(), c.screenX) << c.x;
    EXPECT_EQ(walker.ScreenY(), c.screenY) << c.y;
  }
}
