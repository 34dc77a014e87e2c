/*
 * Feeds small scene, material and template texts to the engine and checks the render components
 * that come out, with no drawing involved. Load goes the whole way: texts into Content, Content
 * into the engine, then Start, after which nodes are found by path. ErrorOf stops at
 * Content::FromTexts, because bad references and values are reported while content is read, before
 * an engine is needed. Several tests go on to change live objects and look at state that renderers
 * share or a camera queues.
 */
#include "engine/render/render.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "support/engine_test.h"

using Platform::Camera;
using Platform::Color;
using Platform::Content;
using Platform::ContentError;
using Platform::CubeRenderTarget;
using Platform::Material;
using Platform::Mesh;
using Platform::MeshRenderer;
using Platform::ParticleEffect;
using Platform::SceneNode;
using Platform::TextLabel3D;
using Platform::Vector3;

namespace {

// The one scene is Main, so both helpers put the test's scene text under scenes/Main.json, and
// LoadScene(0) means that scene.
const char* kBuild = R"({ "scenes": ["Main"] })";

const char* kOverlap = R"({
  "color": "#ff804080",
  "floats": { "_IndicatorAlpha": 0.25 },
  "colors": { "_Rim": [0.1, 0.9, 0.4] },
  "textures": { "_MainTex": "crust" }
})";

// The fields are spliced in after the type and its comma, so they must be at least one JSON member
// without outer braces. The single node and component put the path of an error in them under
// /nodes/0/components/0.
std::string RendererScene(const std::string& fields) {
  return R"({ "nodes": [ { "name": "A", "components": [ { "type": "MeshRenderer", )" + fields + " } ] } ] }";
}

class RenderTest : public EngineTest {
 protected:
  // The types must be registered before a scene naming them is read, so this happens ahead of Load
  // and ErrorOf.
  RenderTest() { Platform::RegisterRenderComponents(Platform::ComponentRegistry::Global()); }

  void Load(const std::string& scene, std::map<std::string, std::string> files = {}) {
    files["scenes/Main.json"] = scene;
    engine.SetContent(Content::FromTexts(kBuild, files));
    engine.Start();
  }

  // Returns the message of the ContentError that reading throws. Without one it gives a plain
  // phrase that no expected message contains, so the caller's search fails and prints it. Other
  // exception types pass through and fail the test.
  std::string ErrorOf(const std::string& scene, std::map<std::string, std::string> files = {}) {
    files["scenes/Main.json"] = scene;
    try {
      Content::FromTexts(kBuild, files);
    } catch (const ContentError& e) {
      return e.what();
    }
    return "no error";
  }

  MeshRenderer* RendererOf(const char* path) { return engine.Find(path)->Get<MeshRenderer>(); }
};

TEST_F(RenderTest, EveryReferenceToAMaterialNameSharesOneObject) {
  const char* slice =
      R"({ "name": "Slice", "components": [ { "type": "MeshRenderer", "sharedMaterial": "Overlap" } ] })";
  Load(R"({ "nodes": [
         { "name": "A", "components": [ { "type": "MeshRenderer", "sharedMaterial": "Overlap" } ] },
         { "name": "B", "components": [ { "type": "MeshRenderer", "sharedMaterial": "Overlap" } ] },
         { "name": "C", "components": [ { "type": "MeshRenderer", "sharedMaterial": "Normal" } ] },
         { "name": "D", "components": [ { "type": "MeshRenderer" } ] } ] })",
       {{"materials/Overlap.json", kOverlap},
        {"materials/Normal.json", "{}"},
        {"templates/Slice.json", slice},
        {"images/crust.png", ""}});

  const auto overlap = RendererOf("A")->SharedMaterial();
  ASSERT_NE(overlap, nullptr);
  EXPECT_EQ(overlap->Name(), "Overlap");
  EXPECT_EQ(RendererOf("B")->SharedMaterial(), overlap);
  EXPECT_NE(RendererOf("C")->SharedMaterial(), overlap);
  EXPECT_EQ(RendererOf("D")->SharedMaterial(), nullptr);
  // The template comes from content and not from the scene, yet it must resolve the name Overlap
  // to the same object.
  SceneNode& spawned = Platform::Templates::Load("Slice").Spawn();
  EXPECT_EQ(spawned.Get<MeshRenderer>()->SharedMaterial(), overlap) << "templates share it too";

  // A property written through one renderer's material is the value every renderer of it shows.
  RendererOf("A")->SharedMaterial()->SetFloat("_IndicatorAlpha", 0.9f);
  EXPECT_FLOAT_EQ(RendererOf("B")->SharedMaterial()->GetFloat("_IndicatorAlpha"), 0.9f);

  // Swapping one renderer's material leaves the others alone.
  RendererOf("B")->SetSharedMaterial(RendererOf("C")->SharedMaterial());
  EXPECT_EQ(RendererOf("A")->SharedMaterial(), overlap);
  EXPECT_EQ(RendererOf("B")->SharedMaterial()->Name(), "Normal");

  engine.LoadScene(0);
  engine.RunFrames(1);
  // A is looked up by path again, because node pointers from before the reload are not to be used
  // after it.
  EXPECT_EQ(RendererOf("A")->SharedMaterial(), overlap) << "a reloaded scene still shares the content's material";
}

