// Event command lists and move routes as arrays of commands in the data
// converter's JSON. Each view replaces a size chunk and a block chunk by one
// "Commands" array; the size is left out when it is the block's size.
#include "data/RecordJsonViews.h"

#include <algorithm>
#include <limits>
#include <set>

#include "data/LD_Event.h"
#include "data/LD_Map.h"
#include "data/LD_MoveRoute.h"

namespace {

// Bounds passed to IntegerFromJson for every 32-bit member; they are held as int64_t to match its
// parameters, so the full signed 32-bit range is accepted.
constexpr int64_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();

// Builds error paths: at the top level the key stands alone ("Code"); below it a dot joins them
// ("Commands[3].Code").
std::string Join(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

// A missing key reads as 0, the value Decode leaves out for Indent. A present value outside the
// 32-bit range raises ERecordJsonError at path.key.
int32_t Int32At(const TJson& object, const char* key, const std::string& path) {
  auto it = object.find(key);
  if (it == object.end()) return 0;
  return int32_t(TRecordJson::IntegerFromJson(*it, kMin32, kMax32, Join(path, key)));
}

// A missing key reads as empty text, the value Decode leaves out for Text. A present value goes
// through the code-page rules of TextFromJson.
std::string TextAt(const TRecordJson& mapping, const TJson& object, const char* key,
                   const std::string& path) {
  auto it = object.find(key);
  return it == object.end() ? std::string() : mapping.TextFromJson(*it, Join(path, key));
}

// Rejects any key outside `allowed`, so a misspelt member raises "no such field" rather than being
// dropped silently.
void CheckKeys(const TJson& object, const std::set<std::string>& allowed, const std::string& path) {
  for (auto it = object.begin(); it != object.end(); ++it)
    if (!allowed.count(it.key())) throw ERecordJsonError(Join(path, it.key()), "no such field");
}

// A record holding a list as a size chunk and a byte block chunk.
class TBlockListView : public TRecordJsonView {
public:
  // Both keys are field Names in the generic JSON. They are kept as raw pointers, so the
  // subclasses pass string literals.
  TBlockListView(const char* sizeKey, const char* blockKey)
      : m_sizeKey(sizeKey), m_blockKey(blockKey) {}

  TJson ToReadable(TCatalogBaseItem&, const TJson& generic,
                   const TRecordJson& mapping) const override {
    // A block kept as {"bytes": ...} or "chunk N", or no block at all, leaves the record in its
    // generic form.
    auto block = generic.find(m_blockKey);
    if (block == generic.end() || !block->is_array()) return generic;
    const std::vector<uint8_t> bytes = block->get<std::vector<uint8_t>>();
    auto size = generic.find(m_sizeKey);
    // The size is dropped only when it equals the byte count. A size chunk of 5 over a 7-byte
    // block stays as its own key, so the block can be rebuilt exactly.
    const bool sizeImplied = size != generic.end() && *size == bytes.size();
    TJson out = TJson::object();
    // Copies keys in their order and puts "Commands" where the block stood, keeping the chunk
    // order the builder writes.
    for (auto it = generic.begin(); it != generic.end(); ++it) {
      if (it.key() == m_sizeKey && sizeImplied) continue;
      if (it.key() == m_blockKey) out[kListKey] = Decode(bytes, mapping);
      else out[it.key()] = it.value();
    }
    return out;
  }

  TJson FromReadable(TCatalogBaseItem&, const TJson& readable, const std::string& path,
                     const TRecordJson& mapping) const override {
    // Generic input passes through unchanged, as the view interface requires.
    if (!readable.contains(kListKey)) return readable;
    // A block key next to "Commands" would give two sources for the same chunk, so it is refused.
    if (readable.contains(m_blockKey))
      throw ERecordJsonError(Join(path, m_blockKey),
                             std::string("given together with ") + kListKey);
    const std::string listPath = Join(path, kListKey);
    const TJson& list = readable[kListKey];
    if (!list.is_array()) throw ERecordJsonError(listPath, "expected an array");
    const std::vector<uint8_t> bytes = Encode(list, listPath, mapping);
    TJson out = TJson::object();
    // Rebuilds in the given order. At the "Commands" position the size goes just before the block.
    // For example, a list that encodes to 12 bytes gives "CommandBlockSize": 12, "CommandBlock":
    // [12 bytes]. An empty list gives only "CommandBlock": []. An explicit size key is copied
    // where it stands.
    for (auto it = readable.begin(); it != readable.end(); ++it) {
      if (it.key() != kListKey) {
        out[it.key()] = it.value();
        continue;
      }
      // As the writer: the size chunk is left out while it is 0, its default.
      if (!readable.contains(m_sizeKey) && !bytes.empty()) out[m_sizeKey] = bytes.size();
      out[m_blockKey] = bytes;
    }
    return out;
  }

protected:
  // The single key that replaces the size and block pair in the readable form.
  static constexpr const char* kListKey = "Commands";
  // Decode turns the block bytes into the command array. Encode turns the array back into bytes
  // and raises ERecordJsonError at `path` for anything it cannot take.
  virtual TJson Decode(const std::vector<uint8_t>& bytes, const TRecordJson& mapping) const = 0;
  virtual std::vector<uint8_t> Encode(const TJson& list, const std::string& path,
                                      const TRecordJson& mapping) const = 0;

private:
  const char* m_sizeKey;
  const char* m_blockKey;
};

// Event commands: {"Code", "Indent", "Text", "Params"}, the last three left
// out when 0 or empty.
class TCommandListView final : public TBlockListView {
public:
  TCommandListView() : TBlockListView("CommandBlockSize", "CommandBlock") {}
  bool Matches(const TCatalogBaseItem& record) const override {
    // dynamic_cast also accepts any class derived from TRuxBaseEventPageItem.
    return dynamic_cast<const TRuxBaseEventPageItem*>(&record) != nullptr;
  }

private:
  // Code is always written. Indent, Text and Params appear only when they are non-zero or
  // non-empty, and Encode reads their absence back as 0 or empty.
  TJson Decode(const std::vector<uint8_t>& bytes, const TRecordJson& mapping) const override {
    TRuxEventScriptList commands;
    commands.DecodeCommands(bytes);
    TJson list = TJson::array();
    for (const TRuxEventScriptLine& line : commands) {
      TJson command = TJson::object();
      command["Code"] = line.Code;
      if (line.Indent) command["Indent"] = line.Indent;
      // Text may come out as a string or as {"bytes": "HEX"}, following TextToJson.
      if (!line.Text.empty()) command["Text"] = mapping.TextToJson(line.Text);
      if (!line.Params.empty()) command["Params"] = line.Params;
      list.push_back(std::move(command));
    }
    return list;
  }

  std::vector<uint8_t> Encode(const TJson& list, const std::string& path,
                              const TRecordJson& mapping) const override {
    static const std::set<std::string> kKeys = {"Code", "Indent", "Text", "Params"};
    TRuxEventScriptList commands;
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string at = path + "[" + std::to_string(i) + "]";
      const TJson& command = list[i];
      if (!command.is_object()) throw ERecordJsonError(at, "expected an object");
      // The key check comes before any value is read, so an unknown member is reported even when
      // the other members are valid.
      CheckKeys(command, kKeys, at);
      // Code is required because Int32At would otherwise turn a missing Code silently into 0.
      if (!command.contains("Code")) throw ERecordJsonError(at, "missing \"Code\"");
      TRuxEventScriptLine& line = commands.Add();
      line.Code = Int32At(command, "Code", at);
      line.Indent = Int32At(command, "Indent", at);
      line.Text = TextAt(mapping, command, "Text", at);
      if (auto params = command.find("Params"); params != command.end()) {
        const std::string paramsPath = Join(at, "Params");
        if (!params->is_array()) throw ERecordJsonError(paramsPath, "expected an array");
        // Each parameter is range-checked on its own, so an error names it, for example
        // "Commands[2].Params[1]".
        for (size_t p = 0; p < params->size(); ++p)
          line.Params.push_back(int32_t(TRecordJson::IntegerFromJson(
              (*params)[p], kMin32, kMax32, paramsPath + "[" + std::to_string(p) + "]")));
      }
    }
    // The block bytes come from EncodeCommands over the lines in list order.
    return commands.EncodeCommands();
  }
};

// Move-route commands: {"Code"} plus the members its code carries.
class TMoveRouteView final : public TBlockListView {
public:
  TMoveRouteView() : TBlockListView("RouteBlockSize", "RouteBlock") {}
  bool Matches(const TCatalogBaseItem& record) const override {
    return dynamic_cast<const TRuxMoveRoute*>(&record) != nullptr;
  }

private:
  // Code is always written. Only the members its code uses follow, and any other code carries Code
  // alone.
  TJson Decode(const std::vector<uint8_t>& bytes, const TRecordJson& mapping) const override {
    std::vector<TRuxMoveRouteItem> commands;
    TRuxMoveRoute::DecodeRoute(bytes, commands);
    TJson list = TJson::array();
    for (const TRuxMoveRouteItem& item : commands) {
      TJson command = TJson::object();
      command["Code"] = item.Code;
      switch (item.Code) {
      case TRuxMoveRoute::kSwitchOn:
      case TRuxMoveRoute::kSwitchOff: command["SwitchId"] = item.SwitchId; break;
      case TRuxMoveRoute::kChangeGraphic:
        command["CharSetName"] = mapping.TextToJson(item.CharSetName);
        command["CharSetIndex"] = item.CharSetIndex;
        break;
      case TRuxMoveRoute::kPlaySound:
        command["SoundName"] = mapping.TextToJson(item.SoundName);
        command["Volume"] = item.Volume;
        command["Tempo"] = item.Tempo;
        command["Balance"] = item.Balance;
        break;
      }
      list.push_back(std::move(command));
    }
    return list;
  }

