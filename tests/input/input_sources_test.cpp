/*
 * Plays scripted touches, axes and key presses through the engine and checks what each input
 * source then reports as steering (dx, dy) and as an action. A test queues frames on the fixture's
 * input, steps the engine, and reads the source right after the step, so the frame counts have to
 * match the queue. The joystick has no touch handling of its own in these tests: it follows the
 * MobileInput tracker, whose state is static and is therefore reset before and after each test.
 * The last two tests cover the shared disabled source and the fields that scene content can set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "input/components.h"
#include "input/constant_input.h"
#include "input/disabled_input.h"
#include "input/joystick_input.h"
#include "input/keyboard_input.h"
#include "input/mobile_input.h"
#include "support/engine_test.h"

namespace {

using Platform::InputFrame;
using Platform::TouchPhase;
using Platform::Vector2;

// Width and height differ so that a mixed-up axis shows: 250 px is a quarter of the width but only
// an eighth of the height.
const Vector2 kScreen{1000, 2000};

// A tolerance of 0 demands exact values, which the tests use where a source must be fully at rest
// or must return its fields unchanged.
void ExpectSteering(const InputManager& source, Vector2 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(source.dx(), expected.x, tolerance);
  EXPECT_NEAR(source.dy(), expected.y, tolerance);
}

// The tracker's state is static and outlives a test's engine, so a touch left over from one test
// would steer the joystick of the next without the resets at both ends.
class InputSourcesTest : public EngineTest {
 protected:
  InputSourcesTest() {
    MobileInput::ResetState();
    input.SetScreenSize(kScreen);
  }
  ~InputSourcesTest() override { MobileInput::ResetState(); }

  // A tracker and a joystick reading it; the tracker runs first in every frame.
  JoystickInput& Joystick(float sensitivity = 1) {
    Spawn<MobileInput>("tracker");
    auto& joystick = Spawn<JoystickInput>("joystick");
    joystick.sensitivity = sensitivity;
    return joystick;
  }
};

TEST_F(InputSourcesTest, JoystickScalesEachAxisByItsScreenDimensionAndSquaresTheResponse) {
  struct Case {
    float sensitivity;
    Vector2 drag;
    Vector2 steering;
  };
  // The expected values are the reading times its own length, each axis first held within -1..1. A
  // drag of 250 of 1000 px reads 0.25 and gives 0.0625; with sensitivity 4 it reads 1 and gives 1.
  // The corner drag reads (-1, 1), whose length 1.41421 is not cut back to 1.
  const Case cases[] = {
      {1, {250, 0}, {0.0625f, 0}}, {1, {0, 500}, {0, 0.0625f}},  // a quarter of the height, not of the width
      {1, {1500, 0}, {1, 0}},      {1, {-1000, 2000}, {-1.41421f, 1.41421f}},
      {4, {250, 0}, {1, 0}},       {4, {125, 0}, {0.25f, 0}},
  };
  auto& joystick = Joystick();
  const Vector2 start{400, 600};
  for (const Case& c : cases) {
    SCOPED_TRACE("sensitivity " + std::to_string(c.sensitivity) + ", drag (" + std::to_string(c.drag.x) + ", " +
                 std::to_string(c.drag.y) + ")");
    joystick.sensitivity = c.sensitivity;
    // Down, three moves, two held frames and the lift make seven queued frames. The runs of 4, 2
    // and 1 below use them up exactly, so the next case starts with an empty queue.
    input.Drag(start, start + c.drag, 3, 2);
    engine.RunFrames(4);  // down and three moves
    ExpectSteering(joystick, c.steering);
    engine.RunFrames(2);  // held still
    ExpectSteering(joystick, c.steering);
    EXPECT_FALSE(joystick.action());

    engine.RunFrames(1);
    // Confirms that this really is the lift frame; if the counts above drifted, the checks below
    // would judge the wrong frame.
    ASSERT_TRUE(MobileInput::touchUp());
    ExpectSteering(joystick, {0, 0}, 0);
    EXPECT_TRUE(joystick.action()) << "the lift frame";
    engine.RunFrames(1);
    EXPECT_FALSE(joystick.action());
  }
}

TEST_F(InputSourcesTest, JoystickActsOnlyOnTheFrameTheFingerLifts) {
  auto& joystick = Joystick();
  input.Drag({100, 100}, {300, 100}, 2, 5);
  std::vector<int> actionFrames;
  // Runs well past the lift, so an action that repeated or came late would add a second entry.
  for (int frame = 0; frame < 15; ++frame) {
    engine.RunFrames(1);
    if (joystick.action()) actionFrames.push_back(frame);
  }
  // Frame 0 is the down, 1 and 2 the moves, 3 to 7 the held frames, which leaves 8 for the lift.
  EXPECT_EQ(actionFrames, std::vector<int>{8});  // down, two moves, five held, then the lift
}

TEST_F(InputSourcesTest, ACancelledTouchStopsTheJoystickWithoutAnAction) {
  auto& joystick = Joystick();
  input.TouchFrame(TouchPhase::Began, {100, 100});
  input.TouchFrame(TouchPhase::Moved, {350, 100});
  engine.RunFrames(2);
  ExpectSteering(joystick, {0.0625f, 0});
  input.TouchFrame(TouchPhase::Cancelled, {350, 100});
  // The first pass is the cancel itself, where a cancel treated as a lift would act; the other two
  // catch an action that comes late.
  for (int frame = 0; frame < 3; ++frame) {
    engine.RunFrames(1);
    ExpectSteering(joystick, {0, 0}, 0);
    EXPECT_FALSE(joystick.action()) << "frame " << frame;
  }
}

TEST_F(InputSourcesTest, KeyboardKeepsDiagonalsAsFastAsStraightLines) {
  struct Case {
    Vector2 axes;
    float angle;
    Vector2 steering;
  };
  // Angles are in degrees, and straight left is pinned to -180, not 180. Strength is cut to 1 but
  // is not squared as the joystick's is: 0.5 stays 0.5, while (1, 1) has length 1.41421 and
  // shrinks to 0.70711 on each axis. (-2, 2) first becomes (-1, 1) and then shrinks the same way.
  const Case cases[] = {
      {{0, 0}, 0, {0, 0}},
      {{1, 0}, 0, {1, 0}},
      {{-1, 0}, -180, {-1, 0}},
      {{0, 1}, 90, {0, 1}},
      {{0, -1}, -90, {0, -1}},
      {{1, 1}, 45, {0.70711f, 0.70711f}},
      {{-1, -1}, -135, {-0.70711f, -0.70711f}},
      {{0.5f, 0}, 0, {0.5f, 0}},
      {{3, 0}, 0, {1, 0}},  // axes are clamped into -1..1
      {{-2, 2}, 135, {-0.70711f, 0.70711f}},
  };
  auto& keyboard = Spawn<KeyboardInput>();
  for (const Case& c : cases) {
    SCOPED_TRACE("axes (" + std::to_string(c.axes.x) + ", " + std::to_string(c.axes.y) + ")");
    InputFrame frame;
    frame.horizontal = c.axes.x;
    frame.vertical = c.axes.y;
    input.Push(frame);
    engine.RunFrames(1);
    EXPECT_NEAR(keyboard.angle, c.angle, 1e-3f);
    ExpectSteering(keyboard, c.steering);
    EXPECT_FALSE(keyboard.action());
  }
}

TEST_F(InputSourcesTest, KeyboardActsOnlyOnTheFrameItsKeyGoesDown) {
  struct Case {
    std::string actionKey;
    std::string pressed;
    bool acts;
  };
  // The last case presses the default key after the action key was changed to "e", so the old key
  // must have stopped working.
  const Case cases[] = {{"space", "space", true}, {"e", "e", true}, {"e", "space", false}};
  auto& keyboard = Spawn<KeyboardInput>();
  EXPECT_EQ(keyboard.actionKey, "space");
  for (const Case& c : cases) {
    SCOPED_TRACE("action key " + c.actionKey + ", pressed " + c.pressed);
    keyboard.actionKey = c.actionKey;
    InputFrame press;
    press.keysPressed = {c.pressed};
    // A key that goes down is both pressed and held in that frame. Only the held part carries over
    // into the frames run without queued input.
    press.keysHeld = {c.pressed};
    input.Push(press);
    engine.RunFrames(1);
    EXPECT_EQ(keyboard.action(), c.acts);
    for (int held = 0; held < 3; ++held) {
      engine.RunFrames(1);  // the backend keeps the key held
      ASSERT_TRUE(Platform::Input::KeyHeld(c.pressed));
      EXPECT_FALSE(keyboard.action()) << "held frame " << held;
    }
    // An empty frame releases the key, so the next case sees a fresh press and not a continued
    // hold.
    input.Push(InputFrame{});
    engine.RunFrames(1);
  }
}

TEST_F(InputSourcesTest, ConstantAndDisabledSourcesHoldTheirValuesAndNeverAct) {
  auto& constant = Spawn<ConstantInput>();
  constant.horizontalSpeed = 0.5f;
  constant.verticalSpeed = -1;
  auto& disabled = Spawn<DisabledInput>();
  Spawn<MobileInput>("tracker");
  input.Drag({10, 10}, {300, 10}, 1);  // a drag and a lift that a joystick would follow
  for (int frame = 0; frame < 4; ++frame) {
    engine.RunFrames(1);
    SCOPED_TRACE("frame " + std::to_string(frame));
    ExpectSteering(constant, {0.5f, -1}, 0);
    ExpectSteering(disabled, {0, 0}, 0);
    EXPECT_FALSE(constant.action() || disabled.action());
  }
}

TEST_F(InputSourcesTest, TheSharedDisabledSourceOutlivesScenesAndStateResets) {
  // A Ref turns false once its target is destroyed, so holding one across the teardown below shows
  // whether the shared source survived it.
  const Platform::Ref<InputManager> switchedOff = MobileInput::disabled;
  Spawn<MobileInput>("tracker");
  Spawn<DisabledInput>("another");
  input.Tap({10, 10});
  engine.RunFrames(3);
  const auto run = engine.FindComponents<InputManager>();
  // The one source found is the component on "another"; the tracker is not an InputManager and
  // does not count.
  EXPECT_EQ(run.size(), 1u);
  EXPECT_TRUE(std::find(run.begin(), run.end(), &MobileInput::disabled) == run.end()) << "the engine never runs it";

  engine.Destroy(*engine.Find("tracker"));
  engine.Destroy(*engine.Find("another"));
  engine.RunFrames(1);
  MobileInput::ResetState();

  ASSERT_TRUE(switchedOff);
  // The same object must still be there; a new one put in its place by the reset would not do.
  EXPECT_TRUE(switchedOff == &MobileInput::disabled);
  EXPECT_EQ(switchedOff->dx(), 0);
  EXPECT_EQ(switchedOff->dy(), 0);
  EXPECT_FALSE(switchedOff->action());
  EXPECT_FALSE(switchedOff->IsCreated());
}

TEST_F(InputSourcesTest, ContentSetsTheSourcesFields) {
  // The scene names its components by type, so the types have to be registered before the content
  // is built.
  RegisterInputComponents(Platform::ComponentRegistry::Global());
  // "Keys" and "Stick" set a field that "DefaultKeys" and "DefaultStick" leave out, which checks
  // both the reading of the field and its default.
  const char* scene = R"({ "nodes": [
    { "name": "Tracker", "components": [ { "type": "MobileInput" } ] },
    { "name": "Push",
      "components": [ { "type": "ConstantInput", "horizontalSpeed": 0.25, "verticalSpeed": -0.5 } ] },
    { "name": "Still", "components": [ { "type": "DisabledInput" } ] },
    { "name": "Keys", "components": [ { "type": "KeyboardInput", "actionKey": "e" } ] },
    { "name": "DefaultKeys", "components": [ { "type": "KeyboardInput" } ] },
    { "name": "Stick", "components": [ { "type": "JoystickInput", "sensitivity": 4 } ] },
    { "name": "DefaultStick", "components": [ { "type": "JoystickInput" } ] } ] })";
  engine.SetContent(Platform::Content::FromTexts(R"({ "scenes": ["S"] })", {{"scenes/S.json", scene}}));
  engine.Start();
  engine.RunFrames(1);

  auto* push = engine.Find("Push")->Get<ConstantInput>();
  ASSERT_NE(push, nullptr);
  ExpectSteering(*push, {0.25f, -0.5f}, 0);
  EXPECT_NE(engine.Find("Still")->Get<DisabledInput>(), nullptr);
  EXPECT_EQ(engine.Find("Keys")->Get<KeyboardInput>()->actionKey, "e");
  EXPECT_EQ(engine.Find("DefaultKeys")->Get<KeyboardInput>()->actionKey, "space");
  EXPECT_EQ(engine.Find("Stick")->Get<JoystickInput>()->sensitivity, 4);
  EXPECT_EQ(engine.Find("DefaultStick")->Get<JoystickInput>()->sensitivity, 1);
}

}  // namespace
