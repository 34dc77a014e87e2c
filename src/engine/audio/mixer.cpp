#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace Platform {
namespace {

// The limiter keeps the mix a little under full scale.
constexpr float kCeiling = 0.98f;
constexpr double kLookAhead = 0.003;
constexpr double kRelease = 0.15;
// Mute and master changes glide over this long; the tune fades in and out over the other.
constexpr double kMasterGlide = 0.01;
constexpr double kMusicFade = 0.5;
// The running sum of the limiter's gains is recomputed this often, so rounding never builds up.
constexpr size_t kResumEvery = 1 << 16;

// Sample i of s, silence outside it.
float At(const Samples& s, long long i) {
  return i >= 0 && i < static_cast<long long>(s.size()) ? s[static_cast<size_t>(i)] : 0.0f;
}

// Cubic Hermite interpolation through y1 (at 0) and y2 (at 1): smooth enough that slight detuning adds no grit.
float Hermite(float y0, float y1, float y2, float y3, float f) {
  const float c1 = 0.5f * (y2 - y0);
  const float c2 = y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3;
  const float c3 = 0.5f * (y3 - y0) + 1.5f * (y1 - y2);
  return ((c3 * f + c2) * f + c1) * f + y1;
}

float Interpolate(const Samples& s, double position) {
  const long long i = static_cast<long long>(position);  // positions are never negative
  const float f = static_cast<float>(position - static_cast<double>(i));
  if (i >= 1 && i + 2 < static_cast<long long>(s.size())) {
    const float* p = s.data() + i;
    return Hermite(p[-1], p[0], p[1], p[2], f);
  }
  return Hermite(At(s, i - 1), At(s, i), At(s, i + 1), At(s, i + 2), f);
}

float Approach(float value, float target, float step) {
  if (value < target) return std::min(target, value + step);
  return std::max(target, value - step);
}

}  // namespace

PeakLimiter::PeakLimiter(int sampleRate, float ceiling, double lookAheadSeconds, double releaseSeconds)
    : ceiling_(ceiling),
      window_(std::max<size_t>(1, static_cast<size_t>(std::llround(lookAheadSeconds * sampleRate)))),
      recovery_(1.0 - std::exp(-1.0 / (releaseSeconds * sampleRate))),
      delay_(window_, 0.0f),
      held_(window_, 1.0),
      minima_(window_ + 1, Need{0, 1.0f}),
      heldSum_(static_cast<double>(window_)) {}

// For output sample m the gain is the mean of the windowed minima h[m - W + 1 .. m], where h[j] is the least
// gain any input in j .. j + W - 1 needs. Every one of those windows holds m, so the mean never exceeds what m
// needs: the ceiling holds exactly, and the gain moves as a ramp of W samples rather than a step.
void PeakLimiter::Process(std::span<float> samples) {
  const size_t ring = minima_.size();
  auto next = [ring](size_t i) { return i + 1 == ring ? 0 : i + 1; };
  for (float& sample : samples) {
    const float magnitude = std::abs(sample);
    const float need = magnitude > ceiling_ ? ceiling_ / magnitude : 1.0f;
    const size_t n = processed_;
    delay_[at_] = sample;
    // The least need of the last window_ samples, kept as a rising queue: constant time per sample on average.
    while (minimaCount_ > 0 && minima_[(minimaFront_ + minimaCount_ - 1) % ring].gain >= need) --minimaCount_;
    minima_[(minimaFront_ + minimaCount_++) % ring] = {n, need};
    if (minima_[minimaFront_].sample + window_ <= n) {
      minimaFront_ = next(minimaFront_);
      --minimaCount_;
    }
    const float least = minima_[minimaFront_].gain;
    released_ = std::min<double>(least, released_ + (1.0 - released_) * recovery_);
    heldSum_ += released_ - held_[at_];
    held_[at_] = released_;
    if (++processed_ % kResumEvery == 0) {
      heldSum_ = 0;
      for (double h : held_) heldSum_ += h;
    }
    const size_t oldest = (at_ + 1) % window_;
    const double gain = std::min(1.0, heldSum_ / static_cast<double>(window_));
    // The gain already holds the sample to the ceiling; the clamp only catches the last bit of rounding.
    sample = std::clamp(static_cast<float>(delay_[oldest] * gain), -ceiling_, ceiling_);
    at_ = oldest;
  }
}

Mixer::Mixer(int sampleRate)
    : sampleRate_(sampleRate),
      masterStep_(static_cast<float>(1.0 / (kMasterGlide * sampleRate))),
      musicStep_(static_cast<float>(1.0 / (kMusicFade * sampleRate))),
      limiter_(sampleRate, kCeiling, kLookAhead, kRelease) {
  voices_.reserve(kMaxVoices);
}

void Mixer::Play(std::shared_ptr<const Samples> samples, float rate, float gain) {
  if (!samples || samples->empty() || voices_.size() >= kMaxVoices || !(rate > 0)) return;
  voices_.push_back({std::move(samples), 0.0, static_cast<double>(rate), gain});
}

void Mixer::SetMusic(std::shared_ptr<const Samples> loop) {
  nextMusic_ = loop && !loop->empty() ? std::move(loop) : nullptr;
  if (!music_) SwitchMusic();
}

void Mixer::SwitchMusic() {
  music_ = nextMusic_;
  musicPosition_ = 0;
  musicGain_ = 0;
}

void Mixer::Render(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  for (Voice& v : voices_) {
    const Samples& s = *v.samples;
    for (float& o : out) {
      o += v.gain * Interpolate(s, v.position);
      v.position += v.rate;
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return v.position >= static_cast<double>(v.samples->size()) + 2; });

  for (float& o : out) {
    if (music_) {
      // A tune that is replaced or stopped fades out first.
      const bool leaving = nextMusic_ != music_;
      musicGain_ = Approach(musicGain_, leaving ? 0.0f : musicTarget_, musicStep_);
      o += musicGain_ * (*music_)[musicPosition_];
      musicPosition_ = (musicPosition_ + 1) % music_->size();
      if (leaving && musicGain_ == 0) SwitchMusic();
    }
    masterGain_ = Approach(masterGain_, masterTarget_, masterStep_);
    o *= masterGain_;
  }
  limiter_.Process(out);
  for (float& o : out) o = std::clamp(o, -1.0f, 1.0f);
}

}  // namespace Platform
