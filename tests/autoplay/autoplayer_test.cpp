// Whole levels of the real kitchen, played by the autoplayer through scripted touches only.
#include "autoplay/autoplayer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/failure_report.h"
#include "app/options.h"
#include "app/registration.h"
#include "app/session.h"
#include "engine/core/content.h"
#include "engine/core/random.h"
#include "engine/store/store.h"
#include "flow/difficulty.h"
#include "flow/level.h"
#include "input/mobile_input.h"
#include "kitchen/counter.h"
#include "kitchen/oven.h"
#include "kitchen/register.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"
#include "support/engine_test.h"

namespace {

constexpr const char* kLevelKey = "Level.027!4#";

class AutoplayerTest : public EngineTest {
 protected:
  AutoplayerTest() {
    RegisterGame();
    MobileInput::ResetState();
    Platform::UseStore(store.get());
  }
  ~AutoplayerTest() override { Platform::UseStore(nullptr); }

  // Runs frames with the autoplayer until the predicate holds or the game time runs out.
  template <class Until>
  bool Play(Autoplayer& autoplayer, double seconds, Until until) {
    for (long long frame = 0; frame < seconds * 60; ++frame) {
      if (until()) return true;
      autoplayer.Think();
      engine.StepFrame(1.0f / 60.0f);
    }
    return until();
  }

  // Pizzas on the rack; empty entries are free places.
  static long OnRack(const Oven& oven) {
    return std::count_if(oven.products.begin(), oven.products.end(), [](const auto& p) { return bool(p); });
  }

