// The authors' check: the data files, the names they use, the positions they send the
// party to, the ways events close, and command lists that do not do what they seem to.
#include "check/GameCheck.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "base/CodePage.h"
#include "base/GameFolders.h"
#include "check/ListCheck.h"
#include "check/ReferenceCheck.h"
#include "check/TermCheck.h"
#include "data/DataBaseObj.h"
#include "data/LD_Map.h"
#include "data/LD_MapTree.h"
#include "device/OrlithCodePage.h"
#include "interpreter/EventCode.h"
#include "world/LGD_Ship.h"

namespace fs = std::filesystem;
using TSeverity = TCheckFinding::TSeverity;

// Counts the findings of one severity by a linear pass over every finding; it gives 0 when none
// match or the report is empty.
int TCheckReport::Count(TSeverity severity) const {
  return int(std::count_if(Findings.begin(), Findings.end(), [&](const TCheckFinding& finding) {
    return finding.Severity == severity;
  }));
}

namespace {

// kTriggerParallel is compared with a map page's Trigger in CheckList, and kLayerCharacters with a
// page's Layer in CheckWays, where a page on that layer is taken as standing in the way.
constexpr uint8_t kTriggerParallel = 4, kLayerCharacters = 1;
// Move directions as the party steps: down, left, right, up, with the edge a step
// leaves its cell by and the edge it enters the next one by.
struct TStep {
  // Dx and Dy move to the next cell; Leave and Enter are the edge numbers handed to IsPassable for
  // the cell left and the cell entered. Each step's Leave is the Enter of the opposite step: down
  // leaves by 0 and enters by 3, up leaves by 3 and enters by 0.
  int Dx, Dy, Leave, Enter;
};
// The order only sets the order in which the walks queue neighbours; the set of cells they reach
// does not depend on it. Example: stepping right from (5,5) goes to (6,5), leaving by edge 2 and
// entering by edge 1.
constexpr TStep kSteps[4] = {{0, 1, 0, 3}, {-1, 0, 1, 2}, {1, 0, 2, 1}, {0, -1, 3, 0}};

// Where a vehicle or the party is put: which rule its cell must pass.
enum class TStander { Character, Boat, Ship };

// Map cell coordinates; the defaulted == compares X and Y.
struct TCell {
  int X, Y;
  bool operator==(const TCell&) const = default;
};

// One run of the check. Run loads the data, then runs the passes in a set order, all adding
// findings to m_report. CheckStart and CheckList record the arrival cells, vessel starts and
// tile-set changes that CheckWays reads last, so the way checks need every list to be read first.
class TGameChecker {
public:
  TGameChecker(const std::string& folder, const std::string& encoding)
      : m_folder(folder), m_codePage(encoding), m_glyphs(encoding) {}

  TCheckReport Run();

private:
  // Copied into each finding. Place stays empty when the finding is about a whole file or table.
  struct TContext {
    std::string File, Group, Place;
  };
  // Kept even when the map fails to load, so that MapGroup can still name the map in findings.
  struct TMapInfo {
    std::unique_ptr<TRuxMap> Map;  // Null when its file does not load.
    std::string Group;
  };

  // Turns raw game bytes into readable text through the chosen code page.
  std::string Text(const std::string& bytes) const { return m_codePage.Readable(bytes); }
  // Puts the readable text in double quotes. Example: a byte 0x1B gives (0x1B >> 4) & 15 = 1 and
  // 0x1B & 15 = 11, so it is written as \x1B.
  std::string Quoted(const std::string& bytes) const {
    // Appended rather than "\"" + ...: GCC 12 warns of a restrict overlap that cannot
    // happen (its bug 105651) when a literal is put before a string in optimised builds.
    std::string quoted(1, '"');
    // A name is one line: control characters in it (a zero byte) are shown as \xHH.
    for (const char c : Text(bytes)) {
      // Every byte from 0x20 up is kept except 0x7F, which includes the bytes of multibyte text
      // above 0x7F.
      if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
        quoted += c;
        continue;
      }
      static constexpr char kDigits[] = "0123456789ABCDEF";
      quoted.append("\\x").append(1, kDigits[(c >> 4) & 15]).append(1, kDigits[c & 15]);
    }
    return quoted.append(1, '"');
  }
  // Lines from CheckList are numbered from 1; every other caller passes 0 for a finding with no
  // line.
  void Add(TSeverity severity, const TContext& where, int line, const std::string& message) {
    m_report.Findings.push_back({severity, where.File, where.Group, where.Place, line, message});
  }

  bool LoadData();
  const TRuxMap* MapFile(int32_t mapId);
  std::string MapGroup(int32_t mapId) const;

  void CheckResource(const std::string& name, TResourceKind kind, const TContext& where, int line,
                     const std::string& what);
  void CheckDataBaseNames();
  void CheckMapNames(int32_t mapId, const TRuxMap& map);
  void CheckRoute(const TRuxMoveRoute& route, const TContext& where, int line);
  // `event` and `page`: the map event page that holds the list, or null.
  void CheckList(const TRuxEventScriptList& list, const TContext& where, const TRuxEventItem* event,
                 const TRuxEventPageItem* page);
  // True when the place is good; a bad place is reported, and is nowhere the party arrives.
  bool CheckPosition(int32_t mapId, int32_t x, int32_t y, TStander stander, const TContext& where,
                     int line, const std::string& what);
  void CheckStart();
  void CheckTroops();
  // Numbers in event commands and pages that name what the database or the map lacks.
  void CheckReferencesOfEvents();
  void CheckWays(int32_t mapId, const TRuxMap& map);

  // Every list of the game with its place, for the passes that read them all.
  template <class TVisit>
  void ForEachList(TVisit visit);

