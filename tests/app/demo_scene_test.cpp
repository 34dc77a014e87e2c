#include <gtest/gtest.h>

#include "app/registration.h"
#include "characters/player.h"
#include "engine/core/content.h"
#include "engine/physics/physics.h"
#include "engine/store/store.h"
#include "input/mobile_input.h"
#include "support/engine_test.h"

namespace {

// The demo scene: a drag to the right walks the cook to +x and turns it that way; lifting the finger stops it.
TEST_F(EngineTest, ADragWalksTheDemoCookTurnsItAndReleasingStopsIt) {
  RegisterGame();
  MobileInput::ResetState();
  auto content = Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
  ASSERT_EQ(content->SceneIndex("Demo"), -1) << "the demo is not one of the game's levels";
  engine.SetContent(content);
  auto store = Platform::Store::OpenInMemory();
  Platform::UseStore(store.get());
  engine.Start("Demo");  // beside the start-up object, as the game opens it
  engine.RunFrames(5);
  auto* cook = engine.Find("Cook")->Get<Player>();
  ASSERT_NE(cook, nullptr);
  const Platform::Vector3 start = cook->Node().Position();

  input.Drag({540, 960}, {840, 960}, 10, 60);  // a third of the screen to the right, held for a second
  engine.RunFrames(11 + 60);
  const Platform::Vector3 walked = cook->Node().Position() - start;
  EXPECT_GT(walked.x, 2.0f);
  EXPECT_NEAR(walked.z, 0, 0.05f);
  EXPECT_GT(cook->Node().Forward().x, 0.95f) << "the cook turned toward the drag";
  EXPECT_GT(glm::length(cook->body->Velocity()), 1.0f);

  engine.RunFrames(30);  // released: the damping stops the cook
  EXPECT_LT(glm::length(cook->body->Velocity()), 0.01f);
  EXPECT_FALSE(cook->inAir);
  Platform::UseStore(nullptr);
}

}  // namespace
