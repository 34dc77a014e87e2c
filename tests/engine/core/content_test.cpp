/*
 * Feeds small JSON texts to the content loader and checks what it builds or how it refuses.
 * Registering a probe component with a field of each tested kind lets a scene's values be read
 * back from C++ after the engine starts. Tests of good content go through Load, SetContent and
 * Start, while most tests of bad content need no running scene, since the error is thrown when the
 * content is made. Error texts are matched by the part that names the file, the JSON path and the
 * reason.
 */
#include "engine/core/content.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "support/engine_test.h"

using Platform::CallbackList;
using Platform::Color;
using Platform::Component;
using Platform::Content;
using Platform::ContentError;
using Platform::Ref;
using Platform::SceneNode;
using Platform::TemplateRef;
using Platform::Vector3;

namespace {

enum class Mood { Calm, Angry };

// The defaults differ from the values that kMain gives Hud, so a field the loader skips shows up
// in the comparisons.
struct Probe : Component {
  PLATFORM_COMPONENT_NAME("Probe")
  float speed = 1;
  // Filled from JSON and also raised by Ping, so a test can tell how often the callback ran.
  int count = 0;
  bool flag = false;
  std::string label;
  Vector3 offset{0, 0, 0};
  Color tint{1, 1, 1, 1};
  Mood mood = Mood::Calm;
  Ref<SceneNode> target;
  Ref<Probe> partner;
  TemplateRef product;
  CallbackList onEvent;
  std::vector<int> numbers;
  float received = 0;
  // Counts AfterLoad calls, so a hook that ran twice for one load would be noticed.
  int loads = 0;
  void Receive(float value) { received = value; }
  void Ping() { ++count; }

 protected:
  void AfterLoad() override { ++loads; }
};

// The strings are the keys and operation names that the JSON uses. They have to match the texts
// below, and a new Probe field stays out of reach of content until it is listed here.
void RegisterProbe() {
  Platform::ComponentRegistry::Global()
      .Register<Probe>("Probe")
      .Field("speed", &Probe::speed)
      .Field("count", &Probe::count)
      .Field("flag", &Probe::flag)
      .Field("label", &Probe::label)
      .Field("offset", &Probe::offset)
      .Field("tint", &Probe::tint)
      .Enum("mood", &Probe::mood, {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}})
      .Field("target", &Probe::target)
      .Field("partner", &Probe::partner)
      .Field("product", &Probe::product)
      .Field("onEvent", &Probe::onEvent)
      .Field("numbers", &Probe::numbers)
      .Operation("Receive", &Probe::Receive)
      .Operation("Ping", &Probe::Ping);
}

// A layer's number is its place in this list, so "Pizza" is 1.
const char* kBuild = R"({ "scenes": ["Main"], "layers": ["Default", "Pizza"] })";

const char* kBox = R"({
  // a template: references inside resolve from its own root
  "name": "Box",
  "components": [{ "type": "Probe", "label": "box", "partner": "Lid" }],
  "children": [{ "name": "Lid", "components": [{ "type": "Probe", "label": "lid" }] }]
})";

// Hud points at Level and Level/Child, which come later in the list, so references can only be
// resolved once all the nodes exist. Level has a Probe to receive the callbacks and is inactive,
// while Crate moves a copy of the template and overrides a label inside it.
const char* kMain = R"({
  "nodes": [
    { "name": "Hud", "layer": "Pizza", "position": [1, 2, 3], "rotation": [0, 90, 0],
      "components": [{ "type": "Probe", "speed": 2.5, "count": 3, "flag": true, "label": "hud",
                       "offset": [1, 0, 0], "tint": "#ff804020", "mood": "Angry", "target": "Level/Child",
                       "partner": "Level", "product": "Box", "numbers": [1, 2],
                       "onEvent": [{ "target": "Level", "component": "Probe", "call": "Receive", "arg": 0.5 },
                                   { "target": "Level", "component": "Probe", "call": "Ping" }] }] },
    { "name": "Level", "active": false, "components": [{ "type": "Probe" }],
      "children": [{ "name": "Child" }] },
    { "template": "Box", "name": "Crate", "position": [0, 0, 5],
      "set": { "Lid": { "Probe": { "label": "crate lid" } } } }
  ]
})";

// The defaults let a test replace just the text it is about. The file names given here are the
// ones that errors quote.
std::shared_ptr<const Content> Load(const std::string& main, const std::string& box = kBox,
                                    const std::string& build = kBuild) {
  return Content::FromTexts(build, {{"scenes/Main.json", main}, {"templates/Box.json", box}});
}

class ContentTest : public EngineTest {
 protected:
  // Runs again for each test on the one global registry. The physics components are needed by the
  // cases that use BoxCollider and SphereCollider.
  ContentTest() {
    RegisterProbe();
    Platform::RegisterPhysicsComponents(Platform::ComponentRegistry::Global());
  }

