// The telekinetic's guides in the picture: its reach shows while guides are on, and never otherwise.
#include <gtest/gtest.h>

#include "app/registration.h"
#include "engine/core/content.h"
#include "engine/core/scene_node.h"
#include "engine/render/guides.h"
#include "offscreen.h"
#include "side/telekinetic.h"
#include "support/engine_test.h"

namespace {

using Platform::Vector3;

class GuidesPictureTest : public EngineTest {
 protected:
  void SetUp() override {
    RegisterGame();
    offscreen.Open(engine);
  }
  void TearDown() override { Platform::Guides::SetEnabled(false); }

  // A frame of the scene with guides on or off: how many pixels are the telekinetic's magenta.
  int MagentaPixels(bool guides) {
    Platform::Guides::SetEnabled(guides);
    engine.StepFrame(1.0f / 60);
    const Platform::Image image = offscreen.Draw();
    int count = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const Rgb p = PixelAt(image, x, y);
        count += p.r > 0.8f && p.b > 0.8f && p.g < 0.3f;
      }
    return count;
  }

  Offscreen offscreen;
};

TEST_F(GuidesPictureTest, TheTelekineticsReachShowsOnlyWithGuides) {
  engine.SetContent(Platform::Content::FromTexts(R"({"scenes": ["Main"]})", {{"scenes/Main.json", R"({"nodes": [
      {"name": "Eye", "position": [0, 6, -6], "rotation": [40, 0, 0],
       "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]},
      {"name": "Main", "components": [{"type": "MobileInput"}]},
      {"name": "Caster", "components": [{"type": "Telekinetic", "range": 4}]}]})"}}));
  Platform::Content::Of(engine).BuildSceneByName(engine, "Main");
  EXPECT_GT(MagentaPixels(true), 200) << "the wire box of the reach";
  EXPECT_EQ(MagentaPixels(false), 0);
}

}  // namespace
