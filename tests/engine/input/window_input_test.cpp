// The window's events as the engine sees them, pushed into a real (off-screen) SDL window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/sdl/sdl_input.h"
#include "engine/window/window.h"
#include "support/gl_context.h"
#include "support/test_window.h"

using Platform::InputFrame;
using Platform::Touch;
using Platform::TouchPhase;
using Platform::Vector2;

namespace {

// The text goes into failure messages. Each touch adds its id, phase and rounded position, and an
// empty list reads "none", so that a missing touch shows as clearly as a wrong one.
std::string Describe(const std::vector<Touch>& touches) {
  // The phase is cast to an index into this table, so the names must stand in the order of the
  // TouchPhase enumerators. A phase added or moved there needs the same change here.
  static const char* phases[] = {"began", "moved", "stationary", "ended", "cancelled"};
  std::string out;
  for (const Touch& t : touches)
    out += "#" + std::to_string(t.id) + " " + phases[static_cast<int>(t.phase)] + " (" +
           std::to_string(std::lround(t.position.x)) + ", " + std::to_string(std::lround(t.position.y)) + ") ";
  return out.empty() ? "none" : out;
}

// One touch in the given phase at p (rounded to whole pixels), or no touch at all.
testing::AssertionResult OnlyTouch(const InputFrame& frame, TouchPhase phase, Vector2 p) {
  // The size is tested first, so an empty list fails the check and is never indexed. Positions may
  // differ by less than a hundredth of a pixel, while the failure text rounds to whole pixels: a
  // touch half a pixel off can fail and still print the expected numbers.
  if (frame.touches.size() == 1 && frame.touches[0].phase == phase &&
      std::abs(frame.touches[0].position.x - p.x) < 0.01f && std::abs(frame.touches[0].position.y - p.y) < 0.01f)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "touches: " << Describe(frame.touches);
}

// Each test gets a fixture, and so a window, of its own. Events are pushed with TestWindow's
// functions and become visible only through Poll(), which refills the one shared frame; the
// expectations then read either the returned reference or the member, which are the same object.
class WindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // The expected positions in these tests are worked out from this size: the centre is (135,
    // 240), and a window y counted from the top becomes 480 - y.
    window = TestWindow::Open(270, 480, &why);
    if (!window) FAIL_OR_SKIP_WITHOUT_GL(why);
    Poll();  // whatever the window said about itself when it opened
  }

  // The next call overwrites the frame this reference points to. Whatever a test needs from an
  // earlier frame, such as a touch's id, it has to copy first.
  const InputFrame& Poll() {
    window->Input().Poll(frame);
    return frame;
  }

  std::unique_ptr<Platform::Window> window;
  InputFrame frame;
};

TEST_F(WindowInputTest, TheMouseIsAFingerInDrawablePixelsWithYUp) {
  TestWindow::MouseButton(true, 135, 240);
  ASSERT_TRUE(OnlyTouch(Poll(), TouchPhase::Began, {135, 240}));
  EXPECT_TRUE(frame.pointerPressed[0] && frame.pointerHeld[0]);
  EXPECT_EQ(frame.pointerPosition, Vector2(135, 240));

  // The press at mid-height could not tell whether y is flipped, as 480 - 240 is 240 again. This
  // move can: 120 from the top is 360 from the bottom.
  TestWindow::MouseMove(165, 120);
  EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Moved, {165, 360}));
  EXPECT_FALSE(frame.pointerPressed[0]);
  // No event came between the two polls, so the held finger is still reported, at the same place
  // but as stationary.
  EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Stationary, {165, 360}));

  // The button comes up at a point that no move event announced, so the ended touch has to take
  // its position from the release itself: (170, 480 - 100).
  TestWindow::MouseButton(false, 170, 100);
  EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Ended, {170, 380}));
  EXPECT_TRUE(frame.pointerReleased[0]);
  EXPECT_FALSE(frame.pointerHeld[0]);
  // An ended touch is shown for one frame and is gone in the next.
  EXPECT_TRUE(Poll().touches.empty());

  TestWindow::MouseButton(true, 10, 10, SDL_BUTTON_RIGHT);
  EXPECT_TRUE(Poll().touches.empty()) << "only the left button is a finger";
  EXPECT_TRUE(frame.pointerPressed[1]);
}

