// The live reload: saves in a copy of the content folder reach the running game without a restart, and a
// broken save leaves it running with the error on screen.
#include "app/live_reload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game_audio.h"
#include "app/options.h"
#include "app/registration.h"
#include "app/session.h"
#include "app/start_game.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_session.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/synth.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/folder_watch.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/render.h"
#include "engine/store/store.h"
#include "flow/level.h"
#include "input/mobile_input.h"

namespace {

namespace fs = std::filesystem;

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

class LiveReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGame();
    folder_ = fs::temp_directory_path() / ("live-reload-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy(EIGHTSLICES_CONTENT_DIR, folder_ / "content", fs::copy_options::recursive);
    store_ = Platform::Store::OpenInMemory();
    Platform::UseStore(store_.get());
    store_->SetInt("Level.027!4#", 4);
    MobileInput::ResetState();
    Platform::Random::Seed(7);
  }
  void TearDown() override {
    live_.reset();
    audio_.reset();
    engine_.reset();
    Platform::UseStore(nullptr);
    fs::remove_all(folder_);
  }

  fs::path Content() const { return folder_ / "content"; }

  // A headless game on the copy, with its sound mixed into a file so that the session renders it.
  void Start(const std::string& scene = "") {
    engine_ = std::make_unique<Platform::Engine>();
    engine_->SetHeadless(true);
    engine_->SetInputBackend(&input_);
    const auto content = Platform::Content::LoadFolder(Content());
    engine_->SetContent(content);
    Options options;
    options.headless = true;
    options.audioOut = (folder_ / "run.wav").string();
    audio_ = std::make_unique<GameAudio>(options, *content, *engine_);
    std::string why;
    auto watch = Platform::FolderWatch::Open(Content(), &why);
    ASSERT_TRUE(watch) << why;
    live_ = std::make_unique<LiveReload>(*engine_, content, Content(), std::move(watch), scene, audio_.get());
    StartGame(*engine_, *content, scene);
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      engine_->StepFrame(1.0f / 60.0f);
      live_->BetweenFrames(Now());
    }
  }

  // Plays frames until done() holds or ten seconds of real time passed; whether it held.
  template <class Done>
  bool PlayUntil(Done done) {
    for (const double end = Now() + 10; Now() < end;) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }

  // Rewrites a content file with one text put in place of another, as an editor's save does.
  void Edit(const std::string& file, const std::string& from, const std::string& to) {
    std::ifstream in(Content() / file);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const size_t at = s.find(from);
    ASSERT_NE(at, std::string::npos) << file << " has no " << from;
    s.replace(at, from.size(), to);
    std::ofstream(Content() / file, std::ios::trunc) << s;
  }

  Platform::Color CounterColour() const {
    for (auto* renderer : engine_->FindComponents<Platform::MeshRenderer>())
      if (renderer->SharedMaterial() && renderer->SharedMaterial()->Name() == "Counter")
        return renderer->SharedMaterial()->BaseColor();
    ADD_FAILURE() << "nothing is drawn with the material Counter";
    return {};
  }

  std::vector<float> CoinSamples() const {
    const Platform::Sound* coin = Platform::Audio::Current()->Bank().Find("Coin");
    return coin && coin->Ready() ? *coin->Ready() : std::vector<float>{};
  }

  float CameraHeightOverCook() const {
    const Platform::SceneNode* camera = engine_->Find("Camera");
    const Platform::SceneNode* cook = engine_->Find("Cook");
    return camera && cook ? camera->Position().y - cook->Position().y : 0;
  }

  fs::path folder_;
  std::unique_ptr<Platform::Store> store_;
  Platform::ScriptedInput input_;
  std::unique_ptr<Platform::Engine> engine_;
  std::unique_ptr<GameAudio> audio_;
  std::unique_ptr<LiveReload> live_;
};

TEST_F(LiveReloadTest, ASaveRebuildsTheLevelWithTheNewColoursCameraAndSoundsKeepingLevelAndDraws) {
  Start();
  ASSERT_TRUE(live_);
  const std::uint64_t drawsAtStart = Platform::Random::StateDigest();  // the level built, its play to come
  Frames(240);                                                         // the camera settles over the cook
  const float heightBefore = CameraHeightOverCook();
  const Platform::Ref<Level> before = Level::current;
  ASSERT_TRUE(before);
  EXPECT_NEAR(CounterColour().r, 0x2f / 255.0f, 1e-4);
  const std::vector<float> oldCoin = CoinSamples();
  ASSERT_FALSE(oldCoin.empty());

  // Three edits in one save of the designer's: a colour, the room the camera's framing leaves the HUD at the
  // bottom of the screen (the camera moves to fit the kitchen above it), a coin's pitch.
  Edit("materials/Counter.json", "\"#2f7f86\"", "\"#ff0000\"");
  Edit("scenes/Kitchen.json", "\"hudBottom\": 30}", "\"hudBottom\": 700}");
  Edit("sounds/Coin.json", "\"frequency\": 987.77", "\"frequency\": 440");
  ASSERT_TRUE(PlayUntil([&] { return live_->Rebuilds() == 1; }));
  // The rebuild happened in the last frame's BetweenFrames: the level was built drawing as it first did.
  EXPECT_EQ(Platform::Random::StateDigest(), drawsAtStart);
  EXPECT_FALSE(before) << "the level was built again";
  EXPECT_EQ(Level::current->number, 4);
  EXPECT_EQ(store_->GetInt("Level.027!4#", 0), 4);
  EXPECT_EQ(live_->reload().Error(), "");

  const Platform::Color colour = CounterColour();
  EXPECT_NEAR(colour.r, 1, 1e-4);
  EXPECT_NEAR(colour.g, 0, 1e-4);
  const std::vector<float> newCoin = CoinSamples();
  const auto* recipe = &Platform::Audio::Current()->Bank().Find("Coin")->recipe;
  EXPECT_EQ(newCoin, Platform::RenderSound(*recipe, Platform::AudioSession::kSampleRate));
  EXPECT_NE(newCoin, oldCoin);

  Frames(240);  // the camera settles at its new height over the cook
  EXPECT_GT(std::abs(CameraHeightOverCook() - heightBefore), 1) << "the camera settled where the new framing puts it";
}

