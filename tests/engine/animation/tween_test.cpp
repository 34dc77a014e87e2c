/*
 * Steps a test engine frame by frame and checks what tweens do to node transforms and plain
 * values: when they start and end, where they land, which callbacks run and in what order. Most
 * tests take one path: a Tweens factory returns a handle, chained setters configure it, RunFrames
 * advances it, and the test then reads the target and the handle, which turns false once its tween
 * has ended. Frames last 1/60 s, so expected times are written as frame counts. Callbacks made by
 * the fixture append to one shared event log, so the order of its entries is itself checked.
 */
#include "engine/animation/tween.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/rotation.h"
#include "engine/core/time.h"
#include "support/engine_test.h"

namespace glm {
// googletest finds this overload by argument-dependent lookup, so it has to sit in the vector's
// own namespace; without it, failures would show a vector's raw bytes.
static void PrintTo(const vec3& v, std::ostream* os) { *os << fmt::format("({}, {}, {})", v.x, v.y, v.z); }
}  // namespace glm

namespace Platform {
namespace {

// Compares axis by axis, not by distance, so each component may be off by the full tolerance. A
// NaN component fails, since it is not less than or equal to anything. Returning an
// AssertionResult lets EXPECT_TRUE print both vectors.
testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
  if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), Vector3(tolerance)))) return testing::AssertionSuccess();
  return testing::AssertionFailure() << testing::PrintToString(actual) << " expected "
                                     << testing::PrintToString(expected);
}

// Has no behaviour; it gives tweens a component to be bound to, as opposed to the node that
// carries it.
struct Holder : Component {};

// Helpers shared by the engine-driven tests. The event log lives as long as the fixture, so a test
// that loops over cases or has several phases must clear it in between.
class TweenTest : public EngineTest {
 protected:
  // Creates a new node on each call, even for a repeated name, so loops over cases start from an
  // untouched transform.
  SceneNode& Node(std::string name = "node") { return engine.CreateNode(std::move(name)); }
  // A callback that appends tag to the event log.
  std::function<void()> Note(std::string tag) {
    // The tag is copied into the callback, but the log is reached through this, so the callback
    // must not run after the fixture is gone.
    return [this, tag] { events.push_back(tag); };
  }
  int LiveTweens() { return Tweens::SystemOf(engine).LiveCount(); }

  std::vector<std::string> events;
};

