#include "flow/main.h"

#include <stdexcept>

#include "platform/content.h"
#include "platform/log.h"

void Main::Load() {
  Platform::Log::Info("Loading Main");
  const Platform::TemplateRef main = Platform::Templates::Load("Main");
  if (!main) throw std::runtime_error("the content has no template named \"Main\"");
  main.Spawn().SurviveSceneLoads();
}
