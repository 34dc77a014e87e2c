/*
 * Covers the Animator from sampled keys up to blended locomotion, with scenes written as JSON and
 * loaded from memory. Load builds the content and starts the engine. Tests then mostly call
 * Advance themselves, so that clip times are exact, and use RunFrames where the frame loop
 * matters. Results are read from three places: the pose of the "Leg" child, the calls noted by the
 * Listener on "Ears", and the animator's weights and times. Bad content goes through ErrorOf
 * instead, which builds the content without starting it.
 */
#include "engine/animation/animation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/rotation.h"
#include "engine/core/time.h"
#include "support/engine_test.h"

using Platform::Animator;
using Platform::ClipKey;
using Platform::Component;
using Platform::Content;
using Platform::ContentError;
using Platform::Ease;
using Platform::Quaternion;
using Platform::SceneNode;
using Platform::Vector3;

namespace {

// The component that clip events call in these tests; it notes what it heard and in which frame.
struct Listener : Component {
  PLATFORM_COMPONENT_NAME("Listener")
  std::vector<std::string> heard;
  // Runs parallel to heard: entry i is the frame in which call i arrived.
  std::vector<long long> frames;
  void Hear(const std::string& what) {
    heard.push_back(what);
    frames.push_back(Platform::Time::FrameCount());
  }
};

// A part of the picture alone, as a mesh renderer is.
struct Look : Component {
  PLATFORM_COMPONENT_NAME("Look")
  bool OnlyShows() const override { return true; }
};

// The scene name here has to match the "scenes/Main.json" key under which Load and ErrorOf file
// the scene text.
const char* kBuild = R"({ "scenes": ["Main"] })";

// An animated node "Cook" with the given Animator fields, with an "Ears" child that events can call and a "Leg"
// child that clips can key.
std::string Scene(const std::string& animatorFields) {
  // The fields are pasted in after a comma, so they must be at least one complete JSON member with
  // no comma at either end. The leg starts at height 5, a value that tells an unposed leg from a
  // posed one.
  return R"({ "nodes": [ { "name": "Cook", "components": [ { "type": "Animator", )" + animatorFields +
         R"( } ], "children": [ { "name": "Ears", "components": [ { "type": "Listener" } ] },
                               { "name": "Leg", "position": [0, 5, 0] } ] } ] })";
}

std::string Hear(float time, const std::string& what) {
  return R"({ "time": )" + std::to_string(time) +
         R"(, "target": "Ears", "component": "Listener", "call": "Hear", "arg": ")" + what + "\" }";
}