  // Only makes the content and never starts a scene, so an error returned here comes from the
  // checks made while loading. Content that is accepted gives "no error", which none of the
  // expected texts contain.
  std::string ErrorOf(const std::string& main, const std::string& box = kBox, const std::string& build = kBuild) {
    try {
      Load(main, box, build);
    } catch (const ContentError& e) {
      return e.what();
    }
    return "no error";
  }
};

TEST_F(ContentTest, BuildsNodesFieldsReferencesAndCallbacks) {
  engine.SetContent(Load(kMain));
  engine.Start();
  SceneNode* hud = engine.Find("Hud");
  ASSERT_NE(hud, nullptr);
  // "Pizza" is the second layer in kBuild.
  EXPECT_EQ(hud->Layer(), 1);
  EXPECT_FLOAT_EQ(hud->Position().y, 2);
  // A turn of 90 degrees about y takes the forward direction from +z to +x.
  EXPECT_NEAR(hud->Forward().x, 1, 1e-5);

  auto* probe = hud->Get<Probe>();
  EXPECT_FLOAT_EQ(probe->speed, 2.5f);
  EXPECT_EQ(probe->count, 3);
  EXPECT_TRUE(probe->flag);
  EXPECT_EQ(probe->label, "hud");
  // The digits are red, green, blue and alpha, a byte each: ff, 80, 40 and 20 are 255, 128, 64 and
  // 32, each divided by 255.
  EXPECT_EQ(probe->tint, Color(1, 128.0f / 255, 64.0f / 255, 32.0f / 255));
  EXPECT_EQ(probe->mood, Mood::Angry);
  EXPECT_EQ(probe->target.get(), engine.Find("Level/Child"));
  // The JSON gives only a node path, and the reference's type picks the Probe on that node.
  EXPECT_EQ(probe->partner.get(), engine.Find("Level")->Get<Probe>());
  EXPECT_EQ(probe->numbers, (std::vector<int>{1, 2}));
  EXPECT_EQ(probe->loads, 1);
  // Being inactive does not hide a node from Find, which the lines above depend on.
  EXPECT_FALSE(engine.Find("Level")->ActiveFlag());

  // Runs both entries of the list on Level's Probe: Receive stores 0.5, and Ping takes count from
  // its default 0 to 1. The target being inactive does not stop them.
  probe->onEvent.Invoke();
  EXPECT_FLOAT_EQ(probe->partner->received, 0.5f);
  EXPECT_EQ(probe->partner->count, 1);
}

TEST_F(ContentTest, TemplateCopiesResolveInsideThemselvesAndTakeOverrides) {
  engine.SetContent(Load(kMain));
  engine.Start();
  SceneNode* crate = engine.Find("Crate");
  ASSERT_NE(crate, nullptr);
  EXPECT_FLOAT_EQ(crate->Position().z, 5);
  // "Lid" is looked up from the copy's own root. From the top of the scene there would be no such
  // node.
  EXPECT_EQ(crate->Get<Probe>()->partner.get(), crate->Find("Lid")->Get<Probe>());
  // The template says "lid", so this value can only come from the "set" block in kMain.
  EXPECT_EQ(crate->Find("Lid")->Get<Probe>()->label, "crate lid");

  // Spawning from a template reference field places the copy in the world.
  SceneNode& spawned = engine.Find("Hud")->Get<Probe>()->product.Spawn({4, 0, 0}, Platform::Quaternion(1, 0, 0, 0));
  // Nothing renames this copy, so it keeps the name of the template's root, unlike Crate.
  EXPECT_EQ(spawned.Name(), "Box");
  EXPECT_FLOAT_EQ(spawned.Position().x, 4);
  // No frame has run since the spawn, so the component is created within the call.
  EXPECT_TRUE(spawned.Get<Probe>()->IsCreated());
}

TEST_F(ContentTest, SceneLoadsReplaceEverythingButSurvivors) {
  engine.SetContent(Load(kMain));
  engine.Start();
  SceneNode& keeper = engine.CreateNode("Keeper");
  keeper.SurviveSceneLoads();
  // A Ref turns false once its node is gone, where a plain pointer would dangle after the load.
  Ref<SceneNode> oldHud = engine.Find("Hud");
  // Loads the same scene again, so a new Hud replaces the old one under the same name.
  engine.LoadScene(0);
  EXPECT_TRUE(oldHud) << "the load waits for the end of the frame";
  engine.RunFrames(1);
  EXPECT_FALSE(oldHud);
  EXPECT_NE(engine.Find("Hud"), nullptr);
  // Comparing addresses proves that the node itself survived and was not made anew.
  EXPECT_EQ(engine.Find("Keeper"), &keeper);
  // One load from Start and one from LoadScene.
  EXPECT_EQ(engine.SceneLoadCount(), 2);
}

