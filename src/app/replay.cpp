/*
 * Starts and ends a session's recording, and plays a recording back to see whether it ends in the
 * same state. Starting writes a header with what the run depends on: seed, content hash, build
 * family, scene and stored values. Replaying refuses a header that does not fit this build or
 * content, then restores the same values and seeds before the engine exists. It steps the engine
 * once for each recorded frame, with the recorded input and duration. At the end both sides
 * compute the same state hash, and the replay compares its own with the recorded one.
 */
#include "app/replay.h"

#include <fmt/format.h>

#include <random>

#include "app/failure_report.h"
#include "app/game_audio.h"
#include "app/options.h"
#include "app/record_input.h"
#include "app/registration.h"
#include "app/start_game.h"
#include "app/state_hash.h"
#include "app/window_loop.h"
#include "autoplay/level_watcher.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/renderer.h"
#include "engine/store/store.h"
#include "engine/window/window.h"

#ifndef EIGHTSLICES_CONTENT_DIR
#define EIGHTSLICES_CONTENT_DIR "content"
#endif

// Recording and replaying both find the folder here, so the hash in the header and the one checked
// against it are taken of the folder the options name in the same way.
std::string ContentFolder(const Options& options) {
  return options.content.empty() ? EIGHTSLICES_CONTENT_DIR : options.content;
}

std::unique_ptr<Recording::Writer> StartRecording(const Options& options) {
  Recording::Header header;
  // Without --seed the number comes from std::random_device. Either way it goes into the header,
  // since a replay could not repeat the session's random choices without it.
  header.seed = options.seed ? *options.seed : std::random_device{}();
  Platform::Random::Seed(header.seed);
  // The cosmetic source takes the same seed; RunReplay seeds the same pair from the header.
  Platform::CosmeticRandom().Seed(header.seed);
  header.contentHash = Recording::HashContentFolder(ContentFolder(options));
  header.autoplay = options.autoplay;
  header.family = Platform::ThisBuildFamily();
  header.scene = options.scene;
  header.store = StoredValuesToRecord();
  return std::make_unique<Recording::Writer>(options.record, header);
}

void EndRecording(RecordingInput& recorder, Recording::Writer& writer, const Platform::Engine& engine) {
  // The flush comes first because the last frame has to be in the file before Finish closes it
  // with the hash.
  recorder.Flush();
  const std::uint64_t hash = GameStateHash(engine);
  Platform::Log::Info(fmt::format("state hash: {}", FormatStateHash(hash)));
  writer.Finish(hash);
}