  std::vector<uint8_t> Encode(const TJson& list, const std::string& path,
                              const TRecordJson& mapping) const override {
    std::vector<TRuxMoveRouteItem> commands;
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string at = path + "[" + std::to_string(i) + "]";
      const TJson& command = list[i];
      if (!command.is_object()) throw ERecordJsonError(at, "expected an object");
      if (!command.contains("Code")) throw ERecordJsonError(at, "missing \"Code\"");
      TRuxMoveRouteItem& item = commands.emplace_back();
      item.Code = Int32At(command, "Code", at);
      // Allowed keys depend on the code, so a member the code does not carry is refused. Members
      // left out read as 0 or empty text.
      switch (item.Code) {
      case TRuxMoveRoute::kSwitchOn:
      case TRuxMoveRoute::kSwitchOff:
        CheckKeys(command, {"Code", "SwitchId"}, at);
        item.SwitchId = Int32At(command, "SwitchId", at);
        break;
      case TRuxMoveRoute::kChangeGraphic:
        CheckKeys(command, {"Code", "CharSetName", "CharSetIndex"}, at);
        item.CharSetName = TextAt(mapping, command, "CharSetName", at);
        item.CharSetIndex = Int32At(command, "CharSetIndex", at);
        break;
      case TRuxMoveRoute::kPlaySound:
        CheckKeys(command, {"Code", "SoundName", "Volume", "Tempo", "Balance"}, at);
        item.SoundName = TextAt(mapping, command, "SoundName", at);
        item.Volume = Int32At(command, "Volume", at);
        item.Tempo = Int32At(command, "Tempo", at);
        item.Balance = Int32At(command, "Balance", at);
        break;
      // Any code not named above may hold only "Code".
      default: CheckKeys(command, {"Code"}, at); break;
      }
    }
    return TRuxMoveRoute::EncodeRoute(commands);
  }
};

