// The kitchen as a player sees it: drawn off-screen from the game's own content and checked for what must be
// visible where, not pixel by pixel.
#include <gtest/gtest.h>

#include <set>

#include "app/registration.h"
#include "characters/follower.h"
#include "engine/core/content.h"
#include "engine/core/rotation.h"
#include "engine/core/scene_node.h"
#include "engine/render/render.h"
#include "engine/render/ui.h"
#include "engine/store/store.h"
#include "input/mobile_input.h"
#include "offscreen.h"
#include "support/engine_test.h"

using Platform::Color;
using Platform::Image;
using Platform::SceneNode;
using Platform::Vector2;
using Platform::Vector3;

namespace {

class KitchenPictureTest : public EngineTest {
 protected:
  void SetUp() override {
    RegisterGame();
    MobileInput::ResetState();
    Platform::UseStore(store.get());
    offscreen.Open(engine);
  }
  void TearDown() override { Platform::UseStore(nullptr); }

  void Boot(int level) {
    store->SetInt("Level.027!4#", level);
    engine.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
    engine.Start();
    engine.RunFrames(30);
  }

  // Holds the camera still high over the near end of the counter, so that the cook, the oven, the register
  // and the first stations are all in the picture.
  void Overlook() {
    SceneNode& camera = *engine.Find("Camera");
    camera.Get<Follower>()->SetEnabled(false);
    camera.SetPosition({-2.5f, 20, -14});
    camera.LookAt({-2.5f, 0, 0});
  }

  // The colours the renderers on node or below it show.
  static std::vector<Color> ColorsOf(const SceneNode& node) {
    std::vector<Color> colors;
    for (const auto* r : node.ComponentsBelow<Platform::MeshRenderer>())
      if (r->SharedMaterial()) colors.push_back(r->SharedMaterial()->BaseColor());
    return SeenColors(colors);
  }