// A looping clip that holds the leg at height y; with a stride when given.
std::string Hold(const std::string& name, float y, float stride = 0, float length = 1) {
  // A single key at time 0 gives the same height at every clip time, so the leg's height shows the
  // blend weights alone. A stride of 0 leaves the clip running on its own time.
  return R"({ "name": ")" + name + R"(", "length": )" + std::to_string(length) + R"(, "loop": true, "stride": )" +
         std::to_string(stride) + R"(, "tracks": [ { "node": "Leg", "position": [
             [0, [0, )" +
         std::to_string(y) + R"(, 0]] ] } ] })";
}

// Registers the animation components and the two test components, and gives short access to the
// nodes of the scene built by Scene.
class AnimationTest : public EngineTest {
 protected:
  AnimationTest() {
    auto& registry = Platform::ComponentRegistry::Global();
    Platform::RegisterAnimationComponents(registry);
    // The operation name is what an event's "call" refers to. Without it, content that calls
    // "Hear" would be refused on loading.
    registry.Register<Listener>("Listener").Operation("Hear", &Listener::Hear);
    registry.Register<Look>("Look");
  }

  // The map is taken by value, so the scene can be added to it without changing the caller's
  // files.
  void Load(const std::string& scene, std::map<std::string, std::string> files = {}) {
    files["scenes/Main.json"] = scene;
    engine.SetContent(Content::FromTexts(kBuild, files));
    engine.Start();
  }

  // Building the content has to be enough to raise the error, as the engine is not started. The
  // fallback text matches none of the expected messages, so content wrongly accepted fails the
  // test.
  std::string ErrorOf(const std::string& scene, std::map<std::string, std::string> files = {}) {
    files["scenes/Main.json"] = scene;
    try {
      Content::FromTexts(kBuild, files);
    } catch (const ContentError& e) {
      return e.what();
    }
    return "no error";
  }

  Animator& Cook() { return *engine.Find("Cook")->Get<Animator>(); }
  SceneNode& Leg() { return *engine.Find("Cook/Leg"); }
  Listener& Ears() { return *engine.Find("Cook/Ears")->Get<Listener>(); }
  // Returns a reference, so a test can also clear the list between two stages.
  std::vector<std::string>& Heard() { return Ears().heard; }
};

using Lines = std::vector<std::string>;

// Needs no engine, since sampling is a plain function of keys and time.
TEST(ClipSamplingTest, KeysAreExactAndEasesShapeTheWayBetween) {
  // The first key sits at 0.5 and the last at 2.5, so times 0 and 3 lie outside and take the value
  // of the nearest key.
  const std::vector<ClipKey<Vector3>> linear{{0.5f, {0, 0, 0}}, {1.5f, {10, 0, 0}}, {2.5f, {10, 4, 0}}};
  struct Case {
    float time;
    Vector3 expected;
  };
  for (const Case& c : {Case{0.5f, {0, 0, 0}}, Case{1.5f, {10, 0, 0}}, Case{2.5f, {10, 4, 0}}, Case{0, {0, 0, 0}},
                        Case{3, {10, 4, 0}}, Case{0.75f, {2.5f, 0, 0}}, Case{2, {10, 2, 0}}}) {
    // Exact equality is intended, even between keys: 0.75 is a quarter of the way from 0.5 to 1.5
    // and gives 2.5 with no rounding.
    EXPECT_EQ(Platform::SampleKeys(linear, c.time), c.expected) << "at " << c.time;
  }

  struct EaseCase {
    Ease ease;
    float atHalf;
  };
  // Values half way along a segment of 10: squaring 0.5 gives 2.5, cubing it 1.25, and easing out
  // mirrors the square to 7.5.
  for (const EaseCase& c : {EaseCase{Ease::Linear, 5}, EaseCase{Ease::InQuad, 2.5f}, EaseCase{Ease::OutQuad, 7.5f},
                            EaseCase{Ease::InOutSine, 5}, EaseCase{Ease::InCubic, 1.25f}}) {
    // The ease on a key shapes the segment that starts there, so only the first key needs one.
    const std::vector<ClipKey<Vector3>> eased{{0, {0, 0, 0}, c.ease}, {1, {10, 0, 0}}};
    EXPECT_NEAR(Platform::SampleKeys(eased, 0.5f).x, c.atHalf, 1e-4f) << static_cast<int>(c.ease);
    // Whatever the curve, the last key's value has to come out exactly, not merely close.
    EXPECT_EQ(Platform::SampleKeys(eased, 1).x, 10);
  }

  const std::vector<ClipKey<Quaternion>> turn{{0, Platform::FromEulerDegrees({0, 0, 0})},
                                              {1, Platform::FromEulerDegrees({0, 90, 0})}};
  // Rotations are compared by the angle between them, as one orientation can be written as two
  // opposite quaternions.
  EXPECT_NEAR(Platform::Angle(Platform::SampleKeys(turn, 0.5f), Platform::FromEulerDegrees({0, 45, 0})), 0, 1e-3f);
  EXPECT_EQ(Platform::SampleKeys(turn, 1), turn[1].value);
}

TEST_F(AnimationTest, PlayedClipsPoseTheirNodesExactlyAtKeys) {
  // The clip's own ease is the default for its keys, and the position key at 0.5 replaces it for
  // the segment that follows. A scale may be one number for all three axes or a vector.
  Load(Scene(R"("clips": [ { "name": "Kick", "length": 1, "ease": "InOutSine", "tracks": [
                 { "node": "Leg", "position": [[0, [0, 1, 0]], [0.5, [0, 2, 0], "Linear"], [1, [0, 3, 0]]],
                   "rotation": [[0, [0, 0, 0]], [1, [90, 0, 0]]], "scale": [[0, 1], [0.5, [1, 2, 1]]] } ] } ])"));
  Animator& cook = Cook();
  // An odd position that no key produces, so any posing before Play would show.
  Leg().SetLocalPosition({7, 7, 7});
  cook.Advance(0.25f);
  EXPECT_EQ(Leg().LocalPosition(), Vector3(7, 7, 7)) << "nothing is posed before a clip plays";
  Leg().SetLocalPosition({0, 5, 0});

  cook.Play("Kick");
  cook.Advance(0.5f);
  EXPECT_EQ(Leg().LocalPosition(), Vector3(0, 2, 0));
  EXPECT_EQ(Leg().LocalScale(), Vector3(1, 2, 1));
  // Time 0.75 is the middle of the segment from height 2 to 3.
  cook.Advance(0.25f);
  EXPECT_NEAR(Leg().LocalPosition().y, 2.5f, 1e-5f) << "the key's own ease (Linear) shapes its segment";
  // This runs to 1.25, past the end of a clip that does not loop.
  cook.Advance(0.5f);
  EXPECT_EQ(Leg().LocalPosition(), Vector3(0, 3, 0)) << "a finished clip holds its last pose";
  EXPECT_NEAR(Platform::Angle(Leg().LocalRotation(), Platform::FromEulerDegrees({90, 0, 0})), 0, 1e-3f);
}

