// Move routes: the command lists that make a map character walk, turn and
// change its looks, and their byte encoding.
#include "data/LD_MoveRoute.h"

// Repeat true matches the declared default of chunk 21.
void TRuxMoveRoute::Clear() {
  Commands.clear();
  RouteBlockSize = 0;
  RouteBlock.clear();
  Repeat = true;
  Skippable = false;
}

// Commands is not a chunk. It is stored only through the encoded RouteBlock and its size.
void TRuxMoveRoute::DescribeField(int id, TCatalogVarData& field, bool /*forReading*/) {
  switch (id) {
  case 11: field.DeclareInteger("RouteBlockSize", &RouteBlockSize, 0); break;
  case 12: field.DeclareDynBlock("RouteBlock", &RouteBlock); break;
  case 21: field.DeclareBool("Repeat", &Repeat, true); break;
  case 22: field.DeclareBool("Skippable", &Skippable, false); break;
  }
}

void TRuxMoveRoute::LoadFromStream(TMemoryStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  // The block actually read is decoded, whatever its length chunk claims.
  DecodeRoute(RouteBlock, Commands);
}

// Commands is re-encoded before writing, so the block and its size always reflect the current
// commands. Any edit made only to RouteBlock is overwritten here.
void TRuxMoveRoute::SaveToStream(TMemoryStream& stream) {
  RouteBlock = EncodeRoute(Commands);
  RouteBlockSize = int32_t(RouteBlock.size());
  TCatalogBaseItem::SaveToStream(stream);
}

// The block is replaced, then decoded afresh. Commands is emptied first because DecodeRoute
// appends.
void TRuxMoveRoute::SetRouteBytes(std::span<const uint8_t> bytes) {
  RouteBlock.assign(bytes.begin(), bytes.end());
  RouteBlockSize = int32_t(RouteBlock.size());
  Commands.clear();
  DecodeRoute(RouteBlock, Commands);
}

// Only the count and the codes are compared, not the parameters. Two kSwitchOn commands with
// different SwitchIds count as the same.
bool TRuxMoveRoute::SameCommands(const TRuxMoveRoute& other) const {
  if (Commands.size() != other.Commands.size()) return false;
  for (size_t i = 0; i < Commands.size(); ++i)
    if (Commands[i].Code != other.Commands[i].Code) return false;
  return true;
}

// Each command is written as its code, followed by parameters only for kSwitchOn, kSwitchOff,
// kChangeGraphic and kPlaySound, in the same order DecodeRoute reads them. Every other code is
// written alone.
std::vector<uint8_t> TRuxMoveRoute::EncodeRoute(const std::vector<TRuxMoveRouteItem>& commands) {
  TMemoryStream stream;
  for (const TRuxMoveRouteItem& command : commands) {
    WriteBer(stream, command.Code, false);
    switch (command.Code) {
    case kSwitchOn:
    case kSwitchOff: WriteBer(stream, command.SwitchId, false); break;
    case kChangeGraphic:
      WriteBerString(stream, command.CharSetName);
      WriteBer(stream, command.CharSetIndex, false);
      break;
    case kPlaySound:
      WriteBerString(stream, command.SoundName);
      WriteBer(stream, command.Volume, false);
      WriteBer(stream, command.Tempo, false);
      WriteBer(stream, command.Balance, false);
      break;
    }
  }
  return stream.TakeBytes();
}

void TRuxMoveRoute::DecodeRoute(std::span<const uint8_t> block,
                                std::vector<TRuxMoveRouteItem>& commands) {
  TMemoryStream stream(std::vector<uint8_t>(block.begin(), block.end()));
  // Reading goes on until every byte of the block has been used.
  while (stream.Position() < stream.Size()) {
    TRuxMoveRouteItem command;
    // Codes outside the four listed cases take no parameters. They keep the defaults of a fresh
    // TRuxMoveRouteItem.
    command.Code = ReadBer(stream);
    switch (command.Code) {
    case kSwitchOn:
    case kSwitchOff: command.SwitchId = ReadBer(stream); break;
    case kChangeGraphic:
      command.CharSetName = ReadBerString(stream);
      command.CharSetIndex = ReadBer(stream);
      break;
    case kPlaySound:
      command.SoundName = ReadBerString(stream);
      command.Volume = ReadBer(stream);
      command.Tempo = ReadBer(stream);
      command.Balance = ReadBer(stream);
      break;
    }
    commands.push_back(std::move(command));
  }
}
