/*
 * Runs the loader, level and difficulty together in a headless engine and follows a level number
 * from the store, through scene loading and play, to the number written back when the level ends.
 * Most tests boot with a stored number, end the level through Level::current, then tap to trigger
 * the reload. The results are read from the in-memory store, the log and the engine's count of
 * scene loads, so a step that runs twice is noticed as well as one that is skipped.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/content.h"
#include "engine/core/time.h"
#include "engine/store/store.h"
#include "flow/difficulty.h"
#include "flow/difficulty_curve.h"
#include "flow/level.h"
#include "flow/loader.h"
#include "flow_test.h"
#include "foundation/channels.h"
#include "input/mobile_input.h"

namespace {

// The tests write and read this key directly, so it must be the same one Loader::LevelNumber
// reads.
constexpr const char* kLevelKey = "Level.027!4#";

class LevelFlowTest : public FlowTest {
 protected:
  // The boot arrangement of the game's content: a "Main" template with the channel, the tracker and the
  // loader, and one level scene that starts in play.
  void Boot(int storedLevel = 0) {
    // Zero means leave the key absent, which is how a first run looks. A stored 0 therefore can't
    // be set up through Boot; the test of unplayable numbers writes it to the store itself.
    if (storedLevel) store->SetInt(kLevelKey, storedLevel);
    engine.SetContent(Platform::Content::FromTexts(
        R"({ "scenes": ["Kitchen"] })", {{"templates/Main.json", kMainTemplate},
                                         {"scenes/Kitchen.json", R"({ "nodes": [ { "name": "Level", "components": [
              { "type": "Level", "state": "Playing" }, { "type": "Difficulty" } ] } ] })"}}));
    engine.Start();
    engine.RunFrames(2);
  }

  // The extra frames give the tap time to be noticed and a resulting scene load time to finish
  // before anything is checked.
  void TapAndSettle() {
    input.Tap({500, 500});
    engine.RunFrames(4);
  }
};

TEST_F(LevelFlowTest, StartUpLoadsMainThenTheLevelAndComputesItsDifficulty) {
  // Clears the rate first, so the 60 expected below can only have been set during this boot.
  Platform::Time::SetTargetFrameRate(0);
  Boot();
  EXPECT_EQ(Platform::Time::TargetFrameRate(), 60) << "the loader asks the frame loop for 60 frames a second";
  const auto lines = log.sink().Messages();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Loading Main");
  EXPECT_EQ(lines[1], "Loading");
  EXPECT_EQ(lines[2], "Setting difficulty for: 1");
  EXPECT_EQ(lines[3], "matchProb: 0");
  // The fallback is 0, so reading -1 proves that the key was really written.
  EXPECT_EQ(store->GetInt("checkpoint", 0), -1) << "the loading step writes the checkpoint back";
  EXPECT_FALSE(store->HasKey(kLevelKey)) << "the level number is only written when a level ends";
  ASSERT_TRUE(Level::current);
  EXPECT_EQ(Level::current->state, Level::GameState::Playing);
  EXPECT_EQ(Level::current->number, 1);
  EXPECT_EQ(Difficulty::manager->targetPizza(), 1);
  EXPECT_EQ(engine.SceneLoadCount(), 1) << "the level's scene loads once";
}

// Ending a level takes effect once: after the first Finish, the second Finish and the Fail change
// nothing. Starting from 7, a repeated Finish that counted would leave 9 in the store, or raise
// the event and the log line twice.
TEST_F(LevelFlowTest, FinishingStoresTheNextLevelOnceAndATapLoadsItExactlyOnce) {
  Boot(7);
  int finished = 0;
  Channel::Subscribe("Level.Finished",
                     Response::Of(&finished, [&finished](const std::optional<Payload>&) { ++finished; }));
  Level::current->Finish();
  Level::current->Finish();
  Level::current->Fail();
  EXPECT_EQ(store->GetInt(kLevelKey), 8);
  EXPECT_EQ(store->GetInt("checkpoint", 0), -1);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(log.sink().Count("FINISHED"), 1);
  EXPECT_EQ(log.sink().Count("FAILED"), 0);
  EXPECT_EQ(Level::current->state, Level::GameState::Finished);

  const int loads = engine.SceneLoadCount();
  // Drops the boot's messages so that the count below covers only the reload.
  log.sink().Clear();
  TapAndSettle();
  EXPECT_EQ(engine.SceneLoadCount(), loads + 1);
  EXPECT_EQ(Level::current->number, 8);
  EXPECT_EQ(Level::current->state, Level::GameState::Playing);
  EXPECT_EQ(log.sink().Count("Setting difficulty for: 8"), 1);
  // Level 7 has a capacity of 2 and level 8 has 3, so this shows that the difficulty was computed
  // anew for the loaded level.
  EXPECT_EQ(Difficulty::manager->ovenCapacity(), 3);
}

TEST_F(LevelFlowTest, FailingStoresTheSameLevelAndTapsOnlyCountAfterTheEnd) {
  Boot(5);
  const int loads = engine.SceneLoadCount();
  TapAndSettle();
  EXPECT_EQ(engine.SceneLoadCount(), loads) << "a tap while playing does nothing";
  Level::current->Fail();
  EXPECT_EQ(store->GetInt(kLevelKey), 5);
  EXPECT_EQ(log.sink().Count("FAILED"), 1);
  TapAndSettle();
  EXPECT_EQ(engine.SceneLoadCount(), loads + 1);
  EXPECT_EQ(Level::current->number, 5);
}

TEST_F(LevelFlowTest, ALevelEndedBeforePlayIgnoresTheEnding) {
  Boot();
  // Boot leaves the level in play, so the state is moved back by hand. Because no level number was
  // stored either, the key's absence afterwards proves that neither ending wrote one.
  Level::current->state = Level::GameState::Started;
  Level::current->Finish();
  Level::current->Fail();
  EXPECT_FALSE(store->HasKey(kLevelKey));
  EXPECT_EQ(log.sink().Count("FINISHED") + log.sink().Count("FAILED"), 0);
}

TEST_F(LevelFlowTest, ASecondLiveLoaderRemovesItselfAndADisabledOneOnlyRegisters) {
  Boot(3);
  const int loads = engine.SceneLoadCount();
  Platform::Ref<Loader> first = Loader::loader;
  // Keeps the node rather than the component: the second loader destroys itself within the next
  // frame, while its node stays and can still be asked for one.
  auto& second = engine.CreateNode("second").AddComponent<Loader>()->Node();
  engine.RunFrames(1);
  EXPECT_EQ(Loader::loader.get(), first.get());
  EXPECT_EQ(second.Get<Loader>(), nullptr) << "the second loader destroyed itself";

  // The registered loader has to go first, otherwise the third would be a duplicate like the
  // second.
  engine.Destroy(first->Node());
  engine.RunFrames(1);
  // Disabled before it is attached, so it is never live on a node, not even for a moment.
  // Ownership then moves to the node and only the plain pointer is kept for the comparison.
  auto disabled = std::make_unique<Loader>();
  disabled->SetEnabled(false);
  Loader* registered = static_cast<Loader*>(engine.CreateNode("third").AddComponent(std::move(disabled)));
  engine.RunFrames(2);
  EXPECT_EQ(Loader::loader.get(), registered);
  EXPECT_EQ(Loader::LevelNumber(), 3);
  EXPECT_EQ(engine.SceneLoadCount(), loads) << "a disabled loader loads nothing";
}

TEST_F(LevelFlowTest, SceneIndexFollowsTheLevelNumberModuloTheSceneCount) {
  // Three scenes: level L plays scene L mod 3.
  const char* build = R"({ "scenes": ["A", "B", "C"] })";
  const char* level = R"({ "nodes": [ { "name": "Level", "components": [ { "type": "Level" } ] } ] })";
  const char* main = R"({ "components": [ { "type": "Channel" }, { "type": "MobileInput" }, { "type": "Loader" } ] })";
  struct Case {
    int level, scene;
  };
  // 1 mod 3 = 1 plays B, 3 mod 3 = 0 wraps round to A, and 5 mod 3 = 2 plays C.
  for (const Case c : {Case{1, 1}, Case{3, 0}, Case{5, 2}}) {
    // Each case gets a fresh engine, while the store is shared, so the number must be stored
    // before Start reads it.
    Platform::Engine local;
    store->SetInt(kLevelKey, c.level);
    local.SetContent(Platform::Content::FromTexts(
        build,
        {{"scenes/A.json", level}, {"scenes/B.json", level}, {"scenes/C.json", level}, {"templates/Main.json", main}}));
    local.Start();
    EXPECT_EQ(local.CurrentSceneIndex(), c.scene) << "level " << c.level;
  }
}

// A stored number that is no playable level would have no difficulty (level 0 has no stations at all) or no
// oven pace: it is kept aside with a warning and level 1 is played.
TEST_F(LevelFlowTest, AStoredLevelThatCannotBePlayedIsSetAsideAndLevelOnePlays) {
  // The values cover zero, a negative number and the first number past the upper limit.
  for (const int stored : {0, -5, DifficultyCurve::MaxPlayableLevel() + 1}) {
    SCOPED_TRACE(stored);
    store->SetInt(kLevelKey, stored);
    log.sink().Clear();
    EXPECT_EQ(Loader::LevelNumber(), 1);
    // Removing the key is what keeps the second read below silent, since an absent key simply
    // means level 1.
    EXPECT_FALSE(store->HasKey(kLevelKey));
    ASSERT_EQ(log.sink().Lines().size(), 1u);
    EXPECT_EQ(log.sink().Lines().front().level, Platform::LogLevel::Warning);
    EXPECT_NE(log.sink().Lines().front().message.find(fmt::format("got {}", stored)), std::string::npos);
    // Read again, the level is simply 1: one warning per bad value.
    EXPECT_EQ(Loader::LevelNumber(), 1);
    EXPECT_EQ(log.sink().Lines().size(), 1u);
  }
  // Finishing the last playable level stores it again rather than a level past it.
  Boot(DifficultyCurve::MaxPlayableLevel());
  // An ordinary finish stores number + 1, which here would be rejected at the next read and send
  // the player back to level 1.
  Level::current->Finish();
  EXPECT_EQ(store->GetInt(kLevelKey), DifficultyCurve::MaxPlayableLevel());
}

// Reads of the level number hold in any arrangement: with no loader at all, and after the loader is gone.
TEST_F(LevelFlowTest, TheLevelNumberCanBeReadWithoutALiveLoader) {
  store->SetInt(kLevelKey, 12);
  engine.SetContent(Platform::Content::FromTexts(
      R"({ "scenes": ["Kitchen"] })",
      {{"scenes/Kitchen.json", R"({ "nodes": [ { "name": "Main", "components": [ { "type": "Channel" } ] },
          { "name": "Level", "components": [ { "type": "Level", "state": "Playing" } ] } ] })"}}));
  // Builds the scene directly instead of calling Start, so no Main template with a loader is
  // needed. The scene brings its own node with the Channel.
  Platform::Content::Of(engine).BuildScene(engine, 0);
  engine.RunFrames(1);
  EXPECT_EQ(Level::current->number, 12);
  Level::current->Finish();
  EXPECT_EQ(store->GetInt(kLevelKey), 13);
}

}  // namespace