// Inputs outside 0..1 give exactly 0 or 1, but results in between are not clamped: OutBack reaches
// 1.0876975 at half time, and InBack mirrors it at 1 - 1.0876975 = -0.0876975. The end points are
// compared exactly because tweens must land exactly on their end value.
TEST(TweenEaseTest, EasesRunFromExactlyZeroToExactlyOneThroughTheirOwnShape) {
  struct Case {
    Ease ease;
    float atHalf;
  };
  const Case cases[] = {
      {Ease::Linear, 0.5f},        {Ease::InSine, 0.292893f},     {Ease::OutSine, 0.707107f},
      {Ease::InOutSine, 0.5f},     {Ease::InQuad, 0.25f},         {Ease::OutQuad, 0.75f},
      {Ease::InOutQuad, 0.5f},     {Ease::InCubic, 0.125f},       {Ease::OutCubic, 0.875f},
      {Ease::InOutCubic, 0.5f},    {Ease::OutElastic, 1.015625f}, {Ease::InBack, -0.0876975f},
      {Ease::OutBack, 1.0876975f},
  };
  for (const Case& c : cases) {
    const int id = static_cast<int>(c.ease);
    EXPECT_EQ(EaseAt(c.ease, 0), 0) << id;
    EXPECT_EQ(EaseAt(c.ease, 1), 1) << id;
    EXPECT_EQ(EaseAt(c.ease, -0.5f), 0) << id;
    EXPECT_EQ(EaseAt(c.ease, 1.5f), 1) << id;
    EXPECT_NEAR(EaseAt(c.ease, 0.5f), c.atHalf, 1e-5) << id;
  }
  // Tests that set no ease get this curve, which is already at 0.75 at half time.
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST_F(TweenTest, EndsOnTheFirstFrameAtOrAfterDelayPlusDurationOnItsEndValue) {
  struct Case {
    float delay, duration;
    int frames;  // at 60 frames per second
  };
  // Frames are (delay + duration) * 60 rounded up, and at least one: 0.5 + 0.25 s gives 45, 0.31 s
  // is 18.6 frames and so ends on frame 19, and a tween of no length still needs one frame.
  const Case cases[] = {{0, 0.3f, 18}, {0.1f, 0.2f, 18}, {0.5f, 0.25f, 45}, {0, 0.31f, 19}, {0, 0, 1}};
  for (const Case& c : cases) {
    SceneNode& node = Node();
    engine.RunFrames(1);
    // Read between frames: the tween made next first advances in the following frame, so its last
    // frame is this count plus the case's frames.
    const long long started = Time::FrameCount();
    long long completed = 0;
    Tween tween = Tweens::LocalMoveAxisTo(node, TweenAxis::X, 2, c.duration)
                      .SetDelay(c.delay)
                      .SetEase(Ease::Linear)
                      .OnComplete([&] { completed = Time::FrameCount(); });
    // Stops one frame short to show that the tween is not early. For the zero-length case this
    // runs no frame at all, and the tween is still alive and unapplied.
    engine.RunFrames(c.frames - 1);
    EXPECT_TRUE(tween) << c.duration;
    EXPECT_LT(node.LocalPosition().x, 2) << c.duration;
    engine.RunFrames(1);
    EXPECT_FALSE(tween) << c.duration;
    EXPECT_EQ(completed, started + c.frames) << c.duration;
    // Exact on purpose: the last frame must write the end value itself, not an interpolation that
    // overshoots, as 19 frames of a 0.31 s move would.
    EXPECT_EQ(node.LocalPosition(), Vector3(2, 0, 0)) << c.duration;
  }
  EXPECT_EQ(LiveTweens(), 0);
}

// The start value is read when the delay runs out, not when the tween is created. The delay takes
// 30 frames; after 15 + 45 the move is half done, from 2 towards 3, hence 2.5. A start captured at
// creation would give 1.5.
TEST_F(TweenTest, LeavesItsTargetAloneUntilItStartsAndStartsFromTheValueItFindsThen) {
  SceneNode& node = Node();
  Tween tween = Tweens::LocalMoveAxisTo(node, TweenAxis::X, 3, 1).SetDelay(0.5f).SetEase(Ease::Linear);
  node.SetLocalPosition({1, 0, 0});
  engine.RunFrames(15);
  EXPECT_EQ(node.LocalPosition().x, 1);
  node.SetLocalPosition({2, 0, 0});  // still within the delay
  engine.RunFrames(45);              // 0.5 s into the move
  EXPECT_NEAR(node.LocalPosition().x, 2.5f, 1e-4);
}

TEST_F(TweenTest, ATweenStartedDuringAFrameFirstAdvancesInTheNextFrame) {
  struct Starter : Component {
    void OnFrame() override {
      // Node() is the component's own node here, not the fixture's helper. The tween is made
      // inside frame 3 and lasts two frames, so it reads 0 after frame 3, 0.5 after frame 4 and 1
      // after frame 5.
      if (Time::FrameCount() == 3) Tweens::LocalMoveAxisTo(Node(), TweenAxis::X, 1, 2.0f / 60).SetEase(Ease::Linear);
    }
  };
  SceneNode& node = Spawn<Starter>().Node();
  engine.RunFrames(3);
  EXPECT_EQ(node.LocalPosition().x, 0);
  engine.RunFrames(1);
  EXPECT_NEAR(node.LocalPosition().x, 0.5f, 1e-5);
  engine.RunFrames(1);
  EXPECT_EQ(node.LocalPosition().x, 1);
}

TEST_F(TweenTest, UsesTheDefaultEaseUnlessGivenOne) {
  float value = 0;
  // The returned handle is dropped at once, and the tween runs on regardless: the handle does not
  // own it. At half time the default ease gives 0.75, where a linear one would give 0.5.
  Tweens::FloatTo([&] { return value; }, [&](float v) { value = v; }, 1, 1);
  engine.RunFrames(30);
  EXPECT_NEAR(value, EaseAt(kDefaultEase, 0.5f), 1e-4);
}

// The ground position moves evenly while the height makes one arc per jump. With two jumps in 60
// frames, frame 15 is the top of the first hop (a quarter of the way, height 1.5), frame 30
// touches down between the hops, and frame 45 is the second top.
TEST_F(TweenTest, JumpsHopTheirPowerHighAndLandOnTheirEndPoint) {
  struct Case {
    int jumps;
    int frame;  // of 60, one second
    Vector3 expected;
  };
  const Case cases[] = {
      {1, 30, {2, 1.5f, 1}}, {1, 60, {4, 0, 2}},       {2, 15, {1, 1.5f, 0.5f}},
      {2, 30, {2, 0, 1}},    {2, 45, {3, 1.5f, 1.5f}}, {2, 60, {4, 0, 2}},
  };
  for (const Case& c : cases) {
    SceneNode& node = Node();
    Tweens::JumpTo(node, {4, 0, 2}, 1.5f, c.jumps, 1).SetEase(Ease::Linear);
    engine.RunFrames(c.frame);
    EXPECT_TRUE(Near(node.Position(), c.expected)) << c.jumps << " jumps, frame " << c.frame;
  }
  // Repeats the jump with the default ease and compares without tolerance, since the loop above
  // allows small errors.
  SceneNode& node = Node();
  Tweens::JumpTo(node, {4, 0, 2}, 1.5f, 1, 1);
  engine.RunFrames(60);
  EXPECT_EQ(node.Position(), Vector3(4, 0, 2)) << "lands exactly";
}

// Start and end are the same local point, so only the hop shows. Half way it is 0.5 along the
// parent's up, which points to world -x, so the world position is (5 - 0.5, 1, 0).
TEST_F(TweenTest, LocalJumpsHopInTheParentsSpace) {
  SceneNode& hands = Node("hands");
  hands.SetPosition({5, 1, 0});
  hands.SetLocalEulerAngles({0, 0, 90});  // the parent's up is world -x
  SceneNode& pizza = engine.CreateNode("pizza", &hands);
  Tweens::LocalJumpTo(pizza, {0, 0, 0}, 0.5f, 1, 0.5f).SetEase(Ease::Linear);
  engine.RunFrames(15);
  EXPECT_TRUE(Near(pizza.LocalPosition(), {0, 0.5f, 0}));
  EXPECT_TRUE(Near(pizza.Position(), {4.5f, 1, 0}));
  engine.RunFrames(15);
  EXPECT_EQ(pizza.LocalPosition(), Vector3(0, 0, 0));
}

TEST_F(TweenTest, SequenceRunsItsPartsOnOneTimelineAndEndsAtTheLatestEnd) {
  for (float delay : {0.0f, 0.1f}) {
    SceneNode& box = Node("box");
    SceneNode& lid = engine.CreateNode("lid", &box);
    box.SetLocalPosition({0, 0.1f, 0});
    box.SetLocalScale(Vector3(0.01f));
    lid.SetLocalEulerAngles({-40, 0, 0});
    engine.RunFrames(1);
    const long long started = Time::FrameCount();
    long long completed = 0;
    TweenSequence seq = Tweens::Sequence();
    seq.Append(Tweens::LocalMoveAxisTo(box, TweenAxis::X, 0, 0.1f))
        .Append(Tweens::LocalMoveAxisTo(box, TweenAxis::Y, 0.2f, 0.45f))
        .Insert(0.1f, Tweens::ScaleAxisTo(box, TweenAxis::X, 1, 0.225f))
        .Insert(0.1f, Tweens::ScaleAxisTo(box, TweenAxis::Y, 1, 0.45f))
        .Insert(0.4f, Tweens::LocalRotateTo(lid, {180, 0, 0}, 0.25f).SetEase(Ease::InSine))
        .Append(Tweens::LocalMoveAxisTo(box, TweenAxis::X, 0, 0.1f))
        .SetDelay(delay)
        .OnComplete([&] { completed = Time::FrameCount(); });
    // The sequence's own delay is not counted: both passes expect 0.75.
    EXPECT_NEAR(seq.Duration(), 0.75f, 1e-6);

    // Runs to one frame before the scales start: 5 frames without the delay, 11 with it. lround is
    // needed because the float product may fall just below the whole number and be cut down by the
    // cast.
    engine.RunFrames(static_cast<int>(std::lround((delay + 0.1f) * 60)) - 1);
    EXPECT_EQ(box.LocalScale(), Vector3(0.01f)) << "nothing grows before 0.1 s";
    engine.RunFrames(19);  // 0.4 s into the sequence
    // The x scale ends at 0.325 s and is done by now, while the y scale runs until 0.55 s.
    EXPECT_EQ(box.LocalScale().x, 1);
    EXPECT_LT(box.LocalScale().y, 1);
    EXPECT_LT(Angle(lid.LocalRotation(), FromEulerDegrees({-40, 0, 0})), 1e-3f) << "the lid waits for 0.4 s";
    engine.RunFrames(20);
    EXPECT_EQ(completed, 0);
    engine.RunFrames(1);
    EXPECT_EQ(completed, started + std::lround((delay + 0.75f) * 60));
    EXPECT_EQ(box.LocalPosition(), Vector3(0, 0.2f, 0));
    // The z scale keeps its first value, as axis tweens write only their own axis.
    EXPECT_EQ(box.LocalScale(), Vector3(1, 1, 0.01f));
    EXPECT_LT(Angle(lid.LocalRotation(), FromEulerDegrees({180, 0, 0})), 1e-3f);
    EXPECT_FALSE(seq);
  }
}

TEST_F(TweenTest, SequenceDurationIsTheLatestEndOfItsParts) {
  float v = 0;
  // All parts write the same variable, whose value is not checked; only their lengths matter.
  auto part = [&](float duration) { return Tweens::FloatTo([&] { return v; }, [&](float x) { v = x; }, 1, duration); };
  struct Case {
    const char* what;
    std::function<void(TweenSequence&)> build;
    float duration;
  };
  // A part's delay counts towards its end: inserted at 0.2 with a delay of 0.1 and a length of
  // 0.3, it ends at 0.6. An interval at the very end lengthens the sequence as well, although
  // nothing plays in it.
  const Case cases[] = {
      {"inserts out of order", [&](TweenSequence& s) { s.Insert(0.5f, part(0.25f)).Insert(0, part(0.3f)); }, 0.75f},
      {"append after an insert", [&](TweenSequence& s) { s.Insert(0.5f, part(0.25f)).Append(part(0.1f)); }, 0.85f},
      {"interval", [&](TweenSequence& s) { s.Append(part(0.2f)).AppendInterval(0.3f).Append(part(0.1f)); }, 0.6f},
      {"trailing interval", [&](TweenSequence& s) { s.Append(part(0.2f)).AppendInterval(0.3f); }, 0.5f},
      {"part with a delay", [&](TweenSequence& s) { s.Insert(0.2f, part(0.3f).SetDelay(0.1f)); }, 0.6f},
      {"empty", [](TweenSequence&) {}, 0},
  };
  for (const Case& c : cases) {
    TweenSequence seq = Tweens::Sequence();
    c.build(seq);
    EXPECT_NEAR(seq.Duration(), c.duration, 1e-6) << c.what;
    // An empty sequence still lives until the next frame, hence at least 1; with 0 the call below
    // would ask for -1 frames.
    const int frames = std::max(static_cast<int>(std::lround(c.duration * 60)), 1);
    engine.RunFrames(frames - 1);
    EXPECT_TRUE(seq) << c.what;
    engine.RunFrames(1);
    EXPECT_FALSE(seq) << c.what;
  }
}

// The sequence's ease bends the time first and the part's ease is applied to the result. In the
// last case InQuad turns 0.5 into 0.25, and OutQuad of that is 1 - 0.75 * 0.75 = 0.4375; the other
// way round it would be 0.5625.
TEST_F(TweenTest, SequenceEaseMapsTheSequencesTimeAndPartsKeepTheirOwn) {
  struct Case {
    Ease sequence, part;
    float atHalf;
  };
  const Case cases[] = {{Ease::Linear, Ease::Linear, 0.5f},
                        {Ease::InQuad, Ease::Linear, 0.25f},
                        {Ease::OutSine, Ease::Linear, 0.707107f},
                        {Ease::Linear, Ease::OutQuad, 0.75f},
                        {Ease::InQuad, Ease::OutQuad, 0.4375f}};
  for (const Case& c : cases) {
    float value = 0;
    Tweens::Sequence()
        .Append(Tweens::FloatTo([&] { return value; }, [&](float v) { value = v; }, 1, 1).SetEase(c.part))
        .SetEase(c.sequence);
    engine.RunFrames(30);
    EXPECT_NEAR(value, c.atHalf, 1e-4) << static_cast<int>(c.sequence) << "/" << static_cast<int>(c.part);
    engine.RunFrames(30);
    EXPECT_EQ(value, 1);
  }
}

TEST_F(TweenTest, DefaultSequenceEaseIsLinear) {
  float value = 0;
  // The part is made linear so that any curve in the result could only come from the sequence.
  // With kDefaultEase on the sequence, the value would be 0.75.
  Tweens::Sequence().Append(
      Tweens::FloatTo([&] { return value; }, [&](float v) { value = v; }, 1, 1).SetEase(Ease::Linear));
  engine.RunFrames(30);
  EXPECT_NEAR(value, 0.5f, 1e-4);
}

TEST_F(TweenTest, CompleteLandsOnTheEndAndRunsCompletionCallbacksOnly) {
  SceneNode& node = Node();
  Tween move = Tweens::LocalMoveTo(node, {1, 2, 3}, 1).OnComplete(Note("move done")).OnKill(Note("move killed"));
  engine.RunFrames(10);
  move.Complete();
  EXPECT_EQ(node.LocalPosition(), Vector3(1, 2, 3));
  EXPECT_FALSE(move);
  // Calls on a handle whose tween has ended do nothing, which is why the log below holds "move
  // done" once and no "move killed".
  move.Complete();
  move.Kill();
  node.SetLocalPosition({0, 0, 0});
  engine.RunFrames(5);
  EXPECT_EQ(node.LocalPosition(), Vector3(0, 0, 0)) << "a completed tween is gone";

  // A sequence completed before it started: every part starts, lands and completes, in time order.
  SceneNode& other = Node("other");
  TweenSequence seq = Tweens::Sequence();
  // The later part is added first on purpose: the callbacks must follow the times on the timeline,
  // not the order of the calls.
  seq.Insert(0.5f, Tweens::ScaleTo(other, Vector3(2), 0.2f).OnComplete(Note("late part")))
      .Insert(0, Tweens::LocalMoveAxisTo(other, TweenAxis::Y, 4, 0.3f).OnComplete(Note("early part")))
      .SetDelay(1)
      .OnComplete(Note("sequence"))
      .OnKill(Note("sequence killed"));
  seq.Complete();
  EXPECT_EQ(other.LocalScale(), Vector3(2));
  EXPECT_EQ(other.LocalPosition().y, 4);
  EXPECT_EQ(events, (std::vector<std::string>{"move done", "early part", "late part", "sequence"}));
  EXPECT_EQ(LiveTweens(), 0);
}

// Completing a delayed tween, wherever it is on its way (waiting out its delay, or moving), lands it on its end
// value with its callback, and it moves no more.
TEST_F(TweenTest, ADelayedTweenCompletedAtAnyPointLandsOnItsEnd) {
  // The delay takes 30 frames, so 12 is inside it and 40 is 10 frames into the move.
  for (const int framesBefore : {0, 12, 40}) {  // at 60 frames a second: before it starts, in its delay, halfway
    SCOPED_TRACE(testing::Message() << framesBefore << " frames in");
    SceneNode& node = Node();
    int completions = 0;
    Tween tween = Tweens::LocalMoveAxisTo(node, TweenAxis::X, 2, 1).SetDelay(0.5f).OnComplete([&] { ++completions; });
    engine.RunFrames(framesBefore);
    tween.Complete();
    EXPECT_EQ(node.LocalPosition(), Vector3(2, 0, 0));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween);
    node.SetLocalPosition({0, 0, 0});
    // Delay and move together take 90 frames, so 100 would reveal a tween still writing.
    engine.RunFrames(100);
    EXPECT_EQ(node.LocalPosition(), Vector3(0, 0, 0)) << "a completed tween is gone";
    EXPECT_EQ(completions, 1);
  }
}

