// The windowed loop holds each frame to the rate the game asks for, on a window and a clock of the test's own.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/frame_pacer.h"
#include "app/window_loop.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"

namespace {

// A window on a screen (not off-screen), minimised when the test says so.
class ScreenWindow : public Platform::Window {
 public:
  // Keeps a reference, not a copy, so the test's flag must outlive the window.
  explicit ScreenWindow(const bool& minimised) : minimised_(minimised) {}
  Platform::Vector2 DrawableSize() const override { return {540, 960}; }
  Platform::InputBackend& Input() override { return input_; }
  bool CloseRequested() const override { return false; }
  bool Minimised() const override { return minimised_; }
  bool OffScreen() const override { return false; }
  void Present() override {}

 private:
  const bool& minimised_;
  Platform::ScriptedInput input_;
};

// Draws nothing and hands back empty results, so no GL context is needed and drawing adds nothing
// to the frame's time.
class NoRenderer : public Platform::Renderer {
 public:
  void DrawFrame(Platform::Vector2) override {}
  void KeepPictures(bool) override {}
  Platform::Image ReadPixels() const override { return {}; }
  Platform::RenderStats Stats() const override { return {}; }
  void WaitUntilDrawn() const override {}
  std::optional<Platform::Vector2> WorldToPixels(Platform::Vector3) const override { return std::nullopt; }
  Platform::Image ReadCubeFace(const Platform::CubeRenderTarget&, int) const override { return {}; }
};

TEST(WindowLoopPacingTest, EachFrameWaitsOutTheRateTheGameAsksForOrTenASecondMinimised) {
  struct Case {
    int target;
    bool minimised;
    double wait;  // after 4 ms of work
  };
  // At 60 a second a frame lasts 16.67 ms, and 4 ms of work leave 12.67 to wait; at 30 it is 33.33
  // - 4 = 29.33. Minimised, the target of 60 gives way to 10 a second: 100 - 4 = 96 ms.
  const Case cases[] = {{60, false, 1.0 / 60 - 0.004}, {30, false, 1.0 / 30 - 0.004}, {60, true, 1.0 / 10 - 0.004}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target << " frames a second" << (c.minimised ? ", minimised" : ""));
    double now = 100;
    std::vector<double> waits;
    FramePacer pacer(
        /*fixedFrames=*/false, [&] { return now; },
        [&](double seconds) {
          // The wait is recorded and moves the clock on by the same amount, so the test never
          // sleeps, yet the pacer sees the time pass.
          waits.push_back(seconds);
          now += seconds;
        });
    Platform::Engine engine;
    engine.SetContent(
        Platform::Content::FromTexts(R"({ "scenes": ["Main"] })", {{"scenes/Main.json", R"({ "nodes": [] })"}}));
    engine.Start();
    bool minimised = c.minimised;
    // The pacer moves into the loop, but its lambdas still refer to now and waits, which are
    // declared earlier and so outlive it.
    WindowLoop loop(engine, std::make_unique<ScreenWindow>(minimised), std::make_unique<NoRenderer>(),
                    std::move(pacer));
    // The rate is set by a static call and not on this case's engine, so each case sets its own.
    Platform::Time::SetTargetFrameRate(c.target);
    // The second frame shows that pacing carries on from the end of the first wait: it must wait
    // just as long again.
    for (int frame = 0; frame < 2; ++frame) {
      ASSERT_TRUE(loop.BeginFrame(/*engineReadsWindow=*/false));
      // Stands in for the frame's work; the engine itself is not stepped here.
      now += 0.004;
      loop.EndFrame();
    }
    ASSERT_EQ(waits.size(), 2u);
    // The clock's sums near 100 round a little, so the waits are compared within a nanosecond and
    // not exactly.
    for (double wait : waits) EXPECT_NEAR(wait, c.wait, 1e-9);
  }
}

}  // namespace