  std::string m_folder;
  TCodePage m_codePage;
  TOrlithCodePage m_glyphs;
  TCheckReport m_report;
  std::unique_ptr<TRuxDataBase> m_dataBase;
  std::unique_ptr<TRuxMapTree> m_tree;
  std::map<int32_t, TMapInfo> m_maps;
  // Where the party comes onto each map, and which vehicles start where.
  std::map<int32_t, std::vector<TCell>> m_arrivals;
  std::map<int32_t, std::vector<std::pair<TStander, TCell>>> m_vessels;
  std::map<int32_t, std::set<int32_t>> m_chipSetsUsed;  // Changed to by a map's events.
};

// Loads the database, the map tree and each map named in the tree. A load error is reported and
// caught, never passed on. A map that fails keeps a null Map. Returns true only when both the
// database and the tree loaded.
bool TGameChecker::LoadData() {
  const TContext dataBaseFile{"data/$$$.b", "database", ""};
  const TContext treeFile{"data/$$$.f", "map tree", ""};
  try {
    m_dataBase = std::make_unique<TRuxDataBase>();
    m_dataBase->LoadFromFile(m_folder);
  } catch (const EGameFileError& error) {
    Add(TSeverity::Error, dataBaseFile, 0, "does not load: " + error.Reason());
    // Reset so that later code sees null rather than a half-filled database.
    m_dataBase.reset();
  }
  try {
    m_tree = std::make_unique<TRuxMapTree>();
    m_tree->LoadTree(m_folder);
  } catch (const EGameFileError& error) {
    Add(TSeverity::Error, treeFile, 0, "does not load: " + error.Reason());
    m_tree.reset();
  }
  // Without the tree there is no list of maps, so loading stops here. Run then ends with only the
  // load errors in the report.
  if (!m_tree) return false;
  // Without the database the maps are still read, so that every file that does not
  // load is named at once.
  for (int i = 0; i < m_tree->Count(); ++i) {
    const TRuxMapTreeItem& item = *m_tree->Items(i);
    // Areas and ids of 0 or below have no map file.
    if (item.IsArea() || item.ID <= 0) continue;
    // operator[] makes the entry before the load is tried, so a map whose file fails still has its
    // group name.
    TMapInfo& info = m_maps[item.ID];
    info.Group = "map " + std::to_string(item.ID) + " " + Quoted(item.Name);
    auto map = std::make_unique<TRuxMap>();
    const std::string file = TRuxBaseMapUnit::MapFileName(item.ID);
    try {
      map->LoadMap(m_folder, item.ID);
      // The tile-set test runs only when the database loaded. A map with an unknown tile set is
      // still kept; CheckPosition and CheckWays then pass over that tile set without a second
      // report.
      if (m_dataBase && !m_dataBase->ChipSet().Find(map->ChipSetID))
        Add(TSeverity::Error, {file, info.Group, ""}, 0,
            "its tile set " + std::to_string(map->ChipSetID) + " is not in the database");
      info.Map = std::move(map);
    } catch (const EGameFileError& error) {
      Add(TSeverity::Error, {file, info.Group, ""}, 0, "does not load: " + error.Reason());
    }
  }
  // False when the database failed even though the tree and maps loaded. The later passes all read
  // the database.
  return m_dataBase != nullptr;
}

// Null both for an id the tree does not list and for a map whose file did not load.
const TRuxMap* TGameChecker::MapFile(int32_t mapId) {
  const auto found = m_maps.find(mapId);
  return found == m_maps.end() ? nullptr : found->second.Map.get();
}

// Falls back to a bare name for ids not in the tree. Example: a teleport to an unlisted map 99 is
// grouped as "map 99".
std::string TGameChecker::MapGroup(int32_t mapId) const {
  const auto found = m_maps.find(mapId);
  return found == m_maps.end() ? "map " + std::to_string(mapId) : found->second.Group;
}

// Checks one resource name taken from the data. An empty name means nothing is chosen and is
// skipped. A name that passes IsPlainResourceName is then looked up with FindResourceFile, and one
// finding is made at most.
void TGameChecker::CheckResource(const std::string& name, TResourceKind kind, const TContext& where,
                                 int line, const std::string& what) {
  if (name.empty()) return;
  // "(OFF)" is silence, not a file.
  if ((kind == TResourceKind::Music || kind == TResourceKind::Sound) && name == "(OFF)") return;
  // The label joins the caller's wording, the kind's word and the quoted name, for use in either
  // message below.
  const std::string label = what + " " + ResourceKindWord(kind) + " " + Quoted(name);
  if (!IsPlainResourceName(name)) {
    Add(TSeverity::Error, where, line, label + " is a path, not a name: the player refuses it");
    return;
  }
  const std::string path = FindResourceFile(name, kind);
  std::error_code error;
  // The error_code overload does not throw; a filesystem error leaves the result false and is
  // reported as not found.
  if (!fs::is_regular_file(path, error))
    Add(TSeverity::Error, where, line,
        label + " is found neither in the game's data folder nor in the runtime package");
}

// Only the change-graphic and play-sound route commands carry names. Every finding takes the line
// of the command or page that holds the route.
void TGameChecker::CheckRoute(const TRuxMoveRoute& route, const TContext& where, int line) {
  for (const TRuxMoveRouteItem& step : route.Commands) {
    if (step.Code == TRuxMoveRoute::kChangeGraphic)
      CheckResource(step.CharSetName, TResourceKind::Image, where, line, "the move route's");
    if (step.Code == TRuxMoveRoute::kPlaySound)
      CheckResource(step.SoundName, TResourceKind::Sound, where, line, "the move route's");
  }
}

