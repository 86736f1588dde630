// Event commands with random parameters over a small game: the bytes become a
// command list of any codes, indents, numbers and texts, which runs as a map
// event's page, as common event 1 (so that calls reach it) and as the troop's
// battle event page, in the player's own scenes, for a few frames of the
// virtual clock with keys the bytes choose. An error with a message is an
// answer; a crash, a leak, a hang or an unbounded allocation is a finding.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "../tests/interpreter/ScripterRig.h"
#include "../tests/ui/RigGame.h"
#include "base/LS_Base.h"
#include "base/SceneFlags.h"
#include "base/Warnings.h"
#include "battle/LS_Battle.h"
#include "data/LD_Animation.h"
#include "data/LD_CmnEvent.h"
#include "data/LD_Item.h"
#include "data/LD_MonGroup.h"
#include "data/LD_Monster.h"
#include "data/LD_Skill.h"
#include "data/LD_Status.h"
#include "data/LD_Switch.h"
#include "device/OrlithAudio.h"
#include "interpreter/EventCode.h"
#include "shell/GameScenes.h"
#include "ui/GameMessage.h"
#include "world/LGD_Player.h"

namespace {

// Every code of the player's table, in its order: the codes the interpreter dispatches on,
// the case lines, and the closing lines of blocks, which do nothing.
constexpr int32_t kCodes[] = {
#define EVENT_CODE(name, number) name,
#include "interpreter/EventCodes.def"
#undef EVENT_CODE
};

// Numbers that mean something somewhere: IDs the game has and lacks, the
// character references, flags, and the ends of the range.
constexpr int32_t kNumbers[] = {0,   1,     2,     3,     4,       5,         6,         7,
                                8,   9,     10,    20,    50,      99,        100,       255,
                                999, 10001, 10002, 10003, 10004,   10005,     100000,    -1,
                                -2,  -100,  65535, 65536, 1 << 24, INT32_MAX, INT32_MIN, 9999999};

const char* const kTexts[] = {"",        "(OFF)",    "Tiles",       "Face",
                              "Missing", "../Tiles", "/etc/passwd", "\\x",
                              "Actor1",  "\x82\xa0", "$",           "Cursor"};

// Passes of the frame loop an input runs for, and the frame ticks it may take in
// all: transitions, a battle's start and waits inside scenes run ticks of their own.
constexpr int kFrames = 12, kMaxTicks = 360;
constexpr int kMaxLines = 48;      // Command lines an input makes.
constexpr int kMaxParams = 24;     // Integer parameters of one line (move routes read many).
constexpr int kRangeLimit = 1000;  // Switch and variable ranges, kept to a sane span.

// Unwinds the frame loop once an input has had its frames; not an error.
struct TFramesSpent {};

class TBytes {
public:
  TBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Empty() const { return m_at >= m_size; }
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  int32_t Word() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
    return int32_t(value);
  }
  // Mostly a number of the table, sometimes any 32 bits.
  int32_t Number() {
    const uint8_t pick = Byte();
    if (pick < 0xE0) return kNumbers[pick % std::size(kNumbers)];
    return Word();
  }
  std::string Text() {
    const uint8_t pick = Byte();
    if (pick < 0xF0) return kTexts[pick % std::size(kTexts)];
    std::string text;
    for (int n = pick & 0x0F; n > 0; --n) text.push_back(char(Byte()));
    return text;
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

TRuxEventScriptList ListOf(TBytes& bytes) {
  TRuxEventScriptList list;
  for (int n = 0; n < kMaxLines && !bytes.Empty(); ++n) {
    TRuxEventScriptLine line;
    const uint8_t pick = bytes.Byte();
    line.Code = pick < 0xF8 ? kCodes[pick % std::size(kCodes)] : bytes.Word();
    const uint8_t shape = bytes.Byte();
    line.Indent = shape & 0x07;
    if (shape & 0x08) line.Text = bytes.Text();
    const int count = bytes.Byte() % (kMaxParams + 1);
    for (int i = 0; i < count; ++i) line.Params.push_back(bytes.Number());
    // A range of switches or variables costs its length on every run; a wide one
    // is slow, not wrong.
    if ((line.Code == ecChangeSwitches || line.Code == ecChangeVariables) && line.Param(0) == 1 &&
        count > 2)
      line.Params[2] =
          std::clamp(line.Params[2], line.Params[1],
                     int32_t(std::min<int64_t>(INT32_MAX, int64_t(line.Params[1]) + kRangeLimit)));
    list.Add(line);
  }
  TRuxEventScriptLine end;
  list.Add(end);
  return list;
}

// The scripter rig's small world with everything the player builds around it:
// the audio (headless), the message window and pool, the nine scenes; and a
// database with a little of everything an event command may name.
struct TEventGame : scriptertest::TScripterRig {
  TEventGame() {
    OrlithAudio = &audio;
    audio.Create();
    audio.InitWave();
    MessageWindow = &window;
    MessagePool = &pool;
    for (int id = 1; id <= 4; ++id)
      dataBase.Player().GetOrCreate(id)->Name = "Actor" + std::to_string(id);
    dataBase.System().StartParty = {1, 2};
    dataBase.System().StartPartyCount = 2;
    for (int id = 1; id <= 3; ++id) {
      dataBase.Skill().GetOrCreate(id)->Name = "Skill" + std::to_string(id);
      dataBase.Status().GetOrCreate(id)->Name = "State" + std::to_string(id);
      dataBase.Switch().GetOrCreate(id)->Name = "S" + std::to_string(id);
      dataBase.Variable().GetOrCreate(id)->Name = "V" + std::to_string(id);
    }
    for (int id = 1; id <= 5; ++id) {
      TRuxItemRecord& item = *dataBase.Item().GetOrCreate(id);
      item.Name = "Item" + std::to_string(id);
      item.Type = uint8_t(id);  // Ordinary, weapon, shield, armour, helmet.
    }
    dataBase.Animation().GetOrCreate(1)->Name = "Flash";
    TRuxMonsterItem& monster = *dataBase.Monster().GetOrCreate(1);
    monster.Name = "Blob";
    monster.MaxHp = 10;
    TRuxMonGroupItem& troop = *dataBase.MonGroup().GetOrCreate(1);
    troop.Name = "Blobs";
    troop.Members.GetOrCreate(1)->MonsterId = 1;
    troop.Members.GetOrCreate(2)->MonsterId = 1;
    troop.Pages.GetOrCreate(1)->Trigger.Flags = TRuxBattleEventTrigger::kTurn;
    dataBase.CommonEvent().GetOrCreate(1)->Name = "Called";
    // Map 2 to go to, then map 1 loaded again for its events: the one that runs
    // the list, and one to refer to.
    WriteMap(2, 10, 8);
    mapTree.GetOrCreate(2)->Name = "Second";
    WriteMap(1, 20, 15);
    AddEvent(2, 3, 3, 0, scriptertest::Script({}));
    AddEvent(1, 6, 6, 0, scriptertest::Script({}));
    // Missing pictures and sounds are named in warnings: a million of them say nothing.
    SetWarningSink([](const std::string&) {});
    saveData->ClearAll();
    CreateScenes(played.game, {});
    // The scenes installed by CreateScenes replace the rig's own field scene.
    draw.OnTickBegin = [this](uint64_t) { Tick(); };
  }

  void Tick() {
    if (++m_ticks > kMaxTicks) throw TFramesSpent{};
    // The keys of this tick, from the input's choice of a pattern.
    static const int kKeys[] = {0,
                                VirtualKey::Enter,
                                VirtualKey::Escape,
                                VirtualKey::Down,
                                VirtualKey::Up,
                                VirtualKey::Left,
                                VirtualKey::Right,
                                0};
    const int key = kKeys[(m_keyPattern >> (3 * (m_ticks % 5))) & 7];
    if (key != m_held && m_held) host.SetKeyDown(m_held, false);
    if (key) host.SetKeyDown(key, true);
    m_held = key;
    input.Sample();
  }

  void Run(const uint8_t* data, size_t size) {
    TBytes bytes(data, size);
    const uint8_t flags = bytes.Byte();
    m_keyPattern = uint32_t(bytes.Byte()) << 8 | bytes.Byte();
    const TRuxEventScriptList list = ListOf(bytes);
    // The same list as common event 1, the troop's page and (below) map event 1's page.
    dataBase.CommonEvent().Get(1).Commands = list;
    dataBase.MonGroup().Get(1).Pages.Get(1).Commands = list;
    dataBase.CommonEvent().Get(1).Trigger = flags & 1 ? 4 : 5;  // Parallel, or called only.

    m_ticks = 0;
    try {
      if (MessagePool) MessagePool->Clear();
      window.Close();
      for (int scene = 0; scene < kSceneCount; ++scene)
        if (TRuxScene* object = SceneObject(scene)) object->Reset();
      saveData->NewGame();
      // The map as saved with the list, since a new game reads the map file again.
      map.Events.Get(1).Pages.Get(1).Commands = list;
      RuxgMap->Events.CreateFromMap();
      OrlithDraw->ScreenBoard()->Brightness = 100;
      RuxgSystem->Scene = TRuxgSystem::kSceneField;
      if (flags & 2) {
        // A battle with the troop: its page runs the list.
        TRuxBattleRequest request;
        request.TroopId = 1;
        request.CanEscape = 1;
        FieldScene->StartBattle(std::move(request));
      } else {
        RuxgScripter->StartList(flags & 4 ? 1 : 0, list, TRuxgListOrigin::MapEvent(1, 1, 1));
      }
      RunFrames();
      Tell("had its passes");
    } catch (const TFramesSpent&) {
      Tell("had its ticks");
    } catch (const EOrlithDrawReset&) {
      Tell("reset");
    } catch (const std::exception& error) {
      // An error with a message ends a game; that is an answer, not a fault.
      Tell(error.what());
    }
    if (m_held) host.SetKeyDown(m_held, false);
    m_held = 0;
  }

  // TALMOR_FUZZ_VERBOSE=1: how each input ended, to read what a finding did.
  void Tell(const std::string& how) const {
    static const bool verbose = std::getenv("TALMOR_FUZZ_VERBOSE") != nullptr;
    if (verbose)
      std::fprintf(stderr, "%s; scene %d, %d ticks, %d frames on the stack\n", how.c_str(),
                   RuxgSystem->Scene, m_ticks, RuxgScripter->Frames.Count());
  }

  // The frame loop of the program, without the title: the current scene's
  // update, its draw now and then, the frame tick. It stops where the game would leave the
  // game for the title or the end.
  void RunFrames() {
    for (int pass = 0; pass < kFrames; ++pass) {
      const int scene = RuxgSystem->Scene;
      if (scene == TRuxgSystem::kSceneTitle || scene == TRuxgSystem::kSceneGameOver) return;
      ++RuxgSystem->FrameCount;
      MultiInput->Poll();
      if (TRuxScene* updated = SceneObject(scene)) updated->Update();
      if (RuxgSystem->Scene != scene) continue;
      // Drawing is most of an input's time: every fourth pass draws.
      if (pass % 4 == 3) {
        if (TRuxScene* current = SceneObject(scene)) current->Draw();
        OrlithDraw->Present();
      }
      OrlithDraw->WaitFrame();
    }
  }

  TOrlithAudio audio{TOrlithAudio::TMode::Headless};
  TRigGame played{draw, input, dataBase, mapTree, map, *saveData};
  TRuxMessageWindow& window = played.messageWindow;
  TRuxMessagePool& pool = played.messagePool;

private:
  int m_ticks = 0;
  int m_held = 0;
  uint32_t m_keyPattern = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One game for the whole run; every input starts a new game in it.
  static TEventGame* const game = new TEventGame;
  game->Run(data, size);
  return 0;
}