  // Starts `level` with the game's content and lets its one oven bake `pizzas` pizzas that nobody fetches, for a
  // kitchen to be staged on. Null when the level has no single oven or the bakes do not come.
  Oven* StartWithBakes(int level, long pizzas) {
    store->SetInt(kLevelKey, level);
    Platform::Random::Seed(3);
    engine.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
    engine.Start();
    engine.RunFrames(2);
    const auto ovens = engine.FindComponents<Oven>();
    if (ovens.size() != 1) return nullptr;
    Oven* oven = ovens.front();
    for (int frame = 0; frame < 60 * 30 && OnRack(*oven) < pizzas; ++frame) engine.StepFrame(1.0f / 60.0f);
    return OnRack(*oven) == pizzas ? oven : nullptr;
  }

  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
};

TEST_F(AutoplayerTest, FromAnEmptyStoreItWinsLevelOneAndATapStartsLevelTwo) {
  Platform::Random::Seed(7);
  engine.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
  engine.Start();
  Autoplayer autoplayer(input);
  ASSERT_TRUE(Play(autoplayer, 120, [&] { return !autoplayer.Results().empty(); })) << "level 1 did not end";
  const LevelResult& first = autoplayer.Results().front();
  EXPECT_EQ(first.level, 1);
  EXPECT_TRUE(first.finished);
  EXPECT_EQ(first.delivered, 1);
  EXPECT_EQ(log.sink().Count("Packing!"), 1);
  EXPECT_EQ(store->GetInt(kLevelKey), 2);

  const int loads = engine.SceneLoadCount();
  ASSERT_TRUE(Play(autoplayer, 5, [&] { return Level::current && Level::current->number == 2; }))
      << "the tap after the end did not start the next level";
  engine.RunFrames(2);
  EXPECT_EQ(engine.SceneLoadCount(), loads + 1) << "one tap, one reload";
  EXPECT_EQ(Level::current->state, Level::GameState::Playing);
  EXPECT_EQ(Counter::manager->slots.size(), 2u);
  const auto ovens = engine.FindComponents<Oven>();
  ASSERT_EQ(ovens.size(), 1u);
  EXPECT_EQ(ovens.front()->products.size(), 2u);
}

// A kitchen staged one slice from failing: three stations that each lack only place 3, and two pizzas on the
// three-place rack that fit none of them. Binning either fails the level at once; leaving both costs nothing,
// since the rack still has room for the next bake, which may bring the slice a station needs.
TEST_F(AutoplayerTest, OneSliceFromFailingItLeavesPizzasThatFitNowhereOnARackWithRoom) {
  Oven* const baking = StartWithBakes(14, 2);
  ASSERT_NE(baking, nullptr) << "no oven with two pizzas baked";
  Oven& oven = *baking;
  ASSERT_EQ(oven.products.size(), 3u);
  ASSERT_EQ(Counter::manager->slots.size(), 3u);
  for (const auto& slot : Counter::manager->slots) slot->pizza->SetSlices(SliceConfig::Make(0xF7));
  // The newer one has one slice, the older two: binning the newer costs least if the older is taken for lost.
  unsigned places = 0x10;
  for (const auto& pizza : oven.products)
    if (pizza) {
      pizza->SetSlices(SliceConfig::Make(places));
      places = 0x60;
    }
  Register::main->Remove(static_cast<unsigned>(-Register::kFailBalance) - 2);
  ASSERT_EQ(Register::main->Money(), Register::kFailBalance + 2);

  Autoplayer autoplayer(input);
  int fetches = 0;
  autoplayer.decide = [&](const std::vector<Autoplayer::Option>& options, size_t chosen) {
    if (options[chosen].pizza && !options[chosen].station) ++fetches;
    return chosen;
  };
  // Until the next bake fills the free place.
  Play(autoplayer, 10, [&] { return OnRack(oven) == 3 || Level::current->state != Level::GameState::Playing; });
  EXPECT_EQ(OnRack(oven), 3) << "a pizza left the rack, or the level ended, before the next bake";
  EXPECT_EQ(fetches, 0);
  EXPECT_EQ(Register::main->Money(), Register::kFailBalance + 2);
}

// Four stations, of which only the two nearest a delivery are played out. A slice that fits three of them
// belongs where it brings a station among those two, not on the one it leaves furthest from full.
TEST_F(AutoplayerTest, WithFourStationsASliceGoesWhereItBringsAStationNearADelivery) {
  Oven* const oven = StartWithBakes(28, 1);
  ASSERT_NE(oven, nullptr) << "no oven with a pizza baked";
  const auto& slots = Counter::manager->slots;
  ASSERT_EQ(slots.size(), 4u);
  // Place 4 fits the second, third and fourth stations. On the second it leaves three places open; on the third
  // or the fourth, two, beside the first station that lacks one.
  const unsigned masks[] = {0xFE, 0xA6, 0xAE, 0xA7};
  for (size_t i = 0; i < slots.size(); ++i) slots[i]->pizza->SetSlices(SliceConfig::Make(masks[i]));
  for (const auto& pizza : oven->products)
    if (pizza) pizza->SetSlices(SliceConfig::Make(0x10));

  Autoplayer autoplayer(input);
  const Slot* putOn = nullptr;
  bool put = false;
  autoplayer.decide = [&](const std::vector<Autoplayer::Option>& options, size_t chosen) {
    const bool carrying = options.back().pizza != nullptr;
    if (carrying && !put && (*options[chosen].pizza->config)[4]) {
      putOn = options[chosen].station;
      put = true;
    }
    return chosen;
  };
  Play(autoplayer, 10, [&] { return put; });
  ASSERT_TRUE(put) << "the bot never carried the slice";
  const auto station = std::find_if(slots.begin(), slots.end(), [&](const auto& slot) { return slot.get() == putOn; });
  EXPECT_TRUE(station == slots.begin() + 2 || station == slots.begin() + 3)
      << (station == slots.end() ? std::string("binned")
                                 : "put on station " + std::to_string(station - slots.begin() + 1));
}

// A store file of this test process alone (other runs of the suite may share the temporary folder).
std::filesystem::path TemporaryStore(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("eightslices-" + name + "-" + std::to_string(getpid()) + ".db");
}

// Removes a store file with the log and shared-memory files beside it.
void RemoveStore(const std::filesystem::path& file) {
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}

// The command line: three levels in a row, for each of twenty seeds, with the game's own log lines per level
// and per delivery, the progress lines, and the next level stored at the end.
class AutoplaySeedTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(AutoplaySeedTest, PlaysLevelsOneToThree) {
  const unsigned seed = GetParam();
  const auto file = TemporaryStore("autoplay-" + std::to_string(seed));
  Platform::ScopedLogCapture log;
  const int status = RunSession(ParseOptions(
      {"--headless", "--autoplay", "--levels", "3", "--seed", std::to_string(seed), "--store", file.string()}));
  EXPECT_EQ(status, 0);
  const auto& sink = log.sink();
  EXPECT_EQ(sink.Count("FINISHED"), 3);
  EXPECT_EQ(sink.Count("FAILED"), 0);
  EXPECT_EQ(sink.Count("slotCount: 1") + sink.Count("slotCount: 2"), 3);
  EXPECT_EQ(sink.Count("counterLength: 1") + sink.Count("counterLength: 2"), 3);
  EXPECT_EQ(sink.Count("Packing!"), 1 + 1 + 5) << "one pack per delivery (targets 1, 1 and 5)";
  EXPECT_EQ(sink.Count("Done... Sending!"), 1 + 1 + 5);
  int progress = 0;
  for (const auto& line : sink.Messages())
    if (line.rfind("autoplay: level ", 0) == 0) ++progress;
  EXPECT_EQ(progress, 3);
  EXPECT_EQ(Platform::Store::Open(file)->GetInt(kLevelKey), 4);
  RemoveStore(file);
}

INSTANTIATE_TEST_SUITE_P(AnySeed, AutoplaySeedTest, ::testing::Range(1u, 21u));

TEST(AutoplaySessionTest, TimeRunningOutBeforeTheLevelsEndExitsWithThree) {
  const auto file = TemporaryStore("autoplay-timeout");
  Platform::ScopedLogCapture log;
  EXPECT_EQ(RunSession(ParseOptions(
                {"--headless", "--autoplay", "--levels", "1", "--seconds", "5", "--store", file.string()})),
            3);
  RemoveStore(file);
}

// A kitchen whose pizzas the cook cannot pick up (they are not on the layer "Pizza"): the full oven throws them
// away and charges for them until the level is lost, and the lost level ends the run with status 3.
TEST(AutoplaySessionTest, ALostLevelExitsWithThreeAndSaysWhichLevel) {
  namespace fs = std::filesystem;
  const fs::path content = fs::temp_directory_path() / ("eightslices-untakeable-" + std::to_string(getpid()));
  fs::remove_all(content);
  fs::copy(EIGHTSLICES_CONTENT_DIR, content, fs::copy_options::recursive);
  const fs::path pizza = content / "templates" / "Pizza.json";
  std::string text;
  {
    std::ifstream in(pizza);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string layer = R"("layer": "Pizza")";
  ASSERT_NE(text.find(layer), std::string::npos);
  text.replace(text.find(layer), layer.size(), R"("layer": "Default")");
  std::ofstream(pizza, std::ios::trunc) << text;

  const auto file = TemporaryStore("autoplay-lost");
  Platform::ScopedLogCapture log;
  FailureCapture failures;
  EXPECT_EQ(RunSession(ParseOptions({"--headless", "--autoplay", "--levels", "1", "--seconds", "120", "--content",
                                     content.string(), "--store", file.string()})),
            3);
  EXPECT_EQ(log.sink().Count("FAILED"), 1);
  ASSERT_EQ(failures.Lines().size(), 1u);
  EXPECT_NE(failures.Lines().front().find("autoplay: level 1 failed"), std::string::npos) << failures.Lines().front();
  RemoveStore(file);
  fs::remove_all(content);
}

}  // namespace
