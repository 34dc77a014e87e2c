/*
 * Spawns the start-up template and keeps the copy across scene loads; a missing template throws
 * before anything is spawned.
 */
#include "flow/main.h"

#include <stdexcept>

#include "engine/core/content.h"
#include "engine/core/log.h"

void Main::Load() {
  Platform::Log::Info("Loading Main");
  const Platform::TemplateRef main = Platform::Templates::Load("Main");
  if (!main)
    throw Platform::ContentError("templates/Main.json", "", "missing: the game starts from the template \"Main\"");
  main.Spawn().SurviveSceneLoads();
}
