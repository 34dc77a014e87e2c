#pragma once
// Every sound recipe of the content (sounds/*.json), read at load and rendered once into samples.
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/content.h"
#include "platform/mixer.h"
#include "platform/synth.h"

namespace Platform {

struct Sound {
  SoundRecipe recipe;
  std::shared_ptr<const Samples> samples;  // null until rendered
};

class SoundBank {
 public:
  // Reads every recipe under sounds/; throws ContentError naming the file, place and reason for a bad one.
  // Nothing is rendered yet.
  static std::shared_ptr<SoundBank> Read(const Content& content);
  // Throws ContentError for the first name without a recipe.
  void Require(std::span<const std::string_view> names) const;
  // Renders every recipe at the sample rate.
  void Render(int sampleRate);
  int SampleRate() const { return sampleRate_; }
  // The sound of that name, or nullptr.
  const Sound* Find(std::string_view name) const;
  const std::map<std::string, Sound, std::less<>>& Sounds() const { return sounds_; }

 private:
  std::map<std::string, Sound, std::less<>> sounds_;
  int sampleRate_ = 0;
};

}  // namespace Platform
