// The windowed loop with the player's input coming from a real (off-screen) window: the demo cook steered by
// events pushed into SDL, the pause, and a display that cannot be opened.
#include "app/window_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "app/failure_report.h"
#include "app/options.h"
#include "app/recording.h"
#include "app/registration.h"
#include "app/session.h"
#include "autoplay/autoplayer.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/render/ui.h"
#include "engine/render/ui_button.h"
#include "engine/store/store.h"
#include "flow/game_sound.h"
#include "flow/level.h"
#include "flow/ui.h"
#include "input/mobile_input.h"
#include "support/gl_context.h"
#include "support/test_window.h"

using Platform::Vector3;

namespace {

class WindowLoopTest : public ::testing::Test {
 protected:
  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
  void SetUp() override {
    std::string why;
    auto window = TestWindow::Open(270, 480, &why);
    if (!window) FAIL_OR_SKIP_WITHOUT_GL(why);
    RegisterGame();
    MobileInput::ResetState();
    auto renderer = Platform::Renderer::Create(engine, &why);
    ASSERT_TRUE(renderer) << why;
    loop = std::make_unique<WindowLoop>(engine, std::move(window), std::move(renderer), /*fixedFrames=*/true);
    engine.SetInputBackend(&loop->window().Input());
    auto content = Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
    engine.SetContent(content);
    Platform::UseStore(store.get());
    engine.Start("Demo");  // beside the start-up object, as the game opens it
    Frames(5);
  }
  void TearDown() override { Platform::UseStore(nullptr); }

  // Runs frames the way a windowed session does.
  void Frames(int count) {
    // A failed ASSERT in a helper leaves only the helper: the test is marked failed, but its body
    // carries on after the call.
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(loop->BeginFrame(/*engineReadsWindow=*/true));
      // The order is fixed: BeginFrame comes first, the step uses the loop's frame duration, and
      // EndFrame closes the frame.
      engine.StepFrame(loop->FrameDuration());
      loop->EndFrame();
    }
  }

  Vector3 Cook() const { return engine.Find("Cook")->Position(); }

  // Presses at the window's centre and drags dx to the right over a few frames.
  void DragRight(int dx) {
    // (135, 240) is the middle of the 270 x 480 window. The button stays down when this returns,
    // so the caller decides whether and where the drag is released.
    TestWindow::MouseButton(true, 135, 240);
    Frames(1);
    for (int i = 1; i <= 5; ++i) {
      // Multiplying before dividing makes the last move land exactly on 135 + dx. With dx = 90 the
      // pointer goes to 153, 171, 189, 207 and 225, one position a frame.
      TestWindow::MouseMove(135 + dx * i / 5, 240);
      Frames(1);
    }
  }

  // Press and release get a frame each, so a click here takes two frames and the loop meets the
  // two events in separate polls.
  void Click() {
    TestWindow::MouseButton(true, 40, 40);
    Frames(1);
    TestWindow::MouseButton(false, 40, 40);
    Frames(1);
  }

  // Empty means that no overlay is shown. An overlay without a text component gives "(no text)"
  // instead, so a check for the empty string cannot mistake it for a hidden one.
  std::string OverlayText() const {
    const Platform::SceneNode* overlay = loop->pauseOverlay().Shown();
    if (!overlay) return "";
    const auto* text = overlay->ComponentBelow<Platform::UiText>();
    return text ? text->text : "(no text)";
  }

  Platform::ScopedLogCapture log;
  Platform::Engine engine;
  std::unique_ptr<WindowLoop> loop;
};

TEST_F(WindowLoopTest, AMouseDragWalksTheCookAndReleasingStopsIt) {
  const Vector3 start = Cook();
  DragRight(90);  // a third of the window's width
  Frames(60);
  // The 60 frames held at full drag are one second of game time. The drag is purely horizontal, so
  // any real movement along z would mean that the axes are mixed up.
  const Vector3 walked = Cook() - start;
  EXPECT_GT(walked.x, 2.0f);
  EXPECT_NEAR(walked.z, 0, 0.05f);

  TestWindow::MouseButton(false, 225, 240);
  // The cook gets 40 frames to come to rest before the position is noted; only the 10 frames after
  // that have to show no movement.
  Frames(40);
  const Vector3 stopped = Cook();
  Frames(10);
  EXPECT_NEAR(glm::length(Cook() - stopped), 0, 0.01f);
}

