/*
 * Tests the animator: clips whose events call operations on other components, playback over time,
 * parameters, and the errors reported for bad clips. A scene is put together as JSON text with a
 * listening node and an animated one, and the listener records each call, so the order of events
 * can be compared as a list of words. Most playback tests call Advance directly to control the
 * exact clip time; one lets engine frames do it. Bad clips are caught while the content is read,
 * so those cases never start the engine.
 */
#include "platform/animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content.h"
#include "platform/engine.h"
#include "support/engine_test.h"

using Platform::Animator;
using Platform::Component;
using Platform::Content;
using Platform::ContentError;

namespace {

// The component that clip events call in these tests.
struct Listener : Component {
  PLATFORM_COMPONENT_NAME("Listener")
  std::vector<std::string> heard;
  // Calls are kept in order and repeats are kept too, so an event that fires twice shows up twice.
  void Hear(const std::string& what) { heard.push_back(what); }
};

const char* kBuild = R"({ "scenes": ["Main"] })";

// An animated node "Cook" with the given Animator fields, and a "Ears" node that events can call.
std::string Scene(const std::string& animatorFields) {
  // The animated node comes second and the Animator is its only component, so errors in its clips
  // are reported under /nodes/1/components/0. Changing the order of the nodes would break the test
  // of bad clips.
  return R"({ "nodes": [ { "name": "Ears", "components": [ { "type": "Listener" } ] },
                         { "name": "Cook", "components": [ { "type": "Animator", )" +
         animatorFields + " } ] } ] }";
}

std::string Hear(float time, const std::string& what) {
  // to_string writes six decimals, so 0.5 becomes 0.500000. The text is pasted in without escaping
  // and must not contain quotes or backslashes.
  return R"({ "time": )" + std::to_string(time) +
         R"(, "target": "Ears", "component": "Listener", "call": "Hear", "arg": ")" + what + "\" }";
}

class AnimationTest : public EngineTest {
 protected:
  AnimationTest() {
    auto& registry = Platform::ComponentRegistry::Global();
    // The types have to be registered before scene text is read, since clip events are checked
    // against the operations a component type offers.
    Platform::RegisterAnimationComponents(registry);
    registry.Register<Listener>("Listener").Operation("Hear", &Listener::Hear);
  }

  void Load(const std::string& scene) {
    engine.SetContent(Content::FromTexts(kBuild, {{"scenes/Main.json", scene}}));
    engine.Start();
  }

  std::string ErrorOf(const std::string& scene) {
    try {
      // Reading the content is enough to raise the error, so no engine is involved. The fallback
      // text contains none of the expected parts, so a case that raises no error fails its checks.
      Content::FromTexts(kBuild, {{"scenes/Main.json", scene}});
    } catch (const ContentError& e) {
      return e.what();
    }
    return "no error";
  }

  // Needs Load first, because the result of Find is used without a check.
  Animator& Cook() { return *engine.Find("Cook")->Get<Animator>(); }
  std::vector<std::string>& Heard() { return engine.Find("Ears")->Get<Listener>()->heard; }
};

using Lines = std::vector<std::string>;

TEST_F(AnimationTest, EventsFireOnceAsTheClipTimePassesThem) {
  // The events are listed as end, start, middle on purpose: they must fire by time and not in the
  // order they are written.
  Load(Scene(R"("defaultClip": "Wave", "clips": [ { "name": "Wave", "length": 1, "events": [)" + Hear(1, "end") + "," +
             Hear(0, "start") + "," + Hear(0.5f, "middle") + "] } ]"));
  Animator& cook = Cook();
  EXPECT_EQ(cook.CurrentClip(), "Wave");
  EXPECT_TRUE(Heard().empty()) << "nothing fires before time moves";

  // An advance covers the old time but not the new one. From 0 to 0.5 it fires the event at 0 and
  // leaves the one at 0.5, which goes off in the next step from 0.5 to 0.75.
  cook.Advance(0.5f);
  EXPECT_EQ(Heard(), Lines{"start"}) << "an event exactly at the new time waits for the next advance";
  cook.Advance(0.25f);
  EXPECT_EQ(Heard(), (Lines{"start", "middle"}));
  // 0.75 + 0.5 would be 1.25, but the clip stops at its length of 1. No later advance would reach
  // the event at exactly 1, so it fires now.
  cook.Advance(0.5f);
  EXPECT_EQ(Heard(), (Lines{"start", "middle", "end"})) << "the end of a clip that does not loop fires its last event";
  EXPECT_FALSE(cook.IsPlaying());
  EXPECT_FLOAT_EQ(cook.ClipTime(), 1);
  cook.Advance(1);
  EXPECT_EQ(Heard().size(), 3u);

  // Playing the clip that is already current still sets its time back to 0, so the event at 0
  // fires a second time.
  cook.Play("Wave");
  cook.Advance(0.1f);
  EXPECT_EQ(Heard().back(), "start") << "playing again starts over";
}

TEST_F(AnimationTest, LoopingClipsFireEveryRoundAcrossTheWrap) {
  Load(Scene(R"("clips": [ { "name": "Walk", "length": 1, "loop": true, "events": [)" + Hear(0.9f, "b") + "," +
             Hear(0.2f, "a") + "] } ]"));
  Animator& cook = Cook();
  EXPECT_EQ(cook.CurrentClip(), "");
  cook.Play("Walk");
  cook.Advance(0.8f);
  // From 0.8 to 1.4: "b" fires at 0.9, the clip wraps at 1, "a" fires at 0.2 of the next round,
  // and the time ends at 0.4.
  cook.Advance(0.6f);
  EXPECT_EQ(Heard(), (Lines{"a", "b", "a"}));
  EXPECT_NEAR(cook.ClipTime(), 0.4f, 1e-5);

  Heard().clear();
  cook.Advance(2);  // a long frame runs two whole rounds' worth of events, in order
  EXPECT_EQ(Heard(), (Lines{"b", "a", "b", "a"}));
  EXPECT_TRUE(cook.IsPlaying());
}

TEST_F(AnimationTest, PlayingAnotherClipFromAnEventDropsTheRestOfTheOldOne) {
  // The first event of Jump starts Land through the Animator's own Play operation, so the current
  // clip changes while Advance is still working through events.
  Load(Scene(R"("clips": [
      { "name": "Jump", "length": 1, "events": [
          { "time": 0.1, "target": "Cook", "component": "Animator", "call": "Play", "arg": "Land" },)" +
             Hear(0.2f, "late") + R"(] },
      { "name": "Land", "length": 1, "events": [)" +
             Hear(0, "landed") + "] } ]"));
  Animator& cook = Cook();
  cook.Play("Jump");
  cook.Advance(0.5f);
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ(cook.CurrentClip(), "Land");
  // The 0.4 s left of this advance is not passed on to Land. Its event at 0 therefore has to wait
  // for the next call.
  EXPECT_FLOAT_EQ(cook.ClipTime(), 0);
  cook.Advance(0.1f);
  EXPECT_EQ(Heard(), Lines{"landed"});
}

TEST_F(AnimationTest, FramesAdvanceTheClipOnlyWhileTheAnimatorRuns) {
  Load(Scene(R"("defaultClip": "Idle", "clips": [ { "name": "Idle", "length": 2, "loop": true } ])"));
  Animator& cook = Cook();
  // 30 frames are about half a second. The same number runs again after the node is switched off,
  // and the clip time must not move.
  engine.RunFrames(30);
  EXPECT_NEAR(cook.ClipTime(), 0.5f, 1e-4);
  cook.Node().SetActive(false);
  engine.RunFrames(30);
  EXPECT_NEAR(cook.ClipTime(), 0.5f, 1e-4);

  // The clip playing now has to survive a wrong name; the only trace is one line in the log.
  cook.Play("Dance");
  EXPECT_EQ(cook.CurrentClip(), "Idle") << "an unknown clip changes nothing";
  EXPECT_EQ(log.sink().Count("Animator on \"Cook\" has no clip \"Dance\""), 1);
}

TEST_F(AnimationTest, ParametersReadZeroUntilSetAndStartFromContent) {
  // There are no clips here, so parameters can be used without one. Both kinds can start with
  // values from content.
  Load(Scene(R"("floats": { "speed": 0.5 }, "bools": { "inAir": true })"));
  Animator& cook = Cook();
  EXPECT_FLOAT_EQ(cook.GetFloat("speed"), 0.5f);
  EXPECT_TRUE(cook.GetBool("inAir"));
  EXPECT_FLOAT_EQ(cook.GetFloat("lean"), 0);
  EXPECT_FALSE(cook.GetBool("waving"));

  cook.SetFloat("lean", 0.25f);
  cook.SetBool("inAir", false);
  cook.SetBool("waving", true);
  EXPECT_FLOAT_EQ(cook.GetFloat("lean"), 0.25f);
  EXPECT_FALSE(cook.GetBool("inAir"));
  EXPECT_TRUE(cook.GetBool("waving"));
  // The name was set as a bool just above, so reading it as a float must give the unset value and
  // not 1.
  EXPECT_FLOAT_EQ(cook.GetFloat("waving"), 0) << "floats and bools are separate";
}

TEST_F(AnimationTest, BadClipsAreContentErrors) {
  struct Case {
    std::string clips, expected;
  };
  // Each row pairs a clip list with a part of the message it must cause. The last two rows show
  // that events are checked at load time as well: the operation must exist on the component type
  // and the target node must be in the scene, so such mistakes do not wait until the event fires.
  const Case cases[] = {
      {R"([ { "name": "Wave", "length": 1, "events": [)" + Hear(1.5f, "x") + "] } ]", "outside its length"},
      {R"([ { "name": "Wave", "length": 1 }, { "name": "Wave", "length": 2 } ])", "two clips are named \"Wave\""},
      {R"([ { "name": "Wave" } ])", "a clip needs a \"name\" and a \"length\""},
      {R"([ { "name": "Wave", "length": 0 } ])", "needs a positive length"},
      {R"([ { "name": "Wave", "length": 1, "speed": 2 } ])", "unknown clip property \"speed\""},
      {R"([ { "name": "Wave", "length": 1, "events": [ { "time": 0, "target": "Ears", "component": "Listener",
            "call": "Shout" } ] } ])",
       "\"Listener\" has no operation \"Shout\""},
      {R"([ { "name": "Wave", "length": 1, "events": [ { "time": 0, "target": "Nobody", "component": "Listener",
            "call": "Hear", "arg": "x" } ] } ])",
       "no node at path \"Nobody\""},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf(Scene(R"("clips": )" + c.clips));
    // The message must also say where the mistake is, not only what it is. The path leads to the
    // clips of the second node.
    EXPECT_NE(error.find("/nodes/1/components/0/clips"), std::string::npos) << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error << "\nwanted: " << c.expected;
  }
}

}  // namespace
