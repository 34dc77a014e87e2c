// The kitchen camera frames the play area for the screen's shape at every size of kitchen the curve makes: the
// oven and its rack, every station with the first customer of its queue, the register and the dumpster are in
// the picture below the HUD's top rows, and the cook never leaves it, wherever he walks.
#include "characters/kitchen_framing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/registration.h"
#include "characters/follower.h"
#include "engine/core/content.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/store/store.h"
#include "input/mobile_input.h"
#include "support/engine_test.h"

using Platform::Vector2;
using Platform::Vector3;

namespace {

class KitchenFramingTest : public EngineTest {
 protected:
  KitchenFramingTest() {
    RegisterGame();
    MobileInput::ResetState();
    Platform::UseStore(store.get());
    content = Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
    engine.SetContent(content);
  }
  ~KitchenFramingTest() override { Platform::UseStore(nullptr); }

  // Where a world point shows on the screen, in shares from the bottom left (x, y), and whether it is in front.
  struct Seen {
    Vector2 at;
    bool ahead;
  };
  Seen OnScreen(const Platform::Camera& camera, Vector3 p, float aspect) const {
    const Vector3 q = glm::inverse(camera.Node().Rotation()) * (p - camera.Node().Position());
    const float tanV = std::tan(glm::radians(camera.fieldOfView / 2));
    return {{0.5f + 0.5f * q.x / (q.z * tanV * aspect), 0.5f + 0.5f * q.y / (q.z * tanV)}, q.z > camera.nearClip};
  }

  std::shared_ptr<const Platform::Content> content;
  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
};

TEST_F(KitchenFramingTest, EveryLevelsPlayAreaIsInThePictureBelowTheHudAndTheCookNeverLeavesIt) {
  for (const int level : {1, 2, 8, 27, 100, 1000})
    for (const Vector2 screen : {Vector2(1080, 1920), Vector2(540, 960), Vector2(1920, 1080), Vector2(960, 540)}) {
      SCOPED_TRACE("level " + std::to_string(level) + " on " + std::to_string(int(screen.x)) + " x " +
                   std::to_string(int(screen.y)));
      Platform::Engine fresh;
      fresh.SetInputBackend(&input);
      fresh.SetContent(content);
      input.SetScreenSize(screen);
      store->SetInt("Level.027!4#", level);
      fresh.Start();
      fresh.RunFrames(3);
      const auto framings = fresh.FindComponents<KitchenFraming>();
      ASSERT_EQ(framings.size(), 1u);
      const KitchenFraming& framing = *framings.front();
      const Platform::Camera& camera = *framing.Node().Get<Platform::Camera>();
      const float aspect = screen.x / screen.y;
      // The top rows of the HUD: day, count and progress bar, at the least.
      const float hudBottom = 1 - 0.08f;

      for (const KitchenFraming::Box& box : framing.PlayArea())
        for (int corner = 0; corner < 8; ++corner) {
          const Vector3 p{corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                          corner & 4 ? box.max.z : box.min.z};
          const Seen seen = OnScreen(camera, p, aspect);
          ASSERT_TRUE(seen.ahead);
          ASSERT_GE(seen.at.x, -1e-4f) << p.x << ", " << p.y << ", " << p.z;
          ASSERT_LE(seen.at.x, 1 + 1e-4f) << p.x << ", " << p.y << ", " << p.z;
          ASSERT_GE(seen.at.y, -1e-4f) << p.x << ", " << p.y << ", " << p.z;
          ASSERT_LE(seen.at.y, hudBottom + 1e-4f) << p.x << ", " << p.y << ", " << p.z;
        }

      // The cook walks to the far ends of the walkway; once the camera has caught up he is in the picture.
      Platform::SceneNode& cook = *fresh.Find("Cook");
      for (const Vector3 end : {Vector3(-3, 0, -14), Vector3(-4.5f, 0, 6), Vector3(-1, 0, -6)}) {
        cook.Get<Platform::RigidBody>()->SetPosition(end);
        fresh.RunSeconds(3);
        for (const float height : {0.0f, 2.1f}) {
          const Seen seen = OnScreen(camera, cook.Position() + Vector3(0, height, 0), aspect);
          EXPECT_TRUE(seen.ahead && seen.at.x > 0 && seen.at.x < 1 && seen.at.y > 0 && seen.at.y < 1)
              << "the cook at (" << end.x << ", " << end.z << ") shows at " << seen.at.x << ", " << seen.at.y;
        }
      }
    }
}

// A change of the window's shape frames the kitchen anew: a landscape window shows it larger than a portrait one
// of the same height would, with the camera nearer.
TEST_F(KitchenFramingTest, ResizingTheWindowFramesTheKitchenAnew) {
  store->SetInt("Level.027!4#", 8);
  input.SetScreenSize({540, 960});
  engine.Start();
  engine.RunFrames(3);
  const Platform::SceneNode& camera = engine.FindComponents<Platform::Camera>().front()->Node();
  const Vector3 cook = engine.Find("Cook")->Position();
  const float portrait = glm::length(camera.Position() - cook);
  input.SetScreenSize({960, 540});
  engine.RunSeconds(4);
  const float landscape = glm::length(camera.Position() - cook);
  EXPECT_LT(landscape, portrait - 1) << "nearer once the kitchen's width no longer decides";
}

}  // namespace
