/*
 * Checks a publish and subscribe registry that maps string keys to ordered lists of handlers.
 * Static calls on the channel class act on one registered instance, held in `main`, and broadcasts
 * run handlers synchronously, so a shared record of names shows exactly who ran and in what order.
 * The tests cover handler equality, changes made during a broadcast, destroyed owners and
 * replacement of the registered instance. The last test exercises a second implementation that is
 * a plain singleton instead of an engine component.
 */
#include "foundation/channels.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/engine_test.h"

using Platform::Component;

namespace {

using Heard = std::vector<std::string>;

// Owns handlers that write their owner's name (and which operation ran) into a shared record.
struct Listener {
  std::string name;
  // Points to the fixture's record, which all listeners share, so the order of entries is the
  // order of calls across owners.
  Heard* heard;
  void OnEvent(const std::optional<Payload>&) { heard->push_back(name); }
  void OnOther(const std::optional<Payload>&) { heard->push_back(name + ".other"); }
  // Builds a new Response on each call. Unsubscribing with one works because responses compare by
  // owner and operation, not by identity.
  Response Event() { return Response::Of(this, &Listener::OnEvent); }
  Response Other() { return Response::Of(this, &Listener::OnOther); }
};

// Spawns a channel before each test body, which makes it the registered instance that the static
// calls use.
class ChannelTest : public EngineTest {
 protected:
  Channel& channel = Spawn<Channel>("channel");
  Heard heard;
  Listener a{"a", &heard};
  Listener b{"b", &heard};
  Listener c{"c", &heard};