  // The share of pixels around where the node shows that have the colour of one of its own materials.
  float ShareOfOwnColorAt(const Image& image, const SceneNode& node) {
    const auto at = offscreen.renderer->WorldToPixels(node.Position());
    if (!at) return 0;
    return ShareLookingLike(image, *at, 5, ColorsOf(node));
  }

  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
  Offscreen offscreen;
};

TEST_F(KitchenPictureTest, LevelOneIsDrawnWithTheCookTheOvenAndTheStationWhereTheCameraShowsThem) {
  Boot(1);
  Overlook();
  const Image image = offscreen.Draw();
  ASSERT_EQ(image.width, 540);
  ASSERT_EQ(image.height, 960);

  std::set<std::uint32_t> colors;
  for (size_t i = 0; i < image.rgba.size(); i += 4)
    colors.insert(image.rgba[i] << 16 | image.rgba[i + 1] << 8 | image.rgba[i + 2]);
  EXPECT_GT(colors.size(), 200u) << "a lit, shaded kitchen has far more than a few flat colours";

  for (const char* name : {"Cook", "Oven"}) {
    const SceneNode& node = *engine.Find(name);
    EXPECT_GT(ShareOfOwnColorAt(image, node), 0.3f) << name << " does not show where the camera puts it";
  }
  const auto stations = engine.Find("Counter/Stations")->Children();
  ASSERT_EQ(stations.size(), 1u);
  EXPECT_GT(ShareOfOwnColorAt(image, *stations[0]), 0.3f) << "the station and its pizza";
}

TEST_F(KitchenPictureTest, EveryStationOfALargerKitchenShowsWhereItStands) {
  Boot(30);
  Overlook();
  const Image image = offscreen.Draw();
  const auto stations = engine.Find("Counter/Stations")->Children();
  ASSERT_EQ(stations.size(), 4u);
  for (const SceneNode* station : stations) {
    EXPECT_GT(ShareOfOwnColorAt(image, *station), 0.3f) << station->Name() << " at z " << station->Position().z;
    // The floor beside the counter, on the cook's side, does not have the station's colours.
    const auto beside = offscreen.renderer->WorldToPixels(station->Position() + Vector3(-2.5f, -1, 0));
    ASSERT_TRUE(beside);
    EXPECT_LT(ShareLookingLike(image, *beside, 3, ColorsOf(*station)), 0.1f);
  }
}

// The share of pixels in a HUD rectangle (screen pixels, y up) that are near white, the HUD's text colour.
float WhiteShareIn(const Image& image, const Platform::UiRect& rect) {
  int inside = 0, white = 0;
  for (int y = static_cast<int>(rect.min.y); y < static_cast<int>(rect.min.y + rect.size.y); ++y)
    for (int x = static_cast<int>(rect.min.x); x < static_cast<int>(rect.min.x + rect.size.x); ++x) {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      ++inside;
      const Rgb p = PixelAt(image, x, image.height - 1 - y);
      white += p.r > 0.85f && p.g > 0.85f && p.b > 0.85f;
    }
  return inside ? static_cast<float>(white) / static_cast<float>(inside) : 0.0f;
}

TEST_F(KitchenPictureTest, TheDayLabelIsWrittenInItsRectangleAtEveryWindowSize) {
  Boot(1);
  auto& day = *engine.Find("HUD/Day")->Get<Platform::UiText>();
  ASSERT_EQ(day.text, "Day 1");
  for (const Vector2 size : {Vector2(540, 960), Vector2(1080, 1920), Vector2(900, 700)}) {
    const Platform::UiRect rect = day.Node().Get<Platform::LayoutRect>()->ScreenRect(size);
    // The text is left-aligned: its letters fill the left part of the rectangle.
    const Platform::UiRect start{rect.min, {rect.size.x * 0.4f, rect.size.y}};
    day.text = "Day 1";
    const Image image = offscreen.Draw(size);
    ASSERT_EQ(image.width, static_cast<int>(size.x));
    ASSERT_EQ(image.height, static_cast<int>(size.y));
    const float written = WhiteShareIn(image, start);
    EXPECT_GT(written, 0.1f) << "at " << size.x << " x " << size.y;
    // The same frame without the text: the white was the text's.
    day.text = "";
    EXPECT_LT(WhiteShareIn(offscreen.Draw(size), start), written / 4) << "at " << size.x << " x " << size.y;
  }
}

TEST_F(KitchenPictureTest, ThePictureFollowsTheWindowSize) {
  Boot(1);
  Overlook();
  const SceneNode& cook = *engine.Find("Cook");
  for (const Vector2 size : {Vector2(540, 960), Vector2(960, 540)}) {
    const Image image = offscreen.Draw(size);
    ASSERT_EQ(image.width, static_cast<int>(size.x));
    const auto at = offscreen.renderer->WorldToPixels(cook.Position());
    ASSERT_TRUE(at);
    EXPECT_GT(ShareOfOwnColorAt(image, cook), 0.3f) << "the cook at " << size.x << " x " << size.y;
  }
  // What lies straight ahead of the camera is in the middle of the new picture.
  const auto ahead =
      offscreen.renderer->WorldToPixels(engine.Find("Camera")->Position() + engine.Find("Camera")->Forward() * 10.0f);
  ASSERT_TRUE(ahead);
  EXPECT_NEAR(ahead->x, 480, 1);
  EXPECT_NEAR(ahead->y, 270, 1);
}

TEST_F(KitchenPictureTest, TheLargestKitchenStaysWithinTheDrawCallBudget) {
  Boot(1000);
  engine.RunFrames(600);
  offscreen.Draw();
  const Platform::RenderStats stats = offscreen.renderer->Stats();
  EXPECT_GT(stats.meshes, 150) << "the level-1000 kitchen has many things to draw";
  EXPECT_GT(stats.shadowDrawCalls, 0);
  EXPECT_LE(stats.drawCalls, 60);
}

}  // namespace
