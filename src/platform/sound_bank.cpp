/*
 * Loads sound recipes and turns them into samples in two steps: Read parses and stores the
 * recipes, and a later Render fills in the samples, which are null until then.
 */
#include "platform/sound_bank.h"

#include <future>
#include <vector>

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

void SoundBank::Render(int sampleRate) {
  sampleRate_ = sampleRate;
  // Recipes are independent: the long tune renders alongside the short effects.
  std::vector<std::pair<Sound*, std::future<Samples>>> jobs;
  // Each job keeps a pointer and a reference into the map. std::map leaves its elements in place,
  // but none may be erased while the jobs run.
  for (auto& [name, sound] : sounds_)
    jobs.emplace_back(&sound, std::async(std::launch::async, [&recipe = sound.recipe, sampleRate] {
      return RenderSound(recipe, sampleRate);
    }));
  // get waits for its job and rethrows what the job threw; the samples are assigned on the calling
  // thread.
  for (auto& [sound, job] : jobs) sound->samples = std::make_shared<const Samples>(job.get());
}

const Sound* SoundBank::Find(std::string_view name) const {
  auto it = sounds_.find(name);
  return it == sounds_.end() ? nullptr : &it->second;
}

}  // namespace Platform
