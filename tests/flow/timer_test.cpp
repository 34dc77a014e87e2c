#include "flow/timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/time.h"
#include "engine/render/ui.h"
#include "engine/store/store.h"
#include "flow/components.h"
#include "flow/difficulty.h"
#include "support/engine_test.h"

namespace {

constexpr const char* kMain = R"({ "components": [ { "type": "Loader" } ] })";
// The timer's content amount is replaced by the difficulty's before the first frame.
constexpr const char* kLevel = R"({ "nodes": [
  { "name": "Level", "components": [ { "type": "Difficulty" } ] },
  { "name": "Clock", "components": [ { "type": "UiImage", "fillAmount": 0 },
                                     { "type": "Timer", "amount": 99, "fill": "Clock" } ] } ] })";

// A level whose stored number gives the oven interval; the timer's fill is an image on its own node.
class TimerTest : public EngineTest {
 protected:
  TimerTest() {
    auto& registry = Platform::ComponentRegistry::Global();
    Platform::RegisterUiComponents(registry);
    RegisterFlowComponents(registry);
    Platform::StartupOperations::Clear();
    RegisterFlowStartupOperations();
    Platform::UseStore(store.get());
  }
  ~TimerTest() override {
    Platform::UseStore(nullptr);
    Platform::StartupOperations::Clear();
  }

  // Loads a level of this number and binds the timer's callback list to a recorder of firing frames.
  Timer& Boot(int levelNumber) {
    store->SetInt("Level.027!4#", levelNumber);
    engine.SetContent(Platform::Content::FromTexts(R"({ "scenes": ["Kitchen"] })",
                                                   {{"templates/Main.json", kMain}, {"scenes/Kitchen.json", kLevel}}));
    engine.Start();
    Timer& timer = *engine.Find("Clock")->Get<Timer>();
    timer.OnTimer.Add(timer, "Record", [this](Platform::Component&) { fired.push_back(Frame()); });
    return timer;
  }

  static long long Frame() { return Platform::Time::FrameCount(); }
  float Fill() const { return engine.Find("Clock")->Get<Platform::UiImage>()->FillAmount(); }

  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
  std::vector<long long> fired;
};

TEST_F(TimerTest, FiresEveryOvenIntervalOnTheFirstFrameAtOrAfterIt) {
  Timer& timer = Boot(10);
  engine.RunFrames(1);
  EXPECT_EQ(timer.amount, Difficulty::manager->ovenTimer());
  EXPECT_FLOAT_EQ(timer.amount, 2.7f);

  // 2.7 s is 162 frames at 60 frames per second.
  std::vector<float> fills{Fill()};
  while (Frame() < 500) {
    engine.RunFrames(1);
    fills.push_back(Fill());
  }
  EXPECT_EQ(fired, (std::vector<long long>{162, 324, 486}));
  for (size_t i = 1; i < fills.size(); ++i) {
    const long long frame = static_cast<long long>(i) + 1;
    if (frame % 162 == 0) {
      EXPECT_EQ(fills[i], 0) << "frame " << frame;
      EXPECT_GT(fills[i - 1], 0.99f) << "frame " << frame - 1;
    } else {
      EXPECT_GT(fills[i], fills[i - 1]) << "frame " << frame;
    }
  }
}

TEST_F(TimerTest, DropsThePartOfTheFrameThatOvershotThePeriod) {
  Timer& timer = Boot(1);
  engine.RunFrames(1);
  timer.amount = 0.26f;  // 15.6 frames: each period takes 16, the overshoot is not carried into the next
  engine.RunFrames(63);
  EXPECT_EQ(fired, (std::vector<long long>{16, 32, 48, 64}));
}

// The oven interval falls below zero for very high levels: such a period ends on every frame, so the oven keeps
// baking and the level can still end, rather than the timer idling for ever.
TEST_F(TimerTest, APeriodOfZeroOrLessEndsOnEveryFrameWithAnEmptyFill) {
  Timer& timer = Boot(1);
  for (const float amount : {0.0f, -1.0f, std::nanf("")}) {
    timer.amount = 1;
    engine.RunFrames(30);
    ASSERT_GT(Fill(), 0);
    fired.clear();
    timer.amount = amount;
    engine.RunFrames(5);
    EXPECT_EQ(fired.size(), 5u) << amount;
    if (fired.size() == 5u) {
      EXPECT_EQ(fired.back() - fired.front(), 4) << amount;
    }
    EXPECT_EQ(Fill(), 0) << amount;
  }
}

}  // namespace
