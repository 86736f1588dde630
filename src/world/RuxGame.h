// The running game: the parts one game is played with. The shell builds it once the
// parts exist (a test rig builds its own) and hands it to every part that works on
// them, through its constructor or its calls. It owns none of them: whoever builds it
// keeps each part alive for as long as the game is used, so every accessor returns a
// part that is there.
//
// It names parts of higher floors (the message window, the scenes) only by declaration:
// a unit may use a part only where its floor may include that part's header.
#pragma once

#include <stdexcept>

class TOrlithDraw;
class TMultiInput;
class TOrlithAudio;
class TRuxDataBase;
class TRuxMapTree;
class TRuxMap;
class TRuxgSaveData;
class TRuxMessagePool;
class TRuxMessageWindow;
class TRuxFieldControl;
class TRuxBattleScene;

class TRuxGame final {
public:
  TRuxGame(TOrlithDraw& draw, TMultiInput& input, TOrlithAudio& audio, TRuxDataBase& dataBase,
           TRuxMapTree& mapTree, TRuxMap& map, TRuxgSaveData& state, TRuxMessagePool& messagePool,
           TRuxMessageWindow& messageWindow)
      : m_draw(draw),
        m_input(input),
        m_audio(audio),
        m_dataBase(dataBase),
        m_mapTree(mapTree),
        m_map(map),
        m_state(state),
        m_messagePool(messagePool),
        m_messageWindow(messageWindow) {}
  TRuxGame(const TRuxGame&) = delete;
  TRuxGame& operator=(const TRuxGame&) = delete;

  // The devices.
  TOrlithDraw& Draw() const { return m_draw; }
  TMultiInput& Input() const { return m_input; }
  TOrlithAudio& Audio() const { return m_audio; }
  // The game's files: the database, the map tree and the map the party is on (one
  // object, read again on each change of map).
  TRuxDataBase& DataBase() const { return m_dataBase; }
  TRuxMapTree& MapTree() const { return m_mapTree; }
  TRuxMap& Map() const { return m_map; }
  // The game state: every record a save holds.
  TRuxgSaveData& State() const { return m_state; }
  // The message pool and the window that shows it.
  TRuxMessagePool& MessagePool() const { return m_messagePool; }
  TRuxMessageWindow& MessageWindow() const { return m_messageWindow; }

  // The scenes are built with the game, so they join it afterwards, once, before it
  // runs; asking for one before then is a fault of the builder. The floors below the
  // field scene see it as what they may ask of it (world/FieldControl.h).
  void SetScenes(TRuxFieldControl& field, TRuxBattleScene& battle) {
    m_field = &field;
    m_battle = &battle;
  }
  TRuxFieldControl& Field() const { return *Present(m_field); }
  TRuxBattleScene& Battle() const { return *Present(m_battle); }

private:
  template <class T>
  static T* Present(T* scene) {
    if (!scene) throw std::logic_error("the running game has no scenes yet");
    return scene;
  }

  TOrlithDraw& m_draw;
  TMultiInput& m_input;
  TOrlithAudio& m_audio;
  TRuxDataBase& m_dataBase;
  TRuxMapTree& m_mapTree;
  TRuxMap& m_map;
  TRuxgSaveData& m_state;
  TRuxMessagePool& m_messagePool;
  TRuxMessageWindow& m_messageWindow;
  TRuxFieldControl* m_field = nullptr;
  TRuxBattleScene* m_battle = nullptr;
};
