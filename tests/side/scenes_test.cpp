// The side behaviours' content scenes, run headless from the game's own content folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/registration.h"
#include "characters/player.h"
#include "engine/animation/ik.h"
#include "engine/core/content.h"
#include "engine/core/random.h"
#include "engine/render/render.h"
#include "engine/store/store.h"
#include "foundation/channels.h"
#include "input/mobile_input.h"
#include "side/boid_controller.h"
#include "side/realtime_environment_mapper.h"
#include "side/slidable.h"
#include "support/engine_test.h"

namespace {

using Platform::Vector3;

// Runs real content scenes and puts the state that outlasts one test, the mobile input and the
// current store, into a known condition before and after.
class SideScenesTest : public EngineTest {
 protected:
  SideScenesTest() {
    RegisterGame();
    MobileInput::ResetState();
    content = Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
    engine.SetContent(content);
    // The store member is initialised before this body runs, so the pointer is valid. Being in
    // memory, it starts empty for each test and keeps progress out of any file.
    Platform::UseStore(store.get());
  }
  ~SideScenesTest() override {
    // Has to happen here: the store member is destroyed right after this body, and the current
    // store would be left pointing at it.
    Platform::UseStore(nullptr);
    MobileInput::ResetState();
  }

  // Opens the scene as the game does: beside the start-up object.
  void Open(const char* scene) {
    // A failed ASSERT leaves just this function, so the scene isn't started but the calling test
    // goes on.
    ASSERT_EQ(content->SceneIndex(scene), -1) << "not one of the game's levels";
    engine.Start(scene);
  }

