// A material's colour saved while the game runs shows in the next picture drawn, without a restart.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/live_reload.h"
#include "app/registration.h"
#include "app/start_game.h"
#include "engine/core/content.h"
#include "engine/core/folder_watch.h"
#include "engine/store/store.h"
#include "input/mobile_input.h"
#include "offscreen.h"
#include "support/engine_test.h"

namespace {

namespace fs = std::filesystem;

// Runs the game from a temporary copy of its content, rewrites one colour in a material file while
// frames go on, and compares how much of the picture is magenta before and after. The test stands
// in for the main loop, calling LiveReload between engine frames until it counts a rebuild. All
// edits go to the copy, which the fixture makes and removes, so the real content folder is never
// changed.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The share of the picture's pixels that show the colour under some light.
float ShareOf(const Platform::Image& image, Platform::Color color) {
  int matching = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) matching += LooksLit(PixelAt(image, x, y), color);
  return static_cast<float>(matching) / static_cast<float>(image.width * image.height);
}

class LiveReloadPictureTest : public EngineTest {
 protected:
  void SetUp() override {
    RegisterGame();
    MobileInput::ResetState();
    Platform::UseStore(store.get());
    folder_ = fs::temp_directory_path() / ("live-reload-picture-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy(EIGHTSLICES_CONTENT_DIR, folder_ / "content", fs::copy_options::recursive);
  }
  void TearDown() override {
    Platform::UseStore(nullptr);
    fs::remove_all(folder_);
  }
  fs::path folder_;
  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
  Offscreen offscreen;
};

TEST_F(LiveReloadPictureTest, ACounterColourSavedWhileTheGameRunsIsTheColourDrawn) {
  offscreen.Open(engine);
  // A skip or fatal assertion inside Open only returns from Open, so the test has to leave by
  // itself when there is no renderer.
  if (!offscreen.renderer) return;
  const fs::path content = folder_ / "content";
  const auto loaded = Platform::Content::LoadFolder(content);
  engine.SetContent(loaded);
  std::string why;
  // The watch is opened before the file is edited below, so that the edit falls within the time it
  // watches.
  auto watch = Platform::FolderWatch::Open(content, &why);
  ASSERT_TRUE(watch) << why;
  LiveReload live(engine, loaded, content, std::move(watch), "", nullptr);
  StartGame(engine, *loaded, "");
  engine.RunFrames(30);
  const Platform::Color magenta{1, 0, 1, 1};
  EXPECT_LT(ShareOf(offscreen.Draw(), magenta), 0.0002f) << "nothing in the kitchen is magenta";

  {
    std::ifstream in(content / "materials/Counter.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const size_t at = s.find("\"#2f7f86\"");
    ASSERT_NE(at, std::string::npos);
    // Nine characters are replaced: the hash sign, six digits and both quotes.
    s.replace(at, 9, "\"#ff00ff\"");
    std::ofstream(content / "materials/Counter.json", std::ios::trunc) << s;
  }
  // The deadline of ten seconds ends the wait when no change arrives; the assertion on Rebuilds
  // then fails instead of the test hanging.
  for (const double end = Now() + 10; live.Rebuilds() == 0 && Now() < end;) {
    engine.RunFrames(1);
    live.BetweenFrames(Now());
  }
  ASSERT_EQ(live.Rebuilds(), 1);
  engine.RunFrames(30);
  // Level 1's counter is one segment: its front is a few thousand pixels of the picture.
  EXPECT_GT(ShareOf(offscreen.Draw(), magenta), 0.002f) << "the counter's front is drawn in the new colour";
}

}  // namespace