// Checks the resource names of the database tables, the system settings and the map-tree items. It
// reads m_dataBase and m_tree without testing them, so it runs only after LoadData returned true.
void TGameChecker::CheckDataBaseNames() {
  TRuxDataBase& db = *m_dataBase;
  const std::string file = "data/$$$.b";
  // Builds a place such as: actor 3 followed by the quoted name.
  const auto at = [&](const std::string& kind, int32_t id, const std::string& name) {
    return TContext{file, "database", kind + " " + std::to_string(id) + " " + Quoted(name)};
  };
  for (int i = 0; i < db.Player().Count(); ++i) {
    const TRuxPlayerItem& actor = *db.Player().Items(i);
    CheckResource(actor.CharSetName, TResourceKind::Image, at("actor", actor.ID, actor.Name), 0,
                  "its");
    CheckResource(actor.FaceName, TResourceKind::Image, at("actor", actor.ID, actor.Name), 0,
                  "its face");
  }
  for (int i = 0; i < db.Monster().Count(); ++i) {
    const TRuxMonsterItem& monster = *db.Monster().Items(i);
    CheckResource(monster.BattlerName, TResourceKind::Image,
                  at("monster", monster.ID, monster.Name), 0, "its");
  }
  for (int i = 0; i < db.Skill().Count(); ++i) {
    const TRuxSkillItem& skill = *db.Skill().Items(i);
    CheckResource(skill.Sound.Name, TResourceKind::Sound, at("skill", skill.ID, skill.Name), 0,
                  "its");
  }
  for (int i = 0; i < db.Animation().Count(); ++i) {
    const TRuxAnimationItem& animation = *db.Animation().Items(i);
    const TContext where = at("animation", animation.ID, animation.Name);
    CheckResource(animation.FileName, TResourceKind::Image, where, 0, "its");
    for (int t = 0; t < animation.Timings.Count(); ++t)
      CheckResource(animation.Timings.Items(t)->Sound.Name, TResourceKind::Sound, where, 0,
                    "a timing's");
  }
  for (int i = 0; i < db.ChipSet().Count(); ++i) {
    const TRuxChipSetItem& chipSet = *db.ChipSet().Items(i);
    CheckResource(chipSet.FileName, TResourceKind::Image, at("tile set", chipSet.ID, chipSet.Name),
                  0, "its");
  }
  for (int i = 0; i < db.Ground().Count(); ++i) {
    const TRuxGroundItem& ground = *db.Ground().Items(i);
    CheckResource(ground.BattleBackground, TResourceKind::Image,
                  at("terrain", ground.ID, ground.Name), 0, "its battle background");
  }
  const TRuxSystem& system = db.System();
  const TContext systemPlace{file, "database", "system"};
  // Pointers to the fields let one loop check all of them as images under one place.
  for (const std::string* name :
       {&system.BoatCharSet, &system.ShipCharSet, &system.AirshipCharSet, &system.TitlePicture,
        &system.GameOverPicture, &system.SystemGraphic, &system.TestBattleBackground})
    CheckResource(*name, TResourceKind::Image, systemPlace, 0, "the");
  for (const TRuxMusic* music :
       {&system.TitleMusic, &system.BattleMusic, &system.VictoryMusic, &system.InnMusic,
        &system.BoatMusic, &system.ShipMusic, &system.AirshipMusic, &system.GameOverMusic})
    CheckResource(music->Name, TResourceKind::Music, systemPlace, 0, "the");
  for (const TRuxSound* sound :
       {&system.CursorSound, &system.DecisionSound, &system.CancelSound, &system.BuzzerSound,
        &system.BattleStartSound, &system.EscapeSound, &system.MonsterAttackSound,
        &system.MonsterDamageSound, &system.ActorDamageSound, &system.EvasionSound,
        &system.MonsterDefeatSound, &system.ItemSound})
    CheckResource(sound->Name, TResourceKind::Sound, systemPlace, 0, "the");
  // Tree items are read without skipping areas. For each item, the music and the battle background
  // are checked only when their mode is 2.
  for (int i = 0; i < m_tree->Count(); ++i) {
    const TRuxMapTreeItem& item = *m_tree->Items(i);
    const TContext where{"data/$$$.f", "map tree",
                         "map " + std::to_string(item.ID) + " " + Quoted(item.Name)};
    if (item.MusicMode == 2) CheckResource(item.Music.Name, TResourceKind::Music, where, 0, "its");
    if (item.BackgroundMode == 2)
      CheckResource(item.BackgroundName, TResourceKind::Image, where, 0, "its battle background");
  }
}

// Checks a loaded map's panorama name, if a panorama is used, and each event page's graphic. The
// page's own move route is checked only when MoveType is 6.
void TGameChecker::CheckMapNames(int32_t mapId, const TRuxMap& map) {
  const TContext where{TRuxBaseMapUnit::MapFileName(mapId), MapGroup(mapId), ""};
  if (map.PanoramaUsed)
    CheckResource(map.PanoramaName, TResourceKind::Image, where, 0, "its panorama");
  for (int e = 0; e < map.Events.Count(); ++e) {
    const TRuxEventItem& event = *map.Events.Items(e);
    for (int p = 0; p < event.Pages.Count(); ++p) {
      const TRuxEventPageItem& page = *event.Pages.Items(p);
      TContext place = where;
      // EventPlace names the event and page for this finding.
      place.Place = EventPlace(m_codePage, event, page.ID);
      CheckResource(page.CharSetName, TResourceKind::Image, place, 0, "its");
      if (page.MoveType == 6) CheckRoute(page.MoveRoute, place, 0);
    }
  }
}