TEST_F(AnimationTest, EventsFireOnceAsTheClipTimePassesThem) {
  // The events are listed out of order on purpose: they have to fire by time, not by their place
  // in the content.
  Load(Scene(R"("defaultClip": "Wave", "clips": [ { "name": "Wave", "length": 1, "events": [)" + Hear(1, "end") + "," +
             Hear(0, "start") + "," + Hear(0.5f, "middle") + "] } ]"));
  Animator& cook = Cook();
  EXPECT_EQ(cook.CurrentClip(), "Wave");
  EXPECT_TRUE(Heard().empty()) << "nothing fires before time moves";

  // An advance covers the times from the old one up to but not including the new one. So 0 to 0.5
  // fires the event at 0 and leaves the one at 0.5, and no event can fire twice at a boundary.
  cook.Advance(0.5f);
  EXPECT_EQ(Heard(), Lines{"start"}) << "an event exactly at the new time waits for the next advance";
  cook.Advance(0.25f);
  EXPECT_EQ(Heard(), (Lines{"start", "middle"}));
  // 0.75 + 0.5 goes beyond the length, so the time stops at 1. No later advance would cover the
  // event at 1, so it has to fire here.
  cook.Advance(0.5f);
  EXPECT_EQ(Heard(), (Lines{"start", "middle", "end"})) << "the end of a clip that does not loop fires its last event";
  EXPECT_FALSE(cook.IsPlaying());
  EXPECT_FLOAT_EQ(cook.ClipTime(), 1);
  // The finished clip stays at its end, and further time must not fire the last event again.
  cook.Advance(1);
  EXPECT_EQ(Heard().size(), 3u);

  cook.Play("Wave");
  cook.Advance(0.1f);
  EXPECT_EQ(Heard().back(), "start") << "playing again starts over";
}

TEST_F(AnimationTest, EventsFireInTheFrameWhoseStepPassesThem) {
  // 0.11 and 0.51 lie between frame boundaries, so rounding in the summed frame times cannot move
  // an event to a neighbouring frame.
  Load(Scene(R"("defaultClip": "Wave", "clips": [ { "name": "Wave", "length": 1, "events": [)" + Hear(0.11f, "a") +
             "," + Hear(0.51f, "b") + "] } ]"));
  engine.RunFrames(40);
  // Frames of 1/60 s: frame 7 runs the clip from 0.1 to 0.1167, frame 31 from 0.5 to 0.5167.
  EXPECT_EQ(Heard(), (Lines{"a", "b"}));
  EXPECT_EQ(Ears().frames, (std::vector<long long>{7, 31}));
}

TEST_F(AnimationTest, LoopingClipsFireEveryRoundAcrossTheWrap) {
  Load(Scene(R"("clips": [ { "name": "Walk", "length": 1, "loop": true, "events": [)" + Hear(0.9f, "b") + "," +
             Hear(0.2f, "a") + "] } ]"));
  Animator& cook = Cook();
  EXPECT_EQ(cook.CurrentClip(), "");
  cook.Play("Walk");
  // Stops at 0.8, so only the event at 0.2 has passed.
  cook.Advance(0.8f);
  // Runs from 0.8 to 1.4 in unwrapped time: "b" at 0.9, then the next round's "a" at 1.2, which
  // leaves the clip at 0.4.
  cook.Advance(0.6f);
  EXPECT_EQ(Heard(), (Lines{"a", "b", "a"}));
  EXPECT_NEAR(cook.ClipTime(), 0.4f, 1e-5);

  Heard().clear();
  // From 0.4 to 2.4 the events lie at 0.9, 1.2, 1.9 and 2.2.
  cook.Advance(2);  // a long frame runs two whole rounds' worth of events, in order
  EXPECT_EQ(Heard(), (Lines{"b", "a", "b", "a"}));
  EXPECT_TRUE(cook.IsPlaying());
}

