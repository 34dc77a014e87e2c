#include "app/session.h"

#include <fmt/format.h>

#include <memory>

#include "app/autoplayer.h"
#include "app/registration.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"

#ifndef EIGHTSLICES_CONTENT_DIR
#define EIGHTSLICES_CONTENT_DIR "content"
#endif

int RunSession(const Options& options) {
  RegisterGame();
  if (options.seed) Platform::Random::Seed(*options.seed);

  std::shared_ptr<const Platform::Content> content;
  try {
    content = Platform::Content::LoadFolder(options.content.empty() ? EIGHTSLICES_CONTENT_DIR : options.content);
  } catch (const Platform::ContentError& e) {
    Platform::Log::Error(e.what());
    return 1;
  }
  if (!options.scene.empty() && !content->HasScene(options.scene)) {
    Platform::Log::Error(fmt::format("no content scene named \"{}\"", options.scene));
    return 2;
  }

  auto store = Platform::Store::Open(options.store.empty() ? DefaultStorePath() : options.store);
  Platform::UseStore(store.get());
  if (options.level) store->SetInt("Level.027!4#", *options.level);

  if (!options.headless)
    Platform::Log::Info("This build has no window yet: running headless (see --help for the options).");

  Platform::Engine engine;
  Platform::ScriptedInput input;  // nobody touches a headless run
  engine.SetInputBackend(&input);
  engine.SetContent(content);
  int status = 0;
  try {
    if (options.scene.empty()) {
      engine.Start();
    } else {
      content->BuildSceneByName(engine, options.scene);
    }
    Autoplayer autoplayer(input);
    const double end = options.seconds ? *options.seconds : options.frames.value_or(600) / 60.0;
    for (long long frame = 0; frame / 60.0 < end - 1e-9; ++frame) {
      if (options.autoplay) autoplayer.Think();
      engine.StepFrame(1.0f / 60.0f);
    }
  } catch (const Platform::ContentError& e) {
    Platform::Log::Error(e.what());
    status = 1;
  }
  Platform::UseStore(nullptr);
  return status;
}