TEST_F(RenderTest, MaterialFilesGiveColourAndNamedProperties) {
  Load(RendererScene(R"("sharedMaterial": "Overlap")"),
       {{"materials/Overlap.json", kOverlap}, {"images/crust.png", ""}});
  Material& m = *RendererOf("A")->SharedMaterial();
  EXPECT_EQ(m.BaseColor(), Color(1, 128.0f / 255, 64.0f / 255, 128.0f / 255));
  EXPECT_FLOAT_EQ(m.GetFloat("_IndicatorAlpha"), 0.25f);
  // Three numbers in the file leave the alpha at 1.
  EXPECT_EQ(m.GetColor("_Rim"), Color(0.1f, 0.9f, 0.4f, 1));
  EXPECT_EQ(m.GetTexture("_MainTex").image, "crust");
  EXPECT_FALSE(m.HasFloat("_Missing"));
  // A missing float reads as 0, so HasFloat is the way to tell it from a stored 0.
  EXPECT_FLOAT_EQ(m.GetFloat("_Missing"), 0);
  EXPECT_TRUE(m.GetTexture("_Cube").Empty());

  auto cube = std::make_shared<CubeRenderTarget>("Reflection", 128, 16);
  m.SetTexture("_Cube", cube);
  EXPECT_EQ(m.GetTexture("_Cube").cube, cube);
  // Writing a name to the slot has to drop the cube target set just before.
  m.SetTexture("_Cube", "sky");
  EXPECT_EQ(m.GetTexture("_Cube").cube, nullptr) << "a texture slot holds one thing at a time";
}

// Every channel of each case differs from the others, so a mix-up of any two channels shows.
TEST_F(RenderTest, EveryWayOfWritingAColourGivesItsFourChannels) {
  struct Case {
    const char* written;
    Color expected;
  };
  // Two hex digits make a channel: 1a is 1 * 16 + 10 = 26 and 4D is 4 * 16 + 13 = 77. Upper and
  // lower case read alike, and a form with three channels gets alpha 1.
  const Case cases[] = {
      {R"("#1a2b3c")", Color(26.0f / 255, 43.0f / 255, 60.0f / 255, 1)},
      {R"("#1A2B3C4D")", Color(26.0f / 255, 43.0f / 255, 60.0f / 255, 77.0f / 255)},
      {R"("#c08040")", Color(192.0f / 255, 128.0f / 255, 64.0f / 255, 1)},
      {"[0.1, 0.2, 0.3]", Color(0.1f, 0.2f, 0.3f, 1)},
      {"[0.9, 0.6, 0.3, 0.45]", Color(0.9f, 0.6f, 0.3f, 0.45f)},
  };
  // One renderer and material per case, all in one scene.
  std::string nodes;
  std::map<std::string, std::string> files;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "Paint" + std::to_string(i);
    nodes += (i ? ", " : "") + std::string(R"({ "name": ")") + name +
             R"(", "components": [ { "type": "MeshRenderer", "sharedMaterial": ")" + name + R"(" } ] })";
    // The same notation is used for the base colour and for a named colour, so both places are
    // checked to read it.
    files["materials/" + name + ".json"] =
        std::string(R"({ "color": )") + cases[i].written + R"(, "colors": { "_Rim": )" + cases[i].written + " } }";
  }
  Load(R"({ "nodes": [ )" + nodes + " ] }", files);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].written);
    const Material& m = *RendererOf(("Paint" + std::to_string(i)).c_str())->SharedMaterial();
    for (const Color seen : {m.BaseColor(), m.GetColor("_Rim")})
      for (int channel = 0; channel < 4; ++channel)
        EXPECT_FLOAT_EQ(seen[channel], cases[i].expected[channel]) << "channel " << "rgba"[channel];
  }
}