TEST_F(AnimationTest, PlayingAnotherClipFromAnEventDropsTheRestOfTheOldOne) {
  // The first event names no target, so its call goes to a component on the animator's own node,
  // here the Animator itself.
  Load(Scene(R"("clips": [
      { "name": "Jump", "length": 1, "events": [
          { "time": 0.1, "component": "Animator", "call": "Play", "arg": "Land" },)" +
             Hear(0.2f, "late") + R"(] },
      { "name": "Land", "length": 1, "events": [)" +
             Hear(0, "landed") + "] } ]"));
  Animator& cook = Cook();
  cook.Play("Jump");
  // The event at 0.1 switches clips in the middle of the advance. The one at 0.2 is then dropped,
  // and the remaining 0.4 s are not carried over, so Land stands at 0.
  cook.Advance(0.5f);
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ(cook.CurrentClip(), "Land");
  EXPECT_FLOAT_EQ(cook.ClipTime(), 0);
  // Land's event at 0 fires only now that its own time starts to move.
  cook.Advance(0.1f);
  EXPECT_EQ(Heard(), Lines{"landed"});
}

TEST_F(AnimationTest, FramesAdvanceTheClipOnlyWhileTheAnimatorRuns) {
  Load(Scene(R"("defaultClip": "Idle", "clips": [ { "name": "Idle", "length": 2, "loop": true } ])"));
  Animator& cook = Cook();
  // Thirty frames of 1/60 s make the 0.5 s expected below.
  engine.RunFrames(30);
  EXPECT_NEAR(cook.ClipTime(), 0.5f, 1e-4);
  // Another half second of frames passes while the node is inactive, and the clip has to stand
  // still.
  cook.Node().SetActive(false);
  engine.RunFrames(30);
  EXPECT_NEAR(cook.ClipTime(), 0.5f, 1e-4);

  cook.Play("Dance");
  EXPECT_EQ(cook.CurrentClip(), "Idle") << "an unknown clip changes nothing";
  // The mistake is logged once, with the names of both the node and the clip, rather than stopping
  // the game.
  EXPECT_EQ(log.sink().Count("Animator on \"Cook\" has no clip \"Dance\""), 1);
}

TEST_F(AnimationTest, ParametersReadZeroUntilSetAndStartFromContent) {
  Load(Scene(R"("floats": { "speed": 0.5 }, "bools": { "inAir": true })"));
  Animator& cook = Cook();
  EXPECT_FLOAT_EQ(cook.GetFloat("speed"), 0.5f);
  EXPECT_TRUE(cook.GetBool("inAir"));
  // Reading a name that was not set gives 0 or false, so callers need not declare parameters
  // first.
  EXPECT_FLOAT_EQ(cook.GetFloat("lean"), 0);
  EXPECT_FALSE(cook.GetBool("waving"));

  cook.SetFloat("lean", 0.25f);
  cook.SetBool("inAir", false);
  cook.SetBool("waving", true);
  EXPECT_FLOAT_EQ(cook.GetFloat("lean"), 0.25f);
  EXPECT_FALSE(cook.GetBool("inAir"));
  EXPECT_TRUE(cook.GetBool("waving"));
  EXPECT_FLOAT_EQ(cook.GetFloat("waving"), 0) << "floats and bools are separate";
}

// Idle, walk and run placed at speed 0, 0.5 and 1, holding the leg at heights 0, 1 and 3, and more clips.
std::string Locomotion(const std::string& moreClips = "") {
  // Idle has no stride; Walk covers 2 units a round and Run 4, with a clip half as long. Extra
  // clips go right after Run in the list, so moreClips has to start with a comma.
  return R"("clips": [ )" + Hold("Idle", 0) + ", " + Hold("Walk", 1, 2) + ", " + Hold("Run", 3, 4, 0.5f) + moreClips +
         R"( ], "locomotion": { "parameter": "speed", "motions": [ { "clip": "Idle", "at": 0 },
                                { "clip": "Walk", "at": 0.5 }, { "clip": "Run", "at": 1 } ] })";
}

TEST_F(AnimationTest, SpeedBlendsIdleWalkAndRun) {
  Load(Scene(Locomotion()));
  Animator& cook = Cook();
  struct Case {
    float speed, idle, walk, run;
  };
  // Weights go linearly between neighbouring places: 0.1 is a fifth of the way from 0 to 0.5,
  // giving Idle 0.8 and Walk 0.2. Speeds outside the range, such as -1 and 1.5, take the nearest
  // end in full.
  const Case cases[] = {{0, 1, 0, 0}, {0.25f, 0.5f, 0.5f, 0}, {0.5f, 0, 1, 0}, {0.75f, 0, 0.5f, 0.5f},
                        {1, 0, 0, 1}, {1.5f, 0, 0, 1},        {-1, 1, 0, 0},   {0.1f, 0.8f, 0.2f, 0}};
  for (const Case& c : cases) {
    cook.SetFloat("speed", c.speed);
    cook.Advance(1.0f / 60);
    EXPECT_NEAR(cook.Weight("Idle"), c.idle, 1e-5f) << "speed " << c.speed;
    EXPECT_NEAR(cook.Weight("Walk"), c.walk, 1e-5f) << "speed " << c.speed;
    EXPECT_NEAR(cook.Weight("Run"), c.run, 1e-5f) << "speed " << c.speed;
    // Idle adds nothing because it holds the leg at 0: at speed 0.75 the height is 0.5 × 1 + 0.5 ×
    // 3 = 2.
    EXPECT_NEAR(Leg().LocalPosition().y, c.walk * 1 + c.run * 3, 1e-5f) << "the pose is the weighted blend";
  }
}

