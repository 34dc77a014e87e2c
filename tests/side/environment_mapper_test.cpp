/*
 * Checks the component that keeps a cube map for an object up to date. Each case builds a small
 * JSON scene with a mapper on a ball, steps the engine and reads the renders queued on the
 * mapper's camera, with their faces as a bit mask. Requests wait until they are taken, so a case
 * empties the queue before looking at the next frame. Covered are what the mapper creates, which
 * faces it asks for in its two modes, and how its camera and target go away.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/rotation.h"
#include "engine/core/time.h"
#include "side/realtime_environment_mapper.h"
#include "side_test.h"

namespace {

using Platform::Camera;
using Platform::CubeRenderTarget;
using Platform::SceneNode;
using Platform::Vector3;

// Moves its node in the after-frame phase, as a late camera rig or a solver would.
class LateMover : public Platform::Component {
 public:
  Vector3 to{0, 0, 0};

 protected:
  // The mapper has to settle its render position after this has run, or the faces would be drawn
  // from the old place.
  void AfterFrame() override { Node().SetPosition(to); }
};

class EnvironmentMapperTest : public SideTest {
 protected:
  // A chrome ball and a second object sharing its material.
  RealtimeEnvironmentMapper& Ball(const char* mapper = "RealtimeEnvironmentMapper") {
    // The type name is spliced into the scene text, so one scene serves both mappers. The lookup
    // at the end asks for RealtimeEnvironmentMapper in either case and finds
    // FacePerFrameEnvironmentMapper as a kind of it.
    Build(std::string(R"({"nodes": [
        {"name": "Ball", "position": [1, 2, 3], "rotation": [0, 40, 0], "components": [
          {"type": "MeshRenderer", "mesh": {"shape": "sphere"}, "sharedMaterial": "Chrome"},
          {"type": ")") +
              mapper + R"("}]},
        {"name": "Twin", "components": [{"type": "MeshRenderer", "sharedMaterial": "Chrome"}]}]})",
          {{"materials/Chrome.json", R"({"color": [0.9, 0.9, 0.95]})"}});
    return *Platform::Engine::Current().Find("Ball")->Get<RealtimeEnvironmentMapper>();
  }

  std::shared_ptr<CubeRenderTarget> Shown(const char* node) {
    // Null when the material holds no cube map. Ball and Twin share the material, so both names
    // lead to the same texture.
    return Platform::Engine::Current()
        .Find(node)
        ->Get<Platform::MeshRenderer>()
        ->SharedMaterial()
        ->GetTexture("_Cube")
        .cube;
  }

  // The faces asked for since the last call, from the one request waiting.
  static unsigned TakeFaces(const RealtimeEnvironmentMapper& mapper) {
    // Taking empties the queue, so a second call with no frame in between gives 0. The mapper's
    // camera has to exist, so call this on an enabled mapper after a frame has run.
    const std::vector<Platform::CubemapRender> renders = mapper.CubemapCamera()->TakeCubemapRenders();
    if (renders.empty()) return 0;
    EXPECT_EQ(renders.size(), 1u);
    EXPECT_EQ(renders[0].target, mapper.RenderTarget());
    return renders[0].faceMask;
  }
};

TEST_F(EnvironmentMapperTest, MakesAHiddenUnsavedCameraAndACubeTargetOnTheSharedMaterial) {
  RealtimeEnvironmentMapper& mapper = Ball();
  engine.StepFrame(1.0f / 60);
  Camera* camera = mapper.CubemapCamera();
  ASSERT_NE(camera, nullptr);
  const SceneNode& node = camera->Node();
  EXPECT_EQ(node.Name(), "CubemapCamera");
  EXPECT_TRUE(node.Hidden());
  EXPECT_FALSE(node.Saved());
  EXPECT_EQ(node.Parent(), nullptr);
  EXPECT_FALSE(camera->Enabled()) << "it renders only when asked";
  EXPECT_EQ(camera->farClip, 100);
  EXPECT_EQ(node.Position(), Vector3(1, 2, 3));
  // This is the identity, w first, although the ball itself is turned by 40 degrees.
  EXPECT_EQ(node.Rotation(), Platform::Quaternion(1, 0, 0, 0));

  const auto& target = mapper.RenderTarget();
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->Size(), 128);
  EXPECT_EQ(target->DepthBits(), 16);
  EXPECT_EQ(Shown("Ball"), target);
  EXPECT_EQ(Shown("Twin"), target) << "every object sharing the material shows it";

  // The camera follows the object's position, never its rotation.
  SceneNode& ball = *engine.Find("Ball");
  ball.SetPosition({-4, 1, 0});
  ball.SetRotation(Platform::FromEulerDegrees({30, 70, 10}));
  // Drops the first frame's request; otherwise at(0) below would still be that one.
  TakeFaces(mapper);
  engine.StepFrame(1.0f / 60);
  EXPECT_EQ(node.Position(), Vector3(-4, 1, 0));
  EXPECT_EQ(node.Rotation(), Platform::Quaternion(1, 0, 0, 0));
  EXPECT_EQ(camera->PendingCubemapRenders().at(0).position, Vector3(-4, 1, 0));

  // The faces are drawn from where the object ends the frame, after every other step.
  ball.AddComponent<LateMover>()->to = {2, 2, 2};
  TakeFaces(mapper);
  engine.StepFrame(1.0f / 60);
  // A result of (-4, 1, 0) would mean the position was fixed before the after-frame phase.
  EXPECT_EQ(camera->PendingCubemapRenders().at(0).position, Vector3(2, 2, 2));
}

TEST_F(EnvironmentMapperTest, RendersEveryFaceFirstThenAllOrOneFaceInTurnByTheFrameCounter) {
  struct Case {
    long long frame;  // the frame counter while the frame runs
    unsigned allFacesMode, oneFaceMode;
  };
  // 63 is 0b111111, all six faces. In the other mode the mask is 1 << (frame % 6): frame 6 wraps
  // round to 1, and frame 10 gives 1 << 4 = 16.
  const std::vector<Case> cases{{0, 63, 1}, {1, 63, 2}, {5, 63, 32}, {6, 63, 1}, {10, 63, 16}};
  for (const char* type : {"RealtimeEnvironmentMapper", "FacePerFrameEnvironmentMapper"}) {
    SCOPED_TRACE(type);
    Platform::Engine e;
    RealtimeEnvironmentMapper& mapper = Ball(type);
    e.StepFrame(1.0f / 60);
    EXPECT_EQ(TakeFaces(mapper), 63u) << "the first frame has all six, whatever the mode";
    for (const Case& c : cases) {
      SCOPED_TRACE(c.frame);
      // One less than wanted, because StepFrame raises the counter before the mapper reads it. For
      // frame 0 this is -1.
      Platform::Time::MutableClock().frameCount = c.frame - 1;
      e.StepFrame(1.0f / 60);
      EXPECT_EQ(TakeFaces(mapper), mapper.OneFacePerFrame() ? c.oneFaceMode : c.allFacesMode);
    }
  }
}

TEST_F(EnvironmentMapperTest, DisablingDestroysCameraAndTargetAtOnceAndEnablingMakesOneOfEachAgain) {
  RealtimeEnvironmentMapper& mapper = Ball("FacePerFrameEnvironmentMapper");
  engine.StepFrame(1.0f / 60);
  // A Ref turns false once its object is destroyed, and the weak_ptr below doesn't keep the target
  // alive, so the test can watch both without holding on to them.
  const Platform::Ref<Camera> firstCamera = mapper.CubemapCamera();
  const std::weak_ptr<CubeRenderTarget> firstTarget = mapper.RenderTarget();

  for (int round = 0; round < 3; ++round) {
    // No frame runs between this and the checks, so clean-up put off to a later frame would fail
    // them.
    mapper.SetEnabled(false);
    EXPECT_FALSE(firstCamera);
    EXPECT_TRUE(firstTarget.expired()) << "nothing holds the old target any more, not even the material";
    EXPECT_EQ(Shown("Ball"), nullptr);
    EXPECT_EQ(mapper.CubemapCamera(), nullptr);
    mapper.SetEnabled(true);
    engine.StepFrame(1.0f / 60);
    // A camera left over from an earlier round would raise this count; firstCamera and firstTarget
    // watch just the first pair.
    EXPECT_EQ(engine.FindComponents<Camera>().size(), 1u);
    ASSERT_NE(mapper.RenderTarget(), nullptr);
    EXPECT_EQ(Shown("Twin"), mapper.RenderTarget());
    EXPECT_EQ(TakeFaces(mapper), 63u) << "a new target is drawn whole";
  }

  const Platform::Ref<Camera> camera = mapper.CubemapCamera();
  engine.Destroy(*engine.Find("Ball"));
  engine.StepFrame(1.0f / 60);
  EXPECT_FALSE(camera) << "destroying the mapper destroys its camera";
  EXPECT_TRUE(engine.FindComponents<Camera>().empty());
}

}  // namespace