// Hands every command list to `visit` with its context. Database lists pass null for the event and
// page and 0 for the map id, which Run uses to tell them from map lists. The order is common
// events, then troop pages, then maps by rising id; maps that did not load are skipped.
template <class TVisit>
void TGameChecker::ForEachList(TVisit visit) {
  TRuxDataBase& db = *m_dataBase;
  for (int i = 0; i < db.CommonEvent().Count(); ++i) {
    const TRuxCommonEventItem& common = *db.CommonEvent().Items(i);
    visit(common.Commands,
          TContext{"data/$$$.b", "database",
                   "common event " + std::to_string(common.ID) + " " + Quoted(common.Name)},
          nullptr, nullptr, 0);
  }
  for (int i = 0; i < db.MonGroup().Count(); ++i) {
    const TRuxMonGroupItem& troop = *db.MonGroup().Items(i);
    for (int p = 0; p < troop.Pages.Count(); ++p)
      visit(troop.Pages.Items(p)->Commands,
            TContext{"data/$$$.b", "database",
                     "troop " + std::to_string(troop.ID) + " " + Quoted(troop.Name) + ", page " +
                         std::to_string(troop.Pages.Items(p)->ID)},
            nullptr, nullptr, 0);
  }
  for (auto& [mapId, info] : m_maps) {
    if (!info.Map) continue;
    for (int e = 0; e < info.Map->Events.Count(); ++e) {
      const TRuxEventItem& event = *info.Map->Events.Items(e);
      for (int p = 0; p < event.Pages.Count(); ++p) {
        const TRuxEventPageItem& page = *event.Pages.Items(p);
        visit(page.Commands,
              TContext{TRuxBaseMapUnit::MapFileName(mapId), info.Group,
                       EventPlace(m_codePage, event, page.ID)},
              &event, &page, mapId);
      }
    }
  }
}

// Tests a place in four steps: the tree lists the map and it is not an area, its file loaded, the
// cell is inside the map, and the cell's tiles suit the stander. Example: on a 20 x 15 map, x = 20
// fails the bounds test, since cells run from 0 to 19. A missing file or tile set gives false
// without a new finding, because both are reported elsewhere.
bool TGameChecker::CheckPosition(int32_t mapId, int32_t x, int32_t y, TStander stander,
                                 const TContext& where, int line, const std::string& what) {
  const std::string at = what + " (map " + std::to_string(mapId) + ", " + std::to_string(x) + ", " +
                         std::to_string(y) + ")";
  const TRuxMapTreeItem* item = m_tree->Find(mapId);
  if (!item || item->IsArea()) {
    Add(TSeverity::Error, where, line, at + ": the map tree has no such map");
    return false;
  }
  const TRuxMap* map = MapFile(mapId);
  if (!map) return false;  // Its file is reported already.
  if (x < 0 || y < 0 || x >= map->Width || y >= map->Height) {
    Add(TSeverity::Error, where, line,
        at + ": outside the map, which is " + std::to_string(map->Width) + " x " +
            std::to_string(map->Height));
    return false;
  }
  const TRuxChipSetItem* chipSet = m_dataBase->ChipSet().Find(map->ChipSetID);
  if (!chipSet) return false;  // Reported with the map.
  // Both layers' tiles at the cell decide passability; the lower tile also gives the terrain that
  // vessels are tested on.
  const int lower = map->LowerLayer.Tile(x, y), upper = map->UpperLayer.Tile(x, y);
  if (stander == TStander::Character) {
    if (chipSet->IsPassable(lower, upper, 4)) return true;
    Add(TSeverity::Error, where, line, at + ": a cell no character can stand on");
    return false;
  }
  // Vessels are judged by TerrainAllows, from the terrain record of the lower tile's terrain and
  // from the upper tile, not by IsPassable.
  const int32_t type = stander == TStander::Boat ? TRuxgShip::kBoat : TRuxgShip::kShip;
  if (TRuxgShip::TerrainAllows(type, *chipSet,
                               m_dataBase->Ground().Find(chipSet->TileTerrain(lower)), upper))
    return true;
  Add(TSeverity::Error, where, line,
      at + ": a cell the " + (type == TRuxgShip::kBoat ? "boat" : "ship") + " cannot float on");
  return false;
}

// Checks the start places in the map tree. Only the party's start is required. A vehicle with a
// map id of 0 or below has no start and is skipped. Places that pass are recorded: the party's as
// an arrival, the boat's and ship's as vessels for CheckWays. The airship's place is only checked,
// and is recorded as neither.
void TGameChecker::CheckStart() {
  const TRuxMapStartLocation& start = m_tree->StartLocation;
  const TContext where{"data/$$$.f", "map tree", "start positions"};
  if (start.PartyMapID <= 0) {
    Add(TSeverity::Error, where, 0, "the party has no start position: a new game cannot begin");
  } else {
    if (CheckPosition(start.PartyMapID, start.PartyX, start.PartyY, TStander::Character, where, 0,
                      "the party's start"))
      m_arrivals[start.PartyMapID].push_back({start.PartyX, start.PartyY});
  }
  if (start.BoatMapID > 0) {
    if (CheckPosition(start.BoatMapID, start.BoatX, start.BoatY, TStander::Boat, where, 0,
                      "the boat's start"))
      m_vessels[start.BoatMapID].push_back({TStander::Boat, {start.BoatX, start.BoatY}});
  }
  if (start.ShipMapID > 0) {
    if (CheckPosition(start.ShipMapID, start.ShipX, start.ShipY, TStander::Ship, where, 0,
                      "the ship's start"))
      m_vessels[start.ShipMapID].push_back({TStander::Ship, {start.ShipX, start.ShipY}});
  }
  // The party boards the airship by standing on it.
  if (start.AirshipMapID > 0)
    CheckPosition(start.AirshipMapID, start.AirshipX, start.AirshipY, TStander::Character, where, 0,
                  "the airship's start");
}