TEST_F(WindowInputTest, AClickWithinOneFrameStillShowsEachPhaseInAFrameOfItsOwn) {
  // All three events wait in the queue before the first Poll(). Handled in one go, they would
  // leave a finger that is already up and a press nobody saw, so the release is held back for the
  // second frame. The move gets no frame of its own; its x of 120 shows in the ended touch.
  TestWindow::MouseButton(true, 100, 100);
  TestWindow::MouseMove(120, 100);
  TestWindow::MouseButton(false, 120, 100);
  EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Began, {100, 380})) << "the press point, not where it went";
  // The pointer flags are spread over the frames as the touch is: the first frame has the press
  // without the release.
  EXPECT_TRUE(frame.pointerPressed[0] && !frame.pointerReleased[0]);
  EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Ended, {120, 380}));
  EXPECT_TRUE(frame.pointerReleased[0]);
  EXPECT_TRUE(Poll().touches.empty());
}

TEST_F(WindowInputTest, TouchScreenFingersGetTheirOwnIdsAndWindowFractionsBecomePixels) {
  // SDL gives finger positions as fractions of the window with y down. For the first finger x is
  // 0.25 * 270 = 67.5 and y is (1 - 0.75) * 480 = 120.
  TestWindow::Finger(SDL_FINGERDOWN, 70, 0.25f, 0.75f);
  TestWindow::Finger(SDL_FINGERDOWN, 71, 0.5f, 0.5f);
  Poll();
  ASSERT_EQ(frame.touches.size(), 2u) << Describe(frame.touches);
  EXPECT_EQ(frame.touches[0].position, Vector2(67.5f, 120));
  EXPECT_EQ(frame.touches[1].position, Vector2(135, 240));
  EXPECT_NE(frame.touches[0].id, frame.touches[1].id);
  // Copied because the later polls overwrite the frame. The last check uses it to show that the
  // remaining finger keeps its id after the other one has gone.
  const int first = frame.touches[0].id;

  // The second finger's release is queued before the first one's move, yet the touches keep their
  // places in the list: index 0 is still the first finger and index 1 the one that ended.
  TestWindow::Finger(SDL_FINGERUP, 71, 0.5f, 0.5f);
  TestWindow::Finger(SDL_FINGERMOTION, 70, 0.5f, 0.75f);
  Poll();
  ASSERT_EQ(frame.touches.size(), 2u) << Describe(frame.touches);
  EXPECT_EQ(frame.touches[0].phase, TouchPhase::Moved);
  EXPECT_EQ(frame.touches[0].position, Vector2(135, 120));
  EXPECT_EQ(frame.touches[1].phase, TouchPhase::Ended);
  Poll();
  ASSERT_EQ(frame.touches.size(), 1u) << Describe(frame.touches);
  EXPECT_EQ(frame.touches[0].id, first);
  // The inner parentheses keep the preprocessor from taking the comma in the array type for one
  // between macro arguments.
  EXPECT_TRUE(frame.pointerHeld == (std::array<bool, 3>{})) << "fingers are not the pointer";
}

