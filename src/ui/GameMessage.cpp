// The message window: placing a page, expanding and typing its text, choices, number
// input, the inn offer, the gold display and closing; and the message queue.
#include "ui/GameMessage.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "data/InputLimits.h"
#include "device/Devices.h"
#include "device/MultiInput.h"
#include "device/OrlithCodePage.h"
#include "device/OrlithDraw.h"
#include "graphics/GR_System.h"
#include "world/LGD_Party.h"
#include "world/LGD_PartyInfo.h"
#include "world/LGD_Player.h"
#include "world/LGD_System.h"
#include "world/SaveData.h"

TRuxMessageWindow* MessageWindow = nullptr;
TRuxMessagePool* MessagePool = nullptr;

namespace {

constexpr int kLineHeight = 16;
constexpr int kTextTop = 8;
constexpr int kMaxSpeed = 20;
constexpr int kShortPause = 15, kLongPause = 60;
// The last pen positions that are still drawn: a face takes 72 pixels of the line.
constexpr int kLastX = 298, kLastXWithFace = 226;
constexpr int kGoldX = 232, kGoldWidth = 88, kGoldHeight = 32;
// Digits a number input offers at most: more than the window's width holds. A game
// may ask for millions (the command's count is a 32-bit number), which the window
// would otherwise build and draw every frame.
constexpr int32_t kMaxNumberDigits = 32;

int OfferedDigits(int32_t numberDigits) { return std::clamp(numberDigits, 0, kMaxNumberDigits); }

bool Bit(uint16_t buttons, int button) { return (buttons >> button) & 1u; }

// The name shown for "\N[n]", as the game has it now; 0 stands for the party's leader.
std::string ActorName(const TRuxgSaveData& state, int32_t id) {
  const TRuxgPartyInfo& party = state.PartyInfo();
  if (id == 0 && party.MemberCount > 0) id = party.MemberID(0);
  return state.Player().Get(id).GetName();
}

}  // namespace

int32_t ReadBracketNumber(std::string_view text, size_t& position) {
  if (position >= text.size() || text[position] != '[') return -1;
  size_t end = text.find(']', position + 1);
  const bool closed = end != std::string_view::npos;
  if (!closed) end = text.size();
  const std::string_view inside = text.substr(position + 1, end - position - 1);
  position = closed ? end + 1 : end;

  // The longest leading part that is a 32-bit integer: digits stop at the first one
  // that would leave the range.
  size_t i = 0;
  const bool negative = !inside.empty() && inside[0] == '-';
  if (negative) i = 1;
  int64_t value = 0;
  bool any = false;
  const int64_t limit = negative ? -int64_t{std::numeric_limits<int32_t>::min()}
                                 : int64_t{std::numeric_limits<int32_t>::max()};
  for (; i < inside.size() && inside[i] >= '0' && inside[i] <= '9'; ++i) {
    const int64_t next = value * 10 + (inside[i] - '0');
    if (next > limit) break;
    value = next;
    any = true;
  }
  if (!any) return -1;
  return static_cast<int32_t>(negative ? -value : value);
}

// ---- TRuxMessageWindow ----

TRuxMessageWindow::TRuxMessageWindow(const TRuxWindowParts& parts, bool testPlay)
    : TRuxWindow(parts),
      GoldWindow(parts, parts.State().PartyInfo().Gold),
      m_gold(parts.State().PartyInfo().Gold),
      m_testPlay(testPlay) {
  Position = Parts.System().MessagePosition;
}

bool TRuxMessageWindow::FaceShown() const { return Parts.System().FaceVisible(); }

bool TRuxMessageWindow::FaceOnLeft() const { return FaceShown() && Parts.System().FaceRight == 0; }

