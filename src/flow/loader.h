#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

// Owns the player's progress in the store: reads the level number, picks the level's scene, stores the
// next number when a level ends and reloads.
class Loader : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Loader")
  // Registers before any level object reads the level number.
  int ExecutionOrder() const override { return -1000; }

  // The registered loader (the first live one created).
  static Platform::Ref<Loader> loader;

  // The key of the level number unless level data names another.
  static constexpr const char* kDefaultLevelStoreKey = "Level.027!4#";
  std::string levelStoreKey = kDefaultLevelStoreKey;
  int levelCount = 1;
  bool isLoaded = false;

  // The level number stored under the registered loader's key (the default key when no loader was ever
  // registered; a destroyed loader's key serves until the next loader registers); 1 when none is stored. A
  // stored number that is no playable level (below 1 or past the last playable one) is set aside with a
  // warning and reads as 1.
  static int LevelNumber();
  // Loads scene 0 of the build's list, replacing all loaded scenes, at the end of the frame.
  static void Reload();
  // Stores -1 under "checkpoint", then num (kept within the playable levels) under the registered loader's key.
  static void Next(int num);

 protected:
  void OnCreated() override;

 private:
  void LoadingStep();
  // The store key of the registered loader, kept apart from it so that reads outlive it.
  static std::string registeredKey_;
};