TEST_F(WindowLoopTest, LosingFocusPausesTheGameCancelsTheDragAndATapResumes) {
  DragRight(90);
  Frames(20);
  // This makes sure the drag is live before focus goes. Otherwise the checks below that no touch
  // is left would pass without proving anything.
  ASSERT_TRUE(MobileInput::touching());

  TestWindow::WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Frames(1);
  ASSERT_TRUE(engine.Paused());
  EXPECT_FALSE(MobileInput::touching()) << "the drag ended";
  EXPECT_FALSE(MobileInput::touchUp()) << "as a cancel, not a lift";
  EXPECT_EQ(OverlayText(), "Paused \u2014 tap to resume");
  // Time and position are noted after the pausing frame, so it makes no difference whether that
  // frame itself still moved the game.
  const float gameTime = Platform::Time::GameTime();
  const Vector3 cook = Cook();

  Frames(30);
  TestWindow::WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  Frames(10);
  EXPECT_TRUE(engine.Paused()) << "regaining focus alone does not resume";
  EXPECT_EQ(Platform::Time::GameTime(), gameTime);
  EXPECT_EQ(Cook(), cook) << "the cook stands still while paused";

  // Neither of the click's two frames moves game time: after one more frame the clock may be only
  // a single 1/60 s step past the value noted at the pause.
  Click();
  EXPECT_FALSE(engine.Paused());
  EXPECT_EQ(OverlayText(), "");
  Frames(1);
  EXPECT_FLOAT_EQ(Platform::Time::GameTime(), gameTime + 1.0f / 60);
  EXPECT_FALSE(MobileInput::touchUp() || MobileInput::touching()) << "the resuming tap stays out of the game";
  Frames(60);
  // The cook has had a second to settle, so movement in the next 10 frames could only come from a
  // drag that survived the pause.
  const Vector3 settled = Cook();
  Frames(10);
  EXPECT_NEAR(glm::length(Cook() - settled), 0, 0.01f) << "nothing steers the cook after the resume";
}

TEST_F(WindowLoopTest, EscapePausesAndSpaceResumes) {
  TestWindow::Key(true, SDLK_ESCAPE);
  Frames(1);
  TestWindow::Key(false, SDLK_ESCAPE);
  Frames(1);
  ASSERT_TRUE(engine.Paused());
  EXPECT_FALSE(OverlayText().empty());
  // Held frames do not raise the frame count, so it serves as the measure of whether the game ran.
  const long long frame = Platform::Time::FrameCount();
  Frames(5);
  EXPECT_EQ(Platform::Time::FrameCount(), frame);

  TestWindow::Key(true, SDLK_SPACE);
  // Space is still down here, and neither of these two frames is counted: after three more the
  // total is exactly frame + 3.
  Frames(2);
  EXPECT_FALSE(engine.Paused());
  Frames(3);
  EXPECT_EQ(Platform::Time::FrameCount(), frame + 3);
}