TEST_F(AnimationTest, SteppingClipsGoRoundOncePerStrideOfGround) {
  Load(Scene(Locomotion()));
  Animator& cook = Cook();
  SceneNode& node = cook.Node();
  // Walks at 1 unit a second along a diagonal: the walk's stride of 2 takes 2 s a round.
  auto walk = [&](float speed, float seconds) {
    // Adding a half before the cast rounds to the nearest whole number, so a product just under 30
    // still gives 30 frames.
    for (int frame = 0; frame < static_cast<int>(seconds * 60 + 0.5f); ++frame) {
      // The x and z parts, 0.6 and 0.8, have length 1 by themselves. The rise of 0.3 must not
      // count as ground covered; if it did, the clip times below would run ahead by more than the
      // tolerance.
      node.SetPosition(node.Position() + Vector3(0.6f, 0.3f, 0.8f) * (speed / 60));
      cook.Advance(1.0f / 60);
    }
  };
  cook.SetFloat("speed", 0.5f);
  cook.Advance(1.0f / 60);  // the first frame only notes where the node stands
  walk(1, 0.5f);
  // Half a unit covered out of a stride of 2 is a quarter of a round.
  EXPECT_NEAR(cook.TimeOf("Walk"), 0.25f, 1e-3f);
  walk(2, 0.5f);
  // At 2 units a second another whole unit passes, half a round more.
  EXPECT_NEAR(cook.TimeOf("Walk"), 0.75f, 1e-3f) << "twice as fast, twice the steps";
  walk(0, 0.5f);
  EXPECT_NEAR(cook.TimeOf("Walk"), 0.75f, 1e-3f) << "standing, the feet stay where they are";
  // One frame at the start and three walks of 30 make 91 frames, about 1.517 s, less one full
  // round.
  EXPECT_NEAR(cook.TimeOf("Idle"), 1.0f / 60 * 91 - 1, 1e-3f) << "a clip without a stride keeps its own time";

  // Between walk and run both step in one phase; the stride is their weighted mean (2 * 0.5 + 4 * 0.5 = 3).
  cook.SetFloat("speed", 0.75f);
  // Standing for a few frames lets the new blend take hold without moving the phase.
  walk(0, 0.1f);
  const float phase = cook.TimeOf("Walk") / 1;
  // Times are divided by each clip's length, 1 for Walk and 0.5 for Run, as the two share a phase
  // and not a time.
  EXPECT_NEAR(cook.TimeOf("Run") / 0.5f, phase, 1e-4f);
  walk(1.5f, 0.5f);
  // 0.75 units over the mean stride of 3 is a quarter of a round. The modulo covers a phase that
  // wraps past 1.
  EXPECT_NEAR(cook.TimeOf("Walk"), std::fmod(phase + 0.25f, 1.0f), 1e-3f);

  // A bigger character steps further.
  cook.strideScale = 2;
  cook.SetFloat("speed", 0.5f);
  const float before = cook.TimeOf("Walk");
  walk(1, 1);
  // The scale doubles Walk's stride to 4, so one unit is again a quarter of a round.
  EXPECT_NEAR(cook.TimeOf("Walk"), std::fmod(before + 0.25f, 1.0f), 1e-3f);

  // A jump across the floor (a spawn, a teleport) is no walk.
  const float held = cook.TimeOf("Walk");
  // Five units in a single frame would be two and a half rounds of steps if they were counted.
  node.SetPosition(node.Position() + Vector3(5, 0, 0));
  cook.Advance(1.0f / 60);
  EXPECT_NEAR(cook.TimeOf("Walk"), held, 1e-6f);
}