// Runs the list-wide text checks, the parallel-page check, then one pass over the commands for
// resource names and map places, and last the choice check. Places that pass are added to
// m_arrivals or m_vessels, which is why every list is read before CheckWays.
void TGameChecker::CheckList(const TRuxEventScriptList& list, const TContext& where,
                             const TRuxEventItem* event, const TRuxEventPageItem* page) {
  const auto report = [&](const TListFinding& finding) {
    Add(finding.Warning ? TSeverity::Warning : TSeverity::Error, where, finding.Line,
        finding.Message);
  };
  for (const TListFinding& finding : CheckMessages(list, m_glyphs, m_codePage, *m_dataBase))
    report(finding);
  for (const TListFinding& finding :
       CheckComposedListTexts(list, m_glyphs, m_codePage, *m_dataBase))
    report(finding);
  // Only map pages have an event and a page, so database lists never reach SwitchedAway.
  if (event && page && page->Trigger == kTriggerParallel)
    if (std::optional<TListFinding> finding = SwitchedAway(*event, *page)) report(*finding);
  for (int n = 0; n < list.Count(); ++n) {
    const TRuxEventScriptLine& line = list.Lines(n);
    // Findings number commands from 1; 0 means the whole item.
    const int number = n + 1;
    switch (line.Code) {
    case ecSelectFace:
    case ecChangeActorFace:
      CheckResource(line.Text, TResourceKind::Image, where, number, "the face");
      break;
    case ecChangeActorSprite:
    case ecChangeVehicleSprite:
    case ecChangeSystemGraphic:
    case ecShowPicture:
    case ecChangePanorama:
    case ecChangeBattleBackground:
      CheckResource(line.Text, TResourceKind::Image, where, number, "the");
      break;
    case ecStartBattle:
      // The text names a battle background only when parameter 2 is 1.
      if (line.Param(2) == 1)
        CheckResource(line.Text, TResourceKind::Image, where, number, "the battle background");
      break;
    case ecChangeSystemMusic:
    case ecPlayMusic: CheckResource(line.Text, TResourceKind::Music, where, number, "the"); break;
    case ecChangeSystemSound:
    case ecPlaySound: CheckResource(line.Text, TResourceKind::Sound, where, number, "the"); break;
    case ecPlayMovie: CheckResource(line.Text, TResourceKind::Movie, where, number, "the"); break;
    // The route's bytes start at parameter 4, each cut to 8 bits. When the decoder throws,
    // CheckRoute still runs on whatever it left in route.Commands.
    case ecSetMoveRoute: {
      std::vector<uint8_t> bytes;
      for (int i = 4; i < line.ParamCount(); ++i) bytes.push_back(uint8_t(line.Param(i)));
      TRuxMoveRoute route;
      try {
        TRuxMoveRoute::DecodeRoute(bytes, route.Commands);
      } catch (const std::exception&) {
        Add(TSeverity::Error, where, number, "the move route ends inside a command");
      }
      CheckRoute(route, where, number);
      break;
    }
    // Parameters 0 to 2 give the map, x and y; a good destination becomes an arrival on that map.
    case ecTeleport:
      if (CheckPosition(line.Param(0), line.Param(1), line.Param(2), TStander::Character, where,
                        number, "the teleport"))
        m_arrivals[line.Param(0)].push_back({line.Param(1), line.Param(2)});
      break;
    case ecSetEscapeTarget:
      if (CheckPosition(line.Param(0), line.Param(1), line.Param(2), TStander::Character, where,
                        number, "the escape target"))
        m_arrivals[line.Param(0)].push_back({line.Param(1), line.Param(2)});
      break;
    case ecEditTeleportList:
      // Only parameter 0 equal to 0 carries a place to check.
      if (line.Param(0) == 0) {
        if (CheckPosition(line.Param(1), line.Param(2), line.Param(3), TStander::Character, where,
                          number, "the teleport-list place"))
          m_arrivals[line.Param(1)].push_back({line.Param(2), line.Param(3)});
      }
      break;
    case ecSetVehiclePosition:
      // Only places given as numbers; variables hold what play puts there.
      if (line.Param(1) == 0 && line.Param(0) >= 0 && line.Param(0) <= 2) {
        // 0 is checked as the boat, 1 as the ship, and 2 as a character cell, like the airship's
        // start. Only the boat and the ship are recorded. Example: parameters 1, 0, 5, 10, 7 put
        // the ship on map 5 at (10, 7), recorded if it can float there.
        const TStander stander = line.Param(0) == 0   ? TStander::Boat
                                 : line.Param(0) == 1 ? TStander::Ship
                                                      : TStander::Character;
        if (CheckPosition(line.Param(2), line.Param(3), line.Param(4), stander, where, number,
                          "the vehicle's place") &&
            stander != TStander::Character)
          m_vessels[line.Param(2)].push_back({stander, {line.Param(3), line.Param(4)}});
      }
      break;
    default: break;
    }
  }
  // The choice check runs after the command pass, over the whole list.
  for (const TListFinding& finding : CheckChoices(list, m_codePage)) report(finding);
}

// Warns about each troop page for which BattlePageNeverRuns gives a reason; the reason becomes the
// message.
void TGameChecker::CheckTroops() {
  for (int i = 0; i < m_dataBase->MonGroup().Count(); ++i) {
    const TRuxMonGroupItem& troop = *m_dataBase->MonGroup().Items(i);
    for (int p = 0; p < troop.Pages.Count(); ++p) {
      const TRuxBattleEventPageItem& page = *troop.Pages.Items(p);
      const TContext where{"data/$$$.b", "database",
                           "troop " + std::to_string(troop.ID) + " " + Quoted(troop.Name) +
                               ", page " + std::to_string(page.ID)};
      if (std::optional<std::string> why = BattlePageNeverRuns(page))
        Add(TSeverity::Warning, where, 0, *why);
    }
  }
}