void TRuxMessageWindow::Open() {
  // The list layout of a page: one column, no items yet, a margin for the choice cursor.
  Columns = 1;
  if (Parts.System().Scene != TRuxgSystem::kSceneField) {
    Position = 2;
    TRuxWindow::Open(0, 2 * kHeight, kWidth, kHeight, false);
    WindowSheet.Transparent = false;
  } else {
    // Events may set any place; it is multiplied into the window's top.
    Position = InputLimits::Position(Parts.System().MessagePosition);
    if (Parts.System().MessageAvoidPlayer) {
      const int partyY = Parts.State().Party().ScreenY();
      if (partyY <= 112) Position = 2;
      if (partyY >= 152) Position = 0;
    }
    TRuxWindow::Open(0, Position * kHeight, kWidth, kHeight, !Continued);
    Continued = true;
    WindowSheet.Transparent = false;
    if (Parts.System().MessageTransparent == 1) {
      // Only text and face show; the frame copy stays opaque so that restoring a cell
      // from it clears what was there.
      WindowSheet.FillRect(WindowSheet.GetRect(), 0);
      FrameSheet.FillRect(FrameSheet.GetRect(), 0);
      WindowSheet.Transparent = true;
    }
  }
  ItemCount = 0;
  LeftMargin = 14;
  ItemWidth = Width - 28;

  Lines.clear();
  TypeLine = TypePos = TypeX = TextColor = TypeWait = 0;
  CancelChoice = NumberValue = NumberDigits = NumberVariable = 0;
  TextSpeed = 1;
  WaitForKey = CloseWithoutKey = InnPending = false;
  ResultSlot.Reset();
}

void TRuxMessageWindow::AddLine(std::string_view text) {
  if (LineCount() >= kMaxLines) return;
  if (Lines.empty() && text.substr(0, 2) == "\\$") ShowGold();

  const TOrlithCodePage& codePage = GameCodePage();
  std::string line;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (codePage.IsLeadByte(byte)) {
      const size_t length = size_t(codePage.CharLength(text, i));
      line.append(text.substr(i, length));
      i += length;
      continue;
    }
    if (byte == '\\' && i + 1 < text.size()) {
      const char code = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
      size_t position = i + 2;
      if (code == 'N') {
        line += ActorName(Parts.State(), ReadBracketNumber(text, position));
        i = position;
        continue;
      }
      if (code == 'V') {
        line += std::to_string(Parts.System().GetVariable(ReadBracketNumber(text, position)));
        i = position;
        continue;
      }
      if (code == '\\') {  // Typed later as one backslash.
        line += "\\\\";
        i += 2;
        continue;
      }
      if (code == '_') {
        line += TRuxSystemGraphic::kThinSpace;
        i += 2;
        continue;
      }
    }
    // Typing-time codes keep their backslash; the next character is handled afresh.
    line += static_cast<char>(byte);
    ++i;
  }
  Lines.push_back(std::move(line));
}

void TRuxMessageWindow::AddChoice(std::string_view text) {
  if (ItemCount == 0) TopMargin = LineCount() * kLineHeight + kTextTop;
  AddLine("  " + std::string(text));
  ++ItemCount;
}

void TRuxMessageWindow::ShowGold() {
  if (Parts.System().Scene != TRuxgSystem::kSceneField) return;
  if (GoldWindow.IsOpen() && !GoldWindow.IsClosing()) return;
  const int y = Position == 0 ? 240 - kGoldHeight : 0;
  if (GoldWindow.CloseStep == 1) {
    GoldWindow.Close();
    GoldWindow.OpenAndRefresh(kGoldX, y, kGoldWidth, kGoldHeight, false);
  } else {
    GoldWindow.OpenAndRefresh(kGoldX, y, kGoldWidth, kGoldHeight, true);
  }
}

void TRuxMessageWindow::StartClosing() {
  GoldWindow.StartClosing();
  TRuxWindow::StartClosing();
  if (Parts.System().Scene == TRuxgSystem::kSceneBattle) Close();
}

void TRuxMessageWindow::Close() {
  Lines.clear();
  GoldWindow.Close();
  Continued = false;
  TRuxWindow::Close();
}

void TRuxMessageWindow::Update() {
  if (!IsVisible()) return;
  TRuxWindow::Update();
  GoldWindow.Update();
  if (OpenStep < 8) return;  // Opening, closing, or closed just now.
  if (TypeWait > 0) {
    --TypeWait;
    return;
  }
  if (WaitForKey) {
    const uint16_t trigger = Parts.Input().Trigger();
    if (!Bit(trigger, InputButton::Decision) && !Bit(trigger, InputButton::Cancel)) return;
    WaitForKey = false;
  }
  if (!TextComplete()) {
    Type();
    return;
  }
  TakeInput();
}