TEST_F(AnimationTest, InAirFadesTheHopOverTheLocomotionAndBack) {
  Load(Scene(Locomotion(", " + Hold("Hop", 9)) +
             R"(, "overrides": [ { "when": "inAir", "clip": "Hop", "fade": 0.1 } ])"));
  Animator& cook = Cook();
  cook.SetFloat("speed", 0.5f);
  cook.Advance(0.05f);
  // The weight is exactly 0 while the flag is off, so the override leaves the pose below
  // untouched.
  EXPECT_EQ(cook.Weight("Hop"), 0);
  EXPECT_EQ(Leg().LocalPosition().y, 1);

  cook.SetBool("inAir", true);
  // Half of the 0.1 s fade: the hop's 9 and the walk's 1 meet at 5. The locomotion weights shrink
  // to make room for the hop.
  cook.Advance(0.05f);
  EXPECT_NEAR(cook.Weight("Hop"), 0.5f, 1e-5f);
  EXPECT_NEAR(cook.Weight("Walk"), 0.5f, 1e-5f);
  EXPECT_NEAR(Leg().LocalPosition().y, 5, 1e-4f);
  cook.Advance(0.05f);
  EXPECT_EQ(cook.Weight("Hop"), 1);
  EXPECT_EQ(cook.Weight("Walk"), 0);
  EXPECT_EQ(Leg().LocalPosition().y, 9);
  cook.Advance(0.3f);
  // The hop's time runs from the start of its fade: 0.05 + 0.05 + 0.3.
  EXPECT_NEAR(cook.TimeOf("Hop"), 0.4f, 1e-5f);

  cook.SetBool("inAir", false);
  cook.Advance(0.1f);
  EXPECT_EQ(cook.Weight("Hop"), 0);
  EXPECT_EQ(Leg().LocalPosition().y, 1) << "landed, walking again";
  cook.SetBool("inAir", true);
  cook.Advance(0.02f);
  // Had it gone on from its earlier time, it would read more than 0.4.
  EXPECT_NEAR(cook.TimeOf("Hop"), 0.02f, 1e-5f) << "every hop starts from the clip's beginning";
}

TEST_F(AnimationTest, APlayedClipLiesOverTheChannelsItKeysAndFadesOut) {
  // The cheer keys only rotation and the idle only position, so each check below shows which clip
  // drives which channel.
  Load(Scene(R"("fade": 0.2, "clips": [ )" + Hold("Idle", 1) + R"(,
      { "name": "Cheer", "length": 1, "tracks": [ { "node": "Leg", "rotation": [[0, [0, 0, 90]]] } ] } ],
      "locomotion": { "motions": [ { "clip": "Idle", "at": 0 } ] })"));
  Animator& cook = Cook();
  cook.Play("Cheer");
  // Half of the 0.2 s fade, so the leg is turned through half of the 90 degrees.
  cook.Advance(0.1f);
  EXPECT_NEAR(cook.Weight("Cheer"), 0.5f, 1e-5f);
  EXPECT_NEAR(Platform::Angle(Leg().LocalRotation(), Platform::FromEulerDegrees({0, 0, 45})), 0, 1e-2f);
  cook.Advance(0.4f);
  EXPECT_EQ(cook.Weight("Cheer"), 1);
  EXPECT_EQ(Leg().LocalPosition().y, 1) << "the channels the cheer does not key stay with the idle";
  // Time is now 0.9, with 0.1 s left of a 0.2 s fade, so the weight is half again. The fade out
  // lies inside the clip's length and is not added after it.
  cook.Advance(0.4f);
  EXPECT_NEAR(cook.Weight("Cheer"), 0.5f, 1e-4f) << "fading out before its end";
  // The advance passes the end at 1, and the cheer lets go instead of holding its last pose.
  cook.Advance(0.2f);
  EXPECT_EQ(cook.Weight("Cheer"), 0);
  EXPECT_EQ(Leg().LocalRotation(), Quaternion(1, 0, 0, 0)) << "back to the pose below";
}

// Two animators load one clip file, but only A starts it. If either the clip's node links or its
// play state were shared, B's leg would move or B's listener would hear the call.
TEST_F(AnimationTest, ClipFilesAreSharedAndTheirEventsCallEachCopysOwnNodes) {
  const std::string wave =
      R"({ "length": 1, "tracks": [ { "node": "Leg", "position": [[0, [0, 0, 0]], [1, [0, 4, 0]]] } ],
                                "events": [ { "time": 0.5, "target": "Ears", "component": "Listener", "call": "Hear",
                                              "arg": "wave" } ] })";
  Load(R"({ "nodes": [
      { "name": "A", "components": [ { "type": "Animator", "clips": ["Wave"], "defaultClip": "Wave" } ],
        "children": [ { "name": "Ears", "components": [ { "type": "Listener" } ] }, { "name": "Leg" } ] },
      { "name": "B", "components": [ { "type": "Animator", "clips": ["Wave"] } ],
        "children": [ { "name": "Ears", "components": [ { "type": "Listener" } ] }, { "name": "Leg" } ] } ] })",
       {{"animations/Wave.json", wave}});
  // 45 frames are 0.75 s: past the event at 0.5, and three quarters of the way to height 4.
  engine.RunFrames(45);
  EXPECT_EQ(engine.Find("A/Ears")->Get<Listener>()->heard, Lines{"wave"});
  EXPECT_TRUE(engine.Find("B/Ears")->Get<Listener>()->heard.empty());
  EXPECT_NEAR(engine.Find("A/Leg")->LocalPosition().y, 3, 1e-4f);
  EXPECT_EQ(engine.Find("B/Leg")->LocalPosition().y, 0);
}