// For common events, troop pages and map pages, checks the numbers the item itself names and then
// those in its commands. The braced argument gives CheckReferences the database, plus the troop
// for troop pages or the map for map pages. Lines come from the findings, and a warning flag picks
// the severity.
void TGameChecker::CheckReferencesOfEvents() {
  TRuxDataBase& db = *m_dataBase;
  const auto report = [&](const std::vector<TListFinding>& findings, const TContext& where) {
    for (const TListFinding& finding : findings)
      Add(finding.Warning ? TSeverity::Warning : TSeverity::Error, where, finding.Line,
          finding.Message);
  };
  for (int i = 0; i < db.CommonEvent().Count(); ++i) {
    const TRuxCommonEventItem& common = *db.CommonEvent().Items(i);
    const TContext where{"data/$$$.b", "database",
                         "common event " + std::to_string(common.ID) + " " + Quoted(common.Name)};
    report(CheckCommonEventReferences(common, db), where);
    report(CheckReferences(common.Commands, {db}), where);
  }
  for (int i = 0; i < db.MonGroup().Count(); ++i) {
    const TRuxMonGroupItem& troop = *db.MonGroup().Items(i);
    for (int p = 0; p < troop.Pages.Count(); ++p) {
      const TRuxBattleEventPageItem& page = *troop.Pages.Items(p);
      const TContext where{"data/$$$.b", "database",
                           "troop " + std::to_string(troop.ID) + " " + Quoted(troop.Name) +
                               ", page " + std::to_string(page.ID)};
      report(CheckBattlePageReferences(page, troop, db), where);
      report(CheckReferences(page.Commands, {db, nullptr, &troop}), where);
    }
  }
  for (auto& [mapId, info] : m_maps) {
    if (!info.Map) continue;
    for (int e = 0; e < info.Map->Events.Count(); ++e) {
      const TRuxEventItem& event = *info.Map->Events.Items(e);
      for (int p = 0; p < event.Pages.Count(); ++p) {
        const TRuxEventPageItem& page = *event.Pages.Items(p);
        const TContext where{TRuxBaseMapUnit::MapFileName(mapId), info.Group,
                             EventPlace(m_codePage, event, page.ID)};
        report(CheckPageReferences(page, db), where);
        report(CheckReferences(page.Commands, {db, info.Map.get()}), where);
      }
    }
  }
}

// --- Ways: which events the party gets to, and which pages stand in the way -----------

struct TWalkMap {
  // Pairs a map with one tile set; both are held by reference and must outlive the walk.
  const TRuxMap& Map;
  const TRuxChipSetItem& ChipSet;
  bool In(int x, int y) const { return x >= 0 && y >= 0 && x < Map.Width && y < Map.Height; }
  // Stepping off a vessel asks only the cell ahead.
  bool Step(int x, int y, const TStep& step, bool afloat) const {
    const int nx = x + step.Dx, ny = y + step.Dy;
    return In(nx, ny) &&
           (afloat ||
            ChipSet.IsPassable(Map.LowerLayer.Tile(x, y), Map.UpperLayer.Tile(x, y), step.Leave)) &&
           ChipSet.IsPassable(Map.LowerLayer.Tile(nx, ny), Map.UpperLayer.Tile(nx, ny), step.Enter);
  }
};

// Cells of one map, as a grid: the walks below visit every cell many times.
class TCellSet {
public:
  // One flag per cell plus a list in order of adding. The size is computed in size_t, so a large
  // width times height does not overflow int.
  TCellSet(int width, int height)
      : m_width(width), m_height(height), m_in(size_t(width) * size_t(height)) {}
  // Cells off the map count as absent.
  bool count(TCell cell) const { return Inside(cell) && m_in[Index(cell)]; }
  // False when the cell was in already or lies off the map.
  bool Add(TCell cell) {
    if (!Inside(cell) || m_in[Index(cell)]) return false;
    m_in[Index(cell)] = 1;
    m_cells.push_back(cell);
    return true;
  }
  // Add drops cells that are already present, so merging overlapping sets keeps each cell once.
  void AddAll(const TCellSet& other) {
    for (const TCell& cell : other.m_cells) Add(cell);
  }
  const std::vector<TCell>& Cells() const { return m_cells; }

private:
  bool Inside(TCell cell) const {
    return cell.X >= 0 && cell.Y >= 0 && cell.X < m_width && cell.Y < m_height;
  }
  // Row-major: with width 10, cell (3,2) is 2 * 10 + 3 = 23.
  size_t Index(TCell cell) const { return size_t(cell.Y) * size_t(m_width) + size_t(cell.X); }
  int m_width, m_height;
  std::vector<uint8_t> m_in;
  std::vector<TCell> m_cells;
};

// Cells reached on foot from `starts` with the cells of `closed` shut; the party steps
// ashore from the cells of `afloat`.
TCellSet Walk(const TWalkMap& walk, const std::vector<TCell>& starts, const TCellSet& closed,
              const TCellSet* afloat = nullptr) {
  // Breadth-first search. Duplicate or off-map starts are dropped, but starts are not tested
  // against `closed`; only the cells stepped into are. Each cell enters the queue once, because it
  // is marked seen before it is queued.
  TCellSet seen(walk.Map.Width, walk.Map.Height);
  std::deque<TCell> todo;
  for (const TCell& start : starts)
    if (seen.Add(start)) todo.push_back(start);
  while (!todo.empty()) {
    const TCell cell = todo.front();
    todo.pop_front();
    // From a cell the vessels reach, the party leaves without its own cell's exit being tested.
    const bool fromVessel = afloat && afloat->count(cell);
    for (const TStep& step : kSteps) {
      const TCell next{cell.X + step.Dx, cell.Y + step.Dy};
      // The set lookups come before Step, so closed or seen cells cost no tile lookups.
      if (closed.count(next) || seen.count(next) || !walk.Step(cell.X, cell.Y, step, fromVessel))
        continue;
      seen.Add(next);
      todo.push_back(next);
    }
  }
  return seen;
}

