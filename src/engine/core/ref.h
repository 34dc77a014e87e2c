#pragma once
#include <memory>
#include <type_traits>

namespace Platform {

// Base of everything a weak reference can point at (scene nodes and components).
// Its life token reads false from the moment the object is destroyed.
class Object {
 public:
  Object() = default;
  virtual ~Object() { *alive_ = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // True until the object is destroyed.
  bool IsAlive() const { return *alive_; }
  // The token weak references share; it outlives the object.
  const std::shared_ptr<bool>& LifeToken() const { return alive_; }

 protected:
  // Makes weak references read false ahead of the object's end (the engine keeps an object destroyed at
  // once a little longer, for the loops that may still hold a pointer to it).
  void MarkDestroyed() { *alive_ = false; }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A weak reference to a node or component: reads false, and yields nullptr, once the target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  // References the object (nullptr gives an empty reference).
  Ref(T* target) : target_(target) {
    if (target) alive_ = static_cast<const Object*>(target)->LifeToken();
  }
  Ref(T& target) : Ref(&target) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

  // The target, or nullptr when empty or destroyed.
  T* get() const { return alive_ && *alive_ ? target_ : nullptr; }
  // True while the target lives.
  explicit operator bool() const { return get() != nullptr; }
  // Dereferences a live target; using a dead reference is a programming error.
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  // Drops the reference.
  void reset() { *this = Ref(); }

  // Two references are equal when they point at the same live object, or both read false.
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* target_ = nullptr;
  std::shared_ptr<bool> alive_;
};

// Casts a reference down to a derived type; empty when the target is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& ref) {
  return Ref<U>(dynamic_cast<U*>(ref.get()));
}

}  // namespace Platform