TEST_F(AnimationTest, HeadlessAnimatorsLeavePartsThatOnlyShowUnposedButKeepTime) {
  // The leg wears a look only; the clip keys it and fires an event on the animator's own node.
  Load(R"({ "nodes": [ { "name": "Cook", "components": [ { "type": "Listener" }, { "type": "Animator",
              "defaultClip": "Kick", "clips": [ { "name": "Kick", "length": 1, "events": [
                { "time": 0.5, "component": "Listener", "call": "Hear", "arg": "kick" } ],
                "tracks": [ { "node": "Leg", "position": [[0, [0, 1, 0]], [1, [0, 3, 0]]] } ] } ] } ],
            "children": [ { "name": "Leg", "position": [0, 5, 0], "children": [
              { "name": "Shoe", "components": [ { "type": "Look" } ] } ] } ] } ] })");
  Animator& cook = Cook();
  engine.SetHeadless(true);
  // Posed, the leg would be at 1.5 by now; it stays at 5 because the only component below it is a
  // Look.
  cook.Advance(0.25f);
  EXPECT_EQ(Leg().LocalPosition(), Vector3(0, 5, 0)) << "nobody draws and nothing below only shows";
  engine.SetHeadless(false);
  // Time kept running while headless, so this pose is the one for 0.5 rather than for 0.25.
  cook.Advance(0.25f);
  EXPECT_EQ(Leg().LocalPosition(), Vector3(0, 2, 0)) << "with a picture every part is posed";

  engine.SetHeadless(true);
  // Headless again: the leg keeps the height it was last given. This advance is also the one that
  // passes the event at 0.5.
  cook.Advance(0.25f);
  EXPECT_EQ(Leg().LocalPosition(), Vector3(0, 2, 0));
  EXPECT_FLOAT_EQ(cook.ClipTime(), 0.75f);
  EXPECT_EQ(engine.Find("Cook")->Get<Listener>()->heard, Lines{"kick"}) << "events fire all the same";

  // Something the game may read joins below: the pose is worked out again from the next advance.
  engine.Find("Cook/Leg/Shoe")->AddComponent<Listener>();
  cook.Advance(0.125f);
  // At 0.875 the height is 1 + 2 × 0.875 = 2.75. The engine is still headless, so the added
  // Listener alone brings the posing back.
  EXPECT_EQ(Leg().LocalPosition(), Vector3(0, 2.75f, 0));
}

// count keys [t, [0, 0, 0]] at rising times within a clip of length 1.
std::string ManyKeys(int count) {
  std::string keys;
  // Dividing by count + 1.0 keeps the arithmetic in floating point and each time below 1. The keys
  // are therefore valid in themselves, and only their number can be refused.
  for (int i = 0; i < count; ++i) keys += fmt::format("{}[{}, [0, 0, 0]]", i ? ", " : "", i / (count + 1.0));
  return keys;
}