// Cells a vessel sails to from where it lies: every neighbour whose terrain lets it in.
TCellSet Sail(const TWalkMap& walk, const TRuxGround& grounds, TStander vessel, TCell from,
              const TCellSet& closed) {
  // Breadth-first search from the vessel's cell. That cell is always in the result, even when
  // closed or on terrain the vessel cannot use. Every other cell must be on the map, not closed,
  // and allowed by TerrainAllows for the vessel type.
  const int32_t type = vessel == TStander::Boat ? TRuxgShip::kBoat : TRuxgShip::kShip;
  TCellSet seen(walk.Map.Width, walk.Map.Height);
  seen.Add(from);
  std::deque<TCell> todo{from};
  while (!todo.empty()) {
    const TCell cell = todo.front();
    todo.pop_front();
    for (const TStep& step : kSteps) {
      const TCell next{cell.X + step.Dx, cell.Y + step.Dy};
      if (!walk.In(next.X, next.Y) || closed.count(next) || seen.count(next)) continue;
      const int lower = walk.Map.LowerLayer.Tile(next.X, next.Y),
                upper = walk.Map.UpperLayer.Tile(next.X, next.Y);
      if (!TRuxgShip::TerrainAllows(type, walk.ChipSet,
                                    grounds.Find(walk.ChipSet.TileTerrain(lower)), upper))
        continue;
      seen.Add(next);
      todo.push_back(next);
    }
  }
  return seen;
}

