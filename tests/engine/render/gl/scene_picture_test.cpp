// Small scenes drawn off-screen: shared materials, see-through and flashing surfaces, cube-map renders,
// particles and HUD images, each checked where it must show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/core/content.h"
#include "engine/core/random.h"
#include "engine/core/scene_node.h"
#include "engine/core/time.h"
#include "engine/render/guides.h"
#include "engine/render/render.h"
#include "engine/render/ui.h"
#include "offscreen.h"
#include "support/engine_test.h"

using Platform::Color;
using Platform::CubeRenderTarget;
using Platform::Image;
using Platform::SceneNode;
using Platform::Vector2;
using Platform::Vector3;

namespace {

// GoogleTest builds a fresh fixture for each test, so scene and material changes made through the
// engine start over each time. A test loads a scene with Load, renders it with offscreen.Draw,
// then reads single pixels with SeenAt or PixelAt.
class ScenePictureTest : public EngineTest {
 protected:
  // Registration comes before any Load because the scene texts name their components by type, such
  // as "MeshRenderer" or "UiImage". It runs before every test against one global registry, so
  // registering the same types again has to stay harmless.
  void SetUp() override {
    Platform::RegisterRenderComponents(Platform::ComponentRegistry::Global());
    Platform::RegisterUiComponents(Platform::ComponentRegistry::Global());
    offscreen.Open(engine);
  }

  // Expects nodes as comma-separated JSON objects without the surrounding brackets, which are
  // added here. The map is taken by value so the scene can be added to it; an entry a caller
  // passes under scenes/Main.json is overwritten.
  void Load(const std::string& nodes, std::map<std::string, std::string> files = {}) {
    files["scenes/Main.json"] = R"({ "nodes": [ )" + nodes + " ] }";
    engine.SetContent(Platform::Content::FromTexts(R"({ "scenes": ["Main"] })", files));
    Platform::Content::Of(engine).BuildSceneByName(engine, "Main");
  }

  // A point that cannot be projected fails the test but yields (0, 0), so the remaining checks
  // still run. Call it after the Draw whose view it should match.
  Vector2 PixelOf(Vector3 world) {
    const auto at = offscreen.renderer->WorldToPixels(world);
    EXPECT_TRUE(at);
    return at.value_or(Vector2(0, 0));
  }

  // The pixel where the world point showed in the last frame drawn.
  Rgb SeenAt(const Image& image, Vector3 world) {
    // Only the projected position counts: the colour read is that of whatever the frame shows
    // there, even if something nearer covers the given point. The casts drop the fraction to land
    // on the pixel holding the point.
    const Vector2 p = PixelOf(world);
    return PixelAt(image, static_cast<int>(p.x), static_cast<int>(p.y));
  }

  // Being a member of the derived fixture, this is destroyed before the EngineTest base, so the
  // renderer goes first and anything the base holds outlives it.
  Offscreen offscreen;
};

// A camera 10 units before the origin looking along +z, its sun shining the same way.
constexpr const char* kFrontView = R"(
  { "name": "Eye", "position": [0, 0, -10],
    "components": [ { "type": "Camera", "orthographic": true, "orthographicSize": 5,
                      "backgroundColor": [0, 0, 0, 1] } ] },
  { "name": "Sun", "components": [ { "type": "Light", "shadows": false } ] })";

// The text starts with a comma, so it can only follow another node. The box is centred on its
// position: at z 0 with the default depth of 2 its near face lies at z -1, which is where the
// front-view tests sample. Name and material go in unescaped and must not contain quotes.
std::string Box(const std::string& name, Vector3 at, const std::string& material, float depth = 2) {
  return R"(, { "name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
         std::to_string(at.z) + R"(], "components": [ { "type": "MeshRenderer", "mesh": { "shape": "box",
         "size": [2, 2, )" +
         std::to_string(depth) + R"(] }, "sharedMaterial": ")" + material + R"(" } ] })";
}

