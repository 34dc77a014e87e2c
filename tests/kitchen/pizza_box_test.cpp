/*
 * Runs a PizzaBox in a live engine and checks its pose, busy flag, particle effect, log lines and
 * callback at chosen moments of simulated time. The fixture builds a station node with the box
 * beneath it, wires a lid and an effect, and initializes the box last. Pack starts an animation
 * whose callback may call Send, and the flight that Send starts ends back at the rest pose. Since
 * time moves only when a test runs seconds or frames, the order of those calls decides what each
 * expectation sees. The last test builds its box from scene content instead.
 */
#include "kitchen/pizza_box.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/animation/tween.h"
#include "engine/core/content.h"
#include "engine/core/rotation.h"
#include "engine/render/render.h"
#include "kitchen/components.h"
#include "support/engine_test.h"

using Platform::FromEulerDegrees;
using Platform::Quaternion;
using Platform::SceneNode;
using Platform::Vector3;

namespace {

// Compares each axis separately, and a difference equal to the tolerance still passes. A NaN on
// any axis fails, because its comparison is false.
testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), Vector3(tolerance)))) return testing::AssertionSuccess();
  return testing::AssertionFailure() << fmt::format("({}, {}, {}) expected ({}, {}, {})", actual.x, actual.y, actual.z,
                                                    expected.x, expected.y, expected.z);
}

// Measures the angle between the two rotations instead of comparing Euler triples, since different
// triples can describe the same rotation.
testing::AssertionResult Turned(Quaternion actual, Vector3 expectedDegrees) {
  const float off = Platform::Angle(actual, FromEulerDegrees(expectedDegrees));
  if (off < 0.05f) return testing::AssertionSuccess();
  return testing::AssertionFailure() << off << " degrees away";
}

class PizzaBoxTest : public EngineTest {
 protected:
  PizzaBoxTest() {
    box = engine.CreateNode("box", &station).AddComponent<PizzaBox>();
    box->lid = engine.CreateNode("lid", &box->Node());
    box->money = box->Node().AddComponent<Platform::ParticleEffect>();
    // Comes after the wiring, because AddComponent has already returned the box before its lid and
    // effect are assigned.
    box->Initialize();
  }

  // The rest pose is local to the station: 0.1 up, a hundredth of full size, unturned, with the
  // lid tipped back 40 degrees. It is the expected state both after Initialize and after a
  // finished flight.
  void ExpectAtRest() const {
    const SceneNode& node = box->Node();
    EXPECT_FALSE(box->packing());
    EXPECT_TRUE(Near(node.LocalPosition(), {0, 0.1f, 0}));
    EXPECT_TRUE(Near(node.LocalScale(), Vector3(0.01f)));
    EXPECT_TRUE(Turned(node.LocalRotation(), {0, 0, 0}));
    EXPECT_TRUE(Turned(box->lid->LocalRotation(), {-40, 0, 0}));
    EXPECT_FALSE(box->money->IsPlaying());
  }

  // This initializer runs before the constructor body, which needs the station as the parent of
  // the box.
  SceneNode& station = engine.CreateNode("station");
  PizzaBox* box;
};

TEST_F(PizzaBoxTest, InitializeLeavesTheBoxSmallAndOpenUnderItsStation) {
  // Position, scale and lid are all moved away from rest first, so Initialize has to set them
  // again for the check to pass.
  box->Node().SetLocalPosition({1, 2, 3});
  box->Node().SetLocalScale({1, 1, 1});
  box->lid->SetLocalRotation(FromEulerDegrees({180, 0, 0}));
  box->Initialize();
  ExpectAtRest();
}

