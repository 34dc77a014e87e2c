#pragma once
#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/ref.h"

// The one level object of a level scene: its number, its game state, and its single ending.
class Level : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Level")
  // Clears the event channel before anything of the level subscribes.
  int ExecutionOrder() const override { return -900; }

  enum class GameState { Started = 0, Playing = 1, Failed = 2, Finished = 3 };

  // The level of the loaded scene.
  static Platform::Ref<Level> current;

  GameState state = GameState::Started;
  int number = 0;
  Platform::CallbackList OnStart, OnPlay, OnFinish, OnFail;

  operator int() const { return number; }

  // Loads scene 0 again, whatever the state.
  void Reload();
  // Ends a level in play with success: stores the next level number.
  void Finish();
  // Ends a level in play with failure: stores the same level number again.
  void Fail();

 protected:
  void OnCreated() override;
  void BeforeFirstFrame() override;
  void OnFrame() override;
};