// The three boxes span x -4 to -2, -1 to 1 and 2 to 4, inside the 10 units the camera sees, so
// each can be sampled at its centre without touching its neighbour.
TEST_F(ScenePictureTest, AMaterialChangeShowsOnEveryRendererSharingIt) {
  Load(std::string(kFrontView) + Box("A", {-3, 0, 0}, "Paint") + Box("B", {0, 0, 0}, "Paint") +
           Box("C", {3, 0, 0}, "Other"),
       {{"materials/Paint.json", R"({ "color": "#cc5a26" })"},
        {"materials/Other.json", R"({ "color": [0.2, 0.3, 0.8] })"}});
  // Written out here, not read back through the loader, with every channel its own: a mix-up of any two
  // channels, in the file's reading or on the way to the screen, recolours what is drawn.
  const Color red(0.8f, 0.353f, 0.149f, 1), blue(0.2f, 0.3f, 0.8f, 1), green(0.2f, 0.8f, 0.3f, 1);
  // The hex colour in the file works out as cc = 204/255 = 0.8, 5a = 90/255 = 0.353 and 26 =
  // 38/255 = 0.149, the values written for red above.
  Image image = offscreen.Draw({400, 400});
  EXPECT_TRUE(LooksLit(SeenAt(image, {-3, 0, -1}), red));
  EXPECT_TRUE(LooksLit(SeenAt(image, {0, 0, -1}), red));
  EXPECT_TRUE(LooksLit(SeenAt(image, {3, 0, -1}), blue));
  EXPECT_GT(SeenAt(image, {0, 0, -1}).r, 0.75f) << "the face towards the camera, and the sun, is lit by it";

  // The change is made through A alone and nothing is reloaded, so B can only turn green if both
  // renderers hold the same material object and the next Draw reads its current colour.
  engine.Find("A")->Get<Platform::MeshRenderer>()->SharedMaterial()->SetBaseColor(green);
  image = offscreen.Draw({400, 400});
  EXPECT_TRUE(LooksLit(SeenAt(image, {-3, 0, -1}), green));
  EXPECT_TRUE(LooksLit(SeenAt(image, {0, 0, -1}), green)) << "B shares A's material";
  EXPECT_TRUE(LooksLit(SeenAt(image, {3, 0, -1}), blue)) << "C has a material of its own";
}

// The sun points 50 degrees down, and the crate is 2 units tall with its east side at x 1. Its
// shadow therefore reaches 2 / tan 50 = 1.7 units further, to about x 2.7, within z -0.5 to 0.5.
// The sample at x 1.2 falls inside it, the one at z 2 is beside it and the one at x -1.5 is on the
// sunny side.
TEST_F(ScenePictureTest, ThingsInTheSunShadowTheFloorUnlessTheyAreToldNotTo) {
  // The sun low in the west throws the box's shadow east along +x; the camera looks straight down.
  Load(R"({ "name": "Eye", "position": [0, 10, 0], "rotation": [90, 0, 0],
            "components": [ { "type": "Camera", "orthographic": true, "orthographicSize": 4 } ] },
          { "name": "Sun", "rotation": [50, 90, 0], "components": [ { "type": "Light", "shadowStrength": 1 } ] },
          { "name": "Floor", "components": [ { "type": "MeshRenderer", "mesh": { "shape": "plane", "size": [20, 20] },
                                               "sharedMaterial": "Floor", "castShadows": false } ] })" +
           Box("Crate", {0, 1, 0}, "Floor", 1),
       {{"materials/Floor.json", R"({ "color": [0.8, 0.8, 0.8] })"}});
  auto brightness = [](Rgb p) { return p.r + p.g + p.b; };
  const Image image = offscreen.Draw({300, 300});
  const float shaded = brightness(SeenAt(image, {1.2f, 0, 0})), lit = brightness(SeenAt(image, {1.2f, 0, 2}));
  EXPECT_LT(shaded, 0.7f * lit) << "the crate's shadow falls east of it";
  EXPECT_GT(brightness(SeenAt(image, {-1.5f, 0, 0})), 0.95f * lit) << "and not west";

  // Only the crate's casting is switched off; it stays in view. The same floor spot must come back
  // to the brightness measured as lit in the first picture.
  engine.Find("Crate")->Get<Platform::MeshRenderer>()->castShadows = false;
  EXPECT_GT(brightness(SeenAt(offscreen.Draw({300, 300}), {1.2f, 0, 0})), 0.95f * lit);
}

