/*
 * Wraps one frame of a windowed run around the engine's step. The caller calls BeginFrame, steps
 * the engine, then calls EndFrame, which updates the overlays, draws, presents and waits. The
 * duration measured in BeginFrame is kept for the cues in EndFrame.
 */
#include "app/window_loop.h"

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"

namespace {
// A minimised window draws nothing and only looks for the player's return a few times a second.
constexpr int kMinimisedFrameRate = 10;
}  // namespace

std::unique_ptr<WindowLoop> WindowLoop::Open(Platform::Engine& engine, const Platform::WindowSettings& settings,
                                             bool fixedFrames, Failure* failure) {
  std::string why;
  auto fail = [&](bool noWindow) -> std::unique_ptr<WindowLoop> {
    // The reason is moved out of the shared string, so this may run once per Open, as each caller
    // returns straight away.
    if (failure) *failure = {std::move(why), noWindow};
    return nullptr;
  };
  auto window = Platform::Window::Open(settings, &why);
  // The flag separates having no window at all, where callers suggest --headless, from a renderer
  // that could not be made.
  if (!window) return fail(true);
  auto renderer = Platform::Renderer::Create(engine, &why);
  if (!renderer) return fail(false);
  return std::make_unique<WindowLoop>(engine, std::move(window), std::move(renderer), fixedFrames);
}

WindowLoop::WindowLoop(Platform::Engine& engine, std::unique_ptr<Platform::Window> window,
                       std::unique_ptr<Platform::Renderer> renderer, bool fixedFrames)
    : WindowLoop(engine, std::move(window), std::move(renderer), FramePacer(fixedFrames)) {}

WindowLoop::WindowLoop(Platform::Engine& engine, std::unique_ptr<Platform::Window> window,
                       std::unique_ptr<Platform::Renderer> renderer, FramePacer pacer)
    : engine_(engine),
      window_(std::move(window)),
      renderer_(std::move(renderer)),
      pacer_(std::move(pacer)),
      overlay_(engine),
      reach_(engine),
      money_(engine) {
  renderer_->KeepPictures(false);
}

void WindowLoop::ShowFirstRunGuide() {
  // A second call keeps the guide already there, with its progress.
  if (!guide_) guide_ = std::make_unique<FirstRunGuideHud>(engine_);
}

void WindowLoop::KeepPictures() { renderer_->KeepPictures(true); }

WindowLoop::~WindowLoop() = default;

Platform::InputBackend& WindowLoop::BotInput(Platform::ScriptedInput& finger) {
  // The finger is kept by pointer and resized every frame, so it must outlive this loop's last
  // BeginFrame.
  botFinger_ = &finger;
  botFinger_->SetScreenSize(window_->DrawableSize());
  botInput_ = std::make_unique<BotWindowInput>(window_->Input(), finger, engine_);
  return *botInput_;
}

bool WindowLoop::BeginFrame(bool engineReadsWindow) {
  // When the engine takes its input elsewhere, as in a replay, nobody else polls the window.
  // Polling here lets a close request show in the return value below; the input itself is dropped.
  if (!engineReadsWindow) window_->Input().Poll(ignoredInput_);
  // The size is taken afresh each frame, since the drawable area can change while the bot plays.
  if (botFinger_) botFinger_->SetScreenSize(window_->DrawableSize());
  frameDuration_ = pacer_.BeginFrame();
  return !window_->CloseRequested();
}

void WindowLoop::EndFrame() {
  overlay_.Follow(engine_.Paused());
  // The cues keep still while the game does; the pause overlay, made last, covers them.
  const float cueSeconds = engine_.Paused() ? 0 : frameDuration_;
  reach_.Follow(cueSeconds, !engine_.Paused());
  money_.Follow(cueSeconds, true);
  if (guide_) guide_->Follow(cueSeconds, !engine_.Paused());
  // Only drawing is skipped when minimised; the game steps on, and the wait below uses the lower
  // rate, about 100 ms a frame at 10 a second.
  const bool minimised = window_->Minimised();
  if (!minimised) {
    renderer_->DrawFrame(window_->DrawableSize());
    window_->Present();
  }
  // An off-screen window has no viewer to keep pace for, and a host that paces the frames already
  // does the waiting.
  if (!window_->OffScreen() && !window_->PacedByHost())
    pacer_.EndFrame(minimised ? kMinimisedFrameRate : Platform::Time::TargetFrameRate());
}
