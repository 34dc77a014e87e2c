/*
 * Turns sound requests into a mixed stream paced by game time. Play and PlayMusic look a name up
 * in the bank and hand its rendered samples to the mixer. Advance then applies the switches,
 * renders the samples due for the elapsed time and passes them to the sinks, so a request enters
 * the mix at the start of the next block.
 */
#include "engine/audio/audio_session.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_output.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace Platform {
namespace {

constexpr std::uint32_t kPitchSeed = 0x5EED50;

// Advances whichever session is current by the frame's game time.
class AudioClock : public EngineSystem {
 public:
  void EndOfFrame() override {
    if (AudioSession* session = Audio::Current()) session->Advance(Time::FrameDuration());
  }
};

}  // namespace

AudioSession::AudioSession(std::shared_ptr<const SoundBank> bank)
    : bank_(std::move(bank)), mixer_(kSampleRate), pitch_(kPitchSeed) {
  startedThisFrame_.reserve(16);
  block_.reserve(4096);
}

AudioSession::~AudioSession() {
  if (Audio::Current() == this) Audio::Use(nullptr);
}

void AudioSession::AddSink(std::unique_ptr<AudioSink> sink) { sinks_.push_back(std::move(sink)); }

const Sound* AudioSession::Lookup(std::string_view name) {
  const Sound* sound = bank_->Find(name);
  // insert reports true only for a name not yet in the set, so a missing sound is logged once per
  // bank rather than at every request.
  if (!sound && warned_.insert(std::string(name)).second)
    Log::Warning(fmt::format("no sound named \"{}\" (sounds/{}.json)", name, name));
  return sound;
}

void AudioSession::Play(std::string_view effect) {
  const Sound* sound = Lookup(effect);
  if (!sound) return;
  if (std::find(startedThisFrame_.begin(), startedThisFrame_.end(), sound) != startedThisFrame_.end()) return;
  const std::shared_ptr<const Samples> samples = sound->Ready();
  if (!samples) return;
  startedThisFrame_.push_back(sound);
  float rate = 1;
  if (const float variation = sound->recipe.pitchVariation; variation > 0) {
    const float u = std::uniform_real_distribution<float>(-1.0f, 1.0f)(pitch_);
    // The variation counts semitones: with 2 and u = 0.5 the rate is 2^(1/12), about 1.06, one
    // semitone up.
    rate = std::exp2(variation * u / 12.0f);
  }
  mixer_.Play(samples, rate);
}

void AudioSession::PlayMusic(std::string_view tune) {
  music_ = tune.empty() ? nullptr : Lookup(tune);
  mixer_.SetMusic(music_ ? music_->Ready() : nullptr);
}

void AudioSession::ReplaceBank(std::shared_ptr<const SoundBank> bank) {
  std::string tune;
  // music_ points into the old bank, so the tune is traced back to its name by address before that
  // bank is released.
  for (const auto& [name, sound] : bank_->Sounds())
    if (&sound == music_) tune = name;
  startedThisFrame_.clear();
  warned_.clear();
  music_ = nullptr;
  bank_ = std::move(bank);
  PlayMusic(tune);
}

void AudioSession::Advance(double seconds) {
  // A tune still rendering in the background joins (fading in) once it is done.
  if (music_ && !mixer_.HasMusic()) mixer_.SetMusic(music_->Ready());
  mixer_.SetMasterGain(Audio::Muted() ? 0.0f : 1.0f);
  mixer_.SetMusicOn(Audio::MusicOn());
  clock_ += seconds;
  // Rounding the running clock, not each frame, keeps errors from adding up: frames of 1/144 s
  // reach 333, 667 and 1000, giving blocks of 333, 334 and 333 samples.
  const long long target = std::llround(clock_ * kSampleRate);
  // If the clock has not passed what is already mixed, the block is empty.
  block_.resize(static_cast<size_t>(std::max(0LL, target - mixed_)));
  mixed_ = std::max(mixed_, target);
  mixer_.Render(block_);
  for (auto& sink : sinks_) sink->Write(block_);
  startedThisFrame_.clear();
}

void AudioSession::DriveWith(Engine& engine) { engine.AddSystem(std::make_unique<AudioClock>()); }

}  // namespace Platform