// The checks compare red to green instead of absolute levels, so the strength of the light largely
// cancels out. With a plain mix the ratio is 0.95 / 0.8 = 1.2 when calm, 0.995 / 0.26 = 3.8 at
// alpha 0.9 and 0.965 / 0.62 = 1.6 at alpha 0.3, which gives the expected order.
TEST_F(ScenePictureTest, AFlashLaysItsColourOverTheSurfaceByItsIndicatorAlpha) {
  Load(std::string(kFrontView) + Box("Slice", {0, 0, 0}, "Overlap"),
       {{"materials/Overlap.json",
         R"({ "color": [0.95, 0.8, 0.25], "colors": { "_IndicatorColor": [1, 0.2, 0.15] },
              "floats": { "_IndicatorAlpha": 0 } })"}});
  // A reference to the shared material itself, not a copy, so each SetFloat below shows in the
  // next Draw.
  auto& overlap = *engine.Find("Slice")->Get<Platform::MeshRenderer>()->SharedMaterial();
  const Rgb calm = SeenAt(offscreen.Draw({400, 400}), {0, 0, -1});
  EXPECT_TRUE(LooksLit(calm, Color(0.95f, 0.8f, 0.25f, 1)));
  overlap.SetFloat("_IndicatorAlpha", 0.9f);
  const Rgb flashing = SeenAt(offscreen.Draw({400, 400}), {0, 0, -1});
  EXPECT_GT(flashing.r, flashing.g * 2) << "the flash is red";
  overlap.SetFloat("_IndicatorAlpha", 0.3f);
  const Rgb fading = SeenAt(offscreen.Draw({400, 400}), {0, 0, -1});
  EXPECT_LT(fading.r / fading.g, flashing.r / flashing.g) << "and fades with the alpha";
  EXPECT_GT(fading.r / fading.g, calm.r / calm.g);
}

TEST_F(ScenePictureTest, ATiledFloorAlternatesItsTwoColoursWithGroutBetweenAndLeavesSidesPlain) {
  // Straight down on a floor of 1-unit tiles with a block of the same material standing on it.
  Load(R"({ "name": "Eye", "position": [0, 10, 0], "rotation": [90, 0, 0],
            "components": [ { "type": "Camera", "orthographic": true, "orthographicSize": 3 } ] },
          { "name": "Sun", "rotation": [60, 30, 0], "components": [ { "type": "Light", "shadows": false } ] },
          { "name": "Floor", "components": [ { "type": "MeshRenderer", "mesh": { "shape": "plane", "size": [8, 8] },
                                               "sharedMaterial": "Tiles" } ] })" +
           Box("Block", {0, 1, 2.5f}, "Tiles", 1),
       {{"materials/Tiles.json", R"({ "color": [0.6, 0.2, 0.15], "colors": { "_TileColor": [0.15, 0.3, 0.6] },
                                      "floats": { "_TileSize": 1 } })"}});
  const Color warm(0.6f, 0.2f, 0.15f, 1), cool(0.15f, 0.3f, 0.6f, 1);
  Image image = offscreen.Draw({300, 300});
  // A tile is even when floor(x) + floor(z) is even: (0.5, 0.5) gives 0, (-0.5, -0.5) gives -2 and
  // (1.5, 1.5) gives 2. The negative centres matter, because rounding towards zero would put -0.5
  // and 0.5 in the same tile and break the pattern at the origin.
  for (const Vector3 centre : {Vector3(0.5f, 0, 0.5f), Vector3(-0.5f, 0, -0.5f), Vector3(1.5f, 0, 1.5f)})
    EXPECT_TRUE(LooksLit(SeenAt(image, centre), warm)) << "even tile at " << centre.x << ", " << centre.z;
  for (const Vector3 centre : {Vector3(-0.5f, 0, 0.5f), Vector3(0.5f, 0, -0.5f), Vector3(1.5f, 0, 0.5f)})
    EXPECT_TRUE(LooksLit(SeenAt(image, centre), cool)) << "odd tile at " << centre.x << ", " << centre.z;
  auto brightness = [](Rgb p) { return p.r + p.g + p.b; };
  // The sample at x 1 lies on the border between a warm and a cool tile. Comparing it with the
  // darker neighbour rules out a mere blend of the two colours, which would fall between them;
  // only a separate dark line gets below 0.9 of the darker one.
  const float darker = std::min(brightness(SeenAt(image, {0.5f, 0, 0.5f})), brightness(SeenAt(image, {1.5f, 0, 0.5f})));
  EXPECT_LT(brightness(SeenAt(image, {1, 0, 0.5f})), 0.9f * darker) << "a darker line between two tiles";

  // From the front, the block's face spans two tiles' worth of floor and keeps the base colour across.
  SceneNode& eye = *engine.Find("Eye");
  // The position is set first because LookAt aims from where the node stands. Both points have y
  // 1, so the view is level and only the block's upright face is judged.
  eye.SetPosition({0, 1, -10});
  eye.LookAt({0, 1, 0});
  image = offscreen.Draw({300, 300});
  // The face lies at z 2, and the samples just before it cross x 0, where the floor has a tile
  // border. If the pattern ran over upright sides, x -0.5 and 0.5 would differ in colour and x 0
  // would show a line.
  for (const float x : {-0.5f, 0.0f, 0.5f}) EXPECT_TRUE(LooksLit(SeenAt(image, {x, 1, 1.9f}), warm)) << "at x " << x;
}