void TRuxMessageWindow::Type() {
  const TOrlithCodePage& codePage = GameCodePage();
  // Test play: Shift held types at once. "\>" sets it to the end of its line only.
  const auto shiftTyping = [this] {
    return m_testPlay && Bit(Parts.Input().Press(), InputButton::Shift);
  };
  bool instant = shiftTyping();
  while (TypeLine < LineCount()) {
    const std::string& line = Lines[size_t(TypeLine)];
    const size_t length = line.size();
    if (TypePos == 0) instant = shiftTyping();
    size_t position = size_t(TypePos);

    while (position < length && line[position] == '\\') {
      const char code = position + 1 < length ? line[position + 1] : '\0';
      if (code == 'C' || code == 'c' || code == 'S' || code == 's') {
        position += 2;
        const int32_t n = ReadBracketNumber(line, position);
        if (code == 'C' || code == 'c') {
          if (n >= 0 && n < TRuxSystemGraphic::kColorCount) TextColor = n;
        } else {
          TextSpeed = std::clamp(n, 1, kMaxSpeed);
        }
        continue;  // No frame is spent on colour and speed.
      }
      if (code == '\\') {  // A doubled backslash prints the second one.
        ++position;
        break;
      }
      switch (code) {
      case '!': WaitForKey = true; break;
      case '$': ShowGold(); break;
      case '.':
        if (!instant) TypeWait = kShortPause;
        break;
      case '|':
        if (!instant) TypeWait = kLongPause;
        break;
      case '>': instant = true; break;
      case '<': instant = false; break;
      case '^': CloseWithoutKey = true; break;
      default: break;
      }
      if (WaitForKey) FrameCounter = 0;  // The next-page arrow starts in its visible phase.
      position += 2;
      if (!instant) {
        TypePos = int32_t(position);
        TypeWait = std::max(TypeWait, TextSpeed - 1);
        return;
      }
    }

    // One glyph group: a double-byte character (in UTF-8 a character of its lead byte's
    // length); at speed 1 two single-byte characters; "$" with the character after it (a
    // symbol, or "$$" for the dollar sign).
    size_t group = 0;
    if (position < length) {
      const auto first = static_cast<uint8_t>(line[position]);
      group = position + 1 < length ? 2 : 1;
      if (codePage.IsLeadByte(first)) {
        group = size_t(codePage.CharLength(line, position));
      } else if (group == 2) {
        const auto second = static_cast<uint8_t>(line[position + 1]);
        if (codePage.IsLeadByte(second) || second == '\\' || (second == '$' && first != '$') ||
            (TextSpeed > 1 && first != '$'))
          group = 1;
      }
      const std::string_view glyphs = std::string_view(line).substr(position, group);
      const int limit = FaceShown() ? kLastXWithFace : kLastX;
      if (TypeX <= limit)
        DrawText(TypeX + (FaceOnLeft() ? 80 : 8), TypeLine * kLineHeight + kTextTop, true,
                 TextColor, glyphs);
      TypeX += 6 * int(group);
      if (glyphs == "$$") TypeX -= 6;
      TypeX -= 3 * int(std::count(glyphs.begin(), glyphs.end(), TRuxSystemGraphic::kThinSpace));
      position += group;
    }
    TypePos = int32_t(position);

    if (position >= length) {
      TypePos = 0;
      TypeX = 0;
      ++TypeLine;
    }
    if (TextComplete()) {
      FrameCounter = 0;
      if (ItemCount > 0) {
        if (FaceShown()) {
          ItemWidth = Width - 100;
          LeftMargin = Parts.System().FaceRight ? 14 : 86;
        }
        SetCursorActive(true);
      }
      TypeWait = 1;
      return;
    }
    if (instant) continue;
    if (TextSpeed >= 2) TypeWait = std::max(TypeWait, int32_t(group) * TextSpeed / 2);
    return;
  }
}

