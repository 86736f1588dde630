// The base of the nine scenes: the boards of a transition and the helpers that run
// frames while a scene blocks (fades, flashes, transitions).
#pragma once

#include <memory>

#include "device/OrlithSheet.h"

class TRuxScene {
public:
  TRuxScene();
  virtual ~TRuxScene() = default;
  TRuxScene(const TRuxScene&) = delete;
  TRuxScene& operator=(const TRuxScene&) = delete;

  // Returns the scene to the state of one not yet entered.
  virtual void Reset();
  // Draws the scene's whole current picture onto the screen board; never presents or
  // waits. Called only while the screen board exists.
  virtual void Draw() = 0;
  // One frame of the scene; called by the frame loop while the scene is current.
  virtual void Update() = 0;
  // The field scene asks to be drawn even while the frame clock lags.
  virtual bool ForcesDraw() const { return false; }

  // One frame without update: draw and present unless the clock lags, then wait.
  void IdleFrame();
  void FadeIn(double step);
  void FadeOut(double step);
  // White twice, falling back each time over ten frames.
  void FlashScreen();
  // Shows the scene's current picture with one of the twenty transitions.
  void ShowScreen(int transition);
  // Erases to black with one of the twenty transitions; brightness is 0 afterwards.
  void EraseScreen(int transition);

protected:
  TOrlithBoard OldScreen;
  TOrlithBoard NewScreen;

private:
  void RunTransition(bool showing, int transition);
  void CrossFade();
  // Draw, Present and Flush: how every blocking helper ends.
  void Finish();
};

inline constexpr int kSceneCount = 9;

// The scene object of a Scene number; null for numbers outside 0..8 and for scenes the
// program does not have, which run no update and draw nothing.
TRuxScene* SceneObject(int scene);
// Installs a scene object (the shell's CreateScenes, tests, and scenes built apart).
void SetSceneObject(int scene, std::unique_ptr<TRuxScene> object);

// Where transition 16 zooms: the hook moves the focus from the screen centre to the
// player character's screen position while the field scene is current. The shell sets
// it with the scenes; without it the screen centre is used.
extern void (*PlayerScreenPosition)(int& x, int& y);
