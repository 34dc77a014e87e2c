/*
 * Loads small scenes with images, texts and layout rectangles and checks the values and pixel
 * rectangles they give. A rectangle is worked out from its parent: anchors pick a share of the
 * nearest ancestor rectangle or the screen, sizeOffset is added, and the node's position moves the
 * pivot off the anchor. Pixels count from the bottom-left corner with y upwards, and a canvas
 * above scales offsets and positions.
 */
#include "engine/render/ui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "support/engine_test.h"

using Platform::Content;
using Platform::LayoutRect;
using Platform::UiImage;
using Platform::UiRect;
using Platform::UiText;
using Platform::Vector2;

namespace {

class UiTest : public EngineTest {
 protected:
  // Registered before Load, since reading a scene needs to know the types it names.
  UiTest() { Platform::RegisterUiComponents(Platform::ComponentRegistry::Global()); }

  void Load(const std::string& scene) {
    engine.SetContent(Content::FromTexts(R"({ "scenes": ["Main"] })", {{"scenes/Main.json", scene}}));
    engine.Start();
  }
};

TEST_F(UiTest, FillAmountStaysWithinZeroAndOne) {
  Load(R"({ "nodes": [
         { "name": "Over", "components": [ { "type": "UiImage", "fillAmount": 1.5 } ] },
         { "name": "Part", "components": [ { "type": "UiImage", "fillAmount": 0.25, "color": [0, 0, 0, 0] } ] } ] })");
  EXPECT_FLOAT_EQ(engine.Find("Over")->Get<UiImage>()->FillAmount(), 1) << "content values are clamped";
  UiImage& fill = *engine.Find("Part")->Get<UiImage>();
  EXPECT_FLOAT_EQ(fill.FillAmount(), 0.25f);
  EXPECT_FLOAT_EQ(fill.color.a, 0);

  fill.SetFillAmount(-0.2f);
  EXPECT_FLOAT_EQ(fill.FillAmount(), 0);
  fill.SetFillAmount(2.7f);
  EXPECT_FLOAT_EQ(fill.FillAmount(), 1);
  // NaN compares false with both bounds, so a plain clamp would hand it back; it has to end as 0.
  fill.SetFillAmount(std::nanf(""));
  EXPECT_FLOAT_EQ(fill.FillAmount(), 0) << "0 / 0 from an empty period must not poison the bar";
}

TEST_F(UiTest, TextShowsAndHidesItsNode) {
  Load(R"({ "nodes": [ { "name": "Caption", "components": [ { "type": "UiText", "text": "Again?" } ] } ] })");
  UiText& caption = *engine.Find("Caption")->Get<UiText>();
  EXPECT_EQ(caption.text, "Again?");
  EXPECT_TRUE(caption.IsShown());
  caption.Show(false);
  EXPECT_FALSE(caption.Node().ActiveFlag());
  EXPECT_FALSE(caption.IsShown());
  caption.Show(true);
  EXPECT_TRUE(caption.Node().ActiveInTree());
}

TEST_F(UiTest, LayoutRectsSizeFromTheirAnchorsPlusTheSizeOffset) {
  // A header stretched over its panel with margins, inside a fixed-size panel at the screen's centre.
  Load(R"({ "nodes": [ { "name": "Panel", "position": [0, 100, 0],
           "components": [ { "type": "LayoutRect", "sizeOffset": [800, 600] } ],
           "children": [ { "name": "Message", "children": [ { "name": "Header",
             "components": [ { "type": "LayoutRect", "anchorMin": [0, 0], "anchorMax": [1, 1],
                               "sizeOffset": [-40, -180], "pivot": [0.5, 1] } ] } ] } ] } ] })");
  const Vector2 screen{1080, 1920};
  // The screen's centre (540, 960) plus the position (0, 100) puts the pivot at (540, 1060). Half
  // of 800 by 600 taken off gives (140, 760).
  const UiRect panel = engine.Find("Panel")->Get<LayoutRect>()->ScreenRect(screen);
  EXPECT_EQ(panel.size, Vector2(800, 600));
  EXPECT_EQ(panel.min, Vector2(140, 760)) << "the local position moves the pivot off the anchor";

  LayoutRect& header = *engine.Find("Panel/Message/Header")->Get<LayoutRect>();
  // The stretched anchors span the panel's 800 by 600, so the size is 800 - 40 by 600 - 180. With
  // the pivot at the top, the lower edge is 760 + 600 - 420 = 940. Message has no rectangle and is
  // passed over.
  const UiRect rect = header.ScreenRect(screen);
  EXPECT_EQ(rect.size, Vector2(760, 420)) << "the nearest ancestor rectangle is the parent, not the screen";
  EXPECT_EQ(rect.min, Vector2(160, 940)) << "20 pixels in from each side, its top on the panel's top";

  // The next ScreenRect follows the changed offset with no call in between: 600 - 40 = 560.
  header.sizeOffset = {-40, -40};
  EXPECT_EQ(header.ScreenRect(screen).size, Vector2(760, 560));
}

TEST_F(UiTest, ACanvasScalesTheLayoutWithTheScreen) {
  Load(R"({ "nodes": [ { "name": "HUD",
           "components": [ { "type": "UiCanvas", "referenceSize": [1080, 1920], "matchWidthOrHeight": 0.5 },
                           { "type": "LayoutRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeOffset": [0, 0] } ],
           "children": [ { "name": "Day", "position": [40, -40, 0],
             "components": [ { "type": "LayoutRect", "anchorMin": [0, 1], "anchorMax": [0, 1],
                               "sizeOffset": [400, 100], "pivot": [0, 1] } ] } ] } ] })");
  const LayoutRect& day = *engine.Find("HUD/Day")->Get<LayoutRect>();
  // Half the reference size: everything at half size, still 20 pixels in from the top-left corner.
  UiRect rect = day.ScreenRect({540, 960});
  EXPECT_EQ(rect.size, Vector2(200, 50));
  EXPECT_EQ(rect.min, Vector2(20, 960 - 20 - 50));
  // A square screen: the width ratio 1 and the height ratio 0.5625 blend to 0.75.
  rect = day.ScreenRect({1080, 1080});
  // With matchWidthOrHeight at 0.5 the blend is geometric, the square root of 1 * 0.5625, where a
  // plain average would give 0.78125. The width is then 400 * 0.75, and the lower edge sits 40 *
  // 0.75 plus 100 * 0.75 below the top.
  EXPECT_NEAR(rect.size.x, 300, 1e-3f);
  EXPECT_NEAR(rect.min.y, 1080 - 30 - 75, 1e-3f);
  EXPECT_FLOAT_EQ(Platform::UiCanvas::ScaleAt(day.Node(), {2160, 3840}), 2);
}

}  // namespace