// At frame 30 the turn has not started, yet its kill callback runs too. Parts report before the
// sequence that holds them, and no completion callback runs.
TEST_F(TweenTest, KillLeavesValuesWhereTheyAreAndRunsOnlyKillCallbacks) {
  SceneNode& node = Node();
  Tween move = Tweens::LocalMoveAxisTo(node, TweenAxis::X, 1, 1).OnComplete(Note("move done")).OnKill(Note("move"));
  TweenSequence seq = Tweens::Sequence();
  seq.Append(Tweens::ScaleTo(node, Vector3(3), 1).OnComplete(Note("scale done")).OnKill(Note("scale")))
      .Append(Tweens::LocalRotateTo(node, {0, 90, 0}, 1).OnKill(Note("turn")))
      .OnComplete(Note("sequence done"))
      .OnKill(Note("sequence"));
  engine.RunFrames(30);
  const Vector3 position = node.LocalPosition(), scale = node.LocalScale();
  move.Kill();
  seq.Kill();
  EXPECT_FALSE(move);
  EXPECT_FALSE(seq);
  engine.RunSeconds(2);
  EXPECT_EQ(node.LocalPosition(), position);
  EXPECT_EQ(node.LocalScale(), scale);
  // The identity rotation, with w first: the killed sequence never reached its turn.
  EXPECT_EQ(node.LocalRotation(), Quaternion(1, 0, 0, 0));
  EXPECT_EQ(events, (std::vector<std::string>{"move", "scale", "turn", "sequence"}));
}

