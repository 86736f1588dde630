// Move routes: the command lists that make a map character walk, turn and
// change its looks, and their byte encoding.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/Catalog.h"

// One move-route command. Only the members that its code carries are set; the
// others stay 0 or empty.
struct TRuxMoveRouteItem {
  int32_t Code = 0;
  int32_t SwitchId = 0;       // Codes 32 (switch ON) and 33 (switch OFF).
  std::string CharSetName{};  // Code 34 (change graphic).
  int32_t CharSetIndex = 0;   // Code 34.
  std::string SoundName{};    // Code 35 (play sound effect).
  int32_t Volume = 0;         // Code 35.
  int32_t Tempo = 0;          // Code 35.
  int32_t Balance = 0;        // Code 35.

  bool operator==(const TRuxMoveRouteItem&) const = default;
};

// A move route: a record holding its commands as one byte block. Commands is
// the route that characters follow; RouteBlock and RouteBlockSize are its
// stored form, rebuilt from Commands by every save and decoded into Commands
// by every load (the data converter shows Commands in their place).
class TRuxMoveRoute : public TCatalogBaseItem {
public:
  // The only codes that carry data after them.
  static constexpr int32_t kSwitchOn = 32, kSwitchOff = 33, kChangeGraphic = 34, kPlaySound = 35;

  std::vector<TRuxMoveRouteItem> Commands;
  int32_t RouteBlockSize;
  std::vector<uint8_t> RouteBlock;
  bool Repeat;     // Start again from the first command after the last.
  bool Skippable;  // Skip a command that cannot be carried out instead of waiting.

  TRuxMoveRoute() { Clear(); }
  void Clear() override;
  void DescribeField(int id, TCatalogVarData& field, bool forReading) override;
  void LoadFromStream(TMemoryStream& stream) override;
  void SaveToStream(TMemoryStream& stream) override;

  // Replaces the route by the commands encoded in bytes (a route that an
  // event command forces on a character). A block that ends inside a command
  // raises EStreamReadError; the commands before it stay decoded.
  void SetRouteBytes(std::span<const uint8_t> bytes);
  // Same number of commands with the same codes; parameters are not compared.
  bool SameCommands(const TRuxMoveRoute& other) const;

  // The byte encoding of a command list, shared with the event command that
  // carries a route in its parameters.
  static std::vector<uint8_t> EncodeRoute(const std::vector<TRuxMoveRouteItem>& commands);
  // Appends the commands of block to commands; raises EStreamReadError when
  // the block ends inside a command, after appending the complete ones.
  static void DecodeRoute(std::span<const uint8_t> block, std::vector<TRuxMoveRouteItem>& commands);
};