// The autoplayer's finger turned into mouse events in the window: level 1 can be won with the mouse alone.
TEST_F(WindowLoopTest, TheBotWinsLevelOneWithNothingButTheMouse) {
  // The fixture's own engine stays alive but is not stepped in this test. The new one reads the
  // same window's input, so mouse events pushed below reach the kitchen.
  Platform::Engine game;  // a fresh engine for the kitchen, on the same window
  game.SetInputBackend(&loop->window().Input());
  game.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
  game.Start();
  Platform::ScriptedInput finger;
  Autoplayer bot(finger);
  // The bot stops at its first result, which is also what ends the loop; 60 * 120 frames bound it
  // at two minutes of game time.
  bot.continueAfterEnd = false;
  Platform::InputFrame touch;
  for (int frame = 0; frame < 60 * 120 && bot.Results().empty(); ++frame) {
    // The size is passed on before the bot thinks, so its finger is already measured in window
    // pixels. Its touch is then turned into SDL events before StepFrame, which reads them in the
    // same frame.
    const Platform::Vector2 size = loop->window().DrawableSize();
    finger.SetScreenSize(size);
    bot.Think();
    finger.Poll(touch);
    if (!touch.touches.empty()) {
      const Platform::Touch t = touch.touches.front();
      // Touches count y from the bottom and the mouse from the top, so y is flipped: in a drawable
      // 480 high a touch at y = 100 becomes mouse y = 380.
      const int x = static_cast<int>(std::lround(t.position.x)),
                y = static_cast<int>(std::lround(size.y - t.position.y));
      // Only a change of phase or position makes an event. A finger resting in place pushes
      // nothing, and the button simply stays down.
      if (t.phase == Platform::TouchPhase::Began) TestWindow::MouseButton(true, x, y);
      if (t.phase == Platform::TouchPhase::Moved) TestWindow::MouseMove(x, y);
      if (t.phase == Platform::TouchPhase::Ended) TestWindow::MouseButton(false, x, y);
    }
    game.StepFrame(1.0f / 60);
  }
  ASSERT_EQ(bot.Results().size(), 1u) << "level 1 did not end within two minutes";
  EXPECT_TRUE(bot.Results()[0].finished);
}

// The bot playing the kitchen in a real (off-screen) window, as a windowed --autoplay session runs it: the
// engine reads the bot's finger through the window loop. Frames are drawn only when asked, to keep it quick.
struct BotInWindow {
  // Store, random seeds and touch state are shared by the whole process, so each is reset here.
  // Two objects made one after the other then play the same game, but they must not overlap, since
  // the destructor takes away whichever store is in use.
  BotInWindow() : store(Platform::Store::OpenInMemory()) {
    Platform::UseStore(store.get());  // level 1 every time
    Platform::Random::Seed(7);
    Platform::CosmeticRandom().Seed(7);
    MobileInput::ResetState();
    RegisterGame();
  }
  ~BotInWindow() { Platform::UseStore(nullptr); }

  // False (with the reason) when no GL context can be made here.
  bool Open(std::string* why) {
    // After a false return loop is still null, so a caller has to skip or fail before it runs any
    // frame.
    auto window = TestWindow::Open(180, 320, why);
    if (!window) return false;
    auto renderer = Platform::Renderer::Create(engine, why);
    if (!renderer) return false;
    loop = std::make_unique<WindowLoop>(engine, std::move(window), std::move(renderer), /*fixedFrames=*/true);
    // The loop must exist before this, since it wraps the finger in the backend the engine reads.
    // That lets the bot's touches and the window's own events arrive together.
    engine.SetInputBackend(&loop->BotInput(finger));
    engine.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
    engine.Start();
    return true;
  }

  void Frames(int count, bool drawn = false) {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(loop->BeginFrame(/*engineReadsWindow=*/true));
      // The bot thinks before the step, so a touch it queues is played in the same frame: its
      // finger is down after the very first one.
      bot.Think();
      engine.StepFrame(loop->FrameDuration());
      if (drawn) loop->EndFrame();
    }
  }
  // Runs frames until this many have run since the start (held ones do not count).
  void RunUntilFrame(long long frame) {
    while (Platform::Time::FrameCount() < frame && !engine.Paused()) Frames(1);
  }
  // The null check covers the time when no level is loaded; that counts as not over.
  bool LevelOver() const { return Level::current && Level::current->state == Level::GameState::Finished; }

  // What the game has come to: equal for two runs that played alike.
  struct Snapshot {
    double gameTime;
    long long frames;
    int sceneLoads;
    Vector3 cook;
    Platform::Vector2 touch;
    // Floats are compared exactly, with no tolerance. That works because the frames have a fixed
    // length and the seeds are the same, so like runs give identical values.
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot Now() const {
    const Platform::SceneNode* cook = engine.Find("Cook");
    // Without a cook in the scene the position reads as the origin, so a snapshot can be taken at
    // any moment.
    return {Platform::Time::MutableClock().gameTime, Platform::Time::FrameCount(), engine.SceneLoadCount(),
            cook ? cook->Position() : Vector3(0), MobileInput::touchPoint()};
  }

  std::unique_ptr<Platform::Store> store;
  Platform::ScopedLogCapture log;
  Platform::Engine engine;
  Platform::ScriptedInput finger;
  Autoplayer bot{finger};
  std::unique_ptr<WindowLoop> loop;
};