// Nothing but the 0.5 in the veil's colour marks it as see-through. Half white over (0.2, 0.3,
// 0.9) gives about (0.6, 0.65, 0.95): red rises by 0.4, well over the 0.2 asked for, while blue
// stays the strongest channel.
TEST_F(ScenePictureTest, SeeThroughSurfacesBlendOverWhatIsBehindThem) {
  Load(std::string(kFrontView) + Box("Behind", {0, 0, 1}, "Paint") + Box("Veil", {0, 0, -2}, "Veil", 0.2f),
       {{"materials/Paint.json", R"({ "color": [0.2, 0.3, 0.9] })"},
        {"materials/Veil.json", R"({ "color": [1, 1, 1, 0.5] })"}});
  auto* veil = engine.Find("Veil");
  // With the veil off, the same pixel gives the bare colour to compare with. The node pointer is
  // kept so it can be switched on again.
  veil->SetActive(false);
  const Rgb bare = SeenAt(offscreen.Draw({400, 400}), {0, 0, -3});
  veil->SetActive(true);
  const Rgb veiled = SeenAt(offscreen.Draw({400, 400}), {0, 0, -3});
  EXPECT_GT(veiled.r, bare.r + 0.2f) << "the white veil lightens what is behind it";
  EXPECT_GT(veiled.b, veiled.r) << "but the blue still shows through";
}

TEST_F(ScenePictureTest, ACubeMapRequestFillsTheAskedFacesOnly) {
  // Coloured boxes on +x, -x and +z around a camera that is switched off and only draws when asked.
  Load(R"({ "name": "Probe", "components": [ { "type": "Camera", "nearClip": 0.1, "farClip": 50,
                                                 "backgroundColor": [0, 0, 0, 1] } ] },
          { "name": "Sun", "components": [ { "type": "Light", "shadows": false } ] })" +
           Box("East", {4, 0, 0}, "Red") + Box("West", {-4, 0, 0}, "Green") + Box("North", {0, 0, 4}, "Blue"),
       {{"materials/Red.json", R"({ "color": [0.9, 0.1, 0.1] })"},
        {"materials/Green.json", R"({ "color": [0.1, 0.9, 0.1] })"},
        {"materials/Blue.json", R"({ "color": [0.1, 0.1, 0.9] })"}});
  auto& probe = *engine.Find("Probe")->Get<Platform::Camera>();
  probe.SetEnabled(false);
  auto target = std::make_shared<CubeRenderTarget>("Probe cube", 32, 16);

  // The width is checked before reading, so a face that could not be read back counts as black and
  // fails the colour checks instead of being indexed at (16, 16).
  auto centreOf = [&](int face) {
    const Image image = offscreen.renderer->ReadCubeFace(*target, face);
    EXPECT_EQ(image.width, 32);
    return image.width == 32 ? PixelAt(image, 16, 16) : Rgb{0, 0, 0};
  };
  // All four channels must be zero, alpha included. The probe's background is black with alpha 1,
  // so a face that was drawn but saw no box still differs from one that was never drawn.
  auto untouched = [&](int face) {
    const Image image = offscreen.renderer->ReadCubeFace(*target, face);
    return std::all_of(image.rgba.begin(), image.rgba.end(), [](std::uint8_t v) { return v == 0; });
  };

  // Each bit asks for the face of the same number, in the usual cube order +X, -X, +Y, -Y, +Z, -Z;
  // bits 0 and 4 are +X and +Z. The call only queues the request, and the next Draw carries it
  // out.
  probe.RenderCubemap(target, 1u << 0 | 1u << 4);
  offscreen.Draw({64, 64});
  EXPECT_TRUE(probe.PendingCubemapRenders().empty()) << "the renderer took the request";
  EXPECT_TRUE(LooksLit(centreOf(0), Color(0.9f, 0.1f, 0.1f, 1))) << "+X looks at the red box";
  EXPECT_TRUE(LooksLit(centreOf(4), Color(0.1f, 0.1f, 0.9f, 1))) << "+Z looks at the blue box";
  for (int face : {1, 2, 3, 5}) EXPECT_TRUE(untouched(face)) << "face " << face << " was not asked for";

  // Asking for one more face of the same target shows that a later request adds to the cube
  // without clearing the faces filled earlier.
  probe.RenderCubemap(target, 1u << 1);
  offscreen.Draw({64, 64});
  EXPECT_TRUE(LooksLit(centreOf(1), Color(0.1f, 0.9f, 0.1f, 1))) << "-X looks at the green box";
  EXPECT_TRUE(LooksLit(centreOf(0), Color(0.9f, 0.1f, 0.1f, 1))) << "faces drawn before keep their picture";
  for (int face : {2, 3, 5}) EXPECT_TRUE(untouched(face)) << "face " << face;
  // The count covers the last frame alone: the first request drew two faces, yet one is expected
  // here.
  EXPECT_EQ(offscreen.renderer->Stats().cubemapFaces, 1);
}