// KillAll matches what a tween is bound to. For the label that is the scale, the alpha bound to it
// and the rise inside the sequence, hence 3; the tween bound to the holder is not counted, though
// that component sits on the label.
TEST_F(TweenTest, KillAllStopsEveryTweenBoundToTheNodeAlsoInsideSequences) {
  for (bool complete : {false, true}) {
    events.clear();
    SceneNode& label = Node("label");
    SceneNode& other = Node("other");
    auto& holder = *label.AddComponent<Holder>();
    float alpha = 0;
    Tweens::ScaleTo(label, Vector3(2), 1).OnComplete(Note("scale done")).OnKill(Note("scale killed"));
    Tweens::FloatTo([&] { return alpha; }, [&](float a) { alpha = a; }, 1, 1, label).OnKill(Note("alpha killed"));
    // Writes the same variable as the tween above, but is bound to the component, so it survives
    // the KillAll on the node.
    Tweens::FloatTo([&] { return alpha; }, [&](float a) { alpha = a; }, 1, 1, holder).OnKill(Note("holder's"));
    TweenSequence seq = Tweens::Sequence();
    seq.Append(Tweens::LocalMoveAxisTo(label, TweenAxis::Y, 1, 1).OnKill(Note("rise killed")))
        .Insert(0, Tweens::LocalMoveAxisTo(other, TweenAxis::Y, 1, 1).SetEase(Ease::Linear))
        .OnComplete(Note("sequence done"));
    engine.RunFrames(6);
    const Vector3 scale = label.LocalScale();

    EXPECT_EQ(Tweens::KillAll(label, complete), 3);
    EXPECT_EQ(Tweens::KillAll(label, complete), 0);
    if (complete) {
      EXPECT_EQ(label.LocalScale(), Vector3(2));
      EXPECT_EQ(alpha, 1);
      // Completing runs no kill callbacks, and of the three tweens only the scale has a completion
      // callback.
      EXPECT_EQ(events, (std::vector<std::string>{"scale done"}));
    } else {
      EXPECT_EQ(label.LocalScale(), scale);
      EXPECT_EQ(events, (std::vector<std::string>{"scale killed", "alpha killed", "rise killed"}));
    }
    // 6 + 24 frames make half of the one-second move, so the other node is at 0.5: losing a part
    // neither stopped nor shifted the sequence.
    engine.RunFrames(24);
    EXPECT_NEAR(other.LocalPosition().y, 0.5f, 1e-4) << "the rest of the sequence goes on";
    EXPECT_TRUE(seq);
    EXPECT_EQ(Tweens::KillAll(holder), 1);
    engine.RunFrames(30);
    EXPECT_EQ(events.back(), "sequence done");
  }
}