// GoogleTest prints a snapshot with this when a comparison fails. It stands in the same namespace
// as the type, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const BotInWindow::Snapshot& s) {
  return out << "time " << s.gameTime << ", frame " << s.frames << ", scene loads " << s.sceneLoads << ", cook ("
             << s.cook.x << ", " << s.cook.z << "), finger (" << s.touch.x << ", " << s.touch.y << ")";
}

// Focus lost or Escape pause the bot's game as they pause a player's: nothing moves and the bot does nothing
// while it lasts (neither while it steers nor while it waits to tap for the next level), and after the resume
// the game goes on exactly as it would have without the pause.
TEST(BotInWindowTest, FocusLossAndEscapePauseTheBotsGameAndItPlaysOnAfterTheResume) {
  constexpr long long kMidLevel = 200, kAfterTheEnd = 10;
  constexpr int kPaused = 60, kAfterwards = 150;
  // Where the same seed is a while after each pause moment (the pausing frame runs), played without a pause.
  long long levelEnd = 0;
  BotInWindow::Snapshot midLevel, nextLevel;
  {
    BotInWindow run;
    std::string why;
    if (!run.Open(&why)) FAIL_OR_SKIP_WITHOUT_GL(why);
    run.RunUntilFrame(kMidLevel + 1 + kAfterwards);
    midLevel = run.Now();
    while (!run.LevelOver() && Platform::Time::FrameCount() < 60 * 120) run.Frames(1);
    ASSERT_TRUE(run.LevelOver()) << "level 1 did not end within two minutes";
    levelEnd = Platform::Time::FrameCount();
    run.RunUntilFrame(levelEnd + kAfterTheEnd + 1 + kAfterwards);
    nextLevel = run.Now();
  }
  ASSERT_NE(nextLevel.sceneLoads, midLevel.sceneLoads) << "the bot's tap started the next level";

  auto click = [] {
    TestWindow::MouseButton(true, 60, 60);
    TestWindow::MouseButton(false, 60, 60);
  };
  auto escape = [] {
    TestWindow::Key(true, SDLK_ESCAPE);
    TestWindow::Key(false, SDLK_ESCAPE);
  };
  struct Case {
    const char* what;
    long long pauseAt;
    const BotInWindow::Snapshot& expected;
    std::function<void()> pause, resume;
  };
  const Case cases[] = {
      {"mid-level, the finger down: focus lost; focus back and a click", kMidLevel, midLevel,
       [] { TestWindow::WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); },
       [&] {
         TestWindow::WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
         click();
       }},
      {"after the level's end, before the bot's tap: Escape; Escape again", levelEnd + kAfterTheEnd, nextLevel, escape,
       escape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BotInWindow run;
    std::string why;
    ASSERT_TRUE(run.Open(&why)) << why;
    run.RunUntilFrame(c.pauseAt);

    c.pause();
    run.Frames(1, /*drawn=*/true);
    ASSERT_TRUE(run.engine.Paused());
    const Platform::SceneNode* overlay = run.loop->pauseOverlay().Shown();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->ComponentBelow<Platform::UiText>()->text, PauseOverlay::kText);
    const Platform::SceneNode& header = UI::appearance->message->Node();
    EXPECT_FALSE(header.ActiveFlag()) << "the level's own header never shows under the pause text";
    const BotInWindow::Snapshot atPause = run.Now();
    run.Frames(kPaused);
    EXPECT_TRUE(run.engine.Paused());
    EXPECT_EQ(run.Now(), atPause) << "the game stands still";
    EXPECT_EQ(run.finger.Pending(), 0) << "the bot queues nothing while paused";

    c.resume();
    run.Frames(3, /*drawn=*/true);
    EXPECT_FALSE(run.engine.Paused());
    EXPECT_EQ(run.loop->pauseOverlay().Shown(), nullptr);
    EXPECT_TRUE(header.ActiveFlag()) << "and comes back with the game";
    run.RunUntilFrame(c.pauseAt + 1 + kAfterwards);
    EXPECT_EQ(run.Now(), c.expected) << "the bot played on as if nothing had happened";
  }
}

