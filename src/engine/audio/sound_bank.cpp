/*
 * Reads sound recipes from content, renders them to samples and finds them by name. Read fills the
 * bank, Render starts a job for each sound, and Ready hands out the samples once they exist. When
 * Render returns, effects are finished; loops may still be rendering, and Ready then polls their
 * shared future.
 */
#include "engine/audio/sound_bank.h"

#include <chrono>
#include <vector>

#include "engine/core/task_launch.h"

namespace Platform {
namespace {
std::string FileOf(std::string_view name) { return "sounds/" + std::string(name) + ".json"; }
}  // namespace

std::shared_ptr<SoundBank> SoundBank::Read(const Content& content) {
  auto bank = std::make_shared<SoundBank>();
  for (const std::string& name : content.AssetNames("sounds"))
    bank->sounds_[name].recipe = ParseSoundRecipe(*content.AssetJson("sounds", name), FileOf(name));
  return bank;
}

void SoundBank::Require(std::span<const std::string_view> names) const {
  for (std::string_view name : names)
    if (!sounds_.contains(name)) throw ContentError(FileOf(name), "", "missing: the game plays this sound");
}

std::shared_ptr<const Samples> Sound::Ready() const {
  if (samples_) return samples_;
  if (!rendering_.valid()) return nullptr;
  // A deferred rendering (no threads to render on) runs now, the first time it is asked for.
  const std::future_status status = rendering_.wait_for(std::chrono::seconds(0));
  // The zero wait only polls. get can be repeated on a shared future, and it rethrows whatever the
  // rendering threw.
  if (status == std::future_status::ready || status == std::future_status::deferred) return rendering_.get();
  return nullptr;
}

void SoundBank::Render(int sampleRate, bool waitForLoops) {
  sampleRate_ = sampleRate;
  // The job reads the recipe through a pointer, so the bank's entry must stay in place and
  // unchanged until the job is done.
  auto render = [sampleRate](const SoundRecipe* recipe) {
    return std::make_shared<const Samples>(RenderSound(*recipe, sampleRate));
  };
  // Recipes are independent: they render side by side.
  std::vector<std::pair<Sound*, std::future<std::shared_ptr<const Samples>>>> effects;
  for (auto& [name, sound] : sounds_) {
    if (sound.recipe.loop && !waitForLoops) {
      sound.rendering_ = std::async(TaskLaunch(), render, &sound.recipe).share();
    } else {
      effects.emplace_back(&sound, std::async(TaskLaunch(), render, &sound.recipe));
    }
  }
  // Collecting starts only after every job is launched; waiting inside the loop above would render
  // them one by one.
  for (auto& [sound, job] : effects) sound->samples_ = job.get();
}

const Sound* SoundBank::Find(std::string_view name) const {
  auto it = sounds_.find(name);
  return it == sounds_.end() ? nullptr : &it->second;
}

}  // namespace Platform
