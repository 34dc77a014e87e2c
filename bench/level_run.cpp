#include "level_run.h"

#include "app/registration.h"
#include "input/mobile_input.h"
#include "engine/core/content.h"
#include "engine/core/random.h"

namespace {

std::shared_ptr<const Platform::Content> Kitchen() {
  static const auto content = [] {
    RegisterGame();
    return Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
  }();
  return content;
}

}  // namespace

LevelRun::LevelRun(int level, unsigned seed) : store_(Platform::Store::OpenInMemory()), autoplayer_(input_) {
  Platform::UseStore(store_.get());
  store_->SetInt("Level.027!4#", level);
  Platform::Random::Seed(seed);
  Platform::CosmeticRandom().Seed(seed);
  MobileInput::ResetState();
  stepSeconds_.reserve(1 << 16);
  engine_.SetHeadless(true);  // as the headless game runs
  engine_.SetObserver(this);
  engine_.SetInputBackend(&input_);
  engine_.SetContent(Kitchen());
  autoplayer_.continueAfterEnd = false;
  engine_.Start();
}

LevelRun::~LevelRun() {
  engine_.SetObserver(nullptr);
  Platform::UseStore(nullptr);
}

void LevelRun::Frame() {
  autoplayer_.Think();
  engine_.StepFrame(1.0f / 60.0f);
  ++frames_;
}

void LevelRun::RunToStep(long long step) {
  while (steps_ < step && !Ended()) Frame();
}

std::vector<double> LevelRun::TakeStepSeconds() {
  std::vector<double> taken;
  taken.reserve(stepSeconds_.capacity());
  taken.swap(stepSeconds_);
  return taken;
}

void LevelRun::PhysicsStepEnded() {
  ++steps_;
  if (stepSeconds_.size() < stepSeconds_.capacity())
    stepSeconds_.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart_).count());
}