// The player keeps the sound switch while the bot plays: the 'm' key and the on-screen button flip it, and the
// bot's game goes on exactly as it would have.
TEST(BotInWindowTest, TheSoundSwitchWorksWhileTheBotPlays) {
  constexpr long long kAfterwards = 200;
  BotInWindow::Snapshot untouched;
  {
    BotInWindow run;
    std::string why;
    if (!run.Open(&why)) GTEST_SKIP() << "no GL context here: " << why;
    run.RunUntilFrame(kAfterwards);
    untouched = run.Now();
  }
  BotInWindow run;
  std::string why;
  ASSERT_TRUE(run.Open(&why)) << why;
  run.Frames(30);
  ASSERT_TRUE(GameSound::On());
  TestWindow::Key(true, SDLK_m);
  TestWindow::Key(false, SDLK_m);
  run.Frames(2);
  EXPECT_FALSE(GameSound::On()) << "the key";

  const Platform::SceneNode* sound = run.engine.Find("HUD/Sound");
  ASSERT_TRUE(sound && sound->Get<Platform::UiButton>());
  const Platform::Vector2 screen = Platform::Input::RawFrame().screenSize;
  const Platform::UiRect rect = sound->Get<Platform::LayoutRect>()->ScreenRect(screen);
  const int x = static_cast<int>(rect.min.x + rect.size.x / 2);
  const int y = static_cast<int>(screen.y - (rect.min.y + rect.size.y / 2));  // SDL counts from the top
  TestWindow::MouseButton(true, x, y);
  run.Frames(2);
  TestWindow::MouseButton(false, x, y);
  run.Frames(2);
  EXPECT_TRUE(GameSound::On()) << "the button";

  run.RunUntilFrame(kAfterwards);
  EXPECT_EQ(run.Now(), untouched) << "the bot played as if nobody had touched the switch";
}

// The bot's finger measures its drags on the window's drawable: it goes down at the drawable's centre, and when
// the window is resized mid-drag the drag keeps its share of the screen, as the touch tracker reads it.
TEST(BotInWindowTest, TheBotsFingerFollowsTheWindowsDrawableThroughAResize) {
  BotInWindow run;
  std::string why;
  if (!run.Open(&why)) FAIL_OR_SKIP_WITHOUT_GL(why);
  run.Frames(1);
  ASSERT_TRUE(MobileInput::touching()) << "the bot's finger goes down in the first frame";
  EXPECT_EQ(MobileInput::anchorPoint(), Platform::Vector2(90, 160)) << "the centre of the 180 x 320 drawable";
  run.Frames(20);
  ASSERT_TRUE(MobileInput::touching());
  const Platform::Vector2 share = MobileInput::displacement() / MobileInput::screenSize();
  ASSERT_GT(glm::length(share), 0.02f) << "the bot drags";

  SDL_SetWindowSize(TestWindow::Current(), 320, 180);
  for (int i = 0; i < 3; ++i) {
    run.Frames(1);
    SCOPED_TRACE("frame " + std::to_string(i) + " after the resize");
    ASSERT_TRUE(MobileInput::touching());
    const Platform::InputFrame& frame = Platform::Input::RawFrame();
    EXPECT_EQ(frame.screenSize, Platform::Vector2(320, 180));
    ASSERT_EQ(frame.touches.size(), 1u);
    const Platform::Vector2 at = frame.touches[0].position;
    EXPECT_TRUE(at.x >= 0 && at.y >= 0 && at.x <= 320 && at.y <= 180) << at.x << ", " << at.y;
    EXPECT_LT(glm::length(MobileInput::displacement() / MobileInput::screenSize() - share), 0.05f);
  }
}

