#pragma once
// Every sound recipe of the content (sounds/*.json), read at load and rendered once into samples.
#include <future>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/audio/mixer.h"
#include "engine/audio/synth.h"
#include "engine/core/content.h"

namespace Platform {

struct Sound {
  SoundRecipe recipe;
  // The rendered samples; null until rendered (a loop may still be rendering in the background).
  std::shared_ptr<const Samples> Ready() const;

 private:
  friend class SoundBank;
  std::shared_ptr<const Samples> samples_;
  std::shared_future<std::shared_ptr<const Samples>> rendering_;
};

class SoundBank {
 public:
  // Reads every recipe under sounds/; throws ContentError naming the file, place and reason for a bad one.
  // Nothing is rendered yet.
  static std::shared_ptr<SoundBank> Read(const Content& content);
  // Throws ContentError for the first name without a recipe.
  void Require(std::span<const std::string_view> names) const;
  // Renders every recipe at the sample rate. Effects are ready on return; looping tunes too when asked to wait,
  // otherwise they finish in the background (a long tune is no reason to start later).
  void Render(int sampleRate, bool waitForLoops = true);
  int SampleRate() const { return sampleRate_; }
  // The sound of that name, or nullptr.
  const Sound* Find(std::string_view name) const;
  const std::map<std::string, Sound, std::less<>>& Sounds() const { return sounds_; }

 private:
  std::map<std::string, Sound, std::less<>> sounds_;
  int sampleRate_ = 0;
};

}  // namespace Platform
