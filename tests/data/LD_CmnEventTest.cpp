/*
 * Checks a common event's default bytes and that its name, trigger, switch condition and commands
 * survive a save and load with identical bytes. It also checks that a missing ID, a position past
 * the end and a negative position all raise the common event message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "data/LD_CmnEvent.h"
#include "data/Messages.h"

namespace {
using Bytes = std::vector<uint8_t>;
}  // namespace

TEST(LD_CmnEvent, DefaultHasItsKnownBytes) {
  TRuxCommonEventItem event(1);
  EXPECT_EQ(event.Trigger, 5);
  EXPECT_EQ(event.SaveToBytes(),
            (Bytes{0x0B, 0x01, 0x05,  // Trigger 5, a block: always written.
                   0x15, 0x01, 0x04,  // Command block size.
                   0x16, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}));  // The end command.
}

TEST(LD_CmnEvent, CommonEventRoundTrips) {
  TRuxCommonEventItem event(3);
  event.Name = "Clock";
  event.Trigger = 4;
  event.SwitchRequired = true;
  event.SwitchId = 12;
  // The default end command is removed first, so the list holds just the two lines added here, the
  // second left at its default values.
  event.Commands.Clear();
  TRuxEventScriptLine& line = event.Commands.Add();
  line.Code = 11410;
  line.Indent = 2;
  line.Text = std::string("x");  // Not = "x": a false restrict warning of GCC 12 at -O3.
  line.Params = {-3, 70000};
  event.Commands.Add();

  const Bytes bytes = event.SaveToBytes();
  TRuxCommonEventItem copy(3);
  copy.LoadFromBytes(bytes);
  EXPECT_EQ(copy.Name, "Clock");
  EXPECT_EQ(copy.Trigger, 4);
  EXPECT_TRUE(copy.SwitchRequired);
  EXPECT_EQ(copy.SwitchId, 12);
  EXPECT_EQ(copy.Commands, event.Commands);
  EXPECT_EQ(copy.SaveToBytes(), bytes);
}

TEST(LD_CmnEvent, LookupsRaiseInvalidCommonEvent) {
  TRuxCommonEvent events;
  events.GetOrCreate(1);
  EXPECT_EQ(events.Get(1).ID, 1);
  // The only event sits at position 0, so GetAt finds it just as Get does by its ID.
  EXPECT_EQ(events.GetAt(0).ID, 1);
  const std::function<void()> lookups[] = {[&] { events.Get(2); }, [&] { events.GetAt(1); },
                                           [&] { events.GetAt(-1); }};
  for (const auto& lookup : lookups) {
    try {
      lookup();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), Msg::kInvalidCommonEvent);
    }
  }
}
