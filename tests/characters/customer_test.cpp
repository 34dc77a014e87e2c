/*
 * Drives customers through picking a station, queueing, showing an order, being served and
 * leaving, a few engine frames at a time. The fixture creates a Channel and a Counter first;
 * Station then adds a Slot that ends up in counter->slots, and MakeCustomer adds a customer that
 * picks among those slots. Tests compare a station's queue with the customer's state name, place
 * and order marker, since these have to change together. Waiting customers affect one another
 * through the "Queue.Changed" broadcast. Customers made without a body stay where they were put,
 * so steering and queue places can be checked apart from physics.
 */
#include "characters/customer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "characters/components.h"
#include "characters/crowd_maker.h"
#include "characters/player.h"
#include "engine/core/content.h"
#include "engine/physics/physics.h"
#include "engine/store/store.h"
#include "flow/difficulty.h"
#include "flow/loader.h"
#include "foundation/channels.h"
#include "kitchen/counter.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"
#include "pizza/slice_config.h"
#include "support/engine_test.h"

using Platform::SceneNode;
using Platform::Vector3;

namespace {

std::string StateOf(const Customer& customer) { return customer.stateMachine.ToString(); }

// Flattens the queue into raw pointers in standing order, so a test can compare members and order
// in a single equality. The static_cast holds only while every entry is a Customer, which is true
// of the entries these tests create.
std::vector<Customer*> Queue(const Slot& station) {
  std::vector<Customer*> out;
  for (const auto& c : station.queue) out.push_back(static_cast<Customer*>(c.get()));
  return out;
}

// An in-memory store installed for one test.
struct StoreScope {
  // The default member initializer of store runs before this body, so the database is already open
  // when it is handed over.
  StoreScope() { Platform::UseStore(store.get()); }
  // A destructor body runs before the members are destroyed, so the global pointer is cleared
  // while the store still exists.
  ~StoreScope() { Platform::UseStore(nullptr); }
  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
};

// A channel, a registered counter that lays out nothing, and helpers for stations and customers.
class CustomerTest : public EngineTest {
 protected:
  CustomerTest() {
    engine.SetPhysicsStepDuration(0.02f);
    Spawn<Channel>("channel");
    counter = &Spawn<Counter>("counter");
    counter->SetEnabled(false);  // registered at creation; no row to build
  }

  // A station whose pizza has its first `filled` places; it registers before its first frame.
  Slot& Station(Vector3 at, unsigned filled) {
    // The pizza is a child node with its own component, and the slot gets its pointer before any
    // frame runs, so the first frame already sees the right number of filled places.
    SceneNode& node = engine.CreateNode("station");
    node.SetPosition(at);
    auto* pizza = engine.CreateNode("pizza", &node).AddComponent<Pizza>();
    // Sets the lowest `filled` bits, one per place: 5 gives 31, and 0 gives 0, an empty pizza. The
    // shift needs `filled` to be smaller than the width of unsigned.
    pizza->config = std::make_shared<SliceConfig>((1u << filled) - 1);
    auto* slot = node.AddComponent<Slot>();
    slot->pizza = pizza;
    return *slot;
  }

  // A customer with a hidden order marker; it does not move unless walking.
  Customer& MakeCustomer(Vector3 at, bool walking = false) {
    SceneNode& node = engine.CreateNode("customer");
    // The node stays inactive while it is put together, so that activation at the end finds the
    // body, the input and the order marker in place.
    node.SetActive(false);
    node.SetPosition(at);
    if (walking) {
      auto* body = node.AddComponent<Platform::RigidBody>();
      body->freezeRotation = true;
      auto* capsule = node.AddComponent<Platform::CapsuleCollider>();
      // Height 2 around a centre at y = 1 spans 0 to 2, so the node's position is where the feet
      // are.
      capsule->center = {0, 1, 0};
      capsule->radius = 0.3f;
      capsule->height = 2;
    }
    auto* customer = node.AddComponent<Customer>();
    // The customer is itself the input of its Player: the steering it works out is what moves the
    // body. Without this pair it still steers but stays put.
    if (walking) node.AddComponent<Player>()->input = customer;
    SceneNode& order = engine.CreateNode("order", &node);
    order.SetActive(false);
    customer->order = order;
    node.SetActive(true);
    return *customer;
  }