TEST_F(TweenTest, DestroyingATargetStopsItsTweensWithoutAnyCallback) {
  SceneNode& doomed = Node("doomed");
  SceneNode& survivor = Node("survivor");
  auto& holder = *survivor.AddComponent<Holder>();
  int writes = 0;
  Tween alone = Tweens::LocalMoveTo(doomed, {5, 0, 0}, 1).OnComplete(Note("alone done")).OnKill(Note("alone killed"));
  Tween bound = Tweens::FloatTo([] { return 0.0f; }, [&](float) { ++writes; }, 1, 1, holder).OnKill(Note("bound"));
  TweenSequence seq = Tweens::Sequence();
  // The doomed node's part would start only at 0.5 s, well after the destruction at frame 10. The
  // whole sequence stops all the same, including the survivor's part that is already moving.
  seq.Append(Tweens::LocalMoveAxisTo(survivor, TweenAxis::X, 1, 1).OnComplete(Note("part done")))
      .Insert(0.5f, Tweens::ScaleTo(doomed, Vector3(2), 1))
      .OnComplete(Note("sequence done"))
      .OnKill(Note("sequence killed"));
  engine.RunFrames(10);
  engine.Destroy(doomed);
  engine.Destroy(holder);
  engine.RunFrames(1);  // both go at the end of this frame
  // Taken only after the frame in which the destruction takes effect, since the tweens may still
  // write during that frame.
  const int writesBefore = writes;
  const Vector3 survivorAt = survivor.LocalPosition();
  EXPECT_FALSE(alone);
  EXPECT_FALSE(bound);
  EXPECT_FALSE(seq) << "a sequence with a destroyed target in it stops";
  // Handles outlive their tweens: using them after the target is gone must do nothing, and the
  // empty log below shows that no callback ran.
  alone.Complete();
  bound.Kill();
  engine.RunSeconds(2);
  EXPECT_EQ(writes, writesBefore);
  EXPECT_EQ(survivor.LocalPosition(), survivorAt);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(LiveTweens(), 0);
}

