// Rendering sound recipes: band-limited oscillators, envelopes, pitch glides, noise and a state-variable filter.
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Platform {
namespace {

constexpr double kTwoPi = 6.283185307179586;
// Shortest attack and release: anything quicker clicks.
constexpr double kMinAttack = 0.001;
constexpr double kMinRelease = 0.002;
// A one-shot gets this much room after its last note for the DC filter's tail, and fades out over its end.
constexpr double kTailPadding = 0.02;
constexpr double kEndFade = 0.004;
constexpr double kDcCornerHz = 20;
// How often a gliding filter recomputes its coefficients.
constexpr int kFilterUpdateSamples = 16;

// sin(2 pi x) for x in cycles, to within 1e-6: an odd polynomial over a quarter cycle, several times quicker than
// std::sin, which matters for the long tune.
double SineOfCycles(double x) {
  x -= std::floor(x + 0.5);  // -0.5 .. 0.5
  // Fold onto -0.25 .. 0.25, where the sine rises: sin(pi - a) = sin(a).
  if (x > 0.25) x = 0.5 - x;
  if (x < -0.25) x = -0.5 - x;
  const double a = kTwoPi * x, a2 = a * a;
  return a * (1 + a2 * (-1.0 / 6 + a2 * (1.0 / 120 + a2 * (-1.0 / 5040 + a2 * (1.0 / 362880 - a2 / 39916800)))));
}

// Removes the step of a naive saw or square at its discontinuity (polynomial band-limited step).
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0;
}

class Oscillator {
 public:
  Oscillator(Wave wave, float pulseWidth, std::uint32_t seed)
      : wave_(wave), pulseWidth_(pulseWidth), noise_(seed | 1u) {}

  float Next(double frequency, double sampleRate) {
    const double dt = std::clamp(frequency / sampleRate, 0.0, 0.49);
    double out = 0;
    switch (wave_) {
      case Wave::Sine:
        out = SineOfCycles(phase_);
        break;
      case Wave::Triangle:
        out = 1.0 - 4.0 * std::abs(phase_ - 0.5);
        break;
      case Wave::Saw:
        out = 2.0 * phase_ - 1.0 - PolyBlep(phase_, dt);
        break;
      case Wave::Square: {
        out = phase_ < pulseWidth_ ? 1.0 : -1.0;
        out += PolyBlep(phase_, dt);
        out -= PolyBlep(std::fmod(phase_ + 1.0 - pulseWidth_, 1.0), dt);
        break;
      }
      case Wave::Noise:
        // xorshift: white noise that is the same on every render.
        noise_ ^= noise_ << 13;
        noise_ ^= noise_ >> 17;
        noise_ ^= noise_ << 5;
        out = static_cast<double>(noise_) / 2147483648.0 - 1.0;
        break;
    }
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return static_cast<float>(out);
  }

 private:
  Wave wave_;
  double pulseWidth_;
  double phase_ = 0;
  std::uint32_t noise_;
};

// A two-pole state-variable filter in the trapezoidal form, which stays stable while its cutoff moves.
class StateVariableFilter {
 public:
  StateVariableFilter(FilterType type, double resonance) : type_(type), k_(1.0 / resonance) {}

  void SetCutoff(double cutoff, double sampleRate) {
    const double g = std::tan(3.141592653589793 * std::min(cutoff, sampleRate * 0.45) / sampleRate);
    a1_ = 1.0 / (1.0 + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }

  float Process(float input) {
    const double v0 = input;
    const double v3 = v0 - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    switch (type_) {
      case FilterType::LowPass:
        return static_cast<float>(v2);
      case FilterType::HighPass:
        return static_cast<float>(v0 - k_ * v1 - v2);
      case FilterType::BandPass:
        return static_cast<float>(v1);
      case FilterType::None:
        break;
    }
    return input;
  }

 private:
  FilterType type_;
  double k_;
  double a1_ = 0, a2_ = 0, a3_ = 0;
  double ic1_ = 0, ic2_ = 0;
};

double Attack(const Envelope& e) { return std::max<double>(e.attack, kMinAttack); }
double Release(const Envelope& e) { return std::max<double>(e.release, kMinRelease); }

// The envelope while the note is held, t seconds after it began.
double HeldLevel(const Envelope& e, double t) {
  const double attack = Attack(e);
  if (t < attack) return t / attack;
  t -= attack;
  if (e.decay > 0 && t < e.decay) {
    const double u = 1.0 - t / e.decay;
    return e.sustain + (1.0 - e.sustain) * u * u;
  }
  return e.sustain;
}

double EnvelopeLevel(const Envelope& e, double t, double length) {
  if (t < length) return HeldLevel(e, t);
  const double u = (t - length) / Release(e);
  if (u >= 1) return 0;
  return HeldLevel(e, length) * (1.0 - u) * (1.0 - u);
}

// Where a glide from 0 to 1 stands t seconds into a glide of `time` seconds.
double GlideShare(double t, double time) { return time > 0 ? std::min(t / time, 1.0) : 1.0; }

std::uint32_t NoiseSeed(size_t layer, size_t note, size_t voice) {
  std::uint32_t h = 2166136261u;
  for (size_t v : {layer, note, voice}) h = (h ^ static_cast<std::uint32_t>(v + 1)) * 16777619u;
  return h;
}

// Adds one note of a layer into out, starting at sample `offset`.
void RenderNote(const SynthLayer& layer, size_t layerIndex, const SynthNote& note, size_t noteIndex, double rate,
                std::vector<float>& out, size_t offset) {
  const size_t count = static_cast<size_t>(std::ceil((note.length + Release(layer.envelope)) * rate));
  std::vector<float> tone(count, 0.0f);
  const double slideTime = layer.slideTime > 0 ? layer.slideTime : note.length;
  // A chord's voices share the layer's loudness rather than adding up to several times it.
  const double chordGain = 1.0 / std::sqrt(static_cast<double>(note.frequencies.size()));
  for (size_t v = 0; v < note.frequencies.size(); ++v) {
    Oscillator oscillator(layer.wave, layer.pulseWidth, NoiseSeed(layerIndex, noteIndex, v));
    const double base = note.frequencies[v];
    const bool bends = layer.slide != 0 || layer.vibratoDepth > 0;
    for (size_t i = 0; i < count; ++i) {
      double frequency = base;
      if (bends) {
        const double t = static_cast<double>(i) / rate;
        double semitones = layer.slide * GlideShare(t, slideTime);
        if (layer.vibratoDepth > 0) semitones += layer.vibratoDepth * SineOfCycles(layer.vibratoRate * t);
        frequency *= std::exp2(semitones / 12.0);
      }
      tone[i] += static_cast<float>(chordGain * oscillator.Next(frequency, rate));
    }
  }

  if (layer.filter.type != FilterType::None) {
    const FilterSpec& f = layer.filter;
    StateVariableFilter filter(f.type, f.resonance);
    const bool glides = f.cutoffTo > 0 && f.cutoffTo != f.cutoff;
    const double glideTime = f.time > 0 ? f.time : note.length;
    filter.SetCutoff(f.cutoff, rate);
    for (size_t i = 0; i < count; ++i) {
      if (glides && i % kFilterUpdateSamples == 0) {
        const double share = GlideShare(static_cast<double>(i) / rate, glideTime);
        filter.SetCutoff(f.cutoff * std::pow(f.cutoffTo / f.cutoff, share), rate);
      }
      tone[i] = filter.Process(tone[i]);
    }
  }

  for (size_t i = 0; i < count && offset + i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    out[offset + i] += static_cast<float>(layer.gain * EnvelopeLevel(layer.envelope, t, note.length) * tone[i]);
  }
}

// A one-pole high-pass well below hearing: takes away any DC the oscillators leave.
void RemoveDc(std::vector<float>& samples, double rate) {
  const double r = 1.0 - kTwoPi * kDcCornerHz / rate;
  double previousIn = 0, previousOut = 0;
  for (float& s : samples) {
    const double y = s - previousIn + r * previousOut;
    previousIn = s;
    previousOut = y;
    s = static_cast<float>(y);
  }
}

void ScaleToPeak(std::vector<float>& samples, float level) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  if (peak <= 0) return;
  const float scale = level / peak;
  for (float& s : samples) s *= scale;
}

}  // namespace

