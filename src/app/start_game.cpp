#include "app/start_game.h"

#include "engine/core/content.h"
#include "engine/core/engine.h"

void StartGame(Platform::Engine& engine, const Platform::Content& content, const std::string& scene) {
  if (scene.empty()) {
    engine.Start();
  } else if (const int index = content.SceneIndex(scene); index >= 0) {
    // One of the game's own scenes starts as the game does, with the start-up object, and plays the stored level.
    engine.Start(index);
  } else {
    // Any other content scene also plays beside the start-up object, so that a scene it goes on to (the
    // reloader's first scene) finds the game as it always does.
    engine.Start(scene);
  }
}