// Both modes end facing the same way, since 450 is 360 + 90, so only the path tells them apart:
// 7.5 degrees a frame against 1.5. That is why the direction is checked after every frame.
TEST_F(TweenTest, FullAngleRotationTurnsThroughEveryDegreeBeyond360) {
  struct Case {
    TurnMode mode;
    float degreesPerSecond;
  };
  for (const Case& c : {Case{TurnMode::FullAngles, 450}, Case{TurnMode::Shortest, 90}}) {
    SceneNode& node = Node();
    Tweens::LocalRotateTo(node, {0, 450, 0}, 1, c.mode).SetEase(Ease::Linear);
    for (int frame = 1; frame <= 60; ++frame) {
      engine.RunFrames(1);
      const float angle = glm::radians(c.degreesPerSecond * static_cast<float>(frame) / 60);
      ASSERT_TRUE(Near(node.Forward(), {std::sin(angle), 0, std::cos(angle)})) << "frame " << frame;
    }
  }
}

// With the parent turned by 90 degrees, a world rotation of zero means a local one of -90.
TEST_F(TweenTest, WorldRotationTurnsTheWorldRotation) {
  SceneNode& parent = Node("parent");
  parent.SetLocalEulerAngles({0, 90, 0});
  SceneNode& child = engine.CreateNode("child", &parent);
  Tweens::RotateTo(child, {0, 0, 0}, 0.5f);
  engine.RunFrames(30);
  EXPECT_LT(Angle(child.Rotation(), Quaternion(1, 0, 0, 0)), 1e-3f);
  EXPECT_LT(Angle(child.LocalRotation(), FromEulerDegrees({0, -90, 0})), 1e-3f);
}

TEST_F(TweenTest, PunchesSwingOutByThePunchAndEndExactlyWhereTheyStarted) {
  struct Case {
    int vibrato;
    float elasticity;
    float lowest;  // the first swing to the far side: elasticity times the size left
  };
  // The far swing reaches 1 - punch * elasticity * size left. For vibrato 5 the size left is 5/6,
  // giving 1 - 0.5 * 0.3 * 5/6 = 0.875; for vibrato 3 it is 3/4, giving 0.625. With no vibrato or
  // no elasticity the scale does not drop below 1.
  for (const Case& c : {Case{0, 0.5f, 1}, Case{5, 0.3f, 0.875f}, Case{5, 0, 1}, Case{3, 1, 0.625f}}) {
    SceneNode& node = Node();
    Tweens::PunchScale(node, Vector3(0.5f), 0.7f, c.vibrato, c.elasticity).SetEase(Ease::Linear);
    // Starting values outside the range of the swing, so the first frame replaces both.
    float highest = 0, lowest = 10;
    for (int frame = 0; frame < 42; ++frame) {
      engine.RunFrames(1);
      highest = std::max(highest, node.LocalScale().x);
      lowest = std::min(lowest, node.LocalScale().x);
    }
    const std::string what = fmt::format("vibrato {} elasticity {}", c.vibrato, c.elasticity);
    // The tolerance is wide because the scale is seen only once a frame, and a peak can fall
    // between two frames.
    EXPECT_NEAR(highest, 1.5f, 0.005f) << what;
    EXPECT_NEAR(lowest, c.lowest, 0.005f) << what;
    EXPECT_EQ(node.LocalScale(), Vector3(1)) << what;
  }

  SceneNode& body = Node("body");
  const Quaternion start = FromEulerDegrees({0, 30, 0});
  body.SetLocalRotation(start);
  Tweens::PunchRotation(body, {-15, 0, 0}, 0.7f, 5, 0.3f).SetEase(Ease::Linear);
  engine.RunFrames(6);  // the first peak, at 1/7 of the time
  EXPECT_NEAR(Angle(body.LocalRotation(), start), 15, 1e-2);
  // Tilted about the parent's x axis, not the body's own turned one.
  const float tilted = std::cos(glm::radians(30.0f)) * std::sin(glm::radians(15.0f));
  // Tells the two axes apart: a tilt about the body's own x axis would give sin 15 = 0.259 here,
  // while the parent's gives cos 30 * sin 15 = 0.224.
  EXPECT_NEAR((body.LocalRotation() * Vector3(0, 0, 1)).y, tilted, 1e-4);
  engine.RunFrames(36);
  EXPECT_LT(Angle(body.LocalRotation(), start), 1e-3f);
}

