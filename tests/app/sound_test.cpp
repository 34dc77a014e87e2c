// The game's sound in a real run: the mixed stream written in game time, and the HUD's sound switch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/game_audio.h"
#include "app/options.h"
#include "app/registration.h"
#include "app/session.h"
#include "engine/audio/audio.h"
#include "engine/audio/wav.h"
#include "engine/core/content.h"
#include "engine/core/scene_node.h"
#include "engine/core/time.h"
#include "engine/render/ui.h"
#include "engine/store/store.h"
#include "flow/level.h"
#include "input/joystick_input.h"
#include "input/mobile_input.h"
#include "support/audio_probe.h"
#include "support/engine_test.h"

namespace {

namespace fs = std::filesystem;
using Platform::Vector2;

// Notes the game time of every "Packing!" line.
class PackTimes : public Platform::LogSink {
 public:
  PackTimes() { Platform::Log::SetSink(this); }
  ~PackTimes() override { Platform::Log::SetSink(nullptr); }
  void Write(Platform::LogLevel, std::string_view message) override {
    if (message == "Packing!") times.push_back(Platform::Time::GameTime());
  }
  std::vector<double> times;
};

TEST(AudioOutTest, ABotLevelsMixHoldsACoinAtEveryDeliverysMoneyTime) {
  const fs::path dir = fs::temp_directory_path() / ("eightslices-audio-out-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path wav = dir / "run.wav";
  std::vector<double> packs;
  {
    PackTimes log;
    // Level 3 asks for five deliveries.
    ASSERT_EQ(RunSession(ParseOptions({"--headless", "--autoplay", "--levels", "1", "--level", "3", "--seed", "7",
                                       "--store", (dir / "store.db").string(), "--audio-out", wav.string()})),
              0);
    packs = log.times;
  }
  ASSERT_EQ(packs.size(), 5u);
  const Platform::WavData data = Platform::ReadWav(wav);
  ASSERT_EQ(data.sampleRate, 48000);
  // Exactly the run's game time.
  EXPECT_NEAR(static_cast<double>(data.samples.size()), Platform::Time::GameTime() * 48000, 1);

  // The money comes 0.35 s after the pack starts; the coin's ringing second note (E6, detuned a little at most)
  // follows 65 ms into it. Just before the money only the box's swish passes through that band.
  auto coin = [&](double t) {
    return AudioProbe::PeakLevel(data.samples, static_cast<size_t>(t * 48000), 2048, 1280, 1360, 48000);
  };
  for (double pack : packs) {
    SCOPED_TRACE("pack at " + std::to_string(pack) + " s");
    const double after = coin(pack + 0.45), before = coin(pack + 0.3);
    EXPECT_GT(after, 0.02);
    EXPECT_GT(after, 4 * before);
  }
  fs::remove_all(dir);
}

TEST(GameAudioTest, WithoutADeviceTheRunIsSilentWithOneWarningAndHeadlessRunsDoNotLookForOne) {
  RegisterGame();
  const auto content = Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
  // No such sound driver: as on a machine without sound.
  const char* saved = std::getenv("SDL_AUDIODRIVER");
  const std::string savedValue = saved ? saved : "";
  setenv("SDL_AUDIODRIVER", "none-such", 1);
  for (bool headless : {false, true}) {
    SCOPED_TRACE(headless ? "headless" : "with a window");
    Platform::ScopedLogCapture log;
    Platform::Engine engine;
    Options options;
    options.headless = headless;
    {
      GameAudio audio(options, *content, engine);
      EXPECT_EQ(Platform::Audio::Current(), nullptr) << "nothing to mix for";
      EXPECT_TRUE(audio.Finish());
    }
    const auto& lines = log.sink().Lines();
    ASSERT_EQ(lines.size(), headless ? 0u : 1u);
    if (!headless) {
      EXPECT_EQ(lines[0].level, Platform::LogLevel::Warning);
      EXPECT_NE(lines[0].message.find("no sound device"), std::string::npos) << lines[0].message;
    }
  }
  if (saved) {
    setenv("SDL_AUDIODRIVER", savedValue.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
}

class SoundToggleTest : public EngineTest {
 protected:
  SoundToggleTest() {
    RegisterGame();
    MobileInput::ResetState();
    Platform::Audio::SetMuted(false);
    fs::remove(file);
  }
  ~SoundToggleTest() override {
    Platform::UseStore(nullptr);
    Platform::Audio::SetMuted(false);
    MobileInput::ResetState();
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
  }

  // Starts the game on an engine with the progress file, as a run of the executable does.
  void Boot(Platform::Engine& e) {
    store = Platform::Store::Open(file);
    Platform::UseStore(store.get());
    e.SetInputBackend(&input);
    e.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
    e.Start();
    e.RunFrames(2);
  }

  Vector2 ToggleCentre(Platform::Engine& e) {
    const Platform::UiRect r = e.Find("HUD/Sound")->Get<Platform::LayoutRect>()->ScreenRect({1080, 1920});
    return r.min + r.size * 0.5f;
  }
  const std::string& Icon(Platform::Engine& e) { return e.Find("HUD/Sound/Icon")->Get<Platform::UiImage>()->image; }

  // Runs the queued frames; false if the touch tracker or the cook's joystick saw any of it.
  bool RunUnseen(Platform::Engine& e) {
    auto* joystick = e.Find("Cook")->Get<JoystickInput>();
    bool unseen = true;
    while (input.Pending() > 0) {
      e.StepFrame(1.0f / 60);
      unseen = unseen && !MobileInput::touching() && !MobileInput::touchUp() && !joystick->action();
    }
    return unseen;
  }

  // One file per test run: tests run side by side.
  const fs::path file = fs::temp_directory_path() / ("eightslices-sound-toggle-" + std::to_string(getpid()) + ".db");
  std::unique_ptr<Platform::Store> store;
};

TEST_F(SoundToggleTest, ATapOnTheSwitchTurnsSoundOffWithoutReachingTheCookAndTheNextRunKeepsIt) {
  Boot(engine);
  EXPECT_FALSE(Platform::Audio::Muted());
  EXPECT_EQ(Icon(engine), "SoundOn");
  input.Tap(ToggleCentre(engine), 4);
  input.Idle(2);
  EXPECT_TRUE(RunUnseen(engine));
  EXPECT_TRUE(Platform::Audio::Muted());
  EXPECT_EQ(Icon(engine), "SoundOff");
  EXPECT_EQ(store->GetInt("Sound", 1), 0);

  // The next run starts silent.
  Platform::UseStore(nullptr);
  store.reset();
  Platform::Audio::SetMuted(false);
  {
    Platform::Engine next;
    Boot(next);
    EXPECT_TRUE(Platform::Audio::Muted());
    EXPECT_EQ(Icon(next), "SoundOff");
    // The 'm' key switches it back on.
    Platform::InputFrame frame;
    frame.keysPressed.insert("m");
    input.Push(frame);
    next.RunFrames(1);
    EXPECT_FALSE(Platform::Audio::Muted());
    EXPECT_EQ(Icon(next), "SoundOn");
    EXPECT_EQ(store->GetInt("Sound", 0), 1);
  }
}

TEST_F(SoundToggleTest, AfterALevelEndsATapOnTheSwitchDoesNotStartTheNextLevelButOneElsewhereDoes) {
  Boot(engine);
  Level::current->Finish();
  engine.RunFrames(1);
  const int loads = engine.SceneLoadCount();
  input.Tap(ToggleCentre(engine), 2);
  input.Idle(2);
  EXPECT_TRUE(RunUnseen(engine));
  EXPECT_EQ(engine.SceneLoadCount(), loads);
  EXPECT_TRUE(Platform::Audio::Muted());

  input.Tap({540, 960}, 2);
  input.Idle(2);
  engine.RunFrames(4);
  EXPECT_EQ(engine.SceneLoadCount(), loads + 1);
}

}  // namespace