TEST_F(PizzaBoxTest, APackSentFromItsCallbackKeepsTheBoxBusyForOneAndAQuarterSeconds) {
  int packed = 0;
  box->Pack().Then([&] {
    ++packed;
    // Sending from inside the callback joins the flight to the pack without a gap, and packing()
    // stays true until the flight ends.
    box->Send();
  });
  EXPECT_TRUE(box->packing());
  EXPECT_TRUE(box->money->IsPlaying());
  // The checkpoints are 0.7, 0.8, 1.2 and 1.3 s. The first two bracket the callback and the last
  // two bracket the return to rest at 1.25 s.
  engine.RunSeconds(0.7f);
  EXPECT_EQ(packed, 0);
  EXPECT_TRUE(Near(box->Node().LocalPosition(), {0, 0.2f, 0}));
  EXPECT_TRUE(Near(box->Node().LocalScale(), {1, 1, 1}));
  EXPECT_TRUE(Turned(box->lid->LocalRotation(), {180, 0, 0})) << "the lid closed";
  engine.RunSeconds(0.1f);
  EXPECT_EQ(packed, 1);
  EXPECT_EQ(log.sink().Count("Done... Sending!"), 1);
  engine.RunSeconds(0.4f);  // 1.2 s
  EXPECT_TRUE(box->packing());
  EXPECT_TRUE(box->money->IsPlaying());
  engine.RunSeconds(0.1f);
  ExpectAtRest();
  EXPECT_EQ(packed, 1);
  EXPECT_EQ(log.sink().Count("Packing!"), 1);
}

TEST_F(PizzaBoxTest, ASecondPackWhilePackingOnlyLogs) {
  int packed = 0;
  box->Pack().Then([&] { ++packed; });
  // Counted after the first Pack, so the baseline includes its animation. An equal count after the
  // second call shows that nothing was added.
  const int live = Platform::Tweens::SystemOf(engine).LiveCount();
  engine.RunSeconds(0.3f);
  box->Pack();
  EXPECT_EQ(log.sink().Count("Packing!"), 2);
  EXPECT_EQ(Platform::Tweens::SystemOf(engine).LiveCount(), live) << "no second animation";
  // This reaches 0.8 s from the first Pack. Had the second call restarted the animation at 0.3 s,
  // the callback could not have come before 1.0 s.
  engine.RunSeconds(0.5f);
  EXPECT_EQ(packed, 1) << "the first pack finished on time";
  engine.RunSeconds(1);
  EXPECT_EQ(packed, 1);
  EXPECT_TRUE(box->packing()) << "closed and waiting to be sent";
}

TEST_F(PizzaBoxTest, TheSendFliesAlongWorldXWhateverTheStationsTurnAndEndsAtRest) {
  for (float yaw : {0.0f, 90.0f, 180.0f, 37.0f}) {
    SCOPED_TRACE(testing::Message() << "station turned " << yaw << " degrees");
    station.SetRotation(FromEulerDegrees({0, yaw, 0}));
    station.SetPosition({2, 1, -3});
    box->Initialize();
    // A world position: the station at (2, 1, -3) plus the 0.1 rest height gives (2, 1.1, -3) for
    // each yaw, because turning about y leaves an offset along y alone.
    const Vector3 start = box->Node().Position();
    box->Send();
    float lastX = start.x, lastYaw = 0, turned = 0;
    // Stops one frame short, because the last frame puts the box back at rest and x would drop to
    // its start.
    for (int frame = 0; frame < 29; ++frame) {  // the flight lasts 30 frames
      engine.RunFrames(1);
      const Vector3 at = box->Node().Position();
      EXPECT_NEAR(at.z, start.z, 1e-4f);
      EXPECT_GE(at.x, lastX);
      lastX = at.x;
      // The box's own yaw under the station, hiding the loop variable of the same name.
      const float yaw = box->Node().LocalEulerAngles().y;
      // Summing the change of each frame keeps whole turns. A spin of 450 degrees ends at a yaw of
      // 90, so the final angle alone could not tell it from a quarter turn.
      turned += Platform::AngleDifference(lastYaw, yaw);
      lastYaw = yaw;
    }
    EXPECT_GT(lastX, start.x + 3.5f);
    EXPECT_GT(turned, 400) << "spins through 450 degrees, not the short way to 90";
    EXPECT_EQ(box->Node().LocalScale(), Vector3(0)) << "shrunk to nothing in the first half";
    EXPECT_FALSE(box->packing()) << "a send does not start packing";
    engine.RunFrames(1);
    ExpectAtRest();
  }
}

