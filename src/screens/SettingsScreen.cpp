// The player's settings screen, drawn with the game's own system graphic and font.
#include "screens/SettingsScreen.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "device/OrlithDraw.h"
#include "device/OrlithHost.h"
#include "graphics/GR_System.h"
#include "ui/GameWindows.h"

namespace {

// The list and the help window stack to 208 + 32 = 240 pixels.
constexpr int kListHeight = 208;
constexpr int kHelpHeight = 32;
constexpr int kFrameMs = 16;
// Held arrows repeat after this many screen frames, then every kRepeatEvery.
constexpr int kRepeatAfter = 24, kRepeatEvery = 4;
// Gamepad buttons come to HandleKey as -1 - button.
constexpr int PadKey(int button) { return -1 - button; }

// In the same order as PadSet: 0 decision, 1 cancel, 2 fast-forward.
const char* const kPadRowNames[] = {"Pad decision", "Pad cancel", "Pad fast-fwd"};

// Characters of the font's half width that fit on a row after the label column.
constexpr size_t kValueChars = 34;

// Left-aligned label in a column of 14 characters, then the value.
std::string Row(const std::string& label, const std::string& value) {
  std::string text = label;
  // Pads to 14 characters but always leaves at least one space. "Window size" (11) grows to 14; a
  // 14-character label grows to 15.
  text.resize(std::max<size_t>(text.size() + 1, 14), ' ');
  return text + value;
}

// Names joined by spaces; as many as fit, then how many more there are ("+2").
std::string NameList(const std::vector<std::string>& names) {
  if (names.empty()) return "-";
  std::string text;
  for (size_t shown = 0; shown < names.size(); ++shown) {
    const std::string longer = text.empty() ? names[shown] : text + " " + names[shown];
    const size_t after = names.size() - shown - 1;
    // Room kept for " +N" when names remain. With 3 names still to come the tail is 2 + 1 = 3.
    const size_t tail = after ? 2 + std::to_string(after).size() : 0;  // " +N"
    // The first name is always shown, even if it is too long. With three 20-character names, the
    // second makes 41 > 34, so the result is the first name followed by " +2".
    if (shown > 0 && longer.size() + tail > kValueChars)
      return text + " +" + std::to_string(names.size() - shown);
    text = longer;
  }
  return text;
}

std::string ActionLabel(int action) {
  // Indexed by action, in the order of the key rows from rFirstKey.
  static const char* const kLabels[] = {"Down",   "Left",  "Right", "Up",           "Decision",
                                        "Cancel", "Shift", "Ctrl",  "Fast-forward", "Screenshot"};
  return kLabels[action];
}

uint32_t* PadSet(TPlayerSettings& settings, int which) {
  uint32_t* const sets[] = {&settings.PadDecision, &settings.PadCancel, &settings.PadFastForward};
  return sets[which];
}

// The list of settings: its items are the screen's rows.
class TSettingsList final : public TRuxWindow {
public:
  TSettingsList(const TRuxWindowParts& parts, const TSettingsScreen& screen)
      : TRuxWindow(parts), m_screen(screen) {}
  // The list holds a reference to the screen, so the screen must outlive it; Run keeps the list
  // local.
  void DrawItem(int x, int y, int index) override {
    DrawText(x, y, false, 0, m_screen.RowText(index));
  }

private:
  const TSettingsScreen& m_screen;
};

// Collects the window's key presses while the screen runs.
struct TKeyQueue final : TOrlithHostListener {
  std::deque<int> Keys;
  bool Closed = false;
  // The repeat flag is ignored; held arrows are repeated by Run itself.
  void OnKeyDown(int key, bool) override { Keys.push_back(key); }
  void OnCloseRequest() override { Closed = true; }
  void OnExpose() override {}
};

}  // namespace

TSettingsScreen::TSettingsScreen(const TRuxWindowParts& parts, TOrlithHost& host,
                                 TPlayerSettings& settings,
                                 std::function<void(const TPlayerSettings&)> apply)
    : m_parts(parts),
      m_draw(parts.Draw()),
      m_host(host),
      m_settings(settings),
      m_apply(std::move(apply)) {}