TEST_F(TweenTest, ValueTweensReadThroughTheGetterAndWriteThroughTheSetter) {
  float f = 0.9f;
  Vector3 v{1, 1, 1};
  Color c{1, 0, 0, 1};
  Color faded{0.2f, 0.4f, 0.6f, 1};
  Tweens::FloatTo([&] { return f; }, [&](float x) { f = x; }, 0, 0.5f).SetEase(Ease::Linear);
  Tweens::VectorTo([&] { return v; }, [&](Vector3 x) { v = x; }, {3, 1, -1}, 0.5f).SetEase(Ease::Linear);
  Tweens::ColorTo([&] { return c; }, [&](Color x) { c = x; }, {0, 0, 1, 0}, 0.5f).SetEase(Ease::Linear);
  Tweens::AlphaTo([&] { return faded; }, [&](Color x) { faded = x; }, 0, 0.5f).SetEase(Ease::Linear);
  engine.RunFrames(15);
  EXPECT_NEAR(f, 0.45f, 1e-5);
  EXPECT_TRUE(Near(v, {2, 1, 0}));
  EXPECT_TRUE(glm::all(glm::lessThan(glm::abs(c - Color(0.5f, 0, 0.5f, 0.5f)), Color(1e-5f))));
  EXPECT_NEAR(faded.a, 0.5f, 1e-5);
  // The fade has to read the colour again on each frame and replace only its alpha; writing back a
  // colour remembered from the start would undo this change.
  faded.r = 0.9f;  // someone else changes the colour meanwhile: the fade keeps it
  engine.RunFrames(15);
  EXPECT_EQ(f, 0);
  EXPECT_EQ(v, Vector3(3, 1, -1));
  EXPECT_EQ(c, Color(0, 0, 1, 0));
  EXPECT_EQ(faded, Color(0.9f, 0.4f, 0.6f, 0));
}

TEST_F(TweenTest, AValueTweenKeepsASharedOwnerAliveUntilItEnds) {
  struct Material {
    float alpha = 0.9f;
  };
  auto material = std::make_shared<Material>();
  const std::weak_ptr<Material> watch = material;
  // The callbacks hold a plain pointer, so only the owner passed as the last argument keeps the
  // material alive.
  Material* m = material.get();
  Tween fade = Tweens::FloatTo([m] { return m->alpha; }, [m](float a) { m->alpha = a; }, 0, 0.5f, material)
                   .SetDelay(0.1f)
                   .OnKill(Note("killed"))
                   .OnComplete(Note("done"));
  material.reset();
  engine.RunFrames(20);
  // Fatal on failure, because the next line reads through the plain pointer.
  ASSERT_FALSE(watch.expired());
  EXPECT_LT(m->alpha, 0.9f);
  fade.Kill();
  // The owner is released by Kill itself, with no further frame needed.
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(events, (std::vector<std::string>{"killed"}));
}

