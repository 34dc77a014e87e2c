/*
 * Runs four small scene components in a headless engine: scenes are built from JSON text, frames
 * are stepped by hand, and each test then looks at what its component changed. The results read
 * are the engine's scene load count, a renderer's shared material, whether a node still exists,
 * and the keys heard on the channel. Touch state lives outside the engine, so the reloader test
 * clears it for each case; the other tests build in the fixture's engine.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/render/render.h"
#include "foundation/channels.h"
#include "side/indicator.h"
#include "side/reloader.h"
#include "side_test.h"

namespace {

using Platform::SceneNode;

class SmallBehavioursTest : public SideTest {};

TEST_F(SmallBehavioursTest, ReloaderReloadsOnlyWhenTheStillRestPassesTwoSeconds) {
  using Platform::TouchPhase;
  struct Frame {
    std::optional<TouchPhase> touch;  // none: no finger
    // Half seconds are exact in binary, so four of them sum to exactly 2 and the first case can
    // tell reaching 2 s from passing it.
    float seconds = 0.5f;
  };
  struct Case {
    const char* what;
    std::vector<Frame> frames;
    int reloadFrame;  // index of the frame that loads scene 0, -1 for none
  };
  const Frame down{TouchPhase::Began}, still{TouchPhase::Stationary}, moved{TouchPhase::Moved}, lifted{};
  // The Began frame counts too: in the first case the rest is 0.5 s after frame 0, 2.0 after frame
  // 3 and 2.5 after frame 4, which reloads. In the second, moved frame 3 sets it back to 0, so 2.5
  // is reached at frame 8.
  const std::vector<Case> cases{
      {"exactly 2 s does not reload; the next frame does", {down, still, still, still, still}, 4},
      {"a moved frame restarts the count", {down, still, still, moved, still, still, still, still, still}, 8},
      {"lifting restarts the count", {down, still, still, lifted, down, still, still}, -1},
      {"one long frame past 2 s", {{TouchPhase::Began, 2.25f}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MobileInput::ResetState();
    Platform::Engine e;
    Platform::ScriptedInput touches;
    e.SetInputBackend(&touches);
    e.SetContent(Platform::Content::FromTexts(R"({"scenes": ["Scene"]})", {{"scenes/Scene.json", R"({"nodes": [
        {"name": "Main", "components": [{"type": "MobileInput"}, {"type": "Reloader"}]}]})"}}));
    Platform::Content::Of(e).BuildScene(e, 0);
    int reloadedAt = -1;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      // The position is the same even for a moved frame, so the phase alone must restart the
      // count.
      if (c.frames[i].touch)
        touches.TouchFrame(*c.frames[i].touch, {100, 100});
      else
        touches.Idle(1);
      const int loads = e.SceneLoadCount();
      e.StepFrame(c.frames[i].seconds);
      if (e.SceneLoadCount() != loads && reloadedAt < 0) reloadedAt = static_cast<int>(i);
    }
    EXPECT_EQ(reloadedAt, c.reloadFrame);
  }
}

TEST_F(SmallBehavioursTest, IndicatorShowsOffFromCreationAndSwitchesOnlyForKnownStatuses) {
  Build(R"({"nodes": [{"name": "Lamp", "components": [
      {"type": "MeshRenderer", "sharedMaterial": "Lit"},
      {"type": "Indicator", "on": "Lit", "off": "Dark"}]}]})",
        {{"materials/Lit.json", R"({"color": [1, 0.8, 0.2]})"},
         {"materials/Dark.json", R"({"color": [0.2, 0.2, 0.2]})"}});
  SceneNode& lamp = *engine.Find("Lamp");
  auto& renderer = *lamp.Get<Platform::MeshRenderer>();
  auto& indicator = *lamp.Get<Indicator>();
  EXPECT_EQ(renderer.SharedMaterial()->Name(), "Dark") << "the scene's own material is replaced at creation";

  indicator.status(Indicator::Status::On);
  EXPECT_EQ(renderer.SharedMaterial()->Name(), "Lit");
  // 7 is sent while the lamp is lit, so a fallback to the off material would show here.
  indicator.status(static_cast<Indicator::Status>(7));
  EXPECT_EQ(renderer.SharedMaterial()->Name(), "Lit");
  indicator.status(Indicator::Status::Off);
  EXPECT_EQ(renderer.SharedMaterial()->Name(), "Dark");
}

TEST_F(SmallBehavioursTest, RemoverDestroysItsTargetOnlyForItsLayer) {
  // Two balls fall through the trigger, the first on "Default", the second on "Pizza" (layer 6).
  Build(R"({"nodes": [
      {"name": "Target"},
      {"name": "Gate", "components": [
        {"type": "BoxCollider", "size": [4, 1, 4], "isTrigger": true},
        {"type": "Remover", "removeTarget": "Target", "layer": 6}]},
      {"name": "Stone", "position": [-1, 2, 0], "components": [{"type": "RigidBody"}, {"type": "SphereCollider"}]},
      {"name": "Pizza", "layer": "Pizza", "position": [1, 9, 0],
       "components": [{"type": "RigidBody"}, {"type": "SphereCollider"}]}]})");
  const Platform::Ref<SceneNode> target = engine.Find("Target");
  const Platform::Ref<SceneNode> stone = engine.Find("Stone");
  while (stone->Position().y > -1) engine.StepFrame(1.0f / 60);
  // Both balls fall alike, so when the stone has dropped 3 units, from 2 to below -1, the pizza is
  // near 6, still above the gate's top at 0.5.
  EXPECT_TRUE(target) << "the stone's layer is not the remover's";
  for (int i = 0; i < 60 && target; ++i) engine.StepFrame(1.0f / 60);
  EXPECT_FALSE(target);
}

TEST_F(SmallBehavioursTest, AnimationCallbackBroadcastsItsKeysFromClipEvents) {
  Build(R"({"nodes": [
      {"name": "Main", "components": [{"type": "Channel"}]},
      {"name": "Dancer", "components": [
        {"type": "AnimationCallback", "onAnimationPlay": "Dance.Play"},
        {"type": "Animator", "defaultClip": "Dance", "clips": [{"name": "Dance", "length": 1, "events": [
          {"time": 0, "component": "AnimationCallback", "call": "OnStart"},
          {"time": 0.5, "component": "AnimationCallback", "call": "OnPlay"},
          {"time": 1, "component": "AnimationCallback", "call": "OnEnd"}]}]}]}]})");
  std::vector<std::string> heard;
  const auto listen = [&](const std::string& key) {
    // key is copied because listen's parameter ends with the call. An event that carries a payload
    // is noted as "payload", so the comparison at the end also demands that there is none.
    Channel::Subscribe(key, Response::Of(this, [&heard, key](const std::optional<Payload>& p) {
                         heard.push_back(p ? "payload" : key);
                       }));
  };
  listen("OnAnimationStart");
  listen("Dance.Play");
  listen("OnAnimationPlay");  // replaced by the designer's key: never raised
  listen("OnAnimationEnd");
  engine.RunFrames(70);
  // Comparing the whole list checks order and count as well: a repeated key fails too.
  EXPECT_EQ(heard, (std::vector<std::string>{"OnAnimationStart", "Dance.Play", "OnAnimationEnd"}));
}

}  // namespace
