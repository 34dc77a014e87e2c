/*
 * Checks how a station takes in pizzas, packs a complete one, gets paid for it and serves its
 * queue. The tests build stations, carried pizzas and queued customers, then step the engine clock
 * and look at the state between steps. A pizza reaches a station either through Validate and Put,
 * where it merges only after its flight, or through Combine, which skips the flight so that
 * packing starts at a known moment. Timed effects are checked shortly before and shortly after
 * they are due, since they happen on a frame and not at an exact second.
 */
#include "kitchen/slot.h"

#include <gtest/gtest.h>

#include "characters/customer.h"
#include "engine/core/rotation.h"
#include "engine/core/time.h"
#include "kitchen/counter.h"
#include "kitchen/pizza_box.h"
#include "kitchen/raise_then_dissolve.h"
#include "kitchen/register.h"
#include "pizza/pizza.h"
#include "support/engine_test.h"
#include "support/kitchen_builders.h"

using KitchenBuilders::AddWired;
using KitchenBuilders::Bits;
using KitchenBuilders::FlashingBits;
using KitchenBuilders::MakePizza;
using KitchenBuilders::MakeRegister;
using KitchenBuilders::MakeStation;
using KitchenBuilders::ShownBits;
using Platform::Vector3;

namespace {

// Places 0 to 6 are filled, so only a pizza with place 7 alone completes it without a collision.
constexpr unsigned kAllButLast = 0b01111111u;
// The two halves share no place and together fill all eight: 0b00001111 | 0b11110000 = 0xFF.
constexpr unsigned kFirstHalf = 0b00001111u;
constexpr unsigned kSecondHalf = 0b11110000u;

class SlotTest : public EngineTest {
 protected:
  // A customer waiting at the station; its own start-up (picking a line) does not run.
  Customer& Queue(Slot& station) {
    Platform::SceneNode& node = engine.CreateNode("Customer");
    Platform::SceneNode& order = engine.CreateNode("Order", &node);
    Customer& customer = AddWired<Customer>(
        node,
        [&](Customer& c) {
          c.station = &station;
          c.order = &order;
        },
        /*enabled=*/false);
    // The order of the calls is the order of the queue: the customer queued first gets index 0 and
    // is served first.
    station.queue.emplace_back(&customer);
    return customer;
  }

  // A carried pizza a unit beside the station, so that its flight takes 0.2 s.
  Pizza& Carried(const Slot& station, unsigned bits) {
    Pizza& pizza = MakePizza(engine, bits);
    pizza.Node().SetPosition(station.position() + Vector3(1, 1, 0));
    return pizza;
  }

  // Runs frames until t seconds after the moment of the call to StartClock.
  void StartClock() { start = Platform::Time::GameTime(); }
  // The time is counted from StartClock, not from the previous call: RunTo(0.28f) and then
  // RunTo(0.32f) runs only about 0.04 s more. Calls must therefore come after StartClock and with
  // rising times.
  void RunTo(float t) { engine.RunSeconds(t - (Platform::Time::GameTime() - start)); }

