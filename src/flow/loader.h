#pragma once
#include <string>

#include "platform/component.h"
#include "platform/ref.h"

// Owns the player's progress in the store: reads the level number, picks the level's scene, stores the
// next number when a level ends and reloads.
class Loader : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Loader")
  // Registers before any level object reads the level number.
  int ExecutionOrder() const override { return -1000; }

  // The registered loader (the first live one created).
  static Platform::Ref<Loader> loader;

  std::string levelStoreKey = "Level.027!4#";
  int levelCount = 1;
  bool isLoaded = false;

  // The level number stored under the registered loader's key; 1 when none is stored.
  static int LevelNumber();
  // Loads scene 0 of the build's list, replacing all loaded scenes, at the end of the frame.
  static void Reload();
  // Stores -1 under "checkpoint", then num under the registered loader's key.
  static void Next(int num);

 protected:
  void OnCreated() override;

 private:
  void LoadingStep();
};