// Works only on maps with a recorded arrival. Tile sets are the map's own plus every one its
// events change to that the database has. Reach merges the walks over all of them, so a cell open
// under any tile set counts as reached.
void TGameChecker::CheckWays(int32_t mapId, const TRuxMap& map) {
  const auto arrivals = m_arrivals.find(mapId);
  if (arrivals == m_arrivals.end()) return;  // Reached only in ways the data does not tell.
  std::vector<const TRuxChipSetItem*> chipSets;
  // A set, so repeats collapse. Example: the map uses 2 and its events change to 2 and 5, giving
  // {2, 5}.
  std::set<int32_t> ids{map.ChipSetID};
  if (const auto used = m_chipSetsUsed.find(mapId); used != m_chipSetsUsed.end())
    ids.insert(used->second.begin(), used->second.end());
  for (int32_t id : ids)
    if (const TRuxChipSetItem* chipSet = m_dataBase->ChipSet().Find(id))
      chipSets.push_back(chipSet);
  if (chipSets.empty()) return;
  // Builds a cell set of this map's size from a few cells; cells off the map are dropped.
  const auto cells = [&](std::initializer_list<TCell> list) {
    TCellSet set(map.Width, map.Height);
    for (const TCell& cell : list) set.Add(cell);
    return set;
  };

  // Everywhere the party gets with `closed` shut: on foot, and from every shore a
  // vessel of the map reaches; with every tile set the map's events may show.
  const auto reach = [&](const TCellSet& closed) {
    // For each tile set: walk from the arrivals; then, if the map has vessels, sail from each
    // vessel, add the sea cells as extra starts, and walk again, letting the party step ashore
    // from them.
    TCellSet all(map.Width, map.Height);
    for (const TRuxChipSetItem* chipSet : chipSets) {
      const TWalkMap walk{map, *chipSet};
      std::vector<TCell> starts = arrivals->second;
      all.AddAll(Walk(walk, starts, closed));
      if (const auto vessels = m_vessels.find(mapId); vessels != m_vessels.end()) {
        TCellSet afloat(map.Width, map.Height);
        for (const auto& [vessel, cell] : vessels->second)
          afloat.AddAll(Sail(walk, m_dataBase->Ground(), vessel, cell, closed));
        // `starts` is a copy, so the arrivals in m_arrivals stay unchanged.
        starts.insert(starts.end(), afloat.Cells().begin(), afloat.Cells().end());
        all.AddAll(afloat);
        all.AddAll(Walk(walk, starts, closed, &afloat));
      }
    }
    return all;
  };
  // The events the party must get to: those a key or a touch starts.
  std::vector<const TRuxEventItem*> goals;
  // An event is a goal when any of its pages has a Trigger of 2 or less and more than one command.
  // One such page is enough, and the event is listed once.
  for (int e = 0; e < map.Events.Count(); ++e) {
    const TRuxEventItem& event = *map.Events.Items(e);
    for (int p = 0; p < event.Pages.Count(); ++p) {
      const TRuxEventPageItem& page = *event.Pages.Items(p);
      if (page.Trigger <= 2 && page.Commands.Count() > 1) {
        goals.push_back(&event);
        break;
      }
    }
  }
  // Reached: the party stands on the event or next to it.
  const auto reached = [&](const TCellSet& seen) {
    // Neighbours off the map are never in `seen`. An event counts once, at its first cell found.
    std::set<int32_t> ids;
    for (const TRuxEventItem* event : goals)
      for (const TCell& near :
           {TCell{event->X, event->Y}, TCell{event->X + 1, event->Y}, TCell{event->X - 1, event->Y},
            TCell{event->X, event->Y + 1}, TCell{event->X, event->Y - 1}})
        if (seen.count(near)) {
          ids.insert(event->ID);
          break;
        }
    return ids;
  };
  // A page blocks when it lies on the characters' layer.
  const auto blocks = [](const TRuxEventPageItem& page) { return page.Layer == kLayerCharacters; };
  // An event blocks on every page; an event with no pages also counts, since the loop never runs.
  const auto alwaysBlocks = [&](const TRuxEventItem& event) {
    for (int p = 0; p < event.Pages.Count(); ++p)
      if (!blocks(*event.Pages.Items(p))) return false;
    return true;
  };
  const std::string file = TRuxBaseMapUnit::MapFileName(mapId);
  // Invisible walls first: the events behind one are not reported again as out of reach.
  std::set<int32_t> behindWalls;
  std::vector<std::pair<const TRuxEventItem*, std::string>>
      closers;  // Events with a graphic that close ways.
  // The goals reached with nothing shut, which each single-event test below is measured against.
  const std::set<int32_t> open = reached(reach(cells({})));
  // Each event with at least one blocking page is shut alone. The goals that drop out of `open`
  // are those it cuts off. Example: open {1, 2, 3}, and with event 4's cell shut only {1} is
  // reached, so cut is {2, 3}. The event itself is never counted as cut off.
  for (int e = 0; e < map.Events.Count(); ++e) {
    const TRuxEventItem& event = *map.Events.Items(e);
    bool anyBlocks = false;
    for (int p = 0; p < event.Pages.Count(); ++p)
      anyBlocks = anyBlocks || blocks(*event.Pages.Items(p));
    if (!anyBlocks) continue;
    // This event alone in the way, every other one aside.
    std::set<int32_t> cut = open;
    for (int32_t id : reached(reach(cells({{event.X, event.Y}})))) cut.erase(id);
    cut.erase(event.ID);
    if (cut.empty()) continue;
    std::string names;
    // The ids come from goals, which are events of this map, so Find returns an event.
    for (int32_t id : cut) names += (names.empty() ? "" : ", ") + Quoted(map.Events.Find(id)->Name);
    bool graphicLess = false;
    for (int p = 0; p < event.Pages.Count(); ++p) {
      const TRuxEventPageItem& page = *event.Pages.Items(p);
      // A blocking page with an empty graphic name and index 0 is reported. The event's cut-off
      // goals are then exempt from the unreachable warning below.
      if (!blocks(page) || !page.CharSetName.empty() || page.CharSetIndex != 0) continue;
      graphicLess = true;
      Add(TSeverity::Error, {file, MapGroup(mapId), EventPlace(m_codePage, event, page.ID)}, 0,
          "has no graphic but stands on the characters' layer, an invisible wall on the way to " +
              names);
    }
    // An event with a visible graphic that blocks on every page is kept as a closer and reported
    // after the unreachable goals.
    if (graphicLess) behindWalls.insert(cut.begin(), cut.end());
    else if (alwaysBlocks(event)) closers.push_back({&event, names});
  }
  // Events that never step aside close their cell for good.
  TCellSet fixed(map.Width, map.Height);
  // Every always-blocking event is shut at once. A goal standing in a shut cell can still be
  // reached from a neighbour, because `reached` also counts the four cells around it.
  for (int e = 0; e < map.Events.Count(); ++e)
    if (alwaysBlocks(*map.Events.Items(e)))
      fixed.Add({map.Events.Items(e)->X, map.Events.Items(e)->Y});
  const std::set<int32_t> got = reached(reach(fixed));
  // Goals not reached with those cells shut, and not already named behind an invisible wall, are
  // warned about; the place uses page 0.
  for (const TRuxEventItem* event : goals)
    if (!got.count(event->ID) && !behindWalls.count(event->ID))
      Add(TSeverity::Warning, {file, MapGroup(mapId), EventPlace(m_codePage, *event, 0)}, 0,
          "the party cannot reach it from where it comes onto the map");
  for (const auto& [event, names] : closers)
    Add(TSeverity::Warning, {file, MapGroup(mapId), EventPlace(m_codePage, *event, 0)}, 0,
        "never steps aside and closes the way to " + names);
}

// Stops after loading when the tree or the database is missing. CheckStart runs before the lists,
// and both add arrivals. The lists also gather tile-set changes per map. CheckWays runs last
// because it needs all of these.
TCheckReport TGameChecker::Run() {
  if (!LoadData()) return m_report;
  CheckDataBaseNames();
  for (const TTermFinding& finding : CheckComposedTexts(m_glyphs, m_codePage, *m_dataBase))
    Add(TSeverity::Warning, {"data/$$$.b", "database", finding.Place}, 0, finding.Message);
  for (auto& [mapId, info] : m_maps)
    if (info.Map) CheckMapNames(mapId, *info.Map);
  CheckStart();
  ForEachList([&](const TRuxEventScriptList& list, const TContext& where,
                  const TRuxEventItem* event, const TRuxEventPageItem* page, int32_t mapId) {
    CheckList(list, where, event, page);
    // Only map lists have an id above 0. Each change-tile-set command records parameter 0 against
    // the map that holds it.
    if (mapId > 0)
      for (const TRuxEventScriptLine& line : list)
        if (line.Code == ecChangeChipSet) m_chipSetsUsed[mapId].insert(line.Param(0));
  });
  CheckTroops();
  CheckReferencesOfEvents();
  for (auto& [mapId, info] : m_maps)
    if (info.Map) CheckWays(mapId, *info.Map);
  return m_report;
}

}  // namespace

// Builds a checker for the folder and the code page's encoding and runs it once; all findings come
// back in the report.
TCheckReport CheckGame(const std::string& gameFolder, const std::string& encoding) {
  return TGameChecker(gameFolder, encoding).Run();
}
