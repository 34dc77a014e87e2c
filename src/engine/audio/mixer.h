#pragma once
// Sums the playing sounds into one mono stream that never leaves -1..1: every voice is added at its own pitch,
// the master gain (with mute) and the looping tune are applied, and a look-ahead peak limiter takes down the
// rare moments when many loud sounds meet, smoothly, instead of clipping them.
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace Platform {

using Samples = std::vector<float>;

// Lowers the gain just before a peak that would pass the ceiling and lets it recover slowly afterwards, so the
// output stays within the ceiling without the crackle of clipping. It delays the signal by its look-ahead.
class PeakLimiter {
 public:
  PeakLimiter(int sampleRate, float ceiling, double lookAheadSeconds, double releaseSeconds);
  // Limits the samples in place (each output sample is the input from LatencySamples() earlier).
  void Process(std::span<float> samples);
  size_t LatencySamples() const { return window_ - 1; }
  float Ceiling() const { return ceiling_; }

 private:
  float ceiling_;
  size_t window_;
  double recovery_;           // share of the way back to full gain per sample
  std::vector<float> delay_;  // the input, window_ samples long
  std::vector<double> held_;  // the windowed minimum after release smoothing, window_ samples
  // The sliding minimum of the needs: samples whose needs rise from front to back, in a ring of window_ + 1.
  struct Need {
    size_t sample;
    float gain;
  };
  std::vector<Need> minima_;
  size_t minimaFront_ = 0, minimaCount_ = 0;
  double heldSum_ = 0;
  double released_ = 1;
  size_t at_ = 0;
  size_t processed_ = 0;
};

class Mixer {
 public:
  static constexpr size_t kMaxVoices = 32;

  explicit Mixer(int sampleRate);

  int SampleRate() const { return sampleRate_; }
  // Starts a sound; rate 1 plays it at its own pitch, 1.06 about a semitone higher. When every voice is busy
  // the new sound is dropped (cutting an old one short would click).
  void Play(std::shared_ptr<const Samples> samples, float rate, float gain = 1);
  // The looping tune (nullptr: none) and whether it plays; tunes fade in and out, also when replaced.
  void SetMusic(std::shared_ptr<const Samples> loop);
  void SetMusicOn(bool on) { musicTarget_ = on ? 1.0f : 0.0f; }
  bool HasMusic() const { return music_ != nullptr; }
  // The gain over everything; 0 mutes. Changes glide over a few milliseconds, so they never click.
  void SetMasterGain(float gain) { masterTarget_ = gain; }
  // Voices still sounding.
  size_t VoiceCount() const { return voices_.size(); }
  // Renders the next samples of the mix.
  void Render(std::span<float> out);

 private:
  struct Voice {
    std::shared_ptr<const Samples> samples;
    double position = 0;
    double rate = 1;
    float gain = 1;
  };
  int sampleRate_;
  std::vector<Voice> voices_;
  void SwitchMusic();

  std::shared_ptr<const Samples> music_;
  std::shared_ptr<const Samples> nextMusic_;  // what music_ gives way to once it has faded out
  size_t musicPosition_ = 0;
  float musicGain_ = 0, musicTarget_ = 1;
  float masterGain_ = 1, masterTarget_ = 1;
  float masterStep_, musicStep_;
  PeakLimiter limiter_;
};

}  // namespace Platform
