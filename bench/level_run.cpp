/*
 * Sets up one seeded level and drives it frame by frame with the autoplayer. The constructor puts
 * the store, seeds and input in place before starting the engine, which then reports back through
 * the observer calls that count and time physics steps.
 */
#include "level_run.h"

#include <fmt/format.h>

#include <cstdlib>

#include "app/registration.h"
#include "engine/core/content.h"
#include "engine/core/random.h"
#include "engine/window/window.h"
#include "input/mobile_input.h"

namespace {

// The static local registers the game and loads the content once per process; later runs share the
// same content.
std::shared_ptr<const Platform::Content> Kitchen() {
  static const auto content = [] {
    RegisterGame();
    return Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
  }();
  return content;
}

}  // namespace

LevelRun::LevelRun(int level, unsigned seed, bool windowed)
    : store_(Platform::Store::OpenInMemory()), autoplayer_(input_) {
  Platform::UseStore(store_.get());
  store_->SetInt("Level.027!4#", level);
  Platform::Random::Seed(seed);
  Platform::CosmeticRandom().Seed(seed);
  MobileInput::ResetState();
  stepSeconds_.reserve(1 << 16);
  engine_.SetHeadless(!windowed);  // as the game runs
  engine_.SetObserver(this);
  engine_.SetInputBackend(&input_);
  if (windowed) {
    WindowLoop::Failure failure;
    window_ = WindowLoop::Open(engine_, {}, /*fixedFrames=*/true, &failure);
    if (!window_) {
      fmt::print(stderr, "{}\n", failure.reason);
      std::exit(1);
    }
    engine_.SetInputBackend(&window_->BotInput(input_));
  }
  engine_.SetContent(Kitchen());
  autoplayer_.continueAfterEnd = false;
  engine_.Start();
}

LevelRun::~LevelRun() {
  // The observer is this object, so it is detached before the members go.
  engine_.SetObserver(nullptr);
  Platform::UseStore(nullptr);
}

void LevelRun::Frame() {
  if (window_) window_->BeginFrame(/*engineReadsWindow=*/true);
  autoplayer_.Think();
  engine_.StepFrame(window_ ? window_->FrameDuration() : 1.0f / 60.0f);
  if (window_) window_->EndFrame();
  ++frames_;
}

void LevelRun::RunToStep(long long step) {
  while (steps_ < step && !Ended()) Frame();
}

std::vector<double> LevelRun::TakeStepSeconds() {
  std::vector<double> taken;
  // The swap leaves stepSeconds_ empty but with the old capacity, so recording goes on without
  // growing.
  taken.reserve(stepSeconds_.capacity());
  taken.swap(stepSeconds_);
  return taken;
}

void LevelRun::PhysicsStepEnded() {
  ++steps_;
  // Stops recording at capacity, so a push never allocates inside a measured frame; steps_ still
  // counts on.
  if (stepSeconds_.size() < stepSeconds_.capacity())
    stepSeconds_.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart_).count());
}
