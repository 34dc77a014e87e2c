/*
 * Tests one slice place of a pizza: which of its two renderers is visible, and the flash that
 * marks a collision. A flash swaps the slice's material for the overlap material, holds its alpha,
 * fades it out and then puts the normal material back. The slices built here share one overlap
 * material, so they also share its alpha, and a new flash on one slice affects the others that are
 * flashing. The last test checks that content can wire the same fields and call Toggle from a
 * callback.
 */
#include "pizza/slice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/content.h"
#include "engine/render/render.h"
#include "pizza/components.h"
#include "support/engine_test.h"

using Platform::Material;
using Platform::MeshRenderer;

namespace {

class SliceTest : public EngineTest {
 protected:
  // A slice place: the Slice on its node, the slice and the marker renderers on two children.
  Slice& MakeSlice(std::string name) {
    Platform::SceneNode& place = engine.CreateNode(name);
    auto* slice = place.AddComponent<Slice>();
    slice->slice = engine.CreateNode(name + " slice", &place).AddComponent<MeshRenderer>();
    slice->slot = engine.CreateNode(name + " slot", &place).AddComponent<MeshRenderer>();
    // The renderer needs the normal material from the start: cancelling when no flash runs changes
    // nothing, so it would not put one there.
    slice->slice->SetSharedMaterial(normal);
    slice->normal = normal;
    // Every slice made by this helper gets the same material object, which is what the test of the
    // shared alpha relies on.
    slice->overlap = overlap;
    return *slice;
  }

  float Alpha() const { return overlap->GetFloat(Slice::kIndicatorAlpha); }
  // A slice counts as flashing while it shows the overlap material object itself, whatever the
  // alpha is at that moment.
  static bool Flashing(const Slice& s) { return s.slice->SharedMaterial() == s.overlap; }
  static bool SliceShown(const Slice& s) { return s.slice->Node().ActiveFlag(); }
  static bool SlotShown(const Slice& s) { return s.slot->Node().ActiveFlag(); }