  std::shared_ptr<const Platform::Content> content;
  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
};

TEST_F(SideScenesTest, TheFlockHasItsKindsAndRoamsItsYardWithoutLeavingIt) {
  // Seeded before the scene opens, so draws made while it starts are repeatable too.
  Platform::Random::Seed(3);
  Open("Flock");
  const std::vector<BoidController*> flock = engine.FindComponents<BoidController>();
  // 3 predators and 2 leaders are counted below, which leaves 200 others.
  ASSERT_EQ(flock.size(), 205u);
  const auto count = [&](BoidController::Type type) {
    return std::count_if(flock.begin(), flock.end(), [&](const BoidController* b) { return b->type == type; });
  };
  EXPECT_EQ(count(BoidController::Type::Predator), 3);
  EXPECT_EQ(count(BoidController::Type::Leader), 2);

  engine.RunFrames(600);
  float speed = 0;
  for (const BoidController* b : flock) {
    const Vector3 p = b->Node().Position();
    EXPECT_LT(std::abs(p.x), 16) << b->Node().Name() << " left the yard";
    EXPECT_LT(std::abs(p.z), 28) << b->Node().Name() << " left the yard";
    const Vector3 v = b->body->Velocity();
    // Adding each speed already divided by the count gives the mean horizontal speed; motion along
    // y is left out.
    speed += std::sqrt(v.x * v.x + v.z * v.z) / flock.size();
  }
  EXPECT_GT(speed, 0.5f) << "the flock moves";
}

TEST_F(SideScenesTest, BehavioursBlinkTheLampAndOpenTheGateForTheCook) {
  Open("Behaviours");
  std::vector<std::string> heard;
  // Each listener captures key by value, because the loop variable changes, while all three append
  // to the same list.
  for (const char* key : {"OnAnimationStart", "OnAnimationPlay", "OnAnimationEnd"})
    Channel::Subscribe(key, Response::Of(this, [&heard, key](const auto&) { heard.push_back(key); }));
  const auto& bulb = *engine.Find("Signal/Lamp/Bulb")->Get<Platform::MeshRenderer>();
  // A Ref, because the gate is destroyed during the run and is tested for that afterwards. The
  // cook stays throughout, so a plain reference will do.
  const Platform::Ref<Platform::SceneNode> gate = engine.Find("Gate");
  const Platform::SceneNode& cook = *engine.Find("Cook");
  std::set<std::string> looks;
  // 490 frames of 1/60 s are about 8.2 seconds. Four rounds of 120 frames take 480, and the last
  // 10 fall in the fifth.
  for (int frame = 0; frame < 490; ++frame) {
    engine.StepFrame(1.0f / 60);
    // A set keeps each material name once, however often the lamp blinks.
    looks.insert(bulb.SharedMaterial()->Name());
    // The sensor starts at z = 0 and the cook is 0.35 thick.
    if (cook.Position().z < -0.4f) {
      EXPECT_TRUE(gate) << "the gate stands until the cook reaches the sensor";
    }
  }
  EXPECT_EQ(looks, (std::set<std::string>{"LampOn", "LampOff"}));
  EXPECT_FALSE(gate);
  EXPECT_GT(cook.Position().z, 3) << "the cook walked through where the gate stood";
  // A little over four rounds of the two-second clip: the fifth has just begun.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnAnimationStart"), 5);
  // About ten frames into the fifth round, neither its play event nor its end has come yet.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnAnimationPlay"), 4);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnAnimationEnd"), 4);

  // A finger resting for more than 2 seconds opens the game's first scene, the kitchen.
  const int loads = engine.SceneLoadCount();
  // Start and end are the same point, so the finger rests. The 130 frames run below are about 2.17
  // seconds, just past the 2 seconds needed.
  input.Drag({500, 500}, {500, 500}, 1, 140);
  engine.RunFrames(130);
  EXPECT_EQ(engine.SceneLoadCount(), loads + 1);
  EXPECT_EQ(Platform::Content::Of(engine).SceneName(engine.CurrentSceneIndex()), "Kitchen");
  // The old scene is gone after the load, so bulb, which belongs to Signal, mustn't be used from
  // here on.
  EXPECT_EQ(engine.Find("Signal"), nullptr);
  engine.RunFrames(10);
  EXPECT_NE(engine.Find("Level"), nullptr) << "the kitchen plays on";
}

TEST_F(SideScenesTest, ReflectionsKeepACubeMapOfTheWalkingCookInBothModes) {
  Open("Reflections");
  engine.StepFrame(1.0f / 60);
  const auto* cutter = engine.Find("Pizza Cutter/Wheel")->Get<RealtimeEnvironmentMapper>();
  const auto* bowl = engine.Find("Bowl")->Get<RealtimeEnvironmentMapper>();
  ASSERT_FALSE(cutter->OneFacePerFrame());
  ASSERT_TRUE(bowl->OneFacePerFrame());
  EXPECT_EQ(engine.FindComponents<Platform::Camera>().size(), 3u) << "the view and one camera per mapper";
  // Throws away the first requests, which cover all six faces in either mode; left in the queue,
  // the bowl's would break the checks for one request with one face.
  for (const auto* mapper : {cutter, bowl}) mapper->CubemapCamera()->TakeCubemapRenders();

  const Platform::SceneNode& cook = *engine.Find("Round/Arm/Cook");
  const Vector3 start = cook.Position();
  unsigned bowlFaces = 0;
  // Six frames in a row take the frame counter through every remainder of 6, so the bowl gets each
  // face once, whichever comes first.
  for (int frame = 0; frame < 6; ++frame) {
    engine.StepFrame(1.0f / 60);
    const auto cutterRenders = cutter->CubemapCamera()->TakeCubemapRenders();
    const auto bowlRenders = bowl->CubemapCamera()->TakeCubemapRenders();
    ASSERT_EQ(cutterRenders.size(), 1u);
    ASSERT_EQ(bowlRenders.size(), 1u);
    EXPECT_EQ(cutterRenders[0].faceMask, 63u);
    // popcount counts the set bits, so 1 means a single face.
    EXPECT_EQ(std::popcount(bowlRenders[0].faceMask), 1);
    bowlFaces |= bowlRenders[0].faceMask;
    EXPECT_EQ(bowlRenders[0].position, bowl->Node().Position());
  }
  EXPECT_EQ(bowlFaces, 63u) << "six frames refresh each face once";
  engine.RunFrames(60);
  EXPECT_GT(glm::distance(cook.Position(), start), 1) << "the cook walks round";
}

TEST_F(SideScenesTest, TelekinesisSlidesTheBlocksAlongTheirAxesWithAHorizontalDrag) {
  Open("Telekinesis");
  engine.RunFrames(25);
  const auto blocks = engine.FindComponents<Slidable>();
  ASSERT_EQ(blocks.size(), 4u);
  std::vector<Vector3> before;
  // Filled in the order of blocks, so before[i] belongs to blocks[i] after the drag.
  for (const Slidable* b : blocks) before.push_back(b->pos());
  const auto& rig = *engine.Find("Magician")->Get<Platform::FullBodyIK>();
  EXPECT_EQ(rig.rightHand.PositionWeight(), 1) << "the blocks are held from the start: the hands are up";

  input.Drag({200, 900}, {900, 900}, 40);  // to the right, over two thirds of a second
  // The 40 frames of the drag and one more.
  engine.RunFrames(41);
  for (size_t i = 0; i < blocks.size(); ++i) {
    SCOPED_TRACE(blocks[i]->Node().Name());
    const Vector3 moved = blocks[i]->pos() - before[i];
    const bool horizontal = blocks[i]->axis == Slidable::Axis::Horizontal;
    // The same drag to the right moves horizontal blocks along +x and vertical ones along +y.
    EXPECT_GT(horizontal ? moved.x : moved.y, 0.3f);
    // Compared with exactly 0: a block mustn't drift off its axis at all.
    EXPECT_EQ(horizontal ? moved.y : moved.x, 0);
    EXPECT_EQ(moved.z, 0);
    const float slid = horizontal ? blocks[i]->pos().x : blocks[i]->pos().y;
    // The drag pushes towards the upper end, so range.max is the limit that matters here.
    EXPECT_LE(slid, blocks[i]->range.max);
  }
}

}  // namespace
