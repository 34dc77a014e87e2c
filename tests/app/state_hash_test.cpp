// The state hash a replay is judged by: every part of the game's state it covers moves it, and what only shows
// does not.
#include "app/state_hash.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "app/registration.h"
#include "characters/player.h"
#include "engine/core/content.h"
#include "engine/core/random.h"
#include "engine/core/scene_node.h"
#include "engine/core/time.h"
#include "engine/store/store.h"
#include "flow/level.h"
#include "input/mobile_input.h"
#include "kitchen/pizza_box.h"
#include "kitchen/register.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"
#include "support/engine_test.h"

namespace {

using Platform::Vector3;

class StateHashTest : public EngineTest {
 protected:
  StateHashTest() {
    RegisterGame();
    MobileInput::ResetState();
    Platform::UseStore(store.get());
  }
  ~StateHashTest() override { Platform::UseStore(nullptr); }

  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
};

TEST_F(StateHashTest, EachPartOfTheStateMovesTheHashAndTheCameraDoesNot) {
  // Level 3: two stations with customers queueing at both, and pizzas baked by now.
  store->SetInt("Level.027!4#", 3);
  Platform::Random::Seed(4);
  engine.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
  engine.Start();
  engine.RunSeconds(7);
  auto pizzas = engine.FindComponents<Pizza>();
  auto boxes = engine.FindComponents<PizzaBox>();
  Platform::SceneNode* cook = engine.Find("Cook");
  Slot* queued = nullptr;
  for (Slot* slot : engine.FindComponents<Slot>())
    if (slot->queue.size() >= 2) queued = slot;
  ASSERT_GE(pizzas.size(), 3u) << "the stations' pizzas and a baked one";
  ASSERT_FALSE(boxes.empty());
  ASSERT_TRUE(cook && cook->Get<Player>());
  ASSERT_NE(queued, nullptr) << "a station with two customers queueing";
  ASSERT_TRUE(Level::current && Register::main);

  auto nudge = [](Platform::SceneNode& node) { node.SetPosition(node.Position() + Vector3(0.001f, 0, 0)); };
  auto& clock = Platform::Time::MutableClock();
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"the frame count", [&] { ++clock.frameCount; }},
      {"the game time", [&] { clock.gameTime += 0.001; }},
      {"the random source", [] { Platform::Random::Value(); }},
      {"a pizza's place", [&] { nudge(pizzas.back()->Node()); }},
      {"a pizza taken out of the scene", [&] { pizzas.back()->Node().SetActive(false); }},
      {"a slice of a pizza", [&] { (*pizzas.front()->config)[3] = !(*pizzas.front()->config)[3]; }},
      {"the cook's place", [&] { nudge(*cook); }},
      {"a box's place", [&] { nudge(boxes.front()->Node()); }},
      {"the level number", [] { ++Level::current->number; }},
      {"the level's state", [] { Level::current->state = Level::GameState::Failed; }},
      {"the money", [] { Register::main->Remove(1); }},
      {"the deliveries", [] { Register::main->Add(0); }},
      {"the order of a queue", [&] { std::swap(queued->queue[0], queued->queue[1]); }},
      {"a queue's length", [&] { queued->queue.pop_back(); }},
  };
  // Some changes draw from the random source on the way (the register's shake does): it is set back to one
  // state around every change but its own, so each part is seen moving the hash by itself.
  for (const auto& [part, change] : changes) {
    const bool drawsOnly = std::string_view(part) == "the random source";
    Platform::Random::Seed(9);
    const std::uint64_t before = GameStateHash(engine);
    EXPECT_EQ(GameStateHash(engine), before) << "the same state hashes the same";
    change();
    if (!drawsOnly) Platform::Random::Seed(9);
    EXPECT_NE(GameStateHash(engine), before) << part;
  }

  // What only shows is left out: a replay in a window and one without compare alike.
  const std::uint64_t before = GameStateHash(engine);
  nudge(*engine.Find("Camera"));
  EXPECT_EQ(GameStateHash(engine), before) << "the camera";
}

}  // namespace