TEST_F(LiveReloadTest, ABrokenTemplateShowsItsErrorOnceAndKeepsTheGameRunningUntilItIsMended) {
  Start();
  ASSERT_TRUE(live_);
  Frames(30);
  Platform::ScopedLogCapture log;
  const Platform::Ref<Level> playing = Level::current;

  Edit("templates/Pizza.json", "\"components\"", "\"componentz\"");
  const std::string error = (Content() / "templates/Pizza.json").string() + ": /componentz: unknown node property";
  ASSERT_TRUE(PlayUntil([&] { return !live_->reload().Error().empty(); }));
  EXPECT_EQ(live_->reload().Error(), error);
  EXPECT_EQ(live_->banner().Text(), ReloadBanner::Wrap(error, 46, 7));
  EXPECT_EQ(log.sink().Count(error), 1);
  // The game plays on with what it had: the same level, its frames still running.
  const long long frame = Platform::Time::FrameCount();
  Frames(60);
  EXPECT_TRUE(playing);
  EXPECT_EQ(Level::current, playing);
  EXPECT_EQ(Platform::Time::FrameCount(), frame + 60);
  EXPECT_EQ(live_->Rebuilds(), 0);

  // The same mistake saved again is not said again; the banner stays.
  Edit("templates/Pizza.json", "\"componentz\"", "\"componentz\"");
  ASSERT_TRUE(PlayUntil([&] { return !live_->reload().Busy(); }));
  Frames(30);
  EXPECT_EQ(log.sink().Count(error), 1);
  EXPECT_FALSE(live_->banner().Text().empty());

  Edit("templates/Pizza.json", "\"componentz\"", "\"components\"");
  ASSERT_TRUE(PlayUntil([&] { return live_->Rebuilds() == 1; }));
  EXPECT_EQ(live_->banner().Text(), "");
  EXPECT_FALSE(playing) << "the level was built again";
  EXPECT_EQ(Level::current->number, 4);
}

TEST_F(LiveReloadTest, ASceneThatFailsAsItIsBuiltGoesBackToTheContentThatBuiltIt) {
  // A side scene is checked as it is built, which the check before a rebuild does not do.
  Start("Flock");
  ASSERT_TRUE(live_);
  Frames(10);
  ASSERT_TRUE(engine_->Find("Yard"));
  Edit("scenes/Flock.json", "\"name\": \"Yard\"", "\"name\": \"Yard\", \"colour\": 1");
  ASSERT_TRUE(PlayUntil([&] { return !live_->banner().Text().empty(); }));
  EXPECT_NE(live_->banner().Text().find("Flock.json"), std::string::npos) << live_->banner().Text();
  EXPECT_EQ(live_->Rebuilds(), 1) << "built again from the content it had";
  Frames(10);
  EXPECT_TRUE(engine_->Find("Yard"));
  Edit("scenes/Flock.json", ", \"colour\": 1", "");
  ASSERT_TRUE(PlayUntil([&] { return live_->Rebuilds() == 2; }));
  EXPECT_EQ(live_->banner().Text(), "");
}

TEST_F(LiveReloadTest, IsOnByDefaultOnlyForTheContentFolderOfASourceCheckout) {
  const fs::path source = EIGHTSLICES_CONTENT_DIR;
  EXPECT_TRUE(LiveReload::IsSourceContent(source));
  EXPECT_TRUE(LiveReload::IsSourceContent(source / "scenes" / ".."));
  EXPECT_FALSE(LiveReload::IsSourceContent(Content())) << "a copy elsewhere is some other content";
  EXPECT_FALSE(LiveReload::IsSourceContent(source.parent_path() / "src"));
}

TEST(ReloadBannerTest, LongLinesBreakAtSpacesAndSlashesAndStopAtTheLastLine) {
  struct Case {
    std::string line;
    size_t width, lines;
    std::string text;
  };
  const Case cases[] = {
      {"short", 10, 3, "short"},
      {"a/b/c: place: reason", 8, 5, "a/b/c:\nplace:\nreason"},
      {"/work/content/templates/Pizza.json: /x: bad", 16, 5, "/work/content/\ntemplates/\nPizza.json: /x:\nbad"},
      {"averyveryverylongword end", 8, 5, "averyver\nyverylon\ngword\nend"},
      {"one two three four five six", 9, 2, "one two\nthree..."},
  };
  for (const Case& c : cases) EXPECT_EQ(ReloadBanner::Wrap(c.line, c.width, c.lines), c.text) << c.line;
}

}  // namespace
