#pragma once
// The windowed side of a run: the window and its renderer, real frame timing, the pause overlay, drawing and
// presenting. The session steps the engine between BeginFrame and EndFrame.
#include <memory>
#include <string>

#include "app/bot_window_input.h"
#include "app/first_run_guide.h"
#include "app/frame_pacer.h"
#include "app/money_readout.h"
#include "app/pause_overlay.h"
#include "app/reach_cues.h"
#include "engine/input/input.h"

namespace Platform {
class Engine;
class Renderer;
class Window;
struct WindowSettings;
}  // namespace Platform

class WindowLoop {
 public:
  // Why Open failed: no window could be opened (no display answers, no OpenGL 3.3 context: a run without a window
  // helps), or there is a window and nothing can be drawn in it (no font for the text, a context too old, shaders
  // that do not build), each reason a line of its own.
  struct Failure {
    std::string reason;
    bool noWindow = false;
  };
  // Opens the game's window and a renderer of the engine in it; nullptr with *failure set when either cannot be
  // made. Fixed frames last 1/60 s (runs bounded by frames or seconds, so their pictures repeat).
  static std::unique_ptr<WindowLoop> Open(Platform::Engine& engine, const Platform::WindowSettings& settings,
                                          bool fixedFrames, Failure* failure);
  WindowLoop(Platform::Engine& engine, std::unique_ptr<Platform::Window> window,
             std::unique_ptr<Platform::Renderer> renderer, bool fixedFrames);
  // The same with the frame pacer given (a test's clock and wait).
  WindowLoop(Platform::Engine& engine, std::unique_ptr<Platform::Window> window,
             std::unique_ptr<Platform::Renderer> renderer, FramePacer pacer);
  ~WindowLoop();

  Platform::Window& window() { return *window_; }
  const Platform::Renderer& renderer() const { return *renderer_; }
  // Frames go straight into the window unless this is called: then the last one stays readable after it was
  // presented (for a screenshot when the run ends).
  void KeepPictures();
  const PauseOverlay& pauseOverlay() const { return overlay_; }
  // Shows the first-run guidance in this window: for a player's own session, never the bot's or a replay.
  void ShowFirstRunGuide();
  const FirstRunGuideHud* firstRunGuide() const { return guide_.get(); }

  // The input for the engine while the bot plays in this window: its finger, with the window's pause (see
  // BotWindowInput). From here on the finger's screen is the window's drawable, as it is at each frame's start.
  Platform::InputBackend& BotInput(Platform::ScriptedInput& finger);

  // Starts a frame; false once the player closed the window. When the engine does not read the window's input
  // (a replay plays), the window's events are read here, so that closing still works. Call before the bot
  // thinks of the frame: its finger gets the drawable's size now.
  bool BeginFrame(bool engineReadsWindow);
  // The duration to step the engine by in this frame.
  float FrameDuration() const { return frameDuration_; }
  // After the engine's step: shows or hides the pause overlay, draws, presents and waits for the game's target
  // frame rate (not for a window nobody sees).
  void EndFrame();

 private:
  Platform::Engine& engine_;
  std::unique_ptr<Platform::Window> window_;
  std::unique_ptr<Platform::Renderer> renderer_;
  FramePacer pacer_;
  PauseOverlay overlay_;
  ReachCues reach_;
  MoneyHud money_;
  std::unique_ptr<FirstRunGuideHud> guide_;
  Platform::InputFrame ignoredInput_;
  Platform::ScriptedInput* botFinger_ = nullptr;
  std::unique_ptr<BotWindowInput> botInput_;
  float frameDuration_ = FramePacer::kFixedFrame;
};