TEST_F(RenderTest, BadMaterialReferencesAndFilesNameWhereTheyAre) {
  struct Case {
    std::string material, expected;
  };
  // The first case spells out the whole trail: the place of the reference in the scene, then the
  // material file, then the place inside that file. The others check the tail from the file on.
  // The last one fails because ErrorOf is given the material without any image.
  const Case cases[] = {
      {R"({ "floats": { "_IndicatorAlpha": "high" } })",
       "/nodes/0/components/0/sharedMaterial: materials/Overlap.json: /floats/_IndicatorAlpha: expected a number"},
      {R"({ "colors": { "_Rim": "green" } })", "materials/Overlap.json: /colors/_Rim: expected a colour"},
      {R"({ "shininess": 1 })", "materials/Overlap.json: /shininess: unknown material property"},
      {R"([1, 2])", "materials/Overlap.json: expected a material"},
      {R"({ "textures": { "_MainTex": "crust" } })",
       "materials/Overlap.json: /textures/_MainTex: no image file images/crust.png"},
  };
  for (const Case& c : cases) {
    const std::string error =
        ErrorOf(RendererScene(R"("sharedMaterial": "Overlap")"), {{"materials/Overlap.json", c.material}});
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error << "\nwanted: " << c.expected;
  }
  const std::string missing = ErrorOf(RendererScene(R"("sharedMaterial": "Nope")"));
  EXPECT_NE(missing.find("sharedMaterial: no materials asset named \"Nope\""), std::string::npos) << missing;
}

TEST_F(RenderTest, MeshesLoadTheirShapeWithDimensionsAndDefaults) {
  Load(R"({ "nodes": [
         { "name": "Slice", "components": [ { "type": "MeshRenderer", "visible": false,
             "mesh": { "shape": "wedge", "angle": 45, "radius": 0.6, "height": 0.05 } } ] },
         { "name": "Floor", "components": [ { "type": "MeshRenderer", "mesh": { "shape": "plane", "size": [4, 2] } } ] },
         { "name": "Ball", "components": [ { "type": "MeshRenderer", "mesh": "sphere" } ] } ] })");
  const MeshRenderer& slice = *RendererOf("Slice");
  EXPECT_FALSE(slice.visible);
  EXPECT_EQ(slice.mesh.shape, Mesh::Shape::Wedge);
  EXPECT_FLOAT_EQ(slice.mesh.angle, 45);
  EXPECT_FLOAT_EQ(slice.mesh.radius, 0.6f);
  EXPECT_FLOAT_EQ(slice.mesh.height, 0.05f);
  EXPECT_EQ(RendererOf("Floor")->mesh.size, Vector3(4, 0, 2)) << "a plane lies in x and z";
  // A mesh written as a bare shape name takes default dimensions, here a radius of 0.5.
  EXPECT_EQ(RendererOf("Ball")->mesh.shape, Mesh::Shape::Sphere);
  EXPECT_FLOAT_EQ(RendererOf("Ball")->mesh.radius, 0.5f);

  struct Case {
    std::string mesh, expected;
  };
  // Each message starts at the mesh itself. The capsule is refused because two caps of radius 1
  // already need a height of 2, more than the 1 given; the box fails on its single zero side.
  const Case cases[] = {
      {R"("cone")", "unknown shape \"cone\""},
      {R"({ "shape": "sphere", "height": 2 })", "a sphere has no dimension \"height\""},
      {R"({ "shape": "wedge", "angle": 400 })", "a wedge's angle is in degrees, above 0 and at most 360"},
      {R"({ "shape": "box", "size": [1, 0, 1] })", "a box needs a positive size"},
      {R"({ "shape": "capsule", "radius": 1, "height": 1 })", "a capsule's height includes both caps"},
      {R"({ "radius": 1 })", "expected a shape name"},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf(RendererScene(R"("mesh": )" + c.mesh));
    EXPECT_NE(error.find("/nodes/0/components/0/mesh: " + c.expected), std::string::npos)
        << "got: " << error << "\nwanted: " << c.expected;
  }
}