  Counter& counter = AddWired<Counter>(
      engine.CreateNode("Counter"), [](Counter&) {}, /*enabled=*/false);
  Register& money = MakeRegister(engine);
  float start = 0;
};

TEST_F(SlotTest, StartUpStraightensThePizzaRestsTheBoxAndRegistersOnlyStations) {
  Slot& first = MakeStation(engine, {0, 0, 0});
  first.Node().SetRotation(Platform::FromEulerDegrees({0, 90, 0}));
  first.box->Node().SetLocalScale(Vector3(1));
  // This slot exists in the scene but must not appear in counter.slots, which is why the size
  // expected below is 2 and not 3.
  engine.CreateNode("bin").AddComponent<Slot>();  // no pizza, no box
  Slot& second = MakeStation(engine, {0, 0, -2});
  engine.RunFrames(1);

  EXPECT_LT(Platform::Angle(first.pizza->Node().Rotation(), Platform::Quaternion(1, 0, 0, 0)), 0.01f);
  EXPECT_EQ(first.box->Node().LocalScale(), Vector3(0.01f)) << "the box is put at rest";
  ASSERT_EQ(counter.slots.size(), 2u);
  EXPECT_EQ(counter.slots[0], &first);
  EXPECT_EQ(counter.slots[1], &second);
}

TEST_F(SlotTest, ValidateAcceptsOnlyAPizzaThatFitsAndFlashesTheCollidingPlacesOnBoth) {
  struct Case {
    unsigned station, added;
    bool accepted;
    unsigned flashing;
  };
  // 0b011 & 0b1100 is 0, so the first pair fits. 0b011 & 0b110 is 0b010, so the second is refused
  // and only place 1 flashes, on both pizzas.
  const Case cases[] = {{0b011u, 0b1100u, true, 0}, {0b011u, 0b110u, false, 0b010u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "station " << c.station << ", added " << c.added);
    Slot& station = MakeStation(engine, {0, 0, 0}, c.station);
    Pizza& added = Carried(station, c.added);
    engine.RunFrames(1);
    // Flashes left over from an earlier try are cancelled where the places no longer collide.
    station.pizza->Slices()[0]->Overlap(true);
    added.Slices()[3]->Overlap(true);

    EXPECT_EQ(station.Validate(added), c.accepted);
    EXPECT_EQ(FlashingBits(added), c.flashing);
    EXPECT_EQ(FlashingBits(*station.pizza), c.flashing);
    EXPECT_EQ(Bits(*station.pizza->config), c.station) << "validating changes nothing";
  }
}

TEST_F(SlotTest, TwoFlightsValidatedAgainstTheSameStationPizzaBothMergeOnLanding) {
  Slot& station = MakeStation(engine, {0, 0, 0}, 0b11u);
  Pizza& first = Carried(station, 0b1100u);
  // Both carried pizzas fill place 3, but neither collides with the station's 0b11. Validation
  // looks at what lies on the station now, not at pizzas on their way, so both pass and the union
  // is 0b11111.
  Pizza& second = Carried(station, 0b11000u);
  engine.RunFrames(1);
  ASSERT_TRUE(station.Validate(first));
  ASSERT_TRUE(station.Validate(second));
  const Platform::Ref<Pizza> firstRef = first, secondRef = second;
  first.Put(station);
  // Three frames are about 0.05 s, so the first pizza is still in its 0.2 s flight when the second
  // one sets off.
  engine.RunFrames(3);
  second.Put(station);
  engine.RunSeconds(0.4f);

  EXPECT_EQ(Bits(*station.pizza->config), 0b11111u);
  EXPECT_EQ(ShownBits(*station.pizza), 0b11111u);
  EXPECT_FALSE(firstRef) << "a merged pizza is destroyed";
  EXPECT_FALSE(secondRef);
}

TEST_F(SlotTest, ABusyBoxRefusesEveryPutWithoutFlashing) {
  Slot& station = MakeStation(engine, {0, 0, 0}, 0b1u);
  Pizza& fits = Carried(station, 0b10u);
  Pizza& collides = Carried(station, 0b1u);
  engine.RunFrames(1);
  station.box->Pack();
  EXPECT_FALSE(station.Validate(fits));
  // This pizza would collide at place 0, so the missing flash shows that the busy box is checked
  // before the places are compared.
  EXPECT_FALSE(station.Validate(collides));
  EXPECT_EQ(FlashingBits(collides), 0u);
  EXPECT_EQ(FlashingBits(*station.pizza), 0u);
}

TEST_F(SlotTest, ACompletedPizzaWithNobodyWaitingIsNotPackedAndRefusesMore) {
  Slot& station = MakeStation(engine, {0, 0, 0}, kAllButLast);
  Pizza& last = Carried(station, 0b10000000u);
  engine.RunFrames(1);
  last.Put(station);
  // Long enough for the 0.2 s flight and for a whole packing run, so a pack that started by
  // mistake would show in the checks below.
  engine.RunSeconds(1.5f);

  EXPECT_EQ(station.pizza->config->Count(), 8u);
  EXPECT_FALSE(station.box->packing());
  EXPECT_EQ(log.sink().Count("Packing!"), 0);
  EXPECT_EQ(money.Money(), 0);
  EXPECT_FALSE(station.Validate(Carried(station, 0b1u)));
}

TEST_F(SlotTest, PackingPaysLabelsThenServesTheFirstCustomerWhenTheBoxCloses) {
  Slot& station = MakeStation(engine, {0, 0, 0}, kFirstHalf);
  Customer& first = Queue(station);
  Customer& second = Queue(station);
  Pizza& completing = MakePizza(engine, kSecondHalf);
  engine.RunFrames(1);
  const Platform::TextLabel3D& label = *station.value->label;

  // Combine merges at once, without a flight, so time 0 of the checks below is the moment the box
  // starts packing.
  station.Combine(completing);
  StartClock();
  EXPECT_TRUE(station.box->packing());

  RunTo(0.28f);
  EXPECT_FALSE(label.IsShown());
  RunTo(0.32f);
  ASSERT_TRUE(label.IsShown());
  EXPECT_EQ(label.text, "+$20");
  EXPECT_EQ(Vector3(label.color), Vector3(RaiseThenDissolve::green));
  EXPECT_EQ(money.Money(), 0);
  RunTo(0.37f);
  // The money arrives after the label: at 0.32 s the label is up and the total is still 0, at 0.37
  // s it is 20.
  EXPECT_EQ(money.Money(), 20);
  EXPECT_EQ(money.Delivered(), 1);

  RunTo(0.73f);
  EXPECT_EQ(station.pizza->config->Count(), 8u) << "emptied only when the box has closed";
  EXPECT_EQ(station.IndexInQueue(first), 0);
  RunTo(0.77f);
  EXPECT_EQ(station.pizza->config->Count(), 0u);
  EXPECT_EQ(ShownBits(*station.pizza), 0u);
  EXPECT_EQ(log.sink().Count("Done... Sending!"), 1);
  EXPECT_EQ(station.IndexInQueue(first), -1);
  EXPECT_EQ(first.stateMachine.ToString(), "GoAway");
  EXPECT_EQ(station.IndexInQueue(second), 0);
  EXPECT_NE(second.stateMachine.ToString(), "GoAway");

  // The station's pizza is empty by now, so place 0 cannot collide and a refusal can only come
  // from the box.
  Pizza& next = Carried(station, 0b1u);
  RunTo(1.23f);
  EXPECT_FALSE(station.Validate(next)) << "refused while the box flies off";
  RunTo(1.27f);
  EXPECT_TRUE(station.Validate(next));
  EXPECT_EQ(money.Delivered(), 1);
}

TEST_F(SlotTest, APackWhoseQueueEmptiedStillEmptiesAndSendsButServesNobody) {
  Slot& station = MakeStation(engine, {0, 0, 0}, kFirstHalf);
  Customer& customer = Queue(station);
  Pizza& completing = MakePizza(engine, kSecondHalf);
  engine.RunFrames(1);
  station.Combine(completing);
  StartClock();
  RunTo(0.5f);
  // At 0.5 s the pack is already paid for but the box is not closed yet, so the queue is empty
  // when the time to serve comes.
  station.Leave(customer);
  RunTo(0.8f);
  EXPECT_EQ(station.pizza->config->Count(), 0u);
  EXPECT_EQ(log.sink().Count("Done... Sending!"), 1);
  EXPECT_NE(customer.stateMachine.ToString(), "GoAway");
}

TEST_F(SlotTest, AFlightLandingOnAPizzaAlreadyBeingPackedIsNotPaidTwice) {
  Slot& station = MakeStation(engine, {0, 0, 0}, kFirstHalf);
  Queue(station);
  Customer& second = Queue(station);
  Pizza& completing = Carried(station, kSecondHalf);
  // Place 4 is also in the second half. It passes Validate only because both checks run before
  // either pizza lands.
  Pizza& late = Carried(station, 0b10000u);
  engine.RunFrames(1);
  ASSERT_TRUE(station.Validate(completing));
  ASSERT_TRUE(station.Validate(late));
  completing.Put(station);
  // The first flight takes 0.2 s, so packing has run for about 0.1 s here. The late pizza lands
  // about 0.3 s into it, well before the box closes at about 0.75 s.
  engine.RunSeconds(0.3f);
  late.Put(station);  // lands while the box grows around the complete pizza
  engine.RunSeconds(2);

  EXPECT_EQ(money.Money(), 20);
  EXPECT_EQ(money.Delivered(), 1);
  EXPECT_EQ(station.IndexInQueue(second), 0) << "one pizza serves one customer";
}

}  // namespace