  std::shared_ptr<Material> normal = std::make_shared<Material>("Crust");
  std::shared_ptr<Material> overlap = std::make_shared<Material>("Overlap");
};

TEST_F(SliceTest, SetActiveShowsExactlyOneWhileShowSlotAndShowSliceLeaveTheStateAlone) {
  Slice& s = MakeSlice("place");
  struct Step {
    const char* action;
    // The lambdas in the table capture nothing, so they convert to plain function pointers.
    void (*apply)(Slice&);
    bool isActive, sliceShown, slotShown;
  };
  // The steps build on each other and their order matters. ShowSlot(true) leaves both renderers
  // visible, and the second SetActive(true) must hide the marker again although the state does not
  // change. Toggle goes by the state and not by what is visible: after ShowSlice(true) the slice
  // shows but is still inactive, so Toggle turns it on.
  const Step steps[] = {
      {"SetActive(true)", [](Slice& x) { x.SetActive(true); }, true, true, false},
      {"ShowSlot(true)", [](Slice& x) { x.ShowSlot(true); }, true, true, true},
      {"SetActive(true) again", [](Slice& x) { x.SetActive(true); }, true, true, false},
      {"Toggle()", [](Slice& x) { x.Toggle(); }, false, false, true},
      {"ShowSlice(true)", [](Slice& x) { x.ShowSlice(true); }, false, true, true},
      {"ShowSlot(false)", [](Slice& x) { x.ShowSlot(false); }, false, true, false},
      {"Toggle() back", [](Slice& x) { x.Toggle(); }, true, true, false},
      {"SetActive(false)", [](Slice& x) { x.SetActive(false); }, false, false, true},
  };
  for (const Step& step : steps) {
    step.apply(s);
    EXPECT_EQ(s.isActive(), step.isActive) << step.action;
    EXPECT_EQ(SliceShown(s), step.sliceShown) << step.action;
    EXPECT_EQ(SlotShown(s), step.slotShown) << step.action;
  }
}

TEST_F(SliceTest, AFlashHoldsThenFadesAndEndsOnTheNormalMaterial) {
  Slice& s = MakeSlice("place");
  s.Overlap(true);
  EXPECT_TRUE(Flashing(s));
  EXPECT_FLOAT_EQ(Alpha(), 0.9f);
  engine.RunSeconds(0.08f);
  EXPECT_FLOAT_EQ(Alpha(), 0.9f) << "the fade waits 0.1 s";
  // At 0.38 s the wait of 0.1 s is over and the fade is under way, so the alpha lies strictly
  // between its two ends.
  engine.RunSeconds(0.3f);
  EXPECT_TRUE(Flashing(s));
  EXPECT_GT(Alpha(), 0);
  EXPECT_LT(Alpha(), 0.9f);
  engine.RunSeconds(0.17f);  // 0.55 s: still short of 0.1 + overlapDecay
  EXPECT_TRUE(Flashing(s));
  // At 0.65 s the fade has ended. Both effects are needed: the slice is back on its own material,
  // and the shared alpha is down at 0.
  engine.RunSeconds(0.1f);
  EXPECT_EQ(s.slice->SharedMaterial(), normal);
  EXPECT_EQ(Alpha(), 0);
}

TEST_F(SliceTest, CancellingAFlashRestoresTheNormalMaterialAtOnceAndStopsTheFade) {
  Slice& s = MakeSlice("place");
  s.Overlap(true);
  // The fade has been running for about 0.15 s here, so the alpha is somewhere on its way down
  // when the flash is cancelled.
  engine.RunSeconds(0.25f);
  s.Overlap(false);
  EXPECT_EQ(s.slice->SharedMaterial(), normal);
  const float frozen = Alpha();
  engine.RunSeconds(0.5f);
  // Only the fade stops; the alpha keeps its last value and is not set to 0. This does no harm to
  // the picture, as the slice no longer shows that material.
  EXPECT_EQ(Alpha(), frozen);
  EXPECT_EQ(s.slice->SharedMaterial(), normal);
}

TEST_F(SliceTest, CancellingWithoutAFlashChangesNothing) {
  Slice& s = MakeSlice("place");
  // A material that is neither normal nor overlap shows whether Overlap(false) writes anything.
  // Setting the normal one regardless would replace it.
  const auto custom = std::make_shared<Material>("Burnt");
  s.slice->SetSharedMaterial(custom);
  s.Overlap(false);
  engine.RunSeconds(0.2f);
  EXPECT_EQ(s.slice->SharedMaterial(), custom);
}

TEST_F(SliceTest, ANewFlashRestartsTheSharedAlphaForEverySliceShowingIt) {
  struct Case {
    bool sameSlice;
    float gap;
  };
  // A gap of 0.05 s falls into the hold before the fade, and 0.3 s falls into the fade itself.
  // Each is tried on one slice flashed twice and on two slices.
  const Case cases[] = {{false, 0.05f}, {false, 0.3f}, {true, 0.05f}, {true, 0.3f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "same slice " << c.sameSlice << ", gap " << c.gap);
    // The material outlives each round of the loop, so its alpha is cleared to make sure that 0.9
    // comes from this round's flash.
    overlap->SetFloat(Slice::kIndicatorAlpha, 0);
    Slice& first = MakeSlice("first");
    Slice& second = c.sameSlice ? first : MakeSlice("second");
    first.Overlap(true);
    engine.RunSeconds(c.gap);
    second.Overlap(true);
    EXPECT_FLOAT_EQ(Alpha(), 0.9f);
    EXPECT_TRUE(Flashing(first));
    EXPECT_TRUE(Flashing(second));
    // The restarted flash runs its full 0.1 s + overlapDecay from the second call.
    engine.RunSeconds(0.55f);
    // With a gap of 0.3 s this is 0.85 s after the first call, long past the end of a single
    // flash. When both calls hit the same slice, it is still flashing only because the second call
    // dropped the first fade.
    EXPECT_TRUE(Flashing(second));
    engine.RunSeconds(0.1f);
    EXPECT_FALSE(Flashing(first));
    EXPECT_FALSE(Flashing(second));
  }
}

TEST_F(SliceTest, ContentWiresASliceAndBindsToggle) {
  struct Button : Platform::Component {
    Platform::CallbackList onPress;
  };
  auto& registry = Platform::ComponentRegistry::Global();
  // The renderer, pizza and button types must be known before the scene text below is read,
  // because it refers to them by name.
  Platform::RegisterRenderComponents(registry);
  RegisterPizzaComponents(registry);
  registry.Register<Button>("Button").Field("onPress", &Button::onPress);
  const char* scene = R"({ "nodes": [
      { "name": "Place", "components": [ { "type": "Slice", "slice": "Place/Slice", "slot": "Place/Slot",
          "normal": "Crust", "overlap": "Overlap", "overlapDecay": 0.25 } ],
        "children": [ { "name": "Slice", "components": [ { "type": "MeshRenderer" } ] },
                      { "name": "Slot", "components": [ { "type": "MeshRenderer" } ] } ] },
      { "name": "Button", "components": [ { "type": "Button",
          "onPress": [ { "target": "Place", "component": "Slice", "call": "Toggle" } ] } ] } ] })";
  // The slice names its materials, so both must exist in the content. Empty objects are enough,
  // since only their names are checked.
  engine.SetContent(Platform::Content::FromTexts(
      R"({ "scenes": ["Main"] })",
      {{"scenes/Main.json", scene}, {"materials/Crust.json", "{}"}, {"materials/Overlap.json", "{}"}}));
  engine.Start();

  Slice& s = *engine.Find("Place")->Get<Slice>();
  EXPECT_EQ(s.slice.get(), engine.Find("Place/Slice")->Get<MeshRenderer>());
  EXPECT_EQ(s.slot.get(), engine.Find("Place/Slot")->Get<MeshRenderer>());
  ASSERT_NE(s.normal, nullptr);
  ASSERT_NE(s.overlap, nullptr);
  EXPECT_EQ(s.normal->Name(), "Crust");
  EXPECT_EQ(s.overlap->Name(), "Overlap");
  EXPECT_FLOAT_EQ(s.overlapDecay, 0.25f);
  // The place starts inactive, so one press makes it active and hides the marker.
  engine.Find("Button")->Get<Button>()->onPress.Invoke();
  EXPECT_TRUE(s.isActive());
  EXPECT_FALSE(SlotShown(s));
}

}  // namespace