// With rate 0 the burst is the only source of particles, so exactly 25 can be expected. At speed 2
// for 0.4 seconds they travel about 0.8 units, which keeps them well inside the view.
TEST_F(ScenePictureTest, ParticlesPlayStopAndNeverDrawFromTheGamesRandomSource) {
  Load(std::string(kFrontView) + R"(, { "name": "Confetti", "components": [ { "type": "ParticleEffect",
         "burst": 25, "rate": 0, "lifetime": 0.4, "speed": 2, "size": 0.5, "gravity": 0,
         "colors": [[1, 0, 1]] } ] })");
  auto& effect = *engine.Find("Confetti")->Get<Platform::ParticleEffect>();
  // Seeding comes before Play so that the burst, the frames and the drawing all fall between this
  // seed and the value read at the end.
  Platform::Random::Seed(42);
  effect.Play();
  engine.RunFrames(2);
  const Image image = offscreen.Draw({400, 400});
  EXPECT_EQ(offscreen.renderer->Stats().particles, 25);
  int magenta = 0;
  // Pixels are four bytes, so i stays on the red byte and i + 1 is green. Each comparison adds 0
  // or 1 to the count.
  for (size_t i = 0; i < image.rgba.size(); i += 4) magenta += image.rgba[i] > 200 && image.rgba[i + 1] < 60;
  EXPECT_GT(magenta, 100) << "the confetti shows";

  effect.Stop();
  // These frames have to add up to more than the 0.4 second lifetime. Each is drawn as well as
  // run, so random numbers taken by either step would show in the check below.
  for (int frame = 0; frame < 40; ++frame) {
    engine.RunFrames(1);
    offscreen.Draw({400, 400});
  }
  EXPECT_EQ(offscreen.renderer->Stats().particles, 0) << "stopped, the particles live out their time and go";

  // Read before seeding again: it is the first number after the original seed only if nothing took
  // one in between, and then it equals the first number after the new seed.
  const float drawn = Platform::Random::Value();
  Platform::Random::Seed(42);
  EXPECT_EQ(Platform::Random::Value(), drawn) << "drawing took nothing from the game's random stream";
}

TEST_F(ScenePictureTest, EditorGuidesShowOnlyWhileSwitchedOn) {
  Load(kFrontView);
  // Draws a new picture on every call, so each check sees the guides as they stand at that moment.
  auto greenAt = [&](Vector3 world) {
    const Image image = offscreen.Draw({200, 200});
    const Rgb p = SeenAt(image, world);
    return p.g > 0.9f && p.r < 0.1f;
  };
  // The switch is global rather than part of the fixture, so it has to be off again by the end of
  // the test. The frame run next opens the set that the sphere is then added to.
  Platform::Guides::SetEnabled(true);
  engine.RunFrames(1);
  Platform::Guides::Sphere({2, 1, 0}, 0.5f, Color(0, 1, 0, 1));
  EXPECT_TRUE(greenAt({2, 1, 0}));
  engine.RunFrames(1);
  EXPECT_FALSE(greenAt({2, 1, 0})) << "each frame starts a fresh set";
  Platform::Guides::SetEnabled(false);
  Platform::Guides::Sphere({2, 1, 0}, 0.5f, Color(0, 1, 0, 1));
  EXPECT_FALSE(greenAt({2, 1, 0}));
}

