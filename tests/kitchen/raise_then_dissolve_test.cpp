/*
 * Plays short value labels that rise and fade, and checks their text, colour, height and
 * visibility as simulated time passes. MakeValue builds a slot with a text child and activates it
 * once the references are set, which lets the creation hook hide the label. Play then shows the
 * text, and the component ignores further plays until the longer of its two durations is over,
 * when the label hides and returns to rest. The last test gets the same wiring from scene content.
 */
#include "kitchen/raise_then_dissolve.h"

#include <gtest/gtest.h>

#include "engine/core/content.h"
#include "engine/render/render.h"
#include "kitchen/components.h"
#include "support/engine_test.h"

using Platform::Color;
using Platform::TextLabel3D;
using Platform::Vector3;

namespace {

// A height other than zero, so that a return to rest cannot be confused with a reset to the
// origin.
constexpr Vector3 kRest{0, 2, 0};

class RaiseThenDissolveTest : public EngineTest {
 protected:
  // A value label as a slot carries it: the component on the slot's node, the text on a child above it. The
  // slot starts inactive so that the label is wired before the creation hook reads it.
  RaiseThenDissolve& MakeValue(float raiseDuration = 0.5f, float dissolveDuration = 0.5f) {
    Platform::SceneNode& slot = engine.CreateNode("slot");
    slot.SetActive(false);
    Platform::SceneNode& text = engine.CreateNode("value", &slot);
    // Set while the slot is still inactive, so the text is already in place when the creation hook
    // runs.
    text.SetLocalPosition(kRest);
    auto* value = slot.AddComponent<RaiseThenDissolve>();
    value->label = text.AddComponent<TextLabel3D>();
    value->raiseDuration = raiseDuration;
    value->dissolveDuration = dissolveDuration;
    slot.SetActive(true);
    return *value;
  }
  // Reads the text node relative to its slot, because the animation moves the child and not the
  // slot.
  static Vector3 Position(const RaiseThenDissolve& v) { return v.label->Node().LocalPosition(); }
};

TEST_F(RaiseThenDissolveTest, ALabelStartsHiddenAtItsRestPosition) {
  RaiseThenDissolve& value = MakeValue();
  EXPECT_FALSE(value.label->IsShown());
  EXPECT_EQ(Position(value), kRest);
}

TEST_F(RaiseThenDissolveTest, ShowsRisesAndFadesOutThenHidesBackAtRest) {
  RaiseThenDissolve& value = MakeValue();
  value.Play("+$20", RaiseThenDissolve::green);
  EXPECT_TRUE(value.label->IsShown());
  EXPECT_EQ(value.label->text, "+$20");
  EXPECT_EQ(value.label->color, RaiseThenDissolve::green);
  // At 0.2 s of a 0.5 s rise the label is under way, and only y may differ from rest.
  engine.RunSeconds(0.2f);
  EXPECT_GT(Position(value).y, kRest.y);
  EXPECT_EQ(Position(value).x, kRest.x);
  EXPECT_EQ(Position(value).z, kRest.z);
  // Brings the total to 0.55 s, just past the end.
  engine.RunSeconds(0.35f);
  EXPECT_FALSE(value.label->IsShown());
  EXPECT_EQ(Position(value), kRest);
  // The colour is left faded out; the next Play sets it anew.
  EXPECT_EQ(value.label->color, Color(0.305f, 0.796f, 0.125f, 0));

  // Accepted because the first animation is over. The label must start from the exact rest
  // position, so rises do not add up from one play to the next.
  value.Play("-$4", RaiseThenDissolve::red);
  EXPECT_TRUE(value.label->IsShown());
  EXPECT_EQ(value.label->text, "-$4");
  EXPECT_EQ(value.label->color, RaiseThenDissolve::red);
  EXPECT_EQ(Position(value), kRest);
  engine.RunSeconds(0.2f);
  EXPECT_GT(Position(value).y, kRest.y) << "rises again";
}

TEST_F(RaiseThenDissolveTest, StaysBusyForItsLongerDurationAndDropsPlaysMeanwhile) {
  struct Case {
    float raise, dissolve, busy;
  };
  // The busy time is the larger of the two durations: a raise of 0.5 with a dissolve of 2 gives 2,
  // and a raise of 1 with a dissolve of 0.5 gives 1.
  const Case cases[] = {{0.5f, 0.5f, 0.5f}, {0.5f, 2, 2}, {1, 0.5f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "raise " << c.raise << ", dissolve " << c.dissolve);
    RaiseThenDissolve& value = MakeValue(c.raise, c.dissolve);
    value.Play("+$20", RaiseThenDissolve::green);
    engine.RunSeconds(0.1f);
    // Kept to tell a continuing rise from a restart, which would drop the label back towards rest.
    const Vector3 risen = Position(value);
    value.Play("-$2", RaiseThenDissolve::red);
    EXPECT_EQ(value.label->text, "+$20");
    // Leaves alpha out, since the fade may already have lowered it.
    EXPECT_EQ(Vector3(value.label->color), Vector3(RaiseThenDissolve::green));
    engine.RunFrames(1);
    EXPECT_GE(Position(value).y, risen.y) << "the running animation goes on";
    // With the 0.1 s before it, this stops one frame past busy - 0.05 s: for a busy time of 0.5 s,
    // 0.45 s plus a frame. The next 0.1 s crosses the end.
    engine.RunSeconds(c.busy - 0.15f);
    EXPECT_TRUE(value.label->IsShown());
    EXPECT_EQ(value.label->text, "+$20");
    engine.RunSeconds(0.1f);
    EXPECT_FALSE(value.label->IsShown());
    EXPECT_EQ(Position(value), kRest);
  }
}

TEST_F(RaiseThenDissolveTest, ALongDissolveHoldsTheRaisedLabelBeforeFading) {
  RaiseThenDissolve& value = MakeValue(0.5f, 2);
  value.Play("+$20", RaiseThenDissolve::green);
  // The raise has just finished. MakeValue leaves raiseAmount at its default, which lifts the
  // label by 1.
  engine.RunSeconds(0.5f);
  EXPECT_FLOAT_EQ(Position(value).y, kRest.y + 1) << "at its height";
  EXPECT_EQ(value.label->color.a, 1) << "not fading yet";
  // At 1.5 s of 2 the fade is partly done while the height holds. The later steps reach 1.95 s and
  // 2.05 s, either side of the hiding.
  engine.RunSeconds(1);
  EXPECT_FLOAT_EQ(Position(value).y, kRest.y + 1);
  EXPECT_GT(value.label->color.a, 0);
  EXPECT_LT(value.label->color.a, 1);
  engine.RunSeconds(0.45f);
  EXPECT_TRUE(value.label->IsShown());
  engine.RunSeconds(0.1f);
  EXPECT_FALSE(value.label->IsShown());
  EXPECT_EQ(value.label->color.a, 0);
}

TEST_F(RaiseThenDissolveTest, ContentWiresTheLabelAndTheTimes) {
  auto& registry = Platform::ComponentRegistry::Global();
  Platform::RegisterRenderComponents(registry);
  RegisterKitchenComponents(registry);
  // The slot comes before its child in the text, so its label reference points forward to a node
  // described later.
  const char* scene = R"({ "nodes": [ { "name": "Slot", "components": [ { "type": "RaiseThenDissolve",
        "label": "Slot/Value", "raiseAmount": 2, "raiseDuration": 0.4, "dissolveDuration": 0.8 } ],
      "children": [ { "name": "Value", "position": [0, 3, 0], "components": [ { "type": "TextLabel3D" } ] } ] } ] })";
  engine.SetContent(Platform::Content::FromTexts(R"({ "scenes": ["Main"] })", {{"scenes/Main.json", scene}}));
  engine.Start();

  RaiseThenDissolve& value = *engine.Find("Slot")->Get<RaiseThenDissolve>();
  EXPECT_EQ(value.label.get(), engine.Find("Slot/Value")->Get<TextLabel3D>());
  EXPECT_FALSE(value.label->IsShown()) << "the creation hook saw the wired label";
  // Differs from the default rise of 1, so the value must have come from the content.
  EXPECT_FLOAT_EQ(value.raiseAmount, 2);
  EXPECT_FLOAT_EQ(value.raiseDuration, 0.4f);
  EXPECT_FLOAT_EQ(value.dissolveDuration, 0.8f);
}

}  // namespace