TEST_F(ContentTest, BadFilesNameTheFilePlaceAndReason) {
  // The expected text may be any part of the message, which lets a case leave out the file name or
  // a column number.
  struct Case {
    std::string main, box, build, expected;
  };
  // Stops inside the Probe object, so each case adds its field and then closes the component, the
  // list, the node, the node list and the file with "} ] } ] })".
  const std::string node = R"({ "nodes": [ { "name": "A", "components": [ { "type": "Probe", )";
  // The numbers sit just past a limit of some type. 1e400 is too large for a double, so the parser
  // itself refuses it, while 1e39 fits a double but not a float and is caught at the field. Layer
  // 4294967297 is 2^32 + 1, which would wrap to 1 in 32 bits and pass as "Pizza".
  const Case cases[] = {
      {"{ \"nodes\": [\n  { \"name\": \"A\" },\n  oops ] }", kBox, kBuild, "scenes/Main.json: line 3, column"},
      {R"({ "nodes": [ { "components": [ { "type": "Nope" } ] } ] })", kBox, kBuild,
       "scenes/Main.json: /nodes/0/components/0/type: unknown component type \"Nope\""},
      {node + R"("sped": 1 } ] } ] })", kBox, kBuild, "/nodes/0/components/0/sped: \"Probe\" has no field \"sped\""},
      {node + R"("speed": "fast" } ] } ] })", kBox, kBuild, "/nodes/0/components/0/speed: expected a number"},
      {node + R"("count": 1.5 } ] } ] })", kBox, kBuild, "/nodes/0/components/0/count: expected a whole number"},
      {node + R"("mood": "Sad" } ] } ] })", kBox, kBuild, "/nodes/0/components/0/mood: unknown value \"Sad\""},
      {node + R"("target": "Nowhere" } ] } ] })", kBox, kBuild,
       "/nodes/0/components/0/target: no node at path \"Nowhere\""},
      {node + R"("product": "Crate" } ] } ] })", kBox, kBuild,
       "/nodes/0/components/0/product: no template named \"Crate\""},
      {node + R"("onEvent": [{ "target": "A", "component": "Probe", "call": "Jump" }] } ] } ] })", kBox, kBuild,
       "\"Probe\" has no operation \"Jump\""},
      {R"({ "nodes": [ { "name": "A", "layer": "Sky" } ] })", kBox, kBuild, "/nodes/0/layer: unknown layer"},
      {R"({ "nodes": [ { "nmae": "A" } ] })", kBox, kBuild, "/nodes/0/nmae: unknown node property"},
      {R"({ "nodes": [] })", R"({ "components": [ { "type": "Probe", "partner": "Missing" } ] })", kBuild,
       "templates/Box.json: /components/0/partner: no node at path \"Missing\""},
      {R"({ "nodes": [] })", kBox, R"({ "scenes": ["Kitchen"] })", "build.json: /scenes/0: no scene file"},
      // Hostile content: every one is a content error, never an abort.
      {node + R"("speed": 1e400 } ] } ] })", kBox, kBuild, "scenes/Main.json: number overflow"},
      {node + R"("count": 99999999999 } ] } ] })", kBox, kBuild,
       "/nodes/0/components/0/count: expected a whole number -2147483648..2147483647"},
      {R"({ "nodes": [ { "name": 5 } ] })", kBox, kBuild, "scenes/Main.json: /nodes/0/name: expected a string"},
      {node + R"("onEvent": [{ "target": "A", "component": 7, "call": "Ping" }] } ] } ] })", kBox, kBuild,
       "/nodes/0/components/0/onEvent: callback 0: \"component\" must be a string"},
      {node + R"("speed": 1e39 } ] } ] })", kBox, kBuild,
       "/nodes/0/components/0/speed: expected a number -3.4e38..3.4e38"},
      {node + R"("offset": [0, -1e39, 0] } ] } ] })", kBox, kBuild, "/offset: expected [x, y, z] of numbers"},
      {R"({ "nodes": [ { "name": "A", "components": [ { "type": "BoxCollider", "size": [1, -2, 1] } ] } ] })", kBox,
       kBuild, "scenes/Main.json: /nodes/0/components/0/size: must be 0 or more, got -2"},
      {R"({ "nodes": [ { "name": "A", "components": [ { "type": "SphereCollider", "radius": -0.5 } ] } ] })", kBox,
       kBuild, "/radius: must be 0 or more, got -0.5"},
      // Nothing the loader would drop without a word: a template copy's override naming another type, a key given
      // twice (the parser keeps only the last), a layer number or a uniform scale that would wrap or overflow.
      {R"({ "nodes": [ { "template": "Box", "set": { "Lid": { "Probe": { "type": "BoxCollider" } } } } ] })", kBox,
       kBuild, "scenes/Main.json: /nodes/0/set/Lid/Probe/type: \"type\" cannot be set here"},
      {node + R"("speed": 1, "speed": 2 } ] } ] })", kBox, kBuild,
       "scenes/Main.json: /nodes/0/components/0/speed: this key is given twice in the same object"},
      {R"({ "nodes": [] })", R"({ "name": "Box", "children": [ {}, { "name": "Lid", "name": "Top" } ] })", kBuild,
       "templates/Box.json: /children/1/name: this key is given twice"},
      {R"({ "nodes": [], "nodes": [] })", kBox, kBuild, "scenes/Main.json: /nodes: this key is given twice"},
      {R"({ "nodes": [ { "name": "A", "layer": 4294967297 } ] })", kBox, kBuild, "/nodes/0/layer: unknown layer"},
      {R"({ "nodes": [ { "name": "A", "scale": 1e39 } ] })", kBox, kBuild,
       "/nodes/0/scale: expected a number -3.4e38..3.4e38"},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf(c.main, c.box, c.build);
    // Both texts are printed because a failed search alone would not show which case it was.
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error << "\nwanted: " << c.expected;
  }
}

