#include "app/session.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/registration.h"
#include "autoplay/autoplayer.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/format.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"

#ifndef EIGHTSLICES_CONTENT_DIR
#define EIGHTSLICES_CONTENT_DIR "content"
#endif

namespace {

// Frames of 1/60 s to run: --frames, --seconds, or for --levels alone 20 minutes of game time a level.
long long FrameBudget(const Options& options) {
  if (options.frames) return *options.frames;
  if (options.seconds) return static_cast<long long>(std::ceil(*options.seconds * 60.0 - 1e-6));
  if (options.levels) return 60LL * 60 * 20 * *options.levels;
  return 600;
}

std::string ProgressLine(const LevelResult& r) {
  return fmt::format("autoplay: level {} {}, {} / {} delivered, money {}, lowest {}, {:.1f} s", r.level,
                     r.finished ? "finished" : "failed", r.delivered, r.target, Platform::FormatNumber(r.money),
                     Platform::FormatNumber(r.lowestMoney), r.seconds);
}

// 0 when every level played finished (and, with --levels, enough of them ended); 3 otherwise.
int AutoplayStatus(const Options& options, const std::vector<LevelResult>& results) {
  const bool allFinished = std::all_of(results.begin(), results.end(), [](const LevelResult& r) { return r.finished; });
  const bool enough = !options.levels || static_cast<int>(results.size()) >= *options.levels;
  return allFinished && enough ? 0 : 3;
}

}  // namespace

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
    size_t reported = 0;
    long long frames = FrameBudget(options);
    for (long long frame = 0; frame < frames; ++frame) {
      if (options.autoplay) {
        autoplayer.Think();
        for (; reported < autoplayer.Results().size(); ++reported)
          Platform::Log::Info(ProgressLine(autoplayer.Results()[reported]));
        if (options.levels && static_cast<int>(reported) >= *options.levels && autoplayer.continueAfterEnd) {
          // Enough levels: no more taps, and a last second and a half for the boxes still flying.
          autoplayer.continueAfterEnd = false;
          frames = std::min(frames, frame + 90);
        }
      }
      engine.StepFrame(1.0f / 60.0f);
    }
    if (options.autoplay) status = AutoplayStatus(options, autoplayer.Results());
  } catch (const Platform::ContentError& e) {
    Platform::Log::Error(e.what());
    status = 1;
  }
  Platform::UseStore(nullptr);
  return status;
}