// A map's layers as rows of tile codes.
class TMapLayerView final : public TRecordJsonView {
public:
  // dynamic_cast also accepts any class derived from TRuxMap.
  bool Matches(const TCatalogBaseItem& record) const override {
    return dynamic_cast<const TRuxMap*>(&record) != nullptr;
  }

  TJson ToReadable(TCatalogBaseItem& record, const TJson& generic,
                   const TRecordJson&) const override {
    // Width is raised to at least 1, so a width of 0 or below cannot divide by zero and splits
    // into one-tile rows instead.
    const size_t width = size_t(std::max(static_cast<TRuxMap&>(record).Width, 1));
    TJson out = generic;
    for (const char* key : kLayers) {
      auto layer = out.find(key);
      // A layer whose length is not a multiple of the width stays flat. With width 20, 400 tiles
      // give 20 rows of 20, while 401 tiles stay as one array.
      if (layer == out.end() || !layer->is_array() || layer->size() % width) continue;
      TJson rows = TJson::array();
      for (size_t start = 0; start < layer->size(); start += width) {
        TJson row = TJson::array();
        // Tiles are copied in stored order, so row y holds tiles y*width through y*width+width-1.
        for (size_t x = 0; x < width; ++x) row.push_back((*layer)[start + x]);
        rows.push_back(std::move(row));
      }
      *layer = std::move(rows);
    }
    return out;
  }

  TJson FromReadable(TCatalogBaseItem&, const TJson& readable, const std::string& path,
                     const TRecordJson&) const override {
    TJson out = readable;
    for (const char* key : kLayers) {
      auto layer = out.find(key);
      // A layer is treated as split into rows only when its first element is an array. A flat or
      // empty layer passes through, which accepts the generic form.
      if (layer == out.end() || !layer->is_array() || layer->empty() || !(*layer)[0].is_array())
        continue;
      TJson cells = TJson::array();
      for (size_t y = 0; y < layer->size(); ++y) {
        const TJson& row = (*layer)[y];
        // Once the first element is a row, every element must be one. A bare tile code here raises
        // an error naming that row's index.
        if (!row.is_array())
          throw ERecordJsonError(Join(path, key) + "[" + std::to_string(y) + "]",
                                 "expected a row of tile codes");
        // Rows are concatenated in order, giving back the flat list that ToReadable split.
        for (const TJson& cell : row) cells.push_back(cell);
      }
      *layer = std::move(cells);
    }
    return out;
  }

private:
  // The two map fields shown as grids. Any other map field keeps its generic form.
  static constexpr const char* kLayers[] = {"LowerLayer", "UpperLayer"};
};

}  // namespace

// Registers one view of each kind on the converter: map layers, event command lists and move
// routes.
void AddRecordViews(TRecordJson& mapping) {
  mapping.AddView(std::make_unique<TMapLayerView>());
  mapping.AddView(std::make_unique<TCommandListView>());
  mapping.AddView(std::make_unique<TMoveRouteView>());
}