// The fixed rows come first, then one row per key action, then one per gamepad set. Any other row
// yields an empty string.
std::string TSettingsScreen::RowText(int row) const {
  const TPlayerSettings& s = m_settings;
  switch (row) {
  case rScale: return Row("Window size", std::to_string(s.WindowScale) + "x");
  case rFullScreen: return Row("Full screen", s.FullScreen.value_or(false) ? "on" : "off");
  case rFilter: return Row("Scaling", s.Smooth ? "smooth" : "sharp");
  case rMusic: return Row("Music volume", std::to_string(s.MusicVolume) + "%");
  case rSound: return Row("Sound volume", std::to_string(s.SoundVolume) + "%");
  case rSpeed: return Row("Fast speed", std::to_string(s.FastForwardSpeed) + "x");
  case rDefaults: return "Default keys and buttons";
  case rClose: return "Close";
  default: break;
  }
  if (row >= rFirstKey && row < rFirstPad) {
    std::vector<std::string> keys;
    // A 0 entry is an empty key slot and is skipped.
    for (int key : s.Keys[row - rFirstKey])
      if (key != 0) keys.push_back(KeyName(key));
    return Row(ActionLabel(row - rFirstKey), NameList(keys));
  }
  if (row >= rFirstPad && row < rDefaults) {
    // The const_cast only lets PadSet be reused; the set is only read here.
    const uint32_t* set = PadSet(const_cast<TPlayerSettings&>(s), row - rFirstPad);
    std::vector<std::string> buttons;
    for (int button = 0; button < PadButton::kCount; ++button)
      if (*set & (1u << button)) buttons.push_back(PadButtonName(button));
    return Row(kPadRowNames[row - rFirstPad], NameList(buttons));
  }
  return {};
}

// Delta is -1 or 1. Volumes move in steps of 10 and are clamped, so 95 + 10 gives 100. Full screen
// and scaling flip whatever the sign. Other rows return without applying.
void TSettingsScreen::Change(int delta) {
  TPlayerSettings& s = m_settings;
  switch (m_index) {
  case rScale:
    // The upper bound stays at least 1 even when the host reports 0.
    s.WindowScale = std::clamp(s.WindowScale + delta, 1, std::max(1, m_host.LargestWindowScale()));
    break;
  case rFullScreen: s.FullScreen = !s.FullScreen.value_or(false); break;
  case rFilter: s.Smooth = !s.Smooth; break;
  case rMusic: s.MusicVolume = std::clamp(s.MusicVolume + 10 * delta, 0, 100); break;
  case rSound: s.SoundVolume = std::clamp(s.SoundVolume + 10 * delta, 0, 100); break;
  case rSpeed:
    s.FastForwardSpeed = std::clamp(s.FastForwardSpeed + delta, TPlayerSettings::kMinSpeed,
                                    TPlayerSettings::kMaxSpeed);
    break;
  default: return;
  }
  if (m_apply) m_apply(s);
}

// Returns false to close the screen, and true to keep it open.
bool TSettingsScreen::HandleKey(int key) {
  using namespace VirtualKey;
  if (m_capturing) {
    // The next key (or button) goes onto the row's action, or off it when it was there.
    m_capturing = false;
    // The player's fixed keys (F1 also stands for the gamepad's Back) keep their one task.
    const bool fixed = key == F1 || key == F4 || key == F5 || key == F12;
    // Key rows take only positive keys; gamepad rows take only negative ones.
    if (m_index < rFirstPad && key > 0 && !fixed) {
      auto& keys = m_settings.Keys[m_index - rFirstKey];
      if (auto found = std::find(keys.begin(), keys.end(), key); found != keys.end()) {
        *found = 0;
        // The remaining keys move forward in their order, with the zeros at the end. Free slots
        // therefore stay last, and find(0) fills the first one.
        std::stable_partition(keys.begin(), keys.end(), [](int k) { return k != 0; });
      } else if (auto free = std::find(keys.begin(), keys.end(), 0);
                 free != keys.end() && !KeyName(key).empty()) {
        *free = key;
      }
    } else if (m_index >= rFirstPad && key < 0) {
      *PadSet(m_settings, m_index - rFirstPad) ^= 1u << (-1 - key);
    } else {
      return true;  // A key for a gamepad row, or the other way round: nothing changes.
    }
    if (m_apply) m_apply(m_settings);
    return true;
  }
  const bool decision = key == Space || key == Enter || key == PadKey(PadButton::A);
  const bool cancel = key == Escape || key == F1 || key == PadKey(PadButton::B);
  // Cancel is checked before anything else, so Escape or F1 close the screen from any row.
  if (cancel) return false;
  // Wraps around: Up on row 0 goes to the last row.
  if (key == Up) m_index = (m_index + kRowCount - 1) % kRowCount;
  if (key == Down) m_index = (m_index + 1) % kRowCount;
  if (key == Left || key == Right) Change(key == Left ? -1 : 1);
  if (decision) {
    if (m_index == rClose) return false;
    // Only the keys and gamepad sets are reset; size, volumes and speed stay as they are.
    if (m_index == rDefaults) {
      const TPlayerSettings defaults;
      m_settings.Keys = defaults.Keys;
      m_settings.PadDecision = defaults.PadDecision;
      m_settings.PadCancel = defaults.PadCancel;
      m_settings.PadFastForward = defaults.PadFastForward;
      if (m_apply) m_apply(m_settings);
    } else if (m_index >= rFirstKey && m_index < rDefaults) {
      m_capturing = true;
    } else {
      // Decision on a value row acts like Right.
      Change(1);
    }
  }
  return true;
}