TEST_F(WindowInputTest, ScreenSizeAndPositionsFollowAResize) {
  EXPECT_EQ(Poll().screenSize, window->DrawableSize());
  EXPECT_EQ(frame.screenSize, Vector2(270, 480));

  SDL_SetWindowSize(TestWindow::Current(), 180, 320);
  // The press is queued after the resize and before any Poll(), so it must be converted with the
  // new height: 320 - 80 = 240. The old height would give 400.
  TestWindow::MouseButton(true, 90, 80);
  Poll();
  EXPECT_EQ(frame.screenSize, window->DrawableSize());
  EXPECT_EQ(frame.screenSize, Vector2(180, 320));
  EXPECT_TRUE(OnlyTouch(frame, TouchPhase::Began, {90, 240}));
  // The mouse button is still down, so its touch stays at index 0 and the finger comes second. Its
  // fractions use the new size too: 0.5 * 180 = 90 and (1 - 0.25) * 320 = 240.
  TestWindow::Finger(SDL_FINGERDOWN, 5, 0.5f, 0.25f);
  Poll();
  ASSERT_EQ(frame.touches.size(), 2u);
  EXPECT_EQ(frame.touches[1].position, Vector2(90, 240));
}

TEST(WindowToDrawableTest, HighDpiScalesWindowPointsToPixelsAndFlipsY) {
  struct Case {
    Vector2 point, window, drawable, expected;
  };
  // The point is scaled by drawable / window on each axis, then y is taken from the drawable's
  // height. In the second case 100 points become 200 pixels, and y is 1920 - 200 = 1720.
  const Case cases[] = {
      {{100, 100}, {540, 960}, {540, 960}, {100, 860}},
      {{100, 100}, {540, 960}, {1080, 1920}, {200, 1720}},  // twice the pixels per point
      {{0, 0}, {540, 960}, {1080, 1920}, {0, 1920}},        // the top-left corner
      {{540, 960}, {540, 960}, {810, 1440}, {810, 0}},      // the bottom-right corner, one and a half times
  };
  for (const Case& c : cases) EXPECT_EQ(Platform::WindowToDrawable(c.point, c.window, c.drawable), c.expected);
}

TEST_F(WindowInputTest, KeysByNameArrowsAndWasdFeedTheAxes) {
  struct Case {
    std::vector<SDL_Keycode> keys;
    float horizontal, vertical;
    std::set<std::string, std::less<>> names;
  };
  // Arrows and letters feed the same two axes, and a mixed pair such as up with d steers
  // diagonally. Opposite keys held together cancel to 0 but are still listed as pressed and held.
  const Case cases[] = {
      {{SDLK_RIGHT}, 1, 0, {"right"}},
      {{SDLK_a}, -1, 0, {"a"}},
      {{SDLK_UP, SDLK_d}, 1, 1, {"up", "d"}},
      {{SDLK_s, SDLK_LEFT}, -1, -1, {"s", "left"}},
      {{SDLK_w}, 0, 1, {"w"}},
      {{SDLK_DOWN}, 0, -1, {"down"}},
      {{SDLK_UP, SDLK_DOWN}, 0, 0, {"up", "down"}},
      {{SDLK_LEFT, SDLK_RIGHT}, 0, 0, {"left", "right"}},
      {{SDLK_e}, 0, 0, {"e"}},
  };
  for (const Case& c : cases) {
    // The set is sorted, so the trace shows the alphabetically first name: the case with up and d
    // is labelled "d".
    SCOPED_TRACE(*c.names.begin());
    for (SDL_Keycode k : c.keys) TestWindow::Key(true, k);
    Poll();
    EXPECT_EQ(frame.keysPressed, c.names);
    EXPECT_EQ(frame.keysHeld, c.names);
    EXPECT_EQ(frame.horizontal, c.horizontal);
    EXPECT_EQ(frame.vertical, c.vertical);
    // With no new event a key leaves keysPressed after its one frame but remains in keysHeld until
    // it is let go.
    Poll();
    EXPECT_TRUE(frame.keysPressed.empty());
    EXPECT_EQ(frame.keysHeld, c.names);
    for (SDL_Keycode k : c.keys) TestWindow::Key(false, k);
    Poll();
    EXPECT_EQ(frame.keysReleased, c.names);
    EXPECT_TRUE(frame.keysHeld.empty());
    EXPECT_EQ(frame.horizontal, 0);
    // Steering keys also drag a finger, which needs frames to end and disappear after the keys are
    // up. The next case must start without it.
    Poll();
    Poll();
    EXPECT_TRUE(frame.touches.empty()) << Describe(frame.touches);
  }
}