TEST_F(ScenePictureTest, ImagesShowTheRightWayUpOnTheHudAndOnMeshes) {
  // A content folder with a picture: red on its top row, blue on its bottom row.
  const auto folder = std::filesystem::temp_directory_path() / ("eightslices-images-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "images");
  std::filesystem::create_directories(folder / "scenes");
  std::filesystem::create_directories(folder / "materials");
  std::filesystem::create_directories(folder / "physics");
  std::ofstream(folder / "physics" / "layers.json") << R"({ "ignore": [] })";
  // One pixel wide and two high, with rows stored from the top: the first four bytes are the red
  // row, the last four the blue one. Colours this far apart make a flipped picture obvious.
  const Image picture{1, 2, {255, 0, 0, 255, 0, 0, 255, 255}};
  ASSERT_TRUE(Platform::WritePng(picture, (folder / "images" / "Flag.png").string(), nullptr));
  // Each unnamed stream is destroyed at the end of its statement, which flushes and closes the
  // file before LoadFolder reads it.
  std::ofstream(folder / "build.json") << R"({ "scenes": ["Main"] })";
  std::ofstream(folder / "materials" / "Flag.json") << R"({ "textures": { "_MainTex": "Flag" } })";
  std::ofstream(folder / "scenes" / "Main.json") << R"({ "nodes": [ )" << kFrontView << R"(,
      { "name": "Wall", "components": [ { "type": "MeshRenderer", "mesh": { "shape": "box", "size": [4, 4, 1] },
                                          "sharedMaterial": "Flag" } ] },
      { "name": "Badge", "components": [
          { "type": "LayoutRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeOffset": [40, 40] },
          { "type": "UiImage", "image": "Flag" } ] } ] })";
  engine.SetContent(Platform::Content::LoadFolder(folder));
  Platform::Content::Of(engine).BuildSceneByName(engine, "Main");
  const Image image = offscreen.Draw({200, 200});
  // Removed only after the Draw, so the picture is still on disk if it is first read when
  // something shows it.
  std::filesystem::remove_all(folder);

  // The badge fills the 40 by 40 pixels in the lower left corner, while image rows count from the
  // top. Heights 30 and 10 above the lower edge are the middles of its two 20-pixel halves, where
  // smoothing between the two rows has the least effect.
  const Rgb badgeTop = PixelAt(image, 20, 200 - 30), badgeBottom = PixelAt(image, 20, 200 - 10);
  EXPECT_GT(badgeTop.r, 0.9f);
  EXPECT_LT(badgeTop.b, 0.1f) << "the picture's top row at the top of the widget";
  EXPECT_GT(badgeBottom.b, 0.9f);
  // The wall's face spans y -2 to 2 at z -0.5, so 1.2 and -1.2 lie in the red and blue halves.
  // Light changes the levels here, hence ratios between channels instead of the fixed limits used
  // for the badge.
  const Rgb wallTop = SeenAt(image, {0, 1.2f, -0.5f}), wallBottom = SeenAt(image, {0, -1.2f, -0.5f});
  EXPECT_GT(wallTop.r, wallTop.b * 3) << "the wall shows the picture, lit";
  EXPECT_GT(wallBottom.b, wallBottom.r * 3);
}

TEST_F(ScenePictureTest, LabelsFaceTheCameraFromWhereverItLooks) {
  Load(R"({ "name": "Eye", "components": [ { "type": "Camera", "backgroundColor": [0, 0, 0, 1] } ] },
          { "name": "Label", "position": [0, 1, 0],
            "components": [ { "type": "TextLabel3D", "text": "+$20", "color": [0.3, 0.8, 0.1, 1], "fontSize": 1 } ] })");
  SceneNode& eye = *engine.Find("Eye");
  // From the front, then from the side: a label lying in one plane would be seen edge-on the second time.
  for (const Vector3 from : {Vector3(0, 1, -6), Vector3(6, 3, 0)}) {
    eye.SetPosition(from);
    eye.LookAt({0, 1, 0});
    const Image image = offscreen.Draw({300, 300});
    // The bounds start inside out, so the first matching pixel sets all four. If no text is found,
    // right - left stays at -300 and the width check fails.
    int left = 300, right = 0, top = 300, bottom = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const Rgb p = PixelAt(image, x, y);
        // The label's colour has green 0.8 and red 0.3. Asking for green of at least 0.6 drops the
        // black background and the fainter edge pixels of the letters.
        if (p.g < 0.6f || p.r > 0.5f) continue;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    // Taken after the Draw, since the projection follows the camera of the last frame and the
    // camera moves on each pass.
    const Vector2 centre = PixelOf({0, 1, 0});
    EXPECT_GT(right - left, 60) << "from " << from.x << ", " << from.z << ": the text reads across the picture";
    EXPECT_GT(right - left, 2 * (bottom - top)) << "one line, wider than tall";
    EXPECT_NEAR((left + right) / 2.0f, centre.x, 10) << "centred on its node";
    EXPECT_NEAR((top + bottom) / 2.0f, centre.y, 10);
  }
}

