/*
 * Tests move routes: how each command code is encoded with its extra data, errors on truncated
 * routes, the record's bytes and round trip, and comparison by code. One test shows that commands
 * come from the route block rather than from its length chunk. EncodeRoute turns commands into a
 * block, and SetRouteBytes decodes one and keeps the raw bytes in RouteBlock. SaveToBytes and
 * LoadFromBytes wrap that block in chunk 12, with chunk 11 for its length and chunks 21 and 22 for
 * the flags.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "data/LD_MoveRoute.h"
#include "data/Messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds a route holding only the given commands, for the SameCommands cases.
TRuxMoveRoute RouteOf(std::vector<TRuxMoveRouteItem> commands) {
  TRuxMoveRoute route;
  route.Commands = std::move(commands);
  return route;
}

}  // namespace

TEST(LD_MoveRoute, CommandsCarryTheirExtraDataInKnownBytes) {
  struct Case {
    const char* name;
    TRuxMoveRouteItem command;
    Bytes bytes;
  };
  // Codes 32 and 33 carry a switch ID. Code 34 carries a length-prefixed name and an index, and 35
  // carries a name and three numbers. Other codes carry nothing. Numbers use seven bits per byte,
  // so 200 is 0x81 0x48 (128 + 72) and 300 is 0x82 0x2C. An unknown code still round-trips.
  const Case cases[] = {
      {"move up", {.Code = 0}, {0x00}},
      {"less translucent", {.Code = 41}, {0x29}},
      {"switch on", {.Code = 32, .SwitchId = 7}, {0x20, 0x07}},
      {"switch off", {.Code = 33, .SwitchId = 200}, {0x21, 0x81, 0x48}},
      {"change graphic",
       {.Code = 34, .CharSetName = "AB", .CharSetIndex = 5},
       {0x22, 0x02, 'A', 'B', 0x05}},
      {"play sound",
       {.Code = 35, .SoundName = "S", .Volume = 100, .Tempo = 150, .Balance = 50},
       {0x23, 0x01, 'S', 0x64, 0x81, 0x16, 0x32}},
      {"unknown code", {.Code = 300}, {0x82, 0x2C}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TRuxMoveRoute::EncodeRoute({c.command}), c.bytes);
    TRuxMoveRoute route;
    route.SetRouteBytes(c.bytes);
    ASSERT_EQ(route.Commands.size(), 1u);
    EXPECT_EQ(route.Commands[0], c.command);
    EXPECT_EQ(route.RouteBlock, c.bytes);
  }
}

TEST(LD_MoveRoute, TruncatedRoutesRaiseStreamReadError) {
  struct Case {
    const char* name;
    Bytes bytes;
    size_t decodedBefore;
  };
  // decodedBefore counts the commands finished before the cut, and they stay in Commands after the
  // throw. The code 0x81 has its continuation bit set but no byte follows.
  const Case cases[] = {
      {"switch without its ID", {0x01, 0x20}, 1},
      {"graphic name past the block", {0x22, 0x05, 'A'}, 0},
      {"graphic without its index", {0x22, 0x01, 'A'}, 0},
      {"sound cut after the volume", {0x0C, 0x23, 0x00, 0x64, 0x64}, 1},
      {"code cut inside", {0x81}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRuxMoveRoute route;
    try {
      route.SetRouteBytes(c.bytes);
      ADD_FAILURE() << "no error";
    } catch (const EStreamReadError& error) {
      EXPECT_STREQ(error.what(), Msg::kStreamReadError);
    }
    EXPECT_EQ(route.Commands.size(), c.decodedBefore);
  }
}

// A new route writes only the empty block and the terminator. With Repeat false and Skippable
// true, chunk 11 records the size 6, chunk 21 holds 0 and chunk 22 holds 1.
TEST(LD_MoveRoute, RecordHasItsKnownBytesAndRoundTrips) {
  TRuxMoveRoute route;
  EXPECT_EQ(route.SaveToBytes(), (Bytes{0x0C, 0x00, 0x00}));  // The block is always written.

  route.Repeat = false;
  route.Skippable = true;
  route.Commands = {{.Code = 1}, {.Code = 34, .CharSetName = "AB", .CharSetIndex = 5}};
  const Bytes bytes = route.SaveToBytes();
  EXPECT_EQ(bytes, (Bytes{0x0B, 0x01, 0x06,                              // Block size 6.
                          0x0C, 0x06, 0x01, 0x22, 0x02, 'A', 'B', 0x05,  // The block.
                          0x15, 0x01, 0x00, 0x16, 0x01, 0x01, 0x00}));   // Flags.
  TRuxMoveRoute copy;
  copy.LoadFromBytes(bytes);
  EXPECT_EQ(copy.Commands, route.Commands);
  EXPECT_FALSE(copy.Repeat);
  EXPECT_TRUE(copy.Skippable);
}

// Loading decodes the two bytes actually in chunk 12 and ignores the claimed 50. Saving then sets
// RouteBlockSize to 2.
TEST(LD_MoveRoute, CommandsComeFromTheBlockReadNotFromItsLengthChunk) {
  TRuxMoveRoute route;
  // Chunk 11 claims 50 bytes; chunk 12 holds two.
  route.LoadFromBytes({0x0B, 0x01, 0x32, 0x0C, 0x02, 0x01, 0x02, 0x00});
  ASSERT_EQ(route.Commands.size(), 2u);
  EXPECT_EQ(route.Commands[1].Code, 2);
  route.SaveToBytes();
  EXPECT_EQ(route.RouteBlockSize, 2);
}

// Extra data such as the switch ID is ignored, but a different count or code makes routes differ.
// Two empty routes are the same.
TEST(LD_MoveRoute, SameCommandsComparesCodesOnly) {
  const TRuxMoveRoute a = RouteOf({{.Code = 1}, {.Code = 32, .SwitchId = 3}});
  EXPECT_TRUE(a.SameCommands(RouteOf({{.Code = 1}, {.Code = 32, .SwitchId = 9}})));
  EXPECT_FALSE(a.SameCommands(RouteOf({{.Code = 1}})));
  EXPECT_FALSE(a.SameCommands(RouteOf({{.Code = 1}, {.Code = 33, .SwitchId = 3}})));
  EXPECT_TRUE(TRuxMoveRoute().SameCommands(TRuxMoveRoute()));
}
