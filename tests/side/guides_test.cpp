// The side behaviours' guides: what they show, and that showing them changes nothing.
#include "engine/render/guides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "side/boid_controller.h"
#include "side/slidable.h"
#include "side/telekinetic.h"
#include "side_test.h"

namespace {

using Platform::Color;
using Platform::SceneNode;
using Platform::Vector3;
namespace Guides = Platform::Guides;
using Kind = Guides::Primitive::Kind;

class GuidesTest : public SideTest {
 protected:
  // The switch outlasts a single test, so it is turned off here, even when an ASSERT ends the test
  // early.
  ~GuidesTest() override { Guides::SetEnabled(false); }

  // Picks primitives by kind and colour, in the order they are listed for the frame. Converting to
  // Vector3 drops the alpha, which varies with a rule's strength, so a faded line still matches
  // its colour.
  static std::vector<Guides::Primitive> Of(Kind kind, Color color) {
    std::vector<Guides::Primitive> out;
    for (const auto& p : Guides::CurrentFrame())
      if (p.kind == kind && Vector3(p.color) == Vector3(color)) out.push_back(p);
    return out;
  }

  // A small flock against a wall, flown with or without guides: every member's (dx, dy) on every frame.
  static std::vector<float> Fly(bool guides, std::vector<size_t>* primitivesPerFrame = nullptr) {
    Guides::SetEnabled(guides);
    // An engine of its own, so both flights start from the same empty world.
    Platform::Engine e;
    Block({0, 0, 3}, {20, 2, 1}, "Wall");
    std::vector<BoidController*> flock;
    // Six members 0.8 apart along x from -2 to 2, every second one 0.7 further along z. Member 1
    // is the predator.
    for (int i = 0; i < 6; ++i)
      flock.push_back(&Member({i * 0.8f - 2, 0, i % 2 * 0.7f},
                              i == 1 ? BoidController::Type::Predator : BoidController::Type::Boid,
                              {0.1f * i, 0, 0.2f}));
    // Seeded anew for each flight, once the members exist; without this the flights could differ
    // by their random draws alone.
    Platform::Random::Seed(5);
    std::vector<float> out;
    // 60 frames of 6 members with two values each give 720 numbers, in the same order for both
    // flights.
    for (int frame = 0; frame < 60; ++frame) {
      e.StepFrame(1.0f / 60);
      for (const BoidController* b : flock) {
        out.push_back(b->dx());
        out.push_back(b->dy());
      }
      if (primitivesPerFrame) primitivesPerFrame->push_back(Guides::CurrentFrame().size());
    }
    return out;
  }
};

TEST_F(GuidesTest, BoidGuidesShowTheRulesAndChangeNothing) {
  std::vector<size_t> shown, hidden;
  const std::vector<float> with = Fly(true, &shown);
  const std::vector<float> without = Fly(false, &hidden);
  // Exact equality: a single random number drawn for a guide would shift the later draws and show
  // up here.
  EXPECT_EQ(with, without);
  EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](size_t n) { return n > 0; }));
  EXPECT_TRUE(std::all_of(hidden.begin(), hidden.end(), [](size_t n) { return n == 0; }));

  // One frame of one member with one neighbour, 1 unit to its left, and the wall 2 units ahead.
  Guides::SetEnabled(true);
  // Keeps the neighbour at (-1, 0, 0) in spite of its velocity.
  engine.SetMaxPhysicsStepsPerFrame(0);
  BoidController& me = Member({0, 0, 0});
  me.seperationForce = 0.5f;
  Member({-1, 0, 0}, BoidController::Type::Boid, {0, 0, 3});
  // The centre at 2.5 less half the depth of 1 puts the near face at z = 2.
  Block({0, 0, 2.5f}, {0.1f, 2, 1}, "Wall");
  engine.StepFrame(1.0f / 60);
  // Each member draws its own; the first ones drawn are this member's.
  const auto red = Of(Kind::Line, {1, 0, 0, 1});
  ASSERT_FALSE(red.empty());
  EXPECT_EQ(red[0].b, Vector3(-1, 0, 0));
  // At a distance of 1 the divisor w is 2, so the alpha is 0.25.
  EXPECT_FLOAT_EQ(red[0].color.a, 0.5f / 2) << "seperationForce / w";
  const auto green = Of(Kind::Line, {0, 1, 0, 1});
  ASSERT_FALSE(green.empty());
  EXPECT_EQ(green[0].a, Vector3(0, 0, 0));
  EXPECT_EQ(green[0].b, Vector3(0, 0, 3)) << "along the neighbour's velocity, from this member";
  const auto grey = Of(Kind::Line, {0.5f, 0.5f, 0.5f, 1});
  ASSERT_FALSE(grey.empty());
  // The first grey line is the ray straight ahead, which stops at the wall's near face.
  EXPECT_NEAR(grey[0].b.z, 2, 1e-4f);
  // A hit at 2 with a range of 5 gives 1 - 0.4 = 0.6: the nearer the wall, the stronger the line.
  EXPECT_NEAR(grey[0].color.a, 1 - 2.0f / 5, 1e-5f) << "1 - h / range";
}

TEST_F(GuidesTest, TelekineticGuidesShowTheReachAndEveryTarget) {
  Guides::SetEnabled(true);
  SceneNode& caster = engine.CreateNode("caster");
  caster.SetPosition({1, 0, 0});
  caster.SetRotation(glm::angleAxis(0.7f, Vector3(0, 1, 0)));
  auto* tk = caster.AddComponent<Telekinetic>();
  tk->range = 6;
  SceneNode& block = engine.CreateNode("block");
  block.SetPosition({1, 0, 3});
  // Kinematic, so gravity can't move the block from its place during the frame.
  block.AddComponent<Platform::RigidBody>()->isKinematic = true;
  auto* slidable = block.AddComponent<Slidable>();
  SceneNode& marker = engine.CreateNode("mark", &block);
  // Local to the block: (1, 0, 3) + (0, 1, 0) gives the world point (1, 1, 3) expected for the
  // second sphere.
  marker.SetLocalPosition({0, 1, 0});
  slidable->target = marker;
  SceneNode& shape = engine.CreateNode("shape", &block);
  // The layer and the collider sit on a child, while the Slidable component is on its parent.
  shape.SetLayer(Layer("Slidable"));
  shape.AddComponent<Platform::BoxCollider>();
  engine.StepFrame(1.0f / 60);

  const auto boxes = Of(Kind::WireBox, {1, 0, 1, 1});
  ASSERT_EQ(boxes.size(), 1u);
  // With range 6 the expected box is 6 deep along z and centred 6 / 2 = 3 ahead of the caster. It
  // follows the world axes, although the caster is turned by 0.7 radians.
  EXPECT_EQ(boxes[0].a, Vector3(1, 0, 3));
  EXPECT_EQ(boxes[0].b, Vector3(7, 4, 6)) << "drawn without the caster's turn";
  const auto spheres = Of(Kind::Sphere, {0, 1, 0, 1});
  ASSERT_EQ(spheres.size(), 2u);
  // The first sphere is 1 above the caster, the second at the block's marker. The single green
  // line below joins these two points.
  EXPECT_EQ(spheres[0].a, Vector3(1, 1, 0));
  EXPECT_EQ(spheres[0].radius, 0.15f);
  EXPECT_EQ(spheres[1].a, Vector3(1, 1, 3));
  EXPECT_EQ(spheres[1].radius, 0.1f);
  const auto lines = Of(Kind::Line, {0, 1, 0, 1});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].a, Vector3(1, 1, 0));
  EXPECT_EQ(lines[0].b, Vector3(1, 1, 3));
}

}  // namespace