  // A customer that never runs, to stand in a queue.
  Customer& Bystander() {
    SceneNode& node = engine.CreateNode("bystander");
    // Left inactive for good, so it only takes up a place: it picks no station and does not change
    // the counts a case has set up.
    node.SetActive(false);
    return *node.AddComponent<Customer>();
  }

  void Floor() {
    SceneNode& node = engine.CreateNode("floor");
    // Half the thickness below zero puts the top face at y = 0, level with the feet of customers
    // spawned there.
    node.SetPosition({0, -0.5f, 0});
    node.AddComponent<Platform::BoxCollider>()->size = {60, 1, 60};
  }

  Counter* counter = nullptr;
};

TEST_F(CustomerTest, TheFirstWaitGrowsWithTheSpawnX) {
  Slot& station = Station({0, 0, -5}, 0);
  struct Case {
    float x;
    int earliest, latest;  // frame of the pick
  };
  // x = 5 holds 0.15 s, nine frames of 1/60 s (float rounding may cost one more); x = -20 holds no time at all.
  const Case cases[] = {{5, 10, 11}, {-20, 2, 2}};
  std::vector<Customer*> customers;
  for (const Case& c : cases) customers.push_back(&MakeCustomer({c.x, 0, 0}));
  // Zero means "not picked yet", which works because frames are counted from 1.
  std::vector<int> picked(customers.size(), 0);
  for (int frame = 1; frame <= 20; ++frame) {
    // One frame at a time, so the first frame in which a station is set can be recorded exactly.
    engine.RunFrames(1);
    for (size_t i = 0; i < customers.size(); ++i)
      if (!picked[i] && customers[i]->station) picked[i] = frame;
  }
  for (size_t i = 0; i < customers.size(); ++i) {
    EXPECT_GE(picked[i], cases[i].earliest) << "x = " << cases[i].x;
    EXPECT_LE(picked[i], cases[i].latest) << "x = " << cases[i].x;
    EXPECT_TRUE(customers[i]->station == &station);
  }
}

TEST_F(CustomerTest, PicksTheStationWithTheLowestKeyAndTheFirstRegisteredOnTies) {
  struct StationSpec {
    unsigned filled;
    int waiting;
  };
  struct Case {
    std::vector<StationSpec> stations;
    int expected;  // -1: none
  };
  // Key: customers waiting + 100 - filled places.
  const Case cases[] = {
      {{{2, 0}, {5, 0}}, 1},          // 98 vs 95
      {{{2, 0}, {5, 1}}, 1},          // 98 vs 96
      {{{5, 2}, {4, 0}}, 1},          // 97 vs 96
      {{{3, 0}, {3, 0}, {3, 0}}, 0},  // equal keys: registration order
      {{{5, 1}, {4, 0}}, 0},          // 96 vs 96
      {{}, -1},                       // no station: keeps standing
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE("case " + std::to_string(n));
    // Starts each case with only its own stations registered; the size check below confirms that
    // nothing else is in the list.
    counter->slots.clear();
    std::vector<Slot*> stations;
    for (size_t i = 0; i < c.stations.size(); ++i) {
      Slot& s = Station({0, 0, -3.0f * static_cast<float>(i)}, c.stations[i].filled);
      // Bystanders go straight into the queue, so the waiting count is exact without letting real
      // customers walk through a pick.
      for (int w = 0; w < c.stations[i].waiting; ++w) s.queue.emplace_back(&Bystander());
      stations.push_back(&s);
    }
    // At x = -20 there is no first wait, so the pick is done by the second frame, and two frames
    // are enough below.
    Customer& customer = MakeCustomer({-20, 0, 0});
    engine.RunFrames(2);
    ASSERT_EQ(counter->slots.size(), stations.size());
    if (c.expected < 0) {
      // Ten further frames tell a customer that keeps standing from one that is merely slow to
      // pick.
      engine.RunFrames(10);
      EXPECT_FALSE(customer.station);
      EXPECT_EQ(StateOf(customer), "PickLine");
      EXPECT_EQ(customer.direction, Vector3(0, 0, 0));
    } else {
      const Slot& best = *stations[static_cast<size_t>(c.expected)];
      EXPECT_TRUE(customer.station == &best);
      // Indices count from 0, so joining behind `waiting` others gives exactly that index.
      EXPECT_EQ(best.IndexInQueue(customer), c.stations[static_cast<size_t>(c.expected)].waiting)
          << "joined at the end";
      EXPECT_EQ(StateOf(customer), "WaitInLine");
    }
    // Nodes are removed and a frame is run before the next case, so its stations do not compete
    // with these.
    for (Slot* s : stations) engine.Destroy(s->Node());
    engine.Destroy(customer.Node());
    engine.RunFrames(1);
  }
}

TEST_F(CustomerTest, CustomersWalkToTheirPlacesAndSettleOneUnitApartAlongX) {
  Floor();
  const Vector3 station = Station({-2, 0, 1}, 0).position();
  // Nearer customers wait less, so they join in this order.
  std::vector<Customer*> customers;
  // They start 4, 6 and 8 units to the +x side of the station, beyond their places, so each walks
  // toward -x.
  for (float x : {4.0f, 6.0f, 8.0f}) customers.push_back(&MakeCustomer(station + Vector3(x, 0, 0), true));

  // The zero vector stands for "no place recorded yet". That is unambiguous here because the
  // places lie at z = 1, as the station does.
  std::vector<Vector3> firstPlaces(customers.size());
  // Half a second of single frames catches the place given on joining, before later updates
  // replace it.
  for (int frame = 0; frame < 30; ++frame) {
    engine.RunFrames(1);
    for (size_t i = 0; i < customers.size(); ++i)
      if (customers[i]->station && firstPlaces[i] == Vector3(0, 0, 0)) firstPlaces[i] = customers[i]->posInQueue;
  }
  for (size_t i = 0; i < customers.size(); ++i) {
    SCOPED_TRACE("customer " + std::to_string(i));
    // A customer joins 0.2 further out than where it settles: the first gets station + 1.2 and
    // ends at station + 1, the second 2.2 and then 2.
    EXPECT_NEAR(glm::distance(firstPlaces[i], station + Vector3(static_cast<float>(i) + 1.2f, 0, 0)), 0, 1e-5);
  }

  engine.RunSeconds(4);
  for (size_t i = 0; i < customers.size(); ++i) {
    SCOPED_TRACE("customer " + std::to_string(i));
    const Vector3 place = station + Vector3(static_cast<float>(i) + 1, 0, 0);
    EXPECT_NEAR(glm::distance(customers[i]->posInQueue, place), 0, 1e-5);
    const Vector3 at = customers[i]->Node().Position();
    // Only x and z are compared, so the height at which the body rests on the floor does not
    // matter.
    EXPECT_LT(std::hypot(at.x - place.x, at.z - place.z), 0.15f);
    const Vector3 v = customers[i]->Node().Get<Player>()->body->Velocity();
    // Being near the place is not enough, since a customer could be passing through or circling
    // it; the speed has to be close to zero as well.
    EXPECT_LT(std::hypot(v.x, v.z), 0.1f) << "standing";
    EXPECT_EQ(customers[i]->order->ActiveFlag(), i == 0) << "only the first shows its order";
  }
}

TEST_F(CustomerTest, TakingThePizzaLeavesTheQueueAndTurnsTheCustomerTowardPlusX) {
  Slot& station = Station({0, 0, 0}, 0);
  // Neither customer has a body, so both stay at their spawn points. The first wants x = 1 and
  // stands at x = 6, which keeps its steering at full length until it is served.
  Customer& first = MakeCustomer({6, 0, 0});
  Customer& second = MakeCustomer({8, 0, 0});
  // Long enough for both first waits and, after them, the half second before the head of the queue
  // shows its order.
  engine.RunSeconds(1.2f);
  ASSERT_EQ(Queue(station), (std::vector<Customer*>{&first, &second}));
  ASSERT_TRUE(first.order->ActiveFlag());
  ASSERT_FALSE(second.order->ActiveFlag());
  ASSERT_LT(first.dx(), -0.99f) << "standing 5 units from its place, it steers at full toward -x";

  first.TakePizza();
  // Checked before another frame runs: leaving the queue, the new state and the hidden order all
  // take effect inside TakePizza.
  EXPECT_EQ(Queue(station), std::vector<Customer*>{&second});
  EXPECT_EQ(StateOf(first), "GoAway");
  EXPECT_FALSE(first.order->ActiveFlag());
  EXPECT_TRUE(first.station == &station) << "remembers where it was served";

  // It turns round through the side rather than stopping: the steering keeps full length.
  engine.RunFrames(5);
  // Blending straight from -x to +x would pass through zero and shorten the vector on the way. A
  // length of 1 in mid-turn shows that the direction is rotated instead.
  EXPECT_NEAR(std::hypot(first.dx(), first.dy()), 1, 1e-4);
  // After five frames the turn is still under way; thirty more bring it to +x.
  EXPECT_LT(first.dx(), 0.5f);
  engine.RunFrames(30);
  EXPECT_GT(first.dx(), 0.99f);
  EXPECT_NEAR(std::hypot(first.dx(), first.dy()), 1, 1e-4);
  EXPECT_FALSE(first.action());

  // The next customer moves up to the head place.
  EXPECT_NEAR(glm::distance(second.posInQueue, station.position() + Vector3(1, 0, 0)), 0, 1e-5);
}

TEST_F(CustomerTest, TheOrderShowsHalfASecondAfterBecomingFirstAndNeverOnceServed) {
  Slot& station = Station({0, 0, 0}, 0);
  Customer& first = MakeCustomer({-20, 0, 0});
  Customer& second = MakeCustomer({-20, 0, 2});
  engine.RunFrames(2);
  // Neither has a first wait, so both join within two frames, in the order they were created.
  ASSERT_EQ(Queue(station), (std::vector<Customer*>{&first, &second}));
  // Served within the first 0.5 s at the head: the pending show is dropped.
  engine.RunSeconds(0.2f);
  first.TakePizza();

  // The second is first from its next frame on.
  engine.RunSeconds(0.45f);
  EXPECT_FALSE(second.order->ActiveFlag());
  engine.RunSeconds(0.1f);
  EXPECT_TRUE(second.order->ActiveFlag());
  // By now well over a second has passed since the first one's show was due, so a leftover timer
  // would have fired.
  engine.RunSeconds(1);
  EXPECT_FALSE(first.order->ActiveFlag()) << "no show left pending after the pizza was taken";
}

TEST_F(CustomerTest, QueueChangedMakesWaitingCustomersPickAgainButNotTheSenderOrTheServed) {
  Slot& crowded = Station({0, 0, 0}, 5);
  Slot& empty = Station({0, 0, -4}, 0);
  std::vector<Customer*> c;
  for (int i = 0; i < 4; ++i) c.push_back(&MakeCustomer({-20, 0, 2.0f * static_cast<float>(i)}));
  engine.RunFrames(5);
  // The station with five filled places has key 95 for the first customer and gains one with each
  // that joins, so the fourth still sees 98 against 100.
  ASSERT_EQ(Queue(crowded), c) << "keys 95..98 all beat the empty station's 100";

  // 0xFF fills eight places: 0 + 100 - 8 = 92. Changing the config broadcasts nothing in this
  // test, so the customers learn of it only through the call below.
  empty.pizza->config = std::make_shared<SliceConfig>(0xFF);  // its key drops to 92
  c[0]->TakePizza();
  // The payload names c[3] as the sender, which is how that customer recognises its own message
  // and ignores it.
  Channel::Broadcast("Queue.Changed", Payload(c[3], "moved"));
  EXPECT_EQ(StateOf(*c[0]), "GoAway") << "served in this very frame, it has left";
  // No frame has run since the broadcast, so the handlers must have changed the state during the
  // call itself.
  EXPECT_EQ(StateOf(*c[1]), "PickLine");
  EXPECT_EQ(StateOf(*c[2]), "PickLine");
  EXPECT_EQ(StateOf(*c[3]), "WaitInLine") << "its own broadcast";

  engine.RunFrames(1);
  // c1, now first at the crowded station, gains by moving; c2 would be second at the other station, no better
  // than first where it is, so it keeps its place.
  EXPECT_EQ(Queue(empty), std::vector<Customer*>{c[1]});
  EXPECT_EQ(Queue(crowded), (std::vector<Customer*>{c[2], c[3]}));
  EXPECT_EQ(StateOf(*c[2]), "WaitInLine");
  EXPECT_NEAR(glm::distance(c[2]->posInQueue, crowded.position() + Vector3(1, 0, 0)), 0, 1e-5);
  // c1 has just joined, so it holds the 1.2 entry place, while c2 moved up within its queue and
  // gets the settled distance of 1.
  EXPECT_NEAR(glm::distance(c[1]->posInQueue, empty.position() + Vector3(1.2f, 0, 0)), 0, 1e-5);

  // Without a payload there is no sender to leave out, so c[3] now picks again too.
  Channel::Broadcast("Queue.Changed");
  for (int i = 1; i < 4; ++i) EXPECT_EQ(StateOf(*c[i]), "PickLine") << "customer " << i;
  EXPECT_EQ(StateOf(*c[0]), "GoAway");
  engine.RunFrames(3);
  // Only the total is checked, since which station each one chooses is not the point here; a
  // returning c[0] would make it 4.
  EXPECT_EQ(Queue(empty).size() + Queue(crowded).size(), 3u) << "the served one never comes back";
}

TEST_F(CustomerTest, ADestroyedCustomerLeavesItsQueueAndTheChannel) {
  Slot& station = Station({0, 0, 0}, 0);
  Customer& gone = MakeCustomer({-20, 0, 0});
  Customer& stays = MakeCustomer({-20, 0, 2});
  engine.RunFrames(2);
  ASSERT_EQ(Queue(station), (std::vector<Customer*>{&gone, &stays}));
  // The handler count is compared with a later one, so the test does not depend on how many other
  // listeners the channel has.
  const size_t handlers = Channel::main->events.at("Queue.Changed").size();

  engine.Destroy(gone.Node());
  engine.RunFrames(1);
  EXPECT_EQ(Queue(station), std::vector<Customer*>{&stays});
  EXPECT_EQ(Channel::main->events.at("Queue.Changed").size(), handlers - 1);
  // Broadcasting after the removal would call into the destroyed customer if its handler were
  // still registered.
  Channel::Broadcast("Queue.Changed");
  engine.RunFrames(1);
  EXPECT_EQ(station.IndexInQueue(stays), 0);
}

TEST_F(CustomerTest, TheCrowdMakerSpawnsOneCustomerPerPizzaAroundItself) {
  // Declared first, so the store is installed before the Loader and Difficulty are created and is
  // still there when the test body ends.
  const StoreScope scope;
  scope.store->SetInt("Level.027!4#", 3);  // five pizzas to deliver
  SceneNode& boot = engine.CreateNode("loader");
  boot.SetActive(false);
  boot.AddComponent<Loader>()->isLoaded = true;  // registers without loading a scene
  boot.SetActive(true);
  Spawn<Difficulty>("difficulty");

  // The template names its component by type, so "Customer" has to be in the registry before the
  // content is used.
  RegisterCharactersComponents(Platform::ComponentRegistry::Global());
  // Content built from strings: an empty scene and a template with a bare Customer, so no asset
  // files are needed.
  engine.SetContent(Platform::Content::FromTexts(
      R"({ "scenes": ["Empty"], "layers": ["Default"] })",
      {{"scenes/Empty.json", R"({ "nodes": [] })"},
       {"templates/Customer.json", R"({ "name": "Customer", "components": [{ "type": "Customer" }] })"}}));
  SceneNode& spawner = engine.CreateNode("crowd");
  spawner.SetPosition({3, 1.5f, -2});
  spawner.AddComponent<CrowdMaker>()->customerTemplate = Platform::Templates::Load("Customer");

  engine.RunFrames(1);
  ASSERT_EQ(Difficulty::manager->targetPizza(), 5);
  const auto customers = spawner.ComponentsBelow<Customer>();
  EXPECT_EQ(customers.size(), 5u);
  for (const Customer* customer : customers) {
    const Vector3 at = customer->Node().Position();
    // The offsets are taken from the spawner at (3, -2), hence at.z + 2. Spawn points lie within 2
    // units of it on the ground plane, with a little room for rounding.
    EXPECT_LE(std::hypot(at.x - 3, at.z + 2), 2 + 1e-5);
    EXPECT_FLOAT_EQ(at.y, 1.5f);
    EXPECT_EQ(customer->Node().Parent(), &spawner);
  }
}

}  // namespace