  // Returns what this one broadcast recorded and leaves the record empty, so entries from earlier
  // calls cannot leak into a later expectation.
  Heard BroadcastAndTake(const std::string& key) {
    heard.clear();
    Channel::Broadcast(key);
    return std::exchange(heard, {});
  }
};

TEST_F(ChannelTest, RunsHandlersInSubscriptionOrderOncePerCopyAndUnsubscribesTheLastCopy) {
  Channel::Subscribe("k", a.Event());
  Channel::Subscribe("k", b.Event());
  Channel::Subscribe("k", a.Event());
  Channel::Subscribe("k", c.Event());
  EXPECT_EQ(BroadcastAndTake("k"), (Heard{"a", "b", "a", "c"}));

  // The list is a, b, a, c. Removing the last a leaves a, b, c; removing the first would have left
  // b, a, c.
  Channel::Unsubscribe("k", a.Event());
  EXPECT_EQ(BroadcastAndTake("k"), (Heard{"a", "b", "c"})) << "the later copy goes, the earlier keeps its place";
  Channel::Unsubscribe("k", a.Event());
  Channel::Unsubscribe("k", a.Event());  // no longer in the list
  EXPECT_EQ(BroadcastAndTake("k"), (Heard{"b", "c"}));
}

TEST_F(ChannelTest, HandlersAreEqualWhenTheyBindTheSameOperationToTheSameOwner) {
  // Every evaluation of one lambda expression has the same closure type, while two expressions
  // have different types even with identical text. So responses from `lambdaOf` can match each
  // other but not those from `otherLambdaOf`.
  const auto lambdaOf = [](Listener& owner) { return Response::Of(&owner, [](const std::optional<Payload>&) {}); };
  const auto otherLambdaOf = [](Listener& owner) { return Response::Of(&owner, [](const std::optional<Payload>&) {}); };
  struct Case {
    const char* what;
    Response x, y;
    bool equal;
  };
  const Case cases[] = {
      {"same operation, same owner", a.Event(), a.Event(), true},
      {"same operation, other owner", a.Event(), b.Event(), false},
      {"other operation, same owner", a.Event(), a.Other(), false},
      {"same lambda, same owner", lambdaOf(a), lambdaOf(a), true},
      {"same lambda, other owner", lambdaOf(a), lambdaOf(b), false},
      {"other lambda, same owner", lambdaOf(a), otherLambdaOf(a), false},
      {"member and lambda of one owner", a.Event(), lambdaOf(a), false},
      {"Nop and a handler", Channel::Nop, a.Event(), false},
  };
  for (const Case& k : cases) EXPECT_EQ(k.x == k.y, k.equal) << k.what;

  // Both handlers share an owner, so removing the right one depends on the operation being
  // compared too.
  Channel::Subscribe("k", a.Event());
  Channel::Subscribe("k", a.Other());
  Channel::Unsubscribe("k", a.Other());
  EXPECT_EQ(BroadcastAndTake("k"), (Heard{"a"})) << "a handler made anew unsubscribes the stored one";
}

// The first subscription to a key creates its list with Nop at the front. The key and its Nop
// remain after the last real handler leaves, and Reset is what drops the key itself.
TEST_F(ChannelTest, AKeyKeepsNopFirstUntilReset) {
  Channel::Subscribe("k", a.Event());
  Channel::Unsubscribe("k", a.Event());
  ASSERT_TRUE(channel.events.contains("k"));
  EXPECT_EQ(channel.events.at("k"), (std::vector<Response>{Channel::Nop}));
  EXPECT_TRUE(BroadcastAndTake("k").empty());

  Channel::Unsubscribe("k", Channel::Nop);
  EXPECT_EQ(channel.events.at("k"), (std::vector<Response>{Channel::Nop})) << "the leading Nop is never removed";

  Channel::Reset();
  EXPECT_TRUE(channel.events.empty());
  Channel::Subscribe("k", b.Event());
  EXPECT_EQ(channel.events.at("k"), (std::vector<Response>{Channel::Nop, b.Event()}));
}

// Lookups must not insert: broadcasting to or unsubscribing from an unknown key leaves the map
// empty and logs nothing.
TEST_F(ChannelTest, UnknownKeysDoNothingAndAddNoEntry) {
  Channel::Broadcast("never");
  Channel::Unsubscribe("never", a.Event());
  EXPECT_TRUE(channel.events.empty());
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(log.sink().Lines().empty());
}

TEST_F(ChannelTest, KeysAreCaseSensitive) {
  Channel::Subscribe("Level.Finished", a.Event());
  for (const char* key : {"level.finished", "LEVEL.FINISHED", "Level.finished", "Level.Finished "})
    EXPECT_TRUE(BroadcastAndTake(key).empty()) << key;
  EXPECT_EQ(BroadcastAndTake("Level.Finished"), (Heard{"a"}));
}

TEST_F(ChannelTest, ABroadcastCallsTheListAsItStoodWhenItBegan) {
  // a adds c and removes b from the key being broadcast.
  Channel::Subscribe("k", Response::Of(&a, [this](const std::optional<Payload>&) {
                       heard.push_back("a");
                       // The first broadcast works from the list a, b, so c is not yet heard and b
                       // still is. The second starts from a, c; it adds another c, which again
                       // waits for the next broadcast.
                       Channel::Subscribe("k", c.Event());
                       Channel::Unsubscribe("k", b.Event());
                     }));
  Channel::Subscribe("k", b.Event());
  EXPECT_EQ(BroadcastAndTake("k"), (Heard{"a", "b"}));
  EXPECT_EQ(BroadcastAndTake("k"), (Heard{"a", "c"}));
}

// The handler empties the registry while its own broadcast is running. The remaining handlers
// still run because the broadcast does not depend on the stored list any more.
TEST_F(ChannelTest, AResetDuringABroadcastStillCallsTheRestOfIt) {
  Channel::Subscribe("k", Response::Of(&a, [this](const std::optional<Payload>&) {
                       heard.push_back("a");
                       Channel::Reset();
                     }));
  Channel::Subscribe("k", b.Event());
  EXPECT_EQ(BroadcastAndTake("k"), (Heard{"a", "b"}));
  EXPECT_TRUE(BroadcastAndTake("k").empty());
}

TEST_F(ChannelTest, HandlersReceiveThePayloadOrNone) {
  auto& sender = Spawn<Channel>("sender");  // any component can send
  // Copies of the payloads are kept past the broadcast, so the sender reference can be examined
  // after its node is gone.
  std::vector<std::optional<Payload>> received;
  Channel::Subscribe("k", Response::Of(&a, [&](const std::optional<Payload>& p) { received.push_back(p); }));

  Channel::Broadcast("k", Payload(&sender, "hello"));
  Channel::Broadcast("k");
  ASSERT_EQ(received.size(), 2u);
  ASSERT_TRUE(received[0].has_value());
  EXPECT_EQ(received[0]->script, &sender);
  EXPECT_EQ(received[0]->message, "hello");
  EXPECT_FALSE(received[1].has_value());

  // The frame after Destroy lets the destruction take effect before the reference is read.
  engine.Destroy(sender.Node());
  engine.RunFrames(1);
  EXPECT_FALSE(received[0]->script) << "a payload's sender reads false once destroyed";
}

// Counts calls in a class-wide counter, so that a call on a destroyed object is still seen.
struct Subscriber : Component {
  static inline int calls = 0;
  void OnEvent(const std::optional<Payload>&) { ++calls; }
};

// A handler whose owner component was destroyed without unsubscribing is skipped; the others still run.
TEST_F(ChannelTest, HandlersOfDestroyedComponentsAreSkipped) {
  // The counter is static and outlasts a single test, so it is set back to zero here.
  Subscriber::calls = 0;
  auto& doomed = Spawn<Subscriber>("doomed");
  Channel::Subscribe("k", Response::Of(&doomed, &Subscriber::OnEvent));
  Channel::Subscribe("k", a.Event());
  engine.Destroy(doomed.Node());
  engine.RunFrames(1);

  EXPECT_EQ(BroadcastAndTake("k"), (Heard{"a"}));
  EXPECT_EQ(Subscriber::calls, 0);
}

// Creating a second channel clears the handlers of the first, yet `main` still points to the
// first. Later subscriptions land there and the second channel's own map stays empty.
TEST_F(ChannelTest, ASecondChannelEmptiesTheRegisteredOneWithoutTakingOver) {
  Channel::Subscribe("k", a.Event());
  auto& second = Spawn<Channel>("second");
  EXPECT_EQ(Channel::main.get(), &channel);
  EXPECT_TRUE(BroadcastAndTake("k").empty());

  Channel::Subscribe("k", b.Event());
  EXPECT_TRUE(second.events.empty());
  EXPECT_EQ(BroadcastAndTake("k"), (Heard{"b"}));
}

// Handlers live in the channel instance, so they vanish with it. Once `main` reads false, the next
// channel created takes its place and starts with no subscriptions.
TEST_F(ChannelTest, TheNextChannelCreatedReplacesADestroyedOne) {
  Channel::Subscribe("k", a.Event());
  engine.Destroy(channel.Node());
  engine.RunFrames(1);
  EXPECT_FALSE(Channel::main);

  auto& next = Spawn<Channel>("next");
  EXPECT_EQ(Channel::main.get(), &next);
  EXPECT_TRUE(BroadcastAndTake("k").empty());
  Channel::Subscribe("k", b.Event());
  EXPECT_EQ(BroadcastAndTake("k"), (Heard{"b"}));
}

// The plain singleton lives on after Setup; each further Setup empties it.
TEST(UtilityChannelTest, SetupCreatesTheSingletonOnceAndClearsItEveryTime) {
  namespace Channels = Utility::Channels;
  int calls = 0;
  // Counts calls without a payload only, so the totals also confirm that a plain broadcast passes
  // none.
  const auto handler = Channels::Response::Of(&calls, [&calls](const std::optional<Channels::Payload>& p) {
    if (!p) ++calls;
  });

  Channels::Channel::Setup();
  Channels::Channel* const created = Channels::Channel::main.get();
  Channels::Channel::Subscribe("k", handler);
  Channels::Channel::Subscribe("k", handler);
  Channels::Channel::Broadcast("k");
  EXPECT_EQ(calls, 2);
  Channels::Channel::Unsubscribe("k", handler);
  // Two copies were subscribed and one was removed, leaving Nop followed by a single handler.
  EXPECT_EQ(Channels::Channel::main->events.at("k"), (std::vector{Channels::Channel::Nop, handler}));

  // The singleton outlives this test, whereas the handler refers to the local `calls`. This second
  // Setup also drops that handler before the local goes away.
  Channels::Channel::Setup();
  EXPECT_EQ(Channels::Channel::main.get(), created);
  EXPECT_TRUE(created->events.empty());
  Channels::Channel::Broadcast("k");
  EXPECT_EQ(calls, 2);
}

}  // namespace
