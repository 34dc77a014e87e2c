#pragma once
// The game's sound for one run: the recipes are read (a bad or missing one is a content error); the sound device
// is opened unless the run is headless, and the --audio-out file when one is asked for. With neither output the
// run is silent and renders nothing.
#include <memory>

#include "app/options.h"

namespace Platform {
class AudioSession;
class Content;
class Engine;
class SoundBank;
}  // namespace Platform

class WavFileSink;

class GameAudio {
 public:
  // Throws Platform::ContentError for a bad or missing recipe, and std::invalid_argument naming --audio-out when
  // its file cannot be created. Makes the engine mix every frame's sound.
  GameAudio(const Options& options, const Platform::Content& content, Platform::Engine& engine);
  ~GameAudio();
  GameAudio(const GameAudio&) = delete;
  GameAudio& operator=(const GameAudio&) = delete;

  // The rate the session renders at, or 0 when the run is silent (nothing to render for).
  int SampleRate() const;
  // Plays from now on with the sounds of a bank rendered at SampleRate() (the live reload's).
  void ReplaceSounds(std::shared_ptr<const Platform::SoundBank> bank);

  // Completes the --audio-out file; false (after a failure line naming it) when it could not be written whole.
  bool Finish();

 private:
  std::unique_ptr<Platform::AudioSession> session_;
  WavFileSink* wav_ = nullptr;  // owned by the session
  bool finished_ = false;
};
