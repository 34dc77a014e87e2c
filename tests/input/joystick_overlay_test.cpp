// The finger's joystick on screen follows the joystick source exactly.
#include "input/joystick_overlay.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/scene_node.h"
#include "engine/render/ui.h"
#include "input/joystick_input.h"
#include "input/mobile_input.h"
#include "support/engine_test.h"

namespace {

using Platform::TouchPhase;
using Platform::Vector2;

const Vector2 kScreen{1000, 2000};
const Vector2 kAnchor{400, 600};

class JoystickOverlayTest : public EngineTest {
 protected:
  JoystickOverlayTest() {
    MobileInput::ResetState();
    JoystickOverlay::hidden = false;
    JoystickOverlay::showFinger = false;
    input.SetScreenSize(kScreen);
    Spawn<MobileInput>("tracker");
    joystick = &Spawn<JoystickInput>("cook");
    joystick->sensitivity = 2;
    Platform::SceneNode& canvas = engine.CreateNode("canvas");
    auto* rect = canvas.AddComponent<Platform::LayoutRect>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 1};
    rect->sizeOffset = {0, 0};
    // Laid out at half the screen's size: two pixels a layout unit, which the overlay must undo.
    canvas.AddComponent<Platform::UiCanvas>()->referenceSize = kScreen * 0.5f;
    ring = Widget(canvas, "ring", 0.9f);
    knob = Widget(canvas, "knob", 0.8f);
    finger = Widget(canvas, "finger", 0.6f);
    overlay = canvas.AddComponent<JoystickOverlay>();
    overlay->joystick = joystick;
    overlay->ring = ring;
    overlay->knob = knob;
    overlay->finger = finger;
    overlay->radius = 0.1f;  // 100 px on this screen
    engine.RunFrames(1);
  }
  ~JoystickOverlayTest() override {
    MobileInput::ResetState();
    JoystickOverlay::hidden = false;
    JoystickOverlay::showFinger = false;
  }

  Platform::UiImage* Widget(Platform::SceneNode& canvas, const char* name, float alpha) {
    Platform::SceneNode& node = engine.CreateNode(name, &canvas);
    node.AddComponent<Platform::LayoutRect>();
    auto* image = node.AddComponent<Platform::UiImage>();
    image->color.a = alpha;
    return image;
  }

  static Vector2 Centre(const Platform::UiImage& widget) {
    const Platform::UiRect r = widget.Node().Get<Platform::LayoutRect>()->ScreenRect(kScreen);
    return r.min + r.size * 0.5f;
  }
  static float Diameter(const Platform::UiImage& widget) {
    return widget.Node().Get<Platform::LayoutRect>()->ScreenRect(kScreen).size.x;
  }

  // Puts the finger down at the anchor and drags it by d in one frame.
  void DragBy(Vector2 d) {
    input.TouchFrame(TouchPhase::Began, kAnchor);
    input.TouchFrame(TouchPhase::Moved, kAnchor + d);
    engine.RunFrames(2);
  }

  JoystickInput* joystick = nullptr;
  JoystickOverlay* overlay = nullptr;
  Platform::UiImage *ring = nullptr, *knob = nullptr, *finger = nullptr;
};

TEST_F(JoystickOverlayTest, TheRingSitsOnTheAnchorAndTheKnobShowsTheSourcesReadingClampedToTheRing) {
  struct Case {
    Vector2 drag;
    Vector2 knobOffset;  // with sensitivity 2 the reading is (drag.x / 500, drag.y / 1000), drawn 100 px per unit
  };
  const Case cases[] = {
      {{0, 0}, {0, 0}},  // inside the dead zone: on the centre
      {{100, 0}, {20, 0}},
      {{0, 300}, {0, 30}},
      {{-250, 500}, {-50, 50}},        // a reading of length 0.71 stays inside the ring
      {{1000, 0}, {100, 0}},           // saturated: on the ring
      {{400, 800}, {70.71f, 70.71f}},  // a reading of length 1.13 is clamped onto the ring
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("drag (" + std::to_string(c.drag.x) + ", " + std::to_string(c.drag.y) + ")");
    DragBy(c.drag);
    ASSERT_TRUE(ring->IsShown() && knob->IsShown());
    EXPECT_EQ(Centre(*ring), MobileInput::anchorPoint());
    EXPECT_FLOAT_EQ(Diameter(*ring), 200);
    const Vector2 offset = Centre(*knob) - Centre(*ring);
    EXPECT_NEAR(offset.x, c.knobOffset.x, 0.01f);
    EXPECT_NEAR(offset.y, c.knobOffset.y, 0.01f);
    // Along the source's own steering, at the root of its strength (its response is the reading squared).
    const Vector2 steering(joystick->dx(), joystick->dy());
    if (glm::length(steering) > 0) {
      EXPECT_NEAR(glm::dot(glm::normalize(offset), glm::normalize(steering)), 1, 1e-5);
      EXPECT_NEAR(glm::length(offset), 100 * std::min(1.0f, std::sqrt(glm::length(steering))), 0.01f);
    } else {
      EXPECT_EQ(glm::length(offset), 0);
    }
    EXPECT_FALSE(finger->IsShown());
    input.TouchFrame(TouchPhase::Ended, kAnchor + c.drag);
    input.Idle(30);
    engine.RunFrames(31);
  }
}

TEST_F(JoystickOverlayTest, OnReleaseTheRingStaysAndFadesWhileTheKnobSpringsBack) {
  DragBy({250, 0});
  const Vector2 centre = Centre(*ring);
  EXPECT_FLOAT_EQ(ring->color.a, 0.9f);
  input.TouchFrame(TouchPhase::Ended, kAnchor + Vector2(250, 0));
  engine.RunFrames(1);
  // The tracker's anchor has jumped to the release point; the ring has not.
  EXPECT_EQ(MobileInput::anchorPoint(), kAnchor + Vector2(250, 0));
  EXPECT_EQ(Centre(*ring), centre);
  const float early = ring->color.a;
  EXPECT_LT(early, 0.9f);
  EXPECT_GT(early, 0.5f);
  input.Idle(60);
  engine.RunFrames(5);
  EXPECT_LT(ring->color.a, early);
  EXPECT_LT(glm::length(Centre(*knob) - centre), 5);
  engine.RunFrames(15);  // the default fade takes 0.25 s
  EXPECT_FALSE(ring->IsShown());
  EXPECT_FALSE(knob->IsShown());
}

TEST_F(JoystickOverlayTest, HiddenWhileTheBotPlaysUnlessTouchesAreShownWithTheFinger) {
  JoystickOverlay::hidden = true;
  DragBy({100, 100});
  EXPECT_FALSE(ring->IsShown());
  EXPECT_FALSE(knob->IsShown());
  EXPECT_NE(joystick->dx(), 0) << "the input itself is unchanged";

  JoystickOverlay::hidden = false;
  JoystickOverlay::showFinger = true;
  input.TouchFrame(TouchPhase::Moved, kAnchor + Vector2(120, 80));
  engine.RunFrames(1);
  ASSERT_TRUE(finger->IsShown());
  EXPECT_EQ(Centre(*finger), kAnchor + Vector2(120, 80));
  EXPECT_TRUE(ring->IsShown());
}

}  // namespace
