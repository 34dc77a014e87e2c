#include "flow/loader.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/time.h"

Platform::Ref<Loader> Loader::loader;

int Loader::LevelNumber() { return Platform::CurrentStore().GetInt(loader->levelStoreKey, 1); }

void Loader::Reload() { Platform::Engine::Current().LoadScene(0); }

void Loader::Next(int num) {
  auto& store = Platform::CurrentStore();
  store.SetInt("checkpoint", -1);
  store.SetInt(loader->levelStoreKey, num);
}

void Loader::OnCreated() {
  if (loader && loader.get() != this) {
    engine().Destroy(*this);
    return;
  }
  loader = this;
  if (!Enabled() || isLoaded) return;
  LoadingStep();
}

void Loader::LoadingStep() {
  isLoaded = true;
  Platform::Time::SetTargetFrameRate(60);
  levelCount = engine().SceneCount();
  auto& store = Platform::CurrentStore();
  store.SetInt("checkpoint", store.GetInt("checkpoint", -1));
  const int level = store.GetInt(levelStoreKey, 1);
  // C++ % keeps the dividend's sign, so a negative level gives a negative remainder and scene 0.
  const int scene = std::max(0, level % levelCount);
  Platform::Log::Info("Loading");
  engine().LoadScene(scene);
}
