#include "app/state_hash.h"

#include <fmt/format.h>

#include <bit>
#include <unordered_map>

#include "characters/customer.h"
#include "characters/player.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/scene_node.h"
#include "engine/core/time.h"
#include "flow/level.h"
#include "kitchen/pizza_box.h"
#include "kitchen/register.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"

namespace {

// FNV-1a over the values fed in, each by its bytes.
class Hasher {
 public:
  template <class T>
  void Add(const T& value) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (size_t i = 0; i < sizeof(T); ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ULL;
  }
  // Counts go in as 64 bits: size_t has 4 bytes in the web build and 8 in the native one.
  void AddCount(std::size_t count) { Add(static_cast<std::uint64_t>(count)); }
  void Add(const std::string& text) {
    AddCount(text.size());
    for (char c : text) Add(c);
  }
  void Add(Platform::Vector3 v) {
    Add(std::bit_cast<std::uint32_t>(v.x));
    Add(std::bit_cast<std::uint32_t>(v.y));
    Add(std::bit_cast<std::uint32_t>(v.z));
  }
  std::uint64_t Value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// Where the game's objects are: the pizzas, the characters (the cook and the customers) and the boxes. What
// only shows (the camera, widgets, overlays a window adds) is left out, so a session and its replay compare
// whether or not either had a window.
template <class T>
void AddPlaces(Hasher& h, const Platform::Engine& engine) {
  for (const T* component : engine.FindComponents<T>()) {
    const Platform::SceneNode& node = component->Node();
    h.Add(node.ActiveInTree());
    h.Add(node.Position());
  }
}

}  // namespace

std::uint64_t GameStateHash(const Platform::Engine& engine) {
  Hasher h;
  h.Add(Platform::Time::FrameCount());
  h.Add(std::bit_cast<std::uint64_t>(static_cast<double>(Platform::Time::GameTime())));
  h.Add(Platform::Random::StateDigest());
  AddPlaces<Pizza>(h, engine);
  AddPlaces<Player>(h, engine);
  AddPlaces<PizzaBox>(h, engine);

  for (const Pizza* pizza : engine.FindComponents<Pizza>())
    for (unsigned i = 0; i < SliceConfig::kPlaces; ++i) h.Add((*pizza->config)[i]);
  if (const Level* level = Level::current.get()) {
    h.Add(level->number);
    h.Add(static_cast<int>(level->state));
  }
  if (const Register* cash = Register::main.get()) {
    h.Add(std::bit_cast<std::uint32_t>(cash->Money()));
    h.Add(cash->Delivered());
  }
  // Queues by the customers' places in the engine's order.
  std::unordered_map<const StationGuest*, int> customers;
  for (const Customer* customer : engine.FindComponents<Customer>())
    customers.emplace(customer, static_cast<int>(customers.size()));
  for (const Slot* slot : engine.FindComponents<Slot>()) {
    h.AddCount(slot->queue.size());
    for (const auto& customer : slot->queue) {
      const auto it = customers.find(customer.get());
      h.Add(it == customers.end() ? -1 : it->second);
    }
  }
  return h.Value();
}

std::string FormatStateHash(std::uint64_t hash) { return fmt::format("{:016x}", hash); }
