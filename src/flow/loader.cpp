#include "flow/loader.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/store/store.h"
#include "flow/difficulty_curve.h"

Platform::Ref<Loader> Loader::loader;
std::string Loader::registeredKey_ = Loader::kDefaultLevelStoreKey;

int Loader::LevelNumber() {
  const Platform::Store& store = Platform::CurrentStore();
  const int level = store.GetInt(registeredKey_, 1);
  const int highest = DifficultyCurve::MaxPlayableLevel();
  if (level >= 1 && level <= highest) return level;
  // Level 0 or less has no difficulty at all, and past the last playable level the oven has no pace.
  store.SetAside(registeredKey_, fmt::format("is not a playable level (1..{}, got {})", highest, level));
  return 1;
}

void Loader::Reload() { Platform::Engine::Current().LoadScene(0); }

void Loader::Next(int num) {
  auto& store = Platform::CurrentStore();
  store.SetInt("checkpoint", -1);
  // Finishing the last playable level plays it again.
  store.SetInt(registeredKey_, std::clamp(num, 1, DifficultyCurve::MaxPlayableLevel()));
  // A level's end is the moment the player expects kept, through a power cut too.
  store.MakeDurable();
}

void Loader::OnCreated() {
  if (loader && loader.get() != this) {
    engine().Destroy(*this);
    return;
  }
  loader = this;
  registeredKey_ = levelStoreKey;
  if (!Enabled() || isLoaded) return;
  LoadingStep();
}

void Loader::LoadingStep() {
  isLoaded = true;
  Platform::Time::SetTargetFrameRate(60);
  levelCount = engine().SceneCount();
  auto& store = Platform::CurrentStore();
  store.SetInt("checkpoint", store.GetInt("checkpoint", -1));
  const int level = LevelNumber();
  // C++ % keeps the dividend's sign, so a negative level gives a negative remainder and scene 0.
  const int scene = std::max(0, level % levelCount);
  Platform::Log::Info("Loading");
  engine().LoadScene(scene);
}
