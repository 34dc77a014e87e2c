#include "app/session.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/failure_report.h"
#include "app/game_audio.h"
#include "app/live_reload.h"
#include "app/progress_store.h"
#include "app/record_input.h"
#include "app/registration.h"
#include "app/replay.h"
#include "app/start_game.h"
#include "app/store_notice.h"
#include "app/window_loop.h"
#include "autoplay/autoplayer.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/folder_watch.h"
#include "engine/core/format.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/render/guides.h"
#include "engine/render/renderer.h"
#include "engine/store/store.h"
#include "engine/window/window.h"
#include "input/joystick_overlay.h"
#include "input/mobile_input.h"

#ifndef EIGHTSLICES_CONTENT_DIR
#define EIGHTSLICES_CONTENT_DIR "content"
#endif

namespace {

// True when the run ends by itself: a frame or time budget, or a number of levels.
bool Bounded(const Options& options) { return options.frames || options.seconds || options.levels; }

// Frames of 1/60 s to run: --frames, --seconds, or for --levels alone 20 minutes of game time a level; a
// headless run without any of them runs 600 frames.
long long FrameBudget(const Options& options) {
  if (options.frames) return *options.frames;
  if (options.seconds) return static_cast<long long>(std::ceil(*options.seconds * 60.0 - 1e-6));
  if (options.levels) return 60LL * 60 * 20 * *options.levels;
  return 600;
}

// Writes the last frame drawn as the --screenshot file; false when it cannot be written.
bool SaveScreenshot(const Platform::Renderer& renderer, const std::string& path) {
  std::string why;
  if (Platform::WritePng(renderer.ReadPixels(), path, &why)) return true;
  ReportFailure(fmt::format("--screenshot {}: {}", path, why));
  return false;
}

// 0 when every level played finished (and, with --levels, enough of them ended); 3, said on stderr, otherwise.
int AutoplayStatus(const Options& options, const std::vector<LevelResult>& results) {
  const auto failed = std::find_if(results.begin(), results.end(), [](const LevelResult& r) { return !r.finished; });
  if (failed != results.end()) {
    ReportFailure(fmt::format("autoplay: level {} failed", failed->level));
    return 3;
  }
  if (options.levels && static_cast<int>(results.size()) < *options.levels) {
    ReportFailure(fmt::format("autoplay: time ran out after {} of {} levels", results.size(), *options.levels));
    return 3;
  }
  return 0;
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The live reload when --watch asks for it, or by default in a window on a source checkout's content/.
std::unique_ptr<LiveReload> WatchContent(const Options& options, Platform::Engine& engine,
                                         const std::shared_ptr<const Platform::Content>& content, bool windowed,
                                         GameAudio* audio) {
  const std::filesystem::path folder = options.content.empty() ? EIGHTSLICES_CONTENT_DIR : options.content;
  if (!options.watch.value_or(windowed && options.record.empty() && LiveReload::IsSourceContent(folder)))
    return nullptr;
  std::string why;
  auto watch = Platform::FolderWatch::Open(folder, &why);
  if (!watch) {
    Platform::Log::Warning(fmt::format("--watch: {}: changes to the content are not followed", why));
    return nullptr;
  }
  return std::make_unique<LiveReload>(engine, content, folder, std::move(watch), options.scene, audio);
}

// What a run holds while it plays. It lives on the heap: in a browser page the frames run after RunSession's
// caller has handed control back to the browser, when nothing on the stack is kept.
struct Run {
  explicit Run(const Options& options) : options(options) {}

  // One frame; false once the window was closed.
  bool PlayFrame() {
    if (window && !window->BeginFrame(/*engineReadsWindow=*/true)) {
      closed = true;
      return false;
    }
    if (options.autoplay) {
      autoplayer->Think();
      for (; reported < autoplayer->Results().size(); ++reported)
        Platform::Log::Info(ProgressLine(autoplayer->Results()[reported]));
      if (options.levels && static_cast<int>(reported) >= *options.levels && autoplayer->continueAfterEnd) {
        // Enough levels: no more taps, and a last second and a half for the boxes still flying.
        autoplayer->continueAfterEnd = false;
        frames = std::min(frames, frame + 90);
      }
    }
    const bool ran = engine.StepFrame(window ? window->FrameDuration() : 1.0f / 60.0f);
    storeNotice->Follow(*progress.store);
    if (window) window->EndFrame();
    if (live) live->BetweenFrames(SteadySeconds());
    // Frames held still by the player's pause do not count in a window, where the player resumes or closes it.
    // Without one nobody can resume, so a held frame counts like any other and the run still ends.
    if (ran || !window) ++frame;
    return true;
  }

  // Plays the next frame; false when the run is over.
  bool Step() {
    const bool untilClosed = window && !Bounded(options);
    if (failed || !(untilClosed || frame < frames)) return false;
    bool more = false;
    failed = !Playing([&] { more = PlayFrame(); });
    return more && !failed;
  }

  // Ends the run; its exit status.
  int Finish() {
    if (!failed) {
      Playing([&] {
        // Closing the window is the player's way out, whatever the bot had still to play.
        if (options.autoplay && !closed) status = AutoplayStatus(options, autoplayer->Results());
        if (recording) EndRecording(*recorder, *recording, engine);
        if (window && !options.screenshot.empty() && !SaveScreenshot(window->renderer(), options.screenshot) &&
            status == 0)
          status = 1;
      });
    }
    live.reset();
    if (!audio->Finish() && status == 0) status = 2;
    audio.reset();
    Platform::UseStore(nullptr);
    return status;
  }

  // Runs body; content or a recording found bad while the game plays ends the run with status 1.
  template <class Body>
  bool Playing(const Body& body) {
    try {
      body();
      return true;
    } catch (const Platform::ContentError& e) {
      ReportFailure(e.what());
    } catch (const Recording::Refused& e) {
      ReportFailure(e.what());
    }
    status = 1;
    return false;
  }

  const Options options;
  std::shared_ptr<const Platform::Content> content;
  ProgressStore progress;
  std::unique_ptr<Recording::Writer> recording;
  Platform::Engine engine;
  std::unique_ptr<WindowLoop> window;
  Platform::ScriptedInput input;  // the autoplayer's finger; nobody else touches a headless run
  std::unique_ptr<RecordingInput> recorder;
  std::unique_ptr<GameAudio> audio;
  std::optional<Autoplayer> autoplayer;
  std::unique_ptr<LiveReload> live;
  std::optional<StoreNotice> storeNotice;
  size_t reported = 0;
  long long frames = 0;
  long long frame = 0;
  bool failed = false;
  bool closed = false;
  int status = 0;
};

}  // namespace

int RunSession(const Options& runOptions) {
  if (!runOptions.replay.empty()) return RunReplay(runOptions);
  const auto run = std::make_shared<Run>(runOptions);
  const Options& options = run->options;
  RegisterGame();
  // The touch tracker's class-wide state lives as long as the program; a session starts as a program does.
  MobileInput::ResetState();
  if (options.seed) {
    Platform::Random::Seed(*options.seed);
    Platform::CosmeticRandom().Seed(*options.seed);
  }

  auto& content = run->content;
  try {
    content = Platform::Content::LoadFolder(options.content.empty() ? EIGHTSLICES_CONTENT_DIR : options.content);
  } catch (const Platform::ContentError& e) {
    ReportFailure(e.what());
    return 1;
  }
  if (!options.scene.empty() && !content->HasScene(options.scene)) {
    ReportFailure(fmt::format("--scene: no content scene named \"{}\"", options.scene));
    return 2;
  }

  ProgressStore& progress = run->progress;
  progress = OpenProgressStore(options);
  if (!progress.store) return progress.failureStatus;
  Platform::UseStore(progress.store.get());

  auto& recording = run->recording;
  if (!options.record.empty()) {
    try {
      recording = StartRecording(options);
    } catch (const Recording::Refused& e) {
      ReportFailure(e.what());
      Platform::UseStore(nullptr);
      return 1;
    }
  }

  Platform::Engine& engine = run->engine;
  engine.SetHeadless(options.headless);
  auto& window = run->window;
  if (!options.headless) {
    WindowLoop::Failure failure;
    window = WindowLoop::Open(engine, {}, Bounded(options), &failure);
    if (!window) {
      ReportFailure(failure.noWindow ? fmt::format("{}: run with --headless, or with SDL_VIDEODRIVER=offscreen to "
                                                   "draw off-screen",
                                                   failure.reason)
                                     : failure.reason);
      Platform::UseStore(nullptr);
      return 1;
    }
    if (!options.screenshot.empty()) window->KeepPictures();
    if (!options.autoplay) window->ShowFirstRunGuide();
  }
  Platform::ScriptedInput& input = run->input;
  Platform::InputBackend* source = &input;
  if (window) source = options.autoplay ? &window->BotInput(input) : &window->window().Input();
  engine.SetInputBackend(source);
  // A recording takes whatever the backend delivers: a player's window, the bot's finger (with the window's
  // pauses when it plays in one).
  auto& recorder = run->recorder;
  if (recording) {
    recorder = std::make_unique<RecordingInput>(*source, *recording);
    engine.SetInputBackend(recorder.get());
  }
  engine.SetContent(content);
  JoystickOverlay::hidden = options.autoplay && !options.showTouches;
  JoystickOverlay::showFinger = options.showTouches;
  Platform::Guides::SetEnabled(options.guides);
  auto& audio = run->audio;
  try {
    audio = std::make_unique<GameAudio>(options, *content, engine);
  } catch (const Platform::ContentError& e) {
    ReportFailure(e.what());
    Platform::UseStore(nullptr);
    return 1;
  } catch (const std::invalid_argument& e) {
    ReportFailure(e.what());
    Platform::UseStore(nullptr);
    return 2;
  }
  run->failed = !run->Playing([&] {
    run->live = WatchContent(options, engine, content, window != nullptr, audio.get());
    StartGame(engine, *content, options.scene);
    run->autoplayer.emplace(input);
    run->storeNotice.emplace(window ? &engine : nullptr);
  });
  run->frames = FrameBudget(options);
  // In a browser page the frames are the page's, and the call does not return.
  return Platform::RunFrames(
      window != nullptr, [run] { return run->Step(); }, [run] { return run->Finish(); });
}
