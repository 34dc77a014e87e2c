/*
 * Implements both buses with one set of templates over a map from key to handler list; the two
 * Channel classes add their own payload type, Nop and main instance. The first subscription to a
 * key creates its list with Nop in front, and unsubscribing relies on that entry being there. The
 * main instance must exist before the static operations are used, since they all work on its
 * events.
 */
#include "foundation/channels.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace {

using Utility::Channels::Detail::Events;

template <class Response>
void SubscribeTo(Events<Response>& events, std::string_view key, const Response& r, const Response& nop) {
  auto entry = events.find(key);
  if (entry == events.end()) entry = events.emplace(std::string(key), std::vector<Response>{nop}).first;
  // Duplicates are kept: a handler subscribed twice runs twice per broadcast and needs two
  // unsubscriptions.
  entry->second.push_back(r);
}

template <class Response>
void UnsubscribeFrom(Events<Response>& events, std::string_view key, const Response& r) {
  const auto entry = events.find(key);
  if (entry == events.end()) return;
  auto& handlers = entry->second;
  // The leading Nop is never searched, so a present key always keeps its Nop first.
  const auto head = std::prev(handlers.rend());
  const auto last = std::find(handlers.rbegin(), head, r);
  // A reverse iterator's base() points one element past the one it refers to, hence the extra
  // step. Removing A from [Nop, A, B, A] leaves [Nop, A, B].
  if (last != head) handlers.erase(std::next(last).base());
}

template <class Response, class Payload>
void BroadcastOn(const Events<Response>& events, std::string_view key, const std::optional<Payload>& p) {
  const auto entry = events.find(key);
  if (entry == events.end()) return;
  // Handlers may subscribe, unsubscribe or reset; this broadcast still calls the list as it was.
  const std::vector<Response> handlers = entry->second;
  // A handler removed during this loop still runs, unless its owner is a scene object destroyed in
  // the meantime.
  for (const Response& handler : handlers) handler(p);
}

// Used by Nop of both buses: a handler that does nothing.
constexpr char nopOwner = 0;

template <class Response>
Response MakeNop() {
  return Response::Of(&nopOwner, [](typename Response::Argument) {});
}

}  // namespace

// ---- Channel (component) ----------------------------------------------------------------------------------

const Response Channel::Nop = MakeNop<Response>();

// A second channel does not take over, yet creating it empties the registered one, so
// subscriptions made before that are lost.
void Channel::OnCreated() {
  if (!main) main = this;
  main->events = {};
}

void Channel::Subscribe(std::string_view key, const Response& r) {
  assert(main && "no channel component exists yet");
  SubscribeTo(main->events, key, r, Nop);
}

void Channel::Unsubscribe(std::string_view key, const Response& r) {
  assert(main && "no channel component exists yet");
  UnsubscribeFrom(main->events, key, r);
}

void Channel::Broadcast(std::string_view key, const std::optional<Payload>& p) {
  assert(main && "no channel component exists yet");
  BroadcastOn(main->events, key, p);
}

// The Nop entries go too; the next Subscribe to a key puts one back.
void Channel::Reset() {
  assert(main && "no channel component exists yet");
  main->events = {};
}

// ---- Utility::Channels::Channel ---------------------------------------------------------------------------

namespace Utility::Channels {

const Response Channel::Nop = MakeNop<Response>();

void Channel::Setup() {
  if (!main) main = std::make_unique<Channel>();
  main->events = {};
}

void Channel::Subscribe(std::string_view key, const Response& r) {
  assert(main && "Setup was not called");
  SubscribeTo(main->events, key, r, Nop);
}

void Channel::Unsubscribe(std::string_view key, const Response& r) {
  assert(main && "Setup was not called");
  UnsubscribeFrom(main->events, key, r);
}

void Channel::Broadcast(std::string_view key, const std::optional<Payload>& p) {
  assert(main && "Setup was not called");
  BroadcastOn(main->events, key, p);
}

void Channel::Reset() {
  assert(main && "Setup was not called");
  main->events = {};
}

}  // namespace Utility::Channels
