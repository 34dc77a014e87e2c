#include "app/live_reload.h"

#include <vector>

#include "app/game_audio.h"
#include "app/start_game.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/folder_watch.h"
#include "engine/core/log.h"
#include "input/mobile_input.h"

LiveReload::LiveReload(Platform::Engine& engine, std::shared_ptr<const Platform::Content> content,
                       std::filesystem::path folder, std::unique_ptr<Platform::FolderWatch> watch, std::string scene,
                       GameAudio* audio)
    : engine_(engine),
      current_(std::move(content)),
      reload_(std::move(folder), std::move(watch), audio ? audio->SampleRate() : 0),
      banner_(engine),
      scene_(std::move(scene)),
      audio_(audio),
      levelStart_(Platform::Random::SavedState()) {
  engine_.SetSceneLoadListener([this](int) {
    if (restoreAtLoad_) {
      Platform::Random::RestoreState(levelStart_);
      restoreAtLoad_ = false;
    } else {
      levelStart_ = Platform::Random::SavedState();
    }
  });
}

LiveReload::~LiveReload() { engine_.SetSceneLoadListener(nullptr); }

void LiveReload::BetweenFrames(double now) {
  previous_.reset();
  if (auto ready = reload_.Poll(now)) {
    const std::shared_ptr<const Platform::Content> old = current_;
    rebuildError_.clear();
    try {
      Rebuild(std::move(ready->content));
      if (audio_ && ready->sounds) audio_->ReplaceSounds(std::move(ready->sounds));
      Platform::Log::Info("Content reloaded");
    } catch (const Platform::ContentError& e) {
      // What the check cannot see before building (a scene outside the build's list is checked as it is
      // first built): the level goes back to the content that built it before.
      rebuildError_ = e.what();
      Platform::Log::Error(rebuildError_);
      Rebuild(old);
    }
  }
  banner_.Show(reload_.Error().empty() ? rebuildError_ : reload_.Error());
}

void LiveReload::Rebuild(std::shared_ptr<const Platform::Content> content) {
  // Everything the content made goes, the start-up object included, so that nothing holds on to the old
  // content's templates; what code made for itself (unsaved roots) stays.
  std::vector<Platform::Ref<Platform::SceneNode>> made;
  for (Platform::SceneNode* root : engine_.Roots())
    if (root->Saved()) made.emplace_back(root);
  for (const auto& root : made)
    if (root) engine_.DestroyImmediate(*root);
  MobileInput::ResetState();
  previous_ = std::move(current_);
  current_ = content;
  engine_.SetContent(content);
  // The level is built again from the stored progress, drawing as it did when it began: a scene of the build's
  // list when it loads, any other scene (which loads none) from the start.
  Platform::Random::RestoreState(levelStart_);
  restoreAtLoad_ = true;
  StartGame(engine_, *content, scene_);
  restoreAtLoad_ = false;
  ++rebuilds_;
}

bool LiveReload::IsSourceContent(const std::filesystem::path& folder) {
  std::error_code error;
  const auto path = std::filesystem::weakly_canonical(folder, error);
  if (error || path.filename() != "content") return false;
  return std::filesystem::is_regular_file(path.parent_path() / "CMakeLists.txt", error) &&
         std::filesystem::is_directory(path.parent_path() / "src", error);
}