TEST_F(WindowInputTest, SteeringKeysDragAFingerFromTheCentreAndLetGoWithTheKeys) {
  TestWindow::Key(true, SDLK_RIGHT);
  // The drag starts at the centre and moves only in the next frame, so that whoever reads the
  // touches sees a press before the movement. The offset is 270 / 3 = 90 pixels: 135 + 90 = 225.
  EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Began, {135, 240}));
  EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Moved, {225, 240})) << "a third of the screen to the right";
  EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Stationary, {225, 240}));
  TestWindow::Key(true, SDLK_w);
  // A diagonal direction has length 1, so each axis gets sqrt(0.5) of the straight offset. A third
  // of the screen is two thirds of its half size, which makes d about 0.471 and the finger's place
  // about (198.6, 353.1).
  const float d = std::sqrt(0.5f) * 2 / 3;
  EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Moved, {135 + 135 * d, 240 + 240 * d})) << "no farther on a diagonal";
  TestWindow::Key(false, SDLK_RIGHT);
  TestWindow::Key(false, SDLK_w);
  EXPECT_EQ(Poll().touches.size(), 1u);
  EXPECT_EQ(frame.touches[0].phase, TouchPhase::Ended);
  EXPECT_TRUE(Poll().touches.empty());

  // Straight up and straight down, with y up.
  for (const auto& [key, dy] : {std::pair{SDLK_UP, 160.0f}, std::pair{SDLK_s, -160.0f}}) {
    TestWindow::Key(true, key);
    EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Began, {135, 240}));
    EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Moved, {135, 240 + dy})) << "a third of the screen " << dy;
    TestWindow::Key(false, key);
    // The first poll shows the finger ending and the second shows none, so the next key begins a
    // new drag from the centre.
    Poll();
    Poll();
  }

  TestWindow::MouseButton(true, 20, 20);
  TestWindow::Key(true, SDLK_LEFT);
  // Two polls give a steering finger time to appear beside the mouse's. OnlyTouch then proves that
  // it did not, although the left key is held.
  Poll();
  Poll();
  EXPECT_TRUE(OnlyTouch(frame, TouchPhase::Stationary, {20, 460})) << "a real finger goes first";
}

TEST_F(WindowInputTest, SpaceAndEnterTapTheScreenCentre) {
  for (SDL_Keycode key : {SDLK_SPACE, SDLK_RETURN, SDLK_KP_ENTER}) {
    SCOPED_TRACE(SDL_GetKeyName(key));
    TestWindow::Key(true, key);
    EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Began, {135, 240}));
    EXPECT_EQ(frame.keysPressed.size(), 1u);
    // The tap lasts two frames whatever the key does: it ends here while the key is still down,
    // and the key's release below adds no touch.
    EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Ended, {135, 240})) << "lifted in the next frame, key held or not";
    TestWindow::Key(false, key);
    EXPECT_TRUE(Poll().touches.empty());
  }
  // This reads the frame of the loop's last Poll(), in which the last key of the list, the
  // keypad's Enter, was let go.
  EXPECT_TRUE(frame.keysReleased.contains("keypad enter"));
}

