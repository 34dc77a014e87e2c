#pragma once
// The game's audio output for one run: the rendered sounds, the mixer, and the sinks the mix goes to (a device,
// a WAV file). It mixes in game time: each frame, the engine hands it the frame's duration and it mixes exactly
// that many samples, so a run's mixed stream depends only on what the game did, never on the wall clock.
#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/audio/sound_bank.h"

namespace Platform {

class Engine;

// Receives the mixed stream, block by block.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  virtual void Write(std::span<const float> samples) = 0;
};

class AudioSession {
 public:
  static constexpr int kSampleRate = 48000;

  // The bank must be rendered at kSampleRate.
  explicit AudioSession(std::shared_ptr<const SoundBank> bank);
  ~AudioSession();
  AudioSession(const AudioSession&) = delete;
  AudioSession& operator=(const AudioSession&) = delete;

  void AddSink(std::unique_ptr<AudioSink> sink);
  // See Audio::Play and Audio::PlayMusic.
  void Play(std::string_view effect);
  void PlayMusic(std::string_view tune);
  // Plays from now on with the sounds of another bank (rendered at kSampleRate): sounds already playing finish
  // as they are, the tune restarts from the new bank's recipe of the same name.
  void ReplaceBank(std::shared_ptr<const SoundBank> bank);
  const SoundBank& Bank() const { return *bank_; }
  // Mixes the next `seconds` of game time and writes it to every sink.
  void Advance(double seconds);
  // Samples mixed so far.
  long long SamplesMixed() const { return mixed_; }
  Mixer& mixer() { return mixer_; }

  // Makes the engine advance the current session by every frame's duration, after the frame's components ran.
  static void DriveWith(Engine& engine);

 private:
  const Sound* Lookup(std::string_view name);

  std::shared_ptr<const SoundBank> bank_;
  Mixer mixer_;
  const Sound* music_ = nullptr;  // the tune asked for, handed to the mixer once rendered
  std::vector<std::unique_ptr<AudioSink>> sinks_;
  // Detuning has a stream of its own: sound never changes what the game draws.
  std::mt19937 pitch_;
  std::vector<const Sound*> startedThisFrame_;
  std::set<std::string, std::less<>> warned_;
  std::vector<float> block_;
  double clock_ = 0;
  long long mixed_ = 0;
};

}  // namespace Platform