TEST_F(PizzaBoxTest, DestroyingTheBoxMidPackIsSafe) {
  struct Case {
    const char* what;
    void (*destroy)(Platform::Engine&, PizzaBox&);
  };
  const Case cases[] = {
      {"node", [](Platform::Engine& e, PizzaBox& b) { e.Destroy(b.Node()); }},
      {"component", [](Platform::Engine& e, PizzaBox& b) { e.Destroy(b); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a new box, since the previous one has been destroyed. The fixture's first
    // box stays under the same station.
    box = engine.CreateNode("box", &station).AddComponent<PizzaBox>();
    box->lid = engine.CreateNode("lid", &box->Node());
    box->money = box->Node().AddComponent<Platform::ParticleEffect>();
    box->Initialize();
    int packed = 0;
    box->Pack().Then([&] { ++packed; });
    engine.RunSeconds(0.3f);
    c.destroy(engine, *box);
    // Runs to 1.8 s, well past the moment when the callback would have fired, so a surviving
    // animation would show up in the count.
    engine.RunSeconds(1.5f);
    EXPECT_EQ(packed, 0);
  }
}

TEST_F(PizzaBoxTest, ContentWiresTheBoxAndItsDesignerOperations) {
  struct Button : Platform::Component {
    Platform::CallbackList onPress;
  };
  auto& registry = Platform::ComponentRegistry::Global();
  Platform::RegisterRenderComponents(registry);
  RegisterKitchenComponents(registry);
  registry.Register<Button>("Button").Field("onPress", &Button::onPress);
  // The box names "Box" for its effect although the ParticleEffect comes later in the component
  // list, so the reference has to resolve whatever the order.
  const char* scene = R"({ "nodes": [
      { "name": "Box", "components": [ { "type": "PizzaBox", "lid": "Box/Lid", "money": "Box",
          "appear": 0.3, "delay": 0.2, "lidClose": 0.1, "send": 0.4 }, { "type": "ParticleEffect" } ],
        "children": [ { "name": "Lid" } ] },
      { "name": "Button", "components": [ { "type": "Button", "onPress": [
          { "target": "Box", "component": "PizzaBox", "call": "Initialize" },
          { "target": "Box", "component": "PizzaBox", "call": "Send" } ] } ] } ] })";
  engine.SetContent(Platform::Content::FromTexts(R"({ "scenes": ["Main"] })", {{"scenes/Main.json", scene}}));
  engine.Start();

  PizzaBox& loaded = *engine.Find("Box")->Get<PizzaBox>();
  EXPECT_EQ(loaded.lid.get(), engine.Find("Box/Lid"));
  EXPECT_EQ(loaded.money.get(), engine.Find("Box")->Get<Platform::ParticleEffect>());
  EXPECT_FLOAT_EQ(loaded.appear, 0.3f);
  EXPECT_FLOAT_EQ(loaded.delay, 0.2f);
  EXPECT_FLOAT_EQ(loaded.lidClose, 0.1f);
  EXPECT_FLOAT_EQ(loaded.send, 0.4f);
  // Invoke runs Initialize and then Send. No frame follows, so the scale is still the rest value
  // even though the send has been logged.
  engine.Find("Button")->Get<Button>()->onPress.Invoke();
  EXPECT_TRUE(Near(loaded.Node().LocalScale(), Vector3(0.01f)));
  EXPECT_EQ(log.sink().Count("Done... Sending!"), 1);
}

}  // namespace
