// Mixing: headroom with everything at once, transparency when quiet, and game-time sessions.
#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio.h"
#include "engine/audio/audio_session.h"
#include "engine/audio/synth.h"
#include "engine/core/random.h"
#include "support/audio_probe.h"

namespace {

using Platform::Mixer;
using Platform::Samples;

constexpr int kRate = 48000;

std::shared_ptr<const Samples> Shared(Samples s) { return std::make_shared<const Samples>(std::move(s)); }

// Every shipped sound, rendered.
std::vector<std::pair<Platform::SoundRecipe, std::shared_ptr<const Samples>>> ShippedSounds() {
  std::vector<std::pair<Platform::SoundRecipe, std::shared_ptr<const Samples>>> sounds;
  for (const auto& [name, recipe] : AudioProbe::ShippedRecipes())
    sounds.emplace_back(recipe, Shared(Platform::RenderSound(recipe, kRate)));
  return sounds;
}

TEST(MixerTest, EveryEffectAtOnceOverTheTuneStaysWithinFullScaleWithoutClipping) {
  const auto sounds = ShippedSounds();
  // Started together, and (worse) lined up so that every effect's loudest sample falls on the same instant.
  size_t latestPeak = 0;
  auto peakAt = [](const Samples& s) {
    return static_cast<size_t>(
        std::max_element(s.begin(), s.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }) - s.begin());
  };
  for (const auto& [recipe, samples] : sounds)
    if (!recipe.loop) latestPeak = std::max(latestPeak, peakAt(*samples));
  for (bool aligned : {false, true}) {
    // Aligned peaks also share their sign (a sound and its mirror image sound the same).
    SCOPED_TRACE(aligned ? "peaks aligned" : "started together");
    Mixer mixer(kRate);
    Samples unlimited(3 * kRate, 0.0f);
    for (const auto& [recipe, samples] : sounds) {
      if (recipe.loop) {
        mixer.SetMusic(samples);
        continue;
      }
      Samples voice(aligned ? latestPeak - peakAt(*samples) : 0, 0.0f);
      const float sign = aligned && (*samples)[peakAt(*samples)] < 0 ? -1.0f : 1.0f;
      for (float x : *samples) voice.push_back(sign * x);
      for (size_t i = 0; i < voice.size() && i < unlimited.size(); ++i) unlimited[i] += voice[i];
      mixer.Play(Shared(std::move(voice)), 1);
    }
    Samples out(unlimited.size());
    mixer.Render(out);
    // The sum alone would pass full scale, so this is the limiter at work.
    ASSERT_GT(AudioProbe::Peak(unlimited), aligned ? 3.0f : 1.0f);
    EXPECT_LE(AudioProbe::Peak(out), 1.0f);
    // Held under full scale rather than flattened against it.
    EXPECT_EQ(std::count_if(out.begin(), out.end(), [](float s) { return std::abs(s) >= 0.99f; }), 0);
  }
}

TEST(PeakLimiterTest, ABurstIsHeldUnderTheCeilingAndTheGainComesBackAfterIt) {
  // A quiet tone with a loud burst of noise in its middle second.
  Samples signal(4 * kRate);
  unsigned noise = 12345;
  for (size_t i = 0; i < signal.size(); ++i) {
    signal[i] = 0.3f * std::sin(2 * 3.14159265f * 330 * i / kRate);
    if (i >= kRate && i < 2 * kRate) {
      noise = noise * 1664525u + 1013904223u;
      signal[i] += 3.0f * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
    }
  }
  Platform::PeakLimiter limiter(kRate, 0.9f, 0.003, 0.15);
  Samples out = signal;
  // In uneven blocks, as frames deliver them.
  for (size_t at = 0; at < out.size(); at += 797)
    limiter.Process({out.data() + at, std::min<size_t>(797, out.size() - at)});
  const size_t delay = limiter.LatencySamples();
  EXPECT_LE(AudioProbe::Peak(out), 0.9f);
  // Not clipped: the gain glides from sample to sample instead of flattening each peak (it is read where the
  // signal is not near zero, so per sample over the gaps).
  float previous = 1, steepest = 0;
  size_t previousAt = kRate - 1000;
  for (size_t i = previousAt; i < 2 * kRate + 1000; ++i) {
    if (std::abs(signal[i]) < 0.05f) continue;
    const float gain = out[i + delay] / signal[i];
    steepest = std::max(steepest, std::abs(gain - previous) / static_cast<float>(i - previousAt));
    previous = gain;
    previousAt = i;
  }
  EXPECT_LT(steepest, 0.01f);
  for (size_t i : {size_t{1000}, size_t{kRate / 2}, size_t{4 * kRate - 1000}})
    EXPECT_NEAR(out[i + delay], signal[i], 1e-4) << "quiet at " << i;
}

TEST(MixerTest, AQuietSoundPassesThroughUnchangedApartFromTheLimitersDelay) {
  Samples tone(kRate / 10);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * 3.14159265f * 440 * i / kRate);
  Mixer mixer(kRate);
  mixer.Play(Shared(tone), 1);
  Samples out(tone.size() + 1000);
  mixer.Render(out);
  const Platform::PeakLimiter probe(kRate, 0.98f, 0.003, 0.15);
  const size_t delay = probe.LatencySamples();
  for (size_t i = 0; i < tone.size(); ++i) ASSERT_NEAR(out[i + delay], tone[i], 1e-6) << i;
  EXPECT_EQ(mixer.VoiceCount(), 0u);
}