// The block reaches from z -0.3 to 1.7, so its face is 0.3 units nearer than the label's node,
// while the wall's face is 3.1 units nearer. A plain depth comparison would hide the label behind
// both; the label must tolerate the small gap and still give way to the large one.
TEST_F(ScenePictureTest, LabelsHideBehindWhatStandsBeforeThemButNotInWhatTheyRiseOutOf) {
  Load(R"({ "name": "Eye", "position": [0, 1, -6],
            "components": [ { "type": "Camera", "backgroundColor": [0, 0, 0, 1] } ] },
          { "name": "Sun", "components": [ { "type": "Light", "shadows": false } ] },
          { "name": "Label", "position": [0, 1, 0],
            "components": [ { "type": "TextLabel3D", "text": "+$20", "color": [0.3, 0.8, 0.1, 1], "fontSize": 1 } ] })" +
           Box("Wall", {0, 1, -3}, "Paint", 0.2f) + Box("Block", {0, 1, 0.7f}, "Paint"),
       {{"materials/Paint.json", R"({ "color": [0.6, 0.2, 0.5] })"}});
  // Counts label pixels only: the boxes' paint has green 0.2 and the background is black, so
  // neither can pass the green limit.
  auto greenPixels = [this] {
    const Image image = offscreen.Draw({300, 300});
    int green = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const Rgb p = PixelAt(image, x, y);
        green += p.g > 0.6f && p.r < 0.5f;
      }
    return green;
  };
  SceneNode& wall = *engine.Find("Wall");
  SceneNode& block = *engine.Find("Block");
  wall.SetActive(false);
  block.SetActive(false);
  const int bare = greenPixels();
  // Stops the test if the label hardly shows on its own, because the final check for zero pixels
  // would then prove nothing.
  ASSERT_GT(bare, 500);
  // The block's face stands a little before the label's node, as a register's screen before its money.
  block.SetActive(true);
  // Multiplying before dividing keeps the integer limit close to nine tenths; bare / 10 * 9 would
  // round down earlier. The tenth allows for a few edge pixels changing against the new backdrop.
  EXPECT_GT(greenPixels(), bare * 9 / 10) << "a label shows out of the block it rises from";
  wall.SetActive(true);
  EXPECT_EQ(greenPixels(), 0) << "a wall between the eye and the label hides it";
}

TEST_F(ScenePictureTest, FramesDrawnStraightIntoTheWindowLookLikeKeptOnes) {
  // What a frame is drawn into must not show: boxes, a see-through veil, a HUD panel, and a camera that wants a
  // depth texture.
  Load(std::string(kFrontView) + Box("Behind", {1, 0, 1}, "Paint") + Box("Veil", {0, 0, -2}, "Veil", 0.2f) +
           R"(, { "name": "Panel", "components": [
                 { "type": "LayoutRect", "anchorMin": [0, 0], "anchorMax": [0.5, 0.2], "sizeOffset": [0, 0] },
                 { "type": "UiImage", "color": [1, 0.5, 0, 0.8], "cornerRadius": 20 } ] })",
       {{"materials/Paint.json", R"({ "color": [0.2, 0.3, 0.9] })"},
        {"materials/Veil.json", R"({ "color": [1, 1, 1, 0.5] })"}});
  engine.Find("Eye")->Get<Platform::Camera>()->depthTexture = true;
  // Both pictures use the window's own drawable size, so they can be compared byte by byte without
  // any scaling.
  const Vector2 window = offscreen.window->DrawableSize();
  const Image kept = offscreen.Draw(window);
  offscreen.renderer->KeepPictures(false);
  const Image straight = offscreen.Draw(window);
  // Kept pictures are switched back on before the asserts, which may leave the test early.
  offscreen.renderer->KeepPictures(true);
  ASSERT_EQ(straight.width, kept.width);
  ASSERT_EQ(straight.height, kept.height);
  size_t apart = 0;
  // The bytes are widened to int before subtracting, so the difference can be negative and abs
  // works as meant. Up to 2 steps of 255 are allowed for rounding along the two drawing paths.
  for (size_t i = 0; i < kept.rgba.size(); ++i) apart += std::abs(kept.rgba[i] - straight.rgba[i]) > 2;
  EXPECT_EQ(apart, 0u) << "channels that differ between the two pictures";
  // At (0.5, 0.5) the box (x 0 to 2) and the veil (x -1 to 1) overlap, and the panel in the lowest
  // fifth is well clear. Half white over the paint gives (0.6, 0.65, 0.95). This guards against
  // both pictures being equally wrong.
  EXPECT_TRUE(LooksLit(SeenAt(straight, {0.5f, 0.5f, -3}), Color(0.6f, 0.65f, 0.95f, 1))) << "the veiled box";
}

