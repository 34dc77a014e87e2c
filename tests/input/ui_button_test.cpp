// On-screen controls take the touches and clicks that begin on them away from the touch tracker.
#include "engine/render/ui_button.h"

#include <gtest/gtest.h>

#include "engine/core/scene_node.h"
#include "engine/render/ui.h"
#include "input/mobile_input.h"
#include "support/engine_test.h"

namespace {

using Platform::InputFrame;
using Platform::TouchPhase;
using Platform::Vector2;

// A 100 x 100 button at the screen's lower-left corner (0..100 on both axes), and the tracker.
class UiButtonTest : public EngineTest {
 protected:
  UiButtonTest() {
    MobileInput::ResetState();
    input.SetScreenSize({1000, 2000});
    Spawn<MobileInput>("tracker");
    Platform::SceneNode& node = engine.CreateNode("button");
    auto* rect = node.AddComponent<Platform::LayoutRect>();
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->pivot = {0, 0};
    rect->sizeOffset = {100, 100};
    button = node.AddComponent<Platform::UiButton>();
    button->OnClick.Add(button, "count", [this](Platform::Component&) { ++clicks; });
    engine.RunFrames(1);
  }
  ~UiButtonTest() override { MobileInput::ResetState(); }

  // Runs the queued frames, noting whether the tracker ever saw a contact.
  void Run() {
    while (input.Pending() > 0) {
      engine.StepFrame(1.0f / 60);
      trackerSawContact = trackerSawContact || MobileInput::touching() || MobileInput::touchDown() ||
                          MobileInput::touchUp() || MobileInput::tap();
    }
  }

  void Pointer(bool pressed, bool held, bool released, Vector2 at) {
    InputFrame frame;
    frame.pointerPressed[0] = pressed;
    frame.pointerHeld[0] = held;
    frame.pointerReleased[0] = released;
    frame.pointerPosition = at;
    input.Push(frame);
  }

  Platform::UiButton* button = nullptr;
  int clicks = 0;
  bool trackerSawContact = false;
};

TEST_F(UiButtonTest, ATapOrAClickOnTheButtonClicksItAndNeverReachesTheTracker) {
  input.Tap({50, 50}, 3);
  input.Idle(2);
  Run();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(trackerSawContact);

  Pointer(true, true, false, {40, 60});
  Pointer(false, true, false, {42, 61});
  Pointer(false, false, true, {42, 61});
  input.Idle(1);
  Run();
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(trackerSawContact);
  EXPECT_FALSE(button->Pressed());
}

TEST_F(UiButtonTest, APressThatLeavesTheButtonCancelsAndStillBelongsToIt) {
  input.Drag({50, 50}, {500, 900}, 10);
  Run();
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(trackerSawContact) << "a press that began on the button does not steer";
  // The next touch, with the same id, is the tracker's again.
  input.Drag({500, 500}, {600, 500}, 5, 2);
  Run();
  EXPECT_TRUE(trackerSawContact);
}

TEST_F(UiButtonTest, TouchesThatBeganElsewhereAreTheTrackersAlsoOverTheButton) {
  // A drag from the game area across the button: the tracker follows it to the end.
  input.TouchFrame(TouchPhase::Began, {500, 500});
  input.TouchFrame(TouchPhase::Moved, {50, 50});
  engine.StepFrame(1.0f / 60);
  engine.StepFrame(1.0f / 60);
  EXPECT_EQ(MobileInput::displacement(), Vector2(-450, -450));
  input.TouchFrame(TouchPhase::Ended, {50, 50});
  engine.StepFrame(1.0f / 60);
  EXPECT_TRUE(MobileInput::touchUp());
  EXPECT_EQ(clicks, 0);

  // A second finger taps the button while the first keeps steering.
  auto both = [&](TouchPhase second) {
    InputFrame frame;
    frame.touches = {{0, TouchPhase::Stationary, {700, 700}}, {1, second, {50, 50}}};
    input.Push(frame);
  };
  input.TouchFrame(TouchPhase::Began, {600, 600});
  input.TouchFrame(TouchPhase::Moved, {700, 700});
  both(TouchPhase::Began);
  both(TouchPhase::Stationary);
  both(TouchPhase::Ended);
  Run();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(MobileInput::touching());
  EXPECT_EQ(MobileInput::displacement(), Vector2(100, 100));
}

TEST_F(UiButtonTest, AHiddenButtonTakesNothing) {
  button->Node().SetActive(false);
  input.Tap({50, 50}, 3);
  Run();
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(trackerSawContact);
}

}  // namespace