int RunReplay(const Options& options) {
  RegisterGame();
  Recording::Contents recording;
  std::shared_ptr<const Platform::Content> content;
  // Everything that can rule the recording out is checked here, before a store, engine or window
  // exists, so a refusal returns with nothing to undo.
  try {
    recording = Recording::Read(options.replay, options.replayCutShort);
    content = Platform::Content::LoadFolder(ContentFolder(options));
    const std::uint64_t hash = Recording::HashContentFolder(ContentFolder(options));
    if (hash != recording.header.contentHash)
      throw Recording::Refused(fmt::format("{} was recorded with other content (content hash {:016x}; {} has {:016x})",
                                           options.replay, recording.header.contentHash, ContentFolder(options), hash));
    if (const Platform::BuildFamily family = Platform::ThisBuildFamily(); recording.header.family != family)
      throw Recording::Refused(
          fmt::format("{} was made by the {} build, whose maths rounds differently from this {} "
                      "build's: it replays the same only on a {} build",
                      options.replay, Platform::BuildFamilyName(recording.header.family),
                      Platform::BuildFamilyName(family), Platform::BuildFamilyName(recording.header.family)));
    // An empty scene name stands for the game's own scene list and needs no lookup.
    if (!recording.header.scene.empty() && !content->HasScene(recording.header.scene))
      throw Recording::Refused(fmt::format("{} plays the scene \"{}\", which the content does not have", options.replay,
                                           recording.header.scene));
  } catch (const Recording::Refused& e) {
    // A cut-short file is a kind of refusal, and catching by reference keeps its real type, so the
    // cast can tell it apart and add the hint about the option that accepts it.
    const bool cut = dynamic_cast<const Recording::CutShort*>(&e) != nullptr;
    ReportFailure(
        fmt::format("cannot replay: {}{}", e.what(), cut ? "; --replay-cut-short plays the frames it holds" : ""));
    return 1;
  } catch (const Platform::ContentError& e) {
    ReportFailure(e.what());
    return 1;
  }

  // The game is pointed at this store by raw pointer, so every return below first calls
  // UseStore(nullptr), before the store is freed.
  auto store = Platform::Store::OpenInMemory();
  Platform::UseStore(store.get());
  RestoreStoredValues(recording.header.store);
  // Seeding has to come before StartGame, so that scene start-up draws the same numbers as it did
  // in the recorded session.
  Platform::Random::Seed(recording.header.seed);
  Platform::CosmeticRandom().Seed(recording.header.seed);

  int status = 0;
  {
    // The inner block destroys the audio, window and engine at its end, while the store is still
    // in use by the game.
    Platform::Engine engine;
    engine.SetHeadless(options.headless);
    // In a window the replay shows as it plays; the window's own input only serves to close it.
    std::unique_ptr<WindowLoop> window;
    if (!options.headless) {
      WindowLoop::Failure failure;
      window = WindowLoop::Open(engine, {}, /*fixedFrames=*/true, &failure);
      if (!window) {
        ReportFailure(failure.noWindow ? fmt::format("{}: replay with --headless, or with SDL_VIDEODRIVER=offscreen "
                                                     "to draw off-screen",
                                                     failure.reason)
                                       : failure.reason);
        Platform::UseStore(nullptr);
        return 1;
      }
      // Must be set before the first frame is drawn: the window loop keeps no pictures by default,
      // and the screenshot is read back after the last frame.
      if (!options.screenshot.empty()) window->KeepPictures();
    }
    ReplayInput input(recording.frames);
    engine.SetInputBackend(&input);
    engine.SetContent(content);
    // Sound as the session made it: in the window, and in the --audio-out file when one is asked for.
    std::unique_ptr<GameAudio> audio;
    try {
      audio = std::make_unique<GameAudio>(options, *content, engine);
    } catch (const Platform::ContentError& e) {
      ReportFailure(e.what());
      Platform::UseStore(nullptr);
      return 1;
    } catch (const std::invalid_argument& e) {
      ReportFailure(e.what());
      Platform::UseStore(nullptr);
      // Status 2 for bad audio options matches what RunSession returns for them; broken content
      // gives 1.
      return 2;
    }
    try {
      StartGame(engine, *content, recording.header.scene);
      // The recorded session printed the autoplayer's progress lines; the same watcher prints them again.
      LevelWatcher watcher;
      size_t reported = 0;
      bool closed = false;
      for (const Recording::Frame& frame : recording.frames) {
        if (window && !window->BeginFrame(/*engineReadsWindow=*/false)) {
          closed = true;
          break;
        }
        // Watching before the step matches the session, where the autoplayer thinks and reports
        // before the engine steps. The counter remembers how many results were printed, so each
        // line appears once.
        if (recording.header.autoplay) {
          watcher.Watch();
          for (; reported < watcher.Results().size(); ++reported)
            Platform::Log::Info(ProgressLine(watcher.Results()[reported]));
        }
        // The recorded duration is used instead of the window's, so game time adds up as it did in
        // the session, however fast the replay is drawn.
        engine.StepFrame(frame.duration);
        if (window) window->EndFrame();
      }
      const std::uint64_t hash = GameStateHash(engine);
      Platform::Log::Info(fmt::format("state hash: {}", FormatStateHash(hash)));
      // A replay the viewer closed stopped where they chose: there is no end state to compare with.
      if (closed) {
        Platform::Log::Info("replay stopped: the window was closed");
      } else if (!recording.complete) {
        // Without an end state the hash is only logged, and the status stays 0.
        Platform::Log::Warning(fmt::format("{} is cut short: {} frames played, no end state to compare with",
                                           options.replay, recording.frames.size()));
      } else if (hash != recording.stateHash) {
        ReportFailure(fmt::format("--replay {}: the replay ended in another state than the recorded session "
                                  "(state hash {}, recorded {})",
                                  options.replay, FormatStateHash(hash), FormatStateHash(recording.stateHash)));
        status = 4;
      }
      if (window && !options.screenshot.empty()) {
        std::string why;
        if (!Platform::WritePng(window->renderer().ReadPixels(), options.screenshot, &why)) {
          ReportFailure(fmt::format("--screenshot {}: {}", options.screenshot, why));
          // An earlier status wins: a replay that ended in another state still returns 4 when its
          // screenshot fails too.
          if (status == 0) status = 1;
        }
      }
    } catch (const Platform::ContentError& e) {
      ReportFailure(e.what());
      status = 1;
    }
    // Finish stands left of the && so that it runs whatever the status is; swapping the two would
    // skip it after a mismatch. Its failure gives 2 only when nothing else went wrong.
    if (!audio->Finish() && status == 0) status = 2;
  }
  Platform::UseStore(nullptr);
  return status;
}
