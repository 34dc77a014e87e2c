// What sound costs. Mixing one frame (1/60 s) with a number of voices over the tune, beside the plain sum of
// the same voices (no pitch interpolation, no limiter); rendering every recipe at start-up, beside loading the
// content it belongs to; and a frame of the kitchen played by the autoplayer with and without a mix.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/registration.h"
#include "autoplay/autoplayer.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_session.h"
#include "engine/audio/mixer.h"
#include "engine/audio/sound_bank.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "input/mobile_input.h"

namespace {

constexpr int kRate = Platform::AudioSession::kSampleRate;
constexpr size_t kFrame = kRate / 60;

std::shared_ptr<const Platform::Content> Kitchen() {
  static const auto content = [] {
    RegisterGame();
    return Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
  }();
  return content;
}

std::shared_ptr<const Platform::Samples> Tone(float hz, size_t length) {
  auto s = std::make_shared<Platform::Samples>(length);
  for (size_t i = 0; i < length; ++i) (*s)[i] = 0.1f * std::sin(6.2831853f * hz * i / kRate);
  return s;
}

void MixFrame(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  const auto tone = Tone(440, kRate);
  Platform::Mixer mixer(kRate);
  mixer.SetMusic(Tone(220, 4 * kRate));
  std::vector<float> out(kFrame);
  for (auto _ : state) {
    while (static_cast<int>(mixer.VoiceCount()) < voices) mixer.Play(tone, 1.01f);
    mixer.Render(out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel("mixer: detuned voices, tune, limiter");
}

void SumFrame(benchmark::State& state) {
  const int voices = static_cast<int>(state.range(0));
  const auto tone = Tone(440, kRate);
  const auto music = Tone(220, 4 * kRate);
  std::vector<size_t> at(static_cast<size_t>(voices), 0);
  size_t musicAt = 0;
  std::vector<float> out(kFrame);
  for (auto _ : state) {
    for (size_t i = 0; i < kFrame; ++i) {
      float s = (*music)[musicAt];
      musicAt = (musicAt + 1) % music->size();
      for (size_t& p : at) {
        s += (*tone)[p];
        p = (p + 1) % tone->size();
      }
      out[i] = s;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel("baseline: plain sum");
}

void LoadContent(benchmark::State& state) {
  RegisterGame();
  for (auto _ : state) benchmark::DoNotOptimize(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
  state.SetLabel("baseline: loading the content");
}

// With 1, waiting for the tune too (as a run with --audio-out does); with 0, only the effects (a run with a
// device, whose tune finishes in the background).
void RenderSounds(benchmark::State& state) {
  const bool waitForTune = state.range(0) != 0;
  for (auto _ : state) {
    auto bank = Platform::SoundBank::Read(*Kitchen());
    bank->Render(kRate, waitForTune);
    benchmark::DoNotOptimize(bank.get());
    state.PauseTiming();
    bank.reset();  // waits for a tune still rendering, outside the timing
    state.ResumeTiming();
  }
  state.SetLabel(waitForTune ? "reading and rendering every recipe" : "reading, and rendering the effects");
}

class Discard : public Platform::AudioSink {
 public:
  void Write(std::span<const float>) override {}
};

// Ten seconds of level 10, played by the autoplayer; the time reported is per frame.
void KitchenFrames(benchmark::State& state) {
  const bool withSound = state.range(0) != 0;
  auto bank = Platform::SoundBank::Read(*Kitchen());
  bank->Render(kRate);
  constexpr int kFrames = 600;
  for (auto _ : state) {
    Platform::ScopedLogCapture quiet;
    auto store = Platform::Store::OpenInMemory();
    Platform::UseStore(store.get());
    store->SetInt("Level.027!4#", 10);
    Platform::Random::Seed(10);
    MobileInput::ResetState();
    Platform::Engine engine;
    Platform::ScriptedInput input;
    engine.SetInputBackend(&input);
    engine.SetContent(Kitchen());
    std::unique_ptr<Platform::AudioSession> session;
    if (withSound) {
      session = std::make_unique<Platform::AudioSession>(bank);
      session->AddSink(std::make_unique<Discard>());
      Platform::Audio::Use(session.get());
      Platform::AudioSession::DriveWith(engine);
    }
    Autoplayer autoplayer(input);
    engine.Start();
    for (int frame = 0; frame < kFrames; ++frame) {
      autoplayer.Think();
      engine.StepFrame(1.0f / 60.0f);
    }
    session.reset();
    Platform::UseStore(nullptr);
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.SetLabel(withSound ? "with the mix" : "baseline: silent");
}

}  // namespace

BENCHMARK(MixFrame)->Arg(0)->Arg(4)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(SumFrame)->Arg(0)->Arg(4)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadContent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RenderSounds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(KitchenFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