TEST_F(TweenTest, CallbacksMayStopAndStartTweens) {
  SceneNode& node = Node();
  SceneNode& late = Node("late");
  Tween a = Tweens::LocalMoveAxisTo(node, TweenAxis::X, 1, 0.1f);
  Tween b = Tweens::LocalMoveAxisTo(node, TweenAxis::Y, 1, 1).OnKill(Note("b killed"));
  Tween c = Tweens::LocalMoveAxisTo(node, TweenAxis::Z, 1, 1).OnComplete(Note("c done"));
  Tween started;
  // Runs inside the engine's update and changes the set of tweens from there: it ends itself,
  // kills one, completes another and starts a new one. The final KillAll must neither report b or
  // c again nor touch the new tween, which belongs to another node.
  a.OnComplete([&] {
    a.Kill();
    b.Kill();
    c.Complete();
    started = Tweens::LocalMoveAxisTo(late, TweenAxis::X, 1, 2.0f / 60).SetEase(Ease::Linear);
    Tweens::KillAll(node);
  });
  engine.RunFrames(6);
  EXPECT_EQ(events, (std::vector<std::string>{"b killed", "c done"}));
  EXPECT_EQ(node.LocalPosition().z, 1);
  EXPECT_EQ(late.LocalPosition().x, 0) << "a tween started in a callback waits for the next frame";
  engine.RunFrames(2);
  EXPECT_EQ(late.LocalPosition().x, 1);

  // A part's callback killing its own sequence stops the later parts.
  events.clear();
  SceneNode& box = Node("box");
  TweenSequence seq = Tweens::Sequence();
  // Moves from 0 to 0, so this part serves only as a 0.1 s timer for its callback. The callback
  // refers to the sequence's handle, which has to outlive the run.
  seq.Append(Tweens::LocalMoveAxisTo(box, TweenAxis::X, 0, 0.1f).OnComplete([&] { seq.Kill(); }))
      .Append(Tweens::LocalMoveAxisTo(box, TweenAxis::Y, 5, 0.1f).OnKill(Note("second killed")))
      .OnKill(Note("sequence killed"));
  engine.RunSeconds(1);
  // The first part has already completed, so only the second one and then the sequence report
  // being killed.
  EXPECT_EQ(events, (std::vector<std::string>{"second killed", "sequence killed"}));
  EXPECT_EQ(box.LocalPosition().y, 0);
}

// Time spent paused does not count: 15 frames before and 15 after make up the 0.5 s, whatever lies
// between. A paused tween stays alive but is not playing; an ended one is neither.
TEST_F(TweenTest, APausedTweenHoldsUntilPlayed) {
  float value = 0;
  Tween tween = Tweens::FloatTo([&] { return value; }, [&](float v) { value = v; }, 1, 0.5f).SetEase(Ease::Linear);
  EXPECT_TRUE(tween.IsPlaying());
  engine.RunFrames(15);
  tween.Pause();
  EXPECT_FALSE(tween.IsPlaying());
  engine.RunFrames(30);
  EXPECT_NEAR(value, 0.5f, 1e-5);
  EXPECT_TRUE(tween);
  tween.Play();
  engine.RunFrames(14);
  EXPECT_TRUE(tween.IsPlaying());
  engine.RunFrames(1);
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(tween.IsPlaying());
}

TEST_F(TweenTest, ASequenceOnlyTakesTweensThatHaveNotStarted) {
  float v = 0;
  auto part = [&] { return Tweens::FloatTo([&] { return v; }, [&](float x) { v = x; }, 1, 0.2f); };
  TweenSequence taken = Tweens::Sequence();
  Tween inTaken = part();
  taken.Append(inTaken);
  TweenSequence running = Tweens::Sequence();
  running.Append(part());
  Tween started = part();
  // One frame is enough to start the tweens and sequences made above, which the cases below depend
  // on.
  engine.RunFrames(1);
  struct Case {
    const char* what;
    std::function<void()> place;
  };
  const Case cases[] = {
      {"already in a sequence", [&] { Tweens::Sequence().Append(inTaken); }},
      {"already advanced", [&] { Tweens::Sequence().Append(started); }},
      {"into a started sequence", [&] { running.Append(part()); }},
      {"into itself",
       [] {
         TweenSequence s = Tweens::Sequence();
         s.Append(s);
       }},
      {"into its own part",
       [&] {
         // Both sequences are new and have not advanced, so the refusal comes from the nesting
         // alone: inner is already part of outer and cannot contain it as well.
         TweenSequence inner = Tweens::Sequence();
         TweenSequence outer = Tweens::Sequence();
         outer.Append(inner);
         inner.Append(outer);
       }},
  };
  for (const Case& c : cases) EXPECT_THROW(c.place(), std::logic_error) << c.what;
}

TEST_F(TweenTest, SequencesNest) {
  SceneNode& node = Node();
  TweenSequence inner = Tweens::Sequence();
  inner.Append(Tweens::LocalMoveAxisTo(node, TweenAxis::X, 1, 0.2f)).AppendInterval(0.1f);
  TweenSequence outer = Tweens::Sequence();
  outer.Append(inner).Append(Tweens::LocalMoveAxisTo(node, TweenAxis::X, 3, 0.2f)).OnComplete(Note("done"));
  EXPECT_NEAR(outer.Duration(), 0.5f, 1e-6);
  // The inner sequence lasts 0.3 s with its interval, so the second move starts at frame 18, one
  // after this. It ends at 0.5 s, which is frame 17 + 13 = 30.
  engine.RunFrames(17);
  EXPECT_EQ(node.LocalPosition().x, 1) << "the second move waits for the inner interval";
  engine.RunFrames(13);
  EXPECT_EQ(node.LocalPosition().x, 3);
  EXPECT_EQ(events, (std::vector<std::string>{"done"}));
}

}  // namespace
}  // namespace Platform