// A scene outside the build's list passes the same checks, when it is first opened and before any of it is made.
TEST_F(ContentTest, AnotherSceneIsCheckedWhenItIsFirstOpened) {
  // The first node is valid and the second is not. Building nodes while checking them would leave
  // "Fine" behind.
  const std::string side = R"({ "nodes": [ { "name": "Fine", "components": [{ "type": "Probe" }] },
                                           { "name": "Bad", "components": [{ "type": "Probe", "speed": "fast" }] } ] })";
  // The side scene is broken, yet making the content succeeds, because kBuild lists only "Main".
  // The error comes from Start.
  const auto content = Content::FromTexts(
      kBuild, {{"scenes/Main.json", kMain}, {"scenes/Side.json", side}, {"templates/Box.json", kBox}});
  engine.SetContent(content);
  try {
    engine.Start("Side");
    ADD_FAILURE() << "the scene was built";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("scenes/Side.json: /nodes/1/components/0/speed"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(engine.Find("Fine"), nullptr) << "nothing of a refused scene is made";
}

// Content nested without end is refused before it can exhaust the stack or the memory.
TEST_F(ContentTest, DeepNestingIsAnError) {
  std::string nodes = R"({ "name": "N" })";
  // 70 wraps around the innermost node make 71 levels, just past the limit of 64.
  for (int i = 0; i < 70; ++i) nodes = R"({ "name": "N", "children": [ )" + nodes + " ] }";
  EXPECT_NE(ErrorOf(R"({ "nodes": [ )" + nodes + " ] }").find("nodes nest deeper than 64 levels"), std::string::npos);
  // Here the values nest and not the nodes, a million deep, so code that followed them by
  // recursion without a limit would run out of stack.
  const std::string deepArray = std::string(1000000, '[') + std::string(1000000, ']');
  EXPECT_NE(ErrorOf(R"({ "nodes": [], "x": )" + deepArray + "}").find("values nest deeper than 256 levels"),
            std::string::npos);
}

// Folders that cannot serve as content say which file is at fault.
TEST_F(ContentTest, AContentFolderWithoutItsFilesNamesTheMissingOne) {
  const auto dir = std::filesystem::temp_directory_path() / ("eightslices-content-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  // Makes a folder called build.json, so the path exists but cannot be read as a file.
  std::filesystem::create_directories(dir / "build.json");
  // Captures the folder by reference and loads it afresh on each call, so the same check can
  // follow each change on disk.
  auto error = [&dir]() -> std::string {
    try {
      Content::LoadFolder(dir);
    } catch (const ContentError& e) {
      return e.what();
    }
    return "no error";
  };
  EXPECT_EQ(error(), (dir / "build.json").string() + ": is not a file");
  std::filesystem::remove(dir / "build.json");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // next load.
  std::ofstream(dir / "build.json") << R"({ "scenes": ["A"] })";
  // With build.json readable, the physics layers are the next thing missed, even before the scene
  // "A", which has no file either.
  EXPECT_EQ(error(),
            (dir / "physics" / "layers.json").string() + ": missing: the physics layers that collide are set there");
  std::filesystem::remove_all(dir);
}

TEST_F(ContentTest, ATemplateThatIncludesItselfIsAnErrorNotACrash) {
  // The scene is empty, so the error also shows that a template is checked when nothing uses it.
  const std::string error = ErrorOf(R"({ "nodes": [] })", R"({ "children": [ { "template": "Box" } ] })");
  EXPECT_NE(error.find("templates nest too deeply"), std::string::npos) << error;
}

}  // namespace