TEST(StickSteeringTest, TheDeadZoneStopsACreepingStickAndFullTiltSteersAsAKeyDoes) {
  struct Case {
    Sint16 x, y;
    Vector2 expected;
  };
  // SDL's stick y grows downwards, so the result's y has the opposite sign. The off-centre case is
  // about 0.22 of full tilt long and falls in the dead zone. Both axes at full tilt would be
  // longer than 1 and are cut back to length 1, hence sqrt(0.5) each.
  const Case cases[] = {
      {0, 0, {0, 0}},      {6000, -4000, {0, 0}},                                // resting a little off centre
      {32767, 0, {1, 0}},  {0, -32768, {0, 1}},                                  // pushed away: up the screen
      {0, 32767, {0, -1}}, {32767, 32767, {std::sqrt(0.5f), -std::sqrt(0.5f)}},  // no farther on a diagonal
  };
  for (const Case& c : cases) {
    const Vector2 got = Platform::StickSteering(c.x, c.y);
    EXPECT_NEAR(got.x, c.expected.x, 1e-3f) << c.x << ", " << c.y;
    EXPECT_NEAR(got.y, c.expected.y, 1e-3f) << c.x << ", " << c.y;
  }
  // The dead zone reaches to 0.25 of full tilt, and the rest is stretched to run from 0 to 1. A
  // tilt of 0.625 is halfway along it: (0.625 - 0.25) / 0.75 = 0.5. Without the stretch, steering
  // would jump to 0.25 at the edge.
  const Vector2 half = Platform::StickSteering(static_cast<Sint16>(32767 * (0.25f + 0.75f / 2)), 0);
  EXPECT_NEAR(half.x, 0.5f, 1e-3f) << "from the dead zone's edge to full tilt";
}

// A game controller, plugged in while the game runs (SDL's virtual joystick): its left stick drags a finger from
// the centre as the arrow keys do, A taps the centre, Start pauses as Escape does, and pulling it out mid-drag
// lets go of the finger.
TEST_F(WindowInputTest, AGameControllersStickDragsAFingerATapsAndStartPauses) {
  // The test's window is hidden and never has the focus, which SDL's joystick events otherwise wait for.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // SDL returns the new device's index, or a negative number on failure, in which case the test is
  // skipped and not failed. The last argument asks for no hats.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
  if (index < 0) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
  SDL_Joystick* pad = SDL_JoystickOpen(index);
  ASSERT_NE(pad, nullptr) << SDL_GetError();
  EXPECT_TRUE(Poll().touches.empty()) << "plugged in";

  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 5000);
  // A finger that wrongly began in this frame would still be down in the next, so checking the
  // second poll covers both. The tilt of 5000 is about 0.15, inside the dead zone.
  Poll();
  EXPECT_TRUE(Poll().touches.empty()) << "a stick in its dead zone steers nowhere";

  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Began, {135, 240}));
  EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Moved, {225, 240})) << "a third of the screen, as the right arrow";
  EXPECT_EQ(frame.horizontal, 1);
  // Both axes change before one Poll(), so the finger goes straight from the right to the top
  // without passing through a released stick, which would end the drag.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Moved, {135, 400})) << "pushed away: up the screen";
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);
  EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Ended, {135, 400})) << "let go with the stick";
  EXPECT_TRUE(Poll().touches.empty());

  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Began, {135, 240})) << "A taps the centre";
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
  EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Ended, {135, 240}));
  // Takes the ended tap out of the frame before the next button is tried.
  Poll();

  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
  EXPECT_TRUE(Poll().keysPressed.contains("escape")) << "Start pauses as Escape does";
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 0);
  EXPECT_TRUE(Poll().keysReleased.contains("escape"));

  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Began, {135, 240}));
  Poll();
  SDL_JoystickClose(pad);
  SDL_JoystickDetachVirtual(index);
  Poll();
  // Either outcome is accepted in the frame that sees the controller go: no touch, or its end. The
  // next frame must have none. The empty test comes first so that touches[0] exists when it is
  // read.
  EXPECT_TRUE(frame.touches.empty() || frame.touches[0].phase == TouchPhase::Ended) << "pulled out mid-drag";
  EXPECT_TRUE(Poll().touches.empty());
}

