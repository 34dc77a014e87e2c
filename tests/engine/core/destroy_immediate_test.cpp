// Destroying a node at once, and nodes that are hidden from lookups or belong to no scene.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "support/engine_test.h"

using Platform::Component;
using Platform::Ref;
using Platform::SceneNode;

namespace {

// Runs a callback from the hook a case picks and records its hooks.
class Hooks : public Component {
 public:
  // Each test sets only the callbacks it needs. An empty one is skipped.
  std::function<void()> onFrame, onDisabled;
  std::vector<std::string>* log = nullptr;
  std::string tag;

 protected:
  // The note is written before the callback runs, so whatever the callback causes comes after it
  // in the log.
  void OnFrame() override {
    Note("frame");
    if (onFrame) onFrame();
  }
  void OnDisabled() override {
    Note("disabled");
    if (onDisabled) onDisabled();
  }
  void OnDestroyed() override { Note("destroyed"); }

 private:
  // Entries read like "child.disabled". Without a log the hook leaves no trace.
  void Note(const char* hook) {
    if (log) log->push_back(tag + "." + hook);
  }
};

class DestroyImmediateTest : public EngineTest {
 protected:
  // All components of a test write to the same log, which is how the order of hooks across nodes
  // can be compared.
  Hooks& Add(SceneNode& node, std::string tag) {
    auto* h = node.AddComponent<Hooks>();
    h->tag = std::move(tag);
    h->log = &log_;
    return *h;
  }
  std::vector<std::string> log_;
};

TEST_F(DestroyImmediateTest, TheNodeAndItsChildrenGoAtOnceWithTheirHooks) {
  SceneNode& root = engine.CreateNode("Root");
  SceneNode& child = engine.CreateNode("Child", &root);
  Add(root, "root");
  Hooks& kid = Add(child, "child");
  bool seenAsDestroying = false;
  // Asks from inside the teardown, since the component cannot be asked once DestroyImmediate has
  // returned.
  kid.onDisabled = [&] { seenAsDestroying = kid.IsDestroying(); };
  child.AddComponent<Platform::SphereCollider>();
  const Ref<SceneNode> rootRef = root, childRef = child;
  const Ref<Hooks> hooks = root.Get<Hooks>();
  engine.StepFrame(1.0f / 60);
  // Shows that the collider is in the physics world first, or the empty result after the destroy
  // would prove nothing.
  ASSERT_EQ(Platform::Physics::OverlapSphere({0, 0, 0}, 1).size(), 1u);
  std::vector<Hooks*> walked;
  engine.ForEachComponent<Hooks>([&](Hooks& h) { walked.push_back(&h); });
  EXPECT_EQ(walked, engine.FindComponents<Hooks>()) << "the same components in the same order as the list";
  // Drops the frame entries, so that only the hooks of the destroy are compared.
  log_.clear();

  engine.DestroyImmediate(root);
  // Children go before their parent, and each component is disabled before it is destroyed.
  EXPECT_EQ(log_, (std::vector<std::string>{"child.disabled", "child.destroyed", "root.disabled", "root.destroyed"}));
  EXPECT_TRUE(seenAsDestroying) << "a child's hooks already know it is going";
  // No frame has run since the call, so the references are cleared by the call itself.
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(hooks);
  EXPECT_EQ(engine.Find("Root"), nullptr);
  EXPECT_TRUE(engine.FindComponents<Hooks>().empty());
  engine.ForEachComponent<Hooks>([](Hooks& h) { ADD_FAILURE() << "walked destroyed " << h.tag; });
  EXPECT_TRUE(Platform::Physics::OverlapSphere({0, 0, 0}, 1).empty()) << "its collider left the world";
  engine.StepFrame(1.0f / 60);
  // The four teardown entries are still the only ones. A frame hook from a destroyed component
  // would make it five.
  EXPECT_TRUE(log_.size() == 4) << "no hook runs after the destroy";
}

TEST_F(DestroyImmediateTest, IsSafeFromHooksOfTheSameFrameAndOfTheNodesOwnTeardown) {
  // A component destroys a node whose component comes later in the same frame pass: that one is skipped.
  SceneNode& first = engine.CreateNode("First");
  SceneNode& second = engine.CreateNode("Second");
  Hooks& a = Add(first, "a");
  Add(second, "b");
  engine.StepFrame(1.0f / 60);
  log_.clear();
  // The callback stays set for the later frames of this test, when the second node no longer
  // exists. The exchange gives true once and then false, so its reference is not used again.
  bool once = true;
  a.onFrame = [&] {
    if (std::exchange(once, false)) engine.DestroyImmediate(second);
  };
  engine.StepFrame(1.0f / 60);
  // There is no "b.frame": the node went during the pass, before its turn came.
  EXPECT_EQ(log_, (std::vector<std::string>{"a.frame", "b.disabled", "b.destroyed"}));

  // A hook of a node being destroyed destroys that node (or its parent) again: nothing happens twice.
  SceneNode& parent = engine.CreateNode("Parent");
  SceneNode& kid = engine.CreateNode("Kid", &parent);
  Hooks& k = Add(kid, "kid");
  // Runs while the parent is already being torn down and asks for both nodes again. The log below
  // would show a repeated hook as a double entry.
  k.onDisabled = [&] {
    engine.DestroyImmediate(parent);
    engine.DestroyImmediate(kid);
  };
  log_.clear();
  engine.Destroy(parent);
  engine.StepFrame(1.0f / 60);
  // Destroy waits until the frame step, so the first node's frame hook, still alive from the part
  // above, is logged first.
  EXPECT_EQ(log_, (std::vector<std::string>{"a.frame", "kid.disabled", "kid.destroyed"}));
  EXPECT_EQ(engine.Find("Parent"), nullptr);
}

TEST_F(DestroyImmediateTest, HiddenNodesAreLeftOutOfLookupsAndUnsavedOnesOutOfSceneLoads) {
  engine.SetContent(Platform::Content::FromTexts(R"({"scenes": ["A"]})", {{"scenes/A.json", R"({"nodes": [
      {"name": "Scenery"}]})"}}));
  // The load is carried out by the frame step that follows, so Scenery exists only after it.
  engine.LoadScene(0);
  engine.StepFrame(1.0f / 60);
  SceneNode& tool = engine.CreateNode("Tool");
  SceneNode& part = engine.CreateNode("Part", &tool);
  tool.SetHidden(true);
  tool.SetSaved(false);
  EXPECT_EQ(engine.Find("Tool"), nullptr);
  // Part is not hidden itself at this point, so a hidden parent is enough to block the path.
  EXPECT_EQ(engine.Find("Tool/Part"), nullptr);
  part.SetHidden(true);
  SceneNode& shown = engine.CreateNode("Shown");
  // The reverse case: the parent can be found and only the child is hidden.
  engine.CreateNode("Part", &shown).SetHidden(true);
  EXPECT_EQ(shown.Find("Part"), nullptr);

  // Taken before the second load, because afterwards a lookup by name would find the new Scenery
  // and not show that the old one went.
  const Ref<SceneNode> toolRef = tool, scenery = engine.Find("Scenery"), shownRef = shown;
  engine.LoadScene(0);
  engine.StepFrame(1.0f / 60);
  EXPECT_TRUE(toolRef) << "a node of no scene stays through scene loads";
  EXPECT_FALSE(scenery);
  // Shown was created in code and not by the scene file, but it was not marked unsaved, so it
  // leaves with the scene.
  EXPECT_FALSE(shownRef);
}

}  // namespace