// The draw call count is the measure: a separate pass to fill the depth texture would draw the
// boxes again and raise it above the count without one.
TEST_F(ScenePictureTest, ACameraThatWantsADepthTextureDrawsTheSceneOnceWhereverTheFrameGoes) {
  Load(std::string(kFrontView) + Box("A", {-1, 0, 0}, "Paint") + Box("B", {1, 0, 2}, "Other"),
       {{"materials/Paint.json", R"({ "color": [0.8, 0.2, 0.2] })"},
        {"materials/Other.json", R"({ "color": [0.2, 0.3, 0.8] })"}});
  auto& camera = *engine.Find("Eye")->Get<Platform::Camera>();
  const Vector2 window = offscreen.window->DrawableSize();
  for (const bool kept : {true, false}) {
    offscreen.renderer->KeepPictures(kept);
    // Reset on each pass, because the pass before leaves the depth texture switched on.
    camera.depthTexture = false;
    offscreen.Draw(window);
    // Copied before the next Draw, which replaces the statistics.
    const int without = offscreen.renderer->Stats().drawCalls;
    camera.depthTexture = true;
    offscreen.Draw(window);
    EXPECT_EQ(offscreen.renderer->Stats().drawCalls, without) << (kept ? "kept" : "straight into the window");
  }
  offscreen.renderer->KeepPictures(true);
}

TEST_F(ScenePictureTest, AFrameBuildsTheShaderProgramsItsSurfacesNeedAndNoMore) {
  Load(std::string(kFrontView) + Box("Plain", {0, 0, 0}, "Paint"),
       {{"materials/Paint.json", R"({ "color": [0.2, 0.3, 0.9] })"}});
  offscreen.Draw({64, 64});
  EXPECT_EQ(offscreen.renderer->Stats().programs, 3) << "the plain lit, shadow and sprite programs";
  // No picture of this name is in the content. Naming a texture is still enough for the surface to
  // need the textured program.
  engine.Find("Plain")->Get<Platform::MeshRenderer>()->SharedMaterial()->SetTexture("_MainTex", "Missing");
  // Swallows what the Draw may print about the absent picture; the text is dropped, not checked.
  testing::internal::CaptureStderr();
  offscreen.Draw({64, 64});
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(offscreen.renderer->Stats().programs, 4) << "and the textured one once a textured surface shows";
}

// The points count from the lower left corner with y upwards, unlike image rows, which run down.
struct FillCase {
  const char* method;
  float fill;
  Vector2 filled;  // a point that shows the colour, as fractions of the image
  Vector2 empty;   // a point that does not
};

class HudFillTest : public ScenePictureTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(HudFillTest, ImagesAreDrawnUpToTheirFillAmount) {
  const FillCase& c = GetParam();
  Load(R"({ "name": "Bar", "components": [
            { "type": "LayoutRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeOffset": [0, 0] },
            { "type": "UiImage", "color": [1, 0.5, 0], "fillMethod": ")" +
       std::string(c.method) + R"(", "fillAmount": )" + std::to_string(c.fill) + " } ] }");
  const Image image = offscreen.Draw({200, 200});
  // Flips y and scales by 199, the last index of a 200-pixel side, so a fraction of 1 still lands
  // inside. For example (0.5, 0.1) becomes column 99, row 179.
  auto at = [&](Vector2 f) { return PixelAt(image, static_cast<int>(f.x * 199), static_cast<int>((1 - f.y) * 199)); };
  const Rgb filled = at(c.filled), empty = at(c.empty);
  EXPECT_GT(filled.r, 0.9f);
  EXPECT_NEAR(filled.g, 0.5f, 0.05f);
  EXPECT_LT(empty.r, 0.4f) << "beyond the fill the background shows";
}

// The points fix the directions too: horizontal grows from the left, vertical from the bottom, and
// a quarter of the radial fill covers the upper right. The method doubles as the test's name, so
// each must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Methods, HudFillTest,
                         ::testing::Values(FillCase{"Horizontal", 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
                                           FillCase{"Vertical", 0.3f, {0.5f, 0.1f}, {0.5f, 0.6f}},
                                           FillCase{"Radial", 0.25f, {0.7f, 0.7f}, {0.3f, 0.3f}}),
                         [](const auto& info) { return std::string(info.param.method); });

}  // namespace
