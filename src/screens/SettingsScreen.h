// The player's settings screen, opened with F1 over any scene: the game stands still
// behind it (no frame tick passes) and goes on from the same frame when it closes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/PlayerSettings.h"
#include "ui/GameWindows.h"

class TOrlithDraw;
class TOrlithHost;

class TSettingsScreen {
public:
  // The rows of the screen, top to bottom.
  enum TRow {
    rScale,
    rFullScreen,
    rFilter,
    rMusic,
    rSound,
    rSpeed,
    rFirstKey,                                              // One row per action's keys...
    rFirstPad = rFirstKey + TPlayerSettings::kActionCount,  // ...then the gamepad's three.
    rDefaults = rFirstPad + 3,
    rClose,
    kRowCount
  };

  // Everything must outlive the screen; it draws with the parts' system graphic onto
  // their display. `apply` is called with the settings after every change, so that each
  // is seen (and heard) at once.
  TSettingsScreen(const TRuxWindowParts& parts, TOrlithHost& host, TPlayerSettings& settings,
                  std::function<void(const TPlayerSettings&)> apply);

  // Shows the screen until it is closed (Escape, F1, the gamepad's B, or its last row),
  // then puts the game's picture back. Raises nothing; a window closed meanwhile ends the
  // screen and leaves the display to end the program.
  void Run();

  // One key (or gamepad button, as -1 - PadButton) handled as the screen would: for tests
  // and for Run. Returns false once the screen is to close.
  bool HandleKey(int key);
  // The text of a row as shown.
  std::string RowText(int row) const;
  int Index() const { return m_index; }
  // Waiting for the key or gamepad button to bind to the row under the cursor.
  bool Capturing() const { return m_capturing; }

private:
  void Change(int delta);
  void Draw();

  TRuxWindowParts m_parts;
  TOrlithDraw& m_draw;
  TOrlithHost& m_host;
  TPlayerSettings& m_settings;
  std::function<void(const TPlayerSettings&)> m_apply;
  int m_index = 0;
  int m_top = 0;
  bool m_capturing = false;
};