TEST_F(AnimationTest, BadClipsAreContentErrorsNamingTheirPlace) {
  struct Case {
    std::string fields, expected;
  };
  // An opened fragment that each use has to close: it ends just before the list of position keys.
  const std::string leg = R"("tracks": [ { "node": "Leg", "position": )";
  // Each case has one mistake and the part of the message that has to name it. Where a track,
  // event or key is at fault, the expected text includes its index, so a check that reports the
  // wrong element fails.
  const Case cases[] = {
      {R"("clips": [ { "name": "Wave", "length": 1, "events": [)" + Hear(1.5f, "x") + "] } ]", "outside its length"},
      {R"("clips": [ { "name": "Wave", "length": 1 }, { "name": "Wave", "length": 2 } ])",
       "two clips are named \"Wave\""},
      {R"("clips": [ { "name": "Wave" } ])", "/0: a clip needs a \"name\" and a \"length\""},
      {R"("clips": [ { "name": "Wave", "length": 0 } ])", "needs a positive length"},
      {R"("clips": [ { "name": "Wave", "length": 1e30 } ])", "clip \"Wave\" is longer than 3600 s"},
      {R"("clips": [ { "name": "W", "length": 1, )" + leg + "[" + ManyKeys(10001) + "] } ] } ]",
       "/0/tracks/0/position: more than 10000 keys"},
      {R"("clips": [ { "name": "Wave", "length": 1, "speed": 2 } ])", "unknown clip property \"speed\""},
      {R"("clips": [ { "name": "Wave", "length": 1, "stride": 2 } ])", "only a looping clip has a stride"},
      {R"("clips": [ { "name": "Wave", "length": 1, "events": [ { "time": 0, "target": "Ears", "component": "Listener",
            "call": "Shout" } ] } ])",
       "\"Listener\" has no operation \"Shout\""},
      {R"("clips": [ { "name": "Wave", "length": 1, "events": [ { "time": 0, "target": "Nobody", "component": "Listener",
            "call": "Hear", "arg": "x" } ] } ])",
       "clip \"Wave\": /events/0: no node at path \"Nobody\" below \"Cook\""},
      {R"("clips": [ { "name": "Wave", "length": 1, "events": [ { "time": 0, "target": "Leg", "component": "Listener",
            "call": "Hear", "arg": "x" } ] } ])",
       "the node \"Leg\" has no \"Listener\""},
      {R"("clips": [ { "name": "W", "length": 1, )" + leg + R"([[0.5, [0, 0, 0]], [0.5, [0, 1, 0]]] } ] } ])",
       "/0/tracks/0/position/1: keys run in strictly rising time order"},
      {R"("clips": [ { "name": "W", "length": 1, )" + leg + R"([[2, [0, 0, 0]]] } ] } ])",
       "/0/tracks/0/position/0: a key at 2 lies outside the clip's length"},
      {R"("clips": [ { "name": "W", "length": 1, )" + leg + R"([[0, [0, 0, 0], "Wobbly"]] } ] } ])",
       "/0/tracks/0/position/0: unknown ease"},
      {R"("clips": [ { "name": "W", "length": 1, )" + leg + R"([[0, [0, 0]]] } ] } ])",
       "/0/tracks/0/position/0: expected [x, y, z]"},
      {R"("clips": [ { "name": "W", "length": 1, "tracks": [ { "node": "Arm", "rotation": [[0, [0, 0, 0]]] } ] } ])",
       "clip \"W\": /tracks/0: no node at path \"Arm\" below \"Cook\""},
      {R"("clips": [ { "name": "W", "length": 1, "tracks": [ { "node": "Leg", "spin": [] } ] } ])",
       "unknown track property \"spin\""},
      {R"("clips": ["Missing"])", "no animations asset named \"Missing\""},
      {R"("clips": ["Broken"])",
       "animations/Broken.json: /tracks/0/rotation/1: keys run in strictly rising time order"},
      {R"("clips": ["Lost"])", "animations/Lost.json: /tracks/0: no node at path \"Tail\" below \"Cook\""},
      {R"("clips": [ )" + Hold("Idle", 0) + R"( ], "locomotion": { "motions": [ { "clip": "Walk", "at": 0 } ] })",
       "the animator has no clip \"Walk\" to place"},
      {R"("clips": [ )" + Hold("A", 0) + ", " + Hold("B", 0) +
           R"( ], "locomotion": { "motions": [ { "clip": "A", "at": 1 }, { "clip": "B", "at": 0.5 } ] })",
       "motion 1: the places rise strictly"},
      {R"("clips": [ )" + Hold("Idle", 0) + R"( ], "overrides": [ { "when": "inAir", "clip": "Hop" } ])",
       "the animator has no clip \"Hop\" to show"},
  };
  // Both files are well-formed JSON. Broken has two keys at the same time, which is not a strict
  // rise. Lost is refused because "Tail" is looked up below the node that uses the clip.
  const std::map<std::string, std::string> files{
      {"animations/Broken.json",
       R"({ "length": 1, "tracks": [ { "node": "Leg", "rotation": [[0, [0, 0, 0]], [0, [9, 0, 0]]] } ] })"},
      {"animations/Lost.json", R"({ "length": 1, "tracks": [ { "node": "Tail", "scale": [[0, 2]] } ] })"},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf(Scene(c.fields), files);
    // The message has to begin with the scene and the component at fault, even when the mistake is
    // inside a clip file, so the user of that clip can be found too.
    EXPECT_EQ(error.find("scenes/Main.json: /nodes/0/components/0/"), 0u) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error << "\nwanted: " << c.expected;
  }
}

}  // namespace