// The device asks for the mix in small buffers: a sound spans many of them and must play on across each one
// to its last sample, then stop and free its voice.
TEST(MixerTest, ASoundOverManySmallBuffersPlaysToItsEndAndNoFurther) {
  constexpr size_t kLength = 1000;
  const auto sound = Shared(Samples(kLength, 0.4f));
  const size_t delay = Platform::PeakLimiter(kRate, 0.98f, 0.003, 0.15).LatencySamples();
  const size_t total = 2 * kLength + 2 * delay + 100;
  auto mixThrough = [&](float rate, size_t buffer, std::vector<size_t>* voices = nullptr) {
    Mixer mixer(kRate);
    mixer.Play(sound, rate);
    Samples out;
    while (out.size() < total) {
      Samples part(buffer);
      mixer.Render(part);
      out.insert(out.end(), part.begin(), part.end());
      if (voices) voices->push_back(mixer.VoiceCount());
    }
    out.resize(total);
    return out;
  };

  struct Case {
    float rate;
    size_t buffer;
  };
  const Case cases[] = {{1, 1}, {1, 37}, {1, 64}, {1, 256}, {2, 64}, {0.5f, 37}, {1.06f, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << ", buffers of " << c.buffer);
    std::vector<size_t> voices;
    const Samples pieces = mixThrough(c.rate, c.buffer, &voices);
    const Samples whole = mixThrough(c.rate, total);
    for (size_t i = 0; i < total; ++i) ASSERT_EQ(pieces[i], whole[i]) << "sample " << i;
    // The voice lasts as long as the sound at its rate, and is freed once it has played out.
    const size_t lasts = static_cast<size_t>(std::ceil(kLength / c.rate));
    ASSERT_FALSE(voices.empty());
    for (size_t b = 0; b < voices.size(); ++b)
      if ((b + 1) * c.buffer < lasts) EXPECT_EQ(voices[b], 1u) << "still sounding after buffer " << b;
    EXPECT_EQ(voices.back(), 0u);
  }

  // At its own pitch the sound comes out sample for sample, late by the limiter's look-ahead, then silence.
  const Samples out = mixThrough(1, 64);
  for (size_t i = 0; i < delay; ++i) ASSERT_EQ(out[i], 0.0f) << i;
  for (size_t i = 0; i < kLength; ++i) ASSERT_NEAR(out[delay + i], 0.4f, 1e-6) << "sample " << i << " of the sound";
  for (size_t i = delay + kLength; i < total; ++i) ASSERT_EQ(out[i], 0.0f) << "after the end, at " << i;
}

TEST(MixerTest, MutingFadesToSilenceWithinMilliseconds) {
  Samples tone(kRate);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(2 * 3.14159265f * 300 * i / kRate);
  Mixer mixer(kRate);
  mixer.Play(Shared(tone), 1);
  Samples out(kRate / 10);
  mixer.Render(out);
  mixer.SetMasterGain(0);
  mixer.Render(out);
  float step = 0;
  for (size_t i = 1; i < out.size(); ++i) step = std::max(step, std::abs(out[i] - out[i - 1]));
  EXPECT_LT(step, 0.05f) << "no click";
  EXPECT_EQ(AudioProbe::Peak({out.begin() + kRate / 50, out.end()}), 0.0f);
}

// A session over a bank with one short sound, mixing into memory.
class MemorySink : public Platform::AudioSink {
 public:
  explicit MemorySink(Samples& out) : out_(out) {}
  void Write(std::span<const float> samples) override { out_.insert(out_.end(), samples.begin(), samples.end()); }

 private:
  Samples& out_;
};

TEST(AudioSessionTest, EachPlayIsDetunedFromItsOwnStreamAndTheGameRandomSourceIsUntouched) {
  auto bank = std::make_shared<Platform::SoundBank>();
  const auto content = Platform::Content::FromTexts(
      R"({"scenes": ["S"]})",
      {{"scenes/S.json", R"({"nodes": []})"},
       {"sounds/Beep.json", R"({"level": 0.5, "pitchVariation": 1, "layers": [{"frequency": 800, "length": 0.2}]})"}});
  bank = Platform::SoundBank::Read(*content);
  bank->Render(Platform::AudioSession::kSampleRate);
  Samples mixed;
  Platform::AudioSession session(bank);
  session.AddSink(std::make_unique<MemorySink>(mixed));

  Platform::Random::Seed(99);
  const float expected = (Platform::Random::Value(), Platform::Random::Value());
  Platform::Random::Seed(99);
  // Twice in one frame plays once; then again, one second later.
  session.Play("Beep");
  session.Play("Beep");
  session.Advance(1.0);
  session.Play("Beep");
  session.Advance(1.0);
  EXPECT_EQ((Platform::Random::Value(), Platform::Random::Value()), expected);
  ASSERT_EQ(mixed.size(), 2u * kRate);
  EXPECT_NEAR(AudioProbe::Peak(mixed), 0.5f, 0.01f) << "the doubled play would be louder";

  // Each play's pitch is within a semitone of 800 Hz, and the two differ.
  auto pitch = [&](size_t from) {
    double best = 0, at = 0;
    for (double f = 700; f < 900; f += 0.5)
      if (double l = AudioProbe::Level(mixed, from + 480, 7200, f, kRate); l > best) best = l, at = f;
    return at;
  };
  const double first = pitch(0), second = pitch(kRate);
  for (double p : {first, second}) EXPECT_NEAR(p, 800, 800 * (std::exp2(1 / 12.0) - 1) + 2);
  EXPECT_GT(std::abs(first - second), 0.5);
}

}  // namespace