TEST_F(WindowInputTest, LosingFocusMinimisingOrEscapeCancelTheTouchInProgress) {
  struct Case {
    const char* what;
    void (*cause)();
    bool focusLost, minimised;
    const char* key;
  };
  // Focus is not given back between the cases, so the second and third also show that a press
  // still begins a touch after focus was lost.
  const Case cases[] = {
      {"focus lost", [] { TestWindow::WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }, true, false, nullptr},
      {"minimised", [] { TestWindow::WindowEvent(SDL_WINDOWEVENT_MINIMIZED); }, false, true, nullptr},
      {"Escape", [] { TestWindow::Key(true, SDLK_ESCAPE); }, false, false, "escape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A held key besides the touch tells the causes apart: losing focus releases it, while
    // minimising and Escape leave it held.
    TestWindow::Key(true, SDLK_q);
    TestWindow::MouseButton(true, 100, 100);
    Poll();
    TestWindow::MouseMove(150, 100);
    Poll();
    c.cause();
    EXPECT_TRUE(OnlyTouch(Poll(), TouchPhase::Cancelled, {150, 380}));
    EXPECT_EQ(frame.focusLost, c.focusLost);
    EXPECT_EQ(frame.minimised, c.minimised);
    if (c.key) {
      EXPECT_TRUE(frame.keysPressed.contains(c.key));
    }
    EXPECT_EQ(frame.keysReleased.contains("q"), c.focusLost) << "keys let go elsewhere are released";
    // The button is physically still down after the cancellation. Its later move and release must
    // not revive the touch or end it a second time.
    TestWindow::MouseMove(200, 100);
    TestWindow::MouseButton(false, 200, 100);
    EXPECT_TRUE(Poll().touches.empty()) << "the rest of that press is no touch: " << Describe(frame.touches);
    EXPECT_FALSE(frame.focusLost || frame.minimised);
    // Everything pressed in this case is let go and polled, so that the next case's presses count
    // as new ones.
    TestWindow::Key(false, SDLK_q);
    if (c.key) TestWindow::Key(false, SDLK_ESCAPE);
    Poll();
  }
  TestWindow::WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_TRUE(Poll().focusGained);
  EXPECT_FALSE(Poll().focusGained);
}

TEST_F(WindowInputTest, ClosingTheWindowIsAskedOnce) {
  EXPECT_FALSE(window->CloseRequested());
  TestWindow::WindowEvent(SDL_WINDOWEVENT_CLOSE);
  // The request is read from the window and not from the frame, after a Poll() has taken the event
  // off the queue.
  Poll();
  EXPECT_TRUE(window->CloseRequested());
}

// A window shown and closed before this one opened (its id may come again) said it was hidden as it closed, and
// another window open beside it loses focus: neither is news of this window, which would pause its game.
TEST(WindowEventsTest, OtherWindowsEventsLeaveThisOneAlone) {
  std::string why;
  if (!TestWindow::Open(16, 16, &why)) FAIL_OR_SKIP_WITHOUT_GL(why);
  // SDL counts these calls. Holding the event subsystem keeps its queue alive when the last window
  // closes, so the closed window's events are still waiting when the next one opens.
  SDL_InitSubSystem(SDL_INIT_EVENTS);  // the queue outlives the windows, as when sound is on
  Platform::WindowSettings shown;
  shown.width = 16;
  shown.height = 16;
  shown.vsync = false;
  // Opened directly, as the test windows are hidden and would have nothing to say about being
  // hidden on closing. The reset closes it at once and leaves its events in the queue.
  Platform::Window::Open(shown, &why).reset();

  auto window = TestWindow::Open(16, 16, &why);
  ASSERT_TRUE(window) << why;
  InputFrame frame;
  window->Input().Poll(frame);
  EXPECT_FALSE(frame.minimised || frame.focusLost);

  auto beside = TestWindow::Open(16, 16, &why);
  ASSERT_TRUE(beside) << why;
  // The event goes to the window beside, but the first window's input does the polling and must
  // leave its own focus flag alone.
  TestWindow::WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);  // the one opened last
  window->Input().Poll(frame);
  EXPECT_FALSE(frame.focusLost);
  // Balances the SDL_InitSubSystem call above.
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