TEST_F(RenderTest, CubemapRequestsMergePerTargetUntilTaken) {
  Load(R"({ "nodes": [ { "name": "Eye", "position": [1, 2, 3],
           "components": [ { "type": "Camera", "farClip": 100, "depthTexture": true } ] } ] })");
  Camera& camera = *engine.Find("Eye")->Get<Camera>();
  EXPECT_FLOAT_EQ(camera.farClip, 100);
  EXPECT_TRUE(camera.depthTexture);

  auto first = std::make_shared<CubeRenderTarget>("First", 128, 16);
  auto second = std::make_shared<CubeRenderTarget>("Second", 64, 16);
  // Requests are queued with the camera's position at the time of the call: this one is made at
  // (1, 2, 3).
  camera.RenderCubemap(first, 1u << 0);
  camera.RenderCubemap(second, 0xFFu);  // bits past the six faces mean nothing
  // The move falls between requests, so First ends with the new position while Second, asked for
  // earlier, keeps (1, 2, 3).
  camera.Node().SetPosition({5, 0, 0});
  camera.RenderCubemap(first, 1u << 5);
  // An empty mask and a null target each add nothing, which is why two requests come out of five
  // calls.
  camera.RenderCubemap(first, 0);
  camera.RenderCubemap(nullptr, CubeRenderTarget::kAllFaces);

  const auto requests = camera.TakeCubemapRenders();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, first);
  // Masks of one target are joined by OR: 1 and 32 give 33, faces 0 and 5.
  EXPECT_EQ(requests[0].faceMask, (1u << 0) | (1u << 5));
  EXPECT_EQ(requests[0].position, Vector3(5, 0, 0)) << "the newer request's pose wins";
  EXPECT_EQ(requests[1].faceMask, CubeRenderTarget::kAllFaces);
  EXPECT_EQ(requests[1].position, Vector3(1, 2, 3));
  // Taking the requests also empties the queue, so none is handed out twice.
  EXPECT_TRUE(camera.PendingCubemapRenders().empty());

  camera.SetEnabled(false);
  camera.RenderCubemap(first, 1u << 2);
  EXPECT_EQ(camera.PendingCubemapRenders().size(), 1u) << "a switched-off camera still renders when asked";
}

TEST_F(RenderTest, ParticleEffectsPlayOnStartAndStopWhenHidden) {
  Load(R"({ "nodes": [
         { "name": "Money", "components": [ { "type": "ParticleEffect" } ] },
         { "name": "Sparks", "components": [ { "type": "ParticleEffect", "playOnStart": true } ] } ] })");
  ParticleEffect& money = *engine.Find("Money")->Get<ParticleEffect>();
  ParticleEffect& sparks = *engine.Find("Sparks")->Get<ParticleEffect>();
  EXPECT_FALSE(money.IsPlaying());
  EXPECT_TRUE(sparks.IsPlaying());

  money.Play();
  EXPECT_TRUE(money.IsPlaying());
  money.Stop();
  EXPECT_FALSE(money.IsPlaying());

  sparks.Node().SetActive(false);
  // Hiding the node stops the effect without a call to Stop.
  EXPECT_FALSE(sparks.IsPlaying());
  sparks.Node().SetActive(true);
  EXPECT_TRUE(sparks.IsPlaying()) << "playOnStart plays again each time the effect is shown";
}

TEST_F(RenderTest, TextLabelsLoadTextAndColourAndShowWithTheirNode) {
  Load(R"({ "nodes": [ { "name": "Value",
           "components": [ { "type": "TextLabel3D", "text": "+$20", "color": [0.305, 0.796, 0.125] } ] } ] })");
  TextLabel3D& label = *engine.Find("Value")->Get<TextLabel3D>();
  EXPECT_EQ(label.text, "+$20");
  EXPECT_FLOAT_EQ(label.color.g, 0.796f);
  EXPECT_TRUE(label.IsShown());
  label.Show(false);
  // Show works through the node's own active flag, so it hides the whole node and not just the
  // text.
  EXPECT_FALSE(label.IsShown());
  EXPECT_FALSE(label.Node().ActiveFlag());
}

}  // namespace