void TRuxMessageWindow::TakeInput() {
  const uint16_t trigger = Parts.Input().Trigger();
  const bool decision = Bit(trigger, InputButton::Decision);
  const bool cancel = Bit(trigger, InputButton::Cancel);

  if (!CursorActive && NumberDigits > 0) {
    Columns = ItemCount = OfferedDigits(NumberDigits);
    LeftMargin = FaceOnLeft() ? 92 : 20;
    TopMargin = LineCount() * kLineHeight + kTextTop;
    ItemWidth = 6;
    ColumnWidth = 12;
    SetCursorActive(true);
  }
  if (!CursorActive) {  // A plain message.
    if (CloseWithoutKey || decision || cancel) StartClosing();
    return;
  }
  if (NumberDigits > 0) {
    EditNumber();
    if (decision) {
      Parts.System().PlaySystemSound(ssDecision);
      Parts.System().SetVariable(NumberVariable, NumberValue);
      StartClosing();
    }
    return;
  }
  if (decision) {
    if (InnPending && Index == 0 && m_gold < InnPrice) {
      Parts.System().PlaySystemSound(ssBuzzer);
      return;
    }
    Parts.System().PlaySystemSound(ssDecision);
    ResultSlot.Write(uint8_t(Index));
    StartClosing();
  }
  if (cancel && CancelChoice > 0) {
    Parts.System().PlaySystemSound(ssCancel);
    ResultSlot.Write(uint8_t(CancelChoice - 1));
    StartClosing();
  }
}

std::string TRuxMessageWindow::PaddedNumber() const {
  std::string text = std::to_string(NumberValue);
  if (text.size() < size_t(OfferedDigits(NumberDigits)))
    text.insert(0, size_t(OfferedDigits(NumberDigits)) - text.size(), '0');
  return text;
}

void TRuxMessageWindow::EditNumber() {
  std::string text = PaddedNumber();
  if (Index < 0 || size_t(Index) >= text.size()) return;
  int digit = text[size_t(Index)] - '0';
  const auto change = [&](int next) {
    Parts.System().PlaySystemSound(ssCursor);
    digit = next;
    text[size_t(Index)] = char('0' + digit);
    // Ten digits can pass the 32-bit range: the value stops at its largest.
    int64_t value = 0;
    for (char c : text)
      value = std::min<int64_t>(value * 10 + (c - '0'), std::numeric_limits<int32_t>::max());
    NumberValue = static_cast<int32_t>(value);
  };
  const uint16_t repeat = Parts.Input().Repeat();
  if (Bit(repeat, InputButton::Down)) change((digit + 9) % 10);
  if (Bit(repeat, InputButton::Up)) change((digit + 1) % 10);
}

void TRuxMessageWindow::Draw() {
  if (IsVisible() && NumberDigits > 0 && CursorActive) {
    ComposeItem(Index, true);
    ContentSheet.FillRect(GetItemRect(Index), 0);
    const std::string text = PaddedNumber();
    const int y = LineCount() * kLineHeight + kTextTop;
    for (size_t i = 0; i < text.size(); ++i)
      DrawText(LeftMargin + 12 * int(i), y, true, 0, text.substr(i, 1));
  }
  TRuxWindow::Draw();
  TOrlithBoard* board = Parts.Draw().ScreenBoard();
  if (board && IsVisible() && OpenStep == 8 && !IsClosing()) {
    if (FaceShown()) {
      TOrlithSheet& face = Parts.System().FaceSheet;
      board->Draw(X + (Parts.System().FaceRight ? 256 : 16), Y + 16, face.GetRect(), face);
    }
    if (!CursorActive && NumberDigits == 0 && (FrameCounter / 20) % 2 == 0 &&
        (TextComplete() || WaitForKey) && !CloseWithoutKey)
      Graphic.DrawDownArrow(*board, X + Width / 2 - 8, Y + Height - 8);
  }
  GoldWindow.Draw();
}

// ---- TRuxMessagePool ----

std::string TRuxMessagePool::Pop() {
  if (Lines.empty()) return {};
  std::string line = std::move(Lines.front());
  Lines.pop_front();
  return line;
}