// Width and height from a PNG file's header; (0, 0) when it is not a PNG.
std::pair<int, int> PngSize(const std::filesystem::path& file) {
  // A PNG starts with an 8-byte signature and the length and type of its first chunk, 4 bytes
  // each, so the width stands at byte 16 and the height at 20. A missing file or one under 24
  // bytes fails the read and gives (0, 0).
  std::ifstream in(file, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (!in || header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return {0, 0};
  // PNG numbers have their highest byte first: 0, 0, 2, 28 is 2 * 256 + 28 = 540. The bytes are
  // unsigned so that values from 128 up do not turn negative.
  auto word = [&](int at) { return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
  return {word(16), word(20)};
}

// A file that cannot be opened reads as empty, so two missing files would compare equal; the
// caller checks the picture sizes first.
std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WindowedSessionTest, ABoundedRunWithTheBotWritesTheSameScreenshotEveryTime) {
  std::string why;
  if (!TestWindow::Open(16, 16, &why)) FAIL_OR_SKIP_WITHOUT_GL(why);
  const auto folder =
      std::filesystem::temp_directory_path() / ("eightslices-window-screenshots-" + std::to_string(getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  Platform::ScopedLogCapture log;
  FailureCapture failures;
  for (const char* name : {"a.png", "b.png"}) {
    SCOPED_TRACE(name);
    const int status =
        RunSession(ParseOptions({"--autoplay", "--frames", "40", "--seed", "5", "--store",
                                 (folder / name).string() + ".db", "--screenshot", (folder / name).string()}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(PngSize(folder / name), std::make_pair(540, 960)) << "the portrait window's drawable";
  }
  EXPECT_TRUE(Contents(folder / "a.png") == Contents(folder / "b.png")) << "fixed 1/60 s frames in a window too";

  const int status = RunSession(ParseOptions({"--frames", "1", "--store", (folder / "c.db").string(), "--screenshot",
                                              (folder / "missing" / "c.png").string()}));
  EXPECT_EQ(status, 1);
  ASSERT_EQ(failures.Lines().size(), 1u);
  EXPECT_NE(failures.Lines()[0].find("--screenshot"), std::string::npos) << failures.Lines()[0];
  std::filesystem::remove_all(folder);
}

// Closing the window is the way out of every windowed run: status 0, whatever the bot had left to play.
TEST(WindowedSessionTest, ClosingTheWindowEndsARunOfTheBotWithStatusZero) {
  std::string why;
  if (!TestWindow::Open(16, 16, &why)) GTEST_SKIP() << "no GL context here: " << why;
  const auto folder = std::filesystem::temp_directory_path() / ("eightslices-window-close-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  Platform::ScopedLogCapture log;
  FailureCapture failures;
  // The player closes the window a second and a half in, long before the bot could have played three levels.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0) << SDL_GetError();
  const SDL_TimerID closer = SDL_AddTimer(
      1500,
      [](Uint32, void*) -> Uint32 {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return 0;
      },
      nullptr);
  EXPECT_EQ(
      RunSession(ParseOptions({"--autoplay", "--levels", "3", "--seed", "5", "--store", (folder / "p.db").string()})),
      0);
  SDL_RemoveTimer(closer);
  EXPECT_TRUE(failures.Lines().empty()) << failures.Lines().front();
  EXPECT_EQ(log.sink().Count("FINISHED"), 0) << "closed before level 1 ended";
  std::filesystem::remove_all(folder);
}

// A windowed --autoplay session: from its first touch on, the bot's finger is on the window's 540 x 960 drawable,
// not on the 1080 x 1920 screen a frame has before anything was polled (its centre is the window's corner).
TEST(WindowedSessionTest, TheBotsFirstTouchGoesDownAtTheWindowsCentre) {
  std::string why;
  if (!TestWindow::Open(16, 16, &why)) FAIL_OR_SKIP_WITHOUT_GL(why);
  const auto folder =
      std::filesystem::temp_directory_path() / ("eightslices-window-first-touch-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  Platform::ScopedLogCapture log;
  ASSERT_EQ(RunSession(ParseOptions({"--autoplay", "--frames", "120", "--seed", "5", "--store",
                                     (folder / "p.db").string(), "--record", (folder / "run.rec").string()})),
            0);
  const Recording::Contents recording = Recording::Read(folder / "run.rec");
  std::filesystem::remove_all(folder);
  const auto touched = std::find_if(recording.frames.begin(), recording.frames.end(),
                                    [](const Recording::Frame& f) { return !f.input.touches.empty(); });
  ASSERT_NE(touched, recording.frames.end()) << "the bot touched within two seconds";
  EXPECT_EQ(touched->input.touches[0].phase, Platform::TouchPhase::Began);
  EXPECT_EQ(touched->input.touches[0].position, Platform::Vector2(270, 480));
  for (const Recording::Frame& frame : recording.frames) ASSERT_EQ(frame.input.screenSize, Platform::Vector2(540, 960));
}

// Restores an environment variable when it goes.
class EnvironmentVariable {
 public:
  explicit EnvironmentVariable(const char* name) : name_(name) {
    // The value is copied before unsetenv, which may invalidate the pointer getenv gave. The
    // optional keeps a variable set to nothing apart from one that was not set.
    if (const char* value = std::getenv(name)) saved_ = value;
    unsetenv(name);
  }
  ~EnvironmentVariable() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(WindowedSessionTest, WithoutADisplayOneLineSaysHowToRunAndTheStatusIsOne) {
  // All four are cleared because SDL could find a display through any of them, or be told a driver
  // that needs none.
  EnvironmentVariable driver("SDL_VIDEODRIVER"), x11("DISPLAY"), wayland("WAYLAND_DISPLAY"), runtime("XDG_RUNTIME_DIR");
  const auto store =
      std::filesystem::temp_directory_path() / ("eightslices-no-display-" + std::to_string(getpid()) + ".db");
  Options options;
  // Should a display answer after all, the session ends after one frame instead of waiting for a
  // player.
  options.frames = 1;
  options.store = store.string();
  Platform::ScopedLogCapture log;
  FailureCapture failures;
  const int status = RunSession(options);
  // The store goes before the skip and the asserts, so that no way out leaves it behind; -wal and
  // -shm are the files SQLite may keep beside a database.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store.string() + suffix);
  if (status == 0) GTEST_SKIP() << "a display answered without DISPLAY or WAYLAND_DISPLAY (a console?)";
  EXPECT_EQ(status, 1);
  ASSERT_EQ(failures.Lines().size(), 1u);
  const std::string& line = failures.Lines().front();
  EXPECT_NE(line.find("no display"), std::string::npos) << line;
  EXPECT_NE(line.find("--headless"), std::string::npos) << line;
  EXPECT_NE(line.find("SDL_VIDEODRIVER=offscreen"), std::string::npos) << line;
}

TEST(WindowedSessionTest, AWindowNothingCanBeDrawnInSaysWhyInALineOfItsOwn) {
  std::string why;
  if (!TestWindow::Open(16, 16, &why)) FAIL_OR_SKIP_WITHOUT_GL(why);
  const auto folder = std::filesystem::temp_directory_path() / ("eightslices-no-font-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "Notes.ttf") << "not a font";
  struct Case {
    std::filesystem::path font;
    const char* reason;
  };
  for (const Case& c : {Case{folder / "Missing.ttf", "EIGHTSLICES_FONT: no font file at"},
                        Case{folder / "Notes.ttf", "not a TrueType font that can be read"}}) {
    SCOPED_TRACE(c.font.string());
    EnvironmentVariable font("EIGHTSLICES_FONT");
    setenv("EIGHTSLICES_FONT", c.font.c_str(), 1);
    Platform::ScopedLogCapture log;
    FailureCapture failures;
    EXPECT_EQ(RunSession(ParseOptions({"--frames", "1", "--store", (folder / "progress.db").string()})), 1);
    ASSERT_EQ(failures.Lines().size(), 1u);
    const std::string& line = failures.Lines().front();
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    EXPECT_EQ(line.find("--headless"), std::string::npos) << "a display answered: " << line;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