// The screen's pixels and brightness are copied and put back on exit, so the game's picture is
// left as it was found. Each frame draws, sleeps, gathers keys from events, held arrows, gamepad
// buttons and the stick, then handles them in order.
void TSettingsScreen::Run() {
  TOrlithBoard* board = m_draw.ScreenBoard();
  if (!board) return;
  const size_t pixelCount = size_t(board->Width()) * board->Height();
  const std::vector<uint16_t> saved(board->Pixels(), board->Pixels() + pixelCount);
  const int savedBrightness = board->Brightness;
  // Full brightness keeps the screen readable even over a faded picture.
  board->Brightness = 100;

  TSettingsList list(m_parts, *this);
  list.Open(0, 0, TOrlithBoard::kScreenWidth, kListHeight, false);
  list.ItemCount = kRowCount;
  TRuxHelpWindow help(m_parts);
  help.Open(0, kListHeight, TOrlithBoard::kScreenWidth, kHelpHeight, false);

  TKeyQueue queue;
  uint32_t padBefore = m_host.ReadPadButtons();
  int stickBefore = 0;
  int heldKey = 0, heldFrames = 0;
  bool open = true;
  while (open) {
    // Drawn first: the screen shows even when keys typed ahead close it at once.
    m_top = std::clamp(m_top, m_index - list.PageRows + 1, m_index);
    list.TopRow = m_top;
    list.Index = m_index;
    list.Refresh();
    list.SetCursorVisible(true);
    // Set as it is: the help window's thin spaces would glue these words together.
    const std::string helpText =
        m_capturing ? (m_index < rFirstPad ? "Press a key: added, or taken off if it is there"
                                           : "Press a gamepad button: added, or taken off")
                    : "Arrows: choose, change  Enter: set key  Esc: close";
    if (help.Text != helpText) {
      help.Text = helpText;
      help.Refresh();
    }
    list.FrameCounter = 0;  // The scroll arrows stay shown.
    list.Draw();
    help.Draw();
    m_draw.Present();
    m_host.Sleep(kFrameMs);

    m_host.ProcessEvents(queue);
    if (queue.Closed || !m_draw.ScreenBoard()) break;
    // Arrows held down repeat; the gamepad's stick and buttons act on their edges.
    int held = 0;
    // When several arrows are held, the last one in this list wins.
    for (int key : {VirtualKey::Up, VirtualKey::Down, VirtualKey::Left, VirtualKey::Right})
      if (m_host.IsKeyDown(key)) held = key;
    // The first press comes through OnKeyDown. Repeats are added on held frames 24, 28, 32 and so
    // on.
    heldFrames = held == heldKey ? heldFrames + 1 : 0;
    heldKey = held;
    if (held && heldFrames >= kRepeatAfter && heldFrames % kRepeatEvery == 0)
      queue.Keys.push_back(held);
    const uint32_t pad = m_host.ReadPadButtons();
    for (int button = 0; button < PadButton::kCount; ++button)
      if ((pad & ~padBefore) & (1u << button)) queue.Keys.push_back(PadKey(button));
    padBefore = pad;
    TOrlithJoystick stick;
    int direction = 0;
    if (m_host.ReadJoystick(stick)) {
      // Later tests override earlier ones, so a sideways tilt wins over a vertical one.
      if (stick.Y < 16384) direction = VirtualKey::Up;
      if (stick.Y > 49151) direction = VirtualKey::Down;
      if (stick.X < 16384) direction = VirtualKey::Left;
      if (stick.X > 49151) direction = VirtualKey::Right;
    }
    // The stick adds a key only when its direction changes, and never during a capture.
    if (direction != 0 && direction != stickBefore && !m_capturing) queue.Keys.push_back(direction);
    stickBefore = direction;
    // Handling stops at the first key that closes the screen; keys after it are dropped with the
    // queue.
    while (open && !queue.Keys.empty()) {
      open = HandleKey(queue.Keys.front());
      queue.Keys.pop_front();
    }
  }
  if (TOrlithBoard* after = m_draw.ScreenBoard()) {
    std::copy(saved.begin(), saved.end(), after->Pixels());
    after->Brightness = savedBrightness;
    m_draw.Present();
  }
  m_draw.ResetTiming();
  // A close request from the window is passed on only after the picture has been restored.
  if (queue.Closed) m_draw.Close();
}