std::vector<float> RenderSound(const SoundRecipe& recipe, int sampleRate) {
  const double rate = sampleRate;
  double end = 0;
  for (const SynthLayer& layer : recipe.layers)
    for (const SynthNote& note : layer.notes)
      end = std::max(end, layer.start + note.start + note.length + Release(layer.envelope));

  const size_t loopSamples = static_cast<size_t>(std::llround(recipe.loopLength * rate));
  const double length = recipe.loop ? std::max(end, recipe.loopLength) : end + kTailPadding;
  std::vector<float> samples(static_cast<size_t>(std::ceil(length * rate)) + 1, 0.0f);
  for (size_t l = 0; l < recipe.layers.size(); ++l) {
    const SynthLayer& layer = recipe.layers[l];
    for (size_t n = 0; n < layer.notes.size(); ++n) {
      const size_t offset = static_cast<size_t>(std::llround((layer.start + layer.notes[n].start) * rate));
      RenderNote(layer, l, layer.notes[n], n, rate, samples, offset);
    }
  }

  if (recipe.loop) {
    // What rings past the loop's end sounds again over its start, as it does when the loop repeats.
    std::vector<float> loop(loopSamples, 0.0f);
    for (size_t i = 0; i < samples.size(); ++i) loop[i % loopSamples] += samples[i];
    double mean = 0;
    for (float s : loop) mean += s;
    mean /= static_cast<double>(loop.size());
    for (float& s : loop) s -= static_cast<float>(mean);
    samples = std::move(loop);
  } else {
    RemoveDc(samples, rate);
    const size_t fade = std::min(samples.size(), static_cast<size_t>(kEndFade * rate));
    for (size_t i = 0; i < fade; ++i) samples[samples.size() - 1 - i] *= static_cast<float>(i) / fade;
  }
  ScaleToPeak(samples, recipe.level);
  return samples;
}

}  // namespace Platform
