// The cook as the game draws him, walking with a pizza: one hand shows on each side of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/registration.h"
#include "characters/carrier.h"
#include "characters/player.h"
#include "engine/core/content.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "input/mobile_input.h"
#include "offscreen.h"
#include "pizza/pizza.h"
#include "support/engine_test.h"

using Platform::SceneNode;
using Platform::Vector2;
using Platform::Vector3;

namespace {

const char* kPalm[2] = {"Rig/Hips/Body/Left Arm/Left Forearm/Left Hand/Palm",
                        "Rig/Hips/Body/Right Arm/Right Forearm/Right Hand/Palm"};

// Of the pixels within radius of at, how many are closer in hue to palette[which] than to any other colour of the
// palette (colours compared with their brightest channel scaled to 1, so light and shade do not count).
int PixelsShowing(const Platform::Image& image, Vector2 at, int radius, const std::vector<Platform::Color>& palette,
                  size_t which) {
  auto hue = [](float r, float g, float b) {
    const float top = std::max({r, g, b, 1e-3f});
    return Vector3(r, g, b) / top;
  };
  int count = 0;
  for (int y = static_cast<int>(at.y) - radius; y <= static_cast<int>(at.y) + radius; ++y)
    for (int x = static_cast<int>(at.x) - radius; x <= static_cast<int>(at.x) + radius; ++x) {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const Rgb p = PixelAt(image, x, y);
      const Vector3 seen = hue(p.r, p.g, p.b);
      size_t nearest = 0;
      for (size_t i = 1; i < palette.size(); ++i)
        if (glm::distance(seen, hue(palette[i].r, palette[i].g, palette[i].b)) <
            glm::distance(seen, hue(palette[nearest].r, palette[nearest].g, palette[nearest].b)))
          nearest = i;
      if (nearest == which && glm::distance(seen, hue(palette[which].r, palette[which].g, palette[which].b)) < 0.25f)
        ++count;
    }
  return count;
}

class CarriedPizzaPictureTest : public EngineTest {
 protected:
  void SetUp() override {
    RegisterGame();
    MobileInput::ResetState();
    engine.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
    offscreen.Open(engine);
  }

  Offscreen offscreen;
};

TEST_F(CarriedPizzaPictureTest, TheCarriedPizzaShowsBetweenTheCooksHands) {
  // The cook walks toward the camera at a walking pace, moved by the test; the camera backs away before him,
  // looking down on him from about as high as the kitchen's camera does.
  SceneNode& cook = Platform::Templates::Load("Cook").Spawn({0, 0, 0}, Platform::Quaternion(1, 0, 0, 0));
  cook.Get<Player>()->SetEnabled(false);
  cook.Get<Platform::RigidBody>()->SetEnabled(false);
  SceneNode& eye = engine.CreateNode("Eye");
  eye.AddComponent<Platform::Camera>()->fieldOfView = 40;

  SceneNode& pizza = Platform::Templates::Load("Pizza").Spawn({0, 1, 1}, Platform::Quaternion(1, 0, 0, 0));
  Pizza& held = *pizza.Get<Pizza>();
  for (size_t i = 0; i < SliceConfig::kPlaces; ++i) (*held.config)[i] = true;
  held.SetSlices();
  Carrier& carrier = *cook.Get<Carrier>();
  carrier.pizza = &held;
  held.PickUp(*carrier.handler);
  carrier.Move(Carrier::Hands::Up);

  for (int frame = 0; frame < 75; ++frame) {
    cook.Get<Platform::Animator>()->SetFloat("speed", 0.4f);
    cook.SetPosition(cook.Position() + Vector3(0, 0, 2.0f / 60));
    eye.SetPosition(cook.Position() + Vector3(-1.0f, 5.5f, 4.5f));
    eye.LookAt(cook.Position() + Vector3(0, 1.1f, 0.6f));
    engine.StepFrame(1.0f / 60);
  }
  const Platform::Image picture = offscreen.Draw({540, 960});

  const auto left = offscreen.renderer->WorldToPixels(cook.Find(kPalm[0])->Position());
  const auto right = offscreen.renderer->WorldToPixels(cook.Find(kPalm[1])->Position());
  const auto middle = offscreen.renderer->WorldToPixels(pizza.Position());
  ASSERT_TRUE(left && right && middle);
  // Facing the camera, his left hand shows on the picture's right.
  EXPECT_GT(left->x, middle->x + 30) << "the left hand at " << left->x << ", the pizza at " << middle->x;
  EXPECT_LT(right->x, middle->x - 30) << "the right hand at " << right->x << ", the pizza at " << middle->x;
  EXPECT_NEAR(left->y, middle->y, 40);
  EXPECT_NEAR(right->y, middle->y, 40);

  // The picture shows them there: skin about each hand, the pizza's cheese at its middle.
  auto material = [&](SceneNode& node) { return node.Get<Platform::MeshRenderer>()->SharedMaterial()->BaseColor(); };
  const std::vector<Platform::Color> palette{material(*cook.Find(kPalm[0])),
                                             material(*pizza.Find("Slices/Slice 0/Piece")), material(pizza),
                                             material(*cook.Find("Rig/Hips/Body/Torso"))};
  const Vector2 top = offscreen.renderer->WorldToPixels(pizza.Position() + Vector3(0, 0.09f, 0)).value();
  EXPECT_GE(PixelsShowing(picture, *left, 8, palette, 0), 12);
  EXPECT_GE(PixelsShowing(picture, *right, 8, palette, 0), 12);
  EXPECT_GE(PixelsShowing(picture, top, 4, palette, 1), 60);
}

}  // namespace
