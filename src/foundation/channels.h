#pragma once
// String-keyed publish/subscribe buses: the scene component `Channel` that the game uses, and the plain
// singleton `Utility::Channels::Channel`. Handlers run synchronously, in subscription order, inside Broadcast.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Utility::Channels::Detail {

// A handler: an operation bound to an owner object. Two handlers are equal when they bind the same operation
// to the same owner. A handler whose owner is a scene object that has since been destroyed does nothing.
template <class PayloadType>
class BasicResponse {
 public:
  using Argument = const std::optional<PayloadType>&;
  template <class Class>
  using Operation = void (Class::*)(Argument);

  // An empty handler: calling it does nothing; it equals only other empty handlers.
  BasicResponse() = default;

  // Binds owner's member function op: Response::Of(this, &Customer::OnQueueChanged).
  template <class Class, class Owner>
  requires std::is_base_of_v<Class, Owner>
  static BasicResponse Of(Owner* owner, Operation<Class> op) {
    return BasicResponse(std::make_shared<const MemberBinding<Class>>(static_cast<Class*>(owner), op),
                         LifeTokenOf(owner));
  }

  // Binds a callable to an owner; the callable's type is its operation, so handlers made by the same lambda
  // expression for the same owner are equal: Response::Of(this, [this](const auto& p) { ... }).
  template <class Owner, class Fn>
  requires std::is_invocable_v<const Fn&, Argument>
  static BasicResponse Of(Owner* owner, Fn call) {
    return BasicResponse(std::make_shared<const CallableBinding<Fn>>(owner, std::move(call)), LifeTokenOf(owner));
  }

  void operator()(Argument payload) const {
    if (!binding_ || (ownerAlive_ && !*ownerAlive_)) return;
    binding_->Call(payload);
  }

  friend bool operator==(const BasicResponse& a, const BasicResponse& b) {
    return a.binding_ == b.binding_ || (a.binding_ && b.binding_ && a.binding_->SameAs(*b.binding_));
  }

 private:
  struct Binding {
    virtual ~Binding() = default;
    virtual void Call(Argument payload) const = 0;
    virtual bool SameAs(const Binding& other) const = 0;
  };

  template <class Class>
  struct MemberBinding final : Binding {
    MemberBinding(Class* owner, Operation<Class> op) : owner(owner), op(op) {}
    void Call(Argument payload) const override { (owner->*op)(payload); }
    bool SameAs(const Binding& other) const override {
      const auto* same = dynamic_cast<const MemberBinding*>(&other);
      return same != nullptr && same->owner == owner && same->op == op;
    }
    Class* const owner;
    const Operation<Class> op;
  };

  template <class Fn>
  struct CallableBinding final : Binding {
    CallableBinding(const void* owner, Fn call) : owner(owner), call(std::move(call)) {}
    void Call(Argument payload) const override { call(payload); }
    bool SameAs(const Binding& other) const override {
      const auto* same = dynamic_cast<const CallableBinding*>(&other);
      return same != nullptr && same->owner == owner;
    }
    const void* const owner;
    const Fn call;
  };

  // Scene objects can die while still subscribed; their handlers then must not run.
  template <class Owner>
  static std::shared_ptr<bool> LifeTokenOf(Owner* owner) {
    if constexpr (std::is_base_of_v<Platform::Object, std::remove_cv_t<Owner>>) {
      if (owner) return owner->LifeToken();
    }
    return nullptr;
  }

  BasicResponse(std::shared_ptr<const Binding> binding, std::shared_ptr<bool> ownerAlive)
      : binding_(std::move(binding)), ownerAlive_(std::move(ownerAlive)) {}

  std::shared_ptr<const Binding> binding_;
  std::shared_ptr<bool> ownerAlive_;  // null when the owner is not a scene object
};

// Key to handler list; keys compare byte by byte, so case matters.
template <class Response>
using Events = std::map<std::string, std::vector<Response>, std::less<>>;

}  // namespace Utility::Channels::Detail

// What a sender passes along with a broadcast.
struct Payload {
  Payload(Platform::Ref<Platform::Component> s, std::string m) : script(std::move(s)), message(std::move(m)) {}
  // The sender; reads false once it has been destroyed.
  const Platform::Ref<Platform::Component> script;
  const std::string message;
};

using Response = Utility::Channels::Detail::BasicResponse<Payload>;

// The game's event bus, carried by a scene object. The first channel created registers itself as `main`; every
// class-wide operation works on main's subscriptions.
class Channel : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Channel")

  // The handler that heads every key's list; it does nothing.
  static const Response Nop;

  static inline Platform::Ref<Channel> main;
  // Subscriptions; only main's are used.
  Utility::Channels::Detail::Events<Response> events;

  // Appends r to key's list, starting the list with Nop when the key is new.
  static void Subscribe(std::string_view key, const Response& r);
  // Removes the last occurrence of r from key's list; the key itself stays.
  static void Unsubscribe(std::string_view key, const Response& r);
  // Calls key's handlers first to last, as the list stood when the broadcast began.
  static void Broadcast(std::string_view key, const std::optional<Payload>& p = std::nullopt);
  // Drops every key and handler.
  static void Reset();

 protected:
  // Registers this channel unless a live one exists; either way the registered channel starts empty.
  void OnCreated() override;
};

namespace Utility::Channels {

struct Payload {
  Payload(Platform::Ref<Platform::Component> s, std::string m) : script(std::move(s)), message(std::move(m)) {}
  const Platform::Ref<Platform::Component> script;
  const std::string message;
};

using Response = Detail::BasicResponse<Payload>;

// The same bus as a plain singleton that lives for the rest of the run once Setup made it.
class Channel {
 public:
  static const Response Nop;

  static inline std::unique_ptr<Channel> main;
  Detail::Events<Response> events;

  // Creates the singleton when there is none; in every case empties it.
  static void Setup();
  static void Subscribe(std::string_view key, const Response& r);
  static void Unsubscribe(std::string_view key, const Response& r);
  static void Broadcast(std::string_view key, const std::optional<Payload>& p = std::nullopt);
  static void Reset();
};

}  // namespace Utility::Channels
